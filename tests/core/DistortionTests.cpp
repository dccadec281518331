#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <juce_core/juce_core.h>

#include "dsp/Distortion.h"

namespace
{

struct DistortionRig
{
    float drive = 0.0f, shape = 0.0f, feedback = 0.0f;
    int factor = 2;
    vorlane::Distortion unit;

    std::vector<float> run (std::vector<float> x)
    {
        std::vector<float> d (x.size(), drive), s (x.size(), shape);
        std::vector<float> silence (x.size(), 0.0f);
        vorlane::oversampling::FactorFade fade;
        fade.jump (factor);
        unit.process (x.data(), silence.data(), (int) x.size(), d.data(), s.data(), feedback, fade);
        return x;
    }
};

/** A rig with random drive, shape and feedback, and noise at a level from
    -40 to +120 dBFS for it. */
DistortionRig randomRig (juce::Random& r, int factor, std::vector<float>& noise)
{
    DistortionRig rig;
    rig.factor = factor;
    rig.drive = r.nextFloat();
    rig.shape = r.nextFloat();
    rig.feedback = r.nextFloat();
    const float amp = std::pow (10.0f, r.nextFloat() * 8.0f - 2.0f);
    for (auto& v : noise)
        v = amp * (r.nextFloat() * 2.0f - 1.0f);
    return rig;
}

/** Phase (radians) and amplitude of the component at hz in x from sample
    `from` on, over whole periods. */
std::pair<double, double> toneAt (const std::vector<float>& x, size_t from, double hz, double rate)
{
    const auto w = 2.0 * juce::MathConstants<double>::pi * hz / rate;
    const auto period = (size_t) std::lround (rate / hz);
    const size_t n = (x.size() - from) / period * period;
    double re = 0.0, im = 0.0;
    for (size_t i = from; i < from + n; ++i)
    {
        re += x[i] * std::cos (w * (double) i);
        im += x[i] * std::sin (w * (double) i);
    }
    return { std::atan2 (re, im), 2.0 * std::hypot (re, im) / (double) n };
}

float peakFrom (const std::vector<float>& v, size_t from)
{
    float m = 0.0f;
    for (size_t i = from; i < v.size(); ++i)
        m = std::max (m, std::abs (v[i]));
    return m;
}

TEST (Distortion, NoDriveHalvesASmallSignalWithADelay)
{
    DistortionRig rig;
    std::vector<float> x (8000);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.01f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 500.0 * (double) i / 44100.0);
    const auto y = rig.run (x);
    EXPECT_NEAR (peakFrom (y, 4000), 0.005f, 0.0002f);
    EXPECT_LT (std::abs (y[1]), std::abs (x[1])); // delayed by the two half-band filters

    DistortionRig dc;
    EXPECT_NEAR (dc.run (std::vector<float> (4000, 0.1f)).back(), 0.05f, 0.001f);
}

TEST (Distortion, FullDriveMultipliesByTwentyBeforeShaping)
{
    DistortionRig clean, driven;
    driven.drive = 1.0f;
    const float a = clean.run (std::vector<float> (4000, 0.0005f)).back();
    const float b = driven.run (std::vector<float> (4000, 0.0005f)).back();
    EXPECT_NEAR (b / a, 20.0f, 0.05f);

    // Large drive saturates towards 1; drive beyond the range is clamped.
    DistortionRig hot;
    hot.drive = 5.0f;
    EXPECT_NEAR (hot.run (std::vector<float> (4000, 0.5f)).back(), std::tanh (0.25f * 20.0f), 0.01f);
}

TEST (Distortion, FullFeedbackSettlesNearTheInputLevel)
{
    DistortionRig rig;
    rig.feedback = 1.0f;
    EXPECT_NEAR (rig.run (std::vector<float> (20000, 0.01f)).back(), 0.01f, 0.0005f);
}

TEST (Distortion, ShapeBlendsTanhIntoASineFold)
{
    // At full shape a hot constant folds back: sin(0.5 * 20 / 2 * ...) rather than saturating.
    DistortionRig tanhOnly, sineOnly;
    tanhOnly.drive = sineOnly.drive = 1.0f;
    sineOnly.shape = 1.0f;
    const float level = 0.2f; // up-sampled 0.1, times 20 = 2 rad
    EXPECT_NEAR (tanhOnly.run (std::vector<float> (4000, level)).back(), std::tanh (2.0f), 0.01f);
    EXPECT_NEAR (sineOnly.run (std::vector<float> (4000, level)).back(), std::sin (2.0f), 0.01f);
}

