/*
 * Draws one graph connection as a curve and turns mouse gestures on it into graph edits. Its end
 * points are read from the pins of the two blocks, while lastX1 to lastY2 keep the points of the
 * latest layout, which stand in for a loose end. A change of numbers, blocks or loose end leads to
 * resizeToFit() and resized(), which rebuild the drawn path and the wider clickable one. A drag
 * first takes the connection out of the rackspace, then lets the canvas use this same component as
 * its dragging connector.
 */
#include "pluginwindows/ConnectorComponent.h"

#include "engine/RackSpace.h"
#include "engine/RackSpaceGraph.h"
#include "pluginwindows/GraphEditorPanel.h"
#include "pluginwindows/PinComponent.h"
#include "pluginwindows/PluginComponent.h"
#include "ui/VantorLookAndFeel.h"

namespace
{
    float connectorThickness()
    {
        auto* lf = VantorLookAndFeel::getDefault();
        return lf != nullptr ? lf->connectorThickness : 4.0f;
    }
}

ConnectorComponent::ConnectorComponent (GraphEditorPanel* owner) : BaseGraphPanelComponent (owner)
{
    setAlwaysOnTop (false);
}

ConnectorComponent::~ConnectorComponent()
{
    // All blocks on the canvas are told, not just the two at the ends, as a drag may have set one
    // node number to 0.
    if (canvas != nullptr)
        for (auto* child : canvas->getChildren())
            if (auto* block = dynamic_cast<PluginComponent*> (child))
                block->forgetConnector (this);

    // The pointer is shared and read by the canvas's Delete key handling, so it must not outlive
    // the connector.
    if (GraphEditorPanel::hoveredConnector == this)
        GraphEditorPanel::hoveredConnector = nullptr;
}

void ConnectorComponent::setConnection (const WiringConnector& c)
{
    if (sameAs (c))
        return;

    static_cast<WiringConnector&> (*this) = c;
    update();
}

void ConnectorComponent::getPoints (float& x1, float& y1, float& x2, float& y2) const
{
    x1 = lastX1; y1 = lastY1; x2 = lastX2; y2 = lastY2;

    if (canvas == nullptr)
        return;

    const auto pinCentre = [] (PluginComponent* block, int channel, bool input, float& x, float& y)
    {
        if (block == nullptr)
            return;

        for (auto* child : block->getChildren())
            if (auto* pin = dynamic_cast<PinComponent*> (child))
                if (pin->isInputPin() == input && pin->getChannel() == channel)
                {
                    // Pins are placed relative to their block: a block at x 100 with a pin at x 20
                    // that is 10 wide gives 125 on the canvas.
                    x = (float) (block->getX() + pin->getX()) + (float) pin->getWidth() * 0.5f;
                    y = (float) (block->getY() + pin->getY()) + (float) pin->getHeight() * 0.5f;
                    return;
                }
    };

    if (sourceNode != 0)
        pinCentre (canvas->getComponentForPlugin (sourceNode), sourceChannel, false, x1, y1);

    if (destinationNode != 0)
        pinCentre (canvas->getComponentForPlugin (destinationNode), destinationChannel, true, x2, y2);
}

void ConnectorComponent::update()
{
    float x1, y1, x2, y2;
    getPoints (x1, y1, x2, y2);

    // The width test forces the first layout, even when both ends still match the initial zeros.
    if (x1 != lastX1 || y1 != lastY1 || x2 != lastX2 || y2 != lastY2 || getWidth() == 0)
        resizeToFit();
}

void ConnectorComponent::setLooseEnd (juce::Point<float> p)
{
    // Node number 0 marks the loose end. Its stored point is what getPoints() hands back, because
    // no pin is looked up for node 0.
    if (sourceNode != 0)
    {
        lastX2 = p.x; lastY2 = p.y;
    }
    else
    {
        lastX1 = p.x; lastY1 = p.y;
    }

    resizeToFit();
}

void ConnectorComponent::resizeToFit()
{
    float x1, y1, x2, y2;
    getPoints (x1, y1, x2, y2);

    // The margin of 4 pixels leaves room for the stroke, also when the curve is a straight
    // vertical line: x from 100.5 to 180.2 gives left 96 and width 87.
    const juce::Rectangle<int> newBounds ((int) std::floor (juce::jmin (x1, x2)) - 4,
                                          (int) std::floor (juce::jmin (y1, y2)) - 4,
                                          (int) std::abs (x2 - x1) + 8,
                                          (int) std::abs (y2 - y1) + 8);

    // Setting equal bounds triggers no resized(), yet the curve can differ inside the same
    // rectangle, for example when the ends swap sides.
    if (newBounds == getBounds())
        resized();
    else
        setBounds (newBounds);

    repaint();
}

