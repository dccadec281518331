#pragma once

// What a run renders: the demo signal, one file or a batch, each input with
// the output it goes to.
#include "AudioFiles.h"
#include "CommandLine.h"

#include <vector>

namespace vorlane::render
{

struct Job
{
    Job (juce::File in, juce::File out) : input (std::move (in)), output (std::move (out)) {}

    juce::File input;   // none: the demo signal
    juce::File output;
    host::AudioFileSink::Kind kind = host::AudioFileSink::Kind::wav;
    std::unique_ptr<host::AudioFileSource> opened; // a single input, opened before the plug-in loads
};

struct RenderPlan
{
    std::vector<Job> jobs;
    juce::StringArray unreadable; // folders without audio files, reported and counted as failed
    bool batch = false;
};

/** Turns the inputs and --out into jobs: the files of each folder, outputs
    named after their inputs in a batch. Refuses outputs of a format not
    written here, or that would overwrite an input or each other; opens a
    single input at once. Returns the exit status if the run cannot go on,
    having reported why. */
std::optional<int> planJobs (const RenderOptions& options, RenderPlan& plan);

} // namespace vorlane::render
