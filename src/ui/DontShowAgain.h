#pragma once

#include <juce_core/juce_core.h>

/*
    Questions and warnings that the performer can silence. The box carries a check box
    "Don't show this again"; a ticked box, confirmed with OK, is kept in the options file
    under "DontShowWarningAgain_" followed by the caller's key. Hints use the same flags
    with the prefix "DontShowHintAgain_". The display options re-enable every warning or
    every hint by removing all flags of a prefix.

    Threads: message thread.
*/

/** True when the option prefix + key holds true (absent: false). */
bool isDontShowFlagSet (const juce::String& prefix, const juce::String& key);

/** Stores true under prefix + key, then saves the options file when it has changes. */
void setDontShowFlag (const juce::String& prefix, const juce::String& key);

/** Removes every option whose key begins with the prefix (case-sensitive), then saves. */
void removeOptionsWithPrefix (const juce::String& prefix);

/** Asks an OK/Cancel question unless it was silenced (then true at once). True when the
    user pressed OK; the flag is stored only on OK with the box ticked. */
bool askWithDontShowAgain (const juce::String& key, const juce::String& title, const juce::String& message);

/** Shows a warning with OK unless it was silenced; the flag is stored only when the box
    was ticked and the warning closed with OK (not with Escape). */
void warnWithDontShowAgain (const juce::String& key, const juce::String& title, const juce::String& message);
