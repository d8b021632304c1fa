#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*
    Message boxes shared by every subsystem. For now this holds the warning box; the
    questions and text-entry boxes join it here.
*/

/** Shows a warning box with the title, the message and one OK button, drawn by our own
    look-and-feel even when native alert windows are switched on (the setting is
    restored afterwards).

    With async false it must be called on the message thread and returns when the box
    is closed. With async true it may be called from any thread: it posts the same
    box, with copies of both texts, to the message thread and returns at once. */
void showWarningBox (const juce::String& title, const juce::String& message, bool async);
