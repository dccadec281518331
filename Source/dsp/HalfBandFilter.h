#pragma once

#include "StereoSimd.h"

namespace vorlane
{

/** First-order allpass section of one polyphase branch, both channels at
    once: y = (x - y[-1]) * a + x[-1]. At twice the rate it is a section in
    z^2, whose even and odd samples never meet; each branch here runs one of
    those two phases at the base rate. */
struct AllpassSection
{
    simd::Double2 a = simd::Double2::zero();
    simd::Double2 x1 = simd::Double2::zero(), y1 = simd::Double2::zero();

    simd::Double2 process (simd::Double2 x) noexcept
    {
        const auto y = (x - y1) * a + x1;
        x1 = x;
        y1 = y;
        return y;
    }

    int finiteLanes() const noexcept { return simd::finiteLanes (x1) & simd::finiteLanes (y1); }
    bool isClear() const noexcept { return simd::bothPositiveZero (x1) && simd::bothPositiveZero (y1); }

    void reset (int lanes) noexcept
    {
        x1 = simd::clearLanes (x1, lanes);
        y1 = simd::clearLanes (y1, lanes);
    }
};

struct AllpassCascade
{
    AllpassSection sections[4];

    simd::Double2 process (simd::Double2 x) noexcept
    {
        for (auto& s : sections)
            x = s.process (x);
        return x;
    }
};

/** Polyphase IIR half-band filter (order 8, steep transition band) in double
    precision for a factor-two rate change, 0.5 * (A(z^2) + z^-1 * B(z^2)),
    evaluated at the base rate for both channels.

    At twice the rate the up-sampler sees x, 0, x, 0, ...: the zero phase
    leaves its branches' states at exactly zero, so only the phase that
    carries the input is computed, and the two outputs are half of A(x) and
    half of B(x). The down-sampler keeps every other output: only branch A on
    the even sample and branch B on the odd one ever reach a kept output.
    Both give, bit for bit, what the filter run at twice the rate gives.

    One instance serves one direction: interpolate() or decimate(). */
class HalfBandFilter
{
public:
    HalfBandFilter() noexcept;

    /** Up-sampling by two (zero stuffing, no gain compensation): the two
        high-rate samples that follow base-rate sample x. */
    void interpolate (simd::Double2 x, simd::Double2& even, simd::Double2& odd) noexcept
    {
        // The zero phase adds exact zeros (+0.0, kept for the sign of a zero).
        const auto zero = simd::Double2::zero();
        const auto half = simd::Double2::broadcast (0.5);
        even = (pathA.process (x) + zero) * half;
        odd = (pathB.process (x) + zero) * half;
    }

    /** Down-sampling by two: the high-rate pair (even, odd) in, the kept
        (even) output out. */
    simd::Double2 decimate (simd::Double2 even, simd::Double2 odd) noexcept
    {
        const auto y = (pathA.process (even) + previousB) * simd::Double2::broadcast (0.5);
        previousB = pathB.process (odd);
        return y;
    }

    /** Lane bits (1 left, 2 right) of the channels whose recursion holds
        finite values only. */
    int finiteLanes() const noexcept;

    /** True when every state of both channels is +0: silence in, silence out. */
    bool isClear() const noexcept;

    /** Clears the states of the channels named by the lane bits. */
    void reset (int lanes = simd::bothLanes) noexcept;

private:
    AllpassCascade pathA, pathB;
    simd::Double2 previousB = simd::Double2::zero();
};

} // namespace vorlane
