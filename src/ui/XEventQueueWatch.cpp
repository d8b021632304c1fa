// This file reaches the X connection of the window system layer, so it is compiled
// without the precompiled header, with the window system's declarations switched on.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/XEventQueueWatch.h"

XEventQueueWatch::XEventQueueWatch()
{
    startTimer (100);
}

XEventQueueWatch::~XEventQueueWatch()
{
    stopTimer();
}

void XEventQueueWatch::timerCallback()
{
    wakeIfEventsWait();
}

bool XEventQueueWatch::wakeIfEventsWait()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr || juce::ComponentPeer::getNumPeers() == 0)
        return false;

    const auto window = (::Window) (juce::pointer_sized_uint) juce::ComponentPeer::getPeer (0)->getNativeHandle();

    if (window == 0)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock xLock;

    // Counts the events already read, without a request to the server.
    if (XEventsQueued (display, QueuedAlready) == 0)
        return false;

    // A client message of a type nobody handles: the server sends it back through the
    // socket, the loop wakes and takes every queued event in order.
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "KORVANE_WAKE", False);
    event.xclient.format = 32;
    XSendEvent (display, window, False, NoEventMask, &event);
    XFlush (display);
    return true;
}
