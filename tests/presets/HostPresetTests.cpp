// The factory bank in the host's own preset browser: each VST3 preset file,
// loaded by JUCE's VST3 hosting as a host loads one, gives the parameters the
// same preset gives when the plug-in loads it itself.
#include <gtest/gtest.h>

#include <map>

#include "PluginHost.h"
#include "PrivateHome.h"

namespace
{

constexpr double rate = 48000.0;

std::unique_ptr<juce::AudioPluginInstance> loadVst3()
{
    juce::String error;
    auto plugin = vorlane::host::loadPlugin (VORLANE_VST3_BUNDLE, rate, 256, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

void play (juce::AudioPluginInstance& plugin, juce::MidiBuffer midi = {})
{
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    plugin.processBlock (buffer, midi);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

/** Loads a .vstpreset file as a VST3 host does (JUCE's hosting: the VST3
    SDK's PresetFile::loadPreset, which also checks the plug-in's class ID). */
bool loadVst3Preset (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& file)
{
    struct Loader : juce::ExtensionsVisitor
    {
        explicit Loader (const juce::MemoryBlock& d) : data (d) {}
        void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (data); }
        const juce::MemoryBlock& data;
        bool loaded = false;
    } loader (file);

    plugin.getExtensions (loader);
    return loader.loaded;
}

/** The parameter values in the document the host saves (what a host's
    own parameter list follows a moment later). */
std::map<juce::String, juce::String> parameterValues (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    std::map<juce::String, juce::String> values;
    if (const auto document = vorlane::host::pluginDocumentIn (state))
        for (const auto* param : document->getChildWithTagNameIterator ("PARAM"))
            values[param->getStringAttribute ("id")] = param->getStringAttribute ("value");
    return values;
}

TEST (HostPresets, EachVst3PresetLoadsAsThePluginLoadsTheSamePreset)
{
    // The plug-in's own load: the preset as the only file of the program
    // change folder, selected with program change 0.
    const auto programs = vorlane::test::userDataFolder ("vorlane-host-presets-home").getChildFile ("Halvern_Audio/Presets/Vorlane/MIDI");
    const auto resources = juce::File (VORLANE_RESOURCES_DIR).getChildFile ("presets");
    const auto files = resources.getChildFile ("vst3").findChildFiles (juce::File::findFiles, false, "*.vstpreset");
    EXPECT_EQ (files.size(), resources.findChildFiles (juce::File::findFiles, false, "*.vnpr").size());

    for (const auto& file : files)
    {
        const auto name = file.getFileNameWithoutExtension();
        SCOPED_TRACE (name.toStdString());

        ASSERT_TRUE (programs.deleteRecursively() && programs.createDirectory());
        ASSERT_TRUE (resources.getChildFile (name + ".vnpr").copyFileTo (programs.getChildFile (name + ".vnpr")));
        auto own = loadVst3();
        ASSERT_NE (own, nullptr);
        juce::MidiBuffer change;
        change.addEvent (juce::MidiMessage::programChange (1, 0), 0);
        play (*own, change);
        play (*own);

        // The host's load, into an instance playing 4x with 16x for bounces.
        auto hosted = loadVst3();
        ASSERT_NE (hosted, nullptr);
        juce::MemoryBlock state;
        hosted->getStateInformation (state);
        auto document = vorlane::host::pluginDocumentIn (state);
        ASSERT_NE (document, nullptr);
        document->setAttribute ("Quality_Playback", 4);
        document->setAttribute ("Quality_Render", 16);
        const auto quality = vorlane::host::vst3HostStateFor (*document);
        hosted->setStateInformation (quality.getData(), (int) quality.getSize());

        juce::MemoryBlock preset;
        ASSERT_TRUE (file.loadFileAsData (preset));
        ASSERT_TRUE (loadVst3Preset (*hosted, preset));
        play (*hosted);

        EXPECT_EQ (parameterValues (*hosted), parameterValues (*own));
        EXPECT_EQ (parameterValues (*own).size(), 21u);

        // The name shows; the instance's quality settings stay.
        hosted->getStateInformation (state);
        document = vorlane::host::pluginDocumentIn (state);
        ASSERT_NE (document, nullptr);
        EXPECT_EQ (document->getChildByName ("Preset_Name")->getStringAttribute ("Preset_Name"), name);
        EXPECT_EQ (document->getIntAttribute ("Quality_Playback"), 4);
        EXPECT_EQ (document->getIntAttribute ("Quality_Render"), 16);
    }
}

} // namespace
