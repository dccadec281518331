#pragma once

#include <cstddef>

#include "HalfBandFilter.h"

namespace vorlane
{

/** Polyphase IIR half-band filter of the higher oversampling factors (4x and
    up): the same two-path allpass form as HalfBandFilter,
    0.5 * (A(z^2) + z^-1 * B(z^2)), with its own coefficients. upGain scales
    the up-sampler's output: 0.5 for the outermost stage (the level the 2x
    chain gives the shaper, half the input), 1 for the inner stages (which make
    up their zero stuffing). */
template <size_t numA, size_t numB>
class PolyphaseHalfBand
{
public:
    PolyphaseHalfBand (const double (&a)[numA], const double (&b)[numB], double upGain) noexcept
        : gain (simd::Double2::broadcast (upGain))
    {
        for (size_t i = 0; i < numA; ++i)
            pathA[i].a = simd::Double2::broadcast (a[i]);
        for (size_t i = 0; i < numB; ++i)
            pathB[i].a = simd::Double2::broadcast (b[i]);
    }

    /** Up-sampling by two: the two high-rate samples that follow the
        lower-rate sample x. */
    void interpolate (simd::Double2 x, simd::Double2& even, simd::Double2& odd) noexcept
    {
        even = run (pathA, x) * gain;
        odd = run (pathB, x) * gain;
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

    bool isClear() const noexcept
    {
        for (const auto& s : pathA) if (! s.isClear()) return false;
        for (const auto& s : pathB) if (! s.isClear()) return false;
        return simd::bothPositiveZero (previousB);
    }

    void reset (int lanes = simd::bothLanes) noexcept
    {
        for (auto& s : pathA) s.reset (lanes);
        for (auto& s : pathB) s.reset (lanes);
        previousB = simd::clearLanes (previousB, lanes);
    }

private:
    template <size_t n>
    static simd::Double2 run (AllpassSection (&path)[n], simd::Double2 x) noexcept
    {
        for (auto& s : path)
            x = s.process (x);
        return x;
    }

    AllpassSection pathA[numA], pathB[numB];
    simd::Double2 gain;
    simd::Double2 previousB = simd::Double2::zero();
};

/*  Why not the 2x half-band everywhere: at full drive the sine fold has a
    slope of up to 10, so whatever the up-samplers leave of the images (69 dB
    down with the 2x filter) comes out again, spread into inharmonic sidebands,
    only about 35 dB below the wanted harmonics. With the 2x filter as the
    outermost stage every factor stalled near -40 dB for a 5 kHz sine. Each
    stage of a higher factor therefore rejects more than 100 dB.

    The coefficients come from the same elliptic half-band design as the 2x
    filter's (which it gives to the last digit for 8 coefficients and a
    transition band of 0.01), computed once and written out in full so every
    compiler rounds them alike.

    Outermost stage, base <-> 2x: the 2x filter's band edges (passband to 0.24
    of the 2x rate), 12 coefficients: 104 dB, group delay 3.97 samples at 2x.

    2x <-> 4x: passband to 0.13 of the 4x rate (0.52 of the base Nyquist, the
    outermost stage's stopband edge), stopband from 0.37 (what would fold
    below that edge): 6 coefficients, 113 dB, group delay 3.43 samples at 4x.

    4x <-> 8x and 8x <-> 16x: passband to 0.065 and stopband from 0.435 of
    their rate would do; one design with a transition band of 0.185 serves
    both: 5 coefficients, 118 dB, group delay 3.15 samples at their rate. */
struct OuterHalfBand : PolyphaseHalfBand<6, 6>
{
    OuterHalfBand() noexcept
        : PolyphaseHalfBand ({ 0.036681502163648017, 0.2746317593794541, 0.5610986978791948,
                           0.7697418338632266, 0.8922608180038789, 0.962094548378084 },
                         { 0.13654762463195771, 0.42313861743656667, 0.6775400499741616,
                           0.839889624849638, 0.9315419599631839, 0.9878163707328971 },
                         0.5) {}
};

struct SecondStageHalfBand : PolyphaseHalfBand<3, 3>
{
    SecondStageHalfBand() noexcept
        : PolyphaseHalfBand ({ 0.03452724389516473, 0.27561532380260084, 0.6464616147028195 },
                         { 0.13163507855039655, 0.4500752368381092, 0.8704254709893366 },
                         1.0) {}
};

struct DeepStageHalfBand : PolyphaseHalfBand<3, 2>
{
    DeepStageHalfBand() noexcept
        : PolyphaseHalfBand ({ 0.0352002371375361, 0.29949223678250775, 0.8120539764328946 },
                         { 0.1373789285367445, 0.5193418898688169 },
                         1.0) {}
};

} // namespace vorlane
