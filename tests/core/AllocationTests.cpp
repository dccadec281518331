// processBlock must not allocate once prepared: every allocation made by the
// processing thread is counted while a block runs.
#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "TestHelpers.h"

using vorlane::VorlaneAudioProcessor;

namespace
{

TEST (Allocation, ProcessBlockAllocatesNothingAfterPreparation)
{
    using namespace vorlane::test;

    // announced is the block size promised to prepareToPlay and block the size really passed to
    // processBlock, so a case can break that promise: 1000 samples after announcing 64.
    struct Case { const char* name; int announced; int block; std::vector<std::pair<const char*, float>> settings; bool bypassSwitching = false; };
    const Case cases[] = {
        { "defaults", 512, 512, {} },
        { "everything_on", 256, 256, { { "filter_cutoff_mod_depth", 80.0f }, { "lfo_wave", 6.0f }, { "drive", 70.0f },
                                       { "feedback", 50.0f }, { "bpf_gain", -3.0f }, { "filter_post", 1.0f } } },
        { "synced_lfo", 128, 100, { { "lfo_sync", 1.0f }, { "lfo_synced_rate", 13.0f }, { "filter_cutoff_mod_depth", 50.0f } } },
        { "longer_than_announced", 64, 1000, { { "drive", 30.0f } } },
        { "bypassed_and_switching", 256, 256, { { "drive", 30.0f } }, true }, // the host's bypass, in and out
    };

    for (const auto& c : cases)
    {
        VorlaneAudioProcessor processor;
        FixedTempoPlayHead head;
        head.bpm = 128.0;
        processor.setPlayHead (&head);
        processor.prepareToPlay (48000.0, c.announced);
        // Set before the counter exists, so what the setters themselves allocate is not counted.
        for (const auto& [id, value] : c.settings)
            setPlain (processor, id, value);

        auto buffer = sineBlock (c.block, 220.0, 48000.0, 0.5f);
        juce::MidiBuffer midi;
        midi.ensureSize (256);
        // Sample 3 lies inside even the shortest block used here, 100 samples.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 100), 3);

        int allocations = 0;
        {
            // The inner scope ends the counting before EXPECT_EQ, whose failure message may
            // allocate; the total is copied out while the counter still lives.
            vorlane::test::AllocationCount count;
            for (int i = 0; i < 50; ++i)
            {
                // Bypass goes on at i = 0, 14, 28, 42 and off at 7, 21, 35, 49, so seven blocks
                // run in each state. The switch itself happens under the counter.
                if (c.bypassSwitching && i % 7 == 0)
                    processor.getBypassParameter()->setValueNotifyingHost (i % 14 == 0 ? 1.0f : 0.0f);
                processor.processBlock (buffer, midi);
            }
            allocations = count.get();
        }

        EXPECT_EQ (allocations, 0) << c.name;
        // head is declared after processor and so destroyed first; detaching it keeps the
        // processor from holding a dangling pointer.
        processor.setPlayHead (nullptr);
    }
}

TEST (Allocation, QualityAndSeedChangesWhileProcessingAllocateNothing)
{
    using namespace vorlane::test;
    VorlaneAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    setPlain (processor, "drive", 60.0f);
    setPlain (processor, "dry_wet", 70.0f);
    auto buffer = sineBlock (256, 220.0, 48000.0, 0.5f);
    juce::MidiBuffer midi;

    // Every change of factor, each played through its crossover, with the
    // distortion on and off.
    int allocations = 0;
    // The order moves both up and down between factors; the pass at 8 turns the distortion off and
    // the next one turns it on again.
    for (int factor : { 16, 4, 8, 2, 16, 2 })
    {
        processor.setPlaybackQuality (factor);
        setPlain (processor, "distortion_active", factor == 8 ? 0.0f : 1.0f);
        processor.getSignalChain().setRandomSeed (factor); // the random tables rebuilt
        // Starts after the three changes, so only the blocks that take them up are counted.
        vorlane::test::AllocationCount count;
        // Six blocks of 256 are 1536 samples, 32 ms at 48 kHz.
        for (int i = 0; i < 6; ++i)
            processor.processBlock (buffer, midi);
        allocations += count.get();
    }
    EXPECT_EQ (allocations, 0);
    // The buffer is processed in place through all 36 blocks, so this looks at the last output.
    EXPECT_TRUE (allFinite (buffer));
}

} // namespace
