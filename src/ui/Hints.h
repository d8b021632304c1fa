#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*
    Hints: short usage tips that slide in over the lower part of the main window, one
    at a time, with a "Next" button and a "No more hints" switch. Silenced hints are
    remembered under the option "DontShowHintAgain_" followed by the hint's key (random
    hints use the empty key); switching the switch off again re-enables every hint.

    The main window shows the panel (UIToolkitServices::showSlideInMessage); the first
    hint slides in over 1000 ms, every later one over 300 ms.

    Threads: message thread.
*/

/** The tips, in a fixed order. */
extern const juce::StringArray hintTexts;

/** Shows a random tip titled "KV Hint" (nothing while hints are silenced, unless
    evenIfDisabled). */
void showRandomHint (bool evenIfDisabled);

/** Shows one tip in the slide-in panel (nothing while silenced, unless evenIfDisabled);
    "Next" shows a random tip with the same evenIfDisabled. */
void showHintMessage (const juce::String& key, const juce::String& title, const juce::String& message,
                      bool evenIfDisabled);

/** The hint's icon (a new drawable each time). */
std::unique_ptr<juce::Drawable> createHintIcon();
