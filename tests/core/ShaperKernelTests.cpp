// The distortion's curve gives the same bits on every code path: the AVX2
// kernel against the SSE2 baseline on inputs from silence to absurd levels.
#include "dsp/ShaperKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{

using vorlane::shaper::Path;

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

std::vector<double> run (vorlane::shaper::Kernel kernel, std::vector<double> samples, const Case& c)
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

TEST (ShaperKernels, EveryPathGivesTheBaselineBits)
{
    const auto avx2 = vorlane::shaper::kernelFor (Path::avx2);
    if (avx2 == nullptr)
        GTEST_SKIP() << "this CPU has no AVX2: only the baseline path can run here";

    const auto baseline = vorlane::shaper::kernelFor (Path::sse2);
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
        const auto expected = run (baseline, input, c);
        const auto actual = run (avx2, input, c);

        size_t differing = 0;
        for (size_t i = 0; i < input.size(); ++i)
            if (std::memcmp (&expected[i], &actual[i], sizeof (double)) != 0 && ! (std::isnan (expected[i]) && std::isnan (actual[i])))
                ++differing;
        EXPECT_EQ (differing, 0u);
    }
}

TEST (ShaperKernels, TheEnvironmentCanForceTheBaseline)
{
    // The test suites run once as they are and once with VORLANE_SIMD=sse2.
    const char* forced = std::getenv ("VORLANE_SIMD");
    if (forced != nullptr && std::string (forced) == "sse2")
        EXPECT_EQ (vorlane::shaper::activePath(), Path::sse2);
    else if (vorlane::shaper::kernelFor (Path::avx2) != nullptr)
        EXPECT_EQ (vorlane::shaper::activePath(), Path::avx2);
    else
        EXPECT_EQ (vorlane::shaper::activePath(), Path::sse2);

    EXPECT_EQ (vorlane::shaper::activeKernel(), vorlane::shaper::kernelFor (vorlane::shaper::activePath()));
}

} // namespace
