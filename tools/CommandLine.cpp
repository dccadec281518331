/*
 * Turns the program's arguments into one RenderOptions, and holds the two reporting helpers the
 * renderer's other code uses as well. parseCommandLine first puts in the plug-in defaultPlugin
 * finds, then walks the arguments from left to right and writes each option into its field. It
 * stops at the first thing it cannot accept, where usageFail prints the message and gives the exit
 * status to return. Numbers are checked for range here, while parameter IDs and values stay text
 * until a plug-in instance is there to interpret them.
 */
#include "CommandLine.h"

#include "ParameterValues.h"

#include <charconv>
#include <cmath>
#include <iostream>

namespace vorlane::render
{

using namespace vorlane::host;

namespace
{

// The defaults quoted in this text are plain literals. The demo's 4 s and 48000 Hz, the block of
// 512 and the tail's limits repeat values set in RenderSettings and TailSettings, so a change
// there has to be made here too.
const char* usage =
    "usage: vorlane-render [options]\n"
    "  --plugin PATH      VST3 bundle to load (default: the installed Vorlane.vst3: the user's VST3\n"
    "                     folder, beside the renderer, the system's VST3 folder; else the build's)\n"
    "  --lv2 URI          load an LV2 plug-in by URI instead (from ~/.lv2 or the system LV2 folders)\n"
    "  --clap PATH        load a CLAP plug-in file instead (e.g. ~/.clap/Vorlane.clap)\n"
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
    "  --seed N           seed of the random LFO waves (RANDOM, SMOOTH RANDOM), a whole number:\n"
    "                     the same seed gives the same waves (default: the state's, else a new one)\n"
    "  --save-state FILE  write the plug-in's state after rendering\n"
    "  --list             list the plug-in's parameters (the IDs --set and presets use), their\n"
    "                     values and ranges, and exit\n"
    "  --preroll SECONDS  silence run (and discarded) before each file (default: until parameter\n"
    "                     smoothing has settled, about 1.4 s); --no-preroll for none\n"
    "  --quiet            print errors only\n"
    "  --version          print the renderer's version and exit\n"
    "Exit status: 0 done, 1 a file, state or preset could not be used, 2 usage error.\n";

/** The installed bundle a host would find, else the build's: the user's VST3
    folder, the bundle beside the renderer (the same folder, as in the zip and
    the tarball, or a package's lib/vst3), then the system's VST3 folders. */
juce::File defaultPlugin()
{
    const auto exeDir = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    // Order is priority: the first candidate that exists wins, so a user's own copy hides a
    // system-wide one.
    juce::Array<juce::File> candidates;
   #if JUCE_WINDOWS
    candidates.add (exeDir.getChildFile ("Vorlane.vst3"));
    // The second argument is the folder used when the environment variable is not set.
    candidates.add (juce::File (juce::SystemStats::getEnvironmentVariable ("CommonProgramFiles", "C:\\Program Files\\Common Files"))
                        .getChildFile ("VST3\\Vorlane.vst3"));
   #else
    candidates.add (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/Vorlane.vst3"));
    candidates.add (exeDir.getChildFile ("Vorlane.vst3"));
    // The ".." is resolved against the executable's folder: a renderer in /opt/x/bin looks in
    // /opt/x/lib/vst3.
    candidates.add (exeDir.getChildFile ("../lib/vst3/Vorlane.vst3"));
    candidates.add (juce::File ("/usr/local/lib/vst3/Vorlane.vst3"));
    candidates.add (juce::File ("/usr/lib/vst3/Vorlane.vst3"));
   #endif
    // A bundle is a folder, so a plain file of that name is passed over.
    for (const auto& bundle : candidates)
        if (bundle.isDirectory())
        {
           #if JUCE_WINDOWS
            // JUCE's Windows hosting opens the module inside the bundle.
            return bundle.getChildFile ("Contents\\x86_64-win\\Vorlane.vst3");
           #else
            return bundle;
           #endif
        }
#ifdef VORLANE_BUILT_VST3
    return juce::File (VORLANE_BUILT_VST3);
#else
    // With no bundle found, this still names the first place searched, so pluginId is not left
    // empty.
    return candidates.getFirst();
#endif
}

} // namespace

int fail (const juce::String& message, int code)
{
    std::cerr << "vorlane-render: " << message << "\n";
    // The code is handed back so that a caller can report and leave in one statement, as in
    // "return fail (error)".
    return code;
}

int usageFail (const juce::String& message)
{
    return fail (message + " (--help lists the options)", usageError);
}

juce::File fromCwd (const juce::String& path)
{
    // getChildFile returns an absolute path unchanged, so only relative ones are joined to the
    // working folder.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

std::optional<int> parseCommandLine (int argc, char* argv[], RenderOptions& options)
{
    // Set before the loop so that --plugin, --lv2 or --clap simply overwrites it; when several are
    // given, the last one wins.
    options.pluginId = defaultPlugin().getFullPathName();

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        juce::String value;
        const auto needsValue = [&]
        {
            if (i + 1 >= argc)
                return false;
            // Advancing i here keeps the loop from reading the value as an option. The value may
            // begin with a dash, which lets "--seed -5" through.
            value = juce::String::fromUTF8 (argv[++i]);
            return true;
        };
        const auto number = [&] (double& out, double lo, double hi)
        {
            // Both limits are allowed, and out is written only on success, so an option's field
            // can be passed directly and keeps its default when the text is refused.
            const auto x = ParameterValues::parseNumber (value);
            if (! x.has_value() || *x < lo || *x > hi)
                return false;
            out = *x;
            return true;
        };

        // Acts as soon as it is reached: an unknown option before --help is still a usage error,
        // one after it is not looked at.
        if (arg == "--help" || arg == "-h")
        {
            std::cout << usage;
            return ok;
        }
        if (arg == "--version")
        {
            std::cout << "vorlane-render " << VORLANE_VERSION << "\n";
            return ok;
        }
        // The switches without a value must continue here, or the check against withValue below
        // would reject them as unknown.
        if (arg == "--list")               { options.listOnly = true; continue; }
        if (arg == "--no-preroll")         { options.render.preroll = false; continue; }
        if (arg == "--quiet" || arg == "-q") { options.render.quiet = true; continue; }

        // Keep this list in step with the chain below: a name missing here is reported as unknown,
        // and one listed only here would swallow its value without effect.
        static const juce::StringArray withValue { "--plugin", "--lv2", "--clap", "--in", "--out", "--bits", "--tail", "--seconds",
                                                   "--rate", "--block", "--state", "--preset", "--set",
                                                   "--save-state", "--preroll", "--quality", "--render-quality", "--jobs",
                                                   "--seed" };
        if (! withValue.contains (arg))
            return usageFail ("unknown option " + arg);
        if (! needsValue())
            return usageFail (arg + " needs a value");

        double x = 0.0;
        if (arg == "--plugin" || arg == "--lv2")   options.pluginId = value;
        else if (arg == "--clap")
        {
            if (! value.endsWithIgnoreCase (".clap"))
                return usageFail ("--clap " + value + ": give the path of a .clap file");
            options.pluginId = fromCwd (value).getFullPathName();
        }
        else if (arg == "--in")                    options.inputs.add (fromCwd (value));
        else if (arg == "--out")                   options.outPath = value;
        else if (arg == "--state")                 options.stateFile = fromCwd (value);
        else if (arg == "--save-state")            options.saveStateFile = fromCwd (value);
        else if (arg == "--preset")                options.presetName = value;
        else if (arg == "--bits")
        {
            // Compared as text, so "32" and "16.0" are refused; 32 in bits stands for the float
            // format.
            if (value == "16" || value == "24")    options.render.bits = value.getIntValue();
            else if (value == "32f")               options.render.bits = 32;
            else return usageFail ("--bits " + value + ": use 16, 24 or 32f");
        }
        else if (arg == "--tail")
        {
            // "auto" undoes an earlier fixed tail, while 0 is a fixed tail of no length.
            if (value == "auto")
                options.render.tail.automatic = true;
            else if (number (x, 0.0, 600.0))
                options.render.tail = { false, x };
            else
                return usageFail ("--tail " + value + ": give seconds from 0 to 600, or auto");
        }
        else if (arg == "--seconds")
        {
            if (! number (options.render.demoSeconds, 1e-3, 3600.0))
                return usageFail ("--seconds " + value + ": give a length from 0.001 to 3600");
            // Recorded separately because a typed 4 looks the same as the default length.
            options.secondsGiven = true;
        }
        else if (arg == "--rate")
        {
            if (! number (options.render.demoRate, 8000.0, 768000.0))
                return usageFail ("--rate " + value + ": give a sample rate from 8000 to 768000 Hz");
            options.rateGiven = true;
        }
        else if (arg == "--block")
        {
            // The range is checked first, so the cast to int cannot overflow. 5.12e2 passes as
            // 512, while 512.5 fails the floor test.
            if (! number (x, 1.0, 65536.0) || x != std::floor (x))
                return usageFail ("--block " + value + ": give a whole number of samples from 1 to 65536");
            options.render.blockSize = (int) x;
        }
        else if (arg == "--jobs")
        {
            // Zero is refused because jobCount uses it for "not given".
            if (! number (x, 1.0, 1024.0) || x != std::floor (x))
                return usageFail ("--jobs " + value + ": give a whole number of threads from 1 to 1024");
            options.jobCount = (int) x;
        }
        else if (arg == "--preroll")
        {
            // The default of -1 lies outside this range, so it stays distinct from a typed 0.
            if (! number (options.render.prerollSeconds, 0.0, 60.0))
                return usageFail ("--preroll " + value + ": give seconds from 0 to 60");
        }
        else if (arg == "--quality" || arg == "--render-quality")
        {
            const bool render = arg == "--render-quality";
            // getIntValue reads leading digits and gives 0 for other text; turning the factor back
            // into text below is what refuses "8x" or "08".
            const int factor = value.getIntValue();
            // 0 means "as playback" and differs from the untouched -1: InstanceSetup::apply passes
            // on settings from 0 up.
            if (render && value == "same")
                options.renderQuality = 0;
            else if (value == juce::String (factor) && (factor == 2 || factor == 4 || factor == 8 || factor == 16))
                (render ? options.renderQuality : options.playbackQuality) = factor;
            else
                return usageFail (arg + " " + value + (render ? ": use 2, 4, 8, 16 or same" : ": use 2, 4, 8 or 16"));
        }
        else if (arg == "--seed")
        {
            const auto text = value.toStdString();
            juce::int64 seed = 0;
            // Parsed as an integer because a double would lose digits: 9007199254740993 would
            // become 9007199254740992. A value beyond 64 bits sets error, and the check of end
            // refuses trailing text such as "12abc".
            const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), seed);
            if (text.empty() || error != std::errc() || end != text.data() + text.size())
                return usageFail ("--seed " + value + ": give a whole number");
            options.seed = seed;
        }
        else if (arg == "--set")
        {
            // Only the ID must be present; an empty value passes here and is judged by
            // ParameterValues::parse when the setup is applied.
            if (! value.containsChar ('=') || value.upToFirstOccurrenceOf ("=", false, false).trim().isEmpty())
                return usageFail ("--set expects ID=VALUE, got " + value);
            // The split is at the first "=", so a value may contain more of them. The two arrays
            // are paired by index and must grow together; a repeated ID is kept and applied in
            // order, so its last value stands.
            options.setIds.add (value.upToFirstOccurrenceOf ("=", false, false).trim());
            options.setValues.add (value.fromFirstOccurrenceOf ("=", false, false).trim());
        }
    }

    // No status means the run goes on.
    return std::nullopt;
}

} // namespace vorlane::render
