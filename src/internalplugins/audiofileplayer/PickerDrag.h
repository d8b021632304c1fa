#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The vertical drag of the player's number pickers: one step per mouse event whose
    whole-pixel height differs from the last one, up or down whatever the distance.
    The first event of a gesture measures from where the mouse went down.

    Threads: message thread.
*/
class PickerDrag
{
public:
    /** +1 (moved up), -1 (moved down) or 0 (same height). */
    int step (const juce::MouseEvent& e);

    /** Ends the gesture (mouse up). */
    void endGesture() noexcept   { dragging = false; }

private:
    int lastY = 0;
    bool dragging = false;
};
