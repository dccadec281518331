/*
 * Renders one job from start to end: takes an audio file, or a generated demo signal when the job
 * has no input, gets an instance for its sample rate, and streams blocks through
 * renderFromSettledState into an AudioFileSink. The input and output callbacks work on the local
 * state of renderJob, such as the read position and the input peak. Progress leaves through
 * atomics while the render runs; the result goes into the Outcome. An early return on failure
 * leaves outcome.rendered false and adds the reason to outcome.errors.
 */
#include "FileRender.h"

#include "PluginHost.h"

namespace vorlane::render
{

using namespace vorlane::host;

namespace
{

// A gain of 0.5 gives "-6.0". Zero is handled apart because gainToDecibels would return its finite
// floor for it.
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
    // An 8-bit input gives 16, a 20-bit one 24 and a floating-point one 32, which becomes 24 for
    // FLAC.
    const int bits = (f.floatingPoint || f.bitsPerSample > 24) ? 32 : f.bitsPerSample > 16 ? 24 : 16;
    return kind == AudioFileSink::Kind::flac ? juce::jmin (bits, 24) : bits;
}

} // namespace

// Returns only when the operation has run, whichever thread calls it. A worker must not hold a
// lock that the message thread may need, or both would wait for ever.
void onMessageThread (const std::function<void()>& operation)
{
    auto* mm = juce::MessageManager::getInstance();
    if (mm->isThisTheMessageThread())
    {
        operation();
        return;
    }
    // The call blocks until the function has run, so a pointer to the caller's operation stays
    // valid throughout. The const_cast only fits the void* parameter; the lambda casts back to
    // const.
    mm->callFunctionOnMessageThread ([] (void* f) -> void*
                                     {
                                         (*static_cast<const std::function<void()>*> (f))();
                                         return nullptr;
                                     },
                                     const_cast<std::function<void()>*> (&operation));
}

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
        // Described as 32-bit float, so without a given bit depth bitsFor makes the demo a float
        // WAV or a 24-bit FLAC.
        format = { s.demoRate, 32, true };
    }
    else
    {
        name = job.input.getFileName();
        // A source that is already open is moved out of the job, so the job no longer holds it
        // afterwards. Otherwise the file is opened here, and error says why if that fails.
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

    // The same test as in preparePlugin, made here first so that an instance already prepared for
    // this rate and block size skips the trip to the message thread.
    if (plugin.getSampleRate() != rate || plugin.getBlockSize() != s.blockSize)
        onMessageThread ([&] { preparePlugin (plugin, rate, s.blockSize); }); // (a round trip costs about a millisecond)

    // Given seconds count from 0 up, so an explicit 0 means no preroll; the default of -1 asks for
    // the length at which the smoothing has settled.
    const int prerollSamples = ! s.preroll ? 0
                             : s.prerollSeconds >= 0.0 ? (int) std::llround (s.prerollSeconds * rate)
                                                       : settleSamples (rate, s.blockSize);

    // Created only once the source and the instance are there, so a failure of either never gets
    // as far as the output file.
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

    // Called in order with len at most the block size. The demo lies whole in memory and is read
    // at position; a file's samples arrive in scratch and are read from 0.
    const auto input = [&] (juce::AudioBuffer<float>& block, int len)
    {
        const juce::AudioBuffer<float>* from = &demo;
        int offset = (int) position;
        if (source != nullptr)
        {
            // A short read counts as a failure: the expression sets readFailed and returns false,
            // which stops the render.
            if (source->read (scratch, len) != len)
                return ! (readFailed = true);
            from = &scratch;
            offset = 0;
        }
        // The peak covers every input channel, including those past the second, which are not
        // rendered.
        for (int c = 0; c < from->getNumChannels(); ++c)
            inputPeak = juce::jmax (inputPeak, from->getMagnitude (c, offset, len));
        // A mono input goes to both channels: for c = 1 the source channel is min (1, 0) = 0.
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
    // At least 1, so that an empty input still gives a usable divisor for the share done.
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
    // Adds this file's audio to the running total, including the part a failed render got through:
    // 96000 samples at 48000 Hz add 2000000. Clearing done afterwards keeps that audio from
    // staying in both counts.
    audioMicroseconds += (int64) (1.0e6 * (double) progress.done.load() / rate);
    progress.done = 0;

    // finish() runs only after a successful render. If it fails, readFailed is still false, so the
    // message names the output.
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

    // A quiet run has no summary line, so its warnings go into errors. Entries there therefore do
    // not mean that the file failed; rendered tells that.
    if (s.quiet)
    {
        for (const auto& w : warnings)
            outcome.errors.add ("warning: " + name + ": " + w);
        return;
    }

    // The speed compares the output's length with the time spent in the plug-in alone, without
    // file access: 10 s rendered in 0.05 s print as 200x. A measured time of zero prints 0x.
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

} // namespace vorlane::render
