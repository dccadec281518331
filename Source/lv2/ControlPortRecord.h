#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

namespace vorlane::lv2
{

/** What the plug-in knows of one parameter's control port, which belongs to
    the host: the last value seen on it (audio thread) and the editor's recent
    writes to it (message thread), kept until they come back or a host change
    retires them. The host cannot learn of a change made inside the plug-in
    (its editor, MIDI, a preset) except through the editor's port writes, so
    the rule is:

     - a port's value is applied exactly when the host changed it since the
       plug-in last saw it (it differs from the last value seen on the port);
     - a change that is one of the editor's own writes coming back (an echo)
       is not a host change: it is not applied, so a knob that has moved on
       does not step back. Each write counts once: the echo, or the first host
       change that is none of the pending writes, retires it (and every write
       before it);
     - the plug-in's own changes stand until the host changes the port.

    One thread adds writes at a time (ParameterPorts holds a lock for them);
    the audio thread reads the port. Writes older than the last few are
    forgotten: a host echoes them within a cycle or two. */
class ControlPortRecord
{
public:
    static constexpr std::uint32_t numWrites = 8;

    /** Audio thread: true when value, read from the port, is a host change
        the plug-in should apply; the value is then the last one seen. */
    bool takeHostValue (float value) noexcept;

    /** A value the editor wrote to the port. */
    void addWrite (float value) noexcept;

    float getLastSeen() const noexcept { return lastSeen.load (std::memory_order_relaxed); }
    void setLastSeen (float value) noexcept { lastSeen.store (value, std::memory_order_relaxed); }

    /** The newest write that has not come back yet, if any. */
    std::optional<float> getLatestPendingWrite() const noexcept;

    /** Known from a saved state: the port holds seen, and written (unless it
        is seen again) is on its way back. Earlier writes are forgotten. */
    void restore (float seen, float written) noexcept;

private:
    bool takeEcho (float value) noexcept;
    std::uint32_t getFirstPending (std::uint32_t written) const noexcept;

    std::atomic<float> lastSeen { 0.0f };
    std::array<std::atomic<float>, numWrites> writes {};
    std::atomic<std::uint32_t> numWritten { 0 }, numRetired { 0 };
};

} // namespace vorlane::lv2
