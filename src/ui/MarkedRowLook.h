#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The look of a marked row in the lists of rackspaces and songs: the row tinted with
    the colour, a bar of it at each edge.

    Threads: message thread.
*/
class MarkedRowLook
{
public:
    static void draw (juce::Graphics& g, juce::Colour colour, int width, int height);
};
