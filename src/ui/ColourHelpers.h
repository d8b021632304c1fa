#pragma once

#include <juce_graphics/juce_graphics.h>

/*
    Colours built from numbers that scripts and extensions pass in, and random colours
    for widgets. Any thread (makeRandomColour uses JUCE's shared random generator, which
    is not locked: call it from the message thread).
*/

/** An ARGB colour from components 0..1: each is clamped to 0..1 (NaN counts as 0); red,
    green and blue are scaled to 0..255 and rounded (halves away from zero); alpha 0
    gives 0, 1 gives 255, values between give alpha x 255.996 truncated. */
juce::uint32 makeColourFromRgba (double red, double green, double blue, double alpha);

/** An opaque colour whose red, green and blue each are minComponent plus a value drawn
    uniformly from 0 .. maxComponent - minComponent - 1 (every component is minComponent
    when the range is empty); components are kept within 0..255. */
juce::Colour makeRandomColour (int minComponent, int maxComponent);
