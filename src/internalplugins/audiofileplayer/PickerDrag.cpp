/*
 * Turns mouse events into single steps by comparing whole-pixel heights; screen y grows downwards,
 * so a smaller y gives +1.
 */
#include "internalplugins/audiofileplayer/PickerDrag.h"

int PickerDrag::step (const juce::MouseEvent& e)
{
    const int y = juce::roundToInt (e.position.y);

    if (! dragging)
    {
        dragging = true;
        lastY = juce::roundToInt (e.mouseDownPosition.y);
    }

    if (y == lastY)
        return 0;

    const int direction = y < lastY ? 1 : -1;
    lastY = y;
    return direction;
}
