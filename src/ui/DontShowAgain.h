#pragma once

#include <juce_core/juce_core.h>

/**
    Warnings that the performer can silence; the choice is kept in the options file
    under a prefix ("DontShowWarningAgain_") and the caller's key.

    This is the minimal form that the UI toolkit will replace with its check-box
    dialog: the flag operations and a warning whose second button silences it.

    Threads: message thread.
*/

/** True when the option prefix + key holds true. */
bool isDontShowFlagSet (const juce::String& prefix, const juce::String& key);

/** Stores true under prefix + key and saves. */
void setDontShowFlag (const juce::String& prefix, const juce::String& key);

/** Shows a warning unless it was silenced; the performer may silence it. */
void warnWithDontShowAgain (const juce::String& key, const juce::String& title, const juce::String& message);
