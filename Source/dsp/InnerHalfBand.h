#pragma once

#include "HalfBandFilter.h"

namespace vorlane
{

/** Polyphase IIR half-band filter for the inner stages of a higher
    oversampling factor (4x and up): the same two-path allpass form as
    HalfBandFilter, 0.5 * (A(z^2) + z^-1 * B(z^2)), with fewer sections, and
    unity gain in both directions (the up-sampler makes up the zero stuffing,
    so the shaper sees the level the 2x chain gives it).

    An inner stage keeps only the band the outermost stage passes (up to 0.52
    of the base rate's Nyquist frequency) and must stop only what would fold
    into that band; its transition band is therefore wide, and few sections
    give more rejection than the outermost stage's 69 dB. */
template <int numA, int numB>
class InnerHalfBand
{
public:
    InnerHalfBand (const double (&a)[numA], const double (&b)[numB]) noexcept
    {
        for (int i = 0; i < numA; ++i)
            pathA[i].a = simd::Double2::broadcast (a[i]);
        for (int i = 0; i < numB; ++i)
            pathB[i].a = simd::Double2::broadcast (b[i]);
    }

    /** Up-sampling by two with gain compensation: the two high-rate samples
        that follow the lower-rate sample x. */
    void interpolate (simd::Double2 x, simd::Double2& even, simd::Double2& odd) noexcept
    {
        even = run (pathA, x);
        odd = run (pathB, x);
    }

    /** Down-sampling by two: the high-rate pair in, the kept output out. */
    simd::Double2 decimate (simd::Double2 even, simd::Double2 odd) noexcept
    {
        const auto y = (run (pathA, even) + previousB) * simd::Double2::broadcast (0.5);
        previousB = run (pathB, odd);
        return y;
    }

    int finiteLanes() const noexcept
    {
        int lanes = simd::finiteLanes (previousB);
        for (const auto& s : pathA) lanes &= s.finiteLanes();
        for (const auto& s : pathB) lanes &= s.finiteLanes();
        return lanes;
    }

    void reset (int lanes = simd::bothLanes) noexcept
    {
        for (auto& s : pathA) s.reset (lanes);
        for (auto& s : pathB) s.reset (lanes);
        previousB = simd::clearLanes (previousB, lanes);
    }

private:
    template <int n>
    static simd::Double2 run (AllpassSection (&path)[n], simd::Double2 x) noexcept
    {
        for (auto& s : path)
            x = s.process (x);
        return x;
    }

    AllpassSection pathA[numA], pathB[numB];
    simd::Double2 previousB = simd::Double2::zero();
};

/*  The coefficients come from the same elliptic half-band design as the
    outermost stage's (which that design reproduces to the last digit with
    8 coefficients and a transition band of 0.01), computed once and written
    out in full so every compiler rounds them alike.

    2x <-> 4x: passband to 0.13 of the 4x rate (0.52 of the base Nyquist),
    stopband from 0.37 (what would fold below 0.52 of the base Nyquist):
    4 coefficients, 76 dB rejection, group delay 2.38 samples at 4x.

    4x <-> 8x and 8x <-> 16x: passband to 0.065 and stopband from 0.435 of
    their rate would do; one design with transition 0.185 serves both:
    3 coefficients, 73 dB rejection, group delay 2.01 samples at their rate. */
struct SecondStageHalfBand : InnerHalfBand<2, 2>
{
    SecondStageHalfBand() noexcept
        : InnerHalfBand ({ 0.07076594897618446, 0.5131675747487928 },
                         { 0.25785307851345257, 0.8173173544171368 }) {}
};

struct DeepStageHalfBand : InnerHalfBand<2, 1>
{
    DeepStageHalfBand() noexcept
        : InnerHalfBand ({ 0.08583568903733015, 0.7189080828123966 },
                         { 0.3272683929416795 }) {}
};

} // namespace vorlane
