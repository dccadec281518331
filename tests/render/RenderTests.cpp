// vorlane-render as a user runs it: the binary on the built VST3 bundle, its
// exit codes, messages and files.
#include <gtest/gtest.h>

#include "PluginHost.h"
#include "PrivateHome.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

// posix_spawn takes the environment as an argument, so this process's own is handed over. Changes
// made with setenv, as in the LV2 test, therefore reach every renderer started after them.
extern char** environ;

namespace
{

// The same name goes in on each call, because several tests meet here: presets are put under
// .config and the LV2 link under .lv2, and the renderer started as a child process is expected to
// find them.
juce::File home()
{
    return vorlane::test::privateHome ("vorlane-render-test");
}

/** A fresh folder inside the private home. */
juce::File freshFolder (const char* name)
{
    // A folder left by an earlier run with the same name is not reused; JUCE then picks a numbered
    // name. The tests can therefore take every file they find in it as their own.
    auto dir = home().getNonexistentChildFile (name, "");
    // The folder has to exist before the name is handed out: it becomes a working directory, and a
    // second call would otherwise get the same free name.
    dir.createDirectory();
    return dir;
}

// What one finished renderer process left behind, filled in by render(). The texts are complete
// because they are read after the process has ended.
struct Run
{
    // Stays -1 when the process could not be started, and is set to -1 when a signal ended it. A
    // real exit code lies in 0 to 255, so a crash matches no expected code.
    int exitCode = -1;
    juce::String out, err;
    long peakKilobytes = 0; // the renderer's peak resident memory
};

/** Runs the renderer on the built bundle; stdout and stderr kept apart. */
Run render (juce::StringArray args, const juce::File& cwd)
{
    // The three inserts put the binary, --plugin and the VST3 bundle ahead of the caller's
    // arguments, with the binary as argv[0]. Runs for LV2 and CLAP still carry --plugin and add
    // --lv2 or --clap after it, so those options have to win over it.
    args.insert (0, VORLANE_RENDER);
    args.insert (1, "--plugin");
    args.insert (2, VORLANE_VST3_BUNDLE);

    // Only names are chosen here; the child creates the files. Files rather than pipes let the
    // child print any amount while this process simply waits, where a full pipe without a reader
    // would block both.
    const auto outFile = cwd.getNonexistentChildFile ("stdout", ".txt");
    const auto errFile = cwd.getNonexistentChildFile ("stderr", ".txt");

    // All strings are stored before any pointer is taken. A push_back may move the strings, and a
    // short std::string keeps its characters inside itself, so pointers gathered in the same loop
    // could dangle.
    std::vector<std::string> storage;
    for (const auto& a : args)
        storage.push_back (a.toStdString());
    std::vector<char*> argv;
    // By non-const reference: argv needs char*, and a copy made by the loop would be gone before
    // the spawn.
    for (auto& s : storage)
        argv.push_back (s.data());
    // The argument list must end with a null pointer; the spawned program's argc is counted up to
    // it.
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // These opens happen in the child, on descriptors 1 and 2, before the renderer starts. The
    // test's own output streams stay as they are.
    posix_spawn_file_actions_addopen (&actions, 1, outFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen (&actions, 2, errFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    // The child inherits the working directory, so that relative names such as "in/a.wav" mean
    // files in the test's folder. The directory belongs to the whole process, hence render() must
    // not run on two threads at once.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    cwd.setAsCurrentWorkingDirectory();
    pid_t pid = 0;
    Run run;
    // argv[0] is used as the path itself, without a search through PATH. If the start fails, run
    // keeps exitCode -1 and a peak of 0.
    if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
    {
        int status = 0;
        rusage usage {};
        // wait4 gives the resource usage of this one child. The total for all children would hold
        // the highest peak of any earlier run and make the memory checks depend on the order of
        // the tests.
        wait4 (pid, &status, 0, &usage);
        run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        // Linux gives this in kilobytes, which is why the tests write their limits as 100 * 1024
        // for 100 MB.
        run.peakKilobytes = usage.ru_maxrss;
    }
    // Put back whether or not the start worked, so that a failed run does not leave the following
    // tests in its folder.
    previous.setAsCurrentWorkingDirectory();
    posix_spawn_file_actions_destroy (&actions);

    // If the child never started the files do not exist, and loadFileAsString gives empty strings.
    run.out = outFile.loadFileAsString();
    run.err = errFile.loadFileAsString();
    // Removed so that the test's folder holds just its own files and what the renderer wrote.
    outFile.deleteFile();
    errFile.deleteFile();
    return run;
}

// A whole audio file in memory, with the sample format its header states, so that tests can check
// both the sound and how it was stored.
struct Wav
{
    juce::AudioBuffer<float> samples;
    double rate = 0.0;
    int bits = 0;
    bool isFloat = false;
};

// Reads FLAC files as well, in spite of its name. A failed read is recorded as a test failure but
// does not stop the test: gtest's ASSERT macros need a void function, so the caller goes on with
// whatever was read.
Wav readWav (const juce::File& file)
{
    Wav wav;
    vorlane::host::AudioFileFormat format;
    juce::String error;
    EXPECT_TRUE (vorlane::host::readAudio (file, wav.samples, format, error)) << error;
    wav.rate = format.sampleRate;
    wav.bits = format.bitsPerSample;
    wav.isFloat = format.floatingPoint;
    return wav;
}

/** A short test input: a decaying chord that stops abruptly, so that a
    resonant filter rings on after it. */
juce::File writeInput (const juce::File& file, double rate, double seconds, int channels, int bits, float freq)
{
    // The length is cut to whole frames, for example 48000 * 0.2 = 9600. A test that needs the
    // exact length has to form the same product.
    juce::AudioBuffer<float> buffer (channels, (int) (rate * seconds));
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const double t = i / rate;
            // The second channel's first tone is 1 % higher, so swapped or merged channels show up
            // in a comparison. The two amplitudes add up to at most 0.6, which leaves room below
            // full scale at integer bit depths.
            const double x = 0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * freq * t * (1.0 + 0.01 * c))
                             + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * freq * 1.5 * t);
            // The decay is slow against the lengths used: after 0.3 s the factor is still
            // exp(-0.6), about 0.55. The sound is thus cut off while loud.
            buffer.setSample (c, i, (float) (x * std::exp (-2.0 * t)));
        }
    // Some tests pass names ending in .flac and count on getting a real FLAC file, down to its
    // header layout.
    EXPECT_TRUE (vorlane::host::writeWav (file, buffer, rate, bits));
    return file;
}

// One row of an input table. The tests fill it by position, so changing the order of the members
// changes the meaning of every table; rate and seconds are both double and would swap without an
// error.
struct InputFile
{
    const char* name;
    double rate, seconds;
    int channels, bits;
    float freq;
};

/** DIR/in holding the given inputs and broken.wav, a file that is not audio. */
juce::File inputFolder (const juce::File& dir, std::initializer_list<InputFile> files)
{
    const auto in = dir.getChildFile ("in");
    in.createDirectory();
    for (const auto& f : files)
        writeInput (in.getChildFile (f.name), f.rate, f.seconds, f.channels, f.bits, f.freq);
    // The name has an audio extension, so a folder scan picks the file up and fails on it. Every
    // batch over this folder therefore ends with exit code 1 and "1 failed" until a test deletes
    // the file.
    in.getChildFile ("broken.wav").replaceWithText ("not audio");
    return in;
}

// The largest sample difference over the channels both buffers have; 0 means equal sample values.
// Without a length the shapes must agree too. With a length only the start is compared, which lets
// a short render be checked against a longer one; both buffers must then hold that many frames.
float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int length = -1)
{
    if (length < 0)
    {
        EXPECT_EQ (a.getNumChannels(), b.getNumChannels());
        EXPECT_EQ (a.getNumSamples(), b.getNumSamples());
        // A mismatch has already been reported by the two checks above. Going on with the shorter
        // length keeps the loop inside both buffers.
        length = juce::jmin (a.getNumSamples(), b.getNumSamples());
    }
    float worst = 0.0f;
    for (int c = 0; c < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++c)
        for (int i = 0; i < length; ++i)
            worst = juce::jmax (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return worst;
}

// Settings that move every smoothed control well away from its start and let
// the LFO sweep a resonant filter, so that smoothing, LFO phase and filter
// state all show in the output.
const juce::StringArray ringing { "--set", "filter_cutoff=500", "--set", "filter_resonance=85",
                                  "--set", "filter_cutoff_mod_depth=40", "--set", "lfo_rate=3",
                                  "--set", "lpf_gain=-6", "--set", "bpf_gain=-3", "--set", "drive=40",
                                  "--set", "shape=20", "--set", "out_gain=-9", "--set", "dry_wet=80" };

// Appends b to a copy of a, so shared lists such as ringing stay unchanged. The language allows no
// bare braced list as an operand, which is why the calls spell out juce::StringArray { ... }. The
// order is kept, and it matters where a later option overrides an earlier one.
juce::StringArray operator+ (juce::StringArray a, const juce::StringArray& b)
{
    a.addArray (b);
    return a;
}

TEST (Renderer, VersionIsThePluginsAsAHostSeesIt)
{
    // One version (the project's) in the renderer, the plug-in's factory and
    // the bundle's moduleinfo.json.
    const auto dir = freshFolder ("version");
    // render() adds --plugin to this call too, so --version has to work next to other options.
    const auto run = render ({ "--version" }, dir);
    EXPECT_EQ (run.exitCode, 0) << run.err;
    // The whole output is compared, with its line end: nothing else may be printed to stdout.
    EXPECT_EQ (run.out, juce::String ("vorlane-render ") + VORLANE_VERSION + "\n");

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, VORLANE_VST3_BUNDLE);
    // Has to stop the test when it fails, since getFirst() on an empty array gives a null pointer
    // that the next line would follow.
    ASSERT_EQ (found.size(), 1);
    EXPECT_EQ (found.getFirst()->version, VORLANE_VERSION);

    // If the file is missing or is not JSON, parse gives an empty value. The version then reads as
    // an empty string and the check fails without a crash.
    const auto info = juce::JSON::parse (juce::File (VORLANE_VST3_BUNDLE).getChildFile ("Contents/Resources/moduleinfo.json"));
    EXPECT_EQ (info["Version"].toString(), VORLANE_VERSION);
}

