#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Restacks windows on the screen without activating them. JUCE's toFront asks the
    window manager to activate the window, which takes the keyboard focus from the
    window the performer types in (and does nothing at all where no window manager
    runs); a raise alone leaves the focus where it is.

    Threads: message thread.
*/
class WindowStacking
{
public:
    /** Puts the window (a window on the desktop) on top of the stacking order,
        leaving the keyboard focus where it is. Nothing for a window not on the desktop. */
    static void raiseWithoutFocus (juce::Component& window);
};
