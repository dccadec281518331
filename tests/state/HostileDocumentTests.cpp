// Documents from outside that once hung or crashed the host, or made the
// plug-in play one value and save another, through every reader: host state,
// the preset menu, the start-up preset, both program-change paths, map files
// and the preferences file. Each must be refused (or read harmlessly) with the
// previous state kept. Inputs the fuzzers find go into this table.
#include "StateTestSupport.h"

#include "DocumentReaders.h"
#include "PluginEditor.h"

#include "hlvnlib/CCMapperUIManager.h"
#include "hlvnlib/XmlGate.h"

#include <string>

using vorlane::VorlaneAudioProcessor;
using vorlane::VorlaneAudioProcessorEditor;

namespace
{

using namespace vorlane::test;

// One row of the table that the tests below run through their readers. The text is a std::string
// of raw bytes, because some rows hold sequences that are not valid UTF-8 and must reach the
// reader unchanged.
struct HostileDocument
{
    // Goes into SCOPED_TRACE, so a failed expectation tells which document caused it.
    const char* name;
    std::string text;
};

// Reserves the full length first, so that 200000 pieces are appended without regrowing the buffer.
// A count of zero gives an empty string; a negative one must not be passed, since the cast to
// size_t would turn it into an enormous reserve.
std::string repeated (const std::string& piece, int times)
{
    std::string s;
    s.reserve (piece.size() * (size_t) times);
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

// Each attribute gets its own name, so the document breaks the limit on distinct names and not the
// rule against duplicate attributes. The leading space lets the result follow a tag name directly:
// a count of 2 gives a0 and a1, each with an empty value.
std::string manyAttributes (int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += " a" + std::to_string (i) + "=\"\"";
    return s;
}

// A row added here is run by each test that loops over this table. Rows that set "drive" use
// values such as 80 and 30, which differ from both the default 0 and the 12 of giveItAState, so a
// document applied even in part shows up.
std::vector<HostileDocument> hostileDocuments()
{
    // Some rows are built to pass a limit narrowly: 64 nested elements inside the root make 65
    // levels, and a comment of stateBytes characters exceeds that size once the tags around it are
    // added. The literal with the invalid byte is split before "0" because a hex escape would
    // otherwise swallow that digit too.
    return {
        { "processing instruction then text (looped JUCE's parser)", "<Vorlane><?x?>y</Vorlane>" },
        { "recursive entity (overflowed JUCE's stack)",
          "<!DOCTYPE Vorlane [ <!ENTITY a \"&xya;\"> ]><Vorlane x=\"&a;\"/>" },
        { "entity expansion", "<!DOCTYPE Vorlane [ <!ENTITY a \"aaaaaaaaaa\"> <!ENTITY b \"&a;&a;&a;&a;&a;\"> ]>"
                              "<Vorlane><PARAM id=\"drive\" value=\"&b;\"/></Vorlane>" },
        { "stray quote then 200000 levels (bypassed the depth check)", "<Vorlane><q \">" + repeated ("<b>", 200000) },
        { "200000 levels", repeated ("<b>", 200000) + repeated ("</b>", 200000) },
        { "65 levels", "<Vorlane>" + repeated ("<b>", 64) + repeated ("</b>", 64) + "</Vorlane>" },
        { "duplicate attribute (played the first, saved the last)",
          "<Vorlane><PARAM id=\"drive\" value=\"80\" value=\"30\"/></Vorlane>" },
        { "duplicate id", "<Vorlane><PARAM id=\"drive\" value=\"80\"/><PARAM id=\"drive\" value=\"30\"/></Vorlane>" },
        { "invalid UTF-8 inside a number", "<Vorlane><PARAM id=\"drive\" value=\"8\xff" "0\"/></Vorlane>" },
        { "unterminated", "<Vorlane><PARAM id=\"drive\" value=\"80\"/>" },
        { "external entity", "<!DOCTYPE Vorlane SYSTEM \"file:///etc/passwd\"><Vorlane/>" },
        // Names XML allows but JUCE's reader does not: kept, the next save could not be read back.
        { "attribute named with a middle dot", "<Vorlane a\xc2\xb7=\"1\"><PARAM id=\"drive\" value=\"80\"/></Vorlane>" },
        { "element named with a Latin letter", "<Vorlane><\xc3\x80/><PARAM id=\"drive\" value=\"80\"/></Vorlane>" },
        // Well-formed, but past the limits that bound the time a document may take.
        { "over every size limit", "<Vorlane><!--" + std::string (vorlane::documentLimits::stateBytes, 'x')
                                       + "--><PARAM id=\"drive\" value=\"80\"/></Vorlane>" },
        { "more distinct names than allowed", "<Vorlane" + manyAttributes (hlvnlib::XmlGate::defaultMaxNames)
                                                  + "><PARAM id=\"drive\" value=\"80\"/></Vorlane>" },
    };
}

// Writes the bytes as they are, with no text conversion, and creates the folder first so that
// callers may name one that does not exist yet.
void writeRaw (const juce::File& file, const std::string& text)
{
    file.getParentDirectory().createDirectory();
    // A failure here leaves only this helper; the calling test is marked as failed but runs on.
    ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
}

// The two helpers belong together: the values set by giveItAState are the literals expectKept
// compares with, so change them in both.
struct HostileDocuments : UserFolders
{
    /** A processor with a sound, a binding and a name to keep. */
    static void giveItAState (VorlaneAudioProcessor& p)
    {
        setPlain (p, "drive", 12.0f);
        setPlain (p, "shape", 20.0f);
        // The controller event has to be processed before assignLastCC, which binds the last
        // controller received. That is how controller 7 ends up on "feedback".
        runBlock (p, midi ({ juce::MidiMessage::controllerEvent (1, 7, 0) }));
        p.getCCMapper().assignLastCC ("feedback");
        p.getPresets().setCurrentPresetName ("Before");
    }

    // The name is a parameter because the preset menu shows the chosen preset's name even when its
    // content is refused.
    static void expectKept (VorlaneAudioProcessor& p, const juce::String& name = "Before")
    {
        EXPECT_EQ (plain (p, "drive"), 12.0f);
        EXPECT_EQ (plain (p, "shape"), 20.0f);
        EXPECT_EQ (p.getCCMapper().getMappedCC ("feedback"), 7);
        EXPECT_EQ (p.getPresets().getCurrentPresetName(), name);

        // ...and what the host would save is what plays.
        juce::MemoryBlock saved;
        p.getStateInformation (saved);
        const auto xml = decode (saved);
        ASSERT_NE (xml, nullptr);
        // Counting the entries as well as comparing them catches a second "drive" left in the
        // saved state, even one with the right value.
        int drives = 0;
        for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == "drive")
            {
                ++drives;
                EXPECT_EQ ((float) param->getDoubleAttribute ("value"), 12.0f);
            }
        EXPECT_EQ (drives, 1);
    }
};

TEST_F (HostileDocuments, HostStateKeepsThePreviousState)
{
    for (const auto& doc : hostileDocuments())
    {
        SCOPED_TRACE (doc.name);
        VorlaneAudioProcessor p;
        giveItAState (p);

        const auto block = hostStateBlock (doc.text);
        p.setStateInformation (block.getData(), (int) block.getSize());
        expectKept (p);
    }
}

// The file must exist before getPresetNames is called, as the preset is loaded by its index in
// that list.
TEST_F (HostileDocuments, PresetMenuKeepsTheSoundAndShowsTheName)
{
    for (const auto& doc : hostileDocuments())
    {
        SCOPED_TRACE (doc.name);
        writeRaw (presetsFolder().getChildFile ("Hostile.vnpr"), doc.text);

        VorlaneAudioProcessor p;
        giveItAState (p);
        const auto names = vorlane::getPresetNames();
        p.getPresets().loadPresetByIndex (names, names.indexOf ("Hostile"));
        expectKept (p, "Hostile");
    }
}

// Here the document is read during construction, so there is no earlier state to keep and the
// expected values are the parameter defaults. The preset name still shows.
TEST_F (HostileDocuments, StartUpPresetLeavesTheDefaults)
{
    for (const auto& doc : hostileDocuments())
    {
        SCOPED_TRACE (doc.name);
        writeRaw (vorlane::getDefaultPresetFile(), doc.text);

        VorlaneAudioProcessor p;
        EXPECT_EQ (plain (p, "drive"), 0.0f);
        EXPECT_EQ (plain (p, "filter_cutoff"), 11000.0f);
        EXPECT_EQ (p.getPresets().getCurrentPresetName(), "User_Default");
    }
}

// Program 0 selects the file whose name starts with "1".
TEST_F (HostileDocuments, ProgramChangeOnEitherThreadKeepsTheSound)
{
    for (const auto& doc : hostileDocuments())
    {
        SCOPED_TRACE (doc.name);
        writeRaw (programFolder().getChildFile ("1 Hostile.vnpr"), doc.text);

        VorlaneAudioProcessor p;
        p.prepareToPlay (48000.0, 512);
        giveItAState (p);

        // No editor: loaded on the audio thread.
        runBlock (p, midi ({ juce::MidiMessage::programChange (1, 0) }));
        // Checked before the second load, so that a changed sound can be traced to the path that
        // caused it.
        expectKept (p);

        // With an editor: handed to the message thread.
        p.getProgramChanges().queue (0);
        // Called directly, so the test needs no running message loop.
        p.getProgramChanges().finishOnMessageThread();
        EXPECT_EQ (plain (p, "drive"), 12.0f);
        EXPECT_EQ (plain (p, "shape"), 20.0f);
    }
}

// The binding is checked besides the return value: a loader that cleared the map before refusing
// the file would fail here.
TEST_F (HostileDocuments, MapFilesAreRefused)
{
    for (const auto& doc : hostileDocuments())
    {
        SCOPED_TRACE (doc.name);
        const auto file = home().getChildFile ("hostile.mpcc");
        writeRaw (file, doc.text);

        VorlaneAudioProcessor p;
        giveItAState (p);
        EXPECT_FALSE (hlvnlib::loadMapFromFile (p.getCCMapper(), file));
        EXPECT_EQ (p.getCCMapper().getMappedCC ("feedback"), 7);
    }
}

// The file is written before the processor is constructed, and the expected values are those used
// when no preference is stored.
TEST_F (HostileDocuments, PreferencesFallBackToDefaults)
{
    for (const auto& doc : hostileDocuments())
    {
        SCOPED_TRACE (doc.name);
        writeRaw (preferencesFile(), doc.text);

        VorlaneAudioProcessor p;
        EXPECT_TRUE (p.areAnimationsEnabled());
        EXPECT_EQ (VorlaneAudioProcessorEditor::storedSize (p.getPreferences()), juce::Point<int> (700, 400));
    }
}

TEST_F (HostileDocuments, PreferenceValuesThatLookLikeXmlStayText)
{
    // JUCE's own writer would parse such a value as XML when saving.
    writeRaw (preferencesFile(), "<PROPERTIES><VALUE name=\"note\" val=\"&lt;?x?&gt;y\"/>"
                                 + std::string ("<VALUE name=\"") + vorlane::preferences::animationsKey + "\" val=\"0\"/></PROPERTIES>");
    {
        VorlaneAudioProcessor p;
        // Animations are on by default, so reading "off" proves the file was accepted and did not
        // fall back to defaults.
        EXPECT_FALSE (p.areAnimationsEnabled());
        EXPECT_EQ (p.getPreferences()->getValue ("note"), "<?x?>y");
        // A value that was not in the file, so finding 900 later shows that the file really was
        // rewritten, "note" included.
        p.getPreferences()->setValue (vorlane::preferences::editorWidthKey, 900);
        EXPECT_TRUE (p.getPreferences()->save());
    }

    // Parsed without the preferences code, to see what was written to disk: the value must still
    // be an attribute's text.
    const auto xml = juce::parseXML (preferencesFile());
    ASSERT_NE (xml, nullptr);
    ASSERT_NE (xml->getChildByAttribute ("name", "note"), nullptr);
    EXPECT_EQ (xml->getChildByAttribute ("name", "note")->getStringAttribute ("val"), "<?x?>y");
    VorlaneAudioProcessor next;
    EXPECT_EQ (next.getPreferences()->getValue ("note"), "<?x?>y");
    EXPECT_EQ (next.getPreferences()->getIntValue (vorlane::preferences::editorWidthKey), 900);
}

TEST_F (HostileDocuments, LargeProgramFilesAreNotReadOnTheAudioThread)
{
    // Valid presets past the audio thread's limits (a real preset is under
    // 2 kB with 22 elements): the audio thread refuses them, the message
    // thread still loads them.
    const auto valid = presetXml ({ { "drive", 77 } }).toStdString();
    // Padding goes in before the first parameter, inside the root element, so the preset stays
    // well-formed.
    const auto at = valid.find ("<PARAM");

    // Each padding passes one limit alone: the comment adds 102409 bytes but no element, the
    // second adds 200 elements in only 800 bytes.
    for (const auto& padding : { "<!-- " + std::string (100 * 1024, 'x') + " -->", repeated ("<a/>", 200) })
    {
        SCOPED_TRACE (padding.size());
        writeRaw (programFolder().getChildFile ("1 Big.vnpr"), std::string (valid).insert (at, padding));

        VorlaneAudioProcessor p;
        p.prepareToPlay (48000.0, 512);
        giveItAState (p);

        runBlock (p, midi ({ juce::MidiMessage::programChange (1, 0) }));
        // Must come before the message thread's load, which changes "drive" to 77.
        EXPECT_EQ (plain (p, "drive"), 12.0f);

        p.getProgramChanges().queue (0);
        p.getProgramChanges().finishOnMessageThread();
        EXPECT_EQ (plain (p, "drive"), 77.0f);
    }
}

} // namespace