// Two kinds of refusal are told apart by exit code: 2 for a command line that makes no sense, such
// as a bad value, an unknown option or an unknown preset name, and 1 for a named file that is
// missing or cannot be used. Each must name the culprit, and none may leave an output file.
TEST (Renderer, RefusesBadValuesStatesAndOptionsClearly)
{
    const auto dir = freshFolder ("errors");
    // Serves twice: as a file that is no saved state, and as the valid input for the case that
    // combines --in with --rate.
    writeInput (dir.getChildFile ("notastate.wav"), 48000.0, 0.05, 2, 16, 220.0f);

    // A damaged copy of a real state, and another plug-in's state in the same framing.
    ASSERT_EQ (render ({ "--seconds", "0.05", "--out", "ok.wav", "--save-state", "good.state" }, dir).exitCode, 0);
    juce::MemoryBlock good;
    dir.getChildFile ("good.state").loadFileAsData (good);
    // Half of the real state keeps a genuine beginning, so the loss can show only once the content
    // is read.
    dir.getChildFile ("damaged.state").replaceWithData (good.getData(), good.getSize() / 2);
    {
        // Well-formed and framed like a VST3 host's state, but with a foreign root element. Only
        // the content can tell that it belongs to another plug-in.
        juce::XmlElement other ("Other");
        auto* p = other.createNewChildElement ("PARAM");
        p->setAttribute ("id", "gain");
        p->setAttribute ("value", 0.5);
        const auto state = vorlane::host::vst3HostStateFor (other);
        dir.getChildFile ("foreign.state").replaceWithData (state.getData(), state.getSize());
    }
    // JUCE's base64 form with a negative size (its decoder asked for a
    // (size_t) -1 block), and files past the size limits.
    {
        juce::XmlElement head ("VST3PluginState");
        head.createNewChildElement ("IComponent")->addTextElement ("-1.AAAA");
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (head, state);
        dir.getChildFile ("negative.state").replaceWithData (state.getData(), state.getSize());
    }
    {
        juce::MemoryOutputStream huge;
        huge.setNewLineString ({});
        // Apart from its length this is a proper preset: the padding sits in an XML comment. Size
        // is then the only ground for refusing it.
        huge << "<Vorlane><PARAM id=\"drive\" value=\"20\"/><!--"
             << juce::String::repeatedString ("x", (int) vorlane::documentLimits::stateBytes) << "--></Vorlane>";
        dir.getChildFile ("huge.vnpr").replaceWithData (huge.getData(), huge.getDataSize());
        dir.getChildFile ("huge.state").replaceWithData (huge.getData(), huge.getDataSize());
        // The state file gets the text twice and so exceeds twice stateBytes, while the preset
        // goes over that number only by the markup around the padding.
        dir.getChildFile ("huge.state").appendData (huge.getData(), huge.getDataSize());
    }
    // A user preset, so that a wrong name has something to list.
    const auto presets = home().getChildFile (".config/Halvern_Audio/Presets/Vorlane");
    presets.createDirectory();
    // Written to the shared private home rather than to this test's folder, because presets are
    // looked up there by name.
    presets.getChildFile ("Mine.vnpr").replaceWithText ("<Vorlane Extended_Sync=\"1\"><PARAM id=\"drive\" value=\"20\"/></Vorlane>");

    // One refused command line. Each message part must occur somewhere in stderr; their order does
    // not count.
    struct Case
    {
        juce::StringArray args;
        int exitCode;
        juce::StringArray messageParts;
    };
    // Value errors are expected to quote the parameter, the text given and what is allowed. For
    // example filter_cutoff=20 lies below its range and must be answered with "80 to 11000 Hz",
    // and a misspelt wave name with the list of names.
    const Case cases[] = {
        { { "--set", "drive=abc" }, 2, { "drive", "abc", "not a number", "0 to 100 %" } },
        { { "--set", "drive=500" }, 2, { "drive", "500", "out of range", "0 to 100 %" } },
        { { "--set", "filter_cutoff=20" }, 2, { "filter_cutoff", "out of range", "80 to 11000 Hz" } },
        { { "--set", "lfo_wave=SQURE" }, 2, { "lfo_wave", "SQURE", "0 to 6", "SINE, SQUARE, SAW UP" } },
        { { "--set", "lfo_synced_rate=22" }, 2, { "lfo_synced_rate", "0 to 21", "1/4" } },
        { { "--set", "filter_post=MIDDLE" }, 2, { "filter_post", "PRE, POST" } },
        { { "--set", "nosuch=1" }, 2, { "no parameter nosuch" } },
        { { "--set", "drive" }, 2, { "ID=VALUE" } },
        { { "--bits", "12" }, 2, { "--bits 12", "16, 24 or 32f" } },
        { { "--tail", "-1" }, 2, { "--tail -1" } },
        { { "--block", "abc" }, 2, { "--block abc" } },
        { { "--frobnicate" }, 2, { "unknown option --frobnicate" } },
        { { "--in", "notastate.wav", "--rate", "44100" }, 2, { "--rate" } },
        { { "--preset", "Nope" }, 2, { "no preset \"Nope\"", "Mine" } },
        { { "--state", "notastate.wav" }, 1, { "notastate.wav", "not a saved plug-in state" } },
        { { "--state", "damaged.state" }, 1, { "damaged.state" } },
        { { "--state", "foreign.state" }, 1, { "foreign.state", "another plug-in" } },
        { { "--state", "missing.state" }, 1, { "cannot read state file" } },
        { { "--state", "negative.state" }, 1, { "negative.state", "damaged" } },
        { { "--state", "huge.state" }, 1, { "huge.state", "larger than a saved plug-in state can be" } },
        { { "--preset", dir.getChildFile ("huge.vnpr").getFullPathName() }, 1, { "huge.vnpr", "larger than a preset can be" } },
        { { "--in", "missing.wav" }, 1, { "missing.wav" } },
    };

    for (const auto& c : cases)
    {
        const auto label = c.args.joinIntoString (" ");
        // A case that names an input file is run without --seconds; the others render a built-in
        // input, here kept to 0.05 s.
        const auto demo = c.args.contains ("--in") ? juce::StringArray() : juce::StringArray { "--seconds", "0.05" };
        const auto run = render (demo + juce::StringArray { "--out", "out.wav" } + c.args, dir);
        EXPECT_EQ (run.exitCode, c.exitCode) << label << "\n" << run.err;
        for (const auto& part : c.messageParts)
            EXPECT_TRUE (run.err.contains (part)) << label << ": \"" << part << "\" not in: " << run.err;
        // Errors belong on stderr alone. A script that reads stdout must not take a refusal for a
        // result.
        EXPECT_TRUE (run.out.isEmpty()) << label << ": " << run.out;
        EXPECT_FALSE (dir.getChildFile ("out.wav").exists()) << label << " wrote its output";
        // Normally there is nothing to delete. If one case did write a file, removing it keeps the
        // cases after it from being blamed as well.
        dir.getChildFile ("out.wav").deleteFile();
    }

    // The good state loads; named values and units are understood.
    const auto run = render ({ "--seconds", "0.05", "--out", "out.wav", "--state", "good.state",
                               "--set", "lfo_wave=square", "--set", "lfo_synced_rate=1/4", "--set", "filter_post=POST",
                               "--set", "lpf_gain=-INF", "--set", "filter_cutoff=800 Hz", "--set", "dry_wet=50%" }, dir);
    EXPECT_EQ (run.exitCode, 0) << run.err;
    // The renderer prints each setting in its own spelling, which shows how the text was
    // understood: "square" comes back as SQUARE, "50%" as 50.00 % and -INF with its unit.
    for (const auto* shown : { "lfo_wave = SQUARE", "lfo_synced_rate = 1/4", "filter_post = POST",
                               "lpf_gain = -INF dB", "filter_cutoff = 800 Hz", "dry_wet = 50.00 %" })
        EXPECT_TRUE (run.out.contains (shown)) << shown << " not in: " << run.out;
}

// Renders a folder in one run, then each file by itself, and demands equal samples. Failures must
// be counted and named without stopping the files after them.
TEST (Renderer, BatchEqualsSingleRunsAndSkipsWhatItCannotRead)
{
    const auto dir = freshFolder ("batch");
    // Channel count and bit depth change from file to file, so one instance has to adapt between
    // them as well as forget the sound before.
    const auto in = inputFolder (dir, { { "a.wav", 48000.0, 0.3, 2, 24, 110.0f },
                                        { "b.wav", 48000.0, 0.2, 1, 16, 330.0f },
                                        { "c.wav", 48000.0, 0.25, 2, 32, 55.0f } });
    in.getChildFile ("notes.txt").replaceWithText ("not an audio file name, ignored");

    const auto batch = render (juce::StringArray { "--in", "in", "--out", "wet" } + ringing, dir);
    EXPECT_EQ (batch.exitCode, 1) << batch.err;
    EXPECT_TRUE (batch.err.contains ("broken.wav")) << batch.err;
    // A file without an audio extension is passed over in silence; it counts neither as rendered
    // nor as failed, which the 3 and 1 in the summary confirm.
    EXPECT_FALSE (batch.err.contains ("notes.txt")) << batch.err;
    EXPECT_TRUE (batch.out.contains ("3 rendered, 1 failed")) << batch.out;
    EXPECT_FALSE (dir.getChildFile ("wet/broken.wav").exists());

    for (const auto* name : { "a", "b", "c" })
    {
        const auto single = render (juce::StringArray { "--in", juce::String ("in/") + name + ".wav",
                                                        "--out", juce::String ("single-") + name + ".wav" } + ringing, dir);
        ASSERT_EQ (single.exitCode, 0) << single.err;

        const auto fromBatch = readWav (dir.getChildFile ("wet").getChildFile (juce::String (name) + ".wav"));
        const auto alone = readWav (dir.getChildFile (juce::String ("single-") + name + ".wav"));
        const auto original = readWav (in.getChildFile (juce::String (name) + ".wav"));
        EXPECT_EQ (fromBatch.rate, original.rate) << name;
        EXPECT_EQ (fromBatch.bits, original.bits) << name;
        // The tail may make the output longer than its input, but no part of the input may be
        // lost.
        EXPECT_GE (fromBatch.samples.getNumSamples(), original.samples.getNumSamples()) << name;
        // The reset before each file leaves nothing of the file before.
        EXPECT_EQ (maxDifference (fromBatch.samples, alone.samples), 0.0f) << name;
        // Two silent files would also compare as equal, so the output has to contain some sound
        // for the comparison to mean anything.
        EXPECT_GT (fromBatch.samples.getMagnitude (0, fromBatch.samples.getNumSamples()), 0.01f) << name;
    }

    // Several files given one by one make a batch too; one that is missing
    // is reported and the rest are rendered.
    const auto listed = render (juce::StringArray { "--in", "in/a.wav", "--in", "in/missing.wav", "--in", "in/c.wav",
                                                    "--out", "listed" } + ringing, dir);
    EXPECT_EQ (listed.exitCode, 1);
    EXPECT_TRUE (listed.err.contains ("missing.wav")) << listed.err;
    // c.wav comes after the missing file in the list. Matching the folder batch shows that the
    // failure left the later render untouched.
    EXPECT_EQ (maxDifference (readWav (dir.getChildFile ("listed/c.wav")).samples, readWav (dir.getChildFile ("wet/c.wav")).samples),
               0.0f);

    // Without failures the exit code is 0; a batch needs an output folder.
    in.getChildFile ("broken.wav").deleteFile();
    // With broken.wav gone this folder has nothing left that can fail; notes.txt is still there
    // and must not turn the exit code into 1.
    EXPECT_EQ (render ({ "--in", "in", "--out", "wet2", "--quiet" }, dir).exitCode, 0);
    const auto noOut = render ({ "--in", "in" }, dir);
    EXPECT_EQ (noOut.exitCode, 2);
    EXPECT_TRUE (noOut.err.contains ("--out")) << noOut.err;

    // A folder without audio files is a failure, said once, not a crash.
    dir.getChildFile ("empty").createDirectory();
    const auto empty = render ({ "--in", "empty", "--out", "wet3" }, dir);
    EXPECT_EQ (empty.exitCode, 1) << empty.err;
    EXPECT_TRUE (empty.err.contains ("no WAV, AIFF or FLAC files")) << empty.err;
}

