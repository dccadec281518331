#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <map>
#include <memory>
#include <optional>
#include <set>

namespace vorlane::preferences
{
    /** The keys of the editor window's last size. */
    inline constexpr const char* editorWidthKey = "editor_width";
    inline constexpr const char* editorHeightKey = "editor_height";

    /** Beyond this a stored side of the editor is taken as damage, not a choice. */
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
        are dropped.

        Other processes (another host, or a plug-in format of its own) use the
        same file, so a save never writes this object's memory over it: under
        an inter-process lock it reads the file again, changes only the keys set
        or removed through this object since its last save, and writes the
        result, which then also becomes this object's view of the file. */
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

        /** How long a save waits for another process's save to end; after
            that it writes all the same (its own keys matter more than the
            small chance of crossing a save that hangs). */
        static constexpr int lockTimeoutMilliseconds = 2000;

    protected:
        void propertyChanged() override;

    private:
        using Values = std::map<juce::String, juce::String>;

        /** The file's values; nothing when it is missing or not a preferences file. */
        std::optional<Values> read() const;
        Values current();
        void noteChangedKeys();
        void timerCallback() override;

        const juce::File file;
        const int millisecondsBeforeSaving;
        const bool doNotSave;
        juce::InterProcessLock processLock;
        bool needsWriting = false;

        // The values as last read, written or changed, to tell which keys a
        // change touched; and the keys changed since the last save.
        Values known;
        std::set<juce::String> changedKeys;
    };

    /** Opens (and reads, if it exists) the preferences file: an object of its
        own, as another process would have. */
    std::unique_ptr<PreferencesFile> open();

    /** The process's preferences, shared by every instance (opened by the
        first, saved and closed when the last lets go): a change in one
        instance is seen by the next editor of any other. */
    std::shared_ptr<PreferencesFile> shared();

    /** The stored editor size, a missing side taken from the canvas's own
        size; the canvas's size without a file, and also when the stored values
        are not a usable window size (not numbers, narrower than minimumWidth
        or absurdly large). */
    juce::Point<int> readEditorSize (const juce::PropertySet* file, juce::Point<int> canvas, int minimumWidth);
    void storeEditorSize (juce::PropertySet* file, juce::Point<int> size);

    /** The editor's animations switch; on without a file or a stored value. */
    bool readAnimationsEnabled (const juce::PropertySet* file);
    void storeAnimationsEnabled (juce::PropertySet* file, bool enabled);

    /** The precise-controls switch (readouts, typed values, fine drag,
        keyboard); off without a file or a stored value. */
    bool readPreciseControls (const juce::PropertySet* file);
    void storePreciseControls (juce::PropertySet* file, bool enabled);
}
