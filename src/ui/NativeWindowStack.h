#pragma once

/**
    The window system's stacking of our top-level windows.

    JUCE brings a window to the front on Linux only by asking the window manager
    (_NET_ACTIVE_WINDOW). Without a window manager (a bare X server on a stage machine,
    a test display) nobody answers, and a window shown later stays under the windows
    made before it. This raises the window itself, as the X server allows any client to;
    under a window manager the request goes to the manager, which may honour it.

    Threads: message thread.
*/
namespace NativeWindowStack
{
/** Raises the top-level X window (a peer's native handle) above its siblings. False
    without a display or a window. */
bool raise (void* nativeWindowHandle);
}
