#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace hlvnlib
{

/** Writes a parameter's normalised value from code rather than from a hand on
    a control, and tells the host: as one complete change gesture (begin, the
    value, end), or with asGesture false as a plain write, for hosts that take
    gestures from code badly. The one place a write is wrapped in a gesture. */
inline void writeParameter (juce::AudioProcessorParameter& parameter, float normalisedValue, bool asGesture = true)
{
    if (asGesture)
        parameter.beginChangeGesture();

    parameter.setValueNotifyingHost (normalisedValue);

    if (asGesture)
        parameter.endChangeGesture();
}

} // namespace hlvnlib
