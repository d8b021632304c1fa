#pragma once

#include <juce_core/juce_core.h>

/*
    Watches the script callbacks of the owners as the script callback thread takes them:
    the callbacks queued (with the side they wait on while a variation switch holds
    them), the held ones released or dropped, and the callbacks run at once on a
    caller's thread. Each callback is described by one line, the owner's name, ": " and
    the callback with its arguments ("Rack 1: $beatchanged 1 2").

    The application installs none: without an observer no line is ever built. Tests
    install one (ScriptCallbackScheduler::setObserver) to check the order of callbacks.

    Threads: callbackQueued, heldCallbacksReleased and heldCallbacksDropped are called
    under the scheduler's lock, from any thread; callbackRunNow from the thread that runs
    the callback. An observer takes no lock of the scheduler and must not call it.
*/
class ScriptCallbackObserver
{
public:
    virtual ~ScriptCallbackObserver() = default;

    /** A callback was queued; held: it waits with the held callbacks. */
    virtual void callbackQueued (const juce::String& line, bool held) = 0;

    /** The held callbacks were moved, in order, behind the waiting ones. */
    virtual void heldCallbacksReleased() = 0;

    /** The held callbacks were dropped. */
    virtual void heldCallbacksDropped() = 0;

    /** A callback ran at once on the calling thread. */
    virtual void callbackRunNow (const juce::String& line) = 0;
};
