#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Window-state texts ("x y w h", "fs x y w h", as juce::ResizableWindow writes them)
    come from the options file, which a performer may edit or carry to a smaller
    screen. Before a window takes one, it is made to fit: no larger than the screen it
    is mostly on, and lying on that screen. A text that gives no usable rectangle
    becomes empty (the window keeps its default place).

    Message thread for clampToScreens; clamp itself is pure.
*/
class WindowStateClamp
{
public:
    /** The state made to fit one of the given screen areas (the one it overlaps
        most, else the first). */
    static juce::String clamp (const juce::String& state, const juce::Array<juce::Rectangle<int>>& screenAreas);

    /** The same with the user areas of the connected displays. */
    static juce::String clampToScreens (const juce::String& state);
};
