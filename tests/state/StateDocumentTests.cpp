/*
 * Checks the block of bytes a host keeps for an instance: what getStateInformation() writes, and
 * what setStateInformation() takes from current, legacy, odd and broken blocks. Tests send a block
 * from one processor to another, or wrap hand-written XML with stateBlock(), then compare
 * parameters, controller map, preset name, quality and random seed. The document is wider than a
 * preset, and its additional data must stay out of both the live state tree and preset files. Its
 * Extended_Sync marker decides whether the synced rate is converted on loading. For damaged or
 * extreme input, raw(), framed() and nested() build the bytes or the text directly.
 */
#include "StateTestSupport.h"

using vorlane::VorlaneAudioProcessor;

namespace
{

using namespace vorlane::test;

struct StateDocument : UserFolders
{
    /** Loads a document into a fresh processor and returns the synced rate. */
    static float syncedRateAfterLoading (const juce::String& xml)
    {
        // A fresh processor for each call, so a rate left by an earlier document cannot pass for a
        // loaded one.
        VorlaneAudioProcessor p;
        const auto block = stateBlock (xml);
        p.setStateInformation (block.getData(), (int) block.getSize());
        return plain (p, "lfo_synced_rate");
    }
};

TEST_F (StateDocument, FreshInstanceWritesTheFullDocument)
{
    VorlaneAudioProcessor p;
    juce::MemoryBlock block;
    p.getStateInformation (block);

    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    // The frame takes 9 bytes: four of magic, four of length and a closing zero. This stops the
    // test before the reads below could run past a shorter block.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    // The length covers the text alone, without header or closing zero: a block of 1009 bytes
    // states 1000. It is little-endian whatever the machine.
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    auto xml = decode (block);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Vorlane");
    EXPECT_EQ (xml->getStringAttribute ("Extended_Sync"), "1");
    // 21 parameters, then the controller map, then the preset name. The checks below fix this
    // order as well as the count.
    ASSERT_EQ (xml->getNumChildElements(), 23);

    for (int i = 0; i < 21; ++i)
        EXPECT_EQ (xml->getChildElement (i)->getTagName(), "PARAM");

    EXPECT_EQ (xml->getChildElement (21)->getTagName(), "Vorlane_MIDI_MAP");
    // The map element is written even when no controller is assigned.
    EXPECT_EQ (xml->getChildElement (21)->getNumChildElements(), 0);
    EXPECT_EQ (xml->getChildElement (22)->getTagName(), "Preset_Name");
    EXPECT_EQ (xml->getChildElement (22)->getStringAttribute ("Preset_Name"), "INIT");
}

TEST_F (StateDocument, RoundTripRestoresEverythingWithoutConverting)
{
    VorlaneAudioProcessor a;
    setPlain (a, "filter_cutoff", 1234.0f);
    setPlain (a, "lpf_gain", -12.5f);
    setPlain (a, "lfo_wave", 6.0f);
    setPlain (a, "lfo_synced_rate", 5.0f); // would become 8 if converted
    setPlain (a, "filter_post", 1.0f);
    // assignLastCC() uses the controller seen last, so the message has to be processed first.
    // Otherwise the parameter would be mapped to -1, as in the tests further down.
    a.getCCMapper().processMidi (midi ({ juce::MidiMessage::controllerEvent (1, 74, 1) }), a.getTreeState());
    a.getCCMapper().assignLastCC ("filter_cutoff");
    a.getPresets().setCurrentPresetName ("My Sound");

    juce::MemoryBlock block;
    a.getStateInformation (block);

    VorlaneAudioProcessor b;
    b.setStateInformation (block.getData(), (int) block.getSize());

    for (const auto& id : a.parameterIDs)
        EXPECT_EQ (plain (b, id), plain (a, id)) << id;

    // With false the order of attributes counts too, so the two maps must be written alike, not
    // merely hold the same pairs.
    EXPECT_TRUE (b.getCCMapper().createXml()->isEquivalentTo (a.getCCMapper().createXml().get(), false));
    EXPECT_EQ (b.getPresets().getCurrentPresetName(), "My Sound");

    // And once more: the second document equals the first.
    juce::MemoryBlock again;
    b.getStateInformation (again);
    // Comparing whole documents also covers what has no check of its own above, such as the
    // quality settings and the random seed.
    EXPECT_TRUE (decode (again)->isEquivalentTo (decode (block).get(), false));
}

TEST_F (StateDocument, LegacyDocumentsHaveTheirSyncedRateConverted)
{
    struct Case
    {
        const char* marker; // empty: no marker
        float stored, loaded;
    };

    // Both numbers are list positions: a legacy 5 is found at 8 in the extended list, a 17 at 21.
    // Only the marker "1" stops the conversion; "0" and "2" are treated like a missing one.
    const Case cases[] = {
        { "", 5, 8 },    { "", 17, 21 },  { "", 0, 0 },  { "", 3, 5 }, { "", 1, 2 },
        { "0", 5, 8 },   { "2", 5, 8 },   { "1", 5, 5 }, { "1", 17, 17 },
        { "", 21, 21 }, // beyond the legacy list: left alone
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("marker '") + c.marker + "', stored " + juce::String (c.stored));
        EXPECT_EQ (syncedRateAfterLoading (presetXml ({ { "lfo_synced_rate", c.stored } }, c.marker)), c.loaded);
    }
}

