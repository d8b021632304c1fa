#include "ui/RealtimeKeyboard.h"

// X11 headers define True, False and None: keep them in this file only.
#include <X11/Xlib.h>

bool RealtimeKeyboard::isShiftDown()
{
    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    const bool known = XQueryPointer (display, DefaultRootWindow (display), &root, &child, &rootX, &rootY, &x, &y, &mask) != 0;
    XCloseDisplay (display);

    return known && (mask & ShiftMask) != 0;
}
