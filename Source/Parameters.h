#pragma once

#include <array>
#include <juce_audio_processors/juce_audio_processors.h>

#include "ParameterFacts.h"

namespace vorlane
{

/** Index of each parameter in parameterIDs / rawParameters. */
enum ParameterIndex
{
    filterCutoff = 0,
    filterResonance,
    lpfGain,
    hpfGain,
    bpfGain,
    notchGain,
    filterCutoffModDepth,
    lfoRate,
    lfoHighRate,
    lfoHighRateMode,
    lfoWave,
    drive,
    shape,
    feedback,
    filterPost,
    outGain,
    dryWet,
    filterActive,
    distortionActive,
    lfoSync,
    lfoSyncedRate,
    numParameters
};

/** The ten ranges the parameters are made from and the chain converts with. */
struct ParameterRanges
{
    juce::NormalisableRange<float> driveGainRange { 1.0f, 20.0f, 0.0f, 1.0f };
    juce::NormalisableRange<float> percentRange { 0.0f, 100.0f, 0.01f, 1.0f };
    juce::NormalisableRange<float> switchRange { 0.0f, 1.0f, 1.0f, 1.0f };
    juce::NormalisableRange<float> lfoRateRange { 0.001f, 20.0f, 0.001f, 1.0f };
    juce::NormalisableRange<float> lfoHighRateRange { 20.0f, 1000.0f, 1.0f, 1.0f };
    juce::NormalisableRange<float> lfoWaveRange { 0.0f, 6.0f, 1.0f, 1.0f };
    juce::NormalisableRange<float> cutoffRange { 80.0f, cutoffMaximumHz, 1.0f, 0.5f };
    juce::NormalisableRange<float> filterGainRange { gainFloorDb, 0.0f, 0.01f, 1.5f };
    juce::NormalisableRange<float> outGainRange { gainFloorDb, 6.0f, 0.01f, 1.5f };
    juce::NormalisableRange<float> syncedRateRange { 0.0f, 21.0f, 1.0f, 1.0f };
};

/** The value-to-text rules. */
namespace text
{
    juce::String percent (float x);
    juce::String integerHz (float x);
    juce::String threeDecimalHz (float x);
    juce::String decibels (float x);
    juce::String offOn (float x);
    juce::String prePost (float x);
    juce::String waveName (float x);
    juce::String syncedRateName (float x);
}

/** The 21 IDs in index order. */
const std::array<juce::String, numParameters>& parameterIdList();

/** Static description of one parameter. */
struct ParameterSpec
{
    ParameterIndex index;
    const char* id;
    const char* name;
    const char* label;
    juce::NormalisableRange<float> ParameterRanges::* range;
    float defaultValue;
    juce::String (*toText) (float); // null: the framework's default formatting
};

/** The parameters in host (creation) order. */
const std::array<ParameterSpec, numParameters>& parametersInHostOrder();

/** Creates every parameter, in host order, into the tree. */
void addParameters (juce::AudioProcessorValueTreeState& tree, const ParameterRanges& ranges);

/** Whether a typed text gives the parameter a value through its own text
    conversion: one of its value names, or a number with or without units
    ("2.8k", "2800 Hz", "-inf"). The conversion reads anything else as 0. */
bool isValueText (const juce::RangedAudioParameter& parameter, const juce::String& text);

/** True when the plug-in runs inside Ableton Live. Detected once per process. */
bool hostIsAbletonLive();

/** Sets a parameter from the plug-in's own code (not a user's gesture on a
    control): one complete change gesture for the host, except in Ableton Live,
    which gets a plain write. */
void setParameterFromCode (juce::RangedAudioParameter& parameter, float normalisedValue, bool hostIsAbletonLive);

/** Decibel law with the floor (gainFloorDb, -70 dB): exactly 0 at or below it. */
inline float decibelsToGain (float dB) noexcept
{
    return dB > gainFloorDb ? std::pow (10.0f, dB * 0.05f) : 0.0f;
}

} // namespace vorlane