void ConnectorComponent::resized()
{
    float x1, y1, x2, y2;
    getPoints (x1, y1, x2, y2);
    // Stored in canvas coordinates, before the shift to local ones below, because update() and
    // hitTest() compare against canvas points.
    lastX1 = x1; lastY1 = y1; lastX2 = x2; lastY2 = y2;

    x1 -= (float) getX(); x2 -= (float) getX();
    y1 -= (float) getY(); y2 -= (float) getY();

    juce::Path curve;
    curve.startNewSubPath (x1, y1);
    // The control points sit straight below the start and above the end, which makes the curve
    // leave and arrive vertically: from (0, 0) to (60, 90) they are about (0, 30) and (60, 60).
    curve.cubicTo (x1, y1 + (y2 - y1) * 0.3333f, x2, y1 + (y2 - y1) * 0.6666f, x2, y2);

    const float thickness = connectorThickness();
    hitPath.clear();
    juce::PathStrokeType (thickness + 5.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (hitPath, curve);

    linePath.clear();
    juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (linePath, curve);
}

void ConnectorComponent::paint (juce::Graphics& g)
{
    ConnectorLook look;
    look.sourceChannel = sourceChannel;
    look.destinationChannel = destinationChannel;
    look.path = &linePath;

    if (auto* lf = VantorLookAndFeel::getDefault())
        lf->drawConnector (g, look, hovered);
    else
        g.fillPath (linePath);
}

bool ConnectorComponent::hitTest (int x, int y)
{
    if (! hitPath.contains ((float) x, (float) y))
        return false;

    // Within 7 pixels of either end the connector refuses the mouse, so a press there goes to
    // whatever lies behind it.
    const auto px = (float) (x + getX()), py = (float) (y + getY());
    return juce::Point<float> (px, py).getDistanceFrom ({ lastX1, lastY1 }) > 7.0f
        && juce::Point<float> (px, py).getDistanceFrom ({ lastX2, lastY2 }) > 7.0f;
}

void ConnectorComponent::setSelected (bool shouldBe)
{
    hovered = shouldBe;
    repaint();

    if (shouldBe)
        GraphEditorPanel::hoveredConnector = this;
    else if (GraphEditorPanel::hoveredConnector == this)
        GraphEditorPanel::hoveredConnector = nullptr;
}

void ConnectorComponent::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    GraphEditorPanel::hoveredConnector = this;

    if (canvas != nullptr && canvas->isShowing())
        canvas->grabKeyboardFocus();

    repaint();
}

void ConnectorComponent::mouseMove (const juce::MouseEvent&)
{
    // Set again on each move, since deselectAllExcept() or an undo step may have cleared the hover
    // while the mouse stayed here.
    hovered = true;
    GraphEditorPanel::hoveredConnector = this;
    repaint();
}

void ConnectorComponent::mouseExit (const juce::MouseEvent&)
{
    if (GraphEditorPanel::hoveredConnector == this)
        GraphEditorPanel::hoveredConnector = nullptr;

    hovered = false;
    repaint();
}

void ConnectorComponent::mouseDown (const juce::MouseEvent& e)
{
    dragging = false;

    if (canvas == nullptr)
        return;

    canvas->deselectAllExcept (this);

    if (e.mods.isPopupMenu())
    {
        juce::PopupMenu menu;
        menu.addItem (1000, "Remove this connection");
        juce::Component::SafePointer<ConnectorComponent> self (this);

        menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ e.getScreenX(), e.getScreenY(), 1, 1 }),
                            [self] (int result)
                            {
                                if (self == nullptr)
                                    return;

                                if (result == 1000)
                                    self->removeConnection();
                                else
                                    self->setSelected (false);
                            });
    }
}

void ConnectorComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (canvas == nullptr || e.mods.isPopupMenu())
        return;

    if (dragging)
    {
        canvas->dragConnector (e);
        return;
    }

    if (! e.mouseWasDraggedSinceMouseDown())
        return;

    auto* rackspace = canvas->getRackSpace();

    if (rackspace == nullptr)
        return;

    // The connection leaves the graph now; it comes back only where the loose end
    // is dropped.
    rackspace->removeConnection (sourceNode, sourceChannel, destinationNode, destinationChannel);
    dragging = true;

    const auto local = e.getMouseDownPosition().toFloat() + getPosition().toFloat();
    const double toStart = local.getDistanceFrom ({ lastX1, lastY1 });
    const double toEnd = local.getDistanceFrom ({ lastX2, lastY2 });

    // The end nearer to the press comes loose: 20 pixels from the source and 80 from the
    // destination gives source node 0. A tie frees the destination end.
    if (toEnd > toStart)
        canvas->beginConnectorDrag (0, sourceChannel, destinationNode, destinationChannel, e);
    else
        canvas->beginConnectorDrag (sourceNode, sourceChannel, 0, destinationChannel, e);
}

void ConnectorComponent::mouseUp (const juce::MouseEvent& e)
{
    if (dragging && canvas != nullptr)
        canvas->endDraggingConnector (e);
}

void ConnectorComponent::removeConnection()
{
    if (canvas == nullptr)
        return;

    canvas->removeConnectionWithUndo (*this);
}
