#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RackSpace;

/**
    Keeps a widget being resized by its frame inside its panel: at least 16 pixels
    wide and high, or, for a widget on a panel (usePanelArea), inside the panel's usable
    area and at least 4/285 of the usable width. A resize of a panel's widget announces
    "MSG_WIDGET_PROPERTIES_CHANGED" on its rackspace's engine so that the inspectors follow.

    Threads: message thread.
*/
class BoundsConstrainerWithGrid : public juce::ComponentBoundsConstrainer
{
public:
    /** For a widget of the rackspace's panel, or of none (null: no panel area, nothing
        announced). */
    explicit BoundsConstrainerWithGrid (RackSpace* panelOwner);

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;

    RackSpace* const panelOwner;
    const bool usePanelArea;

    /** The smallest size of a widget on a panel, as a share of the usable width. */
    static constexpr double minimumShareOfPanel = 0.014035088;
};
