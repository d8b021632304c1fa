#pragma once

#include <juce_graphics/juce_graphics.h>

/*
    The rounded dark box drawn behind several panels and the touch keypad. Message
    thread (any thread drawing into an image of its own).
*/

/** A 1-pixel outline 0xff484848 two pixels below the box (its shadow), the box filled
    with 0xff1c1c1c, and a 1-pixel black outline around it. */
void drawRoundedBoxWithShadow (juce::Graphics& g, int x, int y, int width, int height, int cornerSize);
