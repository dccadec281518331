/*
 * Checks the preset folder from listing and start-up choice to stepping, loading and saving. Tests
 * put files in the folder, let a processor load them, and compare the current name and the
 * parameter values separately, since the two can part: an unreadable file gives its name but no
 * sound. Files that matter at start-up must be written before the processor is built, because its
 * constructor picks one. A preset written with an empty marker counts as a legacy file, and its
 * synced rate is converted on loading, whichever way it is loaded.
 */
#include "StateTestSupport.h"

using vorlane::VorlaneAudioProcessor;

namespace
{

using namespace vorlane::test;

struct PresetLibrary : UserFolders
{
    // Takes the name without its extension, which is also how the preset list and the current name
    // show it: "A.B" means the file A.B.vnpr.
    static juce::File preset (const juce::String& name) { return presetsFolder().getChildFile (name + ".vnpr"); }
};

TEST_F (PresetLibrary, FoldersLiveInTheUserApplicationDataFolder)
{
    // Removed first, so the folders found below must have been made since, as the processor was
    // built or by the calls after it.
    makerFolder().deleteRecursively();
    VorlaneAudioProcessor p;

    EXPECT_EQ (vorlane::getPresetsFolder(), presetsFolder());
    EXPECT_TRUE (presetsFolder().isDirectory());
    EXPECT_TRUE (programFolder().isDirectory());
    EXPECT_EQ (vorlane::getDefaultPresetFile(), preset ("User_Default"));
}

TEST_F (PresetLibrary, EmptyFolderStartsAtInitAndStepsNowhere)
{
    VorlaneAudioProcessor p;
    // Away from the default of 0, so a step that loaded or reset something would show in the last
    // check.
    setPlain (p, "drive", 30.0f);

    EXPECT_TRUE (vorlane::getPresetNames().isEmpty());
    EXPECT_EQ (p.getPresets().getCurrentPresetName(), "INIT");
    p.getPresets().selectNextPreset();
    p.getPresets().selectPreviousPreset();
    EXPECT_EQ (p.getPresets().getCurrentPresetName(), "INIT");
    EXPECT_EQ (plain (p, "drive"), 30.0f);
}

TEST_F (PresetLibrary, StartUpPrefersTheDefaultThenTypical)
{
    writePreset (preset ("Typical"), { { "drive", 25 } });
    {
        VorlaneAudioProcessor p;
        EXPECT_EQ (p.getPresets().getCurrentPresetName(), "Typical");
        EXPECT_EQ (plain (p, "drive"), 25.0f);

        setPlain (p, "drive", 60.0f);
        // Writes User_Default but leaves the current name alone. The next instance then finds both
        // files and must take 60 from the default, not 25 from Typical.
        p.getPresets().saveCurrentStateAsDefault();
        EXPECT_EQ (p.getPresets().getCurrentPresetName(), "Typical");
    }

    VorlaneAudioProcessor next;
    EXPECT_EQ (next.getPresets().getCurrentPresetName(), "User_Default");
    EXPECT_EQ (plain (next, "drive"), 60.0f);
}

TEST_F (PresetLibrary, StartUpWithAnUnreadableDefaultStillNamesIt)
{
    ASSERT_TRUE (preset ("User_Default").replaceWithText ("not xml"));
    writePreset (preset ("Typical"), { { "drive", 25 } });

    // The broken default is not passed over in favour of Typical: drive stays at 0 instead of
    // becoming 25.
    VorlaneAudioProcessor p;
    EXPECT_EQ (p.getPresets().getCurrentPresetName(), "User_Default");
    EXPECT_EQ (plain (p, "drive"), 0.0f);
}

TEST_F (PresetLibrary, ListingIsNaturalFlatAndIncludesHiddenFiles)
{
    for (auto name : { "Pad 10", "pad 2", "Bass", ".Hidden", "A.B" })
        writePreset (preset (name), {});

    // These three must stay off the list: a file with another extension, a preset in the program
    // folder, and a directory whose name looks like a preset's.
    ASSERT_TRUE (presetsFolder().getChildFile ("notes.txt").replaceWithText ("x"));
    writePreset (programFolder().getChildFile ("Program.vnpr"), {});
    presetsFolder().getChildFile ("Folder.vnpr").createDirectory();

    // Case is ignored and digits compare as numbers, so "pad 2" precedes "Pad 10"; a plain
    // character comparison would put the capital P and the digit 1 first.
    EXPECT_EQ (vorlane::getPresetNames(), juce::StringArray ({ ".Hidden", "A.B", "Bass", "pad 2", "Pad 10" }));
}

TEST_F (PresetLibrary, LoadingByPositionSetsValuesAndName)
{
    writePreset (preset ("A.B"), { { "drive", 11 } });
    writePreset (preset ("Other"), { { "drive", 22 } });

    VorlaneAudioProcessor p;
    const auto names = vorlane::getPresetNames();
    // The index refers to the list handed in, not to a fresh look at the folder. Sorted, "A.B" is
    // at 0 and "Other" at 1.
    p.getPresets().loadPresetByIndex (names, 0);
    EXPECT_EQ (p.getPresets().getCurrentPresetName(), "A.B");
    EXPECT_EQ (plain (p, "drive"), 11.0f);

    p.getPresets().loadPresetByIndex (names, 5); // outside the list: the empty name, nothing loads
    EXPECT_EQ (p.getPresets().getCurrentPresetName(), "");
    EXPECT_EQ (plain (p, "drive"), 11.0f);
}

TEST_F (PresetLibrary, PreviousAndNextWrapAround)
{
    struct Case
    {
        std::vector<const char*> presets;
        const char* current;
        const char* previous;
        const char* next;
    };

    // Stepping wraps at both ends: from "Pad" next gives "Bass", from "Bass" previous gives "Pad".
    // A current name that is not in the folder gives no starting point, so both steps leave it as
    // it is.
    const Case cases[] = {
        { { "Bass", "Lead", "Pad" }, "Lead", "Bass", "Pad" },
        { { "Bass", "Lead", "Pad" }, "Pad", "Lead", "Bass" },
        { { "Bass", "Lead", "Pad" }, "Bass", "Pad", "Lead" },
        { { "Solo" }, "Solo", "Solo", "Solo" },
        { { "Bass", "Lead" }, "INIT", "INIT", "INIT" },
        { { "Bass", "Lead" }, "Deleted", "Deleted", "Deleted" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.current) + " of " + juce::String ((int) c.presets.size()));
        // Without this, files from earlier rows would join the list and change the neighbours.
        presetsFolder().deleteRecursively();
        int i = 0;
        for (auto* name : c.presets)
            writePreset (preset (name), { { "drive", (float) ++i } });

        VorlaneAudioProcessor p;
        p.getPresets().setCurrentPresetName (c.current);
        p.getPresets().selectPreviousPreset();
        EXPECT_EQ (p.getPresets().getCurrentPresetName(), c.previous);

        // The step back has moved the current name, so the starting point is set again.
        p.getPresets().setCurrentPresetName (c.current);
        p.getPresets().selectNextPreset();
        EXPECT_EQ (p.getPresets().getCurrentPresetName(), c.next);

        // Files carry drive 1, 2, 3 in the order of the row: for next "Pad" the index is 2 and
        // drive must be 3. "INIT" and "Deleted" give index -1, where nothing was loaded and drive
        // is still 0.
        const int index = juce::StringArray (c.presets.data(), (int) c.presets.size()).indexOf (c.next);
        EXPECT_EQ (plain (p, "drive"), index >= 0 ? (float) index + 1 : 0.0f);
    }
}

