// vorlane-render: renders audio through a plug-in loaded as a host would load it.
#include "PluginHost.h"

#include <iostream>

namespace
{

const char* usage =
    "usage: vorlane-render [options]\n"
    "  --plugin PATH      VST3 bundle to load (default: ~/.vst3/Vorlane.vst3, else the build's bundle)\n"
    "  --lv2 URI          load an LV2 plug-in by URI instead (from ~/.lv2 or the system LV2 folders)\n"
    "  --in FILE          input audio file (default: a generated demo signal)\n"
    "  --seconds S        length of the demo signal (default 4)\n"
    "  --out FILE         output WAV, 32-bit float (default: vorlane-demo.wav)\n"
    "  --rate HZ          sample rate for the demo signal (default 48000)\n"
    "  --block N          block size (default 512)\n"
    "  --set ID=VALUE     set a parameter in plain units, e.g. --set filter_cutoff=800 (repeatable)\n"
    "  --state FILE       restore a saved plug-in state before rendering\n"
    "  --save-state FILE  write the plug-in's state after rendering\n"
    "  --list             list the plug-in's parameters and exit\n"
    "  --no-preroll       start at once (by default a quarter second of silence runs first,\n"
    "                     so parameter smoothing has settled when the audio starts)\n";

int fail (const juce::String& message)
{
    std::cerr << "vorlane-render: " << message << "\n";
    return 1;
}

juce::File defaultPlugin()
{
    auto installed = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/Vorlane.vst3");
    if (installed.exists())
        return installed;
#ifdef VORLANE_BUILT_VST3
    return juce::File (VORLANE_BUILT_VST3);
#else
    return installed;
#endif
}

} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInit;

    juce::String pluginId = defaultPlugin().getFullPathName();
    juce::File inputFile, outputFile = juce::File::getCurrentWorkingDirectory().getChildFile ("vorlane-demo.wav");
    juce::File stateFile, saveStateFile;
    double sampleRate = 48000.0, seconds = 4.0;
    int blockSize = 512;
    bool listOnly = false, preroll = true;
    juce::StringPairArray settings;
    juce::StringArray settingOrder;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const auto next = [&]() -> juce::String
        {
            if (i + 1 >= argc)
                throw std::runtime_error ((arg + " needs a value").toStdString());
            return juce::String (argv[++i]);
        };

        try
        {
            if (arg == "--plugin" || arg == "--lv2")     pluginId = next();
            else if (arg == "--in")                      inputFile = juce::File::getCurrentWorkingDirectory().getChildFile (next());
            else if (arg == "--out")                     outputFile = juce::File::getCurrentWorkingDirectory().getChildFile (next());
            else if (arg == "--seconds")                 seconds = next().getDoubleValue();
            else if (arg == "--rate")                    sampleRate = next().getDoubleValue();
            else if (arg == "--block")                   blockSize = next().getIntValue();
            else if (arg == "--state")                   stateFile = juce::File::getCurrentWorkingDirectory().getChildFile (next());
            else if (arg == "--save-state")              saveStateFile = juce::File::getCurrentWorkingDirectory().getChildFile (next());
            else if (arg == "--list")                    listOnly = true;
            else if (arg == "--no-preroll")              preroll = false;
            else if (arg == "--set")
            {
                const auto pair = next();
                if (! pair.containsChar ('='))
                    return fail ("--set expects ID=VALUE, got " + pair);
                settingOrder.add (pair.upToFirstOccurrenceOf ("=", false, false).trim());
                settings.set (settingOrder[settingOrder.size() - 1], pair.fromFirstOccurrenceOf ("=", false, false).trim());
            }
            else if (arg == "--help" || arg == "-h")
            {
                std::cout << usage;
                return 0;
            }
            else
                return fail ("unknown option " + arg + "\n" + usage);
        }
        catch (const std::exception& e)
        {
            return fail (e.what());
        }
    }

    if (! (sampleRate >= 8000.0 && sampleRate <= 768000.0))
        return fail ("sample rate must be between 8000 and 768000 Hz");
    if (blockSize < 1 || blockSize > 65536)
        return fail ("block size must be between 1 and 65536");
    if (! (seconds > 0.0 && seconds <= 3600.0))
        return fail ("--seconds must be between 0 and 3600");

    juce::AudioBuffer<float> input;
    if (inputFile != juce::File())
    {
        juce::String error;
        if (! vorlane::host::readWav (inputFile, input, sampleRate, error))
            return fail (error);
    }
    else
    {
        input = vorlane::host::makeDemoSignal (sampleRate, seconds);
    }

    juce::String error;
    auto plugin = vorlane::host::loadPlugin (pluginId, sampleRate, blockSize, error);
    if (plugin == nullptr)
        return fail ("cannot load " + pluginId + ": " + error);

    if (listOnly)
    {
        for (auto* p : plugin->getParameters())
        {
            const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
            std::cout << p->getParameterIndex() << "\t" << (hosted ? hosted->getParameterID() : juce::String()) << "\t"
                      << p->getName (64) << "\t" << p->getCurrentValueAsText() << "\n";
        }
        return 0;
    }

    if (stateFile != juce::File())
    {
        juce::MemoryBlock state;
        if (! stateFile.loadFileAsData (state))
            return fail ("cannot read state file " + stateFile.getFullPathName());
        plugin->setStateInformation (state.getData(), (int) state.getSize());
    }

    for (const auto& id : settingOrder)
        if (! vorlane::host::setParameterPlain (*plugin, id, settings[id].getFloatValue()))
            return fail ("no parameter " + id);

    // A quarter second of silence first, discarded, so the parameters' 0.1 s
    // smoothing has reached the values set above when the audio starts.
    double processSeconds = 0.0;
    if (preroll)
    {
        juce::AudioBuffer<float> silence (2, (int) (sampleRate * 0.25));
        silence.clear();
        vorlane::host::render (*plugin, silence, blockSize, processSeconds);
    }

    const auto output = vorlane::host::render (*plugin, input, blockSize, processSeconds);

    if (saveStateFile != juce::File())
    {
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        if (! saveStateFile.replaceWithData (state.getData(), state.getSize()))
            return fail ("cannot write state file " + saveStateFile.getFullPathName());
    }

    if (! vorlane::host::writeWav (outputFile, output, sampleRate))
        return fail ("cannot write " + outputFile.getFullPathName());

    const double audioSeconds = input.getNumSamples() / sampleRate;
    std::cout << "plug-in:     " << plugin->getName() << " " << plugin->getPluginDescription().version
              << " (" << plugin->getPluginDescription().pluginFormatName << ")\n"
              << "audio:       " << juce::String (audioSeconds, 2) << " s at " << sampleRate << " Hz, blocks of " << blockSize << "\n"
              << "peak in:     " << juce::String (juce::Decibels::gainToDecibels (input.getMagnitude (0, input.getNumSamples())), 2) << " dBFS\n"
              << "peak out:    " << juce::String (juce::Decibels::gainToDecibels (output.getMagnitude (0, output.getNumSamples())), 2) << " dBFS\n"
              << "real time:   " << juce::String (processSeconds > 0.0 ? audioSeconds / processSeconds : 0.0, 1) << "x faster than real time\n"
              << "output:      " << outputFile.getFullPathName() << "\n";
    return 0;
}
