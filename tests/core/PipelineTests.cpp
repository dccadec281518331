#include <gtest/gtest.h>

#include <cstring>

#include "TestHelpers.h"
#include "dsp/OutputStage.h"

using vorlane::VorlaneAudioProcessor;
using namespace vorlane::test;

namespace
{

struct Prepared
{
    explicit Prepared (double rate = 44100.0, int block = 512)
    {
        processor.setRateAndBufferSizeDetails (rate, block);
        processor.prepareToPlay (rate, block);
    }

    void process (juce::AudioBuffer<float>& b)
    {
        juce::MidiBuffer midi;
        processor.processBlock (b, midi);
    }

    VorlaneAudioProcessor processor;
};

TEST (Ramps, FirstSampleCarriesAStepAndHoldsAtTheTarget)
{
    vorlane::LinearRamp ramp (0.0f, 16);
    ramp.aim (1.0f, 4);
    ramp.process (6);
    const float expected[] = { 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f };
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ (ramp.data()[i], expected[i]) << i;
}

TEST (Ramps, ShortBlocksApproachAJumpGeometrically)
{
    // Ramp length 4410 (0.1 s) at 44.1 kHz, blocks of 441: 10 % of the remaining distance per block.
    Prepared p (44100.0, 441);
    EXPECT_EQ (p.processor.getSignalChain().getRampLength(), juce::roundToInt (44100.0 * vorlane::smoothingSeconds));
    ASSERT_EQ (p.processor.getSignalChain().getRampLength(), 4410);
    setPlain (p.processor, "drive", 100.0f);

    float expected = 0.0f;
    for (int block = 0; block < 4; ++block)
    {
        auto b = constantBlock (441, 0.0f);
        p.process (b);
        expected += (1.0f - expected) * 0.1f;
        EXPECT_NEAR (p.processor.getSignalChain().getRamps()[vorlane::ParameterRamps::drive].value, expected, 1e-4f) << "block " << block;
    }
}

TEST (Ramps, LongBlocksReachTheTarget)
{
    Prepared p (48000.0, 8192);
    EXPECT_EQ (p.processor.getSignalChain().getRampLength(), 4800);
    setPlain (p.processor, "dry_wet", 0.0f);
    auto b = constantBlock (8192, 0.0f);
    p.process (b);
    // Reached up to the rounding of 4800 single-precision steps.
    EXPECT_NEAR (p.processor.getSignalChain().getRamps()[vorlane::ParameterRamps::dryWet].value, 0.0f, 1e-4f);
}

TEST (Ramps, BlocksGiveTheBitsOfOneStepPerSample)
{
    // Re-aimed every block as the processor does: a ramp whose steps no longer
    // move it (short of its target by the rounding) is filled in one go, and
    // must still give what adding the step sample by sample gives.
    struct Case { const char* name; float start, target; int length; };
    // Runs of steps that stay between two powers of two are written at once:
    // runs across them and through zero must still give these bits.
    const Case cases[] = { { "stuck short of the target", 1200.0f, 1200.0001f, 4800 }, { "moving", 0.0f, 1.0f, 300 },
                           { "from minus zero", -0.0f, 0.0f, 4800 }, { "long blocks past the end", 0.2f, 0.9f, 50 },
                           { "down across powers of two", 11000.0f, 1200.0f, 4800 }, { "up to a power of two", 0.75f, 1.0f, 512 },
                           { "down to a power of two", 1.0f, 0.5f, 512 }, { "through zero", -3.0f, 2.0f, 1000 },
                           { "to zero", 0.8f, 0.0f, 4800 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        vorlane::LinearRamp ramp (c.start, 700);
        float value = c.start;
        for (int block : { 1, 64, 700, 37, 512, 3 })
        {
            ramp.aim (c.target, c.length);
            const float step = (c.target - value) / (float) c.length;
            int countdown = c.length;
            ramp.process (block);
            for (int i = 0; i < block; ++i)
            {
                if (countdown-- > 0)
                    value += step;
                ASSERT_EQ (0, std::memcmp (&value, ramp.data() + i, sizeof value)) << "sample " << i << " of a block of " << block;
            }
        }
    }
}

TEST (Ramps, StepsHalfWayBetweenFloatsRoundToEvenSampleBySample)
{
    // A step of 1.5 or 2.5 times the spacing of the floats around the value
    // rounds up or down depending on the value (to even), so from an odd
    // value the ramp does not move by the same amount at every sample.
    const float spacing = std::ldexp (1.0f, -23); // of the floats in [1, 2)
    for (const float start : { 1.5f, 1.5f + spacing, -1.25f - spacing })
        for (const float spacings : { 1.5f, 2.5f, -1.5f, 3.0f })
        {
            SCOPED_TRACE (testing::Message() << "start " << start << ", step " << spacings << " spacings");
            constexpr int length = 256;
            vorlane::LinearRamp ramp (start, length);
            const float step = spacings * spacing;
            ramp.aim (start + step * (float) length, length);
            ASSERT_EQ (ramp.step, step);
            ramp.process (length);
            float value = start;
            for (int i = 0; i < length; ++i)
            {
                value += step;
                ASSERT_EQ (0, std::memcmp (&value, ramp.data() + i, sizeof value)) << "sample " << i;
            }
        }
}

TEST (Pipeline, DecibelLawHasAHardFloorAtMinus70)
{
    const std::pair<float, float> cases[] = { { 0.0f, 1.0f }, { -6.0206f, 0.5f }, { 6.0f, 1.9952623f },
                                              { -69.99f, 3.1659e-4f }, { -70.0f, 0.0f }, { -200.0f, 0.0f } };
    for (const auto& [dB, gain] : cases)
        EXPECT_NEAR (vorlane::decibelsToGain (dB), gain, gain * 1e-4f + 1e-9f) << dB;
}

TEST (Pipeline, DcBlockerCoefficientAndDecay)
{
    Prepared p (44100.0, 4410);
    EXPECT_NEAR (p.processor.getSignalChain().getDcBlocker (0).r, 0.997143f, 1e-6f);

    setPlain (p.processor, "filter_active", 0.0f);
    setPlain (p.processor, "distortion_active", 0.0f);

    juce::AudioBuffer<float> b;
    for (int block = 0; block < 10; ++block)
    {
        b = constantBlock (4410, 0.5f);
        p.process (b);
        if (block == 0)
        {
            EXPECT_NEAR (b.getSample (0, 0), 0.5f, 1e-5f);
        }
    }
    // One second of a constant: the blocker has removed it.
    EXPECT_LT (std::abs (b.getSample (0, 4409)), 0.01f);
    EXPECT_LT (std::abs (b.getSample (1, 4409)), 0.01f);
}

TEST (Pipeline, EqualPowerMixLeaksALittleDryAndWet)
{
    EXPECT_NEAR (vorlane::mixCosine (1.5707964f), 4.8e-6f, 0.3e-6f);
    EXPECT_FLOAT_EQ (vorlane::mixCosine (0.0f), 1.0f);

    // Dry/wet 0 %: the output is the input plus a trace of the wet signal.
    Prepared p (44100.0, 4410);
    setPlain (p.processor, "dry_wet", 0.0f);
    setPlain (p.processor, "drive", 100.0f);
    juce::AudioBuffer<float> b, in;
    for (int block = 0; block < 3; ++block)
    {
        in = sineBlock (4410, 220.0, 44100.0, 0.5f, block * 4410);
        b.makeCopyOf (in);
        p.process (b);
    }
    for (int i = 0; i < 4410; ++i)
        ASSERT_NEAR (b.getSample (0, i), in.getSample (0, i), 1e-4f) << i;
}

TEST (Pipeline, HeldMixGivesTheBitsOfTheMixWorkedOutPerSample)
{
    // A dry/wet ramp at rest hands the output stage one mix for the block,
    // whose weights it then works out once.
    constexpr int n = 64;
    std::vector<float> dryLeft (n), dryRight (n), wetLeft (n), wetRight (n), gain (n, 0.7f);
    for (int i = 0; i < n; ++i)
    {
        dryLeft[(size_t) i] = std::sin (0.3f * (float) i);
        dryRight[(size_t) i] = std::cos (0.2f * (float) i);
        wetLeft[(size_t) i] = 0.5f * std::sin (0.05f * (float) i + 1.0f);
        wetRight[(size_t) i] = -0.25f + 0.01f * (float) i;
    }

    for (const float m : { 0.0f, 0.37f, 0.8f, 1.0f })
    {
        std::vector<float> mix (n, m);
        std::vector<float> outs[2][2] = { { wetLeft, wetRight }, { wetLeft, wetRight } };
        for (const bool held : { false, true })
        {
            std::array<vorlane::DcBlocker, 2> blockers;
            for (auto& b : blockers)
                b.prepare (48000.0);
            vorlane::OutputStage output (blockers[0], blockers[1], dryLeft.data(), dryRight.data(), gain.data(), mix.data(), held);
            output.process (outs[held][0].data(), outs[held][1].data(), n);
        }
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (0, std::memcmp (outs[0][c].data(), outs[1][c].data(), sizeof (float) * n)) << "mix " << m << ", channel " << c;
    }
}

TEST (Pipeline, OutGainAtMinus70SilencesOnlyTheWetSignal)
{
    Prepared p (44100.0, 4410);
    setPlain (p.processor, "out_gain", -70.0f);
    setPlain (p.processor, "dry_wet", 50.0f);
    juce::AudioBuffer<float> b, in;
    for (int block = 0; block < 3; ++block)
    {
        in = sineBlock (4410, 220.0, 44100.0, 0.5f, block * 4410);
        b.makeCopyOf (in);
        p.process (b);
    }
    // Wet gain 0 (up to the ramp's rounding): the output is the dry signal times cos(pi/4).
    const float dryShare = vorlane::mixCosine (static_cast<float> (0.5 * juce::MathConstants<double>::halfPi));
    for (int i = 0; i < 4410; i += 7)
        ASSERT_NEAR (b.getSample (0, i), dryShare * in.getSample (0, i), 1e-4f) << i;
}

TEST (Pipeline, TempoFromThePlayHeadIsClampedToOneBpm)
{
    struct Case { std::optional<double> bpm; float expectedBpm; float expectedMsPerBar; };
    const Case cases[] = { { std::nullopt, 120.0f, 2000.0f }, { 120.0, 120.0f, 2000.0f }, { 60.0, 60.0f, 4000.0f },
                           { 0.5, 1.0f, 240000.0f }, { 0.0, 1.0f, 240000.0f }, { -30.0, 1.0f, 240000.0f } };

    for (const auto& c : cases)
    {
        Prepared p;
        FixedTempoPlayHead head;
        if (c.bpm)
            head.bpm = *c.bpm;
        p.processor.setPlayHead (&head);
        auto b = constantBlock (64, 0.0f);
        p.process (b);
        EXPECT_FLOAT_EQ (p.processor.getSignalChain().getBpm(), c.expectedBpm);
        EXPECT_FLOAT_EQ (p.processor.getSignalChain().getMsPerBar(), c.expectedMsPerBar);
        p.processor.setPlayHead (nullptr);
    }

    // No play head at all.
    Prepared p;
    auto b = constantBlock (64, 0.0f);
    p.process (b);
    EXPECT_FLOAT_EQ (p.processor.getSignalChain().getMsPerBar(), 2000.0f);
}

TEST (Pipeline, LevelsArePeaksBeforeAndAfterProcessing)
{
    Prepared p (44100.0, 256);
    setPlain (p.processor, "out_gain", -70.0f);
    setPlain (p.processor, "dry_wet", 0.0f);
    auto b = sineBlock (256, 1000.0, 44100.0, 0.8f);
    b.setSample (1, 100, -0.9f);
    p.process (b);
    EXPECT_FLOAT_EQ (p.processor.getInputLevel(), 0.9f);
    EXPECT_FLOAT_EQ (p.processor.getOutputLevel(), b.getMagnitude (0, 256));

    // A block of no samples resets both.
    juce::AudioBuffer<float> empty (2, 0);
    p.process (empty);
    EXPECT_EQ (p.processor.getInputLevel(), 0.0f);
    EXPECT_EQ (p.processor.getOutputLevel(), 0.0f);
}

TEST (Pipeline, ZeroSampleBlockOnlyAdvancesSettings)
{
    Prepared p (44100.0, 256);
    setPlain (p.processor, "filter_post", 1.0f);
    juce::AudioBuffer<float> empty (2, 0);
    p.process (empty);
    EXPECT_TRUE (p.processor.getSignalChain().getBlockSettings().filterPost);
    EXPECT_FLOAT_EQ (p.processor.getSignalChain().getRamps()[vorlane::ParameterRamps::cutoff].value, 11000.0f);
}

TEST (Pipeline, BlocksLongerThanAnnouncedAreProcessedInSlices)
{
    // One 1000-sample block after announcing 64 sounds exactly like the host
    // sending blocks of 64.
    Prepared longBlocks (44100.0, 64), shortBlocks (44100.0, 64);
    for (auto* p : { &longBlocks, &shortBlocks })
    {
        setPlain (p->processor, "drive", 40.0f);
        setPlain (p->processor, "filter_cutoff", 900.0f);
        setPlain (p->processor, "filter_resonance", 70.0f);
    }

    const auto input = sineBlock (1000, 110.0, 44100.0, 0.7f);
    auto whole = input;
    longBlocks.process (whole);

    juce::AudioBuffer<float> sliced (2, 1000);
    for (int start = 0; start < 1000; start += 64)
    {
        const int len = std::min (64, 1000 - start);
        juce::AudioBuffer<float> part (2, len);
        for (int c = 0; c < 2; ++c)
            part.copyFrom (c, 0, input, c, start, len);
        shortBlocks.process (part);
        for (int c = 0; c < 2; ++c)
            sliced.copyFrom (c, start, part, c, 0, len);
    }

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (whole.getSample (c, i), sliced.getSample (c, i)) << c << ":" << i;

    EXPECT_FLOAT_EQ (longBlocks.processor.getInputLevel(), input.getMagnitude (0, 1000));
    EXPECT_FLOAT_EQ (longBlocks.processor.getOutputLevel(), whole.getMagnitude (0, 1000));
}

TEST (Pipeline, ProcessesWithoutPreparation)
{
    VorlaneAudioProcessor processor;
    auto b = sineBlock (2000, 440.0, 44100.0, 0.5f);
    juce::MidiBuffer midi;
    processor.processBlock (b, midi);
    EXPECT_TRUE (allFinite (b));
}

// Non-finite or absurd input must not leave the instance stuck.
struct Route { const char* name; std::vector<std::pair<const char*, float>> settings; };

class RecoversFromBadInput : public ::testing::TestWithParam<Route> {};

TEST_P (RecoversFromBadInput, FiniteAgainWithinOneBlock)
{
    const float badValues[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(), 1.0e30f, 3.0e38f };

    for (float bad : badValues)
    {
        Prepared p (48000.0, 256);
        for (const auto& [id, value] : GetParam().settings)
            setPlain (p.processor, id, value);

        auto b = sineBlock (256, 440.0, 48000.0, 0.5f);
        p.process (b);

        auto poisoned = sineBlock (256, 440.0, 48000.0, 0.5f, 256);
        poisoned.setSample (0, 10, bad);
        poisoned.setSample (1, 200, bad);
        p.process (poisoned);

        for (int block = 2; block < 6; ++block)
        {
            auto next = sineBlock (256, 440.0, 48000.0, 0.5f, block * 256);
            p.process (next);
            ASSERT_TRUE (allFinite (next)) << GetParam().name << " after " << bad << ", block " << block;
            if (block >= 3)
            {
                EXPECT_LT (next.getMagnitude (0, 256), 100.0f) << GetParam().name << " after " << bad;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Routes, RecoversFromBadInput, ::testing::Values (
    Route { "defaults", {} },
    Route { "resonant_band_pass_pre", { { "bpf_gain", 0.0f }, { "filter_resonance", 100.0f }, { "filter_cutoff", 200.0f } } },
    Route { "filter_post_with_feedback", { { "filter_post", 1.0f }, { "feedback", 100.0f }, { "drive", 100.0f }, { "shape", 100.0f } } },
    Route { "distortion_only", { { "filter_active", 0.0f }, { "feedback", 80.0f } } },
    Route { "filter_only_notch", { { "distortion_active", 0.0f }, { "notch_gain", 0.0f }, { "lpf_gain", -70.0f } } }),
    [] (const auto& test) { return std::string (test.param.name); });

TEST (Pipeline, HigherQualityReportsItsLatencyAndKeepsTheMixInTime)
{
    // Each factor against 2x, with the dry signal in the mix: shifted back by
    // the latency reported, the output is the 2x output, exactly with the
    // distortion switched off (dry and bypass delayed alike), and up to the
    // factor's fraction of a sample with it on (drive 0, so no aliasing).
    const double rate = 48000.0;
    const int block = 4800; // one ramp long: the settings have settled after the first block
    const auto render = [&] (int factor, bool distortionOn)
    {
        Prepared p (rate, block);
        p.processor.setPlaybackQuality (factor);
        p.processor.prepareToPlay (rate, block);
        setPlain (p.processor, "dry_wet", 50.0f);
        setPlain (p.processor, "filter_active", 0.0f);
        setPlain (p.processor, "distortion_active", distortionOn ? 1.0f : 0.0f);

        juce::AudioBuffer<float> out (2, 3 * block);
        for (int k = 0; k < 3; ++k)
        {
            auto b = sineBlock (block, 300.0, rate, 0.5f, k * block);
            p.process (b);
            out.copyFrom (0, k * block, b, 0, 0, block);
            out.copyFrom (1, k * block, b, 1, 0, block);
        }
        return std::make_pair (out, p.processor.getLatencySamples());
    };

    for (bool distortionOn : { false, true })
    {
        const auto [standard, none] = render (2, distortionOn);
        EXPECT_EQ (none, 0);

        for (int factor : { 4, 8, 16 })
        {
            const auto [out, latency] = render (factor, distortionOn);
            EXPECT_EQ (latency, vorlane::oversampling::latencySamples (factor));
            float worst = 0.0f;
            for (int c = 0; c < 2; ++c)
                for (int i = block; i < 3 * block - latency; ++i)
                    worst = std::max (worst, std::abs (out.getSample (c, i + latency) - standard.getSample (c, i)));
            EXPECT_LT (worst, distortionOn ? 2e-3f : 1e-6f) << factor << (distortionOn ? " on" : " off");
        }
    }
}

TEST (Pipeline, PreparationLeavesNothingOfWhatPlayedBefore)
{
    // After a host's reset, silence in gives silence out at once: the delays
    // that align the dry and bypassed signals (and the pad of a lower factor
    // to the reported latency) hold nothing of the audio before.
    const double rate = 48000.0;
    const int block = 256;
    for (const auto& [playback, render] : { std::pair { 16, 0 }, std::pair { 2, 16 } })
    {
        Prepared p (rate, block);
        p.processor.setPlaybackQuality (playback);
        p.processor.setRenderQuality (render);
        p.processor.prepareToPlay (rate, block);
        p.processor.getSignalChain().setSkipsSilence (false);
        setPlain (p.processor, "dry_wet", 50.0f);

        for (int k = 0; k < 4; ++k)
        {
            auto b = sineBlock (block, 300.0, rate, 0.5f, k * block);
            p.process (b);
        }

        p.processor.prepareToPlay (rate, block);
        juce::AudioBuffer<float> silence (2, block);
        silence.clear();
        p.process (silence);
        EXPECT_EQ (silence.getMagnitude (0, block), 0.0f) << "playback " << playback << "x, render " << render;
    }
}

TEST (Pipeline, RenderQualityAppliesWhileTheHostRendersOffline)
{
    // The latency is that of the slower setting in both modes, so a host
    // that reads it before an export compensates the right amount.
    Prepared p (48000.0, 256);
    auto& processor = p.processor;
    EXPECT_EQ (processor.getPlaybackQuality(), 2);
    EXPECT_EQ (processor.getRenderQuality(), VorlaneAudioProcessor::sameAsPlayback);

    processor.setPlaybackQuality (4);
    processor.setRenderQuality (16);
    processor.setPlaybackQuality (3);  // not a factor: ignored
    processor.setRenderQuality (-1);
    EXPECT_EQ (processor.getEffectiveQuality(), 4);
    EXPECT_EQ (processor.getLatencySamples(), 4);

    processor.setNonRealtime (true);
    processor.prepareToPlay (48000.0, 256);
    EXPECT_EQ (processor.getEffectiveQuality(), 16);
    EXPECT_EQ (processor.getLatencySamples(), 4);

    processor.setRenderQuality (VorlaneAudioProcessor::sameAsPlayback);
    EXPECT_EQ (processor.getEffectiveQuality(), 4);
    EXPECT_EQ (processor.getLatencySamples(), 3);

    processor.setNonRealtime (false);
    processor.setPlaybackQuality (2);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    processor.setRenderQuality (8);
    EXPECT_EQ (processor.getEffectiveQuality(), 2);
    EXPECT_EQ (processor.getLatencySamples(), 4);
}

} // namespace

namespace
{

TEST (Pipeline, SilenceSkipGivesTheBitsOfTheWholeChain)
{
    // Long material with silent stretches long enough for every state to
    // decay to zero, and settings, routing, quality and bypass changed inside
    // the silence: the skip on and off give the same bits, block by block,
    // and the skip did run. (The random LFO waves are left out: each
    // instance draws its own tables.)
    const double rate = 48000.0;
    struct Step { double seconds; bool sound; std::vector<std::pair<const char*, float>> settings; int quality = 0; int bypass = -1; };
    const Step steps[] = {
        { 0.5, true, { { "filter_cutoff", 900 }, { "filter_resonance", 50 }, { "drive", 40 }, { "filter_cutoff_mod_depth", 60 } } },
        { 2.5, false, {} },
        { 0.5, false, { { "filter_cutoff", 3000 }, { "lfo_wave", 3 }, { "dry_wet", 70 }, { "feedback", 30 } } },
        { 0.5, true, {} },
        { 2.5, false, { { "filter_post", 1 }, { "out_gain", -6 } }, 8 },
        { 0.4, true, { { "lfo_high_rate_mode", 1 }, { "bpf_gain", -3 } } },
        { 2.5, false, { { "distortion_active", 0 } }, 0, 1 },
        { 0.4, true, { { "filter_active", 0 }, { "distortion_active", 1 } }, 2, 0 },
        { 2.0, false, { { "filter_active", 1 }, { "filter_resonance", 100 }, { "filter_cutoff", 200 } } },
        { 0.3, true, {} },
    };

    Prepared skipping (rate, 512), whole (rate, 512);
    whole.processor.getSignalChain().setSkipsSilence (false);
    juce::Random random (3);
    int mismatchedBlocks = 0, blocks = 0;
    double t = 0.0;

    for (const auto& step : steps)
    {
        for (auto* p : { &skipping, &whole })
        {
            for (const auto& [id, value] : step.settings)
                setPlain (p->processor, id, value);
            if (step.quality != 0)
                p->processor.setPlaybackQuality (step.quality);
            if (step.bypass >= 0)
                p->processor.getBypassParameter()->setValueNotifyingHost ((float) step.bypass);
        }

        for (int done = 0; done < (int) (step.seconds * rate);)
        {
            const int n = 64 + random.nextInt (900); // some longer than announced (sliced)
            auto a = step.sound ? sineBlock (n, 330.0, rate, 0.6f, (int) (t * rate)) : juce::AudioBuffer<float> (2, n);
            if (! step.sound)
                a.clear();
            juce::AudioBuffer<float> b (a);
            skipping.process (a);
            whole.process (b);

            ++blocks;
            for (int c = 0; c < 2; ++c)
                if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) n) != 0)
                {
                    ++mismatchedBlocks;
                    break;
                }
            done += n;
            t += n / rate;
        }
    }

    EXPECT_EQ (mismatchedBlocks, 0) << "of " << blocks;
    EXPECT_GT (skipping.processor.getSignalChain().getSkippedSlices(), blocks / 3);
    EXPECT_EQ (whole.processor.getSignalChain().getSkippedSlices(), 0);
    EXPECT_EQ (skipping.processor.getOutputLevel(), whole.processor.getOutputLevel());

    // A filter that sings on its own after the input stops never comes to
    // rest, so its silence is never skipped.
    Prepared singing (rate, 512);
    setPlain (singing.processor, "filter_cutoff", 300);
    setPlain (singing.processor, "filter_resonance", 95);
    auto tone = sineBlock (512, 300.0, rate, 0.6f);
    for (int i = 0; i < 50; ++i)
        singing.process (tone);
    juce::AudioBuffer<float> silence (2, 512);
    for (int i = 0; i < 500; ++i) // over 5 s
    {
        silence.clear();
        singing.process (silence);
    }
    EXPECT_EQ (singing.processor.getSignalChain().getSkippedSlices(), 0);
    EXPECT_GT (silence.getMagnitude (0, 512), 0.01f);
}

} // namespace
