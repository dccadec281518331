#pragma once

#include <functional>

namespace vorlane
{

class VorlaneAudioProcessor;

/** Whether a screen reader is running, as the system reports it: on Windows
    the screen-reader flag that screen readers set while they run
    (SPI_GETSCREENREADER). Elsewhere false: JUCE 7.0.5 exposes no
    accessibility tree on Linux, and macOS is not built. */
bool isScreenReaderRunning();

/** The editor's precise controls: on when the user chose them (the stored
    preference) or while a screen reader runs. */
class PreciseMode
{
public:
    explicit PreciseMode (VorlaneAudioProcessor& processor,
                          std::function<bool()> screenReaderCheck = isScreenReaderRunning);

    bool isOn() const noexcept { return chosen() || screenReader; }
    /** On only because a screen reader runs: the user's choice cannot turn it off. */
    bool isForcedByScreenReader() const noexcept { return screenReader && ! chosen(); }

    /** Switches the user's choice. */
    void toggleChoice();

    /** Asks the system again; true when that changed isOn(). */
    bool checkScreenReader();

private:
    bool chosen() const noexcept;

    VorlaneAudioProcessor& processor;
    std::function<bool()> screenReaderCheck;
    bool screenReader = false;
};

} // namespace vorlane
