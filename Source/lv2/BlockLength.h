#pragma once

#include <cstdint>

namespace vorlane::lv2
{

/** The block size the plug-in prepares for, from the host's
    bufs:maxBlockLength option. Longer blocks run in slices of this size. */
struct BlockLength
{
    static constexpr std::int64_t whenNotGiven = 4096;
    static constexpr std::int64_t largestPrepared = 65536;

    /** value and size: the option's, when it is an atom:Int or atom:Long (any
        integer size: some hosts send 8-byte values); a null value when there
        is no such option. A length of 1, 2, 4 or 8 bytes above zero is used,
        held to largestPrepared; anything else gives whenNotGiven. */
    static std::int64_t fromOption (const void* value, std::uint32_t size) noexcept;
};

} // namespace vorlane::lv2
