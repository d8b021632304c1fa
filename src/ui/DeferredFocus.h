#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Keyboard focus for a field once the message loop has come round, so that a dialog
    laid out before its window shows still gets the caret in it: nothing if by then the
    field is gone or not showing.

    Threads: message thread.
*/
class DeferredFocus
{
public:
    static void grabWhenShowing (juce::Component& field);
};
