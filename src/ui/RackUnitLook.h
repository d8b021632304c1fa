#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    What the look-and-feel needs to draw a panel (rack unit) of the panel view. The
    panel fills one in its paint and hands it to VantorLookAndFeel::drawRackUnit.
*/
struct RackUnitLook
{
    /** The style code of a panel drawn in its custom colour. */
    static constexpr int customColourStyle = 1024;

    int width = 0;                  ///< the panel's size
    int height = 0;
    int style = 0;                  ///< 0 to 11, or customColourStyle
    juce::Colour customColour;      ///< fill of a customColourStyle panel
    bool highlighted = false;       ///< doubles the inner face's outline
    bool isGlobal = false;          ///< a panel of the global rackspace ("G L O B A L" in its margin)
};
