/*
 * Separates host changes on a port from the editor's own writes coming back. Writes go into a ring
 * of eight slots indexed by a running count, and a second count marks how many are retired; the
 * pending ones lie between the two.
 */
#include "ControlPortRecord.h"

#include <cmath>

namespace vorlane::lv2
{

bool ControlPortRecord::takeHostValue (float value) noexcept
{
    // NaN compares unequal to everything, itself included, so without this test it would count as
    // a change on every call.
    if (std::isnan (value) || value == lastSeen.load (std::memory_order_relaxed))
        return false;

    lastSeen.store (value, std::memory_order_relaxed);
    return ! takeEcho (value);
}

void ControlPortRecord::addWrite (float value) noexcept
{
    const auto n = numWritten.load (std::memory_order_relaxed);
    writes[n % numWrites].store (value, std::memory_order_relaxed);
    // The release store publishes the slot filled above to a thread that loads the count with
    // acquire.
    numWritten.store (n + 1, std::memory_order_release);
}

std::optional<float> ControlPortRecord::getLatestPendingWrite() const noexcept
{
    const auto written = numWritten.load (std::memory_order_acquire);

    if (getFirstPending (written) == written)
        return std::nullopt;

    return writes[(written - 1) % numWrites].load (std::memory_order_relaxed);
}

void ControlPortRecord::restore (float seen, float written) noexcept
{
    lastSeen.store (seen, std::memory_order_relaxed);
    // Retiring everything first leaves the restored write as the only pending one.
    numRetired.store (numWritten.load (std::memory_order_acquire), std::memory_order_relaxed);

    if (written != seen)
        addWrite (written);
}

// True if value is one of the pending writes, which retires it and the writes
// before it; otherwise every pending write is retired.
bool ControlPortRecord::takeEcho (float value) noexcept
{
    const auto written = numWritten.load (std::memory_order_acquire);

    // With 0.2, 0.5 and 0.7 pending, a value of 0.5 retires the first two and leaves 0.7 pending.
    for (auto n = getFirstPending (written); n != written; ++n)
    {
        if (writes[n % numWrites].load (std::memory_order_relaxed) == value)
        {
            numRetired.store (n + 1, std::memory_order_relaxed);
            return true;
        }
    }

    numRetired.store (written, std::memory_order_relaxed);
    return false;
}

std::uint32_t ControlPortRecord::getFirstPending (std::uint32_t written) const noexcept
{
    const auto retired = numRetired.load (std::memory_order_relaxed);
    // With 11 written and none retired, the oldest slot still held is number 3. The unsigned
    // difference stays right when the counters wrap.
    return written - retired > numWrites ? written - numWrites : retired;
}

} // namespace vorlane::lv2
