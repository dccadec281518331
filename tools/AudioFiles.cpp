/*
 * Opens WAV, AIFF and FLAC input for block reading as float, and writes float audio out to WAV or
 * FLAC through a temporary file. When opening, the first bytes choose a layout function, which
 * parses and checks the file's header and yields a rebuilt header plus the window of the file that
 * follows it. SplicedStream joins the two, and the JUCE reader sees only that joined stream.
 * Reading then moves one shared position forward through the reader. On the output side a null
 * writer marks a sink that could not be set up or is already finished, and the target file is
 * replaced only by a successful finish().
 */
#include "AudioFiles.h"

#include <cmath>
#include <cstring>

namespace vorlane::host
{

namespace
{
    using juce::int64;
    using juce::uint8;
    using juce::uint32;

    // Values are put together byte by byte, so the pointer needs no alignment and the result does
    // not depend on the host's byte order.
    uint32 le16 (const uint8* p) { return (uint32) p[0] | (uint32) p[1] << 8; }
    uint32 le32 (const uint8* p) { return le16 (p) | le16 (p + 2) << 16; }
    uint32 be16 (const uint8* p) { return (uint32) p[0] << 8 | (uint32) p[1]; }
    uint32 be32 (const uint8* p) { return be16 (p) << 16 | be16 (p + 2); }
    juce::uint64 le64 (const uint8* p) { return (juce::uint64) le32 (p) | (juce::uint64) le32 (p + 4) << 32; }
    juce::uint64 be64 (const uint8* p) { return (juce::uint64) be32 (p) << 32 | (juce::uint64) be32 (p + 4); }

    // Compares exactly four bytes, so p must have four readable bytes; no terminator is needed in
    // the file data.
    bool is (const uint8* p, const char* fourCC) { return std::memcmp (p, fourCC, 4) == 0; }

    // The id comes from the file and ends up in messages, so bytes outside printable ASCII are
    // shown as '?'.
    juce::String fourCCText (const uint8* p)
    {
        juce::String s;
        for (int i = 0; i < 4; ++i)
            s << (p[i] >= 32 && p[i] < 127 ? (char) p[i] : '?');
        return "'" + s + "'";
    }

    // A short read counts as failure, so callers never parse a partly filled buffer.
    bool readAt (juce::InputStream& in, int64 position, void* dest, int n)
    {
        return position >= 0 && in.setPosition (position) && in.read (dest, n) == n;
    }

    /** Appends little- or big-endian fields to a header being rebuilt. */
    struct HeaderWriter
    {
        // The caller's order of calls is the layout of the header: sizes are passed in ready
        // computed, and nothing is patched afterwards.
        juce::MemoryOutputStream out;
        bool bigEndian;

        void tag (const char* fourCC)   { out.write (fourCC, 4); }
        // Keeps only the low 32 bits of v and writes them in the byte order of the container.
        void u32 (juce::uint64 v)       { bigEndian ? out.writeIntBigEndian ((int) (uint32) v) : out.writeInt ((int) (uint32) v); }
        // Little-endian whatever bigEndian says; the only user is the ds64 chunk of RF64, which is
        // a little-endian format.
        void u64 (juce::uint64 v)       { out.writeInt64 ((int64) v); }
        void bytes (const void* data, size_t n)
        {
            out.write (data, n);
            if ((n & 1) != 0)
                out.writeByte (0); // chunks start at even offsets
        }
    };

    // Divides by the rate, so callers must have checked it first. For example, 88200 frames at
    // 44100 Hz give "88200 frames (2.00 s)".
    juce::String seconds (int64 frames, double rate)
    {
        return juce::String (frames) + " frames (" + juce::String ((double) frames / rate, 2) + " s)";
    }

    // Whole rates are printed without decimals.
    juce::String hz (double rate)
    {
        return (rate == std::floor (rate) ? juce::String ((int64) rate) : juce::String (rate)) + " Hz";
    }