// Renders the same input at three sample formats. The 32-bit float file holds the result before
// any rounding to integers and serves as the reference for the others.
TEST (Renderer, BitDepthsRoundTripWithinTheirQuantisation)
{
    const auto dir = freshFolder ("bits");
    writeInput (dir.getChildFile ("in16.wav"), 44100.0, 0.2, 2, 16, 220.0f);
    const juce::StringArray common = juce::StringArray { "--in", "in16.wav", "--tail", "0.05" } + ringing;

    ASSERT_EQ (render (common + juce::StringArray { "--out", "f.wav", "--bits", "32f" }, dir).exitCode, 0);
    // No --bits here: the depth has to come from the 16-bit input.
    ASSERT_EQ (render (common + juce::StringArray { "--out", "d.wav" }, dir).exitCode, 0);
    ASSERT_EQ (render (common + juce::StringArray { "--out", "i24.wav", "--bits", "24" }, dir).exitCode, 0);

    const auto reference = readWav (dir.getChildFile ("f.wav"));
    EXPECT_TRUE (reference.isFloat);
    EXPECT_EQ (reference.rate, 44100.0);

    // The step is one unit of a signed sample of that depth, 1 / 2^(bits - 1): 2^15 = 32768 for 16
    // bits and 2^23 = 8388608 for 24.
    const struct { const char* file; int bits; double step; } cases[] = {
        { "d.wav", 16, 1.0 / 32768.0 },   // the input's format by default
        { "i24.wav", 24, 1.0 / 8388608.0 },
    };
    for (const auto& c : cases)
    {
        const auto wav = readWav (dir.getChildFile (c.file));
        EXPECT_EQ (wav.bits, c.bits) << c.file;
        EXPECT_FALSE (wav.isFloat) << c.file;
        EXPECT_EQ (wav.rate, 44100.0) << c.file;
        const auto diff = maxDifference (wav.samples, reference.samples);
        // Rounding to the nearest value is off by at most half a step, about 1.53e-5 at 16 bits;
        // cutting off digits could be off by nearly a whole one. The 1e-9 allows for the
        // arithmetic. Clipping would break the limit too, so the settings must keep the output
        // below full scale.
        EXPECT_LE (diff, 0.5 * c.step + 1e-9) << c.file;
        // No difference at all would mean that the integer file holds the same values as the float
        // one.
        EXPECT_GT (diff, 0.0f) << c.file << " (not quantised?)";
    }
}

TEST (Renderer, TailExtendsTheOutputAsDocumented)
{
    const auto dir = freshFolder ("tail");
    const double rate = 48000.0;
    writeInput (dir.getChildFile ("in.wav"), rate, 0.2, 2, 32, 440.0f);
    // The same cut-off product as in writeInput, so n is exactly the number of frames written:
    // 9600.
    const int n = (int) (rate * 0.2);

    // Four renders that differ in nothing but the tail. The file names carry the option's text,
    // for example t-0.25.wav.
    for (const auto* tail : { "0", "0.25", "2", "auto" })
        ASSERT_EQ (render (juce::StringArray { "--in", "in.wav", "--out", juce::String ("t-") + tail + ".wav", "--tail", tail } + ringing, dir).exitCode, 0) << tail;

    const auto none = readWav (dir.getChildFile ("t-0.wav")).samples;
    const auto quarter = readWav (dir.getChildFile ("t-0.25.wav")).samples;
    const auto longer = readWav (dir.getChildFile ("t-2.wav")).samples;
    const auto automatic = readWav (dir.getChildFile ("t-auto.wav")).samples;

    EXPECT_EQ (none.getNumSamples(), n);
    // A quarter of a second at 48 kHz is 12000 frames, and two seconds are 96000.
    EXPECT_EQ (quarter.getNumSamples(), n + 12000);
    EXPECT_EQ (longer.getNumSamples(), n + 96000);
    // Compared over the first n frames only: asking for a tail must not change what comes before
    // it.
    EXPECT_EQ (maxDifference (quarter, none, n), 0.0f);
    EXPECT_EQ (maxDifference (longer, quarter, quarter.getNumSamples()), 0.0f);

    // The filter rings on after the input: the automatic tail stops where the
    // output has stayed below -90 dBFS for 100 ms, and not earlier.
    const int end = automatic.getNumSamples();
    // 100 ms at 48 kHz.
    const int window = 4800;
    // -90 dBFS as an amplitude, 10^(-90 / 20).
    const float quiet = 3.1622776e-5f;
    // If the output fell silent with the input, the stop would come exactly one window after it,
    // at n + window. Being later proves that the filter rang on. The next check, that it ended
    // within two seconds, is needed before the longer render can be indexed up to end.
    ASSERT_GT (end, n + window);
    ASSERT_LT (end, longer.getNumSamples());
    EXPECT_EQ (maxDifference (automatic, longer, end), 0.0f);
    // One channel at or above the limit is enough to count as loud, so the stop has to wait for
    // both.
    const auto loud = [&] (int i) { return std::abs (longer.getSample (0, i)) >= quiet || std::abs (longer.getSample (1, i)) >= quiet; };
    // Together with the check after the loop this pins the stop to a single frame: the last 4800
    // are all quiet and the one before them is loud, hence no earlier window of that length at the
    // end of the ringing could have been complete.
    for (int i = end - window; i < end; ++i)
        ASSERT_FALSE (loud (i)) << i;
    EXPECT_TRUE (loud (end - window - 1));
}

// The pre-roll lets the plug-in settle before the first frame that is kept. A longer one may then
// make no audible difference, while one that is too short must.
TEST (Renderer, OutputDoesNotDependOnThePreRoll)
{
    const auto dir = freshFolder ("preroll");
    // Without a tail and with a fixed block size, the three files have the same length and the
    // same block borders. What differs between them can only come from the pre-roll.
    const juce::StringArray common = juce::StringArray { "--seconds", "0.6", "--tail", "0", "--block", "256" } + ringing;

    ASSERT_EQ (render (common + juce::StringArray { "--out", "default.wav" }, dir).exitCode, 0);
    ASSERT_EQ (render (common + juce::StringArray { "--out", "long.wav", "--preroll", "6" }, dir).exitCode, 0);
    // The counter-check: with these settings too short a pre-roll has to show. Without it, the
    // small difference between the other two would prove nothing.
    ASSERT_EQ (render (common + juce::StringArray { "--out", "short.wav", "--preroll", "0.25" }, dir).exitCode, 0);

    const auto settled = readWav (dir.getChildFile ("default.wav")).samples;
    // Not exactly zero, because smoothing only comes closer and closer to its target; 1e-5 is -100
    // dBFS.
    EXPECT_LE (maxDifference (settled, readWav (dir.getChildFile ("long.wav")).samples), 1e-5f);
    // The old quarter second left the smoothing short of the settings.
    EXPECT_GT (maxDifference (settled, readWav (dir.getChildFile ("short.wav")).samples), 1e-3f);
}