TEST_F (StateDocument, LoadingTheSameLegacyDocumentTwiceGivesTheSameResult)
{
    VorlaneAudioProcessor p;
    const auto block = stateBlock (presetXml ({ { "lfo_synced_rate", 5 } }, {}));

    // In the second round the processor already holds the converted 8. The incoming document alone
    // must decide about converting, so the result is 8 again.
    for (int i = 0; i < 2; ++i)
    {
        p.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (plain (p, "lfo_synced_rate"), 8.0f);
    }
}

TEST_F (StateDocument, ExtraElementsAreFoundByTagAndOptional)
{
    VorlaneAudioProcessor p;
    p.getPresets().setCurrentPresetName ("Kept");
    // No controller has been received yet, so drive is mapped to -1. That is still a mapping,
    // unlike the std::nullopt of a parameter without one.
    p.getCCMapper().assignLastCC ("drive");

    // Neither a map nor a name: both stay.
    auto block = stateBlock ("<Vorlane Extended_Sync=\"1\"><PARAM id=\"drive\" value=\"40\"/></Vorlane>");
    p.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (p.getPresets().getCurrentPresetName(), "Kept");
    EXPECT_EQ (p.getCCMapper().getMappedCC ("drive"), -1);
    EXPECT_EQ (plain (p, "drive"), 40.0f);

    // Name element without its attribute: the empty name. Elements in any order.
    block = stateBlock ("<Vorlane Extended_Sync=\"1\"><Preset_Name/><Vorlane_MIDI_MAP><shape cc=\"3\"/></Vorlane_MIDI_MAP>"
                        "<PARAM id=\"drive\" value=\"60\"/></Vorlane>");
    p.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (p.getPresets().getCurrentPresetName(), "");
    // A map in the document replaces the old one as a whole: drive is not in it and loses its
    // mapping. Above, with no map element, the mapping stayed.
    EXPECT_EQ (p.getCCMapper().getMappedCC ("drive"), std::nullopt);
    EXPECT_EQ (p.getCCMapper().getMappedCC ("shape"), 3);
    EXPECT_EQ (plain (p, "drive"), 60.0f);

    // The extra elements do not stay in the state tree.
    EXPECT_FALSE (p.getTreeState().state.getChildWithName ("Preset_Name").isValid());
    EXPECT_FALSE (p.getTreeState().state.getChildWithName ("Vorlane_MIDI_MAP").isValid());
}

