/*
 * Runs a plug-in offline over one input, pulling blocks from one callback and pushing them to
 * another. A render plays silence until the smoothing has settled, resets the plug-in, then feeds
 * the input and a silent tail, cutting the latency from the front. The plug-in must already be
 * prepared for the same rate and block size, which preparePlugin does; settleSamples gives a
 * fitting preroll length.
 */
#include "OfflineRender.h"

#include <cmath>
#include <cstring>

namespace vorlane::host
{

int settleSamples (double sampleRate, int blockSize)
{
    const int rampLength = juce::jmax (1, (int) (sampleRate * smoothingSeconds));
    const int block = juce::jmax (1, blockSize);

    // A block at least as long as the ramp completes it.
    if (block >= rampLength)
        return 2 * block;

    // At 48000 Hz the ramp is 4800 samples, so a block of 512 leaves 0.8933 of the distance. 123
    // blocks bring that below 1e-6, and one more makes 124 * 512 = 63488 samples. The early return
    // above keeps the logarithm's argument above zero.
    const double leftPerBlock = 1.0 - (double) block / (double) rampLength;
    const auto blocks = (int) std::ceil (std::log (1e-6) / std::log (leftPerBlock));
    return (blocks + 1) * block;
}

void preparePlugin (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize)
{
    if (plugin.getSampleRate() == sampleRate && plugin.getBlockSize() == blockSize)
        return;

    plugin.releaseResources();
    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);
    // Must follow the prepare, so that the latency is known when the render asks for it.
    handOverToLv2 (plugin);
}

bool isLv2 (const juce::AudioPluginInstance& plugin)
{
    return plugin.getPluginDescription().pluginFormatName == "LV2";
}

void handOverToLv2 (juce::AudioPluginInstance& plugin)
{
    if (! isLv2 (plugin))
        return;

    const int channels = juce::jmax (2, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> empty (channels, 0);
    juce::MidiBuffer midi;
    plugin.processBlock (empty, midi);
}

bool renderFromSettledState (juce::AudioPluginInstance& plugin, juce::int64 inputSamples, const InputBlocks& input,
                             const OutputBlocks& output, double sampleRate, int blockSize, int prerollSamples,
                             const TailSettings& tail, RenderedFile& result, const Progress& progress)
{
    using juce::int64;
    // At least two channels even for a mono plug-in, because the callbacks and the quiet test use
    // channels 0 and 1.
    const int channels = juce::jmax (2, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    const int64 n = inputSamples;
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    result = {};

    const auto process = [&] (int len)
    {
        midi.clear();
        // Both callers have already set this length, so the samples they filled in stay. A
        // different length here could lose them, as the contents are not asked to be kept.
        block.setSize (channels, len, false, false, true);
        const auto t0 = juce::Time::getHighResolutionTicks();
        plugin.processBlock (block, midi);
        result.processSeconds += juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - t0);
    };

    for (int done = 0; done < prerollSamples; done += blockSize)
    {
        const int len = juce::jmin (blockSize, prerollSamples - done);
        block.setSize (channels, len, false, false, true);
        block.clear();
        process (len);
    }

    // Clears what the preroll left in the plug-in; its processing time is dropped too, so the
    // reported speed covers the real render only.
    plugin.reset();
    result.processSeconds = 0.0;

    // The plug-in's latency is rendered on and cut from the front, as a host
    // compensates it in a bounce: the output lines up with the input.
    const int latency = juce::jmax (0, plugin.getLatencySamples());
    const int64 limit = latency + n + (int64) std::llround ((tail.automatic ? TailSettings::maxAutomaticSeconds : tail.seconds) * sampleRate);
    const int64 quietNeeded = juce::jmax ((int64) 1, (int64) std::llround (TailSettings::quietSeconds * sampleRate));
    const auto quiet = (float) TailSettings::quietLevel;

    int64 end = limit;
    int64 quietRun = 0;

    for (int64 start = 0; start < end; start += blockSize)
    {
        const int len = (int) juce::jmin ((int64) blockSize, limit - start);
        block.setSize (channels, len, false, false, true);
        block.clear();

        // With n = 1000 and blocks of 512, the second block takes 488 samples and the third none;
        // the clear above makes the rest silence.
        const int fromInput = (int) juce::jlimit ((int64) 0, (int64) len, n - start);  // (zero past the input)
        if (fromInput > 0 && ! input (block, fromInput))
            return false;

        process (len);

        int kept = len;
        if (tail.automatic)
        {
            const float* l = block.getReadPointer (0);
            const float* r = block.getReadPointer (1);
            for (int i = 0; i < len; ++i)
            {
                const bool isQuiet = std::abs (l[i]) < quiet && std::abs (r[i]) < quiet;
                quietRun = isQuiet ? quietRun + 1 : 0;

                const int64 produced = start + i + 1;
                // Never stops before the whole input has come out past the latency. After that it
                // takes 0.1 s of quiet, 4800 samples at 48000 Hz, or output that was quiet from
                // the first sample, which needs no wait.
                if (produced >= n + latency && (quietRun >= quietNeeded || quietRun == produced))
                {
                    end = produced;
                    kept = i + 1;
                    break;
                }
            }
        }

        // What lies before the latency is dropped.
        const int skip = (int) juce::jlimit ((int64) 0, (int64) kept, (int64) latency - start);
        // With a latency of 700 and blocks of 512, the first block is dropped whole and the second
        // loses its first 188 samples.
        if (kept > skip)
        {
            for (int c = 0; c < 2; ++c)
                result.outputPeak = juce::jmax (result.outputPeak, block.getMagnitude (c, skip, kept - skip));
            if (! output (block, skip, kept - skip))
                return false;
        }

        if (progress)
            progress (juce::jmin (start + len, end), n, start + len > n);
    }

    result.tailCapped = tail.automatic && end == limit && quietRun < quietNeeded && limit > n + latency;
    result.outputSamples = juce::jmax ((int64) 0, end - latency);
    result.tailSamples = result.outputSamples - n;
    return true;
}

} // namespace vorlane::host
