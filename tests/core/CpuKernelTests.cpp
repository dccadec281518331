// The distortion's curve gives the same bits on every code path, and the bits
// of xsimd's tanh and sine rounded to float: the AVX2 kernel and the SSE2
// baseline against a plain evaluation with the library, on inputs from silence
// to absurd levels; the shortcut to the library's floats over the floats.
#include "dsp/MultimodeFilter.h"
#include "dsp/CpuKernels.h"
#include "dsp/StereoSimd.h"
#include "dsp/KernelMath.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{

using vorlane::kernels::Path;

std::vector<double> testSamples()
{
    // High-rate samples as the half-band filter hands them over: mostly audio
    // levels, some far beyond (drive up to 20 on top), and the special values.
    std::vector<double> v = { 0.0, -0.0, 1.0e-300, -1.0e-310, 0.625, -0.625, 0.62499999, 1.0, -1.0,
                              3.14159265358979, 1.5707963267949, 20.0, -20.0, 1.0e5, -3.0e7, 1.0e30,
                              std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(), 3.0e38, -3.5e38 };
    std::mt19937 rng (7);
    std::normal_distribution<double> audio (0.0, 0.4);
    std::uniform_real_distribution<double> wide (-2000.0, 2000.0);
    for (int i = 0; i < 60000; ++i)
        v.push_back (i % 10 == 0 ? wide (rng) : audio (rng));
    return v;
}

struct Case
{
    float gain, shape;
    int runLength, perSample;
};

std::vector<double> run (vorlane::kernels::Kernel kernel, std::vector<double> samples, const Case& c)
{
    // Each base-rate sample of a run has a gain and shape of its own, near the case's.
    std::vector<float> gains, shapes;
    for (int i = 0; i < c.runLength; ++i)
    {
        gains.push_back (c.gain * (1.0f - 0.01f * (float) i));
        shapes.push_back (c.shape + 0.003f * (float) i);
    }

    const int stereoSamples = (int) samples.size() / 2;
    for (int i = 0; i < stereoSamples; i += c.runLength)
        kernel (samples.data() + 2 * i, std::min (c.runLength, stereoSamples - i), c.perSample, gains.data(), shapes.data());
    return samples;
}

/** The curve as the design states it, each step with the library: xsimd's
    double tanh and sine of every sample, rounded to float. */
void libraryCurve (double* samples, int count, int perSample, const float* gain, const float* shape) noexcept
{
    using namespace vorlane::simd;
    for (int i = 0; i < count; ++i)
    {
        const auto q = toDouble (toFloat (Double2::load (samples + 2 * i)) * Float2::broadcast (gain[i / perSample]));
        const auto t = toFloat (tanh (q)), s = toFloat (sin (q));
        toDouble ((s - t) * Float2::broadcast (shape[i / perSample]) + t).store (samples + 2 * i);
    }
}

TEST (CpuKernels, EveryPathGivesTheLibraryBits)
{
    const vorlane::kernels::Kernel paths[] = { vorlane::kernels::kernelFor (Path::sse2), vorlane::kernels::kernelFor (Path::avx2) };
    if (paths[1] == nullptr)
        std::printf ("this CPU has no AVX2: only the baseline path can run here\n");

    const auto input = testSamples();

    // Gains of drive 0, 60 % and 100 %; shape at its ends, between and beyond
    // (the ramp is not clamped); runs as the 2x..16x chains use them (one base
    // sample per run), as the open-loop 2x path does (two high-rate samples per
    // base sample), and odd ones.
    const Case cases[] = { { 1.0f, 0.0f, 2, 2 }, { 12.4f, 0.5f, 2, 2 }, { 20.0f, 1.0f, 4, 4 }, { 20.0f, 0.37f, 8, 8 },
                           { 7.3f, -0.2f, 16, 16 }, { 3.0f, 1.3f, 1, 1 }, { 20.0f, 0.9f, 3, 3 },
                           { 20.0f, 0.6f, 64, 2 }, { 9.0f, 0.1f, 63, 2 }, { 15.0f, 0.8f, 7, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "gain " << c.gain << ", shape " << c.shape << ", runs of " << c.runLength << " by " << c.perSample);
        const auto expected = run (libraryCurve, input, c);

        for (const auto kernel : paths)
        {
            if (kernel == nullptr)
                continue;

            SCOPED_TRACE (kernel == paths[0] ? "sse2" : "avx2");
            const auto actual = run (kernel, input, c);
            size_t differing = 0;
            for (size_t i = 0; i < input.size(); ++i)
                if (std::memcmp (&expected[i], &actual[i], sizeof (double)) != 0 && ! (std::isnan (expected[i]) && std::isnan (actual[i])))
                    ++differing;
            EXPECT_EQ (differing, 0u);
        }
    }
}

