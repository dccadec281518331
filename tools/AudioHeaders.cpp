/*
 * Turns a WAV or AIFF file into a small rebuilt header plus the position and length of its audio.
 * wavLayout and aiffLayout read the 12-byte head, let walkChunks find the format and the audio,
 * check the format, cut the audio to the whole frames present and write a header that describes
 * just those. A refusal returns no layout and leaves the reason in why. That string must come in
 * empty, because text found there after the walk counts as a failure.
 */
#include "AudioHeaders.h"

#include <cmath>

namespace vorlane::host::headers
{

juce::String fourCCText (const uint8* p)
{
    juce::String s;
    // Bytes outside printable ASCII (32 to 126) become '?', so a damaged id puts no control
    // characters into a message.
    for (int i = 0; i < 4; ++i)
        s << (p[i] >= 32 && p[i] < 127 ? (char) p[i] : '?');
    return "'" + s + "'";
}

bool readAt (juce::InputStream& in, int64 position, void* dest, int n)
{
    // Seeks first, so a call does not depend on where the last one left the stream. A short read
    // counts as a failure, though dest may then be partly written.
    return position >= 0 && in.setPosition (position) && in.read (dest, n) == n;
}

juce::String framesText (int64 frames, double rate)
{
    // Divides by rate, so it needs one that checkFormat has accepted: 22050 frames at 44100 Hz
    // give "22050 frames (0.50 s)".
    return juce::String (frames) + " frames (" + juce::String ((double) frames / rate, 2) + " s)";
}

juce::String hz (double rate)
{
    return (rate == std::floor (rate) ? juce::String ((int64) rate) : juce::String (rate)) + " Hz";
}

juce::String checkFormat (int channels, double rate, int bits, bool isFloat)
{
    if (channels < 1 || channels > maxInputChannels)
        return juce::String (channels) + " channels (1 to " + juce::String (maxInputChannels) + " can be read)";
    // Written as a negated range so that a NaN fails too. The 0.0 that aiffLayout makes of an
    // unusable rate also ends here.
    if (! (rate >= 8000.0 && rate <= 768000.0))
        return "unusable sample rate " + hz (rate) + " (8000 to 768000 Hz can be read)";
    // The sizes let through are whole bytes, so channels * bits / 8 is exact and above zero when
    // the layouts divide by the frame size.
    if (isFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return juce::String (bits) + "-bit " + (isFloat ? "float" : "integer") + " samples (not supported)";
    return {};
}

juce::String claimedVersusHeld (int64 claimedFrames, int64 heldFrames, double rate)
{
    return "the header claims " + framesText (claimedFrames, rate) + " of audio, the file holds "
           + framesText (heldFrames, rate) + "; rendered what is there";
}

void warnIfShort (Layout& layout, int64 claimedFrames, int64 heldFrames, double rate)
{
    if (claimedFrames > heldFrames)
        layout.warnings.add (claimedVersusHeld (claimedFrames, heldFrames, rate));
}

namespace
{
    /** Walks the chunks of a RIFF or IFF file (after its 12-byte head):
        visit (id, payload start, claimed size) for each until it returns
        false. Stops at a chunk that claims to run past the end of the file;
        returns what that chunk claimed, or nothing. */
    template <typename Visit>
    juce::String walkChunks (juce::InputStream& in, int64 size, bool bigEndian, Visit&& visit)
    {
        // Each round moves on by at least the 8 bytes of a chunk's head, so the walk ends even if
        // chunks claim zero bytes.
        for (int64 pos = 12; pos + 8 <= size;)
        {
            uint8 chunk[8];
            if (! readAt (in, pos, chunk, 8))
                break;

            // The claim is an unsigned 32-bit number held in 64 bits: it cannot be negative, and
            // adding it to a position does not wrap.
            const int64 claim = bigEndian ? be32 (chunk + 4) : le32 (chunk + 4), payload = pos + 8;
            // The visitor runs before the chunk's end is checked, so audio cut short by the end of
            // the file is still found. Visitors must therefore compare the claim with the file
            // size themselves.
            if (! visit (chunk, payload, claim))
                break;

            if (payload + claim > size)
                return "chunk " + fourCCText (chunk) + " claims " + juce::String (claim) + " bytes, past the end of the file";
            // An odd payload is followed by a pad byte: a claim of 5 moves on by 6.
            pos = payload + claim + (claim & 1);
        }
        return {};
    }

    juce::String missing (const char* what, const juce::String& overrun)
    {
        return juce::String (what) + (overrun.isNotEmpty() ? " (" + overrun + ")" : juce::String());
    }

    /** Reads a chunk that describes the format (WAV's "fmt ", AIFF's "COMM"):
        small, and whole within the file. */
    bool readFormatChunk (juce::InputStream& in, int64 size, int64 payload, int64 claim, int64 least, const char* what,
                          juce::MemoryBlock& dest, juce::String& why)
    {
        // The lower limit covers the fields that callers read without another check. The upper one
        // bounds the allocation and keeps the cast to int exact.
        if (claim < least || claim > 1024 || payload + claim > size)
        {
            why = juce::String ("the ") + what + " claims " + juce::String (claim) + " bytes"
                  + (payload + claim > size ? juce::String (", past the end of the file") : juce::String());
            return false;
        }
        dest.setSize ((size_t) claim);
        if (! readAt (in, payload, dest.getData(), (int) claim))
        {
            why = juce::String ("the ") + what + " cannot be read";
            return false;
        }
        return true;
    }
} // namespace

std::optional<Layout> wavLayout (juce::InputStream& in, int64 size, juce::String& why)
{
    uint8 head[12];
    if (! readAt (in, 0, head, 12) || ! is (head + 8, "WAVE"))
    {
        why = "not a WAV file";
        return {};
    }

    const bool rf64 = is (head, "RF64");
    int64 ds64DataBytes = -1, dataStart = -1, dataClaim = 0;
    juce::MemoryBlock fmt;

    const auto overrun = walkChunks (in, size, false, [&] (const uint8* chunk, int64 payload, int64 claim)
    {
        // An RF64 file keeps its 64-bit data size at offset 8 of this chunk. It has to be seen
        // before the data chunk, whose visit uses it.
        if (is (chunk, "ds64") && rf64 && claim >= 28 && payload + 28 <= size)
        {
            uint8 d[28];
            // Capped, because a larger value would turn negative in the cast and pass for a size
            // that was not given.
            if (readAt (in, payload, d, 28))
                ds64DataBytes = (int64) juce::jmin (le64 (d + 8), (juce::uint64) std::numeric_limits<int64>::max());
        }
        else if (is (chunk, "fmt ") && fmt.isEmpty())
            return readFormatChunk (in, size, payload, claim, 16, "format chunk", fmt, why);
        else if (is (chunk, "data") && dataStart < 0)
        {
            dataStart = payload;
            // In RF64 a claim of 0xffffffff refers to the ds64 size; other claims are taken as
            // they are.
            dataClaim = (rf64 && claim == 0xffffffff && ds64DataBytes >= 0) ? ds64DataBytes : claim;
            return fmt.isEmpty(); // (a format chunk may follow the audio)
        }
        return true;
    });

    if (why.isNotEmpty())
        return {};
    if (fmt.isEmpty() || dataStart < 0)
    {
        why = missing (fmt.isEmpty() ? "no format chunk" : "no audio chunk", overrun);
        return {};
    }

    const auto* f = static_cast<const uint8*> (fmt.getData());
    uint32 tag = le16 (f);
    const int channels = (int) le16 (f + 2);
    const double rate = (double) le32 (f + 4);
    const auto byteRate = le32 (f + 8);
    const int blockAlign = (int) le16 (f + 12), bits = (int) le16 (f + 14);

    if (tag == 0xfffe)
    {
        // The sub-format's 16-byte GUID fills bytes 24 to 39.
        if (fmt.getSize() < 40)
        {
            why = "an extensible format chunk of " + juce::String ((int) fmt.getSize()) + " bytes (40 needed)";
            return {};
        }
        tag = le16 (f + 24); // the sub-format's GUID starts with the plain tag
    }

    if (tag != 1 && tag != 3)
    {
        why = "not PCM or float audio (format " + juce::String::toHexString ((int) tag) + ")";
        return {};
    }

    why = checkFormat (channels, rate, bits, tag == 3);
    if (why.isNotEmpty())
        return {};

    // Samples padded into wider containers are refused: stereo 24-bit needs 6 bytes a frame, so 8
    // fails. From here on blockAlign is at least 1.
    if (blockAlign != channels * bits / 8)
    {
        why = "its frame size (" + juce::String (blockAlign) + " bytes) contradicts " + juce::String (channels)
              + " channels of " + juce::String (bits) + " bits";
        return {};
    }

    Layout layout;
    layout.kind = "WAV";
    // Stereo 16-bit at 44100 Hz should give 44100 * 4 = 176400. The product is taken in 64 bits as
    // it can exceed 32, and a mismatch only warns because no size below is derived from byteRate.
    if ((juce::uint64) byteRate != (juce::uint64) rate * (juce::uint64) blockAlign)
        layout.warnings.add ("the header's byte rate (" + juce::String (byteRate) + ") contradicts its rate and frame size; ignored");

    // With 4-byte frames, a claim of 8000 bytes and 5002 in the file, held is 5002 and frames
    // 1250, against 2000 claimed.
    const int64 held = juce::jmin (dataClaim, size - dataStart);
    const int64 frames = held / blockAlign;
    warnIfShort (layout, dataClaim / blockAlign, frames, rate);
    if (dataClaim <= size - dataStart && dataClaim % blockAlign != 0)
        layout.warnings.add ("the audio ends in a partial frame; ignored");

    if (frames == 0)
    {
        why = "no audio";
        return {};
    }

    const int64 audioBytes = frames * blockAlign;
    const auto fmtSize = (int64) fmt.getSize();
    // Counts what follows the first 8 bytes: "WAVE", the padded format chunk, the data chunk's
    // head and the audio. A 16-byte format and 1000 bytes of audio give 1036.
    const int64 riffSize = 4 + 8 + fmtSize + (fmtSize & 1) + 8 + audioBytes;
    HeaderWriter h { {}, false };

    if (riffSize < 0xffffffffLL)
    {
        h.tag ("RIFF"); h.u32 ((juce::uint64) riffSize); h.tag ("WAVE");
    }
    else
    {
        h.tag ("RF64"); h.u32 (0xffffffff); h.tag ("WAVE");
        // The ds64 chunk itself adds 8 + 28 = 36 bytes to the RIFF size. The 32-bit size fields
        // hold 0xffffffff to point here, and the last field is an empty table's length.
        h.tag ("ds64"); h.u32 (28); h.u64 ((juce::uint64) (riffSize + 36)); h.u64 ((juce::uint64) audioBytes);
        h.u64 ((juce::uint64) frames); h.u32 (0);
    }
    h.tag ("fmt "); h.u32 ((juce::uint64) fmtSize); h.bytes (fmt.getData(), fmt.getSize());
    h.tag ("data"); h.u32 (riffSize < 0xffffffffLL ? (juce::uint64) audioBytes : 0xffffffffULL);

    layout.header = h.out.getMemoryBlock();
    layout.audioStart = dataStart;
    layout.audioBytes = audioBytes;
    return layout;
}

std::optional<Layout> aiffLayout (juce::InputStream& in, int64 size, juce::String& why)
{
    uint8 head[12];
    if (! readAt (in, 0, head, 12) || ! is (head, "FORM") || ! (is (head + 8, "AIFF") || is (head + 8, "AIFC")))
    {
        why = "not an AIFF file";
        return {};
    }

    const bool aifc = is (head + 8, "AIFC");
    juce::MemoryBlock comm;
    int64 audioStart = -1, audioClaim = 0;

    const auto overrun = walkChunks (in, size, true, [&] (const uint8* chunk, int64 payload, int64 claim)
    {
        if (is (chunk, "COMM") && comm.isEmpty())
        {
            if (! readFormatChunk (in, size, payload, claim, 18, "COMM chunk", comm, why))
                return false;
        }
        else if (is (chunk, "SSND") && audioStart < 0)
        {
            uint8 s[8];
            // The chunk starts with the offset of the first sample. It must lie within the claim,
            // or audioClaim below would be negative.
            if (claim < 8 || ! readAt (in, payload, s, 8) || (int64) be32 (s) > claim - 8)
            {
                why = "a damaged SSND chunk";
                return false;
            }
            audioStart = payload + 8 + be32 (s);
            audioClaim = claim - 8 - be32 (s);
        }
        // The two chunks may come in either order; the walk ends once both are found.
        return comm.isEmpty() || audioStart < 0;
    });

    if (why.isNotEmpty())
        return {};
    if (comm.isEmpty() || audioStart < 0)
    {
        why = missing (comm.isEmpty() ? "no COMM chunk" : "no SSND chunk", overrun);
        return {};
    }

    auto* c = static_cast<uint8*> (comm.getData());
    const int channels = (int) be16 (c);
    const int64 claimedFrames = be32 (c + 2);
    const int bits = (int) be16 (c + 6);

    // The rate is an 80-bit extended float.
    const int exponent = (int) ((c[8] & 0x7f) << 8 | c[9]) - 16383;
    // The 64-bit mantissa has an explicit integer bit, hence the 63. For 44100 Hz the exponent is
    // 15 and the mantissa 44100 * 2^48, scaled by 2^(15 - 63). Negative or huge values become 0.0,
    // which checkFormat refuses.
    const double rate = (c[8] & 0x80) != 0 || exponent > 64 ? 0.0 : std::ldexp ((double) be64 (c + 10), exponent - 63);

    bool isFloat = false;
    // The compression type sits at offset 18, so a shorter chunk is taken as integer samples.
    if (aifc && comm.getSize() >= 22)
    {
        if (is (c + 18, "fl32") || is (c + 18, "FL32"))
            isFloat = true;
        else if (! (is (c + 18, "NONE") || is (c + 18, "twos") || is (c + 18, "sowt")))
        {
            why = "compressed AIFF-C audio (" + fourCCText (c + 18) + ", not supported)";
            return {};
        }
    }

    why = checkFormat (channels, rate, bits, isFloat);
    if (why.isNotEmpty())
        return {};

    Layout layout;
    layout.kind = "AIFF";
    const int frameBytes = channels * bits / 8;
    // An offset past the end of a cut file makes size - audioStart negative, which counts as no
    // audio.
    const int64 held = juce::jmax ((int64) 0, juce::jmin (audioClaim, size - audioStart));
    // Bytes beyond the frames that COMM claims are left out.
    const int64 frames = juce::jmin (claimedFrames, held / frameBytes);
    warnIfShort (layout, claimedFrames, frames, rate);

    if (frames == 0)
    {
        why = "no audio";
        return {};
    }

    // The COMM chunk as it was, with the frames there are.
    c[2] = (uint8) (frames >> 24); c[3] = (uint8) (frames >> 16); c[4] = (uint8) (frames >> 8); c[5] = (uint8) frames;

    const int64 audioBytes = frames * frameBytes;
    const auto commSize = (int64) comm.getSize();
    HeaderWriter h { {}, true };
    // The 16 is the SSND chunk's head and its two fields. The form type is copied from the input,
    // so an AIFF-C compression type keeps its meaning.
    h.tag ("FORM"); h.u32 ((juce::uint64) (4 + 8 + commSize + (commSize & 1) + 16 + audioBytes)); h.out.write (head + 8, 4);
    h.tag ("COMM"); h.u32 ((juce::uint64) commSize); h.bytes (comm.getData(), comm.getSize());
    // The offset is zero because audioStart already points past the original one.
    h.tag ("SSND"); h.u32 ((juce::uint64) (8 + audioBytes)); h.u32 (0); h.u32 (0);

    layout.header = h.out.getMemoryBlock();
    layout.audioStart = audioStart;
    layout.audioBytes = audioBytes;
    return layout;
}

} // namespace vorlane::host::headers
