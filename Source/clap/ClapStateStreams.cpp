/*
 * Moves plugin state between a memory block and the host's streams, looping over partial transfers
 * and checking each returned count against the request before using it.
 */
#include "ClapStateStreams.h"

namespace vorlane::clap::stateStream
{
bool writeAll (const clap_ostream_t& stream, const juce::MemoryBlock& data)
{
    const auto* bytes = static_cast<const char*> (data.getData());
    std::size_t done = 0;

    while (done < data.getSize())
    {
        const auto written = stream.write (&stream, bytes + done, data.getSize() - done);
        // A return of 0 counts as failure too, or a stream that stops taking bytes would keep this
        // loop going forever.
        if (written <= 0 || (uint64_t) written > data.getSize() - done)
            return false;
        done += (std::size_t) written;
    }
    return true;
}

bool readAll (const clap_istream_t& stream, std::size_t maxBytes, juce::MemoryBlock& out)
{
    constexpr std::size_t chunk = 16 * 1024;
    out.reset();
    std::size_t size = 0;

    for (;;)
    {
        // One byte beyond the limit tells a stream that is too long.
        const auto want = std::min (chunk, maxBytes + 1 - size);
        // With maxBytes 20000 and a full first read of 16384, the second read asks for 3617 bytes,
        // one more than may remain.
        out.setSize (size + want, false);
        const auto got = stream.read (&stream, static_cast<char*> (out.getData()) + size, want);

        if (got < 0 || (uint64_t) got > want)
            return false;
        if (got == 0)
            break;

        size += (std::size_t) got;
        if (size > maxBytes)
            return false;
    }

    // Drops the unfilled rest of the last request.
    out.setSize (size, false);
    return true;
}
} // namespace vorlane::clap::stateStream
