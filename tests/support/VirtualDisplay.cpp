/*
 * Interns window-manager atoms by name over an X connection of its own, then waits in XSync until
 * the server has handled the requests. The connection is never closed.
 */
#include "VirtualDisplay.h"

#include <X11/Xlib.h>

namespace vorlane::test
{

void prepareVirtualDisplay()
{
    // A null name makes Xlib take the display from DISPLAY.
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    const char* names[] = {
        "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
        "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_STATE",
        "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS",
        "_WIN_HINTS", "KWM_WIN_DECORATION", "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "_NET_WM_ALLOWED_ACTIONS",
        "_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MINIMIZE",
        "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_FULLSCREEN",
        "_NET_WM_ICON", "_NET_WM_NAME", "_NET_WM_USER_TIME", "_NET_ACTIVE_WINDOW", "_NET_WM_PID", "UTF8_STRING",
    };

    // False for only_if_exists makes the server create a missing atom; an existing one is just
    // looked up, so repeating a name is harmless.
    for (const auto* name : names)
        XInternAtom (display, name, False);

    // Stay connected: a bare X server resets, forgetting the atoms, when its
    // last client leaves.
    XSync (display, False);
}

} // namespace vorlane::test
