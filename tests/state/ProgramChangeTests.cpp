#include "StateTestSupport.h"

#include <thread>

using vorlane::VorlaneAudioProcessor;

namespace
{

using namespace vorlane::test;
using juce::MidiMessage;

struct ProgramChange : UserFolders
{
    ProgramChange()
    {
        writePreset (programFolder().getChildFile ("1 Lead.vnpr"), { { "drive", 10 }, { "feedback", 10 } });
        writePreset (programFolder().getChildFile ("2 Pad.vnpr"), { { "drive", 20 }, { "feedback", 20 } });
        writePreset (programFolder().getChildFile ("10 Bass.vnpr"), { { "drive", 30 }, { "feedback", 30 }, { "lfo_synced_rate", 5 } }, {});
    }

    /** Runs the message loop until the processor has finished a queued change. */
    static void finishOnMessageThread (VorlaneAudioProcessor& p)
    {
        runMessagesUntil ([&p] { return ! p.getProgramChanges().isQueued(); });
    }

    static void program (VorlaneAudioProcessor& p, std::initializer_list<int> numbers, int channel = 1)
    {
        juce::MidiBuffer events;
        for (int n : numbers)
            events.addEvent (MidiMessage::programChange (channel, n), 0);
        runBlock (p, events);
    }
};

TEST_F (ProgramChange, ProgramNumbersFollowTheFolderInNaturalOrder)
{
    VorlaneAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    EXPECT_EQ (p.getProgramChanges().getProgramList(), juce::StringArray ({ "1 Lead.vnpr", "2 Pad.vnpr", "10 Bass.vnpr" }));

    const std::pair<int, float> cases[] = { { 1, 20 }, { 0, 10 }, { 2, 30 }, { 3, 30 }, { 127, 30 } };

    for (const auto& [number, drive] : cases)
    {
        SCOPED_TRACE (number);
        program (p, { number });
        EXPECT_EQ (plain (p, "drive"), drive);
    }

    // Without an editor the name stays; the legacy file was converted.
    EXPECT_EQ (p.getPresets().getCurrentPresetName(), "INIT");
    EXPECT_EQ (plain (p, "lfo_synced_rate"), 8.0f);
}

TEST_F (ProgramChange, LastOfABlockWinsOnAnyChannelAndAppliesToThatBlock)
{
    VorlaneAudioProcessor p;
    p.prepareToPlay (48000.0, 512);

    for (int channel : { 1, 7, 16 })
    {
        SCOPED_TRACE (channel);
        program (p, { 2, 0 }, channel);
        EXPECT_EQ (plain (p, "drive"), 10.0f);
        EXPECT_FLOAT_EQ (p.getSignalChain().getBlockSettings().feedback, 0.1f);
        program (p, { 0, 2 }, channel);
        EXPECT_EQ (plain (p, "drive"), 30.0f);

        // The block that carried the change already played the new values.
        EXPECT_EQ (p.getSignalChain().getBlockSettings().lfoSyncedRate, 8);
        EXPECT_FLOAT_EQ (p.getSignalChain().getBlockSettings().feedback, 0.3f);
    }
}

TEST_F (ProgramChange, ListIsFixedAtConstruction)
{
    VorlaneAudioProcessor p;
    writePreset (programFolder().getChildFile ("0 New.vnpr"), { { "drive", 99 } });

    program (p, { 0 });
    EXPECT_EQ (plain (p, "drive"), 10.0f); // still "1 Lead"
    program (p, { 3 });
    EXPECT_EQ (plain (p, "drive"), 10.0f);

    VorlaneAudioProcessor later;
    program (later, { 0 });
    EXPECT_EQ (plain (later, "drive"), 99.0f);
}

TEST_F (ProgramChange, EmptyOrMissingFolderDoesNothing)
{
    for (bool removeFolder : { false, true })
    {
        programFolder().deleteRecursively();
        if (! removeFolder)
            programFolder().createDirectory();

        VorlaneAudioProcessor p;
        setPlain (p, "drive", 55.0f);
        program (p, { 0 });
        EXPECT_EQ (plain (p, "drive"), 55.0f);
    }
}

TEST_F (ProgramChange, DeletedFileOrUnreadableFileChangesNothing)
{
    VorlaneAudioProcessor p;
    setPlain (p, "drive", 55.0f);

    programFolder().getChildFile ("1 Lead.vnpr").deleteFile();
    programFolder().getChildFile ("2 Pad.vnpr").replaceWithText ("garbage");

    program (p, { 0 });
    program (p, { 1 });
    EXPECT_EQ (plain (p, "drive"), 55.0f);
}

TEST_F (ProgramChange, WithAnEditorTheMessageThreadLoadsItAndTheNameIsShown)
{
    VorlaneAudioProcessor p;
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
    ASSERT_NE (p.getActiveEditor(), nullptr);

    program (p, { 1, 2 });
    EXPECT_TRUE (p.getProgramChanges().isQueued());
    EXPECT_EQ (p.getProgramChanges().getQueuedProgram(), 2);
    EXPECT_EQ (plain (p, "drive"), 0.0f); // nothing yet

    // The processor finishes it on its own; the editor only shows the name.
    finishOnMessageThread (p);
    EXPECT_FALSE (p.getProgramChanges().isQueued());
    EXPECT_EQ (plain (p, "drive"), 30.0f);
    EXPECT_EQ (p.getPresets().getCurrentPresetName(), "10 Bass");
    EXPECT_EQ (plain (p, "lfo_synced_rate"), 8.0f); // same rule as every other load

    // Out of range: the flag is lowered, nothing else happens.
    program (p, { 9 });
    finishOnMessageThread (p);
    EXPECT_FALSE (p.getProgramChanges().isQueued());
    EXPECT_EQ (p.getPresets().getCurrentPresetName(), "10 Bass");

    // A change queued just before the editor closes is still loaded.
    program (p, { 0 });
    editor.reset();
    finishOnMessageThread (p);
    EXPECT_EQ (p.getPresets().getCurrentPresetName(), "1 Lead");
}

TEST_F (ProgramChange, AudioThreadLoadReachesTheStateTreeAndTheHostDocument)
{
    VorlaneAudioProcessor p;
    p.prepareToPlay (48000.0, 512);

    const auto onAudioThread = [&p] (int number)
    {
        std::thread audio ([&p, number] { program (p, { number }); });
        audio.join();
    };

    const auto treeValue = [&p] (const char* id)
    {
        return (float) p.getTreeState().state.getChildWithProperty ("id", id).getProperty ("value");
    };

    // The parameters change at once; the tree follows on the message thread.
    onAudioThread (2);
    EXPECT_EQ (plain (p, "drive"), 30.0f);
    EXPECT_EQ (plain (p, "lfo_synced_rate"), 8.0f);
    EXPECT_EQ (treeValue ("drive"), 0.0f);

    runMessagesUntil ([&] { return treeValue ("drive") == 30.0f; });

    EXPECT_EQ (treeValue ("drive"), 30.0f);
    EXPECT_EQ (treeValue ("lfo_synced_rate"), 8.0f);
    EXPECT_FALSE (p.getTreeState().state.hasProperty ("Extended_Sync")); // as the legacy file held it

    // A host save that comes before the message thread got round to it
    // already holds the new program.
    onAudioThread (0);
    juce::MemoryBlock block;
    p.getStateInformation (block);
    auto xml = decode (block);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByAttribute ("id", "drive")->getDoubleAttribute ("value"), 10.0);
    EXPECT_EQ (xml->getChildByAttribute ("id", "lfo_synced_rate")->getDoubleAttribute ("value"), 8.0);
    EXPECT_EQ (p.getPresets().getCurrentPresetName(), "INIT");
}

} // namespace