TEST (CpuKernels, TheFourWideFilterCoefficientsAreThoseOfPairs)
{
    if (vorlane::kernels::kernelFor (Path::avx2) == nullptr)
        GTEST_SKIP() << "this CPU has no AVX2";

    using vorlane::MultimodeFilter;
    using vorlane::SvfCoefficients;

    // Cutoffs from 0 over the audio range up to the limit at each rate, in
    // runs of 1 to 4 as the ends of blocks leave them.
    for (const double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const float resonance : { 0.0f, 0.5f, 1.0f })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, resonance " << resonance);
            const double twoR = 2.0 * (double) MultimodeFilter::dampingFor (resonance);
            const float limit = (float) (MultimodeFilter::maxCutoffRatio * rate);
            std::vector<float> cutoffs = { 0.0f, 1.0e-3f, 20.0f, limit, std::nextafter (limit, 0.0f) };
            for (float fc = 10.0f; fc < limit; fc *= 1.0013f)
                cutoffs.push_back (fc);

            int differing = 0;
            for (size_t i = 0; i + 4 <= cutoffs.size(); i += 3)
                for (int count = 1; count <= 4; ++count)
                {
                    SvfCoefficients expected[4], actual[4];
                    for (int j = 0; j < 4; ++j)
                        MultimodeFilter::computePair (&cutoffs[i + (size_t) std::min (j, count - 1)], 1, twoR, 1.0 / rate, &expected[j]);
                    vorlane::kernels::detail::coefficientsAvx2 (&cutoffs[i], count, twoR, 1.0 / rate, &actual[0].g);
                    differing += std::memcmp (expected, actual, sizeof (expected)) != 0;
                }
            EXPECT_EQ (differing, 0);
        }
}

