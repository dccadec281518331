#include <gtest/gtest.h>

#include "TestHelpers.h"

namespace
{

struct Expected
{
    const char* id;
    const char* name;
    const char* label;
    float min, max, interval, skew, defaultValue;
    const char* defaultText;
    std::vector<std::pair<float, const char*>> texts;
};

// Host order.
const std::vector<Expected> expectedParameters {
    { "filter_cutoff", "Cutoff", "Hz", 80, 11000, 1, 0.5f, 11000, "11000 Hz", { { 80, "80 Hz" }, { 2810, "2810 Hz" } } },
    { "filter_resonance", "Resonance", "%", 0, 100, 0.01f, 1, 0, "0.00 %", { { 50, "50.00 %" } } },
    { "filter_cutoff_mod_depth", "Cutoff Mod Depth", "%", 0, 100, 0.01f, 1, 0, "0.00 %", { { 100, "100.00 %" } } },
    { "lfo_rate", "LFO Rate", "Hz", 0.001f, 20, 0.001f, 1, 1, "1.000 Hz", { { 0.001f, "0.001 Hz" }, { 20, "20.000 Hz" } } },
    { "lfo_high_rate", "LFO High Rate", "Hz", 20, 1000, 1, 1, 60, "60 Hz", { { 1000, "1000 Hz" } } },
    { "lfo_high_rate_mode", "LFO High Rate Mode", "", 0, 1, 1, 1, 0, nullptr, {} },
    { "lfo_wave", "LFO Wave", "", 0, 6, 1, 1, 0, "SINE", { { 1, "SQUARE" }, { 2, "SAW UP" }, { 3, "SAW DOWN" }, { 4, "TRIANGLE" }, { 5, "RANDOM" }, { 6, "SMOOTH RANDOM" } } },
    { "lpf_gain", "LPF Gain", "dB", -70, 0, 0.01f, 1.5f, 0, "+0.00 dB", { { -70, "-INF dB" }, { -69.99f, "-69.99 dB" }, { -12.5f, "-12.50 dB" } } },
    { "hpf_gain", "HPF Gain", "dB", -70, 0, 0.01f, 1.5f, -70, "-INF dB", { { 0, "+0.00 dB" } } },
    { "bpf_gain", "BPF Gain", "dB", -70, 0, 0.01f, 1.5f, -70, "-INF dB", {} },
    { "notch_gain", "NOTCH Gain", "dB", -70, 0, 0.01f, 1.5f, -70, "-INF dB", {} },
    { "lfo_sync", "LFO Sync", "", 0, 1, 1, 1, 0, nullptr, {} },
    { "lfo_synced_rate", "LFO Synced Rate", "", 0, 21, 1, 1, 5, "1 BAR", { { 0, "8 BARS" }, { 1, "6 BARS" }, { 7, "2/3" }, { 10, "1/3" }, { 11, "1/4" }, { 21, "1/128" } } },
    { "drive", "Drive", "%", 0, 100, 0.01f, 1, 0, "0.00 %", {} },
    { "shape", "Shape", "%", 0, 100, 0.01f, 1, 50, "50.00 %", {} },
    { "feedback", "Feedback", "%", 0, 100, 0.01f, 1, 0, "0.00 %", {} },
    { "filter_post", "Filter Pre/Post", "", 0, 1, 1, 1, 0, "PRE", { { 1, "POST" } } },
    { "out_gain", "Out Gain", "dB", -70, 6, 0.01f, 1.5f, 0, "+0.00 dB", { { 6, "+6.00 dB" }, { -70, "-INF dB" } } },
    { "dry_wet", "Dry/Wet", "%", 0, 100, 0.01f, 1, 100, "100.00 %", { { 0, "0.00 %" } } },
    { "filter_active", "Filter Active", "", 0, 1, 1, 1, 1, "ON", { { 0, "OFF" } } },
    { "distortion_active", "Distortion Active", "", 0, 1, 1, 1, 1, "ON", { { 0, "OFF" } } },
};

TEST (Parameters, TwentyOneInHostOrderWithRangesDefaultsAndTexts)
{
    VorlaneAudioProcessor processor;
    const auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), (int) expectedParameters.size());

    for (size_t i = 0; i < expectedParameters.size(); ++i)
    {
        const auto& e = expectedParameters[i];
        SCOPED_TRACE (e.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[(int) i]);
        ASSERT_NE (p, nullptr);

        EXPECT_EQ (p->getParameterID(), e.id);
        EXPECT_EQ (p->getName (100), e.name);
        EXPECT_EQ (p->getLabel(), e.label);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_FALSE (p->isDiscrete());
        EXPECT_FALSE (p->isBoolean());

        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, e.min);
        EXPECT_FLOAT_EQ (range.end, e.max);
        EXPECT_FLOAT_EQ (range.interval, e.interval);
        EXPECT_FLOAT_EQ (range.skew, e.skew);
        EXPECT_FALSE (range.symmetricSkew);
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), e.defaultValue, 1e-4f);

        if (e.defaultText != nullptr)
            EXPECT_EQ (p->getCurrentValueAsText(), e.defaultText);

        for (const auto& [value, text] : e.texts)
            EXPECT_EQ (p->getText (p->convertTo0to1 (value), 100), text) << "at " << value;
    }
}

