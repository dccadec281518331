// vorlane-render: renders audio through a plug-in loaded as a host would load it.
#include "OfflineRender.h"
#include "ParameterValues.h"
#include "PluginHost.h"
#include "StateFiles.h"

#include <cstdio>
#include <iostream>

#if JUCE_WINDOWS
 #include <io.h>
 #define VORLANE_ISATTY(fd) _isatty (fd)
 #define VORLANE_FILENO(f) _fileno (f)
#else
 #include <unistd.h>
 #define VORLANE_ISATTY(fd) isatty (fd)
 #define VORLANE_FILENO(f) fileno (f)
#endif

namespace
{

using namespace vorlane::host;

const char* usage =
    "usage: vorlane-render [options]\n"
    "  --plugin PATH      VST3 bundle to load (default: ~/.vst3/Vorlane.vst3, else the build's bundle)\n"
    "  --lv2 URI          load an LV2 plug-in by URI instead (from ~/.lv2 or the system LV2 folders)\n"
    "  --in PATH          input WAV or AIFF file, or a folder of them; repeatable (default: a demo signal)\n"
    "  --out PATH         output WAV file; with several inputs or a folder, the output folder\n"
    "                     (default: vorlane-demo.wav)\n"
    "  --bits 16|24|32f   output sample format (default: the input's; 32-bit float for the demo)\n"
    "  --tail SECONDS     render this long after the input ends (default: until the output stays\n"
    "                     below -90 dBFS for 100 ms, at most 10 s)\n"
    "  --seconds S        length of the demo signal (default 4)\n"
    "  --rate HZ          sample rate of the demo signal (default 48000; files render at their own rate)\n"
    "  --block N          block size (default 512)\n"
    "  --state FILE       restore a state saved with --save-state\n"
    "  --preset NAME      apply a preset from the user's presets folder (or a .vnpr file)\n"
    "  --set ID=VALUE     set a parameter: a number in its unit (Hz, %, dB, index) or one of its\n"
    "                     value names, e.g. --set filter_cutoff=800 --set lfo_wave=SQUARE (repeatable)\n"
    "  --quality N        oversampling of the distortion for playback: 2, 4, 8 or 16 (stored in the\n"
    "                     state, like the editor's QUALITY menu)\n"
    "  --render-quality N oversampling while rendering offline: 2, 4, 8, 16 or same (as playback);\n"
    "                     the renderer always renders offline, so this one applies when set\n"
    "  --save-state FILE  write the plug-in's state after rendering\n"
    "  --list             list the plug-in's parameters, their values and ranges, and exit\n"
    "  --preroll SECONDS  silence run (and discarded) before each file (default: until parameter\n"
    "                     smoothing has settled, about 1.4 s); --no-preroll for none\n"
    "  --quiet            print errors only\n"
    "Exit status: 0 done, 1 a file, state or preset could not be used, 2 usage error.\n";

enum ExitCode { ok = 0, failed = 1, usageError = 2 };

int fail (const juce::String& message, int code = failed)
{
    std::cerr << "vorlane-render: " << message << "\n";
    return code;
}

int usageFail (const juce::String& message)
{
    return fail (message + " (--help lists the options)", usageError);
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

juce::File fromCwd (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

juce::String dB (float gain)
{
    return gain > 0.0f ? juce::String (juce::Decibels::gainToDecibels (gain), 1) : juce::String ("-inf");
}

juce::String formatName (int bits)
{
    return bits == 32 ? juce::String ("32-bit float") : juce::String (bits) + "-bit";
}

/** The output format a file of this format keeps (the nearest offered one that loses nothing). */
int bitsFor (const AudioFileFormat& f)
{
    if (f.floatingPoint || f.bitsPerSample > 24)
        return 32;
    return f.bitsPerSample > 16 ? 24 : 16;
}

/** A progress line on a terminal, rewritten in place. */
class ProgressLine
{
public:
    explicit ProgressLine (bool enabled) : enabled (enabled) {}

    void update (const juce::String& name, juce::int64 done, int inputSamples, bool inTail, double rate, double startTicks)
    {
        if (! enabled)
            return;

        const auto now = juce::Time::getMillisecondCounterHiRes();
        if (now - lastDraw < 100.0)
            return;
        lastDraw = now;

        const double elapsed = (now - startTicks) * 0.001;
        const double speed = elapsed > 0.0 ? (double) done / rate / elapsed : 0.0;
        juce::String text = name + "  ";
        if (inTail)
            text << "100%  tail " << juce::String ((double) (done - inputSamples) / rate, 1) << " s";
        else
            text << juce::String (juce::roundToInt (100.0 * (double) done / juce::jmax (1, inputSamples))) << "%";
        text << "  " << juce::String (juce::roundToInt (speed)) << "x real time";
        std::cerr << "\r" << text.toStdString() << "\x1b[K" << std::flush;
        drawn = true;
    }

    void clear()
    {
        if (drawn)
            std::cerr << "\r\x1b[K" << std::flush;
        drawn = false;
        lastDraw = 0.0;
    }

private:
    bool enabled;
    bool drawn = false;
    double lastDraw = 0.0;
};

struct Job
{
    juce::File input;   // none: the demo signal
    juce::File output;
};

} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInit;

    juce::String pluginId = defaultPlugin().getFullPathName();
    juce::Array<juce::File> inputs;
    juce::String outPath;
    juce::File stateFile, saveStateFile;
    juce::String presetName;
    double demoRate = 48000.0, seconds = 4.0, prerollSeconds = -1.0;
    bool rateGiven = false, secondsGiven = false;
    int blockSize = 512, bits = 0;
    bool listOnly = false, preroll = true, quiet = false;
    TailSettings tail;
    juce::StringArray setIds, setValues;
    int playbackQuality = -1, renderQuality = -1; // -1: as the state or preset leaves it

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        juce::String value;
        const auto needsValue = [&]
        {
            if (i + 1 >= argc)
                return false;
            value = juce::String::fromUTF8 (argv[++i]);
            return true;
        };
        const auto number = [&] (double& out, double lo, double hi)
        {
            const auto x = ParameterValues::parseNumber (value);
            if (! x.has_value() || *x < lo || *x > hi)
                return false;
            out = *x;
            return true;
        };

        if (arg == "--help" || arg == "-h")
        {
            std::cout << usage;
            return ok;
        }
        if (arg == "--list")               { listOnly = true; continue; }
        if (arg == "--no-preroll")         { preroll = false; continue; }
        if (arg == "--quiet" || arg == "-q") { quiet = true; continue; }

        static const juce::StringArray withValue { "--plugin", "--lv2", "--in", "--out", "--bits", "--tail", "--seconds",
                                                   "--rate", "--block", "--state", "--preset", "--set",
                                                   "--save-state", "--preroll", "--quality", "--render-quality" };
        if (! withValue.contains (arg))
            return usageFail ("unknown option " + arg);
        if (! needsValue())
            return usageFail (arg + " needs a value");

        double x = 0.0;
        if (arg == "--plugin" || arg == "--lv2")   pluginId = value;
        else if (arg == "--in")                    inputs.add (fromCwd (value));
        else if (arg == "--out")                   outPath = value;
        else if (arg == "--state")                 stateFile = fromCwd (value);
        else if (arg == "--save-state")            saveStateFile = fromCwd (value);
        else if (arg == "--preset")                presetName = value;
        else if (arg == "--bits")
        {
            if (value == "16" || value == "24")    bits = value.getIntValue();
            else if (value == "32f")               bits = 32;
            else return usageFail ("--bits " + value + ": use 16, 24 or 32f");
        }
        else if (arg == "--tail")
        {
            if (value == "auto")
                tail.automatic = true;
            else if (number (x, 0.0, 600.0))
                tail = { false, x };
            else
                return usageFail ("--tail " + value + ": give seconds from 0 to 600, or auto");
        }
        else if (arg == "--seconds")
        {
            if (! number (seconds, 1e-3, 3600.0))
                return usageFail ("--seconds " + value + ": give a length from 0.001 to 3600");
            secondsGiven = true;
        }
        else if (arg == "--rate")
        {
            if (! number (demoRate, 8000.0, 768000.0))
                return usageFail ("--rate " + value + ": give a sample rate from 8000 to 768000 Hz");
            rateGiven = true;
        }
        else if (arg == "--block")
        {
            if (! number (x, 1.0, 65536.0) || x != std::floor (x))
                return usageFail ("--block " + value + ": give a whole number of samples from 1 to 65536");
            blockSize = (int) x;
        }
        else if (arg == "--preroll")
        {
            if (! number (prerollSeconds, 0.0, 60.0))
                return usageFail ("--preroll " + value + ": give seconds from 0 to 60");
        }
        else if (arg == "--quality" || arg == "--render-quality")
        {
            const bool render = arg == "--render-quality";
            const int factor = value.getIntValue();
            if (render && value == "same")
                renderQuality = 0;
            else if (value == juce::String (factor) && (factor == 2 || factor == 4 || factor == 8 || factor == 16))
                (render ? renderQuality : playbackQuality) = factor;
            else
                return usageFail (arg + " " + value + (render ? ": use 2, 4, 8, 16 or same" : ": use 2, 4, 8 or 16"));
        }
        else if (arg == "--set")
        {
            if (! value.containsChar ('=') || value.upToFirstOccurrenceOf ("=", false, false).trim().isEmpty())
                return usageFail ("--set expects ID=VALUE, got " + value);
            setIds.add (value.upToFirstOccurrenceOf ("=", false, false).trim());
            setValues.add (value.fromFirstOccurrenceOf ("=", false, false).trim());
        }
    }