TEST_F (StateDocument, QualityTravelsWithTheInstanceNotWithPresets)
{
    VorlaneAudioProcessor a;
    a.setPlaybackQuality (8);
    a.setRenderQuality (16);
    juce::MemoryBlock block;
    a.getStateInformation (block);
    auto xml = decode (block);
    EXPECT_EQ (xml->getStringAttribute ("Quality_Playback"), "8");
    EXPECT_EQ (xml->getStringAttribute ("Quality_Render"), "16");

    // Restored by another instance, and never part of its state tree.
    VorlaneAudioProcessor b;
    b.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (b.getPlaybackQuality(), 8);
    EXPECT_EQ (b.getRenderQuality(), 16);
    EXPECT_FALSE (b.getTreeState().state.hasProperty ("Quality_Playback"));
    EXPECT_FALSE (b.getTreeState().state.hasProperty ("Quality_Render"));

    // A preset saved from it does not carry them, and loading presets keeps them.
    const auto preset = presetsFolder().getChildFile ("Quality.vnpr");
    // Bypass is on while the preset is saved, so a saved bypass state would hold more than a
    // default value.
    b.getBypassParameter()->setValueNotifyingHost (1.0f);
    ASSERT_TRUE (b.getPresets().saveCurrentStateAsPreset (preset).wasOk());
    // Searching for the bare word covers both quality attributes at once.
    EXPECT_FALSE (preset.loadFileAsString().contains ("Quality"));
    EXPECT_FALSE (preset.loadFileAsString().contains ("Bypass"));
    b.getBypassParameter()->setValueNotifyingHost (0.0f);
    // Neither the 8 that came with the state nor the standard 2, so the check after loading tells
    // "kept" from "restored" and from "reset".
    b.setPlaybackQuality (4);
    b.getPresets().loadPresetByIndex ({ "Quality" }, 0);
    EXPECT_EQ (b.getPlaybackQuality(), 4);

    // Documents without them (earlier versions) or with values this version
    // does not offer give the standard settings.
    struct Case { const char* attributes; int playback, render; };
    // The standard settings are 2 for playback and 0 for rendering. A value that is not offered,
    // such as 3 or 32, is replaced by them, not rounded to a neighbour.
    const Case cases[] = {
        { "", 2, 0 },
        { "Quality_Playback=\"16\" Quality_Render=\"4\"", 16, 4 },
        { "Quality_Playback=\"3\" Quality_Render=\"32\"", 2, 0 },
        { "Quality_Playback=\"x\" Quality_Render=\"-2\"", 2, 0 },
    };
    for (const auto& c : cases)
    {
        // Both start at 8, which no row expects, so the expected values must come from the load
        // itself.
        b.setPlaybackQuality (8);
        b.setRenderQuality (8);
        const auto doc = stateBlock (juce::String ("<Vorlane Extended_Sync=\"1\" ") + c.attributes
                                     + "><PARAM id=\"drive\" value=\"40\"/></Vorlane>");
        b.setStateInformation (doc.getData(), (int) doc.getSize());
        EXPECT_EQ (b.getPlaybackQuality(), c.playback) << c.attributes;
        EXPECT_EQ (b.getRenderQuality(), c.render) << c.attributes;
    }
}

