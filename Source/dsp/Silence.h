#pragma once

#include <cstdint>
#include <cstring>

namespace vorlane
{

/** Exact silence: a sample or state that is +0, all bits clear (a -0 does not
    count, so a chain that holds only +0 provably gives +0 again). */
inline bool isPositiveZero (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits == 0;
}

inline bool isPositiveZero (double x) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits == 0;
}

/** True when all n samples are +0. */
inline bool allPositiveZero (const float* x, int n) noexcept
{
    std::uint32_t any = 0;
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, x + i, sizeof bits);
        any |= bits;
    }
    return any == 0;
}

} // namespace vorlane
