// The kernels for CPUs with AVX2 (the shaper, the filter's tanh and
// coefficients, the serial loop at 2x): this file alone is compiled for AVX2
// (the vorlane_avx2_kernels target in cmake/Plugin.cmake) and only runs where
// the CPU has it.
//
// Nothing compiled here may be shared with the rest of the program, or the
// linker could pick this AVX2 copy of an inline function for code that runs
// on any CPU. So xsimd is compiled under a name of its own, and the file is
// always optimised (so the standard library's helpers are inlined, not
// emitted); a test checks that the object defines nothing else. The project
// headers included here take part only through templates instantiated with
// this file's own types (internal to it: the stages' per-sample steps on the
// kernel policy below, SerialStages.h's loop) and helpers always inlined.
#define xsimd vorlane_xsimd_avx2
#include <xsimd/xsimd.hpp>
#include "KernelMath.h"
#include "Distortion.h"
#include "MultimodeFilter.h"
#include "OutputStage.h"
#include "SerialStages.h"
#undef xsimd

#include <immintrin.h>

#include "SerialStagesAvx2.h"
#include "CpuKernels.h"

namespace vorlane::kernels::detail
{

void shapeAvx2 (double* samples, int count, int perSample, const float* gain, const float* shape) noexcept
{
    namespace xs = vorlane_xsimd_avx2;
    using Wide = xs::batch<double, xs::avx2>;
    int i = 0;

    // Two stereo samples (four lanes) at a time.
    for (; i + 2 <= count; i += 2)
    {
        const int a = i / perSample, b = (i + 1) / perSample;
        const __m128 g = _mm_setr_ps (gain[a], gain[a], gain[b], gain[b]);
        const __m128 blend = _mm_setr_ps (shape[a], shape[a], shape[b], shape[b]);
        double* p = samples + 2 * i;
        // Two 128-bit loads: the caller stores the samples in such halves, and a
        // wider load could not take them from the store buffer.
        const __m256d x = _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (p)), _mm_loadu_pd (p + 2), 1);
        const Wide q = _mm256_cvtps_pd (_mm_mul_ps (_mm256_cvtpd_ps (x), g));
        const auto [t, s] = math::roundedTanhAndSin (q);
        _mm256_storeu_pd (p, _mm256_cvtps_pd (_mm_add_ps (_mm_mul_ps (_mm_sub_ps (s, t), blend), t)));
    }

    // A last single stereo sample: the same steps on two lanes.
    if (i < count)
    {
        using Narrow = xs::batch<double, xs::sse2>;
        const __m128 g = _mm_set1_ps (gain[i / perSample]);
        const __m128 blend = _mm_set1_ps (shape[i / perSample]);
        double* p = samples + 2 * i;
        const Narrow q = _mm_cvtps_pd (_mm_mul_ps (_mm_cvtpd_ps (_mm_loadu_pd (p)), g));
        const auto [t, s] = math::roundedTanhAndSin (q);
        _mm_storeu_pd (p, _mm_cvtps_pd (_mm_add_ps (_mm_mul_ps (_mm_sub_ps (s, t), blend), t)));
    }

    _mm256_zeroupper();
}

void tanhAndSinAvx2 (const double* q, float* tanh, float* sin) noexcept
{
    namespace xs = vorlane_xsimd_avx2;
    const auto [t, s] = math::roundedTanhAndSin (xs::batch<double, xs::avx2> (_mm256_loadu_pd (q)));
    _mm_storeu_ps (tanh, t);
    _mm_storeu_ps (sin, s);
    _mm256_zeroupper();
}

namespace
{
    // The kernels below as inline steps: the exported functions wrap them,
    // and the stages' loop (serialStagesAvx2) takes them directly.

    [[gnu::always_inline]] inline __m128 tanhInline (__m128 x) noexcept
    {
        namespace xs = vorlane_xsimd_avx2;
        return math::roundedTanh (xs::batch<double, xs::sse2> (_mm_cvtps_pd (x)));
    }

    [[gnu::always_inline]] inline void coefficientsInline (const float* cutoff, int count, double twoR,
                                                           double inverseSampleRate, float* out) noexcept
    {
        namespace xs = vorlane_xsimd_avx2;
        using Wide = xs::batch<double, xs::avx2>;
        constexpr double twoPi = 2.0 * 3.14159265358979323846;

        // The arithmetic of MultimodeFilter::computePair, step for step, on four
        // lanes; missing samples repeat the last one.
        float fc[4];
        if (count < 4)
            for (int j = 0; j < 4; ++j)
                fc[j] = cutoff[j < count ? j : count - 1];

        const double T = static_cast<double> (static_cast<float> (inverseSampleRate));
        const __m256d halfT = _mm256_set1_pd (T / 2.0);
        const __m256d one = _mm256_set1_pd (1.0), r = _mm256_set1_pd (twoR);
        const __m256d w = _mm256_mul_pd (_mm256_mul_pd (_mm256_cvtps_pd (_mm_loadu_ps (count < 4 ? fc : cutoff)), _mm256_set1_pd (twoPi)), halfT);
        const __m256d g = _mm256_mul_pd (_mm256_mul_pd (xs::tan (Wide (w)), _mm256_set1_pd (2.0 / T)), halfT);
        const __m256d d = _mm256_add_pd (_mm256_add_pd (_mm256_mul_pd (r, g), one), _mm256_mul_pd (g, g));

        alignas (16) float gs[4], hs[4], ks[4];
        _mm_store_ps (gs, _mm256_cvtpd_ps (g));
        _mm_store_ps (hs, _mm256_cvtpd_ps (_mm256_div_pd (one, d)));
        _mm_store_ps (ks, _mm256_cvtpd_ps (_mm256_add_pd (r, g)));

       #pragma GCC unroll 4
        for (int j = 0; j < 4; ++j)
        {
            out[3 * j] = gs[j];
            out[3 * j + 1] = hs[j];
            out[3 * j + 2] = ks[j];
        }
    }

