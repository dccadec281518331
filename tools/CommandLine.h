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

/** What the renderer does with each file; the same for every worker. */
struct RenderSettings
{
    int blockSize = 512, bits = 0;
    bool preroll = true, quiet = false, batch = false;
    double prerollSeconds = -1.0, demoRate = 48000.0, demoSeconds = 4.0;
    host::TailSettings tail;
};

/** Everything the command line asks for. */
struct RenderOptions
{
    juce::String pluginId;
    juce::Array<juce::File> inputs;
    juce::String outPath;
    juce::File stateFile, saveStateFile;
    juce::String presetName;
    RenderSettings render; // all but batch, which the plan decides
    bool rateGiven = false, secondsGiven = false;
    int jobCount = 0;
    bool listOnly = false;
    juce::StringArray setIds, setValues;
    int playbackQuality = -1, renderQuality = -1; // -1: as the state or preset leaves it
    std::optional<juce::int64> seed; // the random waves' seed; none: the state's, else the instance's own
};

/** Reads the arguments into options (which start from the defaults). Returns
    the exit status when the program is to stop here: after --help, or on a
    usage error, which it has reported. */
std::optional<int> parseCommandLine (int argc, char* argv[], RenderOptions& options);

} // namespace vorlane::render
