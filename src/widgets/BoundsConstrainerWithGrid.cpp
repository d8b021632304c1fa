/*
 * Corrects a rectangle that is too small, then lets JUCE's constrainer keep it inside the allowed
 * area, and finally announces a resize. The minimum comes first so that the base class positions
 * the size that will really be used.
 */
#include "widgets/BoundsConstrainerWithGrid.h"

#include "base/NotificationNames.h"
#include "engine/EngineContext.h"
#include "engine/RackSpace.h"
#include "widgets/VantorWidget.h"

BoundsConstrainerWithGrid::BoundsConstrainerWithGrid (RackSpace* owner)
    : panelOwner (owner), usePanelArea (owner != nullptr)
{
    // Amounts larger than any widget make the base class keep the whole widget inside, not just a
    // part of it.
    setMinimumOnscreenAmounts (0xffffff, 0xffffff, 0xffffff, 0xffffff);
}

void BoundsConstrainerWithGrid::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                             const juce::Rectangle<int>& limits, bool isStretchingTop,
                                             bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight)
{
    int minimum = 16;
    auto area = limits;

    if (usePanelArea)
    {
        const int mx = VantorWidget::panelMarginX, my = VantorWidget::panelMarginY;
        area = { mx, my, limits.getWidth() - 2 * mx, limits.getHeight() - 2 * my };
        // The cast cuts the fraction off: a usable width of 570 gives 8.
        minimum = (int) (area.getWidth() * minimumShareOfPanel);
    }

    if (bounds.getWidth() < minimum)
    {
        bounds.setWidth (minimum);

        // Holds the right edge still while the left one is dragged: with the old right edge at 200
        // and a minimum of 16, x becomes 184.
        if (isStretchingLeft)
            bounds.setX (previousBounds.getRight() - minimum);
    }

    if (bounds.getHeight() < minimum)
    {
        bounds.setHeight (minimum);

        if (isStretchingTop)
            bounds.setY (previousBounds.getBottom() - minimum);
    }

    juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, area, isStretchingTop, isStretchingLeft,
                                                   isStretchingBottom, isStretchingRight);

    // A plain move stretches no edge and so announces nothing.
    if (panelOwner != nullptr && (isStretchingTop || isStretchingLeft || isStretchingBottom || isStretchingRight))
        panelOwner->getContext().broadcast (NotificationNames::widgetPropertiesChanged);
}