TEST (Parameters, TextsThatAreNoNumberNeverGiveANonFiniteValue)
{
    VorlaneAudioProcessor processor;
    // Infinities clamp to the ends (our own "-INF dB" reads back as -70 dB);
    // "nan" counts as text without a number, as "abc" does.
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (ranged, nullptr);
        SCOPED_TRACE (ranged->getParameterID());
        const float noNumber = ranged->getValueForText ("abc");

        for (const char* text : { "nan", "NaN", "-nan", "inf", "-inf", "+inf", "infinity", "1e999", "-INF dB" })
        {
            const float v = ranged->getValueForText (text);
            EXPECT_TRUE (v >= 0.0f && v <= 1.0f) << text << " gave " << v;
        }
        EXPECT_EQ (ranged->getValueForText ("nan"), noNumber);
        EXPECT_EQ (ranged->getValueForText ("-inf"), 0.0f);
        EXPECT_EQ (ranged->getValueForText ("inf"), 1.0f);
    }

    auto* gain = processor.getTreeState().getParameter ("lpf_gain");
    EXPECT_EQ (gain->getValueForText (gain->getText (0.0f, 100)), 0.0f);
    auto* cutoff = processor.getTreeState().getParameter ("filter_cutoff");
    EXPECT_NEAR (cutoff->convertFrom0to1 (cutoff->getValueForText ("800 Hz")), 800.0f, 0.5f);
}

TEST (Parameters, NamedValuesReadBackFromTheirNames)
{
    // What a host's text field shows must read back as the same value, in
    // any case: "1/4" is not the number 1, "SQUARE" is not 0.
    VorlaneAudioProcessor processor;
    const std::tuple<const char*, const char*, float> cases[] = {
        { "lfo_wave", "SQUARE", 1 },       { "lfo_wave", "smooth random", 6 },
        { "lfo_synced_rate", "1/4", 11 },  { "lfo_synced_rate", "1/2d", 6 },
        { "lfo_synced_rate", " 8 bars ", 0 }, { "lfo_synced_rate", "1/128", 21 },
        { "filter_post", "POST", 1 },      { "filter_post", "pre", 0 },
        { "filter_active", "OFF", 0 },     { "distortion_active", "On", 1 },
    };

    for (const auto& [id, text, expected] : cases)
    {
        auto* p = processor.getTreeState().getParameter (id);
        EXPECT_EQ (p->convertFrom0to1 (p->getValueForText (text)), expected) << id << " " << text;
    }

    // Every named value survives the round trip through its own text.
    for (const char* id : { "lfo_wave", "lfo_synced_rate", "filter_post", "filter_active" })
    {
        auto* p = processor.getTreeState().getParameter (id);
        const auto& range = p->getNormalisableRange();
        for (float v = range.start; v <= range.end; v += 1.0f)
            EXPECT_EQ (p->convertFrom0to1 (p->getValueForText (p->getText (p->convertTo0to1 (v), 100))), v) << id;
    }
}

TEST (Parameters, IndexOrderAndRawPointersMatchTheTree)
{
    VorlaneAudioProcessor processor;
    const char* indexOrder[] = { "filter_cutoff", "filter_resonance", "lpf_gain", "hpf_gain", "bpf_gain", "notch_gain",
                                 "filter_cutoff_mod_depth", "lfo_rate", "lfo_high_rate", "lfo_high_rate_mode", "lfo_wave",
                                 "drive", "shape", "feedback", "filter_post", "out_gain", "dry_wet", "filter_active",
                                 "distortion_active", "lfo_sync", "lfo_synced_rate" };

    for (size_t i = 0; i < 21; ++i)
    {
        EXPECT_EQ (processor.parameterIDs[i], indexOrder[i]);
        EXPECT_EQ (processor.getRawParameters()[i], processor.getTreeState().getRawParameterValue (indexOrder[i]));
    }
}

TEST (Parameters, CutoffSkewSpendsHalfTheTravelBelow2810Hz)
{
    VorlaneAudioProcessor processor;
    EXPECT_NEAR (processor.ranges.cutoffRange.convertFrom0to1 (0.5f), 2810.0f, 1.0f);
    EXPECT_FLOAT_EQ (processor.ranges.driveGainRange.convertFrom0to1 (1.0f), 20.0f);
    EXPECT_FLOAT_EQ (vorlane::MultimodeFilter::bandSaturationGain, 1.018f);
    EXPECT_FLOAT_EQ (vorlane::MultimodeFilter::cutoffCeiling, 11000.0f);
}

TEST (Processor, IdentityProgramsAndMidiFlags)
{
    VorlaneAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Vorlane");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_GT (processor.getTailLengthSeconds(), 0.0); // the ring of the defaults (host session tests)
    EXPECT_TRUE (std::isfinite (processor.getTailLengthSeconds()));
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());

    EXPECT_EQ (processor.getNumPrograms(), 1);
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default"); // validators require a named program
    EXPECT_EQ (processor.getCurrentPresetName(), "INIT");
}

TEST (Processor, AcceptsOnlyStereoInToStereoOut)
{
    using CS = juce::AudioChannelSet;
    struct Case { CS in, out; bool accepted; };
    const Case cases[] = {
        { CS::stereo(), CS::stereo(), true },
        { CS::mono(), CS::mono(), false },
        { CS::mono(), CS::stereo(), false },
        { CS::stereo(), CS::mono(), false },
        { CS::disabled(), CS::stereo(), false },
        { CS::stereo(), CS::disabled(), false },
        { CS::create5point1(), CS::create5point1(), false },
    };

    VorlaneAudioProcessor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

} // namespace
