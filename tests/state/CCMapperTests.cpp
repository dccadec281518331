#include "StateTestSupport.h"

using vorlane::VorlaneAudioProcessor;

namespace
{

using namespace vorlane::test;
using juce::MidiMessage;

// The two references come from processor, which must stay declared before them because members are
// initialised in declaration order. GoogleTest builds a new fixture for each test, so bindings
// never carry over.
struct CCMapping : UserFolders
{
    VorlaneAudioProcessor processor;
    hlvnlib::CCMapper& mapper = processor.getCCMapper();
    juce::AudioProcessorValueTreeState& params = processor.getTreeState();

    void send (std::initializer_list<MidiMessage> messages) { mapper.processMidi (midi (messages), params); }

    // The value 0 is sent before the assignment, so a parameter not yet on this controller keeps
    // its value. One already bound to it drops to its minimum.
    void bind (const char* id, int cc)
    {
        send ({ MidiMessage::controllerEvent (1, cc, 0) });
        mapper.assignLastCC (id);
    }

    float normalised (const char* id) { return params.getParameter (id)->getValue(); }

    /** The normalised value a parameter takes for a controller value. */
    float expected (const char* id, int value)
    {
        auto* p = params.getParameter (id);
        // Going to the real value and back applies any snapping the parameter's range has, which
        // matters because the tests compare with exact equality. For 64 the input is about 0.504.
        return p->convertTo0to1 (p->convertFrom0to1 ((float) value * (1.0f / 127.0f)));
    }
};

TEST_F (CCMapping, EmptyMapOnlyRemembersTheController)
{
    const float before = normalised ("filter_cutoff");
    send ({ MidiMessage::controllerEvent (3, 74, 20) });
    EXPECT_EQ (mapper.getLastCC(), 74);
    EXPECT_EQ (normalised ("filter_cutoff"), before);
}

TEST_F (CCMapping, BoundControllerDrivesItsParameterAcrossTheRange)
{
    bind ("filter_cutoff", 74);

    send ({ MidiMessage::controllerEvent (1, 74, 127) });
    EXPECT_EQ (plain (processor, "filter_cutoff"), 11000.0f);
    send ({ MidiMessage::controllerEvent (16, 74, 0) }); // any channel
    EXPECT_EQ (plain (processor, "filter_cutoff"), 80.0f);
    send ({ MidiMessage::controllerEvent (1, 74, 64) });
    EXPECT_EQ (normalised ("filter_cutoff"), expected ("filter_cutoff", 64));
}

TEST_F (CCMapping, BlockPassRules)
{
    bind ("drive", 1);
    bind ("shape", 1);   // one controller, two parameters
    bind ("feedback", 7);
    bind ("dry_wet", 120);

    // Three values of CC 7 in one block: only the last applies. CC 123 (All
    // Notes Off) is ignored altogether; 120 is an ordinary controller.
    send ({ MidiMessage::controllerEvent (1, 1, 127),
            MidiMessage::controllerEvent (1, 7, 10), MidiMessage::controllerEvent (2, 7, 20),
            MidiMessage::controllerEvent (3, 7, 30), MidiMessage::controllerEvent (1, 120, 0),
            MidiMessage::controllerEvent (1, 123, 99) });

    EXPECT_EQ (normalised ("drive"), 1.0f);
    EXPECT_EQ (normalised ("shape"), 1.0f);
    EXPECT_EQ (normalised ("feedback"), expected ("feedback", 30));
    EXPECT_EQ (normalised ("dry_wet"), 0.0f);
    EXPECT_EQ (mapper.getLastCC(), 120); // 123 did not count
}

TEST_F (CCMapping, EachParameterFollowsItsOwnController)
{
    // Messages in descending controller order: each bound parameter takes the
    // value of its own controller.
    bind ("drive", 10);
    // The pairing is visible in the values: if the two bindings were mixed up, drive would end at
    // 0 and shape at 1.
    bind ("shape", 3);

    send ({ MidiMessage::controllerEvent (1, 10, 127), MidiMessage::controllerEvent (1, 3, 0) });
    EXPECT_EQ (normalised ("drive"), 1.0f);
    EXPECT_EQ (normalised ("shape"), 0.0f);
}

TEST_F (CCMapping, BindingEditsTheMap)
{
    mapper.assignLastCC ("drive"); // before any controller: -1, never matches
    EXPECT_EQ (mapper.getMappedCC ("drive"), -1);
    // Controller 0 is the near miss for an entry holding -1. The check relies on drive still being
    // at its minimum here.
    send ({ MidiMessage::controllerEvent (1, 0, 127) });
    EXPECT_EQ (normalised ("drive"), 0.0f);

    bind ("drive", 21);
    bind ("drive", 22); // rebinding replaces
    // Three assignments to drive, -1, 21 and 22, leave a single child.
    EXPECT_EQ (mapper.mapTree.getNumChildren(), 1);
    EXPECT_EQ (mapper.getMappedCC ("drive"), 22);

    bind ("shape", 5);
    mapper.clearMapping ("feedback"); // not bound: nothing happens
    EXPECT_EQ (mapper.mapTree.getNumChildren(), 2);
    mapper.clearMapping ("drive");
    // An unbound parameter gives nullopt, distinct from the -1 of one assigned before any
    // controller arrived.
    EXPECT_EQ (mapper.getMappedCC ("drive"), std::nullopt);
    EXPECT_EQ (mapper.mapTree.getChild (0).getType().toString(), "shape");

    const float before = normalised ("shape");
    mapper.clearAll();
    EXPECT_EQ (mapper.mapTree.getNumChildren(), 0);
    send ({ MidiMessage::controllerEvent (1, 5, 127) });
    EXPECT_EQ (normalised ("shape"), before);
}

TEST_F (CCMapping, DirectTreeEditsReachTheAudioThread)
{
    juce::ValueTree entry ("drive");
    entry.setProperty ("cc", 9, nullptr);
    mapper.mapTree.appendChild (entry, nullptr);
    // The count is checked before any MIDI is processed, so the edit to the tree alone must have
    // published the entry.
    EXPECT_EQ (mapper.getPublishedEntryCount(), 1);

    send ({ MidiMessage::controllerEvent (1, 9, 127) });
    EXPECT_EQ (normalised ("drive"), 1.0f);
}

TEST_F (CCMapping, LoadedMapsKeepOnlyMeaningfulBindings)
{
    struct Case
    {
        const char* name;
        const char* xml;
        bool accepted;
        int ccThatMovesDrive; // -1: none
    };

    const Case cases[] = {
        { "foreign tag", "<Vorlane><drive cc=\"4\"/></Vorlane>", false, -1 },
        { "preset document", "<Vorlane Extended_Sync=\"1\"><PARAM id=\"drive\" value=\"5\"/></Vorlane>", false, -1 },
        { "unknown parameter dropped", "<Vorlane_MIDI_MAP><no_such cc=\"4\"/><drive cc=\"4\"/></Vorlane_MIDI_MAP>", true, 4 },
        { "cc missing: dropped", "<Vorlane_MIDI_MAP><drive/></Vorlane_MIDI_MAP>", true, -1 },
        { "cc not a number: dropped", "<Vorlane_MIDI_MAP><drive cc=\"abc\"/></Vorlane_MIDI_MAP>", true, -1 },
        { "cc with junk: dropped", "<Vorlane_MIDI_MAP><drive cc=\"4x\"/></Vorlane_MIDI_MAP>", true, -1 },
        { "cc out of range", "<Vorlane_MIDI_MAP><drive cc=\"300\"/></Vorlane_MIDI_MAP>", true, -1 },
        { "cc negative", "<Vorlane_MIDI_MAP><drive cc=\"-5\"/></Vorlane_MIDI_MAP>", true, -1 },
        { "duplicate entry: the first wins", "<Vorlane_MIDI_MAP><drive cc=\"44\"/><drive cc=\"4\"/></Vorlane_MIDI_MAP>", true, 44 },
        { "empty map", "<Vorlane_MIDI_MAP/>", true, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        mapper.clearAll();
        bind ("drive", 100); // the map before the load

        EXPECT_EQ (mapper.loadMap (*juce::parseXML (c.xml)), c.accepted);

        // A refused document leaves the old binding on 100. An accepted one replaces the whole
        // map, so even an empty map unbinds 100.
        const int expected = c.accepted ? c.ccThatMovesDrive : 100;

        // 0 would reveal unreadable text taken as zero, 44 a 300 wrapped round (300 - 256), and
        // 100 a binding that outlived the load.
        for (int cc : { 0, 4, 44, 100 })
        {
            // Starting each probe from the middle means a reading of 1 can only come from the
            // message just sent.
            params.getParameter ("drive")->setValueNotifyingHost (0.5f);
            send ({ MidiMessage::controllerEvent (1, cc, 127) });
            EXPECT_EQ (normalised ("drive") == 1.0f, cc == expected) << "cc " << cc;
        }
    }
}

TEST_F (CCMapping, AnyLoadedMapIsBoundedByTheParameterCount)
{
    // Thousands of entries (every parameter many times over, and names that
    // are no parameter): one binding per parameter survives.
    juce::String xml ("<Vorlane_MIDI_MAP>");
    // Every fourth name is no parameter (p3, p7 and so on); the rest cycle through the IDs. As 4
    // and 21 share no factor, each of the 21 IDs still turns up: index 3 is skipped at i = 3 but
    // used at i = 24. The 21 has to equal numParameters, or the counts below cannot match.
    for (int i = 0; i < 5000; ++i)
        xml << "<" << (i % 4 == 3 ? juce::String ("p") + juce::String (i) : processor.parameterIDs[(size_t) i % 21])
            << " cc=\"" << i % 128 << "\"/>";
    xml << "</Vorlane_MIDI_MAP>";

    ASSERT_TRUE (mapper.loadMap (*juce::parseXML (xml)));
    EXPECT_EQ (mapper.getPublishedEntryCount(), vorlane::numParameters);
    EXPECT_EQ (mapper.mapTree.getNumChildren(), vorlane::numParameters);
}

TEST_F (CCMapping, XmlFormRoundTrips)
{
    bind ("filter_cutoff", 74);
    bind ("filter_post", 1);

    auto xml = mapper.createXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Vorlane_MIDI_MAP");
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "filter_cutoff");
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("cc"), "74");

    // Through the map file's text form, as a map file would.
    hlvnlib::CCMapper other ("Vorlane");
    ASSERT_TRUE (other.loadMap (*juce::parseXML (xml->toString())));
    // With false, the order of attributes must match too.
    EXPECT_TRUE (other.createXml()->isEquivalentTo (xml.get(), false));
    EXPECT_EQ (other.getMappedCC ("filter_post"), 1);
}

} // namespace
