/*
 * Feeds constants, sines, noise and impulses through a stereo multimode filter and measures gain,
 * level, frequency and the state left behind. Most tests go through a rig that turns scalar
 * settings into per-sample buffers, filters the left channel in place and keeps the modulation
 * buffer afterwards. The filter keeps its integrators from one run to the next, so independent
 * measurements need a fresh rig, while the recovery tests reuse one on purpose. Self-oscillation
 * is checked by parameterised cases, first at 44.1 kHz and then at other sample rates.
 */
#include <gtest/gtest.h>

#include "TestHelpers.h"
#include "dsp/MultimodeFilter.h"

using vorlane::VorlaneAudioProcessor;

namespace
{

/** Constant-parameter harness for the filter unit on the left channel (the
    right one gets silence). */
struct FilterRig
{
    // A test at another rate sets this and also calls filter.prepare() with the same rate, because
    // run() passes on just the inverse rate.
    double sampleRate = 44100.0;
    float resonance = 0.0f, modDepth = 0.0f, cutoff = 11000.0f;
    float lpf = 1.0f, hpf = 0.0f, bpf = 0.0f, notch = 0.0f;
    float lfo = 0.0f;
    vorlane::MultimodeFilter filter;

    std::vector<float> run (std::vector<float> x)
    {
        const auto n = x.size();
        // mod goes in as LFO values and comes back as the modulated cutoff in Hz, which is why
        // run() keeps a copy of it after processing.
        std::vector<float> cut (n, cutoff), lp (n, lpf), hp (n, hpf), bp (n, bpf), no (n, notch), mod (n, lfo);
        vorlane::FilterInputs in;
        in.resonance = resonance;
        in.modDepth = modDepth;
        in.inverseSampleRate = 1.0 / sampleRate;
        in.cutoff = cut.data();
        in.lpfGain = lp.data();
        in.hpfGain = hp.data();
        in.bpfGain = bp.data();
        in.notchGain = no.data();
        in.modulation = mod.data();
        std::vector<float> silence (n, 0.0f);
        filter.process (x.data(), silence.data(), (int) n, in);
        lastModulation = mod;
        return x;
    }

