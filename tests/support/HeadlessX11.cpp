// On a bare X server (Xvfb, no window manager) the window-manager atoms that
// JUCE only looks up, never creates, do not exist, and JUCE then sets window
// properties with atom 0, which aborts the program. Before anything else
// runs, intern those atoms and keep the connection open so the server keeps
// them (it resets when its last client leaves).
#include <cstdlib>
#include <dlfcn.h>
#include <initializer_list>

namespace
{

struct InternWindowManagerAtoms
{
    InternWindowManagerAtoms()
    {
        if (std::getenv ("DISPLAY") == nullptr)
            return;

        auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (x11 == nullptr)
            return;

        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));

        if (openDisplay == nullptr || internAtom == nullptr)
            return;

        auto* display = openDisplay (nullptr);
        if (display == nullptr)
            return;

        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                  "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                  "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_WINDOW_TYPE_COMBO",
                                  "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_FRAME_EXTENTS", "_NET_WORKAREA",
                                  "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_MOVE",
                                  "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MINIMIZE" })
            internAtom (display, name, 0);

        // The display stays open for the life of the process.
    }
};

const InternWindowManagerAtoms internWindowManagerAtoms;

} // namespace
