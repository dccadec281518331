/*
 * Opens WAV, AIFF or FLAC data and hands it out as blocks of float samples. open() chooses a
 * layout check by the first bytes, then lets a JUCE reader see only a SplicedStream, which joins
 * the header from that check to the audio bytes of the original stream. What the reader reports is
 * checked again before a source is returned. read() and getFormat() rely on that and use the
 * reader without testing it for null. Each read() continues where the last successful one ended.
 */
#include "AudioFileSource.h"

#include "AudioHeaders.h"
#include "FlacHeader.h"

#include <cmath>
#include <cstring>

namespace vorlane::host
{

// The header checks, by their short names.
using namespace headers;

namespace
{
    /** A header in memory followed by a window of another stream: the file as
        its reader is to see it. */
    class SplicedStream final : public juce::InputStream
    {
    public:
        // With a 44-byte header and 1000 audio bytes from offset 200, total is 1044 and position
        // 44 maps to source byte 200.
        SplicedStream (juce::MemoryBlock headerToUse, std::unique_ptr<juce::InputStream> sourceToUse, int64 from, int64 bytes)
            : header (std::move (headerToUse)), source (std::move (sourceToUse)), windowStart (from),
              total ((int64) header.getSize() + bytes)
        {
        }

        int64 getTotalLength() override { return total; }
        bool isExhausted() override { return position >= total; }
        int64 getPosition() override { return position; }

        bool setPosition (int64 newPosition) override
        {
            position = juce::jlimit ((int64) 0, total, newPosition);
            return true;
        }

        // A read may cross the seam: at position 40, with a 44-byte header, 10 bytes are 4 from
        // the header and 6 from the source. A failing source gives a short count, and position
        // moves only by what was delivered.
        int read (void* dest, int bytes) override
        {
            auto* out = static_cast<char*> (dest);
            int done = 0;
            const auto headerSize = (int64) header.getSize();

            if (bytes > 0 && position < headerSize)
            {
                const int n = (int) juce::jmin ((int64) bytes, headerSize - position);
                std::memcpy (out, static_cast<const char*> (header.getData()) + position, (size_t) n);
                position += n;
                done += n;
            }

            if (done < bytes && position < total)
            {
                // Stops at the window's end, so whatever follows the audio in the source stays out
                // of reach.
                const int wanted = (int) juce::jmin ((int64) (bytes - done), total - position);
                if (! source->setPosition (windowStart + position - headerSize))
                    return done;
                const int got = source->read (out + done, wanted);
                if (got > 0)
                {
                    position += got;
                    done += got;
                }
            }

            return done;
        }

