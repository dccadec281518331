#pragma once

namespace vorlane::shaper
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
    same shortcut (ShaperMath.h) where it gives them. VORLANE_SIMD=sse2 in the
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

namespace detail
{
    /** The AVX2 implementation (its own translation unit, built for AVX2). */
    void shapeAvx2 (double* samples, int count, int perSample, const float* gain, const float* shape) noexcept;
}

} // namespace vorlane::shaper
