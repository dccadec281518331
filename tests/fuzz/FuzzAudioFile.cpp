// The renderer's audio-file reading: the header checks, then JUCE's WAV,
// AIFF and FLAC readers behind them, read block by block as the renderer
// reads. A header never makes the reader announce more audio than the bytes
// can hold (FLAC aside: its frames are counted by decoding them).
#include "AudioFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
void require (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "fuzz invariant broken: %s\n", what);
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace vorlane::host;
    juce::String error;
    const auto source = AudioFileSource::open (std::make_unique<juce::MemoryInputStream> (data, size, false), "input", error);

    if (source == nullptr)
    {
        require (error.isNotEmpty(), "a refusal says why");
        return 0;
    }

    const auto format = source->getFormat();
    require (source->getNumChannels() >= 1 && source->getNumChannels() <= maxInputChannels, "a usable channel count");
    require (format.sampleRate >= 8000.0 && format.sampleRate <= 768000.0, "a usable sample rate");
    require (source->getLengthInSamples() > 0, "some audio");
    if (! source->isFlac())
        require (source->getLengthInSamples() * source->getNumChannels() * (format.bitsPerSample / 8) <= (juce::int64) size,
                 "no more audio than the bytes hold");

    // Every block, up to a bound (a few bytes of FLAC can hold minutes of silence).
    constexpr juce::int64 readAtMost = 1 << 20;
    juce::AudioBuffer<float> block (source->getNumChannels(), 4096);
    juce::int64 total = 0;
    for (int n; total < readAtMost && (n = source->read (block, block.getNumSamples())) != 0; total += n)
    {
        require (n > 0, "the bytes read");
        for (int c = 0; c < block.getNumChannels(); ++c)
            for (int i = 0; i < n; ++i)
                require (std::isfinite (block.getSample (c, i)), "finite samples");
    }
    require (total == juce::jmin (readAtMost, source->getLengthInSamples()), "as many frames as announced");
    return 0;
}