    /** Empty if the format can be read, else why not. */
    juce::String checkFormat (int channels, double rate, int bits, bool isFloat)
    {
        if (channels < 1 || channels > maxInputChannels)
            return juce::String (channels) + " channels (1 to " + juce::String (maxInputChannels) + " can be read)";
        // Written as a negated range test so that a NaN rate, for which both comparisons are
        // false, is refused too.
        if (! (rate >= 8000.0 && rate <= 768000.0))
            return "unusable sample rate " + hz (rate) + " (8000 to 768000 Hz can be read)";
        // Float is accepted at 32 bits only, integers at 8, 16, 24 or 32. The layouts rely on
        // this: bits / 8 is exact and a frame is at least one byte, so their divisions by the
        // frame size cannot be by zero.
        if (isFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
            return juce::String (bits) + "-bit " + (isFloat ? "float" : "integer") + " samples (not supported)";
        return {};
    }

    /** A header in memory followed by a window of another stream: the file as
        its reader is to see it. */
    class SplicedStream final : public juce::InputStream
    {
    public:
        // 'from' is an offset in the source and 'bytes' the length of the window there; the source
        // is owned from here on.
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
            // Only the joined position moves, clamped to 0..total. The source itself is sought in
            // read(), when its bytes are needed.
            position = juce::jlimit ((int64) 0, total, newPosition);
            return true;
        }

        int read (void* dest, int bytes) override
        {
            auto* out = static_cast<char*> (dest);
            int done = 0;
            const auto headerSize = (int64) header.getSize();

            // A read may straddle the seam: this part delivers what is left of the header, and the
            // next one fills the rest of the request from the window.
            if (bytes > 0 && position < headerSize)
            {
                const int n = (int) juce::jmin ((int64) bytes, headerSize - position);
                std::memcpy (out, static_cast<const char*> (header.getData()) + position, (size_t) n);
                position += n;
                done += n;
            }

            if (done < bytes && position < total)
            {
                // Limited to the window, so bytes of the file after the audio, such as trailing
                // chunks, never reach the reader.
                const int wanted = (int) juce::jmin ((int64) (bytes - done), total - position);
                // Maps the joined position to the source: with a 44-byte header and a window
                // starting at 1000, position 50 is source offset 1006.
                if (! source->setPosition (windowStart + position - headerSize))
                    return done;
                const int got = source->read (out + done, wanted);
                // Only bytes really delivered advance the position, so after a short or failed
                // read it still matches what the caller received.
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
        // windowStart counts in the source, while total and position count in the joined stream,
        // whose byte 0 is the first header byte.
        int64 windowStart, total, position = 0;
    };

    /** What the checks leave of a file: the header its reader gets, followed
        by the window of the file that holds the audio. */
    struct Layout
    {
        juce::MemoryBlock header;
        // Offsets and sizes in the original file. For WAV and AIFF the bytes are whole frames; for
        // FLAC they are everything after the stream information block, further metadata included.
        int64 audioStart = 0, audioBytes = 0;
        juce::String kind;
        juce::StringArray warnings;
    };

    /** Where the audio ends and what the header claimed: shared wording. */
    void warnIfShort (Layout& layout, int64 claimedFrames, int64 heldFrames, double rate)
    {
        // Equal counts or a claim below what is held add nothing; FLAC, where a claim can be too
        // low, words that case itself in open().
        if (claimedFrames > heldFrames)
            layout.warnings.add ("the header claims " + seconds (claimedFrames, rate) + " of audio, the file holds "
                                 + seconds (heldFrames, rate) + "; rendered what is there");
    }

    /** Walks the chunks of a RIFF or IFF file (after its 12-byte head):
        visit (id, payload start, claimed size) for each until it returns
        false. Stops at a chunk that claims to run past the end of the file;
        returns what that chunk claimed, or nothing. */
    template <typename Visit>
    juce::String walkChunks (juce::InputStream& in, int64 size, bool bigEndian, Visit&& visit)
    {
        // Each round moves on by at least the 8 bytes of a chunk head, so chunks of size 0 cannot
        // stall the walk.
        for (int64 pos = 12; pos + 8 <= size;)
        {
            uint8 chunk[8];
            if (! readAt (in, pos, chunk, 8))
                break;

            // Held in 64 bits, so adding a claim of up to 4 GB to an offset cannot wrap round.
            const int64 claim = bigEndian ? be32 (chunk + 4) : le32 (chunk + 4), payload = pos + 8;
            // The visitor runs before the overrun test on purpose: a cut-off recording has an
            // audio chunk that claims more than the file holds, and it must still be seen.
            // Visitors therefore have to check the claim against the file size themselves.
            if (! visit (chunk, payload, claim))
                break;

            if (payload + claim > size)
                return "chunk " + fourCCText (chunk) + " claims " + juce::String (claim) + " bytes, past the end of the file";
            // Chunks start at even offsets, so an odd size is followed by a pad byte that the size
            // does not count: a payload at 20 claiming 5 bytes puts the next chunk at 26.
            pos = payload + claim + (claim & 1);
        }
        return {};
    }

    // Adds the overrun that ended the walk, since it is often the reason why a later chunk was
    // never reached.
    juce::String missing (const char* what, const juce::String& overrun)
    {
        return juce::String (what) + (overrun.isNotEmpty() ? " (" + overrun + ")" : juce::String());
    }

    /** Reads a chunk that describes the format (WAV's "fmt ", AIFF's "COMM"):
        small, and whole within the file. */
    bool readFormatChunk (juce::InputStream& in, int64 size, int64 payload, int64 claim, int64 least, const char* what,
                          juce::MemoryBlock& dest, juce::String& why)
    {
        // The upper bound keeps the allocation below small whatever the file claims, and the lower
        // one lets callers read their fixed fields without further length checks.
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

    std::optional<Layout> wavLayout (juce::InputStream& in, int64 size, juce::String& why)
    {
        uint8 head[12];
        // The outer id is not checked here, because open() has already matched RIFF or RF64.
        if (! readAt (in, 0, head, 12) || ! is (head + 8, "WAVE"))
        {
            why = "not a WAV file";
            return {};
        }

        const bool rf64 = is (head, "RF64");
        // -1 means not found yet, since 0 is a possible size. Only the first format chunk and the
        // first audio chunk count; later ones are passed over.
        int64 ds64DataBytes = -1, dataStart = -1, dataClaim = 0;
        juce::MemoryBlock fmt;

        const auto overrun = walkChunks (in, size, false, [&] (const uint8* chunk, int64 payload, int64 claim)
        {
            // 28 bytes are the fixed part of ds64: RIFF size, data size and sample count of 8
            // bytes each, then a 4-byte table length. It has to precede the audio chunk to be
            // used.
            if (is (chunk, "ds64") && rf64 && claim >= 28 && payload + 28 <= size)
            {
                uint8 d[28];
                // The data size at offset 8 is unsigned in the file; capping it keeps it from
                // turning negative as an int64.
                if (readAt (in, payload, d, 28))
                    ds64DataBytes = (int64) juce::jmin (le64 (d + 8), (juce::uint64) std::numeric_limits<int64>::max());
            }
            else if (is (chunk, "fmt ") && fmt.isEmpty())
                return readFormatChunk (in, size, payload, claim, 16, "format chunk", fmt, why);
            else if (is (chunk, "data") && dataStart < 0)
            {
                dataStart = payload;
                // In RF64 a 32-bit size of 0xffffffff means that the real size is in ds64. With
                // any other value, or without a ds64, the chunk's own size stands.
                dataClaim = (rf64 && claim == 0xffffffff && ds64DataBytes >= 0) ? ds64DataBytes : claim;
                return fmt.isEmpty(); // (a format chunk may follow the audio)
            }
            return true;
        });

        // Tested before the missing chunks, because a refused format chunk also leaves the walk
        // early and its own message says more.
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

        // 0xfffe marks the extensible format, whose real sample type is in the sub-format at
        // offset 24 of a 40-byte chunk.
        if (tag == 0xfffe)
        {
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

        // Two channels of 24 bits, for example, must give 6. All byte and frame counts below are
        // based on blockAlign, so a contradiction here would put frames in the wrong place.
        if (blockAlign != channels * bits / 8)
        {
            why = "its frame size (" + juce::String (blockAlign) + " bytes) contradicts " + juce::String (channels)
                  + " channels of " + juce::String (bits) + " bits";
            return {};
        }

        Layout layout;
        layout.kind = "WAV";
        // Nothing here is computed from the byte rate, so a wrong one only earns a warning.
        if ((juce::uint64) byteRate != (juce::uint64) rate * (juce::uint64) blockAlign)
            layout.warnings.add ("the header's byte rate (" + juce::String (byteRate) + ") contradicts its rate and frame size; ignored");

        // The smaller of claim and file wins. With a claim of 1000 bytes, 403 bytes left and
        // 4-byte frames, 100 frames are kept and the warning speaks of 250 claimed.
        const int64 held = juce::jmin (dataClaim, size - dataStart);
        const int64 frames = held / blockAlign;
        warnIfShort (layout, dataClaim / blockAlign, frames, rate);
        // Applies only when the claim fits in the file; a partial frame left where the file was
        // cut off gets no message here.
        if (dataClaim <= size - dataStart && dataClaim % blockAlign != 0)
            layout.warnings.add ("the audio ends in a partial frame; ignored");

        if (frames == 0)
        {
            why = "no audio";
            return {};
        }

        const int64 audioBytes = frames * blockAlign;
        const auto fmtSize = (int64) fmt.getSize();
        // The RIFF size leaves out its own 8-byte head. With a 16-byte format chunk and 400 bytes
        // of audio it is 4 + 8 + 16 + 8 + 400 = 436, for a 44-byte header and a joined stream of
        // 444 bytes.
        const int64 riffSize = 4 + 8 + fmtSize + (fmtSize & 1) + 8 + audioBytes;
        HeaderWriter h { {}, false };

        // Sizes that no longer fit in 32 bits, or would equal the 0xffffffff marker, need RF64,
        // whatever form the input had.
        if (riffSize < 0xffffffffLL)
        {
            h.tag ("RIFF"); h.u32 ((juce::uint64) riffSize); h.tag ("WAVE");
        }
        else
        {
            h.tag ("RF64"); h.u32 (0xffffffff); h.tag ("WAVE");
            // The added 36 bytes are the ds64 chunk itself: 8 of head and 28 of payload. The
            // closing 0 after the frame count is an empty table.
            h.tag ("ds64"); h.u32 (28); h.u64 ((juce::uint64) (riffSize + 36)); h.u64 ((juce::uint64) audioBytes);
            h.u64 ((juce::uint64) frames); h.u32 (0);
        }
        // The format chunk goes over as it was read, so an extensible one keeps its extra fields.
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
        // As in the WAV walk, -1 stands for no audio chunk seen yet.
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
                // SSND starts with a 4-byte offset to the first frame and a 4-byte block size. The
                // offset may not exceed what the chunk claims after those 8 bytes, or audioClaim
                // would go negative.
                if (claim < 8 || ! readAt (in, payload, s, 8) || (int64) be32 (s) > claim - 8)
                {
                    why = "a damaged SSND chunk";
                    return false;
                }
                audioStart = payload + 8 + be32 (s);
                audioClaim = claim - 8 - be32 (s);
            }
            // The two chunks may come in either order; the walk ends as soon as both are known.
            return comm.isEmpty() || audioStart < 0;
        });

        if (why.isNotEmpty())
            return {};
        if (comm.isEmpty() || audioStart < 0)
        {
            why = missing (comm.isEmpty() ? "no COMM chunk" : "no SSND chunk", overrun);
            return {};
        }

        // Not const, because the frame count in this copy is overwritten below before it goes into
        // the new header.
        auto* c = static_cast<uint8*> (comm.getData());
        const int channels = (int) be16 (c);
        const int64 claimedFrames = be32 (c + 2);
        const int bits = (int) be16 (c + 6);

        // The rate is an 80-bit extended float.
        const int exponent = (int) ((c[8] & 0x7f) << 8 | c[9]) - 16383;
        // The mantissa is 64 bits with an explicit leading one, hence the 63. For 44100 Hz the
        // exponent is 15 and the mantissa 44100 * 2^48, and scaling by 2^(15 - 63) gives 44100.
        // Negative or huge values become 0, which checkFormat refuses.
        const double rate = (c[8] & 0x80) != 0 || exponent > 64 ? 0.0 : std::ldexp ((double) be64 (c + 10), exponent - 63);

        bool isFloat = false;
        // The compression type takes bytes 18 to 21 of an AIFF-C COMM chunk. The byte order it
        // implies is left to the reader, which gets the same type in the rebuilt header.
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
        // Can be negative before the clamp: the SSND offset is checked against the chunk's claim,
        // not against the file, so audioStart may lie past the end of a cut-off file.
        const int64 held = juce::jmax ((int64) 0, juce::jmin (audioClaim, size - audioStart));
        // COMM's count is a limit as well, so audio beyond it is left out. Because frames never
        // exceeds that 32-bit count, it fits the four bytes written back below.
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
        // The 16 is the SSND head with its offset and block size. For 100 stereo 16-bit frames and
        // an 18-byte COMM the size is 4 + 8 + 18 + 16 + 400 = 446. The form type is copied from
        // the file, so AIFF-C stays AIFF-C.
        h.tag ("FORM"); h.u32 ((juce::uint64) (4 + 8 + commSize + (commSize & 1) + 16 + audioBytes)); h.out.write (head + 8, 4);
        h.tag ("COMM"); h.u32 ((juce::uint64) commSize); h.bytes (comm.getData(), comm.getSize());
        // The offset is written as 0 even if the file had another, since the window already starts
        // at the first frame.
        h.tag ("SSND"); h.u32 ((juce::uint64) (8 + audioBytes)); h.u32 (0); h.u32 (0);

        layout.header = h.out.getMemoryBlock();
        layout.audioStart = audioStart;
        layout.audioBytes = audioBytes;
        return layout;
    }

   #if JUCE_USE_FLAC
    /** A FLAC stream's header as its reader is to see it: the same bytes with
        the total length cleared, so that the reader counts the frames there
        are. The claimed length goes to claimedFrames. */
    std::optional<Layout> flacLayout (juce::InputStream& in, int64 size, int64& claimedFrames, double& rate, juce::String& why)
    {
        // An ID3v2 tag may come first.
        int64 start = 0;
        // The tag's size is stored as four 7-bit groups and leaves out the 10-byte tag header and
        // an optional 10-byte footer. Size bytes 0, 0, 2, 1 mean 257, so without a footer the
        // stream starts at 267.
        uint8 id3[10];
        if (readAt (in, 0, id3, 10) && std::memcmp (id3, "ID3", 3) == 0)
            start = 10 + ((int64) (id3[6] & 0x7f) << 21 | (id3[7] & 0x7f) << 14 | (id3[8] & 0x7f) << 7 | (id3[9] & 0x7f))
                    + ((id3[5] & 0x10) != 0 ? 10 : 0);

        // The "fLaC" marker, a 4-byte block header and the 34-byte stream information block.
        uint8 head[8 + 34];
        if (start + (int64) sizeof (head) > size || ! readAt (in, start, head, (int) sizeof (head)) || ! is (head, "fLaC"))
        {
            why = "not a FLAC file";
            return {};
        }
        // The low seven bits of the first byte are the block type, 0 for stream information; the
        // top bit only marks the last metadata block and is ignored.
        if ((head[4] & 0x7f) != 0 || ((uint32) head[5] << 16 | (uint32) head[6] << 8 | head[7]) != 34)
        {
            why = "no stream information block";
            return {};
        }

        const uint8* info = head + 8;
        // The fields are packed across bytes: 20 bits of rate, 3 of channels less one, 5 of bits
        // less one and 36 of total frames. The bytes 0a c4 42 f0 read as 44100 Hz, 2 channels and
        // 16 bits, with the top four bits of the total at 0.
        rate = (double) ((uint32) info[10] << 12 | (uint32) info[11] << 4 | (uint32) info[12] >> 4);
        const int channels = ((info[12] >> 1) & 7) + 1;
        const int bits = (((info[12] & 1) << 4) | (info[13] >> 4)) + 1;
        claimedFrames = (int64) (info[13] & 0x0f) << 32 | (int64) be32 (info + 14);

        // Checked here already because open() later divides by this rate when it words a length
        // warning.
        if (! (rate >= 8000.0 && rate <= 768000.0))
        {
            why = "unusable sample rate " + hz (rate) + " (8000 to 768000 Hz can be read)";
            return {};
        }
        if (bits < 4)
        {
            why = juce::String (bits) + "-bit samples (not supported)";
            return {};
        }
        juce::ignoreUnused (channels); // 1 to 8 by the format

        // Clears the 36-bit total, which FLAC defines as unknown. The upper half of this byte must
        // stay, as it holds the low four bits of the sample width.
        head[8 + 13] &= 0xf0;
        std::memset (head + 8 + 14, 0, 4);

        Layout layout;
        layout.kind = "FLAC";
        HeaderWriter h { {}, true };
        h.out.write (head, sizeof (head));
        layout.header = h.out.getMemoryBlock();
        // An ID3 tag before the stream is dropped, as the window starts after the block that has
        // been copied into the header.
        layout.audioStart = start + (int64) sizeof (head);
        layout.audioBytes = size - layout.audioStart;
        return layout;
    }
   #endif
}

std::unique_ptr<AudioFileSource> AudioFileSource::open (std::unique_ptr<juce::InputStream> stream, const juce::String& name,
                                                        juce::String& error)
{
    // Every refusal after this point sets error and returns null, so the caller never gets a null
    // source without a message.
    const auto refuse = [&] (const juce::String& why)
    {
        error = "cannot read " + name + ": " + why;
        return nullptr;
    };

    if (stream == nullptr)
        return refuse ("cannot open the file");

    const int64 size = stream->getTotalLength();
    uint8 magic[12] = {};
    // A stream that reports no length (a negative size) is refused here as well, since every later
    // check needs the real size.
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
    // The stream is given away here, so all checks that read the file directly have to come before
    // this line.
    auto spliced = std::make_unique<SplicedStream> (layout->header, std::move (stream), layout->audioStart, layout->audioBytes);
    // The true makes JUCE delete the stream if no reader can be made; otherwise the reader owns
    // it. That is why it can be released without being kept.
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
    // The reader's count is used, not the file's claim; for FLAC it comes from the frames that
    // were actually decoded.
    source->length = reader->lengthInSamples;
    source->flac = flac;
    source->warnings = layout->warnings;
    // A claim of 0 means that the encoder did not know the length, so there is nothing to
    // contradict. A difference in either direction is reported.
    if (flac && flacClaim > 0 && flacClaim != source->length)
    {
        if (flacClaim > source->length)
            warnIfShort (*layout, flacClaim, source->length, flacRate);
        else
            layout->warnings.add ("the header claims " + seconds (flacClaim, flacRate) + " of audio, the file holds "
                                  + seconds (source->length, flacRate) + "; rendered what is there");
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
    // The file may exist and still not open, for example for lack of permission, hence a second
    // test and its own message.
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

int AudioFileSource::read (juce::AudioBuffer<float>& dest, int numSamples)
{
    // The smallest of the request, the buffer and what is left. With a length of 10000 and
    // position 9500, a request for 1024 yields 500, and the next call 0.
    const int n = (int) juce::jmin ((int64) juce::jmin (numSamples, dest.getNumSamples()), length - position);
    if (n <= 0)
        return 0;

    jassert (dest.getNumChannels() >= getNumChannels());
    // position has not moved when this fails, so it still names the first frame not delivered.
    if (! reader->read (dest.getArrayOfWritePointers(), getNumChannels(), position, n))
        return -1;

    // Samples converted from integers are always finite, so only float files need the scan.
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

// The extension alone decides. FLAC is offered only where the build supports it; with any other
// extension the result is empty.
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

// At 32 bits write() passes float samples through, which only WAV takes here; FLAC is limited to
// 16 and 24 bits.
bool AudioFileSink::holds (Kind kind, int bitsPerSample)
{
    return bitsPerSample == 16 || bitsPerSample == 24 || (bitsPerSample == 32 && kind == Kind::wav);
}

// A constructor cannot return an error, so every early exit leaves writer null, and write() and
// finish() then return false.
AudioFileSink::AudioFileSink (const juce::File& target, Kind kind, double sampleRate, int channelsToUse, int bitsPerSample)
    : channels (channelsToUse), bits (bitsPerSample)
{
    // (Workers may create the same folder at once: what counts is that it is there.)
    target.getParentDirectory().createDirectory();
    // The channel limit also protects write(), whose pointer arrays have a fixed size based on
    // maxInputChannels.
    if (! holds (kind, bitsPerSample) || channels < 1 || channels > maxInputChannels
        || ! target.getParentDirectory().isDirectory())
        return;

    // JUCE puts the temporary file beside the target, so finish() can move it into place, and a
    // run that breaks off leaves an existing target untouched.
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

    // The writer takes over the stream only if it is created. Until then the unique_ptr keeps it,
    // so a failure here closes the stream instead of leaking it.
    writer.reset (format->createWriterFor (stream.get(), sampleRate, (unsigned int) channels, bitsPerSample, {}, 0));
    if (writer != nullptr)
        stream.release();
}

AudioFileSink::~AudioFileSink() = default;

// The caller must supply at least as many channels as the sink has, and 'start' plus 'n' must lie
// within the buffer; neither is checked.
bool AudioFileSink::write (const juce::AudioBuffer<float>& buffer, int start, int n)
{
    if (writer == nullptr)
        return false;

    // Float output is passed on as it is: no rounding, no limiting and no counting in 'clipped'.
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
    // Moves the sample to the top of the 32-bit word. At 16 bits the scale is 32768 and the shift
    // 16, so 0.5 becomes 16384 and then 0x40000000.
    const int shift = 32 - bits;
    constexpr int chunk = 4096;
    // One run of 4096 samples per channel, one after the other. The size is the same on every
    // call, so only the first one allocates.
    storage.resize ((size_t) (chunk * channels));
    // One entry more than the channel limit, because JUCE's write() expects the list of channels
    // to end with a null pointer.
    const int* pointers[maxInputChannels + 1] = {};

    for (int done = 0; done < n; done += chunk)
    {
        // 10000 samples go out as 4096, 4096 and 1808.
        const int len = juce::jmin (chunk, n - done);
        for (int c = 0; c < channels; ++c)
        {
            const float* in = buffer.getReadPointer (c, start + done);
            int* out = storage.data() + c * chunk;
            for (int i = 0; i < len; ++i)
            {
                // NaN and infinity become silence and do not count as clipped.
                const double x = std::isfinite (in[i]) ? std::round ((double) in[i] * scale) : 0.0;
                // Counted before limiting, on the rounded value. At 16 bits 1.0 becomes 32768, one
                // above the highest step, so it counts and is stored as 32767, while -1.0 fits
                // exactly.
                clipped += (x > scale - 1.0 || x < -scale) ? 1 : 0;
                const double q = juce::jlimit (-scale, scale - 1.0, x);
                // Shifted as unsigned, so that negative samples keep their bit pattern without a
                // left shift of a negative number: -32768 becomes 0x80000000.
                out[i] = (int) ((juce::uint32) (juce::int32) q << shift);
            }
            pointers[c] = out;
        }
        // Chunks written before a failure stay in the temporary file, so after false the output is
        // incomplete.
        if (! writer->write (pointers, len))
            return false;
    }
    return true;
}

bool AudioFileSink::finish()
{
    if (writer == nullptr)
        return false;

    // Has to come before the replacement: destroying the writer also closes its stream, and the
    // target must not receive a file that is still open. With writer now null, further calls to
    // write() or finish() return false.
    writer.reset(); // completes the header
    return temporary->overwriteTargetFileWithTemporary();
}

} // namespace vorlane::host
