#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Preferences.h"
#include "PresetLibrary.h"
#include "StateDocument.h"

namespace vorlane
{

/** The preset library as the preset bar, the configuration menu and the
    start-up see it: the user's presets folder, the factory bank installed
    into it, the start-up preset, previous/next, saving, and the name of the
    preset in use (guarded by the document's lock). */
class PresetManager
{
public:
    explicit PresetManager (StateDocument& document);

    /** The presets folder and its program-change subfolder (with missing
        parents); a failure leaves the library empty. */
    static void createFolders();

    /** Installs the factory bank where the preferences say it is missing or older. */
    static void installFactoryBank (preferences::PreferencesFile* preferences);

    /** The user's default preset if there is one, else the named preset if it
        exists, else nothing. Runs while nothing else can see the processor. */
    void loadStartupPreset (const juce::String& fallbackName);
    /** The factory preset of this name as the plug-in embeds it, whatever the
        presets folder holds; nothing if there is none. Runs while nothing else
        can see the processor. */
    void loadEmbeddedFactoryPreset (const juce::String& name);
    void loadPresetByIndex (const juce::StringArray& names, int index);
    /** Step through the presets folder, wrapping round at both ends. */
    void selectPreviousPreset() { selectAdjacentPreset (-1); }
    void selectNextPreset() { selectAdjacentPreset (1); }
    /** Loads a preset or program file as the sound in use, under its name. */
    void loadFileAsCurrent (const juce::File& file, const juce::String& name);

    /** Saves the current parameter state as a preset file. */
    juce::Result saveCurrentStateAsPreset (const juce::File& file);
    void saveCurrentStateAsDefault();
    static void revealPresetsFolder();

    juce::String getCurrentPresetName() const;
    void setCurrentPresetName (const juce::String& name);

private:
    void selectAdjacentPreset (int step);

    StateDocument& document;
    juce::String currentPresetName { "INIT" };

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};

} // namespace vorlane