TEST (Renderer, QualityFlagsChooseTheFactorOfTheBounce)
{
    // A hot sine fold, where the factor is heard. The renderer renders
    // offline, so the render setting wins; the latency of a higher factor is
    // cut, so every render lines up with the input and has its length.
    const auto dir = freshFolder ("quality");
    // The filter is off so that only the distortion shapes the wet sound. An even mix with the dry
    // signal makes any shift between the two paths change the sum.
    const juce::StringArray hot { "--seconds", "0.5", "--tail", "0", "--set", "drive=100", "--set", "shape=100",
                                  "--set", "filter_active=0", "--set", "dry_wet=50" };
    // The flags come after the shared settings, so a --set in them has to win over the same
    // parameter in hot; the dry renders below rely on that with dry_wet=0.
    const auto run = [&] (const char* out, juce::StringArray flags)
    {
        const auto r = render (hot + flags + juce::StringArray { "--out", out }, dir);
        EXPECT_EQ (r.exitCode, 0) << out << r.err;
        return r;
    };

    run ("standard.wav", {});
    // Playback and render are set to different factors so that the printed line shows which is
    // which. The saved state must then carry both to the run that restores it.
    const auto sixteen = run ("16.wav", { "--quality", "2", "--render-quality", "16", "--save-state", "16.state" });
    EXPECT_TRUE (sixteen.out.contains ("quality:     playback 2x, render 16x")) << sixteen.out;
    EXPECT_TRUE (sixteen.out.contains ("latency:     4 samples")) << sixteen.out;
    // The reverse of the run before: high for playback, low for rendering. It has to equal the
    // render without flags, so the playback factor plays no part in a bounce and 2x is the default
    // for it.
    run ("render2.wav", { "--quality", "16", "--render-quality", "2" });
    // "same" makes the render follow the playback factor, here 4x. Were it ignored, the file would
    // equal the standard one, which is checked below.
    run ("same4.wav", { "--quality", "4", "--render-quality", "same" });
    // Gets no quality flags of its own; the 16x can only come from the state.
    run ("again16.wav", { "--state", "16.state" });

    const auto standard = readWav (dir.getChildFile ("standard.wav")).samples;
    const auto high = readWav (dir.getChildFile ("16.wav")).samples;
    EXPECT_EQ (maxDifference (readWav (dir.getChildFile ("render2.wav")).samples, standard), 0.0f);
    EXPECT_EQ (maxDifference (readWav (dir.getChildFile ("again16.wav")).samples, high), 0.0f);
    EXPECT_GT (maxDifference (high, standard), 1e-3f);
    EXPECT_GT (maxDifference (readWav (dir.getChildFile ("same4.wav")).samples, standard), 1e-3f);

    // Aligned: all dry, the 16x render is the 2x one (up to the trace of the
    // wet signal an equal-power mix leaves), not 4 samples late.
    run ("dry2.wav", { "--set", "dry_wet=0" });
    // With the wet path out of the mix the factor should hardly matter. A delay of even a few
    // samples left in the output would exceed the small tolerance.
    run ("dry16.wav", { "--set", "dry_wet=0", "--render-quality", "16" });
    EXPECT_LT (maxDifference (readWav (dir.getChildFile ("dry16.wav")).samples,
                              readWav (dir.getChildFile ("dry2.wav")).samples), 1e-4f);

    // 3 and 32 are not factors on offer, and "same" has a meaning only for the render setting,
    // which can follow the playback one.
    for (const auto& bad : { juce::StringArray { "--quality", "3" }, juce::StringArray { "--render-quality", "32" },
                             juce::StringArray { "--quality", "same" } })
        EXPECT_EQ (render (hot + bad + juce::StringArray { "--out", "bad.wav" }, dir).exitCode, 2) << bad.joinIntoString (" ");
}

// Reaches the same sound in three ways: through a preset, through single settings and through the
// state saved after the preset. Any parameter the preset got wrong, or that the state lost, would
// show as a difference.
TEST (Renderer, PresetByNameSetsWhatThePresetHolds)
{
    const auto dir = freshFolder ("preset");
    const auto presets = home().getChildFile (".config/Halvern_Audio/Presets/Vorlane");
    presets.createDirectory();
    // A legacy preset (no Extended_Sync): synced rate 5 is "1/2" in the old list.
    presets.getChildFile ("Legacy Sweep.vnpr").replaceWithText (
        "<Vorlane><PARAM id=\"filter_cutoff\" value=\"600\"/><PARAM id=\"filter_resonance\" value=\"70\"/>"
        "<PARAM id=\"filter_cutoff_mod_depth\" value=\"60\"/><PARAM id=\"lfo_sync\" value=\"1\"/>"
        "<PARAM id=\"lfo_synced_rate\" value=\"5\"/><PARAM id=\"drive\" value=\"35\"/></Vorlane>");

    const juce::StringArray common { "--seconds", "0.5", "--tail", "0" };
    const auto byPreset = render (common + juce::StringArray { "--preset", "Legacy Sweep", "--out", "p.wav", "--save-state", "p.state" }, dir);
    ASSERT_EQ (byPreset.exitCode, 0) << byPreset.err;
    EXPECT_TRUE (byPreset.out.contains ("preset:      Legacy Sweep")) << byPreset.out;

    // The synced rate is given by its name here. The number 5 means "1/2" only in the old list, so
    // passing it as a number would not test the conversion.
    const auto bySet = render (common + juce::StringArray { "--out", "s.wav", "--set", "filter_cutoff=600", "--set", "filter_resonance=70",
                                                            "--set", "filter_cutoff_mod_depth=60", "--set", "lfo_sync=1",
                                                            "--set", "lfo_synced_rate=1/2", "--set", "drive=35" }, dir);
    ASSERT_EQ (bySet.exitCode, 0) << bySet.err;
    // No preset is named again: the state has to hold the converted rate, not the old number.
    const auto fromState = render (common + juce::StringArray { "--out", "st.wav", "--state", "p.state" }, dir);
    ASSERT_EQ (fromState.exitCode, 0) << fromState.err;

    const auto preset = readWav (dir.getChildFile ("p.wav")).samples;
    EXPECT_EQ (maxDifference (preset, readWav (dir.getChildFile ("s.wav")).samples), 0.0f);
    EXPECT_EQ (maxDifference (preset, readWav (dir.getChildFile ("st.wav")).samples), 0.0f);
}

// Audio files built byte by byte, so that each header field can lie.
struct Bytes
{
    juce::MemoryOutputStream out;

    // Writes exactly four bytes, so an id must have four characters; "fmt " needs its space. Like
    // the other writers it returns the object itself, which lets a whole header be built in one
    // expression.
    Bytes& tag (const char* fourCC) { out.write (fourCC, 4); return *this; }
    // The cast keeps the low 16 bits, so the unsigned 60000 of the channel test is stored with the
    // right bytes although it does not fit a short.
    Bytes& le16 (int v) { out.writeShort ((short) v); return *this; }
    Bytes& le32 (juce::uint32 v) { out.writeInt ((int) v); return *this; }
    Bytes& le64 (juce::uint64 v) { out.writeInt64 ((juce::int64) v); return *this; }
    Bytes& be16 (int v) { out.writeShortBigEndian ((short) v); return *this; }
    Bytes& be32 (juce::uint32 v) { out.writeIntBigEndian ((int) v); return *this; }
    Bytes& raw (const juce::MemoryBlock& b) { out.write (b.getData(), b.getSize()); return *this; }
    // Returns a copy of the bytes, so the result outlives the temporary Bytes it was built with.
    juce::MemoryBlock block() const { return out.getMemoryBlock(); }
};

/** Interleaved 16-bit samples of a stereo chord, little- or big-endian. */
juce::MemoryBlock pcm16 (int frames, bool bigEndian = false)
{
    Bytes b;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c)
        {
            // The right channel runs at twice the left one's frequency. The peak of 12000 stays
            // well within 16 bits. Each frame takes 4 bytes, on which the offsets and frame counts
            // in the tests below are based.
            const auto v = (int) (12000.0 * std::sin (0.05 * i * (1 + c)));
            bigEndian ? b.be16 (v) : b.le16 (v);
        }
    return b.block();
}

// The defaults are a valid header: plain PCM (tag 1), stereo, 48 kHz, 16 bits, 4 bytes per frame.
// A test replaces single fields by position, in the order tag, channels, rate, bits, blockAlign;
// tag 3 stands for float samples.
struct Fmt
{
    int tag = 1, channels = 2;
    juce::uint32 rate = 48000;
    int bits = 16, blockAlign = 4;
};

juce::MemoryBlock fmtChunk (const Fmt& f)
{
    // The body is the 16 bytes of a plain format chunk, 24 with id and size. The byte rate is
    // worked out from the other fields, 48000 * 4 = 192000; for absurd rates the unsigned product
    // just wraps round.
    return Bytes().tag ("fmt ").le32 (16).le16 (f.tag).le16 (f.channels).le32 (f.rate)
        .le32 (f.rate * (juce::uint32) f.blockAlign).le16 (f.blockAlign).le16 (f.bits).block();
}

/** RIFF/WAVE around the given chunks; the sizes are whatever the chunks say. */
juce::MemoryBlock wavFile (std::initializer_list<juce::MemoryBlock> chunks, juce::uint32 riffSize = 0)
{
    Bytes body;
    for (const auto& c : chunks)
        body.raw (c);
    const auto b = body.block();
    // The RIFF size counts the "WAVE" id and all chunks but not its own first 8 bytes, hence the +
    // 4. With the usual 24-byte format chunk and 2000 frames that is 4 + 24 + 8 + 8000 = 8036. A
    // riffSize of 0 asks for this true value.
    return Bytes().tag ("RIFF").le32 (riffSize != 0 ? riffSize : (juce::uint32) b.getSize() + 4).tag ("WAVE").raw (b).block();
}

// Writes the claimed size without looking at the payload, which is how a chunk comes to lie. No
// padding byte is added, so payloads should have an even length, as RIFF aligns chunks to two
// bytes.
juce::MemoryBlock chunk (const char* id, juce::uint32 claimedSize, const juce::MemoryBlock& payload)
{
    return Bytes().tag (id).le32 (claimedSize).raw (payload).block();
}

juce::MemoryBlock dataChunk (int frames, juce::uint32 claimedSize = 0)
{
    const auto samples = pcm16 (frames);
    // A claimed size of 0 stands for the true one. That also gives the right header for a chunk
    // without frames, whose true size is 0.
    return chunk ("data", claimedSize != 0 ? claimedSize : (juce::uint32) samples.getSize(), samples);
}

/** FORM/AIFF with a COMM (2 channels, 16 bits, 48 kHz) and an SSND chunk. */
juce::MemoryBlock aiffFile (int frames, juce::uint32 claimedFrames, int channels = 2, juce::uint32 ssndOffset = 0)
{
    const auto samples = pcm16 (frames, true);
    Bytes b;
    // The size is made up of 4 for "AIFF", 26 for COMM (8 + 18) and 16 for the SSND header (8 +
    // 8), plus the samples. With the 8 bytes of FORM itself the audio starts at byte 54, where the
    // cut in "cut.aif" counts from.
    b.tag ("FORM").be32 ((juce::uint32) (4 + 26 + 16 + samples.getSize())).tag ("AIFF");
    // The 18 bytes are channels (2), frames (4), bits (2) and the rate as an 80-bit float (10).
    // Its exponent 0x400e less the bias 0x3fff is 15, and 0xbb80 at the top of the mantissa is
    // 48000, so the value reads as 48000.
    b.tag ("COMM").be32 (18).be16 (channels).be32 (claimedFrames).be16 (16)
        .be16 (0x400e).be32 (0xbb800000).be32 (0); // 48000 as an 80-bit float
    // The chunk size includes the two 4-byte fields, offset and block size, that stand before the
    // samples.
    b.tag ("SSND").be32 ((juce::uint32) (8 + samples.getSize())).be32 (ssndOffset).be32 (0).raw (samples);
    return b.block();
}

