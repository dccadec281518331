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
}

RenderedFile renderFromSettledState (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                     double sampleRate, int blockSize, int prerollSamples,
                                     const TailSettings& tail, const Progress& progress)
{
    const int channels = juce::jmax (2, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    const int n = input.getNumSamples();
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    RenderedFile result;

    const auto process = [&] (int len)
    {
        midi.clear();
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

    plugin.reset();
    result.processSeconds = 0.0;

    // The plug-in's latency is rendered on and cut from the front, as a host
    // compensates it in a bounce: the output lines up with the input.
    const int latency = juce::jmax (0, plugin.getLatencySamples());
    const int limit = latency + n + (int) std::llround ((tail.automatic ? TailSettings::maxAutomaticSeconds : tail.seconds) * sampleRate);
    const int quietNeeded = juce::jmax (1, (int) std::llround (TailSettings::quietSeconds * sampleRate));
    const auto quiet = (float) TailSettings::quietLevel;

    result.output.setSize (2, limit);
    int end = limit;
    int quietRun = 0;

    for (int start = 0; start < end; start += blockSize)
    {
        const int len = juce::jmin (blockSize, limit - start);
        block.setSize (channels, len, false, false, true);
        block.clear();

        const int fromInput = juce::jlimit (0, len, n - start);  // (zero past the input)
        for (int c = 0; c < 2 && fromInput > 0; ++c)
            block.copyFrom (c, 0, input, juce::jmin (c, input.getNumChannels() - 1), start, fromInput);

        process (len);

        for (int c = 0; c < 2; ++c)
            result.output.copyFrom (c, start, block, c, 0, len);

        if (tail.automatic)
        {
            const float* l = block.getReadPointer (0);
            const float* r = block.getReadPointer (1);
            for (int i = 0; i < len; ++i)
            {
                const bool isQuiet = std::abs (l[i]) < quiet && std::abs (r[i]) < quiet;
                quietRun = isQuiet ? quietRun + 1 : 0;

                const int produced = start + i + 1;
                if (produced >= n + latency && (quietRun >= quietNeeded || quietRun == produced))
                {
                    end = produced;
                    break;
                }
            }
        }

        if (progress)
            progress (juce::jmin (start + len, end), n, start + len > n);
    }

    result.tailCapped = tail.automatic && end == limit && quietRun < quietNeeded && limit > n + latency;
    if (latency > 0)
        for (int c = 0; c < 2; ++c)
            std::memmove (result.output.getWritePointer (c), result.output.getReadPointer (c) + latency,
                          sizeof (float) * (size_t) juce::jmax (0, end - latency));
    end = juce::jmax (0, end - latency);
    result.output.setSize (2, end, true);
    result.tailSamples = end - n;
    return result;
}

} // namespace vorlane::host
