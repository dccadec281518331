// The CLAP's editor as a host embeds it: in a window of the host's own (on
// Linux on a virtual X server, the message loop on the host's descriptors and
// timers; on Windows a child of the host's HWND, on the host's message pump).
#include <gtest/gtest.h>

#include <limits>

#ifdef _WIN32
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #define WIN32_LEAN_AND_MEAN
 #include <windows.h>
#else
 #include <X11/Xlib.h>
#endif

#include "ClapTestHost.h"

namespace
{
const std::string clapFile = VORLANE_CLAP_FILE;

#ifdef _WIN32
const char* const windowApi = CLAP_WINDOW_API_WIN32;

/** The host's own window. */
struct HostWindow
{
    HostWindow()
    {
        window = CreateWindowExW (0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE,
                                  0, 0, 1600, 1000, nullptr, nullptr, GetModuleHandleW (nullptr), nullptr);
        display = window;
    }
    ~HostWindow()
    {
        if (window != nullptr)
            DestroyWindow (window);
    }

    /** The windows directly inside the host's window. */
    unsigned children()
    {
        unsigned n = 0;
        for (auto child = GetWindow (window, GW_CHILD); child != nullptr; child = GetWindow (child, GW_HWNDNEXT))
            ++n;
        return n;
    }

    /** The client size of the one window inside. */
    std::pair<uint32_t, uint32_t> childSize()
    {
        RECT r {};
        GetClientRect (GetWindow (window, GW_CHILD), &r);
        return { (uint32_t) (r.right - r.left), (uint32_t) (r.bottom - r.top) };
    }

    void attach (clap_window_t& w) const { w.win32 = window; }

    HWND display = nullptr; // whether there is a window
    HWND window = nullptr;
};
#else
const char* const windowApi = CLAP_WINDOW_API_X11;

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

    /** The size of the one window inside. */
    std::pair<uint32_t, uint32_t> childSize()
    {
        XSync (display, False);
        Window root, parent, *list = nullptr;
        unsigned n = 0;
        std::pair<uint32_t, uint32_t> size;
        XQueryTree (display, window, &root, &parent, &list, &n);
        if (n == 1)
        {
            XWindowAttributes a {};
            XGetWindowAttributes (display, list[0], &a);
            size = { (uint32_t) a.width, (uint32_t) a.height };
        }
        if (list != nullptr)
            XFree (list);
        return size;
    }

    void attach (clap_window_t& w) const { w.x11 = window; }

    Display* display = nullptr;
    Window window = 0;
};
#endif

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
    HostWindow parent;
    ASSERT_NE (parent.display, nullptr) << "no host window (no X server?)";

    ClapTestHost host (clapFile);
    ASSERT_NE (host.gui, nullptr);
    ASSERT_TRUE (host.activate (48000.0, 256));
#ifndef _WIN32
    EXPECT_FALSE (host.fds.empty()) << "JUCE's descriptors are registered with the host";
