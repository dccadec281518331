// The CLAP on three threads at once, as a host drives it: an audio thread
// processing with parameter events (hostile values too), controllers and
// program changes; the main thread opening, sizing and closing the editor and
// running the plug-in's messages; and a host thread saving and loading states
// and reading values and texts. Meant to run under ThreadSanitizer
// (scripts/tsan-stress.sh) on a virtual X server; in a plain build it still
// checks that nothing deadlocks or crashes.
//
// The audio and host threads keep a host's pace (blocks at a few times real
// time, a pause between state rounds). Unpaced, they post messages (the
// parameters' async updates, the message-thread locks of the state calls)
// faster than one main thread runs them, and JUCE's message queue, which runs
// until it is empty, never hands the main thread back.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <random>
#include <thread>

#include "ClapTestHost.h"

namespace
{
double stressSeconds()
{
    const char* text = std::getenv ("VORLANE_STRESS_SECONDS");
    const double s = text != nullptr ? std::atof (text) : 3.0;
    return std::min (600.0, std::max (0.1, s));
}
} // namespace

TEST (ClapStress, AudioMainAndHostThreadsTogether)
{
    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr) << "no X server";
    const Window parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1600, 1000, 0, 0, 0);
    XMapWindow (display, parent);
    XSync (display, False);

    ClapTestHost host (VORLANE_CLAP_FILE);
    ASSERT_TRUE (host.activate (48000.0, 128));

    std::vector<clap_id> ids;
    for (uint32_t i = 0; i < host.params->count (host.plugin); ++i)
    {
        clap_param_info_t info {};
        ASSERT_TRUE (host.params->get_info (host.plugin, i, &info));
        ids.push_back (info.id);
    }
    std::vector<uint8_t> initial;
    ASSERT_TRUE (host.save (initial));

    std::atomic<bool> stop { false }, hostThreadDone { false };
    std::atomic<int> blocks { 0 }, stateCalls { 0 };

    std::thread audio ([&]
    {
        // Four times real time: 128 frames at 48 kHz every 0.67 ms.
        const auto start = std::chrono::steady_clock::now();
        const auto blockTime = std::chrono::duration<double> (128.0 / 48000.0 / 4.0);
        std::mt19937 random (1);
        std::vector<float> left (128), right (128);
        const double odd[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1e9, 1e9 };
        while (! stop)
        {
            std::vector<clap_event_param_value_t> values;
            std::vector<clap_event_midi_t> midi;
            for (int k = 0; k < 4; ++k)
            {
                const auto id = ids[random() % ids.size()];
                const double value = random() % 8 == 0 ? odd[random() % 4] : (double) (random() % 1000) / 10.0;
                values.push_back (ClapTestHost::paramEvent (id, value, (uint32_t) (k * 16)));
            }
            midi.push_back (ClapTestHost::midiEvent (0xb0, (uint8_t) (1 + random() % 8), (uint8_t) (random() % 128), 70));
            if (random() % 20 == 0)
                midi.push_back (ClapTestHost::midiEvent (0xc0, (uint8_t) (random() % 5), 0, 90));

            std::vector<const clap_event_header_t*> events;
            for (const auto& e : values)
                events.push_back (&e.header);
            for (const auto& e : midi)
                events.push_back (&e.header);
            for (size_t i = 0; i < left.size(); ++i)
                left[i] = right[i] = 0.3f * std::sin (0.01f * (float) (blocks * 128 + (int) i));
            if (host.process (left.data(), right.data(), 128, events) != CLAP_PROCESS_CONTINUE)
                ADD_FAILURE() << "a block failed";
            ++blocks;
            std::this_thread::sleep_until (start + std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockTime * blocks.load()));
        }
    });

    std::thread hostThread ([&]
    {
        std::vector<uint8_t> saved = initial, now;
        char text[64];
        for (int n = 0; ! stop; ++n)
        {
            EXPECT_TRUE (host.save (now, (uint64_t) (1 + n % 97)));
            EXPECT_TRUE (host.load (n % 2 == 0 ? saved : initial, (uint64_t) (1 + n % 31)));
            saved.swap (now);
            for (const auto id : ids)
            {
                double value = 0.0;
                host.params->get_value (host.plugin, id, &value);
                host.params->value_to_text (host.plugin, id, value, text, sizeof (text));
            }
            ++stateCalls;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        hostThreadDone = true;
    });

    // The main thread: the editor opened, sized and closed again and again.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double> (stressSeconds());
    int editors = 0;
    while (std::chrono::steady_clock::now() < until)
    {
        ASSERT_TRUE (host.gui->create (host.plugin, CLAP_WINDOW_API_X11, false));
        clap_window_t window {};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = parent;
        ASSERT_TRUE (host.gui->set_parent (host.plugin, &window));
        host.gui->show (host.plugin);
        for (uint32_t w : { 1400u, 875u, 1050u })
        {
            uint32_t h = w * 4 / 7;
            host.gui->adjust_size (host.plugin, &w, &h);
            host.gui->set_size (host.plugin, w, h);
            for (int i = 0; i < 5; ++i)
                host.pump();
        }
        host.gui->set_scale (host.plugin, editors % 2 == 0 ? 1.0 : 1.5);
        host.gui->destroy (host.plugin);
        host.pump();
        ++editors;
    }

    // A state load off the main thread waits for the main thread's messages,
    // so they keep running until the host thread is done, as in a host.
    stop = true;
    audio.join();
    while (! hostThreadDone)
        host.pump();
    hostThread.join();
    for (int i = 0; i < 10; ++i)
        host.pump();
    host.deactivate();

    std::cout << blocks << " blocks, " << stateCalls << " state rounds, " << editors << " editors\n";
    EXPECT_GT (blocks.load(), 0);
    EXPECT_GT (stateCalls.load(), 0);
    EXPECT_GT (editors, 0);

    XDestroyWindow (display, parent);
    XCloseDisplay (display);
}
