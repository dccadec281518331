#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Parameters.h"

namespace vorlane
{

/** Writes a parameter from editor code. Each write is one complete change
    gesture for the host, except in Ableton Live, which gets plain writes. */
class ParameterLink
{
public:
    explicit ParameterLink (juce::RangedAudioParameter* parameter);
    ParameterLink (juce::RangedAudioParameter* parameter, bool hostIsAbletonLive);

    /** Sets the parameter's normalised value and notifies the host. */
    void setNormalised (float normalisedValue);

    /** The parameter's current normalised value, 0 without a parameter. */
    float getNormalised() const;

    juce::RangedAudioParameter* const parameter;
    const juce::NormalisableRange<float> range;
    const bool hostIsAbletonLive;
};

} // namespace vorlane