TEST_F (StateDocument, TheRandomSeedTravelsWithTheInstanceNotWithPresets)
{
    // Every new instance draws its own seed; a saved one comes back with the state, and
    // the random waves with it (two instances play the same bits).
    VorlaneAudioProcessor a, b;
    // Were the two seeds equal by chance, the comparison after loading would prove nothing.
    ASSERT_NE (a.getSignalChain().getRandomSeed(), b.getSignalChain().getRandomSeed());
    juce::MemoryBlock block;
    a.getStateInformation (block);
    EXPECT_EQ (decode (block)->getStringAttribute ("Random_Seed"), juce::String (a.getSignalChain().getRandomSeed()));
    b.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (b.getSignalChain().getRandomSeed(), a.getSignalChain().getRandomSeed());
    EXPECT_FALSE (b.getTreeState().state.hasProperty ("Random_Seed"));

    // Lets the random wave move the filter cutoff, so that a different seed changes the samples,
    // and returns 40 blocks of 256, 10240 samples per channel, in one buffer.
    const auto play = [] (VorlaneAudioProcessor& p)
    {
        using namespace vorlane::test;
        setPlain (p, "lfo_wave", 5.0f); // RANDOM
        setPlain (p, "lfo_rate", 40.0f);
        setPlain (p, "filter_cutoff", 500.0f);
        setPlain (p, "filter_cutoff_mod_depth", 100.0f);
        p.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> out (2, 0);
        juce::MidiBuffer midi;
        for (int i = 0; i < 40; ++i)
        {
            auto buffer = sineBlock (256, 220.0, 48000.0, 0.5f);
            p.processBlock (buffer, midi);
            // The true keeps what has been collected so far; the new block is then copied into the
            // 256 samples added at the end.
            out.setSize (2, out.getNumSamples() + 256, true);
            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, out.getNumSamples() - 256, buffer, c, 0, 256);
        }
        return out;
    };
    VorlaneAudioProcessor c;
    // The third instance plays with its own seed. Without it, equal output from a and b could also
    // mean that the seed has no effect.
    const auto fromA = play (a), fromB = play (b), own = play (c);
    // Compares the bytes of the left channel, so even a difference in the last bit would fail.
    EXPECT_EQ (std::memcmp (fromA.getReadPointer (0), fromB.getReadPointer (0), sizeof (float) * (size_t) fromA.getNumSamples()), 0);
    EXPECT_NE (std::memcmp (fromA.getReadPointer (0), own.getReadPointer (0), sizeof (float) * (size_t) fromA.getNumSamples()), 0);

    // A preset does not carry it, and loading one keeps the instance's.
    const auto preset = presetsFolder().getChildFile ("Seed.vnpr");
    ASSERT_TRUE (b.getPresets().saveCurrentStateAsPreset (preset).wasOk());
    EXPECT_FALSE (preset.loadFileAsString().contains ("Random_Seed"));

    // An older document, or a seed that is not a whole decimal number in 64 bits,
    // keeps the instance's own; the extremes of 64 bits are taken.
    struct Case { const char* attribute; std::optional<juce::int64> seed; };
    // std::nullopt means that the instance's own seed is expected. One above the 64-bit maximum is
    // refused, not wrapped round, and a leading space is refused too, although parameter values
    // accept spaces around a number.
    const Case cases[] = {
        { "", std::nullopt },
        { "Random_Seed=\"42\"", 42 },
        { "Random_Seed=\"-9223372036854775808\"", std::numeric_limits<juce::int64>::min() },
        { "Random_Seed=\"9223372036854775807\"", std::numeric_limits<juce::int64>::max() },
        { "Random_Seed=\"9223372036854775808\"", std::nullopt },
        { "Random_Seed=\"12x\"", std::nullopt },
        { "Random_Seed=\" 12\"", std::nullopt },
        { "Random_Seed=\"\"", std::nullopt },
    };
    for (const auto& k : cases)
    {
        VorlaneAudioProcessor p;
        // Taken before loading, as this is the value expected when the document's seed is missing
        // or refused.
        const auto ownSeed = p.getSignalChain().getRandomSeed();
        const auto doc = stateBlock (juce::String ("<Vorlane Extended_Sync=\"1\" ") + k.attribute
                                     + "><PARAM id=\"drive\" value=\"40\"/></Vorlane>");
        p.setStateInformation (doc.getData(), (int) doc.getSize());
        EXPECT_EQ (p.getSignalChain().getRandomSeed(), k.seed.value_or (ownSeed)) << k.attribute;
        // A refused seed must not stop the rest of the document from loading.
        EXPECT_EQ (vorlane::test::plain (p, "drive"), 40.0f) << k.attribute;
    }
}

TEST_F (StateDocument, LoadingKeepsTheUndoHistory)
{
    VorlaneAudioProcessor p;
    auto& undo = p.getUndoManager();
    undo.beginNewTransaction();
    // Passing the undo manager turns this into an undoable step, which gives the history something
    // to lose. Which parameter child 0 is does not matter.
    p.getTreeState().state.getChild (0).setProperty ("value", 500.0f, &undo);
    ASSERT_TRUE (undo.canUndo());

    const auto block = stateBlock (presetXml ({ { "drive", 10 } }));
    p.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_TRUE (undo.canUndo());
}

//==============================================================================
// Bad input: nothing crashes, and where the block yields no document the
// parameters, the map and the preset name stay as they were.

juce::MemoryBlock raw (std::initializer_list<int> bytes)
{
    juce::MemoryBlock b;
    // Appends the first byte of each int as it lies in memory, which is the low byte on a
    // little-endian machine. Values are meant to lie in 0 to 255.
    for (int v : bytes)
        b.append (&v, 1);
    return b;
}

