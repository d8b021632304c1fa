#pragma once

/**
    The keyboard's state as the window system knows it now.

    JUCE asks the X server only for the mouse buttons and learns the keys from its own
    windows' key events, so a key held before any window of ours has the focus (Shift
    held while the program starts) is not in juce::ModifierKeys. This asks the server.

    Threads: message thread.
*/
namespace RealtimeKeyboard
{
/** True while a Shift key is down (false without a display). */
bool isShiftDown();
}
