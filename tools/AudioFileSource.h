#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

namespace vorlane::host
{

/** The sample format of an audio file. */
struct AudioFileFormat
{
    double sampleRate = 0.0;
    int bitsPerSample = 32;
    bool floatingPoint = true;
};

/** The most channels an input may declare; more is taken for a damaged header. */
inline constexpr int maxInputChannels = 64;

/** An audio file read in blocks: WAV (and RF64), AIFF (and uncompressed
    AIFF-C) or FLAC, decoded by JUCE's readers.

    The header is a claim, checked before any audio is read: channel count,
    sample rate and sample format must be usable and agree with each other,
    and the audio the header announces is held against the bytes the file
    really has. A file that ends early (a recorder that crashed, a cut-off
    download) yields the whole frames it holds, with a warning; absurd or
    contradictory fields refuse the file. JUCE's reader is handed a header
    rebuilt from the checked values (the format chunk and the audio only), so
    no chunk of the file's own sizes it cannot hold ever drives an allocation.
    A FLAC file is decoded once when opened to count the frames it holds,
    since its header's length cannot be held against its size. */
class AudioFileSource
{
public:
    /** Opens a seekable stream of known length; 'name' names it in messages.
        Null with a message in error if the stream holds no usable audio. */
    static std::unique_ptr<AudioFileSource> open (std::unique_ptr<juce::InputStream> stream, const juce::String& name,
                                                  juce::String& error);
    static std::unique_ptr<AudioFileSource> open (const juce::File& file, juce::String& error);

    ~AudioFileSource();

    int getNumChannels() const noexcept          { return (int) reader->numChannels; }
    double getSampleRate() const noexcept        { return reader->sampleRate; }
    juce::int64 getLengthInSamples() const noexcept { return length; }
    AudioFileFormat getFormat() const noexcept;
    bool isFlac() const noexcept                 { return flac; }

    /** What the header claimed that the file does not hold, one line each. */
    const juce::StringArray& getWarnings() const noexcept { return warnings; }

    /** Reads the next frames into the first getNumChannels() channels of
        dest, from sample 0; at most dest's length. Returns the number read
        (0 at the end, -1 if the file could not be read). Samples that are not
        finite numbers are read as 0 and counted. */
    int read (juce::AudioBuffer<float>& dest, int numSamples);

    juce::int64 getNonFiniteSamples() const noexcept { return nonFinite; }

private:
    AudioFileSource() = default;

    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 length = 0, position = 0, nonFinite = 0;
    bool flac = false;
    juce::StringArray warnings;
};

} // namespace vorlane::host
