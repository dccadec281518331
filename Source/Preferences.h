#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>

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

    /** The per-user preferences: a juce::PropertiesFile whose file is read
        through the XML gate rather than JUCE's own parser, since its text comes
        from outside. Values are kept as "name"/"val" pairs; entries that hold
        anything else are dropped. Saving follows the options: the framework's
        XML properties format, written after the options' delay and when the
        object is destroyed. */
    class PreferencesFile : public juce::PropertiesFile
    {
    public:
        PreferencesFile (const juce::File& file, const juce::PropertiesFile::Options& fileOptions);
        ~PreferencesFile() override;

        const juce::File& getFile() const noexcept { return file; }

        /** Writes the file now. */
        bool save();
        bool saveIfNeeded();

    protected:
        void propertyChanged() override;

    private:
        void load();

        struct SaveTimer : juce::Timer
        {
            explicit SaveTimer (PreferencesFile& o) : owner (o) {}
            void timerCallback() override { owner.saveIfNeeded(); }
            PreferencesFile& owner;
        };

        const juce::File file;
        const int millisecondsBeforeSaving;
        const bool doNotSave;
        SaveTimer saveTimer { *this };
    };

    /** Opens (and reads, if it exists) the preferences file. */
    std::unique_ptr<PreferencesFile> open();

    /** The stored editor size; 700 by 400 without a file, and also when the
        stored values are not a usable window size (missing, not numbers,
        below the minimum width or absurdly large). */
    juce::Point<int> readEditorSize (const juce::PropertiesFile* file);
}
