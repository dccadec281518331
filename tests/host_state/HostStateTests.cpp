// A host's view of the plug-in's state: what it stores in a project, what it
// gets back, and what MIDI it can drive the plug-in with.
#include <gtest/gtest.h>

#include "PluginHost.h"
#include "PrivateHome.h"

namespace
{

using vorlane::host::findParameter;

juce::File userHome() { return vorlane::test::privateHome ("vorlane-host-state-home"); }

juce::File programFolder()
{
    return vorlane::test::userDataFolder ("vorlane-host-state-home").getChildFile ("Halvern_Audio/Presets/Vorlane/MIDI");
}

std::unique_ptr<juce::AudioPluginInstance> load()
{
    userHome();
    juce::String error;
    auto instance = vorlane::host::loadPlugin (VORLANE_VST3_BUNDLE, 48000.0, 256, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

/** Runs one silent block with the given MIDI and lets the messages settle. */
void play (juce::AudioPluginInstance& plugin, juce::MidiBuffer midi = {})
{
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    plugin.processBlock (buffer, midi);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

/** What a host does with a saved project: the state of one instance,
    restored in a new one that then plays. Null if the plug-in did not load. */
std::unique_ptr<juce::AudioPluginInstance> reopenedFrom (juce::AudioPluginInstance& saved)
{
    juce::MemoryBlock project;
    saved.getStateInformation (project);

    auto reopened = load();
    if (reopened != nullptr)
    {
        reopened->setStateInformation (project.getData(), (int) project.getSize());
        play (*reopened);
    }
    return reopened;
}

/** The plug-in's own document inside the host's VST3 state. */
std::unique_ptr<juce::XmlElement> pluginDocument (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    return vorlane::host::pluginDocumentIn (hostState);
}


/** RMS of the last 50 ms of a 3 kHz tone played for 0.4 s (past the 0.1 s ramps). */
double toneLevelAfterRamps (juce::AudioPluginInstance& plugin)
{
    const double rate = 48000.0;
    juce::AudioBuffer<float> tone (2, (int) (0.4 * rate));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (c, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 3000.0 * i / rate));

    double seconds = 0.0;
    const auto out = vorlane::host::render (plugin, tone, 256, seconds);
    const int tail = (int) (0.05 * rate);
    return out.getRMSLevel (0, out.getNumSamples() - tail, tail);
}

double documentValue (const juce::XmlElement& document, const char* id)
{
    auto* param = document.getChildByAttribute ("id", id);
    return param != nullptr ? param->getDoubleAttribute ("value") : -12345.0;
}

TEST (HostedState, StateFromOneInstanceRestoresAnother)
{
    auto a = load();
    ASSERT_NE (a, nullptr);

    const std::pair<const char*, float> settings[] = {
        { "filter_cutoff", 1234 }, { "filter_resonance", 40 }, { "lfo_wave", 3 },
        { "lfo_synced_rate", 7 }, { "filter_post", 1 }, { "out_gain", -6 }, { "drive", 25 },
    };
    for (const auto& [id, value] : settings)
        ASSERT_TRUE (vorlane::host::setParameterPlain (*a, id, value)) << id;
    play (*a);

    // A map and a preset name, as a project saved with them would carry.
    auto document = pluginDocument (*a);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getStringAttribute ("Extended_Sync"), "1");
    EXPECT_EQ (document->getChildByName ("Preset_Name")->getStringAttribute ("Preset_Name"), "INIT");
    auto* map = document->getChildByName ("Vorlane_MIDI_MAP");
    ASSERT_NE (map, nullptr);
    map->createNewChildElement ("filter_cutoff")->setAttribute ("cc", 74);
    document->getChildByName ("Preset_Name")->setAttribute ("Preset_Name", "Hosted Sound");

    const auto edited = vorlane::host::vst3HostStateFor (*document);
    a->setStateInformation (edited.getData(), (int) edited.getSize());
    play (*a);

    // Saved from a, restored in b.
    auto b = reopenedFrom (*a);
    ASSERT_NE (b, nullptr);

    for (auto* p : a->getParameters())
    {
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
        if (hosted == nullptr || p->getName (64).startsWith ("MIDI CC"))
            continue;
        auto* other = findParameter (*b, hosted->getParameterID());
        ASSERT_NE (other, nullptr) << p->getName (64);
        EXPECT_EQ (other->getText (other->getValue(), 64), p->getText (p->getValue(), 64)) << p->getName (64);
    }

    auto restored = pluginDocument (*b);
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (documentValue (*restored, "filter_cutoff"), 1234.0);
    EXPECT_EQ (documentValue (*restored, "lfo_synced_rate"), 7.0); // not converted
    EXPECT_EQ (restored->getChildByName ("Preset_Name")->getStringAttribute ("Preset_Name"), "Hosted Sound");
    auto* restoredMap = restored->getChildByName ("Vorlane_MIDI_MAP");
    ASSERT_NE (restoredMap, nullptr);
    ASSERT_NE (restoredMap->getChildByName ("filter_cutoff"), nullptr);
    EXPECT_EQ (restoredMap->getChildByName ("filter_cutoff")->getIntAttribute ("cc"), 74);

    // With that map, the host's controller 74 moves the cutoff end to end.
    // (JUCE's host keeps its own copy of parameter values and does not update
    // it from the changes a plug-in reports while processing, so the test reads
    // the plug-in's document and listens to the result instead.)
    double level[2] = {};

    for (const int value : { 127, 0 })
    {
        SCOPED_TRACE (value);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, value), 0);
        play (*b, midi);

        EXPECT_EQ (documentValue (*pluginDocument (*b), "filter_cutoff"), value == 127 ? 11000.0 : 80.0);
        level[value == 127 ? 0 : 1] = toneLevelAfterRamps (*b);
    }

