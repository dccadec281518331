/*
 * Picks the SSE2 or AVX2 implementation of the inner loops at run time, and holds the SSE2 shaper
 * and tanh. The first request settles the path from the environment and the CPU, and statics keep
 * it from then on, so a later change of VORLANE_SIMD has no effect. The 2x chain and the
 * coefficients get a kernel only on the AVX2 path, so their callers must test for nullptr.
 */
#include "CpuKernels.h"

#include "StereoSimd.h"
#include "KernelMath.h"

#include <cstdlib>
#include <cstring>

namespace vorlane::kernels
{

namespace
{
    void shapeSse2 (double* samples, int count, int perSample, const float* gain, const float* shape) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            // The division repeats one base-rate value over its high-rate samples: with perSample
            // 4, samples 4 to 7 all read gain[1].
            const auto g = simd::Float2::broadcast (gain[i / perSample]);
            const auto blend = simd::Float2::broadcast (shape[i / perSample]);
            const auto q = simd::toDouble (simd::toFloat (simd::Double2::load (samples + 2 * i)) * g);
            const auto shaped = math::roundedTanhAndSin (simd::detail::Batch (q.v));
            const simd::Float2 t { shaped.tanh }, s { shaped.sin };
            // Shape 0 leaves the tanh, and shape 1 gives the sine up to float rounding.
            simd::toDouble ((s - t) * blend + t).store (samples + 2 * i);
        }
    }

    bool cpuHasAvx2() noexcept
    {
       #if defined(__GNUC__) && (defined(__x86_64__) || defined(_M_X64))
        // Also checks that the operating system saves the AVX registers. The
        // AVX2 file uses FMA too, which every CPU with AVX2 has in practice.
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
       #else
        return false;
       #endif
    }

    Path choosePath() noexcept
    {
        const char* forced = std::getenv ("VORLANE_SIMD");
        // Only the exact spelling "sse2" counts. Other values, "avx2" included, fall through to
        // the CPU check, so the variable cannot force a path the CPU lacks.
        if (forced != nullptr && std::strcmp (forced, nameOf (Path::sse2)) == 0)
            return Path::sse2;

        return cpuHasAvx2() ? Path::avx2 : Path::sse2;
    }
}

Kernel kernelFor (Path path) noexcept
{
    switch (path)
    {
        // Tests the CPU again, because a caller may ask for a path other than the active one.
        case Path::avx2: return cpuHasAvx2() ? detail::shapeAvx2 : nullptr;
        case Path::sse2: break;
    }

    return shapeSse2;
}

Path activePath() noexcept
{
    static const Path path = choosePath();
    return path;
}

Kernel activeKernel() noexcept
{
    static const Kernel kernel = kernelFor (activePath());
    return kernel;
}

CoefficientKernel activeCoefficientKernel() noexcept
{
    static const CoefficientKernel kernel = activePath() == Path::avx2 ? detail::coefficientsAvx2 : nullptr;
    return kernel;
}

TanhKernel activeTanhKernel() noexcept
{
    static const TanhKernel kernel = activePath() == Path::avx2 ? detail::tanhAvx2 : detail::tanhSse2;
    return kernel;
}

__m128 detail::tanhSse2 (__m128 x) noexcept
{
    return math::roundedTanh (simd::detail::Batch (_mm_cvtps_pd (x)));
}

ChainKernel activeChainKernel() noexcept
{
    static const ChainKernel kernel = activePath() == Path::avx2 ? detail::chainAvx2 : nullptr;
    return kernel;
}

const char* nameOf (Path path) noexcept
{
    return path == Path::avx2 ? "avx2" : "sse2";
}

} // namespace vorlane::kernels