// Works on its own copy, so one good file can be the source of several damaged ones. The size must
// not exceed the block's, or bytes would be added instead of cut.
juce::MemoryBlock truncated (juce::MemoryBlock b, size_t size)
{
    b.setSize (size);
    return b;
}

/** A copy with bytes replaced at an offset. */
juce::MemoryBlock patched (juce::MemoryBlock b, size_t at, std::initializer_list<juce::uint8> bytes)
{
    // Overwrites in place without a bounds check: offset plus replacement must lie within the
    // block. The length stays the same, so later offsets remain valid.
    for (auto x : bytes)
        static_cast<juce::uint8*> (b.getData())[at++] = x;
    return b;
}

TEST (Renderer, ListShowsTheIdsPresetsUse)
{
    const auto dir = freshFolder ("list");
    const auto run = render ({ "--list" }, dir);
    ASSERT_EQ (run.exitCode, 0) << run.err;
    // The final line end is trimmed first, as it would otherwise add an empty last row.
    auto rows = juce::StringArray::fromLines (run.out.trimEnd());
    EXPECT_EQ (rows[0], "ID\tNAME\tVALUE\tRANGE\tHOST_ID");
    // The mask clears the top bit of the name's hash, so the host ID is never negative when taken
    // as a signed number.
    EXPECT_TRUE (rows.contains ("filter_cutoff\tCutoff\t11000 Hz\t80 to 11000 Hz\t"
                                + juce::String ((juce::uint32) juce::String ("filter_cutoff").hashCode() & 0x7fffffffu)))
        << run.out.substring (0, 400);

    // Every parameter of the plug-in's own document is listed by its ID, and
    // what the host adds comes after them without one.
    ASSERT_EQ (render ({ "--seconds", "0.01", "--out", "x.wav", "--save-state", "s.state" }, dir).exitCode, 0);
    juce::MemoryBlock state;
    dir.getChildFile ("s.state").loadFileAsData (state);
    const auto document = vorlane::host::pluginDocumentIn (state);
    ASSERT_NE (document, nullptr);
    int documented = 0;
    for (const auto* param : document->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = param->getStringAttribute ("id");
        // Row 0 is the heading. The tab belongs to the search text because one ID can begin with
        // another: "filter_cutoff" would otherwise also match the row of
        // "filter_cutoff_mod_depth".
        int at = 1;
        while (at < rows.size() && ! rows[at].startsWith (id + "\t"))
            ++at;
        // An ID that is nowhere in the list leaves at equal to the number of rows. That is past
        // this limit because the rows the host adds follow the plug-in's own.
        EXPECT_LE (at, document->getNumChildElements()) << id << " is not among the first rows";
        ++documented;
    }
    // An empty document would pass the loop without a single check.
    EXPECT_GT (documented, 15);
    // After the heading and the documented rows, this index is the first row the host contributed;
    // a dash stands where the ID would be.
    EXPECT_TRUE (rows[documented + 1].startsWith ("-\tBypass\t")) << rows[documented + 1];
}

// Headers that claim too much, too little or nonsense. Where the audio can still be found it is
// rendered as far as it goes, with a warning; where the format itself is unusable, the file is
// refused by name. In neither case may the claimed size decide how much memory is taken.
TEST (Renderer, DamagedHeadersRenderWhatIsThereOrAreRefused)
{
    const auto dir = freshFolder ("damaged");
    constexpr int frames = 2000;
    const auto good = fmtChunk ({});

    // A FLAC file from JUCE's writer: STREAMINFO follows "fLaC" and its block
    // header; the total length is its bytes 13 (low half) to 17, the rate
    // bytes 10 to 12 (high half).
    writeInput (dir.getChildFile ("source.flac"), 48000.0, 1.0, 2, 16, 220.0f);
    juce::MemoryBlock flac;
    dir.getChildFile ("source.flac").loadFileAsData (flac);
    // Four bytes of "fLaC" and four of block header, so info + 10 is byte 10 of STREAMINFO.
    constexpr size_t info = 8;

    Bytes floatWithNaN;
    for (int i = 0; i < frames; ++i)
    {
        // One bad value, in the left channel of frame 100 only: the warning counts samples, not
        // frames, and so must say 1.
        floatWithNaN.out.writeFloat (i == 100 ? std::numeric_limits<float>::quiet_NaN() : 0.25f);
        floatWithNaN.out.writeFloat (0.25f);
    }
    // Some FLAC fields share a byte with a neighbour, so a patch needs the old value. The 36-bit
    // length has its top four bits in the low half of byte 13: setting them and the next four
    // bytes to ones claims 2^36 - 1 = 68719476735 frames. For a rate of zero, byte 12 keeps its
    // low half, which belongs to the next fields.
    const auto flacByte = [&] (size_t at) { return static_cast<const juce::uint8*> (flac.getData())[at]; };

    struct Case
    {
        const char* name;
        // The complete file content, built while the table is set up and written to disk just
        // before its run.
        juce::MemoryBlock bytes;
        int exitCode;
        int renderedFrames;     // -1: fewer than written, but some
        juce::StringArray messageParts;
    };
    // Claimed frames are the claimed bytes over the frame size: 0xfffffff0 is 4294967280, and
    // divided by 4 that makes 1073741820. In cut-mid-frame.wav the 44 header bytes are followed by
    // 1990 whole frames and 3 bytes of another, which must be dropped. An empty message list means
    // that the file must render without any warning.
    const Case cases[] = {
        { "clean.wav", wavFile ({ good, dataChunk (frames) }), 0, frames, {} },
        { "claims-4GB.wav", wavFile ({ good, dataChunk (frames, 0xfffffff0u) }), 0, frames, { "warning", "claims 1073741820 frames", "holds 2000 frames" } },
        { "claims-400MB.wav", wavFile ({ good, dataChunk (frames, 400000000u) }), 0, frames, { "warning", "claims 100000000 frames", "holds 2000 frames" } },
        { "streamed.wav", wavFile ({ good, dataChunk (frames, 0xffffffffu) }, 0xffffffffu), 0, frames, { "warning", "holds 2000 frames" } },
        { "cut-mid-frame.wav", truncated (wavFile ({ good, dataChunk (frames) }), 44 + 4 * (frames - 10) + 3), 0, frames - 10, { "warning", "holds 1990 frames" } },
        { "smpl-4GB-after-audio.wav", wavFile ({ good, dataChunk (frames), chunk ("smpl", 0xfffffff0u, {}) }), 0, frames, {} },
        { "rf64.wav", Bytes().tag ("RF64").le32 (0xffffffffu).tag ("WAVE").raw (chunk ("ds64", 28, Bytes().le64 (0).le64 (1ull << 40).le64 (0).le32 (0).block()))
                          .raw (good).raw (dataChunk (frames, 0xffffffffu)).block(), 0, frames, { "warning", "holds 2000 frames" } },
        { "nan.wav", wavFile ({ fmtChunk ({ 3, 2, 48000, 32, 8 }), chunk ("data", frames * 8, floatWithNaN.block()) }), 0, frames, { "warning", "1 samples were not numbers" } },
        { "no-channels.wav", wavFile ({ fmtChunk ({ 1, 0, 48000, 16, 0 }), dataChunk (frames) }), 1, 0, { "0 channels" } },
        { "60000-channels.wav", wavFile ({ fmtChunk ({ 1, 60000, 48000, 16, 4 }), dataChunk (frames) }), 1, 0, { "60000 channels" } },
        { "rate-zero.wav", wavFile ({ fmtChunk ({ 1, 2, 0, 16, 4 }), dataChunk (frames) }), 1, 0, { "sample rate 0 Hz" } },
        { "rate-4GHz.wav", wavFile ({ fmtChunk ({ 1, 2, 4000000000u, 16, 4 }), dataChunk (frames) }), 1, 0, { "sample rate 4000000000 Hz" } },
        { "12-bit.wav", wavFile ({ fmtChunk ({ 1, 2, 48000, 12, 3 }), dataChunk (frames) }), 1, 0, { "12-bit integer" } },
        { "frame-contradicts.wav", wavFile ({ fmtChunk ({ 1, 2, 48000, 16, 6 }), dataChunk (frames) }), 1, 0, { "frame size (6 bytes) contradicts 2 channels of 16 bits" } },
        { "list-4GB-before-audio.wav", wavFile ({ good, chunk ("LIST", 0xfffffff0u, {}), dataChunk (frames) }), 1, 0, { "no audio chunk", "'LIST' claims 4294967280 bytes, past the end" } },
        { "fmt-2GB.wav", wavFile ({ chunk ("fmt ", 0x7fffffffu, fmtChunk ({})), dataChunk (frames) }), 1, 0, { "format chunk claims 2147483647 bytes" } },
        { "empty.wav", wavFile ({ good, dataChunk (0) }), 1, 0, { "no audio" } },
        { "clean.aif", aiffFile (frames, frames), 0, frames, {} },
        { "claims-4G-frames.aif", aiffFile (frames, 0xffffffffu), 0, frames, { "warning", "claims 4294967295 frames", "holds 2000 frames" } },
        { "cut.aif", truncated (aiffFile (frames, frames), 54 + 4 * 500), 0, 500, { "warning", "holds 500 frames" } },
        { "ssnd-offset.aif", aiffFile (frames, frames, 2, 0x7fffffffu), 1, 0, { "SSND" } },
        { "no-channels.aif", aiffFile (frames, frames, 0), 1, 0, { "0 channels" } },
        { "clean.flac", flac, 0, 48000, {} },
        { "claims-2^36.flac", patched (flac, info + 13, { (juce::uint8) (flacByte (info + 13) | 0x0f), 0xff, 0xff, 0xff, 0xff }), 0, 48000, { "warning", "claims 68719476735 frames", "holds 48000 frames" } },
        { "cut.flac", truncated (flac, flac.getSize() / 2), 0, -1, { "warning", "claims 48000 frames" } },
        { "rate-zero.flac", patched (flac, info + 10, { 0, 0, (juce::uint8) (flacByte (info + 12) & 0x0f) }), 1, 0, { "sample rate 0 Hz" } },
        { "text.wav", Bytes().tag ("not ").tag ("audi").tag ("o at").tag (" all").block(), 1, 0, { "not a WAV, AIFF or FLAC file" } },
    };

    for (const auto& c : cases)
    {
        const auto in = dir.getChildFile (c.name);
        // Stored under the case's own name, since a refusal is expected to mention it.
        in.replaceWithData (c.bytes.getData(), c.bytes.getSize());
        const auto out = dir.getChildFile ("out.wav");
        // An output left by the case before would hide a missing one here, or look like output
        // from a refused file.
        out.deleteFile();

        // Without a tail the output has exactly as many frames as were read from the input, which
        // is what the table states.
        const auto run = render ({ "--in", c.name, "--out", "out.wav", "--tail", "0", "--no-preroll" }, dir);
        EXPECT_EQ (run.exitCode, c.exitCode) << c.name << "\n" << run.err;
        EXPECT_LT (run.peakKilobytes, 100 * 1024) << c.name << ": memory by the header's word";
        // Warnings of a successful run and errors of a refused one go to different streams, so
        // both are searched.
        for (const auto& part : c.messageParts)
            EXPECT_TRUE ((run.out + run.err).contains (part)) << c.name << ": \"" << part << "\" not in: " << run.out << run.err;
        if (c.messageParts.isEmpty())
        {
            EXPECT_FALSE (run.out.contains ("warning")) << c.name << ": " << run.out;
        }

        if (c.exitCode != 0)
        {
            EXPECT_TRUE (run.err.contains (c.name)) << c.name << ": " << run.err;
            EXPECT_FALSE (out.exists()) << c.name;
            continue;
        }

        const auto rendered = readWav (out).samples.getNumSamples();
        // The cut FLAC ends somewhere inside compressed data, so no exact count can be stated. It
        // must be more than nothing and less than the 48000 of the whole file.
        if (c.renderedFrames >= 0)
            EXPECT_EQ (rendered, c.renderedFrames) << c.name;
        else
            EXPECT_TRUE (rendered > 0 && rendered < 48000) << c.name << ": " << rendered;
    }
}

