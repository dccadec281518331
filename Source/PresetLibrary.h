#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "DocumentLimits.h"

namespace vorlane
{

/** Preset files: one sound per file, XML, in the user's presets folder. */
namespace presets
{
    inline constexpr const char* extension = ".vnpr";
    inline constexpr const char* wildcard = "*.vnpr";
    inline constexpr const char* defaultPresetName = "User_Default";
    inline constexpr const char* programFolderName = "MIDI";

    inline constexpr const char* invalidFileMessage = "Invalid preset file supplied, could not load preset.";
    inline constexpr const char* invalidDataMessage = "Invalid preset data supplied, failed to save preset.";
    inline constexpr const char* writeFailedMessage = "Could not write preset to file.";

}

/** The user's presets folder: <user application data>/Halvern_Audio/Presets/Vorlane.
    Worked out once per process, on first use. */
const juce::File& getPresetsFolder();

/** The "MIDI" subfolder whose files are chosen by program change. */
juce::File getProgramChangeFolder();

/** The default preset, "User_Default.vnpr" in the presets folder. */
juce::File getDefaultPresetFile();

/** Names (file names without extension) of the presets folder's preset files,
    hidden ones included, subfolders not searched, in natural order. */
juce::StringArray getPresetNames();

/** Makes the file's document the container's state (plain assignment: the undo
    history stays, the root tag is not tested; see prepareDocument). Touches neither the version
    marker nor the current preset name. */
juce::Result loadPresetFile (const juce::File& file, juce::AudioProcessorValueTreeState& parameters);
/** loadPresetFile for a preset's text (an embedded factory preset). */
juce::Result loadPresetText (const juce::String& text, juce::AudioProcessorValueTreeState& parameters);

/** Writes the tree as a preset file. Everything this version writes holds
    extended synced-rate indices, so the written root always carries
    Extended_Sync="1" (the tree itself is not changed). */
juce::Result savePresetFile (const juce::ValueTree& state, const juce::File& file);

} // namespace vorlane
