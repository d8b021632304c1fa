#include "ui/NativeWindowStack.h"

// X11 headers define True, False and None: keep them in this file only.
#include <X11/Xlib.h>

#include <cstdint>
#include <cstdlib>

namespace
{
/** One short-lived connection per call: requests from any client act on any window. */
struct Connection
{
    Connection() : display (std::getenv ("DISPLAY") != nullptr ? XOpenDisplay (nullptr) : nullptr) {}
    ~Connection() { if (display != nullptr) XCloseDisplay (display); }

    Display* const display;
};

::Window toWindow (void* handle)
{
    return (::Window) (std::uintptr_t) handle;
}
} // namespace

bool NativeWindowStack::raise (void* nativeWindowHandle)
{
    const Connection connection;

    if (connection.display == nullptr || nativeWindowHandle == nullptr)
        return false;

    XRaiseWindow (connection.display, toWindow (nativeWindowHandle));
    XSync (connection.display, False);
    return true;
}