    EXPECT_GT (level[0], 0.1);
    EXPECT_LT (level[1], level[0] * 0.1); // a 3 kHz tone through an 80 Hz low-pass
}

TEST (HostedState, QualitySettingsTravelWithTheProjectAndFollowOfflineRendering)
{
    auto a = load();
    ASSERT_NE (a, nullptr);

    auto document = pluginDocument (*a);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getStringAttribute ("Quality_Playback"), "2");
    EXPECT_EQ (document->getStringAttribute ("Quality_Render"), "0");
    EXPECT_EQ (a->getLatencySamples(), 0);

    // 4x playing, 16x for bounces, as a project saved with them would carry.
    document->setAttribute ("Quality_Playback", 4);
    document->setAttribute ("Quality_Render", 16);
    const auto edited = vorlane::host::vst3HostStateFor (*document);
    a->setStateInformation (edited.getData(), (int) edited.getSize());
    play (*a);
    EXPECT_EQ (a->getLatencySamples(), 4); // the slower setting's, playing or rendering

    auto b = reopenedFrom (*a);
    ASSERT_NE (b, nullptr);
    auto restored = pluginDocument (*b);
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getStringAttribute ("Quality_Playback"), "4");
    EXPECT_EQ (restored->getStringAttribute ("Quality_Render"), "16");
    EXPECT_EQ (b->getLatencySamples(), 4);

    // The host renders offline: the render setting, the same latency.
    b->releaseResources();
    b->setNonRealtime (true);
    b->prepareToPlay (48000.0, 256);
    play (*b);
    EXPECT_EQ (b->getLatencySamples(), 4);

    b->releaseResources();
    b->setNonRealtime (false);
    b->prepareToPlay (48000.0, 256);
    play (*b);
    EXPECT_EQ (b->getLatencySamples(), 4);
}

TEST (HostedState, BypassTravelsWithTheProjectNotWithPresets)
{
    auto a = load();
    ASSERT_NE (a, nullptr);
    auto* bypass = a->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (pluginDocument (*a)->getStringAttribute ("Bypass"), "0");

    // Saved bypassed, the project reopens bypassed; saved on, it reopens on.
    for (const bool bypassed : { true, false })
    {
        SCOPED_TRACE (bypassed);
        bypass->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
        play (*a);
        auto b = reopenedFrom (*a);
        ASSERT_NE (b, nullptr);
        EXPECT_EQ (b->getBypassParameter()->getValue(), bypassed ? 1.0f : 0.0f);
    }

    // A document of an earlier version (no bypass) opens unbypassed, whatever
    // the instance was before.
    bypass->setValueNotifyingHost (1.0f);
    auto document = pluginDocument (*a);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getStringAttribute ("Bypass"), "1");
    document->removeAttribute ("Bypass");
    const auto older = vorlane::host::vst3HostStateFor (*document);
    a->setStateInformation (older.getData(), (int) older.getSize());
    play (*a);
    EXPECT_EQ (bypass->getValue(), 0.0f);
}

TEST (HostedState, LegacyProjectConvertsItsSyncedRate)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    auto document = pluginDocument (*plugin);
    ASSERT_NE (document, nullptr);
    document->removeAttribute ("Extended_Sync");
    document->getChildByAttribute ("id", "lfo_synced_rate")->setAttribute ("value", 5); // legacy "1/2"

    const auto state = vorlane::host::vst3HostStateFor (*document);
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    play (*plugin);

    auto* rate = findParameter (*plugin, "lfo_synced_rate");
    ASSERT_NE (rate, nullptr);
    EXPECT_EQ (rate->getText (rate->getValue(), 64), "1/2");
}

TEST (HostedState, ProgramChangeLoadsTheMatchingMidiFolderFile)
{
    userHome();
    programFolder().createDirectory();
    const std::pair<const char*, int> files[] = { { "1 Lead", 10 }, { "2 Pad", 20 }, { "10 Bass", 30 } };
    for (const auto& [name, drive] : files)
        ASSERT_TRUE (programFolder().getChildFile (juce::String (name) + ".vnpr")
                         .replaceWithText ("<Vorlane Extended_Sync=\"1\"><PARAM id=\"drive\" value=\""
                                           + juce::String (drive) + "\"/></Vorlane>"));

    auto plugin = load(); // the list is read when the plug-in is created
    ASSERT_NE (plugin, nullptr);

    for (const auto& [program, drive] : { std::pair<int, double> { 2, 30 }, { 0, 10 }, { 1, 20 }, { 3, 20 } })
    {
        SCOPED_TRACE (program);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::programChange (5, program), 0);
        play (*plugin, midi);

        auto document = pluginDocument (*plugin);
        ASSERT_NE (document, nullptr);
        EXPECT_EQ (documentValue (*document, "drive"), drive);
        EXPECT_EQ (document->getChildByName ("Preset_Name")->getStringAttribute ("Preset_Name"), "INIT");
    }
}

} // namespace
