/*
 * Reads a FLAC stream's first metadata block, past an ID3v2 tag if there is one, and returns a
 * copy of the 42 header bytes with the frame count cleared, plus where the remaining stream lies.
 * A refusal returns no layout and puts the reason in why.
 */
#include "FlacHeader.h"

namespace vorlane::host::headers
{

#if JUCE_USE_FLAC
std::optional<Layout> flacLayout (juce::InputStream& in, int64 size, int64& claimedFrames, double& rate, juce::String& why)
{
    // An ID3v2 tag may come first.
    int64 start = 0;
    uint8 id3[10];
    // The tag's size has seven bits per byte: 00 00 02 01 is 257, so the stream starts at 267, or
    // at 277 with a footer.
    if (readAt (in, 0, id3, 10) && std::memcmp (id3, "ID3", 3) == 0)
        start = 10 + ((int64) (id3[6] & 0x7f) << 21 | (id3[7] & 0x7f) << 14 | (id3[8] & 0x7f) << 7 | (id3[9] & 0x7f))
                + ((id3[5] & 0x10) != 0 ? 10 : 0);

    uint8 head[8 + 34];
    if (start + (int64) sizeof (head) > size || ! readAt (in, start, head, (int) sizeof (head)) || ! is (head, "fLaC"))
    {
        why = "not a FLAC file";
        return {};
    }
    if ((head[4] & 0x7f) != 0 || ((uint32) head[5] << 16 | (uint32) head[6] << 8 | head[7]) != 34)
    {
        why = "no stream information block";
        return {};
    }

    const uint8* info = head + 8;
    rate = (double) ((uint32) info[10] << 12 | (uint32) info[11] << 4 | (uint32) info[12] >> 4);
    const int channels = ((info[12] >> 1) & 7) + 1;
    const int bits = (((info[12] & 1) << 4) | (info[13] >> 4)) + 1;
    claimedFrames = (int64) (info[13] & 0x0f) << 32 | (int64) be32 (info + 14);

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

    // The count's top four bits share this byte with the bit depth, so only the low half is
    // cleared. In FLAC a count of zero means unknown.
    head[8 + 13] &= 0xf0;
    std::memset (head + 8 + 14, 0, 4);

    Layout layout;
    layout.kind = "FLAC";
    HeaderWriter h { {}, true };
    h.out.write (head, sizeof (head));
    layout.header = h.out.getMemoryBlock();
    layout.audioStart = start + (int64) sizeof (head);
    layout.audioBytes = size - layout.audioStart;
    return layout;
}
#endif

} // namespace vorlane::host::headers
