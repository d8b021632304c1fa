#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Keeps a widget being resized by its frame inside its panel: at least 16 pixels
    wide and high, or, for a widget on a panel (usePanelArea), inside the panel's usable
    area and at least 4/285 of the usable width. A resize announces
    "MSG_WIDGET_PROPERTIES_CHANGED" so that the inspectors follow.

    Threads: message thread.
*/
class BoundsConstrainerWithGrid : public juce::ComponentBoundsConstrainer
{
public:
    explicit BoundsConstrainerWithGrid (bool usePanelArea);

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;

    const bool usePanelArea;

    /** The smallest size of a widget on a panel, as a share of the usable width. */
    static constexpr double minimumShareOfPanel = 0.014035088;
};
