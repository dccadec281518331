// The controller pass runs on the audio thread: with a full map and
// controllers arriving, a block must still allocate nothing. Every allocation
// made by the processing thread is counted while blocks run.
#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "TestHelpers.h"

using vorlane::VorlaneAudioProcessor;

namespace
{

TEST (StateAllocation, MappedControllersAllocateNothing)
{
    VorlaneAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    auto& mapper = processor.getCCMapper();

    // Every parameter bound, two of them to one controller.
    int cc = 0;
    for (const auto& id : processor.parameterIDs)
    {
        juce::MidiBuffer learn;
        learn.addEvent (juce::MidiMessage::controllerEvent (1, juce::jmin (cc++, 19), 0), 0);
        mapper.processMidi (learn, processor.getTreeState());
        mapper.assignLastCC (id);
    }

    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    for (int n = 0; n < 24; ++n)
        midi.addEvent (juce::MidiMessage::controllerEvent (1 + n % 16, n, (n * 37) % 128), n);

    auto buffer = vorlane::test::sineBlock (256, 220.0, 48000.0, 0.5f);
    processor.processBlock (buffer, midi); // first notifications settle outside the count

    int allocations = 0;
    {
        vorlane::test::AllocationCount count;
        for (int i = 0; i < 50; ++i)
        {
            midi.clear();
            for (int n = 0; n < 24; ++n)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, n, (n * 37 + i) % 128), n);
            processor.processBlock (buffer, midi);
        }
        allocations = count.get();
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (mapper.getPublishedEntryCount(), processor.parameterIDs.size());
}

} // namespace