    // What to render: the demo signal, one file, or a batch.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto audioWildcard = formats.getWildcardForAllFormats();

    std::vector<Job> jobs;
    juce::StringArray unreadable;
    bool batch = inputs.size() > 1;

    if (! inputs.isEmpty() && (rateGiven || secondsGiven))
        return usageFail ("--rate and --seconds shape the demo signal; files render at their own rate and length");

    for (const auto& in : inputs)
    {
        if (in.isDirectory())
        {
            batch = true;
            juce::Array<juce::File> found;
            for (const auto& entry : juce::RangedDirectoryIterator (in, false, audioWildcard, juce::File::findFiles))
                found.add (entry.getFile());
            found.sort();
            if (found.isEmpty())
                unreadable.add ("no WAV or AIFF files in " + in.getFullPathName());
            for (const auto& f : found)
                jobs.push_back ({ f, {} });
        }
        else
        {
            jobs.push_back ({ in, {} });
        }
    }

    if (inputs.isEmpty())
    {
        jobs.push_back ({ {}, fromCwd (outPath.isNotEmpty() ? outPath : juce::String ("vorlane-demo.wav")) });
    }
    else if (batch)
    {
        if (outPath.isEmpty())
            return usageFail ("several inputs need --out FOLDER");
        const auto folder = fromCwd (outPath);
        if (folder.existsAsFile())
            return usageFail ("--out " + outPath + " is a file; several inputs need a folder");
        for (auto& job : jobs)
            job.output = folder.getChildFile (job.input.getFileNameWithoutExtension() + ".wav");
    }
    else
    {
        const auto out = fromCwd (outPath.isNotEmpty() ? outPath : juce::String ("vorlane-demo.wav"));
        jobs.front().output = out.isDirectory() ? out.getChildFile (jobs.front().input.getFileNameWithoutExtension() + ".wav")
                                                : out;
    }

