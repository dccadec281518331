// vorlane-render: renders audio through a plug-in loaded as a host would load it.
#include "OfflineRender.h"
#include "ParameterValues.h"
#include "PluginHost.h"
#include "StateFiles.h"

#include <atomic>
#include <cstdio>
#include <iostream>
#include <map>
#include <set>
#include <thread>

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
    "  --in PATH          input WAV, AIFF or FLAC file, or a folder of them; repeatable (default: a\n"
    "                     demo signal)\n"
    "  --out PATH         output file, .wav or .flac; with several inputs or a folder, the output\n"
    "                     folder, where FLAC inputs give .flac and the others .wav (default:\n"
    "                     vorlane-demo.wav)\n"
    "  --bits 16|24|32f   output sample format (default: the input's; 32-bit float for the demo;\n"
    "                     FLAC holds 16 or 24 bits)\n"
    "  --jobs N           render the files of a batch on N threads, one plug-in instance each\n"
    "                     (default: the number of cores)\n"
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
    "  --list             list the plug-in's parameters (the IDs --set and presets use), their\n"
    "                     values and ranges, and exit\n"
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

/** The sample format an output keeps from an input of this format (the
    nearest offered one that loses nothing; FLAC stores at most 24 bits). */
int bitsFor (const AudioFileFormat& f, AudioFileSink::Kind kind)
{
    const int bits = (f.floatingPoint || f.bitsPerSample > 24) ? 32 : f.bitsPerSample > 16 ? 24 : 16;
    return kind == AudioFileSink::Kind::flac ? juce::jmin (bits, 24) : bits;
}

/** A progress line on a terminal, rewritten in place. */
class ProgressLine
{
public:
    explicit ProgressLine (bool enabled) : enabled (enabled) {}

    bool due()
    {
        if (! enabled)
            return false;
        const auto now = juce::Time::getMillisecondCounterHiRes();
        if (now - lastDraw < 100.0)
            return false;
        lastDraw = now;
        return true;
    }

    void draw (const juce::String& text)
    {
        std::cerr << "\r" << text.toStdString() << "\x1b[K" << std::flush;
        drawn = true;
    }

    void clear()
    {
        if (drawn)
            std::cerr << "\r\x1b[K" << std::flush;
        drawn = false;
    }

private:
    bool enabled;
    bool drawn = false;
    double lastDraw = 0.0;
};

struct Job
{
    Job (juce::File in, juce::File out) : input (std::move (in)), output (std::move (out)) {}

    juce::File input;   // none: the demo signal
    juce::File output;
    AudioFileSink::Kind kind = AudioFileSink::Kind::wav;
    std::unique_ptr<AudioFileSource> opened; // a single input, opened before the plug-in loads
};

/** What the renderer does with each file; the same for every worker. */
struct RenderSettings
{
    int blockSize = 512, bits = 0;
    bool preroll = true, quiet = false, batch = false;
    double prerollSeconds = -1.0, demoRate = 48000.0, demoSeconds = 4.0;
    TailSettings tail;
};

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
void onMessageThread (const std::function<void()>& operation)
{
    auto* mm = juce::MessageManager::getInstance();
    if (mm->isThisTheMessageThread())
    {
        operation();
        return;
    }
    mm->callFunctionOnMessageThread ([] (void* f) -> void*
                                     {
                                         (*static_cast<const std::function<void()>*> (f))();
                                         return nullptr;
                                     },
                                     const_cast<std::function<void()>*> (&operation));
}

/** Renders one job on one plug-in instance, streaming from the input to the
    output; fills the outcome. */
