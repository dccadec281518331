#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "TestHelpers.h"

using vorlane::VorlaneAudioProcessor;

namespace
{

// The IDs and ranges in host order, as sessions, presets, MIDI maps and LV2
// port symbols store them: a host keeps automation as the 0..1 value of an ID,
// which means a plain value only through its range. A deliberate copy, the one
// list in the tests not read from the parameter table (Source/Parameters.cpp),
// so that renaming, reordering or re-ranging a parameter fails here first.
struct Stored
{
    const char* id;
    float min, max, interval, skew;
};

const Stored storedParameters[] = {
    { "filter_cutoff", 80, 11000, 1, 0.5f },
    { "filter_resonance", 0, 100, 0.01f, 1 },
    { "filter_cutoff_mod_depth", 0, 100, 0.01f, 1 },
    { "lfo_rate", 0.001f, 20, 0.001f, 1 },
    { "lfo_high_rate", 20, 1000, 1, 1 },
    { "lfo_high_rate_mode", 0, 1, 1, 1 },
    { "lfo_wave", 0, 6, 1, 1 },
    { "lpf_gain", -70, 0, 0.01f, 1.5f },
    { "hpf_gain", -70, 0, 0.01f, 1.5f },
    { "bpf_gain", -70, 0, 0.01f, 1.5f },
    { "notch_gain", -70, 0, 0.01f, 1.5f },
    { "lfo_sync", 0, 1, 1, 1 },
    { "lfo_synced_rate", 0, 21, 1, 1 },
    { "drive", 0, 100, 0.01f, 1 },
    { "shape", 0, 100, 0.01f, 1 },
    { "feedback", 0, 100, 0.01f, 1 },
    { "filter_post", 0, 1, 1, 1 },
    { "out_gain", -70, 6, 0.01f, 1.5f },
    { "dry_wet", 0, 100, 0.01f, 1 },
    { "filter_active", 0, 1, 1, 1 },
    { "distortion_active", 0, 1, 1, 1 },
};

TEST (Parameters, StoredIdsAndRangesNeverChange)
{
    VorlaneAudioProcessor processor;
    const auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), (int) std::size (storedParameters));

    for (size_t i = 0; i < std::size (storedParameters); ++i)
    {
        const auto& e = storedParameters[i];
        SCOPED_TRACE (e.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[(int) i]);
        ASSERT_NE (p, nullptr);

        EXPECT_EQ (p->getParameterID(), e.id);
        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, e.min);
        EXPECT_FLOAT_EQ (range.end, e.max);
        EXPECT_FLOAT_EQ (range.interval, e.interval);
        EXPECT_FLOAT_EQ (range.skew, e.skew);
        EXPECT_FALSE (range.symmetricSkew);
    }
}

TEST (Parameters, TheProcessorCreatesThePlainParametersOfTheTable)
{
    // Names, labels, defaults and text rules as the table gives them, every
    // parameter a plain automatable one (no meta, discrete or boolean flags
    // that would make hosts draw or step it differently).
    VorlaneAudioProcessor processor;
    const auto& params = processor.getParameters();
    const auto& table = vorlane::parametersInHostOrder();
    ASSERT_EQ (params.size(), (int) table.size());

    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& spec = table[i];
        SCOPED_TRACE (spec.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[(int) i]);
        ASSERT_NE (p, nullptr);

        EXPECT_EQ (p->getParameterID(), spec.id);
        EXPECT_EQ (p->getName (100), spec.name);
        EXPECT_EQ (p->getLabel(), spec.label);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_FALSE (p->isDiscrete());
        EXPECT_FALSE (p->isBoolean());
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), spec.defaultValue, 1e-4f);

        if (spec.toText != nullptr)
        {
            for (const float at : { 0.0f, 0.37f, 1.0f })
                EXPECT_EQ (p->getText (at, 100), spec.toText (p->convertFrom0to1 (at))) << "at " << at;
        }
    }
}

