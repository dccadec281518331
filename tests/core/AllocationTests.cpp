// processBlock must not allocate once prepared: every allocation made by the
// processing thread is counted while a block runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "TestHelpers.h"

namespace
{
thread_local bool counting = false;
std::atomic<int> allocations { 0 };
}

void* operator new (std::size_t size)
{
    if (counting)
        allocations.fetch_add (1);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size) { return operator new (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

namespace
{

TEST (Allocation, ProcessBlockAllocatesNothingAfterPreparation)
{
    using namespace vorlane::test;

    struct Case { const char* name; int announced; int block; std::vector<std::pair<const char*, float>> settings; };
    const Case cases[] = {
        { "defaults", 512, 512, {} },
        { "everything_on", 256, 256, { { "filter_cutoff_mod_depth", 80.0f }, { "lfo_wave", 6.0f }, { "drive", 70.0f },
                                       { "feedback", 50.0f }, { "bpf_gain", -3.0f }, { "filter_post", 1.0f } } },
        { "synced_lfo", 128, 100, { { "lfo_sync", 1.0f }, { "lfo_synced_rate", 13.0f }, { "filter_cutoff_mod_depth", 50.0f } } },
        { "longer_than_announced", 64, 1000, { { "drive", 30.0f } } },
    };

    for (const auto& c : cases)
    {
        VorlaneAudioProcessor processor;
        FixedTempoPlayHead head;
        head.bpm = 128.0;
        processor.setPlayHead (&head);
        processor.prepareToPlay (48000.0, c.announced);
        for (const auto& [id, value] : c.settings)
            setPlain (processor, id, value);

        auto buffer = sineBlock (c.block, 220.0, 48000.0, 0.5f);
        juce::MidiBuffer midi;
        midi.ensureSize (256);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 100), 3);

        allocations = 0;
        counting = true;
        for (int i = 0; i < 50; ++i)
            processor.processBlock (buffer, midi);
        counting = false;

        EXPECT_EQ (allocations.load(), 0) << c.name;
        processor.setPlayHead (nullptr);
    }
}

} // namespace