TEST (Distortion, OutputStaysBoundedForAnyInputAndSettings)
{
    // The shaped values stay within +-1; the down-sampler's ringing on clipped
    // broadband input may overshoot that somewhat, never more.
    juce::Random r (99);
    for (int trial = 0; trial < 40; ++trial)
    {
        std::vector<float> x (2048);
        auto rig = randomRig (r, 2, x);
        const auto y = rig.run (x);
        for (float v : y)
            ASSERT_LT (std::abs (v), 4.0f) << "trial " << trial;
    }
}

TEST (Distortion, StatesCarryOnAcrossBlocksAndClearingFeedbackLeavesTheFilters)
{
    DistortionRig whole, split;
    whole.feedback = split.feedback = 0.5f;
    std::vector<float> x (600);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.3f * (float) std::sin ((double) i * 0.05);

    const auto a = whole.run (x);
    auto b1 = split.run (std::vector<float> (x.begin(), x.begin() + 250));
    const auto b2 = split.run (std::vector<float> (x.begin() + 250, x.end()));
    b1.insert (b1.end(), b2.begin(), b2.end());
    EXPECT_EQ (a, b1);

    split.unit.clearFeedback();
    EXPECT_EQ (split.unit.getFeedbackMemory(), 0.0f);
    // The half-band filters still ring: silence in gives a non-zero tail.
    EXPECT_NE (split.run (std::vector<float> (4, 0.0f))[0], 0.0f);

    // A reset clears the filters too: silence in gives silence out.
    split.run (x);
    split.unit.reset (split.factor);
    EXPECT_TRUE (split.unit.isAtRest (split.factor));
    EXPECT_EQ (split.run (std::vector<float> (4, 0.0f)), std::vector<float> (4, 0.0f));
}

TEST (Distortion, EveryFactorGivesTheSameBitsWhateverTheBlockSize)
{
    // Without feedback the chain takes runs of samples step by step, with it
    // one sample at a time; either way a block split anywhere, down to single
    // samples, must not change a bit. Drive and shape move on every sample.
    std::vector<float> x (700), drive (700), shape (700);
    for (size_t i = 0; i < x.size(); ++i)
    {
        x[i] = 0.4f * (float) std::sin ((double) i * 0.07) + 0.2f * (float) std::sin ((double) i * 0.31);
        drive[i] = 0.2f + 0.8f * (float) i / 700.0f;
        shape[i] = 1.0f - (float) i / 700.0f;
    }

    for (int factor : { 2, 4, 8, 16 })
        for (float feedback : { 0.0f, 0.4f })
        {
            SCOPED_TRACE (testing::Message() << factor << "x, feedback " << feedback);
            vorlane::oversampling::FactorFade fade;
            fade.jump (factor);

            auto render = [&] (int blockSize)
            {
                vorlane::Distortion unit;
                auto l = x, r = x;
                std::reverse (r.begin(), r.end());
                for (int start = 0; start < (int) x.size(); start += blockSize)
                {
                    const int n = std::min (blockSize, (int) x.size() - start);
                    unit.process (l.data() + start, r.data() + start, n, drive.data() + start, shape.data() + start, feedback, fade);
                }
                l.insert (l.end(), r.begin(), r.end());
                return l;
            };

            const auto whole = render (700);
            EXPECT_EQ (whole, render (1));
            EXPECT_EQ (whole, render (37));
            EXPECT_EQ (whole, render (512));
        }
}

TEST (Distortion, RecoversAfterNonFiniteInput)
{
    DistortionRig rig;
    rig.feedback = 1.0f;
    std::vector<float> x (64, 0.1f);
    x[5] = std::numeric_limits<float>::infinity();
    rig.run (x);
    for (float v : rig.run (std::vector<float> (64, 0.1f)))
        ASSERT_TRUE (std::isfinite (v));
}

