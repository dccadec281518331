#pragma once

// Every path by which an outside document reaches the plug-in's state, each
// with the size limit of its kind: for the worst-shape benchmark and the
// linear-cost tests. The caller points HOME and XDG_CONFIG_HOME at a private
// folder first; the readers write their files into the user folders there.
#include "PluginProcessor.h"
#include "Preferences.h"
#include "hlvnlib/CCMapperUIManager.h"
#include "hlvnlib/XmlGate.h"

#include <functional>
#include <string>
#include <vector>

namespace vorlane::test
{

struct DocumentReader
{
    const char* name;
    std::size_t limit;
    int elementLimit, nameLimit;
    /** The root element, and the entry a distinct-entries document repeats
        ("#" is its number) inside `parent` (if any), as this reader's real
        documents hold them. */
    std::string root, entry, parent;
    /** Puts the document where the reader finds it (a file, a state block) and
        returns the read through the plug-in's own path. */
    std::function<std::function<void()> (const std::string&)> prepare;
};

/** The host state block for a document text, framed as the plug-in frames it. */
inline juce::MemoryBlock hostStateBlock (const std::string& text)
{
    juce::MemoryBlock block;
    block.append ("VC2!", 4);
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.size());
    block.append (&length, 4);
    block.append (text.data(), text.size());
    block.append ("", 1);
    return block;
}

inline void writeDocument (const juce::File& file, const std::string& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (text.data(), text.size());
}

/** The readers, acting on `p` (prepared to play here, for the program-change path). */
inline std::vector<DocumentReader> documentReaders (VorlaneAudioProcessor& p)
{
    p.prepareToPlay (48000.0, 256);

    const std::string paramEntry = "<PARAM id=\"k#\" value=\"1\"/>";
    constexpr int anyCount = std::numeric_limits<int>::max();
    constexpr int allNames = hlvnlib::XmlGate::defaultMaxNames;

    const auto fileReader = [] (const juce::File& file, std::function<void()> read)
    {
        return [file, read] (const std::string& text)
        {
            writeDocument (file, text);
            return read;
        };
    };

    const auto presetFile = vorlane::getPresetsFolder().getChildFile ("Worst.vnpr");
    const auto programFile = vorlane::getProgramChangeFolder().getChildFile ("1 Worst.vnpr");
    const auto mapFile = vorlane::getPresetsFolder().getChildFile ("worst.mpcc");
    const auto preferencesFile = vorlane::preferences::getPreferencesFile().getSiblingFile ("Worst.prefs");

    return {
        { "host state", documentLimits::stateBytes, anyCount, allNames, "Vorlane", "<drive cc=\"#\"/>", "Vorlane_MIDI_MAP",
          [&p] (const std::string& text) -> std::function<void()>
          {
              return [&p, block = hostStateBlock (text)] { p.setStateInformation (block.getData(), (int) block.getSize()); };
          } },
        { "preset file", documentLimits::stateBytes, anyCount, allNames, "Vorlane", paramEntry, {},
          fileReader (presetFile, [&p]
                      {
                          const auto names = vorlane::getPresetNames();
                          p.getPresets().loadPresetByIndex (names, names.indexOf ("Worst"));
                      }) },
        { "program change (audio thread)", documentLimits::programChangeBytes, documentLimits::programChangeElements,
          documentLimits::programChangeNames,
          "Vorlane", paramEntry, {},
          fileReader (programFile, [&p, name = programFile.getFileName()]
                      {
                          p.getProgramChanges().setProgramList ({ name });
                          juce::AudioBuffer<float> audio (2, 256);
                          audio.clear();
                          juce::MidiBuffer midi;
                          midi.addEvent (juce::MidiMessage::programChange (1, 0), 0);
                          p.processBlock (audio, midi);
                      }) },
        { "map file", hlvnlib::CCMapper::maxMapFileBytes, anyCount, allNames, "Vorlane_MIDI_MAP", "<drive cc=\"#\"/>", {},
          fileReader (mapFile, [&p, mapFile] { hlvnlib::loadMapFromFile (p.getCCMapper(), mapFile); }) },
        { "preferences", documentLimits::preferencesBytes, anyCount, allNames, "PROPERTIES", "<VALUE name=\"k#\" val=\"\"/>", {},
          fileReader (preferencesFile, [preferencesFile, options = vorlane::preferences::makeOptions()]
                      { vorlane::preferences::PreferencesFile file (preferencesFile, options); }) },
    };
}

} // namespace vorlane::test
