// Several threads at once, as a host drives the plug-in: an audio thread with
// controller and program-change messages, the message thread editing the map,
// loading presets and running the container's timers, and a host thread making
// state calls. Meant to run under ThreadSanitizer (scripts/tsan-stress.sh);
// in a plain build it still checks that nothing deadlocks or crashes.
#include "StateTestSupport.h"

#include <iostream>
#include <thread>

using vorlane::VorlaneAudioProcessor;

namespace
{

using namespace vorlane::test;
using juce::MidiMessage;

double stressSeconds()
{
    const auto text = juce::SystemStats::getEnvironmentVariable ("VORLANE_STRESS_SECONDS", "3");
    return juce::jlimit (0.1, 600.0, text.getDoubleValue());
}

using Stress = UserFolders;

TEST_F (Stress, AudioMessageAndHostThreadsTogether)
{
    for (int i = 0; i < 4; ++i)
        writePreset (programFolder().getChildFile ("Program " + juce::String (i) + ".vnpr"),
                     { { "drive", 10.0f * (float) i }, { "lfo_synced_rate", (float) i } }, i % 2 == 0 ? "1" : "");
    writePreset (presetsFolder().getChildFile ("A.vnpr"), { { "shape", 30 } });
    writePreset (presetsFolder().getChildFile ("B.vnpr"), { { "shape", 70 } }, {});

    VorlaneAudioProcessor p;
    p.prepareToPlay (48000.0, 128);

    juce::MemoryBlock initialState;
    p.getStateInformation (initialState);

    std::atomic<bool> stop { false };
    std::atomic<int> audioBlocks { 0 }, hostCalls { 0 }, threadsRunning { 2 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer events;
        juce::Random random (1);

        while (! stop.load())
        {
            buffer.clear();
            events.clear();

            for (int i = 0; i < 4; ++i)
                events.addEvent (MidiMessage::controllerEvent (1 + i, random.nextInt (8), random.nextInt (128)), i);

            if (random.nextInt (20) == 0)
                events.addEvent (MidiMessage::programChange (1, random.nextInt (5)), 5);

            p.processBlock (buffer, events);
            ++audioBlocks;
        }

        --threadsRunning;
    });

    std::thread host ([&]
    {
        juce::MemoryBlock block;

        for (int i = 0; ! stop.load(); ++i)
        {
            if (i % 3 == 0)
                p.setStateInformation (initialState.getData(), (int) initialState.getSize());
            else
                p.getStateInformation (block);

            ++hostCalls;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        --threadsRunning;
    });

    // This thread is the message thread.
    auto* mm = juce::MessageManager::getInstance();
    const auto end = juce::Time::getMillisecondCounterHiRes() + stressSeconds() * 1000.0;
    const char* ids[] = { "filter_cutoff", "drive", "shape", "dry_wet" };
    auto map = juce::parseXML ("<Vorlane_MIDI_MAP><filter_cutoff cc=\"1\"/><drive cc=\"2\"/></Vorlane_MIDI_MAP>");
    juce::MemoryBlock block;

    for (int i = 0; juce::Time::getMillisecondCounterHiRes() < end; ++i)
    {
        auto& mapper = p.getCCMapper();

        switch (i % 8)
        {
            case 0: mapper.assignLastCC (ids[i % 4]); break;
            case 1: mapper.clearMapping (ids[(i / 8) % 4]); break;
            case 2: mapper.loadMap (*map); break;
            case 3: p.getPresets().loadPresetByIndex ({ "A", "B" }, (i / 8) % 2); break;
            case 4: p.getProgramChanges().finishOnMessageThread(); break;
            case 5: p.getStateInformation (block); break;
            case 6: if (i % 64 == 6) mapper.clearAll(); break;
            default: p.getPresets().selectNextPreset(); break;
        }

        mm->runDispatchLoopUntil (1);
    }

    // A state call from the host thread waits for the message thread, so keep
    // dispatching until both threads are out.
    stop = true;
    while (threadsRunning.load() > 0)
        mm->runDispatchLoopUntil (1);

    audio.join();
    host.join();

    std::cout << "audio blocks " << audioBlocks.load() << ", host state calls " << hostCalls.load() << std::endl;
    EXPECT_GT (audioBlocks.load(), 100);
    EXPECT_GT (hostCalls.load(), 10);

    // Still whole afterwards.
    p.getStateInformation (block);
    auto xml = decode (block);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 23);
    for (const auto& id : p.parameterIDs)
        EXPECT_TRUE (std::isfinite (plain (p, id))) << id;
}

} // namespace
