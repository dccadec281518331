#pragma once

#include <gtest/gtest.h>

#include "PluginProcessor.h"
#include "PrivateHome.h"
#include "TestHelpers.h"

namespace vorlane::test
{

/** Points HOME and XDG_CONFIG_HOME at a private folder (on Windows: checks
    the profile is a throwaway one) before anything asks
    for the user folders (the presets folder is worked out once per process),
    and empties the user's Halvern_Audio folder before each test, so tests see
    real but fresh folders whether ctest runs them one per process or the
    binary runs them all. */
class UserFolders : public ::testing::Test
{
public:
    static juce::File home() { return privateHome ("vorlane-state-home"); }

    static juce::File makerFolder() { return userDataFolder ("vorlane-state-home").getChildFile ("Halvern_Audio"); }
    static juce::File presetsFolder() { return makerFolder().getChildFile ("Presets/Vorlane"); }
    static juce::File programFolder() { return presetsFolder().getChildFile ("MIDI"); }
    static juce::File preferencesFile() { return makerFolder().getChildFile ("Vorlane.prefs"); }

protected:
    // In the constructor, not SetUp: fixtures may hold processors as members.
    UserFolders()
    {
        makerFolder().deleteRecursively();
        presetsFolder().createDirectory();
        programFolder().createDirectory();
        withoutFactoryBank (makerFolder().getParentDirectory());
    }

    void TearDown() override { makerFolder().deleteRecursively(); }
};

/** The real value of a parameter of a processor. */
inline float plain (VorlaneAudioProcessor& p, const juce::String& id)
{
    auto* param = p.getTreeState().getParameter (id);
    return param->convertFrom0to1 (param->getValue());
}

/** A preset document as this program writes it, with the given values over the
    defaults; marker: the Extended_Sync attribute, or none when empty. */
inline juce::String presetXml (std::initializer_list<std::pair<const char*, float>> values,
                               const juce::String& marker = "1")
{
    juce::XmlElement root ("Vorlane");
    if (marker.isNotEmpty())
        root.setAttribute ("Extended_Sync", marker);

    for (const auto& [id, value] : values)
    {
        auto* param = root.createNewChildElement ("PARAM");
        param->setAttribute ("id", id);
        param->setAttribute ("value", value);
    }

    return root.toString();
}

inline void writePreset (const juce::File& file, std::initializer_list<std::pair<const char*, float>> values,
                         const juce::String& marker = "1")
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (presetXml (values, marker)));
}

/** Frames an XML text as a host state block. */
inline juce::MemoryBlock stateBlock (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
    return block;
}

/** Decodes a state block the processor wrote. */
inline std::unique_ptr<juce::XmlElement> decode (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

inline juce::MidiBuffer midi (std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer buffer;
    for (const auto& m : messages)
        buffer.addEvent (m, 0);
    return buffer;
}

/** Runs one block through the processor with the given MIDI. */
inline void runBlock (VorlaneAudioProcessor& p, juce::MidiBuffer events, int samples = 64)
{
    auto audio = constantBlock (samples, 0.0f);
    p.processBlock (audio, events);
}

} // namespace vorlane::test
