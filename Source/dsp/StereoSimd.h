#pragma once

#include <emmintrin.h>
#include <xsimd/xsimd.hpp>

namespace vorlane::simd
{

/*  Stereo arithmetic for the DSP units: the left channel in lane 0, the right
    channel in lane 1 of one SSE2 register, which every x86-64 CPU has. The
    units compute exactly what the one-channel code did, only both channels at
    once: Float2 does the single-precision steps with the same instructions a
    scalar float computation uses, Double2 the double-precision ones, and the
    conversions between them round the same way a cast does.

    The transcendental functions come from xsimd. Its double-precision tanh,
    sin and tan are plain arithmetic without fused multiply-adds, so they give
    the same bits with every compiler and runtime that builds this file; the
    results are rounded to float as the design asks, where they agree with
    the C library's. Where only that float is kept, KernelMath.h finds it
    without waiting for the whole double-precision function. */

/** Two floats: left and right in lanes 0 and 1 (lanes 2 and 3 unused). */
struct Float2
{
    __m128 v;

    static Float2 broadcast (float x) noexcept { return { _mm_set1_ps (x) }; }
    static Float2 zero() noexcept { return { _mm_setzero_ps() }; }
    static Float2 load (const float* left, const float* right, int i) noexcept
    {
        return { _mm_unpacklo_ps (_mm_load_ss (left + i), _mm_load_ss (right + i)) };
    }
    void store (float* left, float* right, int i) const noexcept
    {
        _mm_store_ss (left + i, v);
        _mm_store_ss (right + i, _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    float left() const noexcept { return _mm_cvtss_f32 (v); }
    float right() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }
};

inline Float2 operator+ (Float2 a, Float2 b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
inline Float2 operator- (Float2 a, Float2 b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
inline Float2 operator* (Float2 a, Float2 b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }

/** Two doubles: left and right in lanes 0 and 1. */
struct Double2
{
    __m128d v;

    static Double2 broadcast (double x) noexcept { return { _mm_set1_pd (x) }; }
    static Double2 zero() noexcept { return { _mm_setzero_pd() }; }
    static Double2 load (const double* p) noexcept { return { _mm_loadu_pd (p) }; }
    void store (double* p) const noexcept { _mm_storeu_pd (p, v); }

    double left() const noexcept { return _mm_cvtsd_f64 (v); }
    double right() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }
};

inline Double2 operator+ (Double2 a, Double2 b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
inline Double2 operator- (Double2 a, Double2 b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
inline Double2 operator* (Double2 a, Double2 b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }
inline Double2 operator/ (Double2 a, Double2 b) noexcept { return { _mm_div_pd (a.v, b.v) }; }

inline Double2 toDouble (Float2 x) noexcept { return { _mm_cvtps_pd (x.v) }; }
inline Float2 toFloat (Double2 x) noexcept { return { _mm_cvtpd_ps (x.v) }; }

/** Lane bits (1 left, 2 right) of the lanes whose magnitude is below the
    limit (a NaN is not). */
inline int lanesBelow (Float2 x, float limit) noexcept
{
    const __m128 magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), x.v);
    return _mm_movemask_ps (_mm_cmplt_ps (magnitude, _mm_set1_ps (limit))) & 3;
}

/** Lane bits (1 left, 2 right) of the lanes that hold finite values. */
inline int finiteLanes (Double2 x) noexcept
{
    // x - x is 0 for finite x and NaN for infinities and NaN.
    const __m128d d = _mm_sub_pd (x.v, x.v);
    return _mm_movemask_pd (_mm_cmpord_pd (d, d));
}

inline int finiteLanes (Float2 x) noexcept
{
    const __m128 d = _mm_sub_ps (x.v, x.v);
    return _mm_movemask_ps (_mm_cmpord_ps (d, d)) & 3;
}

constexpr int bothLanes = 3;

/** True when both lanes hold +0, all bits clear (a -0 does not count). */
inline bool bothPositiveZero (Double2 x) noexcept
{
    return _mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_castpd_si128 (x.v), _mm_setzero_si128())) == 0xffff;
}

inline bool bothPositiveZero (Float2 x) noexcept
{
    return (_mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_castps_si128 (x.v), _mm_setzero_si128())) & 0xff) == 0xff;
}

/** x with the lanes named by the lane bits set to zero. */
inline Double2 clearLanes (Double2 x, int lanes) noexcept
{
    const __m128d keep = _mm_castsi128_pd (_mm_set_epi64x ((lanes & 2) ? 0 : -1, (lanes & 1) ? 0 : -1));
    return { _mm_and_pd (x.v, keep) };
}

inline Float2 clearLanes (Float2 x, int lanes) noexcept
{
    const __m128 keep = _mm_castsi128_ps (_mm_set_epi32 (0, 0, (lanes & 2) ? 0 : -1, (lanes & 1) ? 0 : -1));
    return { _mm_and_ps (x.v, keep) };
}

//==============================================================================
// Double-precision tanh, sin and tan of both lanes.
namespace detail
{
    using Batch = xsimd::batch<double, xsimd::sse2>;
}

inline Double2 tanh (Double2 x) noexcept { return { xsimd::tanh (detail::Batch (x.v)) }; }
inline Double2 sin (Double2 x) noexcept  { return { xsimd::sin (detail::Batch (x.v)) }; }
inline Double2 tan (Double2 x) noexcept  { return { xsimd::tan (detail::Batch (x.v)) }; }

} // namespace vorlane::simd