    /** The sections of one filter on four lanes: path A's left and right,
        path B's left and right, each lane the arithmetic of its own path. */
    [[gnu::always_inline]] inline __m256d runSections (const HalfBandLanes& f, __m256d x) noexcept
    {
        // The pointers in locals: the vector stores may alias anything, and
        // would otherwise have them read again after each one.
        const double* const coefficients = f.coefficients;
        double* const x1s = f.x1;
        double* const y1s = f.y1;

       #pragma GCC unroll 4
        for (int i = 0; i < 4; ++i)
        {
            const __m256d x1 = _mm256_loadu_pd (x1s + 4 * i), y1 = _mm256_loadu_pd (y1s + 4 * i);
            const __m256d y = _mm256_add_pd (_mm256_mul_pd (_mm256_sub_pd (x, y1), _mm256_loadu_pd (coefficients + 4 * i)), x1);
            _mm256_storeu_pd (x1s + 4 * i, x);
            _mm256_storeu_pd (y1s + 4 * i, y);
            x = y;
        }
        return x;
    }

    [[gnu::always_inline]] inline __m128d chainInline (__m128d in, float gain, float shape, const HalfBandLanes& up,
                                                       const HalfBandLanes& down) noexcept
    {
        namespace xs = vorlane_xsimd_avx2;
        using Wide = xs::batch<double, xs::avx2>;

        // Up: both paths take the input; (A + 0, B + 0) times the gain, as the
        // 2x filter adds its zero phase.
        const __m256d both = _mm256_insertf128_pd (_mm256_castpd128_pd256 (in), in, 1);
        const __m128d upGain = _mm_loadu_pd (up.upGain);
        __m256d x = _mm256_mul_pd (_mm256_add_pd (runSections (up, both), _mm256_setzero_pd()),
                                   _mm256_insertf128_pd (_mm256_castpd128_pd256 (upGain), upGain, 1));

        // The curve on the high-rate pair (even, odd), as shapeAvx2 does.
        const __m128 g = _mm_set1_ps (gain), blend = _mm_set1_ps (shape);
        const Wide q = _mm256_cvtps_pd (_mm_mul_ps (_mm256_cvtpd_ps (x), g));
        const auto [t, s] = math::roundedTanhAndSin (q);
        x = _mm256_cvtps_pd (_mm_add_ps (_mm_mul_ps (_mm_sub_ps (s, t), blend), t));

        // Down: path A on the even sample, path B on the odd one; the output is
        // (A + the previous B) / 2.
        x = runSections (down, x);
        const __m128d y = _mm_mul_pd (_mm_add_pd (_mm256_castpd256_pd128 (x), _mm_loadu_pd (down.previousB)), _mm_set1_pd (0.5));
        _mm_storeu_pd (down.previousB, _mm256_extractf128_pd (x, 1));
        return y;
    }

    /** The kernels of this file called directly, so that the stages'
        per-sample steps and the loop around them compile into one function
        (no calls, no registers saved around them, VEX-encoded throughout). */
    struct Avx2Kernels
    {
        static constexpr bool avx2Only = true;

        [[gnu::always_inline]] static __m128 tanh (TanhKernel, __m128 x) noexcept { return tanhInline (x); }

        [[gnu::always_inline]] static void coefficients (CoefficientKernel, const float* cutoff, int count, double twoR,
                                                         double inverseSampleRate, float* out) noexcept
        {
            coefficientsInline (cutoff, count, twoR, inverseSampleRate, out);
        }

        [[gnu::always_inline]] static __m128d chain (ChainKernel, __m128d in, float gain, float shape,
                                                     const HalfBandLanes& up, const HalfBandLanes& down) noexcept
        {
            return chainInline (in, gain, shape, up, down);
        }
    };

    struct Avx2Step
    {
        [[gnu::always_inline]] static simd::Float2 next (MultimodeFilter::Run& stage, simd::Float2 x, int i) noexcept
        {
            return stage.next<Avx2Kernels> (x, i);
        }

        [[gnu::always_inline]] static simd::Float2 next (Distortion::Run& stage, simd::Float2 x, int i) noexcept
        {
            return stage.next<Avx2Kernels> (x, i);
        }

        [[gnu::always_inline]] static simd::Float2 next (OutputStage& stage, simd::Float2 x, int i) noexcept
        {
            return stage.next (x, i);
        }
    };
} // namespace

__m128 tanhAvx2 (__m128 x) noexcept
{
    return tanhInline (x);
}

void coefficientsAvx2 (const float* cutoff, int count, double twoR, double inverseSampleRate, float* out) noexcept
{
    coefficientsInline (cutoff, count, twoR, inverseSampleRate, out);
    _mm256_zeroupper();
}

__m128d chainAvx2 (__m128d in, float gain, float shape, const HalfBandLanes& up, const HalfBandLanes& down) noexcept
{
    const __m128d y = chainInline (in, gain, shape, up, down);
    _mm256_zeroupper();
    return y;
}

void serialStagesAvx2 (MultimodeFilter::Run& filter, Distortion::Run& distortion, OutputStage& output, float* left,
                       float* right, float* middleLeft, float* middleRight, int n, bool filterFirst) noexcept
{
    if (filterFirst)
        runInSeries<Avx2Step> (filter, distortion, output, left, right, middleLeft, middleRight, n);
    else
        runInSeries<Avx2Step> (distortion, filter, output, left, right, middleLeft, middleRight, n);

    _mm256_zeroupper();
}

} // namespace vorlane::kernels::detail