    std::vector<float> lastModulation;
};

std::vector<float> sine (size_t n, double freq, double rate, float amp)
{
    std::vector<float> v (n);
    for (size_t i = 0; i < n; ++i)
        v[i] = amp * (float) std::sin (2.0 * juce::MathConstants<double>::pi * freq * (double) i / rate);
    return v;
}

// Largest magnitude from sample `from` on, or 0 if that is past the end. A NaN compares false in
// std::max and is skipped, so the recovery tests check isfinite instead.
float peak (const std::vector<float>& v, size_t from)
{
    float m = 0.0f;
    for (size_t i = from; i < v.size(); ++i)
        m = std::max (m, std::abs (v[i]));
    return m;
}

TEST (Filter, DefaultsAreATwoPoleLowPassAt11kHzWithUnityDcGain)
{
    FilterRig rig;
    auto dc = rig.run (std::vector<float> (4000, 0.5f));
    EXPECT_NEAR (dc.back(), 0.5f, 1e-5f);

    // Q = 0.5, pre-warped at the cutoff: -6 dB there; an octave below, the
    // bilinear map puts 5.5 kHz at 0.4157 of the analogue cutoff: 1 / (1 + 0.4157^2).
    const auto gainAt = [] (double freq)
    {
        // A new filter for each frequency, so no ringing from an earlier measurement gets into
        // this one.
        FilterRig probe;
        const auto in = sine (20000, freq, 44100.0, 0.01f); // small: the band-path tanh stays linear
        const auto out = probe.run (in);
        double sumIn = 0.0, sumOut = 0.0;
        // The first 10000 samples are left out as settling time; the root of the energy ratio is
        // then the gain, whatever the phase shift.
        for (size_t i = 10000; i < in.size(); ++i)
        {
            sumIn += (double) in[i] * in[i];
            sumOut += (double) out[i] * out[i];
        }
        return std::sqrt (sumOut / sumIn);
    };
    EXPECT_NEAR (gainAt (11000.0), 0.5, 0.02); // the 1.018 loop gain lifts it slightly
    // 0.4157 squared is about 0.173, so the expected gain is 1 / 1.173, about 0.853.
    EXPECT_NEAR (gainAt (5500.0), 1.0 / (1.0 + 0.4157 * 0.4157), 0.015);
}

// The comparison is exact, so even a tiny leak past a zero gain fails.
TEST (Filter, AllGainsOffGiveExactSilence)
{
    FilterRig rig;
    rig.lpf = 0.0f;
    rig.resonance = 0.7f;
    const auto out = rig.run (sine (1000, 300.0, 44100.0, 0.8f));
    for (float v : out)
        ASSERT_EQ (v, 0.0f);
    EXPECT_NE (rig.filter.state (0).s2, 0.0f); // the states still run
}

// At a constant input this notch output passes half: 0.8 in settles at 0.4. The 20000 samples,
// about 0.45 s, let the 1 kHz filter come to rest first.
TEST (Filter, NotchAloneSettlesAConstantAtHalfItsLevel)
{
    FilterRig rig;
    rig.lpf = 0.0f;
    rig.notch = 1.0f;
    rig.cutoff = 1000.0f;
    EXPECT_NEAR (rig.run (std::vector<float> (20000, 0.8f)).back(), 0.4f, 1e-4f);
}

// The band path runs through a tanh, so even input at a million times full scale may not pass 1.
// The bound includes 1 itself because a float tanh rounds to exactly 1 for large arguments.
TEST (Filter, BandPassAtFullResonanceStaysWithinOne)
{
    for (float amp : { 0.1f, 1.0f, 100.0f, 1.0e6f })
    {
        FilterRig rig;
        rig.lpf = 0.0f;
        rig.bpf = 1.0f;
        rig.resonance = 1.0f;
        rig.cutoff = 500.0f;
        juce::Random r (7);
        std::vector<float> x (20000);
        for (auto& v : x)
            v = amp * (r.nextFloat() * 2.0f - 1.0f);
        EXPECT_LE (peak (rig.run (x), 0), 1.0f) << amp;
    }
}

// frequency (Hz) and amplitude are read only when sustains is true; the decaying cases leave them
// at 0.
struct Oscillation { float resonance, cutoff; bool sustains; float frequency, amplitude; };

class SelfOscillation : public ::testing::TestWithParam<Oscillation> {};

// One small impulse starts the loop, and two seconds pass before anything is measured. By then it
// either holds a steady tone or has fallen below a hundredth of the impulse.
TEST_P (SelfOscillation, AfterOneImpulse)
{
    const auto c = GetParam();
    FilterRig rig;
    rig.lpf = 0.0f;
    rig.bpf = 1.0f;
    rig.resonance = c.resonance;
    rig.cutoff = c.cutoff;

    std::vector<float> x (44100 * 3, 0.0f);
    x[0] = 0.01f;
    const auto y = rig.run (x);
    const size_t tail = y.size() - 44100; // the last second

    if (! c.sustains)
    {
        EXPECT_LT (peak (y, tail), 1e-4f);
        return;
    }

    EXPECT_NEAR (peak (y, tail), c.amplitude, 0.02f);

    // A sine changes sign twice per cycle and the tail lasts exactly one second, so half the count
    // is the frequency: about 2000 crossings mean 1000 Hz.
    int crossings = 0;
    for (size_t i = tail + 1; i < y.size(); ++i)
        if ((y[i - 1] < 0.0f) != (y[i] < 0.0f))
            ++crossings;
    EXPECT_NEAR (crossings / 2.0f, c.frequency, c.frequency * 0.05f);
}

// Whether the tone holds depends on resonance and cutoff together: 0.3 sustains at 100 Hz but not
// at 300 Hz, and full resonance sustains at 1 kHz but not at 5 kHz.
INSTANTIATE_TEST_SUITE_P (Cases, SelfOscillation, ::testing::Values (
    Oscillation { 1.0f, 1000.0f, true, 1000.0f, 0.12f },
    Oscillation { 0.3f, 100.0f, true, 100.0f, 0.17f },
    Oscillation { 0.3f, 300.0f, false, 0, 0 },
    Oscillation { 0.0f, 1000.0f, false, 0, 0 },
    Oscillation { 1.0f, 5000.0f, false, 0, 0 },
    Oscillation { 1.0f, 9000.0f, false, 0, 0 }));

TEST (Filter, LfoOpensTheCutoffTowardsTheCeiling)
{
    FilterRig rig;
    rig.modDepth = 1.0f;
    rig.lfo = 0.5f;
    rig.cutoff = 1000.0f;
    rig.run (std::vector<float> (16, 0.0f));
    // The LFO covers the distance from the base cutoff to 11 kHz: 1000 + 0.5 * (11000 - 1000) =
    // 6000.
    EXPECT_FLOAT_EQ (rig.lastModulation[5], 6000.0f);

    // The default cutoff already sits at the ceiling, so no depth can move it.
    for (float depth : { 0.0f, 0.25f, 1.0f })
    {
        FilterRig top;
        top.modDepth = depth;
        top.lfo = 0.9f;
        top.run (std::vector<float> (4, 0.0f));
        EXPECT_FLOAT_EQ (top.lastModulation[0], 11000.0f) << depth;
    }

    // LFO values outside 0..1 are clamped.
    FilterRig clamped;
    clamped.modDepth = 1.0f;
    clamped.cutoff = 1000.0f;
    // Without the clamp, 1.7 would ask for 1000 + 1.7 * 10000 = 18000 Hz.
    clamped.lfo = 1.7f;
    clamped.run (std::vector<float> (4, 0.0f));
    EXPECT_FLOAT_EQ (clamped.lastModulation[0], 11000.0f);
}

TEST (Filter, BothChannelsShareOneModulatedCutoff)
{
    vorlane::MultimodeFilter filter;
    const int n = 8;
    std::vector<float> cut (n, 1000.0f), one (n, 1.0f), zero (n, 0.0f), mod (n, 0.5f);
    vorlane::FilterInputs in;
    in.modDepth = 1.0f;
    in.cutoff = cut.data();
    in.lpfGain = one.data();
    in.hpfGain = in.bpfGain = in.notchGain = zero.data();
    in.modulation = mod.data();

    std::vector<float> left (n, 0.3f), right (n, 0.3f);
    filter.process (left.data(), right.data(), n, in);
    // The buffer is overwritten in place, so a second pass for the right channel would read 6000
    // as an LFO value, clamp it to 1 and end at 11000.
    EXPECT_FLOAT_EQ (mod[0], 6000.0f); // not modulated twice
    EXPECT_EQ (left, right);
}

TEST (Filter, ResonanceIsNotScaledAtHighRates)
{
    VorlaneAudioProcessor processor;
    processor.prepareToPlay (96000.0, 128);
    vorlane::test::setPlain (processor, "filter_resonance", 100.0f);
    auto b = vorlane::test::constantBlock (128, 0.0f);
    juce::MidiBuffer midi;
    // The block settings are read after a block has run, so that they reflect the parameter set
    // above.
    processor.processBlock (b, midi);

    EXPECT_FLOAT_EQ (processor.getSignalChain().getBlockSettings().resonance, 1.0f);
    // Damping is 1 / (2Q): 0.05 at full resonance is a Q of 10, and 1 at none is the Q of 0.5 that
    // the default low-pass test relies on.
    EXPECT_FLOAT_EQ (vorlane::MultimodeFilter::dampingFor (1.0f), 0.05f);
    EXPECT_FLOAT_EQ (vorlane::MultimodeFilter::dampingFor (0.0f), 1.0f);
}

TEST (Filter, CutoffStaysBelowNyquistAfterModulation)
{
    for (double rate : { 8000.0, 22050.0, 44100.0 })
    {
        FilterRig rig;
        rig.sampleRate = rate;
        rig.filter.prepare (rate);
        rig.modDepth = 1.0f;
        rig.lfo = 1.0f;
        rig.cutoff = 1000.0f;
        const auto out = rig.run (sine (2000, 440.0, rate, 0.5f));
        // The limit is the lower of 11 kHz and 0.35 of the sample rate: 2800 Hz at 8 kHz and
        // 7717.5 Hz at 22.05 kHz, while at 44.1 kHz 0.35 would give 15435, so 11 kHz applies.
        EXPECT_FLOAT_EQ (rig.lastModulation[0], std::min (11000.0f, (float) (0.35 * rate))) << rate;
        EXPECT_LT (peak (out, 0), 2.0f) << rate;
    }
}

TEST (Filter, SaturationKeepsTheDesignConstantsAt44k1And48k)
{
    // 46 kHz lies between the two standard rates and shows that the constants hold across the
    // range, not just at its ends. Equality is exact, so a scaling that merely rounds close to
    // them fails.
    for (double rate : { 44100.0, 46000.0, 48000.0 })
    {
        const auto s = vorlane::MultimodeFilter::saturationFor (rate);
        EXPECT_EQ (s.inputGain, 1.018f) << rate;
        EXPECT_EQ (s.outputGain, 1.0f) << rate;
    }
}

struct RateCase { double rate; float resonance, cutoff; bool sustains; float amplitude; };

class SelfOscillationAtRate : public ::testing::TestWithParam<RateCase> {};

TEST_P (SelfOscillationAtRate, MatchesTheOneAt44k1)
{
    const auto c = GetParam();
    FilterRig rig;
    rig.sampleRate = c.rate;
    rig.filter.prepare (c.rate);
    rig.lpf = 0.0f;
    rig.bpf = 1.0f;
    rig.resonance = c.resonance;
    rig.cutoff = c.cutoff;

    // Lengths follow the rate, so the decay gets the same time in seconds at each one.
    const auto second = (size_t) c.rate;
    std::vector<float> x (second * 3, 0.0f);
    x[0] = 0.01f;
    const auto y = rig.run (x);

    if (! c.sustains)
        EXPECT_LT (peak (y, y.size() - second), 1e-4f);
    else
        EXPECT_NEAR (peak (y, y.size() - second), c.amplitude, 0.02f);
}

// The 44.1 kHz figures: 0.12 at 1 kHz and full resonance, 0.17 at 100 Hz and
// 30 %; resonance 0 dies away even at the lowest cutoff, where at 96 kHz and
// above the band path's unscaled excess gain used to beat the damping.
INSTANTIATE_TEST_SUITE_P (Rates, SelfOscillationAtRate, ::testing::Values (
    RateCase { 22050.0, 1.0f, 1000.0f, true, 0.13f },
    RateCase { 96000.0, 1.0f, 1000.0f, true, 0.12f },
    RateCase { 192000.0, 1.0f, 1000.0f, true, 0.12f },
    RateCase { 96000.0, 0.3f, 100.0f, true, 0.17f },
    RateCase { 96000.0, 0.3f, 300.0f, false, 0 },
    RateCase { 96000.0, 0.0f, 80.0f, false, 0 },
    RateCase { 384000.0, 0.0f, 80.0f, false, 0 },
    RateCase { 192000.0, 1.0f, 5000.0f, false, 0 }));

TEST (Filter, NonFiniteInputClearsTheIntegrators)
{
    FilterRig rig;
    std::vector<float> x (64, 0.1f);
    x[3] = std::numeric_limits<float>::quiet_NaN();
    rig.run (x);
    // The NaN enters at sample 3 and finite input follows, yet the states are zero after the last
    // sample: the reset must still hold at the end of the block.
    EXPECT_EQ (rig.filter.state (0).s1, 0.0f);
    EXPECT_EQ (rig.filter.state (0).s2, 0.0f);
    const auto after = rig.run (std::vector<float> (64, 0.1f));
    for (float v : after)
        ASSERT_TRUE (std::isfinite (v));
}

TEST (Filter, ANonFiniteChannelLeavesTheOtherAlone)
{
    // The channels share the registers; only the poisoned one restarts.
    FilterRig rig;
    rig.resonance = 0.8f;
    rig.bpf = 1.0f;
    const auto sine = [] { std::vector<float> v (64); for (size_t i = 0; i < v.size(); ++i) v[i] = 0.3f * (float) std::sin (0.2 * (double) i); return v; }();
    // The reference goes through the left channel and is compared with the right one below, so the
    // match also shows that both channels compute alike.
    const auto alone = rig.run (sine);
    const auto aloneState = rig.filter.state (0);

    vorlane::MultimodeFilter both;
    std::vector<float> cut (64, rig.cutoff), one (64, 1.0f), zero (64, 0.0f), mod (64, 0.0f);
    vorlane::FilterInputs in;
    // These settings must mirror the rig's, defaults included, or the exact comparison fails for
    // reasons unrelated to the bad channel.
    in.resonance = rig.resonance;
    in.inverseSampleRate = 1.0 / rig.sampleRate;
    in.cutoff = cut.data();
    in.lpfGain = in.bpfGain = one.data();
    in.hpfGain = in.notchGain = zero.data();
    in.modulation = mod.data();
    std::vector<float> left (64, 0.1f), right = sine;
    left[3] = std::numeric_limits<float>::infinity();
    both.process (left.data(), right.data(), 64, in);

    EXPECT_EQ (right, alone);
    EXPECT_EQ (both.state (1).s1, aloneState.s1);
    EXPECT_EQ (both.state (1).s2, aloneState.s2);
    EXPECT_EQ (both.state (0).s1, 0.0f);
}

} // namespace
