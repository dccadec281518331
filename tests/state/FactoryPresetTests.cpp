// The factory bank: what is embedded, how it reaches the user's presets folder,
// and how the library and a new instance see it.
#include "StateTestSupport.h"

#include "FactoryPresets.h"
#include "Preferences.h"

#include <map>
#include <set>
#include <thread>

using vorlane::VorlaneAudioProcessor;

#if ! JUCE_WINDOWS
 #include <unistd.h>
#endif

namespace
{

using namespace vorlane::test;
namespace factory = vorlane::factory;

struct FactoryBank : UserFolders
{
    /** A user who has never had the plug-in: no preferences at all. */
    static void freshUser() { preferencesFile().deleteFile(); }

    static juce::File preset (const juce::String& name) { return presetsFolder().getChildFile (name + ".vnpr"); }

    static juce::StringArray bankNames()
    {
        juce::StringArray names;
        for (const auto& p : factory::bank())
            names.add (p.name);
        return names;
    }

    /** Every file of the presets folder tree with its content. */
    static std::map<juce::String, juce::String> folderSnapshot()
    {
        std::map<juce::String, juce::String> files;
        for (const auto& entry : juce::RangedDirectoryIterator (presetsFolder(), true, "*", juce::File::findFiles))
            files[entry.getFile().getRelativePathFrom (presetsFolder())] = entry.getFile().loadFileAsString();
        return files;
    }

    static std::unique_ptr<vorlane::preferences::PreferencesFile> openPreferences()
    {
        return vorlane::preferences::open();
    }
};

TEST_F (FactoryBank, EmbedsEveryPresetFileOfTheResources)
{
    const auto folder = juce::File (VORLANE_RESOURCES_DIR).getChildFile ("presets");
    juce::StringArray files;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*.vnpr"))
        files.add (f.getFileNameWithoutExtension());

    auto names = bankNames();
    files.sort (false);
    names.sort (false);
    EXPECT_EQ (names, files); // every listed preset is embedded, every file is listed

    EXPECT_GE (names.size(), 28);
    EXPECT_TRUE (names.contains (factory::startupPresetName));

    for (const auto& p : factory::bank())
    {
        EXPECT_EQ (juce::File::createLegalFileName (p.name), p.name);
        EXPECT_GE (p.bank, 1);
        EXPECT_LE (p.bank, factory::bankVersion);
        juce::MemoryBlock onDisk;
        ASSERT_TRUE (folder.getChildFile (p.name + ".vnpr").loadFileAsData (onDisk));
        EXPECT_EQ (onDisk, juce::MemoryBlock (p.data, (size_t) p.size)) << p.name;
    }
}

TEST_F (FactoryBank, EveryPresetLoadsCompleteInRangeAndAsTheEditorSavesIt)
{
    freshUser();
    VorlaneAudioProcessor p;
    const auto names = vorlane::getPresetNames();
    std::set<std::vector<float>> sounds;

    for (const auto& fp : factory::bank())
    {
        SCOPED_TRACE (fp.name);
        auto xml = juce::parseXML (fp.text());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "Vorlane");
        EXPECT_EQ (xml->getStringAttribute ("Extended_Sync"), "1");
        EXPECT_EQ (xml->getNumChildElements(), vorlane::numParameters);

        // Through the loader the preset menu uses.
        p.getPresets().loadPresetByIndex (names, names.indexOf (fp.name));
        EXPECT_EQ (p.getPresets().getCurrentPresetName(), fp.name);

        std::vector<float> values;
        for (const auto& id : p.parameterIDs)
        {
            auto* param = p.getTreeState().getParameter (id);
            auto* stored = xml->getChildByAttribute ("id", id);
            ASSERT_NE (stored, nullptr) << id << " missing";
            ASSERT_TRUE (stored->hasAttribute ("value")) << id;

            const auto value = (float) stored->getDoubleAttribute ("value");
            const auto& range = param->getNormalisableRange();
            EXPECT_TRUE (std::isfinite (value)) << id;
            EXPECT_GE (value, range.start) << id;
            EXPECT_LE (value, range.end) << id;
            EXPECT_EQ (plain (p, id), range.snapToLegalValue (value)) << id;
            values.push_back (plain (p, id));
        }
        sounds.insert (values);

        // Saved again by the editor, the file comes out byte for byte the same.
        const auto resaved = presetsFolder().getChildFile ("resaved.tmp");
        ASSERT_TRUE (p.getPresets().saveCurrentStateAsPreset (resaved).wasOk());
        EXPECT_EQ (resaved.loadFileAsString(), fp.text());
    }

