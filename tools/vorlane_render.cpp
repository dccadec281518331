// vorlane-render: renders audio through a plug-in loaded as a host would load it.
#include "BatchRunner.h"
#include "CommandLine.h"
#include "InstanceSetup.h"
#include "ParameterListing.h"
#include "PluginHost.h"
#include "RenderPlan.h"

#include <iostream>

using namespace vorlane::render;
using vorlane::host::loadPlugin;

// Runs in a fixed order: parse options, plan jobs, load and set up one instance per worker,
// render, then optionally save the state. Each stage can end the program with its own exit code.
int main (int argc, char* argv[])
{
    // Declared first so that it is destroyed last, after the plug-in instances that need JUCE's
    // message thread.
    juce::ScopedJuceInitialiser_GUI juceInit;

    RenderOptions options;
    // A returned value means stop here with that code, even when the code is zero.
    if (const auto code = parseCommandLine (argc, argv, options))
        return *code;

    RenderPlan plan;
    if (const auto code = planJobs (options, plan))
        return *code;
    auto& jobs = plan.jobs;

    // One plug-in instance per worker, each set up the same way.
    juce::String error;
    // Never more workers than jobs: 3 jobs on 8 CPUs give 3 workers, and a job count of 2 gives 2.
    // A job count of zero or less uses the CPU count.
    const int workers = options.listOnly ? 1
                                         : juce::jlimit (1, (int) jobs.size(),
                                                         options.jobCount > 0 ? options.jobCount : juce::SystemStats::getNumCpus());
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> plugins;
    for (int w = 0; w < workers; ++w)
    {
        plugins.push_back (loadPlugin (options.pluginId, options.render.demoRate, options.render.blockSize, error));
        if (plugins.back() == nullptr)
            return fail ("cannot load " + options.pluginId + ": " + error);
    }
    // Refers to the owning slot in the vector, which has finished growing by now, so the reference
    // stays valid.
    auto& plugin = plugins.front();

    if (options.listOnly)
    {
        listParameters (*plugin);
        return ok;
    }

    InstanceSetup setUp (options);
    // Only the first instance is passed true; the other workers and later replacements get false.
    for (size_t w = 0; w < plugins.size(); ++w)
        if (const int code = setUp.apply (*plugins[w], w == 0); code != ok)
            return code;
    // Must run before the latency is read for the header below.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20); // the plug-in's news, such as its latency

    auto header = setUp.getHeader();
    const int playbackQuality = options.playbackQuality, renderQuality = options.renderQuality;
    // A negative setting was not requested and prints "as stored"; playback 4 with render 0 prints
    // "playback 4x, render same as playback".
    if (playbackQuality >= 0 || renderQuality >= 0)
    {
        header.add ("quality:     playback " + (playbackQuality >= 0 ? juce::String (playbackQuality) + "x" : juce::String ("as stored"))
                    + ", render " + (renderQuality == 0 ? juce::String ("same as playback")
                                     : renderQuality > 0 ? juce::String (renderQuality) + "x" : juce::String ("as stored")));
    }
    if (plugin->getLatencySamples() > 0)
        header.add ("latency:     " + juce::String (plugin->getLatencySamples()) + " samples (removed from the output)");
    if (plan.batch)
        header.add ("batch:       " + juce::String ((int) jobs.size()) + " files on " + juce::String (workers)
                    + (workers == 1 ? " thread" : " threads"));

    if (! options.render.quiet)
    {
        std::cout << "plug-in:     " << plugin->getName() << " " << plugin->getPluginDescription().version << " ("
                  << plugin->getPluginDescription().pluginFormatName << ")\n";
        for (const auto& line : header)
            std::cout << line << "\n";
        std::cout << std::flush;
    }

    // Printed even in quiet mode, on stderr.
    for (const auto& message : plan.unreadable)
        std::cerr << "vorlane-render: " << message << "\n";

    RenderSettings settings = options.render;
    settings.batch = plan.batch;

    // Captures by reference, so the options and setUp must outlive the run.
    BatchRunner runner (jobs, settings, plugins, [&]
    {
        juce::String loadError;
        auto fresh = loadPlugin (options.pluginId, options.render.demoRate, options.render.blockSize, loadError);
        // A replacement that fails its setup is dropped, so the caller gets null and not a
        // half-configured instance.
        if (fresh != nullptr && setUp.apply (*fresh, false) != ok)
            fresh.reset();
        if (fresh != nullptr)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        return fresh;
    });
    const auto counts = runner.run();
    const int skipped = plan.unreadable.size() + counts.failed;

    // Saved after the run, so it holds the first slot's state as rendering left it.
    if (options.saveStateFile != juce::File())
    {
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        if (! options.saveStateFile.replaceWithData (state.getData(), state.getSize()))
            return fail ("cannot write state file " + options.saveStateFile.getFullPathName());
    }

    if (plan.batch && ! options.render.quiet)
        std::cout << counts.rendered << " rendered, " << skipped << " failed" << std::endl;

    // One unreadable or failed file is enough for a failing exit code, even if the rest rendered.
    return skipped > 0 ? failed : ok;
}
