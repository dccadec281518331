#pragma once

#include <emmintrin.h>

/*  The signal chain's innermost loops, one implementation per CPU path (SSE2,
    which every x86-64 CPU has, and AVX2): the distortion's curve, its 2x
    chain, the filter's tanh and coefficients, and the serial loop of the two
    stages. The AVX2 ones are compiled in CpuKernelsAvx2.cpp alone. */
namespace vorlane::kernels
{

/*  The distortion's curve applied to a run of high-rate stereo samples, in
    place. `samples` holds `count` stereo samples as doubles (left, right, left,
    right, ...); stereo sample i belongs to base-rate sample i / perSample, whose
    drive gain and shape are gain[i / perSample] and shape[i / perSample]. Each
    value is rounded to float, multiplied by its gain, put through tanh and the
    sine fold (computed in double precision, each rounded to float), blended as
    (sin - tanh) * shape + tanh in single precision, and widened to double again.

    Two implementations give the same bits: the baseline one uses SSE2, which
    every x86-64 CPU has, and two lanes at a time; the AVX2 one evaluates four
    lanes at a time, and is used when the CPU and the operating system support
    AVX2. Both give the floats of the same library functions (xsimd's tanh and
    sin, plain arithmetic without fused multiply-adds), reached through the
    same shortcut (KernelMath.h) where it gives them. VORLANE_SIMD=sse2 in the
    environment forces the baseline (for tests and comparisons). */

using Kernel = void (*) (double* samples, int count, int perSample, const float* gain, const float* shape) noexcept;

enum class Path
{
    sse2,
    avx2
};

/** The implementation for a path, or nullptr where this CPU cannot run it. */
Kernel kernelFor (Path path) noexcept;

/** The path this process uses, chosen once. */
Path activePath() noexcept;

/** The kernel of the active path. */
Kernel activeKernel() noexcept;

/** Name of a path as VORLANE_SIMD spells it. */
const char* nameOf (Path path) noexcept;

/** A half-band filter's arrays (PolyphaseHalfBand.h) as a kernel reads them:
    for each section, path A's left and right, then path B's, as doubles. */
struct HalfBandLanes
{
    const double* coefficients;
    double* x1;
    double* y1;
    const double* upGain;  // two lanes
    double* previousB;     // two lanes (the down-sampler's)
    int sections;
};

/*  One base-rate stereo sample (as doubles) through the 2x chain: the
    up-sampler, the curve above on the two high-rate samples with one gain and
    shape, and the down-sampler; the down-sampler's output, not yet rounded to
    float. It gives the bits of the two filters' interpolate() and decimate()
    around the kernel. The AVX2 one runs paths A and B of each filter side by
    side in one register; it takes filters of four sections per path. */
using ChainKernel = __m128d (*) (__m128d in, float gain, float shape, const HalfBandLanes& up,
                                 const HalfBandLanes& down) noexcept;

/** The AVX2 2x chain where this process uses the AVX2 path, else nullptr
    (the caller then takes the filters' own code and the active kernel). */
ChainKernel activeChainKernel() noexcept;

/** tanh of the two float lanes (low half of the register), computed in
    double precision and rounded to float: xsimd's floats, found sooner where
    KernelMath.h's shortcut gives them (the filter's band path). */
using TanhKernel = __m128 (*) (__m128 x) noexcept;

/** The one of the active path: the AVX2 one takes fewer instructions for the
    same arithmetic (three-operand forms, blends). */
TanhKernel activeTanhKernel() noexcept;

/** The filter's coefficients (g, h, k as floats, one triple per sample) for
    four cutoffs at once, the bits of MultimodeFilter::computePair. It reads
    count (1 to 4) cutoffs and always writes four triples, the last cutoff's
    repeated. */
using CoefficientKernel = void (*) (const float* cutoff, int count, double twoR, double inverseSampleRate,
                                   float* out) noexcept;

/** The AVX2 one where this process uses the AVX2 path, else nullptr (the
    caller then computes pairs). */
CoefficientKernel activeCoefficientKernel() noexcept;

/** How the stages' per-sample steps (MultimodeFilter::Run, Distortion::Run)
    reach the kernels above: through the active path's pointers, as here, or,
    in the AVX2 file's whole-loop build, directly (a policy of its own there,
    with avx2Only set: the pointers are then those of the AVX2 path). */
struct KernelPointers
{
    static constexpr bool avx2Only = false;

    static __m128 tanh (TanhKernel kernel, __m128 x) noexcept { return kernel (x); }

    static void coefficients (CoefficientKernel kernel, const float* cutoff, int count, double twoR,
                              double inverseSampleRate, float* out) noexcept
    {
        kernel (cutoff, count, twoR, inverseSampleRate, out);
    }

    static __m128d chain (ChainKernel kernel, __m128d in, float gain, float shape, const HalfBandLanes& up,
                          const HalfBandLanes& down) noexcept
    {
        return kernel (in, gain, shape, up, down);
    }
};

namespace detail
{
    /** The AVX2 implementation (its own translation unit, built for AVX2). */
    void shapeAvx2 (double* samples, int count, int perSample, const float* gain, const float* shape) noexcept;
    __m128 tanhSse2 (__m128 x) noexcept;
    __m128 tanhAvx2 (__m128 x) noexcept;
    void coefficientsAvx2 (const float* cutoff, int count, double twoR, double inverseSampleRate, float* out) noexcept;
    __m128d chainAvx2 (__m128d in, float gain, float shape, const HalfBandLanes& up, const HalfBandLanes& down) noexcept;

    /** The curve's tanh and sine of four values as the AVX2 file builds them
        (with fused multiply-adds), rounded to float: what the kernels above
        compute, for the tests that compare it with the library over the floats. */
    void tanhAndSinAvx2 (const double* q, float* tanh, float* sin) noexcept;
}

} // namespace vorlane::kernels