    EXPECT_EQ (sounds.size(), factory::bank().size()); // no two presets are the same settings
}

TEST_F (FactoryBank, FreshInstallShowsTheBankAndStartsOnTypical)
{
    freshUser();
    VorlaneAudioProcessor p;

    auto expected = bankNames();
    expected.sortNatural();
    EXPECT_EQ (vorlane::getPresetNames(), expected);
    EXPECT_TRUE (programFolder().findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
    EXPECT_EQ (juce::parseXML (preferencesFile())->getChildByAttribute ("name", "Factory_Bank_Version")
                   ->getIntAttribute ("val"),
               factory::bankVersion);

    // A new instance starts on "Typical", with its sound.
    EXPECT_EQ (p.getPresets().getCurrentPresetName(), "Typical");
    VorlaneAudioProcessor reference;
    reference.getPresets().loadPresetByIndex ({ "Typical" }, 0);
    for (const auto& id : p.parameterIDs)
        EXPECT_EQ (plain (p, id), plain (reference, id)) << id;

    // Next walks the whole bank once and comes back; previous walks it backwards.
    juce::StringArray forwards, backwards;
    for (int i = 0; i < expected.size(); ++i)
    {
        p.getPresets().selectNextPreset();
        forwards.add (p.getPresets().getCurrentPresetName());
    }
    for (int i = 0; i < expected.size(); ++i)
    {
        p.getPresets().selectPreviousPreset();
        backwards.add (p.getPresets().getCurrentPresetName());
    }
    EXPECT_EQ (forwards[forwards.size() - 1], "Typical");
    forwards.sortNatural();
    EXPECT_EQ (forwards, expected);
    EXPECT_EQ (backwards[backwards.size() - 1], "Typical");
    EXPECT_EQ (backwards[0], forwards.size() > 1 ? expected[expected.indexOf ("Typical") - 1] : "Typical");
    backwards.sortNatural();
    EXPECT_EQ (backwards, expected);
}

TEST_F (FactoryBank, ReinstallingRespectsWhatTheUserChanged)
{
    freshUser();
    { VorlaneAudioProcessor first; }

    // The user edits one factory preset, deletes another, adds one of their own.
    ASSERT_TRUE (preset ("Soft Top").replaceWithText (presetXml ({ { "drive", 42 } })));
    ASSERT_TRUE (preset ("Heavy Drive").deleteFile());
    writePreset (preset ("Mine"), { { "drive", 7 } });
    const auto before = folderSnapshot();

    { VorlaneAudioProcessor second; }
    EXPECT_EQ (folderSnapshot(), before); // a deleted preset stays deleted, the edit stays

    // Even with the record lost (preferences deleted), nothing is overwritten;
    // only what is missing comes back.
    freshUser();
    { VorlaneAudioProcessor third; }
    auto after = folderSnapshot();
    EXPECT_EQ (after["Soft Top.vnpr"], before.at ("Soft Top.vnpr"));
    EXPECT_EQ (after["Mine.vnpr"], before.at ("Mine.vnpr"));
    EXPECT_TRUE (preset ("Heavy Drive").existsAsFile());
}

TEST_F (FactoryBank, Vst3PresetFilesInstallWhereHostsLookUnderTheSameRules)
{
    const auto folder = factory::vst3PresetFolder();
   #if JUCE_LINUX
    EXPECT_EQ (folder, juce::File ("~/.vst3/presets/Halvern_Audio/Vorlane"));
   #endif
    folder.deleteRecursively();
    freshUser();
    { VorlaneAudioProcessor first; }

    // The whole bank, each file as embedded.
    ASSERT_EQ (factory::vst3Bank().size(), factory::bank().size());
    for (const auto& p : factory::vst3Bank())
    {
        juce::MemoryBlock written;
        ASSERT_TRUE (folder.getChildFile (p.name + ".vstpreset").loadFileAsData (written)) << p.name;
        EXPECT_EQ (written, juce::MemoryBlock (p.data, (size_t) p.size)) << p.name;
    }

    // What the user changed or deleted stays so; with the record lost only
    // the missing file comes back.
    const auto edited = folder.getChildFile ("Soft Top.vstpreset"), deleted = folder.getChildFile ("Heavy Drive.vstpreset");
    ASSERT_TRUE (edited.replaceWithText ("mine"));
    ASSERT_TRUE (deleted.deleteFile());
    { VorlaneAudioProcessor second; }
    EXPECT_FALSE (deleted.exists());
    freshUser();
    { VorlaneAudioProcessor third; }
    EXPECT_EQ (edited.loadFileAsString(), "mine");
    EXPECT_TRUE (deleted.existsAsFile());
}

TEST_F (FactoryBank, ANewerBankInstallsOnlyItsNewPresets)
{
    const auto text = [] (float drive) { return presetXml ({ { "drive", drive } }).toStdString(); };
    const std::string a = text (1), b = text (2), c = text (3);
    const std::vector<factory::Preset> bankTwo {
        { "A", 1, a.data(), (int) a.size() }, { "B", 1, b.data(), (int) b.size() }, { "C", 2, c.data(), (int) c.size() },
    };
    const std::vector<factory::Preset> bankOne (bankTwo.begin(), bankTwo.begin() + 2);
    const auto folder = presetsFolder().getChildFile ("Bank");
    auto prefs = openPreferences();
    prefs->removeValue ("Factory_Bank_Version");

    auto result = factory::install (bankOne, 1, prefs.get(), folder);
    EXPECT_EQ (result.written, juce::StringArray ({ "A", "B" }));
    EXPECT_TRUE (result.recorded);

    ASSERT_TRUE (folder.getChildFile ("A.vnpr").deleteFile());
    EXPECT_TRUE (factory::install (bankOne, 1, prefs.get(), folder).written.isEmpty());

    result = factory::install (bankTwo, 2, prefs.get(), folder);
    EXPECT_EQ (result.written, juce::StringArray ({ "C" }));
    EXPECT_FALSE (folder.getChildFile ("A.vnpr").exists());
    EXPECT_EQ (folder.getChildFile ("C.vnpr").loadFileAsString(), juce::String (c));
    EXPECT_EQ (openPreferences()->getIntValue ("Factory_Bank_Version"), 2); // on disk at once

    // An older bank (a downgrade) changes nothing.
    EXPECT_TRUE (factory::install (bankOne, 1, prefs.get(), folder).written.isEmpty());
    EXPECT_EQ (prefs->getIntValue ("Factory_Bank_Version"), 2);
}

TEST_F (FactoryBank, AnUnwritableFolderDoesNotStopTheStartUp)
{
    struct Case
    {
        const char* name;
        std::function<void()> block, unblock;
        bool skipAsRoot;
    };

    const Case cases[] = {
        { "folder read-only", [] { presetsFolder().setReadOnly (true); }, [] { presetsFolder().setReadOnly (false); }, true },
        { "a file where the folder belongs",
          [] { presetsFolder().deleteRecursively(); presetsFolder().replaceWithText ("x"); },
          [] { presetsFolder().deleteFile(); presetsFolder().createDirectory(); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
       #if JUCE_WINDOWS
        if (c.skipAsRoot)
            continue; // Windows ignores a folder's read-only flag; the other case covers the failure
       #else
        if (c.skipAsRoot && geteuid() == 0)
            continue; // root writes anywhere
       #endif

        freshUser();
        c.block();
        {
            VorlaneAudioProcessor p; // logs the failure, starts with what is there
            EXPECT_EQ (p.getPresets().getCurrentPresetName(), "INIT");
            EXPECT_EQ (plain (p, "filter_cutoff"), 11000.0f);
        }
        c.unblock();
        EXPECT_FALSE (openPreferences()->containsKey ("Factory_Bank_Version")); // tried again next time

        VorlaneAudioProcessor later;
        EXPECT_EQ (later.getPresets().getCurrentPresetName(), "Typical");
        EXPECT_EQ (vorlane::getPresetNames().size(), (int) factory::bank().size());
    }
}

TEST_F (FactoryBank, InstancesStartingTogetherLeaveOneWholeBank)
{
    for (int round = 0; round < 3; ++round)
    {
        freshUser();
        presetsFolder().deleteRecursively();

        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back ([]
            {
                auto prefs = openPreferences(); // each instance has its own preferences object
                factory::install (factory::bank(), factory::bankVersion, prefs.get(), presetsFolder());
            });
        for (auto& t : threads)
            t.join();

        const auto files = folderSnapshot();
        ASSERT_EQ (files.size(), factory::bank().size()); // no temporary files left behind
        for (const auto& p : factory::bank())
            EXPECT_EQ (files.at (p.name + ".vnpr"), p.text()) << p.name;
    }
}

} // namespace
