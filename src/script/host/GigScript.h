#pragma once

#include <juce_core/juce_core.h>

/**
    The gig-wide script. Globals creates it at start-up and subscribes it on the
    "Globals" bus; its destructor removes those subscriptions.

    This is the minimal form that the script hosts will replace: it has no script to
    compile yet.

    Threads: message thread.
*/
class GigScript
{
public:
    GigScript();
    ~GigScript();

    /** Compiles the gig script; returns true when it compiled. */
    bool compile();

    /** How often compile() was called. */
    int getNumCompiles() const noexcept   { return numCompiles; }

private:
    int numCompiles = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GigScript)
};
