#pragma once

#include <juce_core/juce_core.h>

#include <clap/stream.h>

/** The host's state streams, which may take or give fewer bytes per call than
    asked. */
namespace vorlane::clap::stateStream
{
/** Writes the whole block, calling again after a short write. False when the
    stream reports an error or stops taking bytes. */
bool writeAll (const clap_ostream_t& stream, const juce::MemoryBlock& data);

/** Reads until the end of the stream into `out`, calling again after a short
    read. False on an error, or when the stream holds more than maxBytes (the
    read stops there). */
bool readAll (const clap_istream_t& stream, std::size_t maxBytes, juce::MemoryBlock& out);
} // namespace vorlane::clap::stateStream
