// This file reaches the X connection of the window system layer, so it is compiled
// without the precompiled header, with the window system's declarations switched on.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/WindowStacking.h"

void WindowStacking::raiseWithoutFocus (juce::Component& window)
{
    auto* peer = window.getPeer();
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (peer == nullptr || display == nullptr)
        return;

    auto w = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();

    if (w == 0)
        return;

    juce::XWindowSystemUtilities::ScopedXLock xLock;

    // The window's top-level ancestor is what is stacked among the screen's windows:
    // the window itself, or the frame a window manager put around it (whose raise the
    // window manager is asked to carry out).
    const auto root = DefaultRootWindow (display);

    for (;;)
    {
        ::Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, w, &rootReturn, &parent, &children, &count) == 0)
            return;

        if (children != nullptr)
            XFree (children);

        if (parent == 0 || parent == root)
            break;

        w = parent;
    }

    XRaiseWindow (display, w);
    XFlush (display);

    // JUCE's own list of windows in their order follows.
    peer->handleBroughtToFront();
}
