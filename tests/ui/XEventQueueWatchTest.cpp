// Compiled without the precompiled header: it reaches the window system's X connection.
// The test framework comes before the X headers, whose macros (None, Bool) it would meet.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/XEventQueueWatch.h"

#include "MessagePump.h"

namespace
{
struct ClosableWindow : juce::DocumentWindow
{
    ClosableWindow() : juce::DocumentWindow ("Queue watch", juce::Colours::black, 0)
    {
        setUsingNativeTitleBar (true);
        setSize (200, 100);
        setVisible (true);
    }

    void closeButtonPressed() override   { ++closeRequests; }

    int closeRequests = 0;
};

/** Asks the window to close as a window manager does, through a connection of its own,
    and waits until the server has passed it on. */
void sendCloseFromAnotherClient (::Window window)
{
    auto* other = XOpenDisplay (nullptr);
    ASSERT_NE (other, nullptr);

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (other, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (other, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (other, window, False, NoEventMask, &event);
    XSync (other, False);
    XCloseDisplay (other);
}
} // namespace

TEST (XEventQueueWatch, AnEventThatARequestReadIntoTheQueueIsHandledOnceTheWatchSeesIt)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display";

    ClosableWindow window;
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto xWindow = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    kvtest::pump (500);   // the window's own start-up events

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    sendCloseFromAnotherClient (xWindow);

    // A request that waits for its reply (as the mouse position or the focus do, from
    // timers) reads the close into the library's queue: the socket is empty again.
    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        XSync (display, False);
        ASSERT_GT (XEventsQueued (display, QueuedAlready), 0);
    }

    // The message loop alone does not see it.
    kvtest::pump (300);
    EXPECT_EQ (window.closeRequests, 0) << "the loop found the queued event by itself";

    XEventQueueWatch watch;
    EXPECT_TRUE (watch.wakeIfEventsWait());
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return window.closeRequests == 1; }));

    // Nothing waits any more: the watch stays quiet.
    kvtest::pump (100);
    EXPECT_FALSE (watch.wakeIfEventsWait());
}
