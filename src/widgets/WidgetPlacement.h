#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Where a widget sits on its panel: the stored geometry (centre and size relative to
    the panel's usable area), whether it is selected for panel editing, where a move
    started, and where its style image is drawn. It reads and writes its geometry
    attributes of the "WIDGET" element.

    Threads: message thread.
*/
class WidgetPlacement
{
public:
    explicit WidgetPlacement (juce::Component& owner) noexcept : widget (owner) {}

    /** The panel margins: the usable area of a panel starts this far in. */
    static constexpr int panelMarginX = 45;
    static constexpr int panelMarginY = 4;

    bool isSelected() const noexcept                        { return selected; }
    void setSelected (bool b) noexcept                      { selected = b; }

    /** The position at the start of a move. */
    juce::Point<int> getLastPosition() const noexcept       { return lastPosition; }
    void setLastPosition (juce::Point<int> p) noexcept      { lastPosition = p; }

    /** The centre and size relative to the panel's usable area (the stored geometry). */
    double getRelativeX() const noexcept                    { return relativeX; }
    double getRelativeY() const noexcept                    { return relativeY; }
    double getRelativeWidth() const noexcept                { return relativeWidth; }
    double getRelativeHeight() const noexcept               { return relativeHeight; }
    void setRelativeX (double v) noexcept                   { relativeX = v; }
    void setRelativeY (double v) noexcept                   { relativeY = v; }
    void setRelativeWidth (double v) noexcept               { relativeWidth = v; }
    void setRelativeHeight (double v) noexcept              { relativeHeight = v; }

    /** Where the widget's style image is drawn, stored at each layout: the offset of
        its top-left corner inside the widget when it is scaled to fit the widget less
        its caption and centred; (-1, -1) for a kind without a style image. The group,
        radio-group and lock marks are drawn from it. */
    juce::Point<int> getImageOffset() const noexcept        { return imageOffset; }
    void setImageOffset (juce::Point<int> p) noexcept       { imageOffset = p; }

    /** Stores the widget's centre, and its size, relative to its panel's usable area
        (nothing outside a panel or, for the centre, a panel not laid out yet). */
    void storeRelativePosition();
    void storeRelativeSize();

    /** Limits a move of the selection so that the widget stays inside the usable area
        (from the last position, the position at the start of the move). */
    juce::Point<int> limitMoveDelta (juce::Point<int> delta) const;

    /** The geometry as "x", "y", "width" and "height"; reading takes 0 for a missing
        attribute and for one that is no finite number. */
    void writeGeometryXml (juce::XmlElement& e) const;
    void readGeometryXml (const juce::XmlElement& e);

    /** The offset of an image of imageWidth x imageHeight scaled to fit an area of
        width x height and centred: the full width when the image is relatively wider,
        else the full height; (0, 0) without an image. */
    static juce::Point<int> getFittedImageOffset (int width, int height, int imageWidth, int imageHeight);

private:
    juce::Component& widget;
    bool selected = false;
    juce::Point<int> lastPosition;
    double relativeX = 0, relativeY = 0, relativeWidth = 0, relativeHeight = 0;
    juce::Point<int> imageOffset;
};

/** Where a widget's style image goes when it is scaled to fit the widget less its
    caption and centred: the offset of its top-left corner inside the widget; (-1, -1)
    for a component that is no widget with a style image. A widget takes it at each
    layout (WidgetPlacement::getImageOffset). */
juce::Point<int> getWidgetImageOffset (const juce::Component& widget);
