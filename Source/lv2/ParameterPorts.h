#pragma once

#include "ControlPortRecord.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace vorlane::lv2
{

/** The plug-in's record of its parameters' control ports, one
    ControlPortRecord per parameter, in parameter order; and that record as
    it is saved with the plug-in's state, so a reload plays what played when
    the session was saved instead of the host's stale ports. */
class ParameterPorts
{
public:
    /** Each port starts from the value its parameter holds when the plug-in is
        created: the default the manifest declares, where a host starts it. */
    explicit ParameterPorts (const std::vector<float>& valuesAtCreation);

    std::size_t size() const noexcept { return ports.size(); }

    /** Audio thread: true when the port's value should be applied (see
        ControlPortRecord); false for an index past the last port. */
    bool takeHostValue (std::size_t index, float value) noexcept;

    float getLastSeen (std::size_t index) const noexcept { return ports[index].getLastSeen(); }

    /** The editor wrote value to the port (message thread, or a thread standing
        in for it; never the audio thread). */
    void addWrite (std::size_t index, float value) noexcept;

    /** What the host holds, as far as the plug-in knows, for the saved state:
        per parameter the value last seen on its port and the last value the
        editor wrote to it that has not come back yet (or the seen one again). */
    std::vector<float> getRecord() const;

    /** A record from getRecord() handed back by a restore, so that a port the
        host saved with the same value is known not to be a change: the
        restored state plays, not the host's stale port. A record of another
        length is ignored; a pair with a value that is not finite leaves that
        port's knowledge as it is. Not concurrent with the audio thread (a
        restore is an instantiation-class call). */
    void restoreRecord (const std::vector<float>& record) noexcept;

private:
    std::vector<ControlPortRecord> ports;

    // Held by the threads that add writes (the editor, a restore), never by the audio thread.
    juce::SpinLock writersLock;
};

} // namespace vorlane::lv2