#endif

    EXPECT_TRUE (host.gui->is_api_supported (host.plugin, windowApi, false));
    EXPECT_FALSE (host.gui->is_api_supported (host.plugin, windowApi, true));
    EXPECT_FALSE (host.gui->is_api_supported (host.plugin, CLAP_WINDOW_API_WAYLAND, false));
    EXPECT_FALSE (host.gui->create (host.plugin, windowApi, true));

    for (int round = 0; round < 2; ++round) // created, destroyed, created again
    {
        SCOPED_TRACE (round);
        ASSERT_TRUE (host.gui->create (host.plugin, windowApi, false));
        EXPECT_FALSE (host.gui->create (host.plugin, windowApi, false)) << "one editor at a time";
        ASSERT_TRUE (host.gui->set_scale (host.plugin, 1.0));

        clap_window_t window {};
        window.api = windowApi;
        parent.attach (window);
        ASSERT_TRUE (host.gui->set_parent (host.plugin, &window));
        ASSERT_TRUE (host.gui->show (host.plugin));
        pumpFor (host, 20);
        EXPECT_EQ (parent.children(), 1u);

        clap_gui_resize_hints_t hints {};
        ASSERT_TRUE (host.gui->get_resize_hints (host.plugin, &hints));
        EXPECT_TRUE (hints.preserve_aspect_ratio);
        EXPECT_EQ (hints.aspect_ratio_width * 4, hints.aspect_ratio_height * 7);
        EXPECT_TRUE (host.gui->can_resize (host.plugin));

        // Sizes the host asks for come back at 7:4, within the editor's limits.
        const std::vector<std::pair<uint32_t, uint32_t>> asked { { 1400, 800 }, { 1000, 300 }, { 10, 10 }, { 1050, 600 } };
        for (auto [w, h] : asked)
        {
            ASSERT_TRUE (host.gui->adjust_size (host.plugin, &w, &h));
            EXPECT_NEAR ((double) w / (double) h, 7.0 / 4.0, 0.02) << w << "x" << h;
            EXPECT_GE (w, 87u);
            ASSERT_TRUE (host.gui->set_size (host.plugin, w, h));
            uint32_t gotW = 0, gotH = 0;
            ASSERT_TRUE (host.gui->get_size (host.plugin, &gotW, &gotH));
            EXPECT_EQ (gotW, w);
            EXPECT_EQ (gotH, h);
            pumpFor (host, 5);
            EXPECT_EQ (parent.childSize(), std::make_pair (w, h)) << "the window in the host's is that size";
        }
        EXPECT_EQ (host.resizeRequests, 0) << "the host's own sizes are not asked back";

        // The host's scale: the same editor in twice the pixels.
        uint32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0;
        host.gui->get_size (host.plugin, &w1, &h1);
        ASSERT_TRUE (host.gui->set_scale (host.plugin, 2.0));
        host.gui->get_size (host.plugin, &w2, &h2);
        EXPECT_EQ (w2, 2 * w1);
        EXPECT_EQ (h2, 2 * h1);
        pumpFor (host, 5);
        EXPECT_EQ (parent.childSize(), std::make_pair (w2, h2));
        EXPECT_FALSE (host.gui->set_scale (host.plugin, std::numeric_limits<double>::quiet_NaN()));

        // Audio runs while the editor is open.
        std::vector<float> l (256, 0.1f), r (256, 0.1f);
        for (int i = 0; i < 10; ++i)
        {
            ASSERT_EQ (host.process (l.data(), r.data(), 256), CLAP_PROCESS_CONTINUE);
            host.pump();
        }

        ASSERT_TRUE (host.gui->hide (host.plugin));
        host.gui->destroy (host.plugin);
        pumpFor (host, 20);
        EXPECT_EQ (parent.children(), 0u);
    }
}

#ifndef _WIN32
TEST (ClapEditor, AHostWithoutDescriptorsRunsJucesMessagesOnItsTimer)
{
    {
        ClapTestHost host (clapFile, false, true);
        EXPECT_TRUE (host.fds.empty());
        EXPECT_EQ (host.timers.size(), 1u);
        EXPECT_TRUE (host.gui->is_api_supported (host.plugin, windowApi, false));

        // A second instance in a host with neither shares the first one's loop.
        ClapTestHost poorer (clapFile, false, false);
        EXPECT_TRUE (poorer.gui->is_api_supported (poorer.plugin, windowApi, false));
    }

    // Alone, a host with neither gets no editor: nothing would run its messages.
    ClapTestHost poorer (clapFile, false, false);
    EXPECT_FALSE (poorer.gui->is_api_supported (poorer.plugin, windowApi, false));
    EXPECT_FALSE (poorer.gui->create (poorer.plugin, windowApi, false));
}
#endif

TEST (ClapEditor, DestroyedWithTheEditorOpen)
{
    HostWindow parent;
    ASSERT_NE (parent.display, nullptr);
    {
        ClapTestHost host (clapFile);
        ASSERT_TRUE (host.activate (44100.0, 128));
        ASSERT_TRUE (host.gui->create (host.plugin, windowApi, false));
        clap_window_t window {};
        window.api = windowApi;
        parent.attach (window);
        ASSERT_TRUE (host.gui->set_parent (host.plugin, &window));
        pumpFor (host, 10);
    }
    EXPECT_EQ (parent.children(), 0u);
}
