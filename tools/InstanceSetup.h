#pragma once

// Every plug-in instance of a run set up the same way: the state, preset,
// parameter values and quality the command line gives, then prepared for an
// offline render.
#include "CommandLine.h"

namespace vorlane::render
{

class InstanceSetup
{
public:
    explicit InstanceSetup (const RenderOptions& options) : options (options) {}

    /** Sets the instance up; the first one also describes what was applied
        (getHeader()). Returns ok, or the exit status, having reported why. */
    int apply (juce::AudioPluginInstance& instance, bool first);

    /** The lines that describe the setup, for the run's header. */
    const juce::StringArray& getHeader() const noexcept { return header; }

private:
    const RenderOptions& options;
    juce::StringArray header;
};

} // namespace vorlane::render