TEST (KernelMath, ShortcutsGiveTheLibraryFloatsOverTheFloats)
{
    // Every float the shaper can see as q, in steps (every one with
    // VORLANE_EVERY_FLOAT=1, some minutes): where an approximation is taken,
    // it rounds to the float of xsimd's value; it is taken for nearly all q up
    // to the largest argument, and never beyond it or for NaN. The AVX2 build
    // of the curve (fused multiply-adds in the approximations) gives xsimd's
    // floats for every q up to the largest argument.
    using Batch = vorlane::simd::detail::Batch;
    namespace math = vorlane::kernels::math;
    const bool everyFloat = std::getenv ("VORLANE_EVERY_FLOAT") != nullptr;
    const std::uint32_t step = everyFloat ? 1 : 4099; // prime: every mantissa pattern comes round
    const std::uint32_t last = 0x7fc00000; // past infinity: the first NaN

    struct Function
    {
        const char* name;
        Batch (*approximate) (Batch);
        Batch (*library) (Batch);
        std::uint64_t taken = 0, inRange = 0, wrong = 0, takenOutOfRange = 0, wrongOnAvx2 = 0;
    };
    Function functions[] = { { "tanh", [] (Batch x) { return math::approximateTanh (x); }, [] (Batch x) { return xsimd::tanh (x); } },
                             { "sin", [] (Batch x) { return math::approximateSin (x); }, [] (Batch x) { return xsimd::sin (x); } } };

    const bool hasAvx2 = vorlane::kernels::kernelFor (Path::avx2) != nullptr;

    // As the audio thread runs (denormals flushed) and as other code does.
    const unsigned int controlWord = _mm_getcsr();
    for (const unsigned int mode : { controlWord & ~0x8040u, controlWord | 0x8040u })
    {
        _mm_setcsr (mode);
        for (std::uint64_t bits = 0; bits <= last; bits += step)
        {
            for (const std::uint32_t sign : { 0u, 0x80000000u })
            {
                const auto pattern = std::uint32_t (bits) | sign;
                float f;
                std::memcpy (&f, &pattern, sizeof f);
                const Batch q ((double) f);
                const bool inRange = std::fabs (f) <= math::largestArgument;

                // The AVX2 build where the shortcut can apply; beyond it, it runs
                // the library's own code, as EveryPathGivesTheLibraryBits checks.
                const bool checkAvx2 = hasAvx2 && inRange;
                float avx2[2][4] {};
                if (checkAvx2)
                {
                    const double lanes[4] = { (double) f, (double) f, (double) f, (double) f };
                    vorlane::kernels::detail::tanhAndSinAvx2 (lanes, avx2[0], avx2[1]);
                }

                for (auto& fn : functions)
                {
                    const Batch a = fn.approximate (q);
                    const float rounded = (float) a.get (0);
                    fn.inRange += inRange;
                    const bool taken = xsimd::all (math::roundsAlike (q, a, Batch ((double) rounded)));
                    if (! taken && ! checkAvx2)
                        continue;

                    const float expected = (float) fn.library (q).get (0);
                    if (checkAvx2)
                    {
                        const float wide = avx2[&fn - functions][0];
                        if (std::memcmp (&wide, &expected, sizeof wide) != 0 && fn.wrongOnAvx2++ < 5)
                            ADD_FAILURE() << fn.name << " on AVX2 (" << f << ", MXCSR " << mode << "): " << wide
                                          << " where the library gives " << expected;
                    }

                    if (! taken)
                        continue;

                    ++fn.taken;
                    fn.takenOutOfRange += ! inRange;
                    if (std::memcmp (&rounded, &expected, sizeof rounded) != 0 && fn.wrong++ < 5)
                        ADD_FAILURE() << fn.name << " (" << f << ", MXCSR " << mode << "): " << rounded
                                      << " where the library gives " << expected;
                }
            }
        }
    }
    _mm_setcsr (controlWord);

    for (const auto& fn : functions)
    {
        SCOPED_TRACE (fn.name);
        EXPECT_EQ (fn.wrong, 0u);
        EXPECT_EQ (fn.wrongOnAvx2, 0u);
        EXPECT_EQ (fn.takenOutOfRange, 0u);
        EXPECT_GT ((double) fn.taken, 0.9999 * (double) fn.inRange);
        std::printf ("%s: the shortcut is taken for %llu of %llu floats in range\n", fn.name,
                     (unsigned long long) fn.taken, (unsigned long long) fn.inRange);
    }
}

TEST (CpuKernels, TheEnvironmentCanForceTheBaseline)
{
    // The test suites run once as they are and once with VORLANE_SIMD=sse2.
    const char* forced = std::getenv ("VORLANE_SIMD");
    if (forced != nullptr && std::string (forced) == "sse2")
        EXPECT_EQ (vorlane::kernels::activePath(), Path::sse2);
    else if (vorlane::kernels::kernelFor (Path::avx2) != nullptr)
        EXPECT_EQ (vorlane::kernels::activePath(), Path::avx2);
    else
        EXPECT_EQ (vorlane::kernels::activePath(), Path::sse2);

    EXPECT_EQ (vorlane::kernels::activeKernel(), vorlane::kernels::kernelFor (vorlane::kernels::activePath()));
}

} // namespace
