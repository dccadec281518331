#pragma once

#include <cstddef>

/** The largest document of each kind the plug-in reads. Every reader builds its
    tree in time proportional to the document's length, so these limits also
    bound how long a hostile or damaged file can keep a thread busy. Each is far
    above what the plug-in itself writes. */
namespace vorlane::documentLimits
{
    /** A host state or a preset file: a real one is 2-8 kB (21 parameters, a
        MIDI map of at most a few dozen bindings, the preset name). */
    inline constexpr std::size_t stateBytes = 256 * 1024;

    /** A program-change preset, read on the audio thread in the block that
        carries the program change: a real one is about 2 kB. */
    inline constexpr std::size_t programChangeBytes = 8 * 1024;
    /** ...and holds at most this many elements (a real one has 22) and uses
        at most this many distinct names (a real one uses 5), which is what
        bounds the time the block takes: each element's attributes are a list
        searched on every addition. */
    inline constexpr int programChangeElements = 128;
    inline constexpr int programChangeNames = 32;

    /** The preferences file: a real one is a few hundred bytes. */
    inline constexpr std::size_t preferencesBytes = 64 * 1024;
}
