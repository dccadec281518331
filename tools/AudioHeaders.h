#pragma once

// The checks an audio file's header passes before JUCE's reader sees it, and
// the header that reader gets instead: shared by the WAV, AIFF and FLAC checks.
#include "AudioFileSource.h"

#include <cstring>
#include <optional>

namespace vorlane::host::headers
{

using juce::int64;
using juce::uint8;
using juce::uint32;

inline uint32 le16 (const uint8* p) { return (uint32) p[0] | (uint32) p[1] << 8; }
inline uint32 le32 (const uint8* p) { return le16 (p) | le16 (p + 2) << 16; }
inline uint32 be16 (const uint8* p) { return (uint32) p[0] << 8 | (uint32) p[1]; }
inline uint32 be32 (const uint8* p) { return be16 (p) << 16 | be16 (p + 2); }
inline juce::uint64 le64 (const uint8* p) { return (juce::uint64) le32 (p) | (juce::uint64) le32 (p + 4) << 32; }
inline juce::uint64 be64 (const uint8* p) { return (juce::uint64) be32 (p) << 32 | (juce::uint64) be32 (p + 4); }

inline bool is (const uint8* p, const char* fourCC) { return std::memcmp (p, fourCC, 4) == 0; }

/** A four-character code as a message shows it, e.g. 'fmt '. */
juce::String fourCCText (const uint8* p);

/** Reads n bytes at a position; false if they are not all there. */
bool readAt (juce::InputStream& in, int64 position, void* dest, int n);

/** Appends little- or big-endian fields to a header being rebuilt. */
struct HeaderWriter
{
    juce::MemoryOutputStream out;
    bool bigEndian;

    void tag (const char* fourCC)   { out.write (fourCC, 4); }
    void u32 (juce::uint64 v)       { bigEndian ? out.writeIntBigEndian ((int) (uint32) v) : out.writeInt ((int) (uint32) v); }
    void u64 (juce::uint64 v)       { out.writeInt64 ((int64) v); }
    void bytes (const void* data, size_t n)
    {
        out.write (data, n);
        if ((n & 1) != 0)
            out.writeByte (0); // chunks start at even offsets
    }
};

/** What the checks leave of a file: the header its reader gets, followed
    by the window of the file that holds the audio. */
struct Layout
{
    juce::MemoryBlock header;
    int64 audioStart = 0, audioBytes = 0;
    juce::String kind;
    juce::StringArray warnings;
};

/** "N frames (S s)" */
juce::String framesText (int64 frames, double rate);
/** A sample rate as messages show it: "44100 Hz", "22050.5 Hz". */
juce::String hz (double rate);

/** Empty if the format can be read, else why not. */
juce::String checkFormat (int channels, double rate, int bits, bool isFloat);

/** The warning for a header that claims another length than the file holds. */
juce::String claimedVersusHeld (int64 claimedFrames, int64 heldFrames, double rate);
/** Adds that warning when the header claims more than the file holds. */
void warnIfShort (Layout& layout, int64 claimedFrames, int64 heldFrames, double rate);

/** The checked layout of a WAV (RIFF, RF64) file; none, with why, if it is refused. */
std::optional<Layout> wavLayout (juce::InputStream& in, int64 size, juce::String& why);
/** The checked layout of an AIFF or uncompressed AIFF-C file; none, with why, if it is refused. */
std::optional<Layout> aiffLayout (juce::InputStream& in, int64 size, juce::String& why);

} // namespace vorlane::host::headers