    // Outputs must not overwrite an input or each other.
    {
        juce::StringArray seen;
        for (const auto& job : jobs)
        {
            if (! job.output.hasFileExtension ("wav"))
                return usageFail ("the output is a WAV file; name it .wav: " + job.output.getFullPathName());
            for (const auto& other : jobs)
                if (other.input == job.output)
                    return usageFail ("the output would overwrite the input " + other.input.getFullPathName());
            if (seen.contains (job.output.getFullPathName()))
                return usageFail ("two inputs would both be written to " + job.output.getFullPathName());
            seen.add (job.output.getFullPathName());
        }
    }

    juce::String error;

    // A single file is read before the plug-in is loaded, so that a wrong name
    // fails at once.
    juce::AudioBuffer<float> singleInput;
    AudioFileFormat singleFormat;
    if (! batch && jobs.front().input != juce::File()
        && ! readAudio (jobs.front().input, singleInput, singleFormat, error))
        return fail (error);

    // One plug-in instance for everything; state, preset and settings applied once.
    auto plugin = loadPlugin (pluginId, demoRate, blockSize, error);
    if (plugin == nullptr)
        return fail ("cannot load " + pluginId + ": " + error);

    if (listOnly)
    {
        for (auto* p : plugin->getParameters())
        {
            const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
            std::cout << p->getParameterIndex() << "\t" << (hosted ? hosted->getParameterID() : juce::String()) << "\t"
                      << p->getName (64) << "\t" << p->getCurrentValueAsText();
            if (p->isAutomatable())
                std::cout << "\t" << ParameterValues (*p).describe();
            std::cout << "\n";
        }
        return ok;
    }

