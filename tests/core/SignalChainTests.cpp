// The signal chain on its own, as the processor drives it: its parameters'
// atomics, a bypass switch and the host's buffers, without the processor.
#include <gtest/gtest.h>

#include <cstring>

#include "SignalChain.h"
#include "TestHelpers.h"

namespace
{

using namespace vorlane;

/** A chain with its own parameter values (the defaults to start with). */
struct Chain
{
    Chain (double rate, int blockSize)
    {
        for (const auto& spec : parametersInHostOrder())
            values[(size_t) spec.index] = spec.defaultValue;
        for (size_t i = 0; i < raw.size(); ++i)
            raw[i] = &values[i];
        chain.prepare (rate, blockSize);
    }

    void set (ParameterIndex index, float plain) { values[(size_t) index].store (plain); }

    /** Runs the signal through in blocks of the given length (the last one shorter). */
    juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& in, int blockLength)
    {
        juce::AudioBuffer<float> out (in);
        for (int start = 0; start < in.getNumSamples(); start += blockLength)
        {
            const int n = std::min (blockLength, in.getNumSamples() - start);
            juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), 2, start, n);
            juce::ScopedNoDenormals noDenormals; // as the processor runs it
            chain.process (block, 2, 120.0f);
        }
        return out;
    }

    ParameterRanges ranges;
    std::array<std::atomic<float>, numParameters> values;
    SignalChain::RawParameters raw {};
    juce::AudioParameterBool bypass { juce::ParameterID { "bypass", 1 }, "Bypass", false };
    SignalChain chain { ranges, raw, bypass };
};

/** A sweep with some noise: every stage has something to do. */
juce::AudioBuffer<float> program (int n, double rate)
{
    juce::AudioBuffer<float> b (2, n);
    juce::Random random (7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
        {
            const double t = i / rate;
            b.setSample (c, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * (110.0 + 900.0 * t) * t)
                                   + 0.05f * (random.nextFloat() - 0.5f) * (float) (c + 1));
        }
    return b;
}

bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < 2; ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

struct Setting { ParameterIndex index; float plain; };
using Settings = std::vector<Setting>;

const Settings sounding { { filterCutoff, 900.0f }, { filterResonance, 60.0f }, { filterCutoffModDepth, 50.0f },
                          { lfoRate, 3.0f },        { drive, 70.0f },           { feedback, 30.0f },
                          { bpfGain, -6.0f },       { dryWet, 80.0f } };

Settings with (Settings s, std::initializer_list<Setting> more)
{
    s.insert (s.end(), more);
    return s;
}

TEST (SignalChain, RoutingFollowsTheSwitches)
{
    // With the filter off, PRE and POST run the same path; with both stages
    // on they differ. (With the distortion off they differ too: the filter
    // then runs before or after the delay that keeps the factor's latency.)
    struct Case { const char* name; Settings settings; int quality; bool preEqualsPost; };
    const Case cases[] = {
        { "filter off", with (sounding, { { filterActive, 0.0f } }), 2, true },
        { "both off", with (sounding, { { filterActive, 0.0f }, { distortionActive, 0.0f } }), 16, true },
        { "both on", sounding, 2, false },
        { "both on, 8x", sounding, 8, false },
    };

    const double rate = 48000.0;
    const auto in = program (6000, rate);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::AudioBuffer<float> outs[2];
        for (int post = 0; post < 2; ++post)
        {
            Chain chain (rate, 512);
            chain.chain.setPlaybackQuality (c.quality);
            for (const auto& s : c.settings)
                chain.set (s.index, s.plain);
            chain.set (filterPost, (float) post);
            outs[post] = chain.run (in, 512);
            EXPECT_TRUE (test::allFinite (outs[post]));
        }
        EXPECT_EQ (sameBits (outs[0], outs[1]), c.preEqualsPost);
    }
}

