#pragma once

#include "AudioFileSource.h"

#include <optional>
#include <vector>

namespace vorlane::host
{

/** An audio file written in blocks, under a temporary name beside the target
    and moved into place by finish(), so the target appears only complete.
    WAV (16 or 24-bit integer, 32-bit float; RF64 past 4 GB) or FLAC (16 or
    24-bit). Integer samples are rounded to the nearest step (1/32768 at 16
    bits) without dither and clip at full scale; non-finite samples write 0. */
class AudioFileSink
{
public:
    enum class Kind { wav, flac };

    /** The kind a file name asks for by its extension (.wav, .flac); none for others. */
    static std::optional<Kind> kindFor (const juce::File& file);
    /** Whether the kind stores this sample format (16, 24, or 32 for float). */
    static bool holds (Kind kind, int bitsPerSample);

    AudioFileSink (const juce::File& target, Kind kind, double sampleRate, int channels, int bitsPerSample);
    ~AudioFileSink();

    bool isOpen() const noexcept { return writer != nullptr; }

    /** Appends samples [start, start + n) of the buffer's first channels. */
    bool write (const juce::AudioBuffer<float>& buffer, int start, int n);

    /** Completes the file and moves it into place. Without it (an error, a
        crash) the target is left as it was. */
    bool finish();

    /** Samples (of all channels) that were beyond full scale in an integer format. */
    juce::int64 getClippedSamples() const noexcept { return clipped; }

private:
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    int channels = 0, bits = 32;
    juce::int64 clipped = 0;
    std::vector<int> storage;
};

} // namespace vorlane::host