TEST (Parameters, TextsOfTheDefaultsAndOfChosenValues)
{
    VorlaneAudioProcessor processor;
    struct Case
    {
        const char* id;
        std::optional<float> value; // none: the default
        const char* text;
    };
    const Case cases[] = {
        { "filter_cutoff", {}, "11000 Hz" },        { "filter_cutoff", 80, "80 Hz" },
        { "filter_cutoff", 2810, "2810 Hz" },       { "filter_resonance", {}, "0.00 %" },
        { "filter_resonance", 50, "50.00 %" },      { "filter_cutoff_mod_depth", 100, "100.00 %" },
        { "lfo_rate", {}, "1.000 Hz" },             { "lfo_rate", 0.001f, "0.001 Hz" },
        { "lfo_rate", 20, "20.000 Hz" },            { "lfo_high_rate", {}, "60 Hz" },
        { "lfo_high_rate", 1000, "1000 Hz" },       { "lfo_wave", {}, "SINE" },
        { "lfo_wave", 1, "SQUARE" },                { "lfo_wave", 2, "SAW UP" },
        { "lfo_wave", 3, "SAW DOWN" },              { "lfo_wave", 4, "TRIANGLE" },
        { "lfo_wave", 5, "RANDOM" },                { "lfo_wave", 6, "SMOOTH RANDOM" },
        { "lpf_gain", {}, "+0.00 dB" },             { "lpf_gain", -70, "-INF dB" },
        { "lpf_gain", -69.99f, "-69.99 dB" },       { "lpf_gain", -12.5f, "-12.50 dB" },
        { "hpf_gain", {}, "-INF dB" },              { "bpf_gain", {}, "-INF dB" },
        { "notch_gain", {}, "-INF dB" },            { "lfo_synced_rate", {}, "1 BAR" },
        { "lfo_synced_rate", 0, "8 BARS" },         { "lfo_synced_rate", 1, "6 BARS" },
        { "lfo_synced_rate", 7, "2/3" },            { "lfo_synced_rate", 10, "1/3" },
        { "lfo_synced_rate", 11, "1/4" },           { "lfo_synced_rate", 21, "1/128" },
        { "drive", {}, "0.00 %" },                  { "shape", {}, "50.00 %" },
        { "feedback", {}, "0.00 %" },               { "filter_post", {}, "PRE" },
        { "filter_post", 1, "POST" },               { "out_gain", {}, "+0.00 dB" },
        { "out_gain", 6, "+6.00 dB" },              { "out_gain", -70, "-INF dB" },
        { "dry_wet", {}, "100.00 %" },              { "dry_wet", 0, "0.00 %" },
        { "filter_active", {}, "ON" },              { "filter_active", 0, "OFF" },
        { "distortion_active", {}, "ON" },          { "distortion_active", 0, "OFF" },
    };

    for (const auto& c : cases)
    {
        auto* p = processor.getTreeState().getParameter (c.id);
        ASSERT_NE (p, nullptr) << c.id;
        const float normalised = c.value.has_value() ? p->convertTo0to1 (*c.value) : p->getDefaultValue();
        EXPECT_EQ (p->getText (normalised, 100), c.text) << c.id << " at " << (c.value.has_value() ? *c.value : -1.0f);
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
    // The chain reads parameters by index: each index names one parameter of
    // the table, and its raw value is that parameter's in the tree.
    VorlaneAudioProcessor processor;
    std::set<int> indices;
    for (const auto& spec : vorlane::parametersInHostOrder())
    {
        SCOPED_TRACE (spec.id);
        const auto i = (size_t) spec.index;
        EXPECT_TRUE (indices.insert (spec.index).second) << "index " << i << " named twice";
        EXPECT_EQ (processor.parameterIDs[i], spec.id);
        EXPECT_EQ (processor.getRawParameters()[i], processor.getTreeState().getRawParameterValue (spec.id));
    }
    EXPECT_EQ (indices.size(), (size_t) vorlane::numParameters);
}

TEST (Parameters, CutoffSkewSpendsHalfTheTravelBelow2810Hz)
{
    VorlaneAudioProcessor processor;
    EXPECT_NEAR (processor.ranges.cutoffRange.convertFrom0to1 (0.5f), 2810.0f, 1.0f);
    EXPECT_FLOAT_EQ (processor.ranges.driveGainRange.convertFrom0to1 (1.0f), 20.0f);
}

TEST (Processor, AgreesWithItsBuildDescriptionAndKeepsOneNamedProgram)
{
    // What the processor tells a host matches what the build declares for the
    // wrappers (their bus and MIDI set-up, the LV2 and VST3 descriptions).
    VorlaneAudioProcessor processor;
    EXPECT_EQ (processor.getName(), JucePlugin_Name);
    EXPECT_EQ (processor.acceptsMidi(), JucePlugin_WantsMidiInput != 0);
    EXPECT_EQ (processor.producesMidi(), JucePlugin_ProducesMidiOutput != 0);
    EXPECT_EQ (processor.isMidiEffect(), JucePlugin_IsMidiEffect != 0);
    EXPECT_GT (processor.getTailLengthSeconds(), 0.0); // the ring of the defaults (host session tests)
    EXPECT_TRUE (std::isfinite (processor.getTailLengthSeconds()));

    EXPECT_EQ (processor.getNumPrograms(), 1);
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default"); // validators require a named program
    EXPECT_EQ (processor.getPresets().getCurrentPresetName(), "INIT");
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
