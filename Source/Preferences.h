#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

namespace vorlane::preferences
{
    inline constexpr const char* animationsKey = "Animations_Enabled";
    inline constexpr const char* widthKey = "editor_width";
    inline constexpr const char* heightKey = "editor_height";
    inline constexpr int defaultWidth = 700;
    inline constexpr int defaultHeight = 400;
    inline constexpr int minimumWidth = 87;
    /** Beyond this a stored size is taken as damage, not a choice. */
    inline constexpr int maximumSide = 16384;

    /** The options of the per-user preferences file. */
    juce::PropertiesFile::Options makeOptions();

    /** Where the file lives: the user application-data folder, then
        "Halvern_Audio", then "Vorlane.prefs" (on Linux ~/.config/Halvern_Audio). */
    juce::File getPreferencesFile();

    /** Opens (and reads, if it exists) the preferences file. */
    std::unique_ptr<juce::PropertiesFile> open();

    /** The stored editor size; 700 by 400 without a file, and also when the
        stored values are not a usable window size (missing, not numbers,
        below the minimum width or absurdly large). */
    juce::Point<int> readEditorSize (const juce::PropertiesFile* file);
}
