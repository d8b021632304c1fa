#pragma once

#include "pluginwindows/BaseGraphPanelComponent.h"
#include "pluginwindows/WiringConnector.h"

/**
    One connection of the rackspace graph drawn on the wiring canvas: an S-shaped curve
    from the source block's output pin down to the destination block's input pin.
    Dragging it near one end detaches that end (the connection leaves the graph and is
    made again only where the end is dropped); its menu and the Delete key remove it
    with an undo step.

    Threads: message thread.
*/
class ConnectorComponent : public BaseGraphPanelComponent,
                           public juce::SettableTooltipClient,
                           public WiringConnector
{
public:
    explicit ConnectorComponent (GraphEditorPanel* owner);
    ~ConnectorComponent() override;

    /** Sets the four numbers (re-laying out when they change). */
    void setConnection (const WiringConnector& c);

    /** Re-lays the connector out when its end points moved. */
    void update();

    /** The end points in canvas coordinates; an end without a pin keeps its last point. */
    void getPoints (float& x1, float& y1, float& x2, float& y2) const;

    /** Sets the loose end that follows the mouse while dragging. */
    void setLooseEnd (juce::Point<float> canvasPoint);

    /** Sizes the component around both end points and rebuilds the curve. */
    void resizeToFit();

    /** Removes the connection from the graph with an undo step (which a redo repeats). */
    void removeConnection();

    /** Highlights the connector and makes it the canvas's hovered connector (or not). */
    void setSelected (bool) override;
    bool isHovered() const noexcept   { return hovered; }

    void paint (juce::Graphics&) override;
    void resized() override;
    bool hitTest (int x, int y) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    bool hovered = false, dragging = false;
    float lastX1 = 0, lastY1 = 0, lastX2 = 0, lastY2 = 0;
    juce::Path linePath, hitPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectorComponent)
};