    private:
        juce::MemoryBlock header;
        std::unique_ptr<juce::InputStream> source;
        int64 windowStart, total, position = 0;
    };
} // namespace

// Takes over the stream. Every failure here returns null with the reason in error; on success
// error is left untouched.
std::unique_ptr<AudioFileSource> AudioFileSource::open (std::unique_ptr<juce::InputStream> stream, const juce::String& name,
                                                        juce::String& error)
{
    const auto refuse = [&] (const juce::String& why)
    {
        error = "cannot read " + name + ": " + why;
        return nullptr;
    };

    if (stream == nullptr)
        return refuse ("cannot open the file");

    const int64 size = stream->getTotalLength();
    uint8 magic[12] = {};
    if (size < 12 || ! readAt (*stream, 0, magic, 12))
        return refuse ("not a WAV, AIFF or FLAC file");

    std::optional<Layout> layout;
    juce::String why;
    int64 flacClaim = 0;
    double flacRate = 0.0;
    std::unique_ptr<juce::AudioFormat> format;

    if (is (magic, "RIFF") || is (magic, "RF64"))
    {
        layout = wavLayout (*stream, size, why);
        format = std::make_unique<juce::WavAudioFormat>();
    }
    else if (is (magic, "FORM"))
    {
        layout = aiffLayout (*stream, size, why);
        format = std::make_unique<juce::AiffAudioFormat>();
    }
    else if (is (magic, "fLaC") || std::memcmp (magic, "ID3", 3) == 0)
    {
       #if JUCE_USE_FLAC
        // An ID3 tag may precede the FLAC marker, hence the two accepted beginnings. flacClaim and
        // flacRate are kept for the length comparison further down.
        layout = flacLayout (*stream, size, flacClaim, flacRate, why);
        format = std::make_unique<juce::FlacAudioFormat>();
       #else
        return refuse ("FLAC is not supported by this build");
       #endif
    }
    else
    {
        return refuse ("not a WAV, AIFF or FLAC file");
    }

    if (! layout.has_value())
        return refuse (why.isNotEmpty() ? why : juce::String ("damaged"));

    const bool flac = layout->kind == "FLAC";
    auto spliced = std::make_unique<SplicedStream> (layout->header, std::move (stream), layout->audioStart, layout->audioBytes);
    // The reader takes ownership of the released stream; true makes JUCE delete it if no reader
    // can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (spliced.release(), true));

    if (reader == nullptr)
        return refuse ("damaged " + layout->kind + " header");

    // The reader's own view, checked once more (FLAC holds any width from 4
    // to 32 bits; the decoder widens it).
    why = checkFormat ((int) reader->numChannels, reader->sampleRate, flac ? 32 : (int) reader->bitsPerSample,
                       reader->usesFloatingPointData);
    if (why.isNotEmpty())
        return refuse (why);

    if (reader->lengthInSamples <= 0)
        return refuse ("no audio");

    std::unique_ptr<AudioFileSource> source (new AudioFileSource());
    source->length = reader->lengthInSamples;
    source->flac = flac;
    source->warnings = layout->warnings;
    // A claim of 0 counts as none. A mismatch is only a warning: with 1000 samples claimed and 900
    // in the reader, the source opens with length 900.
    if (flac && flacClaim > 0 && flacClaim != source->length)
    {
        layout->warnings.add (claimedVersusHeld (flacClaim, source->length, flacRate));
        source->warnings = layout->warnings;
    }
    source->reader = std::move (reader);
    return source;
}

std::unique_ptr<AudioFileSource> AudioFileSource::open (const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "no such file " + file.getFullPathName();
        return nullptr;
    }

    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (! stream->openedOk())
    {
        error = "cannot open " + file.getFullPathName();
        return nullptr;
    }

    return open (std::move (stream), file.getFullPathName(), error);
}

AudioFileSource::~AudioFileSource() = default;

AudioFileFormat AudioFileSource::getFormat() const noexcept
{
    return { reader->sampleRate, (int) reader->bitsPerSample, reader->usesFloatingPointData };
}

// Returns the samples read per channel, 0 at the end, and -1 when the reader fails, which leaves
// position where it was. With length 1000 and position 900, a request for 512 gives 100 if dest
// has room, and the next one 0.
int AudioFileSource::read (juce::AudioBuffer<float>& dest, int numSamples)
{
    const int n = (int) juce::jmin ((int64) juce::jmin (numSamples, dest.getNumSamples()), length - position);
    if (n <= 0)
        return 0;

    jassert (dest.getNumChannels() >= getNumChannels());
    if (! reader->read (dest.getArrayOfWritePointers(), getNumChannels(), position, n))
        return -1;

    // Only float data can hold NaN or infinity. Bad values are counted per channel, so a stereo
    // frame with both channels bad adds 2.
    if (reader->usesFloatingPointData)
        for (int c = 0; c < getNumChannels(); ++c)
        {
            auto* x = dest.getWritePointer (c);
            for (int i = 0; i < n; ++i)
                if (! std::isfinite (x[i]))
                {
                    x[i] = 0.0f;
                    ++nonFinite;
                }
        }

    position += n;
    return n;
}

} // namespace vorlane::host
