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

struct RenderedFile
{
    juce::AudioBuffer<float> output;
    int tailSamples = 0;
    bool tailCapped = false;     // an automatic tail that reached its limit while still sounding
    double processSeconds = 0.0; // time spent in the plug-in
};

/** Called after each block: samples done, input samples, whether in the tail. */
using Progress = std::function<void (juce::int64 done, int inputSamples, bool inTail)>;

/** Renders one input from a settled, cleared state: prerollSamples of silence
    first (discarded) so the smoothing reaches the current settings, then the
    plug-in is reset (its filters, delays and LFO phase cleared), then the input
    and the tail run through in blocks. */
RenderedFile renderFromSettledState (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                     double sampleRate, int blockSize, int prerollSamples,
                                     const TailSettings& tail, const Progress& progress = {});

} // namespace vorlane::host