TEST (SignalChain, BypassedIsTheInputDelayedByTheReportedLatency)
{
    // From preparing on, bypassed, the output is the input exactly, delayed by
    // the latency the chain reports, whatever the settings and the factor.
    struct Case { const char* name; int playback, render; Settings settings; };
    const Case cases[] = {
        { "2x", 2, SignalChain::sameAsPlayback, sounding },
        { "16x, post", 16, SignalChain::sameAsPlayback, with (sounding, { { filterPost, 1.0f } }) },
        { "4x, render 16x", 4, 16, sounding },
    };

    const double rate = 44100.0;
    const auto in = program (8192, rate);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Chain chain (rate, 256);
        for (const auto& s : c.settings)
            chain.set (s.index, s.plain);
        chain.bypass = true;
        chain.chain.setPlaybackQuality (c.playback);
        chain.chain.setRenderQuality (c.render);
        chain.chain.prepare (rate, 256);
        const int latency = chain.chain.reportedLatency();

        const auto out = chain.run (in, 256);
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < latency; ++i)
                ASSERT_EQ (out.getSample (ch, i), 0.0f) << ch << " " << i;
            for (int i = latency; i < in.getNumSamples(); ++i)
                ASSERT_EQ (out.getSample (ch, i), in.getSample (ch, i - latency)) << ch << " " << i;
        }
    }
}

TEST (SignalChain, LongBlocksAreTheirSlicesAndSilenceIsSkippedWithTheSameBits)
{
    // A block longer than prepared is processed as slices of the prepared
    // size; silence into a chain at rest is skipped. Neither changes a bit:
    // each case is run in one long block, in prepared-size blocks, and in
    // prepared-size blocks with the skip of silence switched off.
    // Whether the chain comes to rest in the silence: not while the filter
    // sings on its own, nor here with feedback on (its loop's state does
    // not return to +0 after this noise), which the bits must not show either.
    struct Case { const char* name; int prepared, total, quality; Settings settings; bool rests; };
    const Settings resting = with (sounding, { { feedback, 0.0f } });
    const Case cases[] = {
        { "PRE, 2x", 256, 3000, 2, resting, true },
        { "POST, 4x", 100, 1001, 4, with (resting, { { filterPost, 1.0f } }), true },
        { "one-sample slices", 1, 300, 2, resting, true },
        { "filter off, 16x", 64, 4097, 16, with (resting, { { filterActive, 0.0f } }), true },
        { "feedback", 512, 3000, 8, sounding, false },
        { "resonance singing", 512, 8192, 2,
          with (resting, { { filterResonance, 95.0f }, { filterCutoff, 300.0f }, { filterCutoffModDepth, 0.0f } }), false },
    };

    const double rate = 48000.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Sound, then silence long enough for the chain to come to rest.
        auto in = program (c.total, rate);
        juce::AudioBuffer<float> withSilence (2, c.total + 3 * 48000);
        withSilence.clear();
        for (int ch = 0; ch < 2; ++ch)
            withSilence.copyFrom (ch, 0, in, ch, 0, c.total);

        const auto render = [&] (int blockLength, bool skips, int* skipped)
        {
            Chain chain (rate, c.prepared);
            chain.chain.setPlaybackQuality (c.quality);
            chain.chain.prepare (rate, c.prepared);
            chain.chain.setSkipsSilence (skips);
            for (const auto& s : c.settings)
                chain.set (s.index, s.plain);
            auto out = chain.run (withSilence, blockLength);
            *skipped = chain.chain.getSkippedSlices();
            return out;
        };

        int skippedLong = 0, skippedSliced = 0, skippedNever = 0;
        const auto sliced = render (c.prepared, true, &skippedSliced);
        const auto whole = render (withSilence.getNumSamples(), true, &skippedLong);
        const auto unskipped = render (c.prepared, false, &skippedNever);

        EXPECT_TRUE (test::allFinite (sliced));
        EXPECT_TRUE (sameBits (whole, sliced));
        EXPECT_TRUE (sameBits (unskipped, sliced));
        EXPECT_EQ (skippedNever, 0);
        EXPECT_EQ (skippedLong, skippedSliced);
        EXPECT_EQ (skippedSliced > 0, c.rests);
    }
}

} // namespace
