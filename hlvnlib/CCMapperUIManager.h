#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "CCMapper.h"

namespace hlvnlib
{

/** File extension of MIDI map files, without the dot. */
inline constexpr const char* midiMapExtension = "mpcc";

/** Writes the mapper's map to a file as XML text. Returns whether the write succeeded. */
bool saveMapToFile (const CCMapper& mapper, const juce::File& file);

/** Reads a map file into the mapper. A file that is not XML, or whose root is
    not a MIDI map, leaves the map as it was and returns false. */
bool loadMapFromFile (CCMapper& mapper, const juce::File& file);

/** Carries out the CC-menu requests of every MIDITarget it listens to, and
    offers the map-file dialogs. */
class CCMapperUIManager : public juce::ChangeListener
{
public:
    explicit CCMapperUIManager (CCMapper& mapper);
    ~CCMapperUIManager() override;

    /** Handles one pending request of the source: assign first, else clear. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Asks for a file and saves the map into it. */
    void saveMapWithDialog();

    /** Asks for a file and loads the map from it. */
    void loadMapWithDialog();

private:
    CCMapper* mapper;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CCMapperUIManager)
};

} // namespace hlvnlib
