// The CLAP's editor as a Linux host embeds it: in a window of the host's own
// on a virtual X server, the message loop on the host's descriptors and timers.
#include <gtest/gtest.h>

#include <limits>

#include <X11/Xlib.h>

#include "ClapTestHost.h"

namespace
{
// Every host here is built from this one path, and ClapTestHost::entry keys its table of loaded
// modules by it, so all the tests share a single loaded module and whatever state it keeps between
// instances.
const std::string clapFile = VORLANE_CLAP_FILE;

/** The host's own window, on its own connection. */
struct HostWindow
{
    // If no X server answers, display stays null and window 0; a test must check display before it
    // uses either.
    HostWindow()
    {
        display = XOpenDisplay (nullptr);
        if (display != nullptr)
        {
            window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1600, 1000, 0, 0, 0);
            XMapWindow (display, window);
            // Waits until the server has created the window. The plug-in is handed only the
            // window's id and may use it over another connection, where an id still in this
            // connection's buffer would not exist yet.
            XSync (display, False);
        }
    }
    ~HostWindow()
    {
        if (display != nullptr)
        {
            XDestroyWindow (display, window);
            XCloseDisplay (display);
        }
    }

    /** The windows inside the host's window. */
    unsigned children()
    {
        // Counts direct children only. The sync covers this connection alone, so a window the
        // plug-in is still creating or removing is seen only once its own requests have reached
        // the server.
        XSync (display, False);
        Window root, parent, *list = nullptr;
        unsigned n = 0;
        XQueryTree (display, window, &root, &parent, &list, &n);
        if (list != nullptr)
            XFree (list);
        return n;
    }

    Display* display = nullptr;
    Window window = 0;
};

// A round is one pass of pump(), not a span of time: each registered timer fires once per round
// whatever its period, and nothing sleeps.
void pumpFor (ClapTestHost& host, int rounds)
{
    for (int i = 0; i < rounds; ++i)
        host.pump();
}
} // namespace

