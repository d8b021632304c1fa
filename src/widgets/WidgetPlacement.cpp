/*
 * Turns a widget's pixel bounds into fractions of its panel less the margins, and carries those
 * fractions to and from XML. Both store methods measure the parent at the moment of the call, so
 * the widget must already sit in its panel. Limiting a move relies on the last position instead,
 * which has to be set when the move starts.
 */
#include "widgets/WidgetPlacement.h"
#include "widgets/VantorWidget.h"
#include "widgets/WidgetXmlAttributes.h"

#include <optional>

using WidgetXmlAttributes::readDouble;

void WidgetPlacement::writeGeometryXml (juce::XmlElement& e) const
{
    e.setAttribute ("x", relativeX);
    e.setAttribute ("y", relativeY);
    e.setAttribute ("width", relativeWidth);
    e.setAttribute ("height", relativeHeight);
}

void WidgetPlacement::readGeometryXml (const juce::XmlElement& e)
{
    relativeX = readDouble (e, "x", 0.0);
    relativeY = readDouble (e, "y", 0.0);
    relativeWidth = readDouble (e, "width", 0.0);
    relativeHeight = readDouble (e, "height", 0.0);
}

juce::Point<int> WidgetPlacement::getFittedImageOffset (int width, int height, int imageWidth, int imageHeight)
{
    if (imageWidth <= 0 || imageHeight <= 0 || width <= 0)
        return {};

    // Compares height-to-width ratios. In a 200 x 100 area a 400 x 100 image (0.25 against 0.5)
    // fills the width and gives (0, 25); a 100 x 100 image (1 against 0.5) fills the height and
    // gives (50, 0).
    const double e = (double) imageHeight / (double) imageWidth;

    if (e <= (double) height / (double) width)
        return { 0, (height - juce::roundToInt (width * e)) / 2 };

    return { (width - juce::roundToInt (height / e)) / 2, 0 };
}

namespace
{
    /** The width and height of the usable area of the widget's panel (less its
        margins); none outside a panel. */
    std::optional<juce::Point<double>> usableAreaOf (const juce::Component& widget)
    {
        auto* parent = widget.getParentComponent();

        if (parent == nullptr)
            return std::nullopt;

        return juce::Point<double> ((double) (parent->getWidth() - 2 * WidgetPlacement::panelMarginX),
                                    (double) (parent->getHeight() - 2 * WidgetPlacement::panelMarginY));
    }
}

void WidgetPlacement::storeRelativePosition()
{
    const auto usable = usableAreaOf (widget);

    // Without a positive usable area the division below has no meaning, so the fractions stored
    // earlier stay.
    if (! usable.has_value() || usable->x <= 0.0 || usable->y <= 0.0)
        return;

    const auto centreX = widget.getX() + widget.getWidth() / 2.0;
    const auto centreY = widget.getY() + widget.getHeight() / 2.0;
    // With a panel 1090 wide, 1000 is usable; a centre at 145 gives (145 - 45) / 1000 = 0.1.
    relativeX = centreX > 0.0 ? (centreX - panelMarginX) / usable->x : panelMarginX / usable->x;
    relativeY = centreY > 0.0 ? (centreY - panelMarginY) / usable->y : panelMarginY / usable->y;
}

void WidgetPlacement::storeRelativeSize()
{
    const auto usable = usableAreaOf (widget);

    if (! usable.has_value())
        return;

    const auto width = widget.getWidth(), height = widget.getHeight();
    // Unlike the position, a size that cannot be measured is stored as 0 rather than kept.
    relativeWidth = width > 0 && usable->x > 0.0 ? width / usable->x : 0.0;
    relativeHeight = height > 0 && usable->y > 0.0 ? height / usable->y : 0.0;
}

juce::Point<int> WidgetPlacement::limitMoveDelta (juce::Point<int> delta) const
{
    auto* parent = widget.getParentComponent();

    if (parent == nullptr)
        return delta;

    const auto width = widget.getWidth(), height = widget.getHeight();

    // In a panel 1090 wide, a widget 100 wide may start at 945 at most: from 900, a delta of 80
    // becomes 45.
    if (lastPosition.x + delta.x < panelMarginX)
        delta.x = panelMarginX - lastPosition.x;
    else if (lastPosition.x + delta.x > parent->getWidth() - panelMarginX - width)
        delta.x = parent->getWidth() - panelMarginX - width - lastPosition.x;

    if (lastPosition.y + delta.y < panelMarginY)
        delta.y = panelMarginY - lastPosition.y;
    else if (lastPosition.y + delta.y > parent->getHeight() - panelMarginY - height)
        delta.y = parent->getHeight() - panelMarginY - height - lastPosition.y;

    return delta;
}

juce::Point<int> getWidgetImageOffset (const juce::Component& widget)
{
    if (auto* asWidget = dynamic_cast<const VantorWidget*> (&widget))
        return asWidget->computeImageOffset();

    return { -1, -1 };
}
