#pragma once

// One file of a run rendered on one plug-in instance, and what the batch
// learns of it: its result and its progress.
#include "RenderPlan.h"

#include <atomic>
#include <functional>

namespace vorlane::render
{

/** A file's result, printed in the order of the batch. */
struct Outcome
{
    std::atomic<bool> finished { false };
    bool rendered = false;
    juce::String summary;
    juce::StringArray errors;
};

/** Where a worker is, for the progress line. */
struct WorkerProgress
{
    std::atomic<int> job { -1 };
    std::atomic<juce::int64> done { 0 }, input { 1 };
    std::atomic<double> rate { 48000.0 };
    std::atomic<bool> inTail { false };
};

/** Loading and preparing a plug-in run on the message thread, as a host
    does before playback; processing, and the reset between files, run on the
    worker's own thread, as in a host's offline bounce. */
void onMessageThread (const std::function<void()>& operation);

/** Renders one job on the instance instanceFor gives for the input's sample
    rate, streaming from the input to the output; fills the outcome. The
    progress and audioMicroseconds (the audio rendered so far) feed the
    progress line, onProgress is called after each block. */
void renderJob (const std::function<juce::AudioPluginInstance* (double rate)>& instanceFor, Job& job, const RenderSettings& s,
                Outcome& outcome, WorkerProgress& progress, std::atomic<juce::int64>& audioMicroseconds,
                const std::function<void()>& onProgress);

} // namespace vorlane::render