    juce::StringArray header;

    if (stateFile != juce::File())
    {
        if (! restoreStateFile (*plugin, stateFile, error))
            return fail (error);
        header.add ("state:       " + stateFile.getFullPathName());
    }

    if (presetName.isNotEmpty())
    {
        // The plug-in installs its factory presets when an instance starts, so
        // the folder is looked at only now.
        const auto preset = findPreset (presetName, error);
        if (preset == juce::File())
            return fail (error, usageError);
        if (! applyPreset (*plugin, preset, error))
            return fail (error);
        header.add ("preset:      " + preset.getFileNameWithoutExtension() + " (values set through the host's parameters)");
    }

    for (int k = 0; k < setIds.size(); ++k)
    {
        const auto what = "--set " + setIds[k] + "=" + setValues[k];
        auto* p = findParameter (*plugin, setIds[k]);
        if (p == nullptr)
            return usageFail (what + ": no parameter " + setIds[k] + " (--list shows the parameters)");

        const auto normalised = ParameterValues (*p).parse (setValues[k], error);
        if (! normalised.has_value())
            return fail (what + ": " + error, usageError);

        p->beginChangeGesture();
        p->setValueNotifyingHost (*normalised);
        p->endChangeGesture();
        header.add ("set:         " + setIds[k] + " = " + p->getCurrentValueAsText());
    }

    if (playbackQuality >= 0 || renderQuality >= 0)
        if (! setQualitySettings (*plugin, playbackQuality, renderQuality, error))
            return fail (error);

