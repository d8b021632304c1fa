#pragma once

#include <juce_core/juce_core.h>

/**
    What shows the progress of a gig load: the window that owns it hands it to the gig
    manager (GigManager::setLoadProgress). A load without one shows nothing.

    The loader calls it on the message thread and runs no message loop of its own: a
    display that wants to be painted while the load goes on lets the message loop run
    for a moment inside these calls, and that is the only place where anything queued
    for the message thread can run during a load.
*/
class GigLoadProgress
{
public:
    virtual ~GigLoadProgress() = default;

    /** A load begins: "Opening Gig..." or, when the gig is reloaded after an audio
        change, "Applying changes...". */
    virtual void gigLoadStarted (const juce::String& title) = 0;

    /** The share of the load done (0..1) and what is being read now (empty: the text
        stays as it was). */
    virtual void gigLoadProgressed (double fraction, const juce::String& message) = 0;

    /** The load has ended, whichever way. */
    virtual void gigLoadFinished() = 0;
};