TEST_F (PresetLibrary, UnreadablePresetKeepsTheSoundButShowsTheName)
{
    VorlaneAudioProcessor p;
    setPlain (p, "drive", 30.0f);
    // Would turn into 8 if the legacy conversion ran although the file could not be read.
    setPlain (p, "lfo_synced_rate", 5.0f);

    ASSERT_TRUE (preset ("Broken").replaceWithText ("<Vorlane><PARAM id="));
    p.getPresets().loadPresetByIndex (vorlane::getPresetNames(), 0);

    EXPECT_EQ (p.getPresets().getCurrentPresetName(), "Broken");
    EXPECT_EQ (plain (p, "drive"), 30.0f);
    EXPECT_EQ (plain (p, "lfo_synced_rate"), 5.0f);
    EXPECT_FALSE (p.getTreeState().state.hasProperty ("Extended_Sync"));
}

TEST_F (PresetLibrary, LegacyPresetsConvertAndEverySavedPresetIsMarked)
{
    writePreset (preset ("Old"), { { "lfo_synced_rate", 5 } }, {}); // "1/2" in the legacy list

    VorlaneAudioProcessor p;
    p.getPresets().loadPresetByIndex ({ "Old" }, 0);
    EXPECT_EQ (plain (p, "lfo_synced_rate"), 8.0f); // "1/2" in the extended list

    // Saved at once, before any host save put the marker on the live tree.
    ASSERT_TRUE (p.getPresets().saveCurrentStateAsPreset (preset ("Resaved")).wasOk());
    auto xml = juce::parseXML (preset ("Resaved"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("Extended_Sync"), "1");

    // A second processor reads the file back: the stored 8 is marked as extended and must not be
    // converted again.
    VorlaneAudioProcessor q;
    q.getPresets().loadPresetByIndex ({ "Resaved" }, 0);
    EXPECT_EQ (plain (q, "lfo_synced_rate"), 8.0f);
}

TEST_F (PresetLibrary, PresetSavedBeforeAnyHostSaveKeepsItsRate)
{
    VorlaneAudioProcessor p;
    setPlain (p, "lfo_synced_rate", 5.0f); // "1 BAR"
    // The copy carries no marker, so savePresetFile() has to add it to what it writes. In an
    // unmarked file the 5 would be taken for a legacy index and come back as 8.
    ASSERT_TRUE (vorlane::savePresetFile (p.getTreeState().copyState(), preset ("Bar")).wasOk());
    EXPECT_FALSE (p.getTreeState().state.hasProperty ("Extended_Sync")); // the live tree is left alone

    VorlaneAudioProcessor q;
    q.getPresets().loadPresetByIndex ({ "Bar" }, 0);
    EXPECT_EQ (plain (q, "lfo_synced_rate"), 5.0f); // not read back as "1/2"
}

TEST_F (PresetLibrary, StartUpConvertsLegacyFilesToo)
{
    // Typical is loaded while the constructor runs, so the conversion must work there too, not
    // just in loadPresetByIndex().
    writePreset (preset ("Typical"), { { "lfo_synced_rate", 5 } }, {});
    VorlaneAudioProcessor p;
    EXPECT_EQ (plain (p, "lfo_synced_rate"), 8.0f);
}

TEST_F (PresetLibrary, FileWritesInTheDefaultTextFormat)
{
    VorlaneAudioProcessor p;
    ASSERT_TRUE (vorlane::savePresetFile (p.getTreeState().copyState(), preset ("Text")).wasOk());
    const auto text = preset ("Text").loadFileAsString();
    // Compared as exact text, with its line endings and the blank line, because a change of format
    // would go unnoticed if the file were parsed.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Vorlane"));
    EXPECT_TRUE (text.contains ("\r\n  <PARAM"));
    // The controller map and the preset name belong to the host's document; a preset holds
    // neither.
    EXPECT_FALSE (text.contains ("Vorlane_MIDI_MAP"));
    EXPECT_FALSE (text.contains ("Preset_Name"));
}

TEST_F (PresetLibrary, BadPresetFilesFailAndChangeNothing)
{
    const auto dir = presetsFolder().getChildFile ("Bad");
    dir.createDirectory();

    juce::MemoryBlock binary;
    // Takes the first byte of i in memory; on a little-endian machine that gives 0 to 255, sixteen
    // times over.
    for (int i = 0; i < 4096; ++i)
        binary.append (&i, 1);

    juce::String deep;
    // Opened 20000 times and not closed once. A parser that recursed freely here could run out of
    // stack.
    for (int i = 0; i < 20000; ++i) deep << "<a>";

    const std::pair<const char*, std::function<juce::File()>> cases[] = {
        { "missing", [&] { return dir.getChildFile ("nothing.vnpr"); } },
        { "a directory", [&] { return dir; } },
        { "empty", [&] { auto f = dir.getChildFile ("empty.vnpr"); f.create(); return f; } },
        { "binary", [&] { auto f = dir.getChildFile ("bin.vnpr"); f.replaceWithData (binary.getData(), binary.getSize()); return f; } },
        { "not XML", [&] { auto f = dir.getChildFile ("text.vnpr"); f.replaceWithText ("hello"); return f; } },
        { "nested far too deep", [&] { auto f = dir.getChildFile ("deep.vnpr"); f.replaceWithText (deep); return f; } },
    };

    // One processor serves the whole table, so a value moved by one bad file would also show in
    // the rows after it.
    VorlaneAudioProcessor p;
    setPlain (p, "drive", 30.0f);

    for (const auto& [name, makeFile] : cases)
    {
        SCOPED_TRACE (name);
        const auto result = vorlane::loadPresetFile (makeFile(), p.getTreeState());
        EXPECT_TRUE (result.failed());
        EXPECT_EQ (result.getErrorMessage(), "Invalid preset file supplied, could not load preset.");
        EXPECT_EQ (plain (p, "drive"), 30.0f);
    }

    // A map file is XML: it loads, but names no parameter, so nothing moves.
    const auto mapFile = dir.getChildFile ("map.mpcc");
    mapFile.replaceWithText ("<Vorlane_MIDI_MAP><drive cc=\"3\"/></Vorlane_MIDI_MAP>");
    EXPECT_TRUE (vorlane::loadPresetFile (mapFile, p.getTreeState()).wasOk());
    EXPECT_EQ (plain (p, "drive"), 30.0f);
}

TEST_F (PresetLibrary, SavingReportsItsFailures)
{
    VorlaneAudioProcessor p;

    // A default-made tree is invalid. It gets a message of its own, so the caller can tell missing
    // data from a failed write.
    EXPECT_EQ (vorlane::savePresetFile ({}, preset ("Invalid")).getErrorMessage(),
               "Invalid preset data supplied, failed to save preset.");

    // A place the user may not write to.
#if JUCE_WINDOWS
    // A folder's read-only attribute stops nothing on Windows; a read-only
    // file in the way (a preset copied from a read-only medium) does.
    const auto locked = presetsFolder().getChildFile ("Locked.vnpr");
    ASSERT_TRUE (locked.replaceWithText ("<Vorlane/>"));
    locked.setReadOnly (true);
    const auto result = vorlane::savePresetFile (p.getTreeState().copyState(), locked);
    // Lifted again so that the file can be read and removed as usual; the result has been taken
    // already.
    locked.setReadOnly (false);
    EXPECT_EQ (result.getErrorMessage(), "Could not write preset to file.");
    // A failed save must leave the old file whole, not emptied or half written.
    EXPECT_EQ (locked.loadFileAsString(), "<Vorlane/>");
#else
    const auto readOnly = presetsFolder().getChildFile ("Locked");
    readOnly.createDirectory();
    readOnly.setReadOnly (true);
    const auto result = vorlane::savePresetFile (p.getTreeState().copyState(), readOnly.getChildFile ("X.vnpr"));
    readOnly.setReadOnly (false);

    if (geteuid() != 0) // root writes anywhere
    {
        EXPECT_EQ (result.getErrorMessage(), "Could not write preset to file.");
    }
#endif

    // Missing parent folders are not created on the way: saving into them is reported as a failed
    // write.
    EXPECT_EQ (vorlane::savePresetFile (p.getTreeState().copyState(), presetsFolder().getChildFile ("no/such/dir/X.vnpr"))
                   .getErrorMessage(),
               "Could not write preset to file.");
}

} // namespace