// FLAC is lossless, so going through it on either side must give the very samples that WAV gives
// at the same bit depth.
TEST (Renderer, FlacRoundTripsLikeWav)
{
    const auto dir = freshFolder ("flac");
    writeInput (dir.getChildFile ("in16.flac"), 44100.0, 0.3, 2, 16, 220.0f);
    writeInput (dir.getChildFile ("in24.flac"), 44100.0, 0.3, 1, 24, 330.0f);
    writeInput (dir.getChildFile ("in16.wav"), 44100.0, 0.3, 2, 16, 220.0f);

    // FLAC input reads as the same samples as the WAV.
    EXPECT_EQ (maxDifference (readWav (dir.getChildFile ("in16.flac")).samples, readWav (dir.getChildFile ("in16.wav")).samples), 0.0f);

    const juce::StringArray common = juce::StringArray { "--tail", "0.05" } + ringing;
    // Runs a command that must succeed, with the tail and the sound settings added behind the file
    // options.
    const auto ok = [&] (juce::StringArray args)
    {
        const auto run = render (args + common, dir);
        EXPECT_EQ (run.exitCode, 0) << args.joinIntoString (" ") << "\n" << run.err;
        return run;
    };

    // The output's format follows --out's extension; the sample format follows the input, or --bits.
    ok ({ "--in", "in16.flac", "--out", "a.flac" });
    ok ({ "--in", "in16.flac", "--out", "a.wav" });
    ok ({ "--in", "in16.wav", "--out", "b.flac" });
    ok ({ "--in", "in24.flac", "--out", "c.flac" });
    ok ({ "--in", "in24.flac", "--out", "c.wav" });
    ok ({ "--in", "in16.flac", "--out", "d.flac", "--bits", "24" });
    ok ({ "--in", "in16.flac", "--out", "d.wav", "--bits", "24" });
    // Rendered without an input file, hence without an integer depth to follow; the depth chosen
    // for FLAC is checked below.
    const auto demo = render ({ "--seconds", "0.2", "--out", "demo.flac" }, dir);
    EXPECT_EQ (demo.exitCode, 0) << demo.err;

    // b.flac was made from the WAV input and is held against a.wav, made from the FLAC input. That
    // one comparison covers reading and writing at once.
    const struct { const char* flac; const char* wav; int bits; } pairs[] = {
        { "a.flac", "a.wav", 16 }, { "b.flac", "a.wav", 16 }, { "c.flac", "c.wav", 24 }, { "d.flac", "d.wav", 24 },
    };
    for (const auto& p : pairs)
    {
        const auto flac = readWav (dir.getChildFile (p.flac));
        const auto wav = readWav (dir.getChildFile (p.wav));
        EXPECT_EQ (flac.bits, p.bits) << p.flac;
        EXPECT_EQ (wav.bits, p.bits) << p.wav;
        EXPECT_EQ (flac.rate, 44100.0) << p.flac;
        EXPECT_GT (flac.samples.getMagnitude (0, flac.samples.getNumSamples()), 0.01f) << p.flac;
        EXPECT_EQ (maxDifference (flac.samples, wav.samples), 0.0f) << p.flac << " vs " << p.wav;
    }
    EXPECT_EQ (readWav (dir.getChildFile ("demo.flac")).bits, 24); // float input: FLAC's widest

    // 32-bit float is WAV only; other extensions are refused.
    for (const auto& bad : { juce::StringArray { "--in", "in16.flac", "--out", "e.flac", "--bits", "32f" },
                             juce::StringArray { "--in", "in16.flac", "--out", "e.ogg" } })
    {
        // Both are mistakes on the command line, so the exit code is 2.
        const auto run = render (bad, dir);
        EXPECT_EQ (run.exitCode, 2) << bad.joinIntoString (" ");
        EXPECT_FALSE (dir.getChildFile ("e.flac").exists());
    }

    // In a folder, FLAC inputs give FLAC outputs and the others WAV.
    // (in24.wav does not exist: reported, the others rendered)
    const auto batch = render ({ "--in", "in16.flac", "--in", "in24.wav", "--in", "in16.wav", "--out", "folder", "--tail", "0" }, dir);
    // Two of the inputs differ only in their extension. Since each output keeps its kind, neither
    // overwrites the other.
    EXPECT_TRUE (dir.getChildFile ("folder/in16.flac").existsAsFile());
    EXPECT_TRUE (dir.getChildFile ("folder/in16.wav").existsAsFile());
    EXPECT_TRUE (batch.err.contains ("in24.wav")) << batch.err;
}

// The number of threads may change only the time taken. Whole files are compared, headers
// included, between one thread and three.
TEST (Renderer, JobsGiveTheSameBitsAsOneJob)
{
    const auto dir = freshFolder ("jobs");
    // Rates, channel counts, depths and lengths all vary, so a thread meets a different format
    // with nearly every file it takes up.
    inputFolder (dir, { { "a.wav", 48000.0, 0.3, 2, 24, 110.0f },  { "b.wav", 44100.0, 0.2, 1, 16, 330.0f },
                        { "c.flac", 48000.0, 0.25, 2, 16, 55.0f }, { "d.wav", 96000.0, 0.15, 2, 32, 220.0f },
                        { "e.flac", 48000.0, 0.2, 2, 24, 440.0f }, { "f.wav", 48000.0, 0.35, 2, 32, 70.0f } });

    const auto one = render (juce::StringArray { "--in", "in", "--out", "one", "--jobs", "1" } + ringing, dir);
    const auto three = render (juce::StringArray { "--in", "in", "--out", "three", "--jobs", "3" } + ringing, dir);

    for (const auto* run : { &one, &three })
    {
        EXPECT_EQ (run->exitCode, 1) << run->err;
        EXPECT_TRUE (run->err.contains ("broken.wav")) << run->err;
        EXPECT_TRUE (run->out.contains ("6 rendered, 1 failed")) << run->out;
    }
    // The six inputs and broken.wav: the files are counted before it is known which of them can be
    // read.
    EXPECT_TRUE (three.out.contains ("7 files on 3 threads")) << three.out;

    // Summaries in the batch's order whatever finished first.
    EXPECT_LT (three.out.indexOf ("a.wav ->"), three.out.indexOf ("f.wav ->")) << three.out;

    for (const auto* name : { "a.wav", "b.wav", "c.flac", "d.wav", "e.flac", "f.wav" })
    {
        juce::MemoryBlock a, b;
        ASSERT_TRUE (dir.getChildFile ("one").getChildFile (name).loadFileAsData (a)) << name;
        ASSERT_TRUE (dir.getChildFile ("three").getChildFile (name).loadFileAsData (b)) << name;
        EXPECT_TRUE (a == b) << name << " differs between --jobs 1 and --jobs 3";
    }

    // A file in a batch comes out as it does alone, to the bit: the reset
    // before each file leaves nothing of the one before.
    ASSERT_EQ (render (juce::StringArray { "--in", "in/f.wav", "--out", "alone.wav" } + ringing, dir).exitCode, 0);
    juce::MemoryBlock alone, inBatch;
    dir.getChildFile ("alone.wav").loadFileAsData (alone);
    // Taken from the run with one job, where the other files of the folder shared the renderer
    // with f.wav.
    dir.getChildFile ("one/f.wav").loadFileAsData (inBatch);
    EXPECT_TRUE (alone == inBatch);

    // No threads at all is a mistake on the command line, not a request for a default.
    EXPECT_EQ (render ({ "--in", "in", "--out", "x", "--jobs", "0" }, dir).exitCode, 2);
}

/** The built LV2 bundle linked into the private home's ~/.lv2, where JUCE's LV2 hosting looks. */
juce::StringArray lv2()
{
    const auto link = home().getChildFile (".lv2/Vorlane.lv2");
    // The private home is shared between tests, so the link may be there from an earlier call.
    if (! link.isSymbolicLink())
    {
        link.getParentDirectory().createDirectory();
        EXPECT_TRUE (juce::File (VORLANE_LV2_BUNDLE).createSymbolicLink (link, true));
    }
    // The plug-in is chosen by its URI rather than by a path, which is why the bundle must lie
    // where the hosting searches.
    return { "--lv2", VORLANE_LV2_URI };
}

// A file that cannot be read gives an empty block, and two empty blocks are equal. The run that
// made the files therefore has to be checked before they are compared.
juce::MemoryBlock fileBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