TEST (ClapEditor, EmbedsResizesScalesAndGoesInTheHostsWindow)
{
    // Declared before the host so that it is destroyed after it: a failed ASSERT leaves the test
    // early, and the embedded editor still needs its parent then.
    HostWindow parent;
    ASSERT_NE (parent.display, nullptr) << "no X server";

    ClapTestHost host (clapFile);
    ASSERT_NE (host.gui, nullptr);
    ASSERT_TRUE (host.activate (48000.0, 256));
    EXPECT_FALSE (host.fds.empty()) << "JUCE's descriptors are registered with the host";

    // The last argument asks for a floating window. Only an embedded X11 editor is on offer, and
    // create must refuse what is_api_supported refuses.
    EXPECT_TRUE (host.gui->is_api_supported (host.plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (host.gui->is_api_supported (host.plugin, CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE (host.gui->is_api_supported (host.plugin, CLAP_WINDOW_API_WAYLAND, false));
    EXPECT_FALSE (host.gui->create (host.plugin, CLAP_WINDOW_API_X11, true));

    for (int round = 0; round < 2; ++round) // created, destroyed, created again
    {
        SCOPED_TRACE (round);
        ASSERT_TRUE (host.gui->create (host.plugin, CLAP_WINDOW_API_X11, false));
        EXPECT_FALSE (host.gui->create (host.plugin, CLAP_WINDOW_API_X11, false)) << "one editor at a time";
        // Sets the scale the sizes below are measured at, since the round before ended at 2.0.
        ASSERT_TRUE (host.gui->set_scale (host.plugin, 1.0));

        clap_window_t window {};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = parent.window;
        ASSERT_TRUE (host.gui->set_parent (host.plugin, &window));
        ASSERT_TRUE (host.gui->show (host.plugin));
        pumpFor (host, 20);
        EXPECT_EQ (parent.children(), 1u);

        clap_gui_resize_hints_t hints {};
        ASSERT_TRUE (host.gui->get_resize_hints (host.plugin, &hints));
        EXPECT_TRUE (hints.preserve_aspect_ratio);
        // Cross-multiplied, so any multiple of 7:4 passes: 7 and 4 give 28 on both sides, 14 and 8
        // give 56.
        EXPECT_EQ (hints.aspect_ratio_width * 4, hints.aspect_ratio_height * 7);
        EXPECT_TRUE (host.gui->can_resize (host.plugin));

        // Sizes the host asks for come back at 7:4, within the editor's limits.
        const std::vector<std::pair<uint32_t, uint32_t>> asked { { 1400, 800 }, { 1000, 300 }, { 10, 10 }, { 1050, 600 } };
        // The pair is copied, so adjust_size can overwrite w and h; from there on they hold the
        // corrected size, not the one in the table.
        for (auto [w, h] : asked)
        {
            ASSERT_TRUE (host.gui->adjust_size (host.plugin, &w, &h));
            // Whole pixels rarely hit 1.75 exactly: 87 x 50 gives 1.74, which the tolerance
            // allows.
            EXPECT_NEAR ((double) w / (double) h, 7.0 / 4.0, 0.02) << w << "x" << h;
            EXPECT_GE (w, 87u);
            ASSERT_TRUE (host.gui->set_size (host.plugin, w, h));
            uint32_t gotW = 0, gotH = 0;
            ASSERT_TRUE (host.gui->get_size (host.plugin, &gotW, &gotH));
            EXPECT_EQ (gotW, w);
            EXPECT_EQ (gotH, h);
            pumpFor (host, 5);
        }
        // The counter is never reset, so in the second round this also covers the change of scale
        // and the teardown in the first.
        EXPECT_EQ (host.resizeRequests, 0) << "the host's own sizes are not asked back";

        // The host's scale: the same editor in twice the pixels.
        uint32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0;
        host.gui->get_size (host.plugin, &w1, &h1);
        ASSERT_TRUE (host.gui->set_scale (host.plugin, 2.0));
        host.gui->get_size (host.plugin, &w2, &h2);
        EXPECT_EQ (w2, 2 * w1);
        EXPECT_EQ (h2, 2 * h1);
        // NaN makes every ordered comparison false, so a check such as scale <= 0 alone would not
        // catch it.
        EXPECT_FALSE (host.gui->set_scale (host.plugin, std::numeric_limits<double>::quiet_NaN()));

        // Audio runs while the editor is open.
        std::vector<float> l (256, 0.1f), r (256, 0.1f);
        for (int i = 0; i < 10; ++i)
        {
            // Processing is in place, so each block takes the previous block's output as its
            // input.
            ASSERT_EQ (host.process (l.data(), r.data(), 256), CLAP_PROCESS_CONTINUE);
            host.pump();
        }

        ASSERT_TRUE (host.gui->hide (host.plugin));
        host.gui->destroy (host.plugin);
        pumpFor (host, 20);
        EXPECT_EQ (parent.children(), 0u);
    }
}

TEST (ClapEditor, AHostWithoutDescriptorsRunsJucesMessagesOnItsTimer)
{
    {
        ClapTestHost host (clapFile, false, true);
        EXPECT_TRUE (host.fds.empty());
        EXPECT_EQ (host.timers.size(), 1u);
        EXPECT_TRUE (host.gui->is_api_supported (host.plugin, CLAP_WINDOW_API_X11, false));

        // A second instance in a host with neither shares the first one's loop.
        ClapTestHost poorer (clapFile, false, false);
        // This host is destroyed before the one above it, so the loop it borrows outlives it.
        EXPECT_TRUE (poorer.gui->is_api_supported (poorer.plugin, CLAP_WINDOW_API_X11, false));
    }

    // Alone, a host with neither gets no editor: nothing would run its messages.
    ClapTestHost poorer (clapFile, false, false);
    // Both hosts of the block are gone here, so the same question gets the opposite answer: it
    // depends on the other instances alive in the process.
    EXPECT_FALSE (poorer.gui->is_api_supported (poorer.plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (poorer.gui->create (poorer.plugin, CLAP_WINDOW_API_X11, false));
}

TEST (ClapEditor, DestroyedWithTheEditorOpen)
{
    HostWindow parent;
    ASSERT_NE (parent.display, nullptr);
    {
        // The inner block ends the host while the parent window still exists to be counted.
        // Neither hide nor destroy is called on the editor, so the plug-in's own destroy must
        // remove the window, with no later pump to finish the job.
        ClapTestHost host (clapFile);
        ASSERT_TRUE (host.activate (44100.0, 128));
        ASSERT_TRUE (host.gui->create (host.plugin, CLAP_WINDOW_API_X11, false));
        clap_window_t window {};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = parent.window;
        ASSERT_TRUE (host.gui->set_parent (host.plugin, &window));
        pumpFor (host, 10);
    }
    EXPECT_EQ (parent.children(), 0u);
}
