#pragma once

// The renderer's command line: its options, its exit status and how it
// reports a problem.
#include "OfflineRender.h"

#include <optional>

namespace vorlane::render
{

enum ExitCode { ok = 0, failed = 1, usageError = 2 };

/** Prints "vorlane-render: message" to stderr and returns the code. */
int fail (const juce::String& message, int code = failed);
/** A usage error: the message with a pointer to --help, exit status 2. */
int usageFail (const juce::String& message);

/** A path as given on the command line: relative to the working folder. */
juce::File fromCwd (const juce::String& path);

/** Everything the command line asks for. */
struct RenderOptions
{
    juce::String pluginId;
    juce::Array<juce::File> inputs;
    juce::String outPath;
    juce::File stateFile, saveStateFile;
    juce::String presetName;
    double demoRate = 48000.0, seconds = 4.0, prerollSeconds = -1.0;
    bool rateGiven = false, secondsGiven = false;
    int blockSize = 512, bits = 0, jobCount = 0;
    bool listOnly = false, preroll = true, quiet = false;
    host::TailSettings tail;
    juce::StringArray setIds, setValues;
    int playbackQuality = -1, renderQuality = -1; // -1: as the state or preset leaves it
};

/** Reads the arguments into options (which start from the defaults). Returns
    the exit status when the program is to stop here: after --help, or on a
    usage error, which it has reported. */
std::optional<int> parseCommandLine (int argc, char* argv[], RenderOptions& options);

} // namespace vorlane::render