TEST (Distortion, ChannelsRunApartEvenWhenOneIsPoisoned)
{
    // Both channels share the registers; a non-finite left channel must leave
    // the right one exactly as it would be alone, and only the left restarts.
    const int n = 256;
    std::vector<float> d (n, 0.8f), s (n, 0.6f), sine (n);
    for (int i = 0; i < n; ++i)
        sine[(size_t) i] = 0.4f * (float) std::sin ((double) i * 0.07);

    vorlane::Distortion alone, together;
    auto reference = sine, silence = std::vector<float> (n, 0.0f);
    alone.process (silence.data(), reference.data(), n, d.data(), s.data(), 0.7f);

    auto poisoned = std::vector<float> (n, 0.2f), right = sine;
    poisoned[10] = std::numeric_limits<float>::quiet_NaN();
    together.process (poisoned.data(), right.data(), n, d.data(), s.data(), 0.7f);
    EXPECT_EQ (right, reference);
    EXPECT_EQ (together.getFeedbackMemory (0), 0.0f);
    EXPECT_EQ (together.getFeedbackMemory (1), alone.getFeedbackMemory (1));

    auto next = std::vector<float> (n, 0.1f), quiet = std::vector<float> (n, 0.0f);
    together.process (next.data(), quiet.data(), n, d.data(), s.data(), 0.7f);
    for (float v : next)
        ASSERT_TRUE (std::isfinite (v));
}

TEST (Distortion, HigherFactorsKeepTheLevelAndAddTheStatedDelay)
{
    // Drive 0 keeps the shaper linear: each factor gives the 2x level (the
    // same sound), and its extra delay is what the processor reports and
    // aligns (within half a sample of the whole samples reported).
    const double rate = 48000.0, hz = 200.0;
    std::vector<float> x (24000);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.01f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) i / rate);

    DistortionRig standard;
    const auto [phase2, level2] = toneAt (standard.run (x), 4800, hz, rate);

    for (int factor : { 4, 8, 16 })
    {
        DistortionRig rig;
        rig.factor = factor;
        const auto [phase, level] = toneAt (rig.run (x), 4800, hz, rate);
        const double delay = (phase2 - phase) / (2.0 * juce::MathConstants<double>::pi * hz / rate);

        EXPECT_NEAR (level / level2, 1.0, 1e-4) << factor;
        EXPECT_NEAR (delay, vorlane::oversampling::extraDelay (factor), 0.02) << factor;
        EXPECT_LE (std::abs (delay - vorlane::oversampling::latencySamples (factor)), 0.5) << factor;
    }
}

TEST (Distortion, EveryFactorStaysBoundedAndRecoversFromNonFiniteInput)
{
    juce::Random r (7);
    for (int factor : { 4, 8, 16 })
    {
        for (int trial = 0; trial < 10; ++trial)
        {
            std::vector<float> x (1024);
            auto rig = randomRig (r, factor, x);
            x[100] = trial % 2 == 0 ? std::numeric_limits<float>::infinity() : x[100];
            rig.run (x);
            for (float v : rig.run (std::vector<float> (256, 0.3f)))
                ASSERT_TRUE (std::isfinite (v) && std::abs (v) < 4.0f) << factor << " trial " << trial;
        }
    }
}

TEST (Distortion, AFactorChangeCrossesOverWithoutAJump)
{
    // 2x to 16x and back while a hot sine plays: the output moves no faster
    // than the steady sound does, and the feedback loop stays continuous.
    const int n = 4096;
    std::vector<float> d ((size_t) n, 0.6f), s ((size_t) n, 0.5f);
    vorlane::Distortion unit;
    vorlane::oversampling::FactorFade fade;
    std::vector<float> out;
    const auto play = [&] (int count)
    {
        std::vector<float> l ((size_t) count), r ((size_t) count);
        for (int i = 0; i < count; ++i)
            l[(size_t) i] = r[(size_t) i] = 0.5f * (float) std::sin (0.03 * (double) (out.size() + (size_t) i));
        unit.process (l.data(), r.data(), count, d.data(), s.data(), 0.3f, fade);
        fade.advance (count);
        out.insert (out.end(), l.begin(), l.end());
    };

    play (n);
    const auto steadyStep = [&] (size_t from, size_t to)
    {
        float m = 0.0f;
        for (size_t i = from + 1; i < to; ++i)
            m = std::max (m, std::abs (out[i] - out[i - 1]));
        return m;
    };
    const float before = steadyStep (n / 2, n);

    for (int factor : { 16, 2 })
    {
        unit.resetChain (factor);
        fade.start (factor);
        while (fade.running())
            play (100);
        play (n);
    }
    EXPECT_EQ (fade.to, 2);
    EXPECT_LT (steadyStep ((size_t) n, out.size()), before * 1.1f);
}

} // namespace