void renderJob (const std::function<juce::AudioPluginInstance* (double rate)>& instanceFor, Job& job, const RenderSettings& s,
                Outcome& outcome, WorkerProgress& progress, std::atomic<juce::int64>& audioMicroseconds,
                const std::function<void()>& onProgress)
{
    using juce::int64;
    juce::String error;
    juce::String name = "demo";
    std::unique_ptr<AudioFileSource> source;
    juce::AudioBuffer<float> demo;
    AudioFileFormat format;

    if (job.input == juce::File())
    {
        demo = makeDemoSignal (s.demoRate, s.demoSeconds);
        format = { s.demoRate, 32, true };
    }
    else
    {
        name = job.input.getFileName();
        source = job.opened != nullptr ? std::move (job.opened) : AudioFileSource::open (job.input, error);
        if (source == nullptr)
        {
            outcome.errors.add (error + (s.batch ? ", skipped" : ""));
            return;
        }
        format = source->getFormat();
    }

    const double rate = format.sampleRate;
    auto* instance = instanceFor (rate);
    if (instance == nullptr)
    {
        outcome.errors.add ("cannot load another plug-in instance for " + name);
        return;
    }
    auto& plugin = *instance;
    const int64 n = source != nullptr ? source->getLengthInSamples() : (int64) demo.getNumSamples();
    const int outBits = s.bits != 0 ? s.bits : bitsFor (format, job.kind);

    if (plugin.getSampleRate() != rate || plugin.getBlockSize() != s.blockSize)
        onMessageThread ([&] { preparePlugin (plugin, rate, s.blockSize); }); // (a round trip costs about a millisecond)

    const int prerollSamples = ! s.preroll ? 0
                             : s.prerollSeconds >= 0.0 ? (int) std::llround (s.prerollSeconds * rate)
                                                       : settleSamples (rate, s.blockSize);

    AudioFileSink sink (job.output, job.kind, rate, 2, outBits);
    if (! sink.isOpen())
    {
        outcome.errors.add ("cannot write " + job.output.getFullPathName());
        return;
    }

    juce::AudioBuffer<float> scratch (source != nullptr ? source->getNumChannels() : 1, s.blockSize);
    int64 position = 0;
    float inputPeak = 0.0f;
    bool readFailed = false, writeFailed = false;

    const auto input = [&] (juce::AudioBuffer<float>& block, int len)
    {
        const juce::AudioBuffer<float>* from = &demo;
        int offset = (int) position;
        if (source != nullptr)
        {
            if (source->read (scratch, len) != len)
                return ! (readFailed = true);
            from = &scratch;
            offset = 0;
        }
        for (int c = 0; c < from->getNumChannels(); ++c)
            inputPeak = juce::jmax (inputPeak, from->getMagnitude (c, offset, len));
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, *from, juce::jmin (c, from->getNumChannels() - 1), offset, len);
        position += len;
        return true;
    };
    const auto output = [&] (const juce::AudioBuffer<float>& block, int start, int len)
    {
        return sink.write (block, start, len) || ! (writeFailed = true);
    };

    progress.rate = rate;
    progress.input = juce::jmax ((int64) 1, n);
    progress.done = 0;
    progress.inTail = false;

    RenderedFile result;
    const bool ok = renderFromSettledState (plugin, n, input, output, rate, s.blockSize, prerollSamples, s.tail, result,
                                            [&] (int64 done, int64, bool inTail)
                                            {
                                                progress.done = done;
                                                progress.inTail = inTail;
                                                if (onProgress)
                                                    onProgress();
                                            });
    audioMicroseconds += (int64) (1.0e6 * (double) progress.done.load() / rate);
    progress.done = 0;

    if (! ok || ! sink.finish())
    {
        outcome.errors.add (readFailed ? "cannot read the samples of " + job.input.getFullPathName()
                                       : "cannot write " + job.output.getFullPathName());
        return;
    }
    outcome.rendered = true;

    juce::StringArray warnings;
    if (source != nullptr)
    {
        warnings = source->getWarnings();
        if (source->getNonFiniteSamples() > 0)
            warnings.add (juce::String (source->getNonFiniteSamples()) + " samples were not numbers (NaN or infinite); read as 0");
    }

    if (s.quiet)
    {
        for (const auto& w : warnings)
            outcome.errors.add ("warning: " + name + ": " + w);
        return;
    }

    const double audioSeconds = (double) result.outputSamples / rate;
    juce::String line;
    line << name << " -> " << job.output.getFullPathName() << ": " << juce::String ((double) n / rate, 2) << " s + "
         << juce::String ((double) result.tailSamples / rate, 2) << " s tail"
         << (result.tailCapped ? " (still sounding at the limit)" : "") << ", " << rate << " Hz " << formatName (outBits)
         << (job.kind == AudioFileSink::Kind::flac ? " FLAC" : " WAV") << ", blocks of " << s.blockSize << ", peak "
         << dB (inputPeak) << " -> " << dB (result.outputPeak) << " dBFS, "
         << juce::String (juce::roundToInt (result.processSeconds > 0.0 ? audioSeconds / result.processSeconds : 0.0))
         << "x real time";
    if (sink.getClippedSamples() > 0)
        line << ", " << sink.getClippedSamples() << " samples clipped";
    for (const auto& w : warnings)
        line << "; warning: " << w;
    outcome.summary = line;
}