TEST (Renderer, Lv2AppliesAndSavesWhatTheVst3Does)
{
    // Each setting rendered through both formats: the same samples, and the same
    // plug-in document in the saved states (each in its host's framing); the LV2's
    // own state restored renders the same again.
    const auto dir = freshFolder ("lv2");
    // A host starts the LV2's ports at the bundle's defaults, the start-up sound of a
    // user's folders with the factory bank: this test runs with such folders.
    const auto lv2Args = lv2();
    // This test moves HOME to a folder of its own, so the link that lv2() made in the shared home
    // would not be found; the bundle is linked a second time here.
    const auto userHome = dir.getChildFile ("home");
    userHome.getChildFile (".lv2").createDirectory();
    ASSERT_TRUE (juce::File (VORLANE_LV2_BUNDLE).createSymbolicLink (userHome.getChildFile (".lv2/Vorlane.lv2"), true));
    // Changes the environment for this test alone. The destructor also runs when an ASSERT leaves
    // the test early, so the tests after it get the old folders back.
    struct Environment
    {
        Environment (const juce::File& home)
        {
            ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
            ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        }
        ~Environment()
        {
            ::setenv ("HOME", oldHome.toRawUTF8(), 1);
            ::setenv ("XDG_CONFIG_HOME", oldConfig.toRawUTF8(), 1);
        }
        // Members are initialised before the constructor's body runs, although they stand below
        // it. The old values are thus read before setenv replaces them.
        const juce::String oldHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        const juce::String oldConfig = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    } environment { userHome };

    const juce::StringArray common { "--seconds", "0.4", "--tail", "0", "--no-preroll" };
    const juce::StringArray table[] = {
        { "--set", "dry_wet=0" },
        { "--set", "drive=100", "--set", "filter_cutoff=200" },
        { "--preset", "Acid Squelch", "--set", "out_gain=-3" },
        { "--set", "lfo_wave=5", "--set", "lfo_sync=0", "--set", "lfo_rate=5", "--set", "filter_cutoff_mod_depth=100", "--seed", "7" },
        // Choices and switches by their value names.
        { "--set", "lfo_wave=SMOOTH RANDOM", "--set", "lfo_synced_rate=1/8", "--set", "filter_post=POST",
          "--set", "filter_cutoff_mod_depth=80", "--set", "drive=50", "--set", "distortion_active=OFF", "--seed", "9" },
        { "--quality", "8", "--render-quality", "16", "--set", "drive=80", "--set", "shape=100" },
    };
    int row = 0;
    for (const auto& settings : table)
    {
        SCOPED_TRACE (settings.joinIntoString (" "));
        // Rows are named by their number, giving files such as 0v.wav and 0l.state. The refusals
        // at the end use 0v.state again, so the first row must have run.
        const auto name = juce::String (row++);
        const auto vst3 = render (common + settings + juce::StringArray { "--out", name + "v.wav", "--save-state", name + "v.state" }, dir);
        const auto lv2Run = render (common + settings + lv2Args + juce::StringArray { "--out", name + "l.wav", "--save-state", name + "l.state" }, dir);
        ASSERT_EQ (vst3.exitCode, 0) << vst3.err;
        ASSERT_EQ (lv2Run.exitCode, 0) << lv2Run.err;

        const auto v = readWav (dir.getChildFile (name + "v.wav")).samples, l = readWav (dir.getChildFile (name + "l.wav")).samples;
        ASSERT_EQ (v.getNumSamples(), l.getNumSamples());
        // A tiny tolerance, unlike the CLAP test, which demands the same bytes.
        EXPECT_LE (maxDifference (v, l), 1e-6f);

        // Each format wraps the document in its own framing, so each needs its own function to
        // take it out. From there on the two can be compared as plain XML.
        const auto vDoc = vorlane::host::pluginDocumentIn (fileBytes (dir.getChildFile (name + "v.state")));
        const auto lDoc = vorlane::host::pluginDocumentInLv2State (fileBytes (dir.getChildFile (name + "l.state")));
        ASSERT_NE (vDoc, nullptr);
        ASSERT_NE (lDoc, nullptr);
        // With --seed the attribute stays in, and both formats must have saved the same number.
        if (! settings.contains ("--seed")) // each instance its own
            for (auto* doc : { vDoc.get(), lDoc.get() })
                doc->removeAttribute ("Random_Seed");
        // Compared as text, so the order of elements and attributes has to agree as well as their
        // values.
        EXPECT_EQ (lDoc->toString(), vDoc->toString());

        // None of the row's settings are given again. Parameters, quality and seed must all come
        // out of the state for the result to equal the first render exactly.
        ASSERT_EQ (render (juce::StringArray { "--seconds", "0.4", "--tail", "0", "--no-preroll", "--state", name + "l.state",
                                               "--out", name + "again.wav" } + lv2Args, dir).exitCode, 0);
        EXPECT_EQ (maxDifference (readWav (dir.getChildFile (name + "again.wav")).samples, l), 0.0f);
    }

    // What it cannot take it refuses, and says why; nothing is printed as set.
    const struct { juce::StringArray args; int code; const char* says; } refused[] = {
        { { "--set", "lfo_wave=2.5" }, 2, "LFO Wave takes 0 to 6, or one of SINE" },
        { { "--set", "filter_post=SIDEWAYS" }, 2, "Filter Pre/Post takes 0 to 1, or one of PRE, POST" },
        { { "--state", "0v.state" }, 1, "not a saved LV2 plug-in state" },
    };
    // The state in the last row is the one the VST3 saved above: a valid state, but in the wrong
    // framing for LV2.
    for (const auto& r : refused)
    {
        const auto run = render (common + lv2Args + r.args + juce::StringArray { "--out", "refused.wav" }, dir);
        EXPECT_EQ (run.exitCode, r.code) << run.err;
        EXPECT_TRUE (run.err.contains (r.says)) << run.err;
        EXPECT_FALSE (run.out.contains ("set:")) << run.out;
    }
}

// A seed fixes the random LFO waves; a state carries the seed with it. Without either, each new
// instance picks its own and two runs differ.
TEST (Renderer, TheSameSeedOrStateGivesTheSameRandomWaves)
{
    const auto dir = freshFolder ("seed");
    // Both files have the same content on purpose: with one seed their outputs must then be equal
    // as well, whichever thread renders them.
    inputFolder (dir, { { "a.wav", 48000.0, 0.3, 2, 24, 110.0f }, { "b.wav", 48000.0, 0.3, 2, 24, 110.0f } });
    // The random wave sweeps a resonant filter at full depth, so that a different seed is bound to
    // change the samples. The input must stay at index 1, where the batch below replaces it.
    const juce::StringArray random { "--in", "in/a.wav", "--tail", "0", "--set", "lfo_wave=5", "--set", "lfo_sync=0",
                                     "--set", "lfo_rate=5", "--set", "filter_cutoff_mod_depth=100",
                                     "--set", "filter_cutoff=400", "--set", "filter_resonance=60" };
    const auto bytes = [&] (const char* file) { return fileBytes (dir.getChildFile (file)); };

    ASSERT_EQ (render (random + juce::StringArray { "--seed", "5", "--out", "s5.wav", "--save-state", "s5.state" }, dir).exitCode, 0);
    ASSERT_EQ (render (random + juce::StringArray { "--seed", "5", "--out", "again.wav" }, dir).exitCode, 0);
    // The seed is not on this command line; it can come only from the state saved by the first
    // run.
    ASSERT_EQ (render (random + juce::StringArray { "--state", "s5.state", "--out", "state.wav" }, dir).exitCode, 0);
    ASSERT_EQ (render (random + juce::StringArray { "--seed", "6", "--out", "s6.wav" }, dir).exitCode, 0);
    ASSERT_EQ (render (random + juce::StringArray { "--out", "own1.wav" }, dir).exitCode, 0);
    ASSERT_EQ (render (random + juce::StringArray { "--out", "own2.wav" }, dir).exitCode, 0);
    EXPECT_TRUE (bytes ("s5.wav") == bytes ("again.wav"));
    EXPECT_TRUE (bytes ("s5.wav") == bytes ("state.wav"));
    EXPECT_FALSE (bytes ("s5.wav") == bytes ("s6.wav"));
    EXPECT_FALSE (bytes ("own1.wav") == bytes ("own2.wav")); // each new instance its own seed

    // A preset and a seed, on two threads: every file the same bits.
    ASSERT_TRUE (dir.getChildFile ("steps.vnpr").replaceWithText (
        "<Vorlane Extended_Sync=\"1\"><PARAM id=\"lfo_wave\" value=\"6\"/><PARAM id=\"filter_cutoff\" value=\"700\"/></Vorlane>"));
    auto batch = random;
    // Turns "in/a.wav" into its folder and keeps all other arguments.
    batch.set (1, "in");
    const auto jobs = render (batch + juce::StringArray { "--preset", "steps.vnpr", "--seed", "9", "--jobs", "2", "--out", "jobs" }, dir);
    EXPECT_TRUE (jobs.out.contains ("2 rendered, 1 failed")) << jobs.out << jobs.err; // and the folder's broken file
    ASSERT_EQ (render (random + juce::StringArray { "--preset", "steps.vnpr", "--seed", "9", "--out", "alone.wav" }, dir).exitCode, 0);
    EXPECT_TRUE (bytes ("jobs/a.wav") == bytes ("jobs/b.wav"));
    EXPECT_TRUE (bytes ("jobs/a.wav") == bytes ("alone.wav"));

    // A seed is a whole number; a fraction is refused, not rounded.
    EXPECT_EQ (render (random + juce::StringArray { "--seed", "1.5", "--out", "x.wav" }, dir).exitCode, 2);
}

// Compares two runs instead of setting one limit, so that what the plug-in itself needs cancels
// out and only growth with the length is left.
TEST (Renderer, MemoryDoesNotGrowWithTheLength)
{
    // The renderer streams: a file 30 times as long needs no more memory
    // (a renderer holding whole files needs about 1.15 MB more per second).
    const auto dir = freshFolder ("memory");
    writeInput (dir.getChildFile ("short.wav"), 48000.0, 3.0, 2, 16, 110.0f);
    writeInput (dir.getChildFile ("long.wav"), 48000.0, 90.0, 2, 16, 110.0f);

    const auto shortRun = render ({ "--in", "short.wav", "--out", "s.wav", "--tail", "0", "--no-preroll" }, dir);
    const auto longRun = render ({ "--in", "long.wav", "--out", "l.wav", "--tail", "0", "--no-preroll" }, dir);
    ASSERT_EQ (shortRun.exitCode, 0) << shortRun.err;
    ASSERT_EQ (longRun.exitCode, 0) << longRun.err;
    // Makes sure that all 4320000 frames were rendered; stopping early would also save memory.
    // Loading them here does not count, since the peak is the child process's own.
    EXPECT_EQ (readWav (dir.getChildFile ("l.wav")).samples.getNumSamples(), 90 * 48000);
    // The long file lasts 87 s more, which at 1.15 MB per second would add about 100 MB. The limit
    // of 16 MB lies far below that and still allows for chance variation.
    EXPECT_LT (longRun.peakKilobytes - shortRun.peakKilobytes, 16 * 1024)
        << "peak " << shortRun.peakKilobytes << " kB for 3 s, " << longRun.peakKilobytes << " kB for 90 s";
}

