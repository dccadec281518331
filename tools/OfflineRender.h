#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace vorlane::host
{

/** How long the output runs on after the input. */
struct TailSettings
{
    bool automatic = true;   // until quiet (see below), at most maxAutomaticSeconds
    double seconds = 0.0;    // a fixed tail when not automatic

    static constexpr double quietLevel = 3.1622776601683795e-5; // -90 dBFS
    static constexpr double quietSeconds = 0.1;
    static constexpr double maxAutomaticSeconds = 10.0;
};

/** Samples of silence after which the plug-in's parameter smoothing has come
    within 1e-6 of any change. The plug-in re-aims each smoothed control every
    block by a linear ramp meant to take smoothingSeconds, so each block of n
    samples leaves (1 - n / ramp length) of the distance still to go: the
    approach is geometric, with a time constant of about smoothingSeconds. */
int settleSamples (double sampleRate, int blockSize);
inline constexpr double smoothingSeconds = 0.1;

/** Prepares the plug-in for a sample rate (a no-op if it is prepared for it). */
void preparePlugin (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize);

/** True for a plug-in hosted as LV2. */
bool isLv2 (const juce::AudioPluginInstance& plugin);

/** JUCE's LV2 hosting hands parameter values to the plug-in, and learns its
    latency, only in a block: an empty block does both, and processes nothing.
    Nothing for other formats. */
void handOverToLv2 (juce::AudioPluginInstance& plugin);

struct RenderedFile
{
    juce::int64 outputSamples = 0;
    juce::int64 tailSamples = 0;
    bool tailCapped = false;     // an automatic tail that reached its limit while still sounding
    double processSeconds = 0.0; // time spent in the plug-in
    float outputPeak = 0.0f;
};

/** Called after each block: samples done, input samples, whether in the tail. */
using Progress = std::function<void (juce::int64 done, juce::int64 inputSamples, bool inTail)>;

/** Fills channels 0 and 1 of the block (len samples, from 0) with the next
    input samples; false if the input could not be read. */
using InputBlocks = std::function<bool (juce::AudioBuffer<float>& block, int len)>;

/** Takes the next output samples: channels 0 and 1 of the block, samples
    [start, start + len); false to stop (the output could not be written). */
using OutputBlocks = std::function<bool (const juce::AudioBuffer<float>& block, int start, int len)>;

/** Renders one input of inputSamples from a settled, cleared state, block by
    block, so that memory stays the same whatever the length: prerollSamples
    of silence first (discarded) so the smoothing reaches the current
    settings, then the plug-in is reset (its filters, delays and LFO phase
    cleared), then the input and the tail run through. Returns false if the
    input or the output failed. */
bool renderFromSettledState (juce::AudioPluginInstance& plugin, juce::int64 inputSamples, const InputBlocks& input,
                             const OutputBlocks& output, double sampleRate, int blockSize, int prerollSamples,
                             const TailSettings& tail, RenderedFile& result, const Progress& progress = {});

} // namespace vorlane::host
