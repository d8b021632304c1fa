#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/**
    Runs the message loop for a while inside a call, so that work the call has posted
    (deleting windows, a mode switch) takes effect before the call goes on.

    Everything posted meanwhile runs too, unrelated messages included: a menu command,
    a key or a posted script request could start a second command in the middle of the
    first. Work that must not nest therefore goes through runWhenNotNested(): inside a
    running loop it is kept back and runs, in the order it was given, once the outermost
    loop has ended.

    Threads: run() on the message thread; runWhenNotNested() from any thread (other
    threads always post).
*/
class NestedMessageLoop
{
public:
    /** Runs the message loop for the given time. Message thread. */
    static void run (int milliseconds);

    /** True while run() is running on the message thread. */
    static bool isRunning() noexcept;

    /** Runs the work at once on the message thread when no nested loop runs; otherwise
        keeps it until the outermost loop has ended. From another thread it is posted to
        the message thread and treated the same way there. */
    static void runWhenNotNested (std::function<void()> work);
};
