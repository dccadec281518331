#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>

#include "editor/EditorSize.h"

namespace vorlane::preferences
{
    /** The editor's size is stored under editorSize::widthKey and heightKey;
        beyond this a stored side is taken as damage, not a choice. */
    inline constexpr int maximumSide = 16384;

    /** The key of the editor's animations switch. */
    inline constexpr const char* animationsKey = "Animations_Enabled";

    /** The key of the editor's precise-controls switch. */
    inline constexpr const char* preciseControlsKey = "Precise_Controls";

    /** The options of the per-user preferences file. */
    juce::PropertiesFile::Options makeOptions();

    /** Where the file lives: the user application-data folder, then
        "Halvern_Audio", then "Vorlane.prefs" (on Linux ~/.config/Halvern_Audio). */
    juce::File getPreferencesFile();

    /** The per-user preferences file, in the framework's XML properties
        format (a "PROPERTIES" root with one "VALUE" per key), used with the
        options of makeOptions(): written after their delay and when the object
        is destroyed.

        It does the job of a juce::PropertiesFile, but the file's text comes from
        outside, so it is read through the XML gate, never by JUCE's own parser
        (which juce::PropertiesFile would also run on every value when saving).
        Values are kept as "name"/"val" pairs; entries holding anything else
        are dropped. */
    class PreferencesFile : public juce::PropertySet,
                            private juce::Timer
    {
    public:
        PreferencesFile (const juce::File& file, const juce::PropertiesFile::Options& fileOptions);
        ~PreferencesFile() override;

        const juce::File& getFile() const noexcept { return file; }

        /** Writes the file now; false if it could not be written. */
        bool save();
        /** Writes the file if anything changed since it was last written. */
        bool saveIfNeeded();
        bool needsToBeSaved() const;

    protected:
        void propertyChanged() override;

    private:
        void load();
        void timerCallback() override;

        const juce::File file;
        const int millisecondsBeforeSaving;
        const bool doNotSave;
        bool needsWriting = false;
    };

    /** Opens (and reads, if it exists) the preferences file. */
    std::unique_ptr<PreferencesFile> open();

    /** The stored editor size; the canvas's own (editorSize) without a file,
        and also when the stored values are not a usable window size (missing,
        not numbers, below the minimum width or absurdly large). */
    juce::Point<int> readEditorSize (const juce::PropertySet* file);
    void storeEditorSize (juce::PropertySet* file, juce::Point<int> size);

    /** The editor's animations switch; on without a file or a stored value. */
    bool readAnimationsEnabled (const juce::PropertySet* file);
    void storeAnimationsEnabled (juce::PropertySet* file, bool enabled);

    /** The precise-controls switch (readouts, typed values, fine drag,
        keyboard); off without a file or a stored value. */
    bool readPreciseControls (const juce::PropertySet* file);
    void storePreciseControls (juce::PropertySet* file, bool enabled);
}