/** The IDs presets and --set use, for each parameter the host shows: read
    from the plug-in's own document (VST3 hosting shows a number, LV2 hosting
    a URI-like name). */
std::map<juce::AudioProcessorParameter*, juce::String> parameterIds (juce::AudioPluginInstance& plugin)
{
    std::map<juce::AudioProcessorParameter*, juce::String> ids;
    juce::MemoryBlock state;
    plugin.getStateInformation (state);

    if (const auto document = pluginDocumentIn (state))
        for (const auto* child : document->getChildWithTagNameIterator ("PARAM"))
            if (auto* p = findParameter (plugin, child->getStringAttribute ("id")))
                ids.emplace (p, child->getStringAttribute ("id"));

    // LV2 hosting names each parameter "des:<plug-in URI>:<id>".
    for (auto* p : plugin.getParameters())
        if (const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (ids.count (p) == 0 && hosted->getParameterID().startsWith ("des:"))
                ids.emplace (p, hosted->getParameterID().fromLastOccurrenceOf (":", false, false));

    return ids;
}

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
    int blockSize = 512, bits = 0, jobCount = 0;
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
                                                   "--save-state", "--preroll", "--quality", "--render-quality", "--jobs" };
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
        else if (arg == "--jobs")
        {
            if (! number (x, 1.0, 1024.0) || x != std::floor (x))
                return usageFail ("--jobs " + value + ": give a whole number of threads from 1 to 1024");
            jobCount = (int) x;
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
                unreadable.add ("no WAV, AIFF or FLAC files in " + in.getFullPathName());
            for (const auto& f : found)
                jobs.push_back ({ f, {} });
        }
        else
        {
            jobs.push_back ({ in, {} });
        }
    }

    // In a folder, FLAC inputs give FLAC outputs and the others WAV.
    const auto outputIn = [] (const juce::File& folder, const juce::File& input)
    {
        return folder.getChildFile (input.getFileNameWithoutExtension() + (input.hasFileExtension ("flac") ? ".flac" : ".wav"));
    };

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
            job.output = outputIn (folder, job.input);
    }
    else
    {
        const auto out = fromCwd (outPath.isNotEmpty() ? outPath : juce::String ("vorlane-demo.wav"));
        jobs.front().output = out.isDirectory() ? outputIn (out, jobs.front().input) : out;
    }

    // Outputs must be of a format written here and not overwrite an input or each other.
    {
        std::set<juce::String> seen, inputNames;
        for (const auto& job : jobs)
            inputNames.insert (job.input.getFullPathName());
        for (auto& job : jobs)
        {
            const auto kind = AudioFileSink::kindFor (job.output);
            if (! kind.has_value())
                return usageFail ("the output is a WAV or FLAC file; name it .wav or .flac: " + job.output.getFullPathName());
            job.kind = *kind;
            if (bits != 0 && ! AudioFileSink::holds (job.kind, bits))
                return usageFail ("--bits 32f: FLAC holds 16 or 24 bits (" + job.output.getFileName() + ")");
            if (inputNames.count (job.output.getFullPathName()) > 0)
                return usageFail ("the output would overwrite the input " + job.output.getFullPathName());
            if (! seen.insert (job.output.getFullPathName()).second)
                return usageFail ("two inputs would both be written to " + job.output.getFullPathName());
        }
    }

    juce::String error;

    // A single file is opened (its header checked) before the plug-in is
    // loaded, so that a wrong name or a damaged file fails at once.
    if (! batch && jobs.front().input != juce::File())
    {
        jobs.front().opened = AudioFileSource::open (jobs.front().input, error);
        if (jobs.front().opened == nullptr)
            return fail (error);
    }

    // One plug-in instance per worker, each set up the same way.
    const int workers = listOnly ? 1 : juce::jlimit (1, (int) jobs.size(), jobCount > 0 ? jobCount : juce::SystemStats::getNumCpus());
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> plugins;
    for (int w = 0; w < workers; ++w)
    {
        plugins.push_back (loadPlugin (pluginId, demoRate, blockSize, error));
        if (plugins.back() == nullptr)
            return fail ("cannot load " + pluginId + ": " + error);
    }
    auto& plugin = plugins.front();

    if (listOnly)
    {
        // A row per parameter the host shows: the ID presets use ("-" for what
        // the host's wrapper adds: bypass, MIDI controllers as parameters), and
        // last the host's own ID (VST3 shows a number).
        const auto ids = parameterIds (*plugin);
        std::cout << "ID\tNAME\tVALUE\tRANGE\tHOST_ID\n";
        for (auto* p : plugin->getParameters())
        {
            const auto id = ids.find (p);
            const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
            std::cout << (id != ids.end() ? id->second : juce::String ("-")) << "\t" << p->getName (64) << "\t"
                      << p->getCurrentValueAsText() << "\t" << (p->isAutomatable() ? ParameterValues (*p).describe() : juce::String())
                      << "\t" << (hosted != nullptr ? hosted->getParameterID() : juce::String (p->getParameterIndex())) << "\n";
        }
        return ok;
    }

    juce::StringArray header;
    const auto setUp = [&] (juce::AudioPluginInstance& instance, bool first) -> int
    {
        if (stateFile != juce::File())
        {
            if (! restoreStateFile (instance, stateFile, error))
                return fail (error);
            if (first)
                header.add ("state:       " + stateFile.getFullPathName());
        }

        if (presetName.isNotEmpty())
        {
            // The plug-in installs its factory presets when an instance starts, so
            // the folder is looked at only now.
            const auto preset = findPreset (presetName, error);
            if (preset == juce::File())
                return fail (error, usageError);
            if (! applyPreset (instance, preset, error))
                return fail (error);
            if (first)
                header.add ("preset:      " + preset.getFileNameWithoutExtension() + " (values set through the host's parameters)");
        }

        for (int k = 0; k < setIds.size(); ++k)
        {
            const auto what = "--set " + setIds[k] + "=" + setValues[k];
            auto* p = findParameter (instance, setIds[k]);
            if (p == nullptr)
                return usageFail (what + ": no parameter " + setIds[k] + " (--list shows the parameters)");

            const auto normalised = ParameterValues (*p).parse (setValues[k], error);
            if (! normalised.has_value())
                return fail (what + ": " + error, usageError);

            p->beginChangeGesture();
            p->setValueNotifyingHost (*normalised);
            p->endChangeGesture();
            if (first)
                header.add ("set:         " + setIds[k] + " = " + p->getCurrentValueAsText());
        }

        if (playbackQuality >= 0 || renderQuality >= 0)
            if (! setQualitySettings (instance, playbackQuality, renderQuality, error))
                return fail (error);

        // A render is an offline bounce: the plug-in hears so before it is
        // prepared, and uses its render quality.
        instance.releaseResources();
        instance.setNonRealtime (true);
        instance.prepareToPlay (instance.getSampleRate() > 0.0 ? instance.getSampleRate() : demoRate, blockSize);
        return ok;
    };

    for (size_t w = 0; w < plugins.size(); ++w)
        if (const int code = setUp (*plugins[w], w == 0); code != ok)
            return code;
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20); // the plug-in's news, such as its latency

    if (playbackQuality >= 0 || renderQuality >= 0)
    {
        header.add ("quality:     playback " + (playbackQuality >= 0 ? juce::String (playbackQuality) + "x" : juce::String ("as stored"))
                    + ", render " + (renderQuality == 0 ? juce::String ("same as playback")
                                     : renderQuality > 0 ? juce::String (renderQuality) + "x" : juce::String ("as stored")));
    }
    if (plugin->getLatencySamples() > 0)
        header.add ("latency:     " + juce::String (plugin->getLatencySamples()) + " samples (removed from the output)");
    if (batch)
        header.add ("batch:       " + juce::String ((int) jobs.size()) + " files on " + juce::String (workers)
                    + (workers == 1 ? " thread" : " threads"));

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

    RenderSettings settings;
    settings.blockSize = blockSize;
    settings.bits = bits;
    settings.preroll = preroll;
    settings.prerollSeconds = prerollSeconds;
    settings.quiet = quiet;
    settings.batch = batch;
    settings.demoRate = demoRate;
    settings.demoSeconds = seconds;
    settings.tail = tail;

    ProgressLine progressLine (! quiet && VORLANE_ISATTY (VORLANE_FILENO (stderr)));
    std::vector<Outcome> outcomes (jobs.size());
    std::vector<WorkerProgress> progress ((size_t) workers);
    std::atomic<juce::int64> audioMicroseconds { 0 };
    std::atomic<size_t> nextJob { 0 };
    std::atomic<int> finishedJobs { 0 };
    const double startMs = juce::Time::getMillisecondCounterHiRes();
    size_t printed = 0;
    int rendered = 0, skipped = unreadable.size();

    // The progress line covers the whole batch.
    const auto drawProgress = [&]
    {
        if (! progressLine.due())
            return;

        double audioSeconds = (double) audioMicroseconds.load() * 1.0e-6, running = 0.0;
        for (const auto& p : progress)
            if (p.job.load() >= 0)
            {
                audioSeconds += (double) p.done.load() / p.rate.load();
                running += juce::jmin (1.0, (double) p.done.load() / (double) p.input.load());
            }
        const double elapsed = (juce::Time::getMillisecondCounterHiRes() - startMs) * 0.001;
        const auto speed = juce::String (juce::roundToInt (elapsed > 0.0 ? audioSeconds / elapsed : 0.0)) + "x real time";

        if (jobs.size() == 1)
        {
            const auto& p = progress.front();
            const auto& job = jobs.front();
            juce::String text = (job.input == juce::File() ? juce::String ("demo") : job.input.getFileName()) + "  ";
            if (p.inTail)
                text << "100%  tail " << juce::String ((double) (p.done - p.input) / p.rate, 1) << " s";
            else
                text << juce::String (juce::roundToInt (100.0 * running)) << "%";
            progressLine.draw (text + "  " + speed);
        }
        else
        {
            const double share = ((double) finishedJobs.load() + running) / (double) jobs.size();
            progressLine.draw (juce::String (finishedJobs.load()) + "/" + juce::String ((int) jobs.size()) + " files  "
                               + juce::String (juce::roundToInt (100.0 * share)) + "%  " + speed);
        }
    };

    // Results are printed in the order of the batch, as soon as they and
    // every one before them are done.
    const auto printFinished = [&]
    {
        while (printed < outcomes.size() && outcomes[printed].finished.load())
        {
            progressLine.clear();
            auto& o = outcomes[printed++];
            for (const auto& e : o.errors)
                std::cerr << "vorlane-render: " << e << "\n";
            if (o.summary.isNotEmpty())
                std::cout << o.summary << std::endl;
            o.rendered ? ++rendered : ++skipped;
        }
    };

    // Each instance renders files of one sample rate only: a worker that
    // meets another rate takes a new instance, set up as the first ones were.
    // What a file renders to then does not depend on the files before it
    // (whose smoothing, at another rate, settles to other roundings), so any
    // number of workers gives the bits of one.
    std::vector<std::map<double, juce::AudioPluginInstance*>> byRate ((size_t) workers);
    std::vector<std::vector<std::unique_ptr<juce::AudioPluginInstance>>> extraInstances ((size_t) workers);
    const auto instanceFor = [&] (int w, double rate) -> juce::AudioPluginInstance*
    {
        auto& bound = byRate[(size_t) w];
        if (const auto found = bound.find (rate); found != bound.end())
            return found->second;
        if (bound.empty())
            return bound[rate] = plugins[(size_t) w].get();

        std::unique_ptr<juce::AudioPluginInstance> fresh;
        onMessageThread ([&]
        {
            juce::String loadError;
            fresh = loadPlugin (pluginId, demoRate, blockSize, loadError);
            if (fresh != nullptr && setUp (*fresh, false) != ok)
                fresh.reset();
            if (fresh != nullptr)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        });
        if (fresh == nullptr)
            return nullptr;
        extraInstances[(size_t) w].push_back (std::move (fresh));
        return bound[rate] = extraInstances[(size_t) w].back().get();
    };

    const auto work = [&] (int w, const std::function<void()>& onProgress)
    {
        for (size_t k; (k = nextJob++) < jobs.size();)
        {
            progress[(size_t) w].job = (int) k;
            renderJob ([&] (double rate) { return instanceFor (w, rate); }, jobs[k], settings, outcomes[k],
                       progress[(size_t) w], audioMicroseconds, onProgress);
            progress[(size_t) w].job = -1;
            ++finishedJobs;
            outcomes[k].finished = true;
        }
    };

    if (workers == 1)
    {
        work (0, [&] { drawProgress(); printFinished(); });
        printFinished();
    }
    else
    {
        std::vector<std::thread> threads;
        for (int w = 0; w < workers; ++w)
            threads.emplace_back (work, w, std::function<void()>());
        while (finishedJobs.load() < (int) jobs.size())
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            drawProgress();
            printFinished();
        }
        for (auto& t : threads)
            t.join();
        printFinished();
    }
    progressLine.clear();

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