    // A render is an offline bounce: the plug-in hears so before it is
    // prepared, and uses its render quality.
    plugin->releaseResources();
    plugin->setNonRealtime (true);
    plugin->prepareToPlay (plugin->getSampleRate() > 0.0 ? plugin->getSampleRate() : demoRate, blockSize);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20); // the plug-in's news, such as its latency

    if (playbackQuality >= 0 || renderQuality >= 0)
    {
        header.add ("quality:     playback " + (playbackQuality >= 0 ? juce::String (playbackQuality) + "x" : juce::String ("as stored"))
                    + ", render " + (renderQuality == 0 ? juce::String ("same as playback")
                                     : renderQuality > 0 ? juce::String (renderQuality) + "x" : juce::String ("as stored")));
    }
    if (plugin->getLatencySamples() > 0)
        header.add ("latency:     " + juce::String (plugin->getLatencySamples()) + " samples (removed from the output)");

    if (! quiet)
    {
        std::cout << "plug-in:     " << plugin->getName() << " " << plugin->getPluginDescription().version << " ("
                  << plugin->getPluginDescription().pluginFormatName << ")\n";
        for (const auto& line : header)
            std::cout << line << "\n";
        std::cout << std::flush;
    }

    for (const auto& message : unreadable)
        std::cerr << "vorlane-render: " << message << "\n";

    ProgressLine progressLine (! quiet && VORLANE_ISATTY (VORLANE_FILENO (stderr)));
    int rendered = 0, skipped = unreadable.size();

    for (const auto& job : jobs)
    {
        juce::AudioBuffer<float> input;
        AudioFileFormat format;
        juce::String name = "demo";

        if (job.input == juce::File())
        {
            input = makeDemoSignal (demoRate, seconds);
            format = { demoRate, 32, true };
        }
        else if (! batch)
        {
            name = job.input.getFileName();
            input = std::move (singleInput);
            format = singleFormat;
        }
        else
        {
            name = job.input.getFileName();
            if (! readAudio (job.input, input, format, error))
            {
                std::cerr << "vorlane-render: " << error << (batch ? ", skipped" : "") << "\n";
                ++skipped;
                continue;
            }
        }

        const double rate = format.sampleRate;
        const int outBits = bits != 0 ? bits : bitsFor (format);
        preparePlugin (*plugin, rate, blockSize);

        const int prerollSamples = ! preroll ? 0
                                 : prerollSeconds >= 0.0 ? (int) std::llround (prerollSeconds * rate)
                                                         : settleSamples (rate, blockSize);
        const double startTicks = juce::Time::getMillisecondCounterHiRes();
        const auto result = renderFromSettledState (*plugin, input, rate, blockSize, prerollSamples, tail,
                                                    [&] (juce::int64 done, int n, bool inTail)
                                                    { progressLine.update (name, done, n, inTail, rate, startTicks); });
        progressLine.clear();

        if (! writeWav (job.output, result.output, rate, outBits))
        {
            std::cerr << "vorlane-render: cannot write " << job.output.getFullPathName() << "\n";
            ++skipped;
            continue;
        }
        ++rendered;

        if (! quiet)
        {
            const auto& out = result.output;
            const double audioSeconds = out.getNumSamples() / rate;
            int clipped = 0;
            if (outBits != 32)
            {
                const double scale = std::ldexp (1.0, outBits - 1);
                for (int c = 0; c < out.getNumChannels(); ++c)
                    for (int i = 0; i < out.getNumSamples(); ++i)
                    {
                        const double q = std::round ((double) out.getSample (c, i) * scale);
                        clipped += (q > scale - 1.0 || q < -scale) ? 1 : 0;
                    }
            }

            juce::String line;
            line << name << " -> " << job.output.getFullPathName() << ": "
                 << juce::String (input.getNumSamples() / rate, 2) << " s + " << juce::String (result.tailSamples / rate, 2)
                 << " s tail" << (result.tailCapped ? " (still sounding at the limit)" : "") << ", " << rate << " Hz "
                 << formatName (outBits) << ", blocks of " << blockSize << ", peak "
                 << dB (input.getMagnitude (0, input.getNumSamples())) << " -> " << dB (out.getMagnitude (0, out.getNumSamples()))
                 << " dBFS, " << juce::String (juce::roundToInt (result.processSeconds > 0.0 ? audioSeconds / result.processSeconds : 0.0))
                 << "x real time";
            if (clipped > 0)
                line << ", " << clipped << " samples clipped";
            std::cout << line << std::endl;
        }
    }

    if (saveStateFile != juce::File())
    {
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        if (! saveStateFile.replaceWithData (state.getData(), state.getSize()))
            return fail ("cannot write state file " + saveStateFile.getFullPathName());
    }

    if (batch && ! quiet)
        std::cout << rendered << " rendered, " << skipped << " failed" << std::endl;

    return skipped > 0 ? failed : ok;
}
