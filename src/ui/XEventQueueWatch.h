#pragma once

#include <juce_events/juce_events.h>

/**
    Keeps X events from waiting unseen in the window system library's queue.

    The message loop wakes for window events when the X connection's socket has data.
    A request that waits for the server's reply (the mouse position, the focus, a
    window's place: JUCE makes them from timers and paint code, outside the event
    handler) reads whatever events arrived meanwhile into the library's queue, where
    the socket no longer shows them: such an event (a close from the window manager,
    a key) then waits until some other event arrives, which on a quiet machine without
    a window manager may be never. Ten times a second this looks at the queue without
    asking the server; when events wait there, it sends the program a harmless event of
    its own, whose arrival wakes the loop, which then handles everything queued.

    Threads: message thread.
*/
class XEventQueueWatch : private juce::Timer
{
public:
    XEventQueueWatch();
    ~XEventQueueWatch() override;

    /** Looks once (the timer's work); true when events waited and the wake-up was sent. */
    bool wakeIfEventsWait();

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (XEventQueueWatch)
};