TEST (Renderer, OneHourAt96kHzInBoundedMemory)
{
    // Writes and renders two 2 GB files: run on demand only
    // (VORLANE_RENDER_LARGE=1 ctest -R render.cli --output-on-failure).
    if (juce::SystemStats::getEnvironmentVariable ("VORLANE_RENDER_LARGE", {}) != "1")
        GTEST_SKIP() << "set VORLANE_RENDER_LARGE=1 to run";

    const auto dir = freshFolder ("hour");
    const double rate = 96000.0;
    // 360 blocks of 10 s make 3600 s.
    const int blockSeconds = 10, blocks = 360;
    {
        juce::AudioBuffer<float> block (2, (int) rate * blockSeconds);
        // The tones are 110 and 165 Hz, which complete 1100 and 1650 whole cycles in 10 s. The
        // same block can therefore be written again and again without a step at the joins.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (c, i, (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * (110.0 + 55.0 * c) * i / rate)));
        vorlane::host::AudioFileSink sink (dir.getChildFile ("hour.wav"), vorlane::host::AudioFileSink::Kind::wav, rate, 2, 24);
        for (int k = 0; k < blocks; ++k)
            ASSERT_TRUE (sink.write (block, 0, block.getNumSamples()));
        // The file has to be completed before the renderer opens it. The braces also free the sink
        // and the large block at this point.
        ASSERT_TRUE (sink.finish());
    }

    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto run = render (juce::StringArray { "--in", "hour.wav", "--out", "wet.wav", "--tail", "0" } + ringing, dir);
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) * 0.001;
    ASSERT_EQ (run.exitCode, 0) << run.err;

    std::unique_ptr<vorlane::host::AudioFileSource> out;
    juce::String error;
    // Opened for its length only. readWav would load the whole hour as floats: 345600000 frames of
    // 2 channels at 4 bytes, nearly 2.8 GB.
    out = vorlane::host::AudioFileSource::open (dir.getChildFile ("wet.wav"), error);
    ASSERT_NE (out, nullptr) << error;
    EXPECT_EQ (out->getLengthInSamples(), (juce::int64) rate * blockSeconds * blocks);
    EXPECT_LT (run.peakKilobytes, 100 * 1024);
    std::cout << "one hour at 96 kHz, 24-bit stereo: peak resident " << run.peakKilobytes / 1024 << " MB, "
              << juce::roundToInt (seconds) << " s\n" << run.out;
    // Reached only if no ASSERT has ended the test before; after such a failure the large files
    // stay on disk.
    dir.deleteRecursively();
}

} // namespace

#ifdef VORLANE_CLAP_FILE
// Stricter than the LV2 test: the files must match byte for byte, and the printed reports line by
// line once the format and file names are made equal.
TEST (Renderer, ClapRendersAndSavesWhatTheVst3Does)
{
    // Each setting rendered through both formats, pre-roll and all: the same
    // bits, and the same plug-in document in the saved states (the CLAP's is
    // the plug-in's own framed document); the CLAP's state restored renders the
    // same again, on two threads too. The listing shows the same rows.
    const auto dir = freshFolder ("clap");
    inputFolder (dir, { { "a.wav", 44100.0, 0.3, 2, 24, 110.0f }, { "b.wav", 48000.0, 0.2, 1, 16, 220.0f } });
    // A legacy preset: synced rate 5 is "1/2" in the old list.
    dir.getChildFile ("sweep.vnpr").replaceWithText ("<Vorlane><PARAM id=\"filter_cutoff\" value=\"600\"/><PARAM id=\"lfo_sync\" value=\"1\"/>"
                                                     "<PARAM id=\"lfo_synced_rate\" value=\"5\"/><PARAM id=\"drive\" value=\"35\"/></Vorlane>");
    // These follow the --plugin that render() always adds, so --clap has to take precedence over
    // it.
    const juce::StringArray clap { "--clap", VORLANE_CLAP_FILE };
    const juce::StringArray common { "--seconds", "0.4" };
    const juce::StringArray table[] = {
        { "--set", "dry_wet=0" },
        ringing,
        { "--preset", "sweep.vnpr", "--set", "out_gain=-3", "--block", "100" },
        { "--set", "lfo_wave=5", "--set", "lfo_sync=0", "--set", "lfo_rate=5", "--set", "filter_cutoff_mod_depth=100", "--seed", "7" },
        { "--quality", "8", "--render-quality", "16", "--set", "drive=80", "--set", "shape=100", "--no-preroll" },
        { "--set", "lfo_wave=SQUARE", "--set", "lfo_synced_rate=1/16", "--set", "notch_gain=-INF", "--tail", "0.5" },
    };
    int row = 0;
    for (const auto& settings : table)
    {
        SCOPED_TRACE (settings.joinIntoString (" "));
        const auto name = juce::String (row++);
        const auto vst3 = render (common + settings + juce::StringArray { "--out", name + "v.wav", "--save-state", name + "v.state" }, dir);
        const auto clapRun = render (common + settings + clap + juce::StringArray { "--out", name + "c.wav", "--save-state", name + "c.state" }, dir);
        ASSERT_EQ (vst3.exitCode, 0) << vst3.err;
        ASSERT_EQ (clapRun.exitCode, 0) << clapRun.err;
        // Turns the CLAP run's report into the VST3's by replacing the two texts that must differ.
        // Everything from the last "peak" on is left out of the comparison.
        EXPECT_EQ (clapRun.out.replace ("(CLAP)", "(VST3)").replace (name + "c.wav", name + "v.wav").upToLastOccurrenceOf ("peak", false, false),
                   vst3.out.upToLastOccurrenceOf ("peak", false, false));
        EXPECT_TRUE (fileBytes (dir.getChildFile (name + "v.wav")) == fileBytes (dir.getChildFile (name + "c.wav")));

        const auto vDoc = vorlane::host::pluginDocumentIn (fileBytes (dir.getChildFile (name + "v.state")));
        const auto cDoc = vorlane::host::pluginDocumentInClapState (fileBytes (dir.getChildFile (name + "c.state")));
        ASSERT_NE (vDoc, nullptr);
        ASSERT_NE (cDoc, nullptr);
        if (! settings.contains ("--seed")) // each instance its own
            for (auto* doc : { vDoc.get(), cDoc.get() })
                doc->removeAttribute ("Random_Seed");
        EXPECT_EQ (cDoc->toString(), vDoc->toString());

        // Block size, pre-roll and tail belong to the run and not to the plug-in's state, so a row
        // that used them needs them again here. The values are repeated by hand: a new row with
        // another block size or tail must be added to these lines.
        ASSERT_EQ (render (common + clap + juce::StringArray { "--state", name + "c.state", "--out", name + "again.wav" }
                               + (settings.contains ("--block") ? juce::StringArray { "--block", "100" } : juce::StringArray())
                               + (settings.contains ("--no-preroll") ? juce::StringArray { "--no-preroll" } : juce::StringArray())
                               + (settings.contains ("--tail") ? juce::StringArray { "--tail", "0.5" } : juce::StringArray()), dir).exitCode, 0);
        EXPECT_TRUE (fileBytes (dir.getChildFile (name + "again.wav")) == fileBytes (dir.getChildFile (name + "c.wav")));
    }

    // A batch of files on two threads, one instance each.
    for (const auto& [args, format] : { std::pair { juce::StringArray(), "v" }, std::pair { clap, "c" } })
    {
        // Restores row 1, the ringing settings, from the state each format saved for itself. A
        // change in the table's order changes what this batch plays.
        const auto run = render (juce::StringArray { "--in", "in", "--jobs", "2", "--state", juce::String ("1") + format + ".state",
                                                     "--out", juce::String (format) + "jobs" } + args, dir);
        EXPECT_TRUE (run.out.contains ("2 rendered, 1 failed")) << run.out << run.err;
    }
    for (const char* file : { "a.wav", "b.wav" })
        EXPECT_TRUE (fileBytes (dir.getChildFile ("vjobs").getChildFile (file)) == fileBytes (dir.getChildFile ("cjobs").getChildFile (file)))
            << file;

    const auto vList = render ({ "--list" }, dir), cList = render (clap + juce::StringArray { "--list" }, dir);
    ASSERT_EQ (cList.exitCode, 0) << cList.err;
    const auto cRows = juce::StringArray::fromLines (cList.out.trimEnd());
    auto vRows = juce::StringArray::fromLines (vList.out.trimEnd());
    // The second argument is a count, larger than what is left; JUCE stops at the end of the
    // array.
    vRows.removeRange (cRows.size(), vRows.size()); // the VST3 lists JUCE's MIDI controllers after these
    // A heading and the 21 parameters counted in the preset test make 22 rows, so at least one
    // more must be listed. This also keeps two nearly empty lists from passing as equal.
    EXPECT_GT (cRows.size(), 22);
    EXPECT_EQ (cRows.joinIntoString ("\n"), vRows.joinIntoString ("\n"));

    // What it cannot take it refuses, and says why; nothing is printed as set.
    const struct { juce::StringArray args; int code; const char* says; } refused[] = {
        { { "--state", "0v.state" }, 1, "not a saved CLAP plug-in state (a VST3 one?" },
        { { "--set", "drive=200" }, 2, "Drive takes 0 to 100 %" },
        { { "--clap", "missing.clap" }, 1, "cannot open" },
        { { "--clap", "in/a.wav" }, 2, "give the path of a .clap file" },
    };
    for (const auto& r : refused)
    {
        // In the last two cases --clap appears twice and the later one has to count. A .clap file
        // that does not exist is a failure to open (1), while an existing file of another kind is
        // a wrong argument (2).
        const auto run = render (common + clap + r.args + juce::StringArray { "--out", "refused.wav" }, dir);
        EXPECT_EQ (run.exitCode, r.code) << run.err;
        EXPECT_TRUE (run.err.contains (r.says)) << run.err;
        EXPECT_FALSE (run.out.contains ("set:")) << run.out;
    }
}
#endif
