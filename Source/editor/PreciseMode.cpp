/*
 * Joins the user's stored choice and a screen-reader check into one on/off state. The choice is
 * read from the processor at each query, while the check's result is cached until
 * checkScreenReader runs again; the constructor makes the first check.
 */
#include "PreciseMode.h"

#include "PluginProcessor.h"

#if JUCE_WINDOWS
 #include <windows.h>
#endif

namespace vorlane
{

bool isScreenReaderRunning()
{
   #if JUCE_WINDOWS
    BOOL running = FALSE;
    // A failed query counts as no screen reader.
    return SystemParametersInfoW (SPI_GETSCREENREADER, 0, &running, 0) != 0 && running != FALSE;
   #else
    return false;
   #endif
}

PreciseMode::PreciseMode (VorlaneAudioProcessor& p, std::function<bool()> check)
    : processor (p), screenReaderCheck (std::move (check))
{
    checkScreenReader();
}

bool PreciseMode::chosen() const noexcept
{
    return processor.arePreciseControlsChosen();
}

void PreciseMode::toggleChoice()
{
    processor.setPreciseControlsChosen (! chosen());
}

bool PreciseMode::checkScreenReader()
{
    // Compares the combined state: if the user's choice is already on, a screen reader starting
    // changes the flag but not isOn(), and the result is false.
    const bool wasOn = isOn();
    screenReader = screenReaderCheck != nullptr && screenReaderCheck();
    return isOn() != wasOn;
}

} // namespace vorlane
