#include "AudioFileSink.h"

#include <cmath>

namespace vorlane::host
{

std::optional<AudioFileSink::Kind> AudioFileSink::kindFor (const juce::File& file)
{
    if (file.hasFileExtension ("wav"))
        return Kind::wav;
   #if JUCE_USE_FLAC
    if (file.hasFileExtension ("flac"))
        return Kind::flac;
   #endif
    return {};
}

bool AudioFileSink::holds (Kind kind, int bitsPerSample)
{
    return bitsPerSample == 16 || bitsPerSample == 24 || (bitsPerSample == 32 && kind == Kind::wav);
}

AudioFileSink::AudioFileSink (const juce::File& target, Kind kind, double sampleRate, int channelsToUse, int bitsPerSample)
    : channels (channelsToUse), bits (bitsPerSample)
{
    // (Workers may create the same folder at once: what counts is that it is there.)
    target.getParentDirectory().createDirectory();
    if (! holds (kind, bitsPerSample) || channels < 1 || channels > maxInputChannels
        || ! target.getParentDirectory().isDirectory())
        return;

    temporary = std::make_unique<juce::TemporaryFile> (target);
    std::unique_ptr<juce::OutputStream> stream (temporary->getFile().createOutputStream());
    if (stream == nullptr)
        return;

    std::unique_ptr<juce::AudioFormat> format;
    if (kind == Kind::wav)
        format = std::make_unique<juce::WavAudioFormat>();
   #if JUCE_USE_FLAC
    else
        format = std::make_unique<juce::FlacAudioFormat>();
   #endif
    if (format == nullptr)
        return;

    writer.reset (format->createWriterFor (stream.get(), sampleRate, (unsigned int) channels, bitsPerSample, {}, 0));
    if (writer != nullptr)
        stream.release();
}

AudioFileSink::~AudioFileSink() = default;

bool AudioFileSink::write (const juce::AudioBuffer<float>& buffer, int start, int n)
{
    if (writer == nullptr)
        return false;

    if (bits == 32)
    {
        const float* pointers[maxInputChannels] = {};
        for (int c = 0; c < channels; ++c)
            pointers[c] = buffer.getReadPointer (c, start);
        return writer->writeFromFloatArrays (pointers, channels, n);
    }

    // JUCE's own float-to-integer path rounds down (an error of up to a
    // whole step, and half a step of DC); here each sample is rounded to
    // the nearest step and clipped at full scale, then handed over as
    // 32-bit integers, which the writer shortens exactly.
    const double scale = std::ldexp (1.0, bits - 1);
    const int shift = 32 - bits;
    constexpr int chunk = 4096;
    storage.resize ((size_t) (chunk * channels));
    const int* pointers[maxInputChannels + 1] = {};

    for (int done = 0; done < n; done += chunk)
    {
        const int len = juce::jmin (chunk, n - done);
        for (int c = 0; c < channels; ++c)
        {
            const float* in = buffer.getReadPointer (c, start + done);
            int* out = storage.data() + c * chunk;
            for (int i = 0; i < len; ++i)
            {
                const double x = std::isfinite (in[i]) ? std::round ((double) in[i] * scale) : 0.0;
                clipped += (x > scale - 1.0 || x < -scale) ? 1 : 0;
                const double q = juce::jlimit (-scale, scale - 1.0, x);
                out[i] = (int) ((juce::uint32) (juce::int32) q << shift);
            }
            pointers[c] = out;
        }
        if (! writer->write (pointers, len))
            return false;
    }
    return true;
}

bool AudioFileSink::finish()
{
    if (writer == nullptr)
        return false;

    writer.reset(); // completes the header
    return temporary->overwriteTargetFileWithTemporary();
}

} // namespace vorlane::host