// Builds a block in the host format but writes statedLength as given, whether or not it fits the
// text; -5 goes in as the unsigned 4294967291. A keepBytes of 0 or more sets the final size, so 8
// leaves the header alone.
juce::MemoryBlock framed (const juce::String& text, int statedLength, int keepBytes = -1)
{
    juce::MemoryBlock b;
    b.append ("VC2!", 4);
    // Keeps the field little-endian on a big-endian machine as well, to match what the processor
    // writes.
    const auto len = juce::ByteOrder::swapIfBigEndian ((juce::uint32) statedLength);
    b.append (&len, 4);
    b.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    b.append ("", 1);
    if (keepBytes >= 0)
        b.setSize ((size_t) keepBytes);
    return b;
}

// Well-formed at any depth, with the drive parameter beside the nested part and not inside it. So
// depth alone decides whether 77 arrives: 40 levels load, 20000 are refused.
juce::String nested (int depth)
{
    juce::String s;
    for (int i = 0; i < depth; ++i) s << "<a>";
    for (int i = 0; i < depth; ++i) s << "</a>";
    return "<Vorlane>" + s + "<PARAM id=\"drive\" value=\"77\"/></Vorlane>";
}

TEST_F (StateDocument, BlocksWithoutADocumentChangeNothing)
{
    // Holds 77 while the processors below start at 12, so a block accepted by mistake would show
    // at once.
    const auto doc = presetXml ({ { "drive", 77 } });
    const int docLength = (int) doc.getNumBytesAsUTF8();

    // Half the text is lost in two ways: "truncated" states the full length but drops the bytes,
    // while "stated length cuts the text" keeps the bytes and states half. Either way the XML
    // breaks off in the middle and must not be used in part.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "empty", {} },
        { "four zero bytes", raw ({ 0, 0, 0, 0 }) },
        { "header only", framed ("", 8, 8) },
        { "wrong magic", [&] { auto b = framed (doc, docLength); static_cast<char*> (b.getData())[0] = 'X'; return b; }() },
        { "zero length", framed (doc, 0) },
        { "negative length", framed (doc, -5) },
        { "truncated", framed (doc, docLength, 8 + docLength / 2) },
        { "stated length cuts the text", framed (doc, docLength / 2) },
        { "not XML", framed ("this is not XML", 15) },
        { "binary", raw ({ 'V', 'C', '2', '!', 4, 0, 0, 0, 0xff, 0xfe, 0x00, 0x81 }) },
        { "nested far too deep", framed (nested (20000), (int) nested (20000).getNumBytesAsUTF8()) },
    };

    for (const auto& [name, block] : cases)
    {
        SCOPED_TRACE (name);
        VorlaneAudioProcessor p;
        setPlain (p, "drive", 12.0f);
        // Unlike drive, this one also shows a conversion that ran with no document loaded: the 5
        // would become 8.
        setPlain (p, "lfo_synced_rate", 5.0f);
        // Without a received controller this gives the mapping -1, enough to show below that the
        // map was not cleared.
        p.getCCMapper().assignLastCC ("shape");
        p.getPresets().setCurrentPresetName ("Before");

        p.setStateInformation (block.getData(), (int) block.getSize());

        EXPECT_EQ (plain (p, "drive"), 12.0f);
        EXPECT_EQ (plain (p, "lfo_synced_rate"), 5.0f); // no conversion ran
        EXPECT_EQ (p.getCCMapper().getMappedCC ("shape"), -1);
        EXPECT_EQ (p.getPresets().getCurrentPresetName(), "Before");
    }
}

TEST_F (StateDocument, OversizedLengthFieldReadsTheTextThatIsThere)
{
    const auto doc = presetXml ({ { "drive", 77 } });
    // The header claims 2147483647 bytes, far more than the block has. The reader must stop at the
    // end of the block. The text there is complete and loads, unlike the "truncated" case above,
    // where the stated length is also too large.
    const auto block = framed (doc, std::numeric_limits<int>::max());

    VorlaneAudioProcessor p;
    p.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (plain (p, "drive"), 77.0f);
}

