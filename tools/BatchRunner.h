#pragma once

// The files of a run rendered on worker threads, one plug-in instance each,
// with a progress line on a terminal and the results in the batch's order.
#include "FileRender.h"

#include <map>
#include <vector>

namespace vorlane::render
{

class BatchRunner
{
public:
    /** A new instance set up as the first ones were; called on the message thread. */
    using InstanceFactory = std::function<std::unique_ptr<juce::AudioPluginInstance>()>;

    /** One worker per instance given (at least one). */
    BatchRunner (std::vector<Job>& jobs, const RenderSettings& settings,
                 std::vector<std::unique_ptr<juce::AudioPluginInstance>>& instances, InstanceFactory makeInstance);
    ~BatchRunner();

    struct Counts
    {
        int rendered = 0, failed = 0;
    };

    /** Renders every job, printing each result (errors to stderr, the
        summary to stdout) as soon as it and every one before it are done. */
    Counts run();

private:
    void drawProgress();
    void printFinished();
    juce::AudioPluginInstance* instanceFor (int w, double rate);
    void work (int w, const std::function<void()>& onProgress);

    class ProgressLine;

    std::vector<Job>& jobs;
    const RenderSettings& settings;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>>& instances;
    InstanceFactory makeInstance;
    const int workers;

    std::unique_ptr<ProgressLine> progressLine;
    std::vector<Outcome> outcomes;
    std::vector<WorkerProgress> progress;
    std::atomic<juce::int64> audioMicroseconds { 0 };
    std::atomic<size_t> nextJob { 0 };
    std::atomic<int> finishedJobs { 0 };
    double startMs = 0.0;
    size_t printed = 0;
    Counts counts;

    // Each instance renders files of one sample rate only: a worker that
    // meets another rate takes a new instance, set up as the first ones were.
    // What a file renders to then does not depend on the files before it
    // (whose smoothing, at another rate, settles to other roundings), so any
    // number of workers gives the bits of one.
    std::vector<std::map<double, juce::AudioPluginInstance*>> byRate;
    std::vector<std::vector<std::unique_ptr<juce::AudioPluginInstance>>> extraInstances;
};

} // namespace vorlane::render
