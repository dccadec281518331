#pragma once

#include <array>
#include <atomic>
#include <limits>
#include <vector>
#include <juce_audio_processors/juce_audio_processors.h>

#include "BlockSettings.h"
#include "ParameterReader.h"
#include "Parameters.h"
#include "StateFormat.h"
#include "dsp/AlignmentDelay.h"
#include "dsp/BypassFade.h"
#include "dsp/DcBlocker.h"
#include "dsp/Distortion.h"
#include "dsp/Lfo.h"
#include "dsp/MultimodeFilter.h"
#include "dsp/OutputStage.h"

namespace vorlane
{

/** Everything between the host's buffer and its output: the parameters read
    once per block, the ramps, the LFO, filter, distortion and output stages,
    the bypass crossfade, the oversampling factor's crossover and latency pad,
    and the skip of silent blocks. Owned by the audio thread, apart from the
    atomics (quality, tail inputs, levels) that other threads read or set. */
class SignalChain
{
public:
    static constexpr int channelCount = 2;
    /** The bypass crossfade's length. */
    static constexpr double bypassFadeSeconds = 0.015;
    /** A render quality that means "the playback one". */
    static constexpr int sameAsPlayback = stateFormat::renderSameAsPlayback;

    using RawParameters = ParameterReader::RawParameters;

    /** The parameters' atomics must outlive the chain, as must the bypass switch. */
    SignalChain (const ParameterRanges& ranges, const RawParameters& parameters,
                 const juce::AudioParameterBool& bypass);

    /** Processing is stopped: sizes the buffers and starts every stage clean. */
    void prepare (double sampleRate, int maximumExpectedSamplesPerBlock);

    /** A host's reset, on its audio thread: every stage starts clean as after
        prepare (filters, delays, DC blockers, the distortion's chain, the LFO's
        phase, the fades), the smoothed controls carry on; nothing is allocated. */
    void reset() noexcept;

    /** One host block, at the given tempo: longer blocks than prepared are run
        in slices of the prepared size. `inputChannels` is the host's count. */
    void process (juce::AudioBuffer<float>& buffer, int inputChannels, float bpm) noexcept;

    //==============================================================================
    // Oversampling factor ("QUALITY"), from any thread; false for a value that is not offered.
    bool setPlaybackQuality (int factor) noexcept;
    bool setRenderQuality (int factorOrSameAsPlayback) noexcept;
    int getPlaybackQuality() const noexcept { return playbackQuality.load(); }
    int getRenderQuality() const noexcept { return renderQuality.load(); }
    void setNonRealtime (bool isNonRealtime) noexcept { nonRealtime.store (isNonRealtime); }
    /** The render setting while offline (unless sameAsPlayback), else the playback one. */
    int getEffectiveQuality() const noexcept;
    /** That of the slower of the two settings, so it holds when the host renders. */
    int reportedLatency() const noexcept;

    /** What the current settings can ring after the input stops. Lock-free, from any thread. */
    double getTailLengthSeconds() const;

    /** The seed of the LFO's random tables, from any thread: the audio thread
        rebuilds the tables from a new one at its next block. */
    void setRandomSeed (int64_t seed) noexcept { randomSeed.store (seed); }
    int64_t getRandomSeed() const noexcept { return randomSeed.load(); }

    float getInputLevel() const noexcept { return inputLevel.load(); }
    float getOutputLevel() const noexcept { return outputLevel.load(); }
    /** Sets what the level display shows until the next block (for a display without audio). */
    void showLevels (float input, float output) noexcept;

    void setSkipsSilence (bool shouldSkip) noexcept { skipsSilence = shouldSkip; }
    int getSkippedSlices() const noexcept { return skippedSlices; }

    const BlockSettings& getBlockSettings() const noexcept { return parameters.settings(); }
    const ParameterRamps& getRamps() const noexcept { return ramps; }
    float getMsPerBar() const noexcept { return msPerBar; }
    float getBpm() const noexcept { return bpm; }
    int getRampLength() const noexcept { return rampLength; }
    const DcBlocker& getDcBlocker (int channel) const noexcept { return dcBlockers[(size_t) channel]; }

private:
    /** Where a slice of the host's buffer is, and the two channels it runs on
        (a missing one as silence). */
    struct Slice
    {
        juce::AudioBuffer<float>& buffer;
        int start, n, channels;
        bool wholeBlock;
        float* left = nullptr;
        float* right = nullptr;
    };

    /** What prepare and reset both clear. */
    void startClean() noexcept;

    // The steps of one slice, in order (processSlice).
    void readBlockSettings() noexcept;
    void followQualityChange() noexcept;
    void advanceModulation (int n, bool skipped) noexcept;
    void skipSilentSlice (const Slice& slice) noexcept;
    void runStages (Slice& slice) noexcept;
    void settleFilterStates() noexcept;
    void finishSlice (const Slice& slice) noexcept;

    /** True when every state the chain would run through holds only +0. */
    bool isAtRest (int channels) const noexcept;
    static bool isSilent (const juce::AudioBuffer<float>& buffer, int start, int n, int channels) noexcept;
    void processSlice (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    const juce::NormalisableRange<float>& percentRange;
    const juce::AudioParameterBool& bypassParameter;

    double sampleRate = 44100.0;
    double inverseSampleRate = 1.0 / 44100.0;
    int rampLength = 4410;
    float bpm = 120.0f;
    float msPerBar = 2000.0f;
    int inputChannels = channelCount;

    std::atomic<float> inputLevel { 0.0f };
    std::atomic<float> outputLevel { 0.0f };

    ParameterReader parameters;
    ParameterRamps ramps { parameters.rampTargets() };
    const BlockSettings& settings = parameters.settings();
    Lfo lfo;
    std::atomic<int64_t> randomSeed { lfo.getRandomSeed() };
    static_assert (std::atomic<int64_t>::is_always_lock_free);
    MultimodeFilter filter;
    Distortion distortion;

    std::atomic<int> playbackQuality { oversampling::defaultFactor };
    std::atomic<int> renderQuality { sameAsPlayback };
    std::atomic<bool> nonRealtime { false };
    oversampling::FactorFade qualityFade;
    bool processedSincePrepare = false;
    std::array<AlignmentDelay, channelCount> dryDelays, bypassDelays;
    // The whole output delayed by what the factor in use lacks of the
    // reported latency; the fade's from/to are those pads in samples.
    std::array<AlignmentDelay, channelCount> latencyPads;
    oversampling::FactorFade padFade { 0, 0, 0 };

    // For the tail, from any thread: the rate and where the smoothed cutoff
    // and drive have been in the last block.
    std::atomic<double> tailSampleRate { 44100.0 };
    std::atomic<float> lowestCutoff { cutoffMaximumHz }, highestDrive { 0.0f };

    BypassFade bypassFade;

    bool skipsSilence = true;
    int skippedSlices = 0;
    std::array<DcBlocker, channelCount> dcBlockers;
    std::vector<float> modulationBuffer;
    std::array<std::vector<float>, channelCount> silentChannels; // stand-ins for missing channels
    juce::AudioBuffer<float> dryBuffer;
    juce::AudioBuffer<float> betweenStages; // the signal between filter and distortion
    int maxBlockSize = 512;

    JUCE_DECLARE_NON_COPYABLE (SignalChain)
};

} // namespace vorlane
