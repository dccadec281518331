/*
 * Passes each port's calls to its ControlPortRecord and converts all the records to and from one
 * flat list of floats. Adding writes and restoring share a spin lock, which the host-value path
 * does not take.
 */
#include "ParameterPorts.h"

#include <cmath>

namespace vorlane::lv2
{

// The vector gets its full size here, because records hold atomics and cannot be copied or moved
// by a growing vector.
ParameterPorts::ParameterPorts (const std::vector<float>& valuesAtCreation)
    : ports (valuesAtCreation.size())
{
    for (std::size_t i = 0; i < ports.size(); ++i)
        ports[i].setLastSeen (valuesAtCreation[i]);
}

bool ParameterPorts::takeHostValue (std::size_t index, float value) noexcept
{
    return index < ports.size() && ports[index].takeHostValue (value);
}

void ParameterPorts::addWrite (std::size_t index, float value) noexcept
{
    const juce::SpinLock::ScopedLockType lock (writersLock);
    ports[index].addWrite (value);
}

std::vector<float> ParameterPorts::getRecord() const
{
    std::vector<float> record;
    record.reserve (ports.size() * 2);

    for (const auto& port : ports)
    {
        const auto seen = port.getLastSeen();
        record.push_back (seen);
        // With nothing pending the seen value is repeated, which restore() takes as no write on
        // its way.
        record.push_back (port.getLatestPendingWrite().value_or (seen));
    }

    return record;
}

void ParameterPorts::restoreRecord (const std::vector<float>& record) noexcept
{
    if (record.size() != ports.size() * 2)
        return;

    const juce::SpinLock::ScopedLockType lock (writersLock);

    for (std::size_t i = 0; i < ports.size(); ++i)
    {
        // Port 3, for example, uses entries 6 and 7.
        const auto seen = record[2 * i];
        const auto written = record[2 * i + 1];

        if (std::isfinite (seen) && std::isfinite (written))
            ports[i].restore (seen, written);
    }
}

} // namespace vorlane::lv2
