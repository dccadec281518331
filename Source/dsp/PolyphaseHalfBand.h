#pragma once

#include <cstddef>

#include "CpuKernels.h"
#include "StereoSimd.h"

namespace vorlane
{

/** Polyphase IIR half-band filter for a factor-two rate change, the two-path
    allpass form 0.5 * (A(z^2) + z^-1 * B(z^2)), evaluated at the lower rate
    for both channels in double precision. Every oversampling stage is one of
    these, with its own coefficients (the designs below).

    At twice the rate the up-sampler sees x, 0, x, 0, ...: the zero phase
    leaves its branches' states at exactly zero, so only the phase that
    carries the input is computed, and the two outputs are A(x) and B(x)
    times upGain. The down-sampler keeps every other output: only branch A on
    the even sample and branch B on the odd one ever reach a kept output.
    Both give, bit for bit, what the filter run at twice the rate gives.

    upGain scales the up-sampler's output: 0.5 for the outermost stage (the
    level the shaper is designed for, half the input), 1 for the inner stages
    (which make up their zero stuffing). With addsZeroPhase the up-sampler
    also adds the zero phase's exact +0 to each output, as the 2x filter
    always has (it turns a -0 into +0). One instance serves one direction:
    interpolate() or decimate(). */
template <size_t numA, size_t numB, bool addsZeroPhase = false>
class PolyphaseHalfBand
{
public:
    PolyphaseHalfBand (const double (&a)[numA], const double (&b)[numB], double upGain) noexcept
        : gain (simd::Double2::broadcast (upGain))
    {
        for (size_t i = 0; i < numA; ++i)
            coefficient[i][0] = simd::Double2::broadcast (a[i]);
        for (size_t i = 0; i < numB; ++i)
            coefficient[i][1] = simd::Double2::broadcast (b[i]);
    }

    /** Up-sampling by two (zero stuffing): the two high-rate samples that
        follow the lower-rate sample x. */
    void interpolate (simd::Double2 x, simd::Double2& even, simd::Double2& odd) noexcept
    {
        if constexpr (addsZeroPhase)
        {
            const auto zero = simd::Double2::zero();
            even = (run<0, numA> (x) + zero) * gain;
            odd = (run<1, numB> (x) + zero) * gain;
        }
        else
        {
            even = run<0, numA> (x) * gain;
            odd = run<1, numB> (x) * gain;
        }
    }

    /** Down-sampling by two: the high-rate pair (even, odd) in, the kept
        (even) output out. */
    simd::Double2 decimate (simd::Double2 even, simd::Double2 odd) noexcept
    {
        const auto y = (run<0, numA> (even) + previousB) * simd::Double2::broadcast (0.5);
        previousB = run<1, numB> (odd);
        return y;
    }

    /** Lane bits (1 left, 2 right) of the channels whose recursion holds
        finite values only. */
    int finiteLanes() const noexcept
    {
        int lanes = simd::finiteLanes (previousB);
        for (size_t i = 0; i < numSections; ++i)
            for (size_t p = 0; p < 2; ++p)
                lanes &= simd::finiteLanes (x1[i][p]) & simd::finiteLanes (y1[i][p]);
        return lanes;
    }

    /** True when every state of both channels is +0: silence in, silence out. */
    bool isClear() const noexcept
    {
        for (size_t i = 0; i < numSections; ++i)
            for (size_t p = 0; p < 2; ++p)
                if (! simd::bothPositiveZero (x1[i][p]) || ! simd::bothPositiveZero (y1[i][p]))
                    return false;
        return simd::bothPositiveZero (previousB);
    }

    /** Clears the states of the channels named by the lane bits. */
    void reset (int lanes = simd::bothLanes) noexcept
    {
        for (size_t i = 0; i < numSections; ++i)
            for (size_t p = 0; p < 2; ++p)
            {
                x1[i][p] = simd::clearLanes (x1[i][p], lanes);
                y1[i][p] = simd::clearLanes (y1[i][p], lanes);
            }
        previousB = simd::clearLanes (previousB, lanes);
    }

    /** The filter as a kernel with four lanes reads it (CpuKernels.h). */
    kernels::HalfBandLanes lanes() noexcept
    {
        static_assert (sizeof (simd::Double2) == 2 * sizeof (double), "two doubles per path and section");
        const auto doubles = [] (simd::Double2& x) { return reinterpret_cast<double*> (&x); };
        return { doubles (coefficient[0][0]), doubles (x1[0][0]), doubles (y1[0][0]), doubles (gain), doubles (previousB),
                 int (numSections) };
    }

private:
    static constexpr size_t numSections = numA > numB ? numA : numB;

    /** The first-order allpass sections of path p (0 for A, 1 for B), in
        series: y = (x - y[-1]) * a + x[-1]. At twice the rate each is a
        section in z^2, whose even and odd samples never meet; each path here
        runs one of those two phases at the base rate. */
    template <size_t p, size_t n>
    simd::Double2 run (simd::Double2 x) noexcept
    {
        for (size_t i = 0; i < n; ++i)
        {
            const auto y = (x - y1[i][p]) * coefficient[i][p] + x1[i][p];
            x1[i][p] = x;
            y1[i][p] = y;
            x = y;
        }
        return x;
    }

    // Section i of path A in [i][0], of path B in [i][1]: side by side, the
    // four lanes (A left, A right, B left, B right) one AVX register takes.
    // A path with fewer sections leaves its last ones at zero, unused.
    simd::Double2 coefficient[numSections][2] {}, x1[numSections][2] {}, y1[numSections][2] {};
    simd::Double2 gain;
    simd::Double2 previousB = simd::Double2::zero();
};

/** The 2x chain's filter: order 8, steep transition band. */
struct HalfBandFilter : PolyphaseHalfBand<4, 4, true>
{
    HalfBandFilter() noexcept
        : PolyphaseHalfBand ({ 0.07711507983241622, 0.4820706250610472, 0.7968204713315797, 0.9412514277740471 },
                             { 0.2659685265210946, 0.6651041532634957, 0.8841015085506159, 0.9820054141886075 },
                             0.5) {}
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
