#pragma once

#include <array>
#include <atomic>
#include <limits>
#include <juce_audio_processors/juce_audio_processors.h>

#include "BlockSettings.h"
#include "Parameters.h"

namespace vorlane
{

/** The audio thread's one read of every parameter per block: the block's
    settings and the smoothed controls' targets, in the units the stages use.
    Before the first read both hold what the parameters' defaults give. */
class ParameterReader
{
public:
    using RawParameters = std::array<std::atomic<float>*, numParameters>;

    /** The atomics may be filled in later, but must be there at the first read. */
    ParameterReader (const juce::NormalisableRange<float>& percentRange, const RawParameters& parameters);

    /** Reads every parameter as the host left it; when none has changed since
        the last read, the settings and targets stand as they are. */
    void read() noexcept;

    const BlockSettings& settings() const noexcept { return blockSettings; }
    const ParameterRamps::Targets& rampTargets() const noexcept { return targets; }

    /** One parameter's value now, from any thread (its default if not finite). */
    float current (int index) const noexcept;

    /** The value a parameter's raw value stands for: its default if not finite. */
    static float usableValue (int index, float raw) noexcept;

private:
    using RawValues = std::array<float, numParameters>;
    static RawValues defaultValues() noexcept;
    void settingsFrom (const RawValues& raw) noexcept;

    const juce::NormalisableRange<float>& percentRange;
    const RawParameters& rawParameters;

    BlockSettings blockSettings;
    ParameterRamps::Targets targets {};
    // The last level read of each decibel parameter and its gain (NaN: none yet).
    struct CachedGain { float dB = std::numeric_limits<float>::quiet_NaN(); float gain = 0.0f; };
    std::array<CachedGain, numParameters> gainCache;
    // The parameters' raw values at the last read.
    RawValues lastRaw {};
    bool haveRead = false;
};

} // namespace vorlane