TEST_F (StateDocument, OddDocumentsLoadByTheContainersRules)
{
    struct Case
    {
        const char* name;
        juce::String xml;
        float drive; // expected afterwards; the processor starts at 12
    };

    // Near the size limit of a host state once written out with indentation.
    juce::String huge ("<Vorlane Extended_Sync=\"1\">");
    // The cast applies first, so the multiplication by 3 is done on the converted limit; it has to
    // stay below about 715 million to fit a 32-bit int.
    for (int i = 0; huge.length() < (int) vorlane::documentLimits::stateBytes * 3 / 4; ++i)
        huge << "<junk n=\"" << i << "\"/>";
    huge << "<PARAM id=\"drive\" value=\"33\"/></Vorlane>";

    // Read the results against the start at 12: 12 means the parameter was left alone, 0 is its
    // default or lower end and 100 its upper end. Finite numbers are clamped, so 1e9 gives 100,
    // but "inf" gives the default 0. When two elements name drive, neither 44 nor 2 is taken.
    const Case cases[] = {
        { "foreign root", "<Something><PARAM id=\"drive\" value=\"44\"/></Something>", 44 },
        { "unknown id", "<Vorlane><PARAM id=\"nonsense\" value=\"44\"/></Vorlane>", 12 },
        { "any element with an id counts (the container's rule)", "<Vorlane><PARaM id=\"drive\" value=\"44\"/></Vorlane>", 44 },
        { "...and names its parameter once", "<Vorlane><PARAM id=\"drive\" value=\"44\"/><PAR id=\"drive\" value=\"2\"/></Vorlane>", 12 },
        { "no value: default", "<Vorlane><PARAM id=\"drive\"/></Vorlane>", 0 },
        { "not a number", "<Vorlane><PARAM id=\"drive\" value=\"loud\"/></Vorlane>", 0 },
        { "above range", "<Vorlane><PARAM id=\"drive\" value=\"1e9\"/></Vorlane>", 100 },
        { "below range", "<Vorlane><PARAM id=\"drive\" value=\"-50\"/></Vorlane>", 0 },
        { "infinite: default", "<Vorlane><PARAM id=\"drive\" value=\"inf\"/></Vorlane>", 0 },
        { "NaN: default", "<Vorlane><PARAM id=\"drive\" value=\"nan\"/></Vorlane>", 0 },
        { "hex: default", "<Vorlane><PARAM id=\"drive\" value=\"0x10\"/></Vorlane>", 0 },
        { "number then junk: default", "<Vorlane><PARAM id=\"drive\" value=\"33abc\"/></Vorlane>", 0 },
        { "spaces around a number", "<Vorlane><PARAM id=\"drive\" value=\" 33 \"/></Vorlane>", 33 },
        { "nested a little", nested (40), 77 },
        { "very large", huge, 33 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VorlaneAudioProcessor p;
        setPlain (p, "drive", 12.0f);
        // Set to a value of its own, to show that a document changes just the parameters it names
        // and does not reset the others.
        setPlain (p, "shape", 20.0f);

        const auto block = stateBlock (c.xml);
        p.setStateInformation (block.getData(), (int) block.getSize());

        EXPECT_EQ (plain (p, "drive"), c.drive);
        EXPECT_EQ (plain (p, "shape"), 20.0f); // not mentioned: kept
        // Reads the raw value that the audio code works with, where an infinite or NaN value from
        // the document would do harm.
        EXPECT_TRUE (std::isfinite (*p.getRawParameters()[(size_t) vorlane::drive]));

        // Whatever was loaded, the next save is a valid document again.
        juce::MemoryBlock saved;
        // Saved from the same processor right after the odd load, so whatever that load left in
        // the state tree has to go through the writer too.
        p.getStateInformation (saved);
        auto xml = decode (saved);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("Extended_Sync"), "1");

        // ...and it holds what plays, clamped values included.
        for (const auto* param : xml->getChildIterator())
            if (param->getStringAttribute ("id") == "drive" || param->getStringAttribute ("id") == "shape")
            {
                // Checked separately because a missing attribute would be read as 0 below, and so
                // pass in the rows that expect 0.
                EXPECT_TRUE (param->hasAttribute ("value"));
                // For "above range" the saved document must say 100, not the 1e9 that came in. The
                // cast brings the parsed double back to the precision of the parameter.
                EXPECT_EQ ((float) param->getDoubleAttribute ("value"), plain (p, param->getStringAttribute ("id")));
            }
    }
}

} // namespace
