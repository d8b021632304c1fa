#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    What the look-and-feel needs to draw one connection of the wiring view. The
    connection component fills one in its paint and hands it to
    VantorLookAndFeel::drawConnector; the path stays owned by the component.
*/
struct ConnectorLook
{
    int sourceChannel = 0;              ///< audio channel index, or PinLook::midiChannel
    int destinationChannel = 0;
    const juce::Path* path = nullptr;   ///< the outline of the stroked curve; null draws nothing
};
