/*
 * Opens an X connection and interns a fixed list of window-manager atoms on it.
 */
#include "base/WindowSystemPreparation.h"

// X11 headers define True, False and None: keep them in this file only.
#include <X11/Xlib.h>

#include <cstdlib>

void prepareWindowSystemForBareServers()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return;

    // Static and not closed here, so a second call reuses this connection.
    static Display* keptConnection = XOpenDisplay (nullptr);
    if (keptConnection == nullptr)
        return;

    const char* names[] = { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                            "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" };
    Atom atoms[sizeof (names) / sizeof (names[0])];
    // False for only_if_exists makes the server create the atoms it lacks.
    XInternAtoms (keptConnection, const_cast<char**> (names), (int) (sizeof (names) / sizeof (names[0])), False, atoms);
    XSync (keptConnection, False);
}
