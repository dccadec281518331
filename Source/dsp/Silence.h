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

/** True when all n samples are +0. Sound is told from silence at its first
    samples: the test stops at the first run of 16 that is not all +0. */
inline bool allPositiveZero (const float* x, int n) noexcept
{
    constexpr int run = 16;
    int i = 0;
    for (; i + run <= n; i += run)
    {
        std::uint32_t any = 0;
        for (int k = 0; k < run; ++k)
        {
            std::uint32_t bits;
            std::memcpy (&bits, x + i + k, sizeof bits);
            any |= bits;
        }
        if (any != 0)
            return false;
    }

    std::uint32_t any = 0;
    for (; i < n; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, x + i, sizeof bits);
        any |= bits;
    }
    return any == 0;
}

} // namespace vorlane
