/*
 * Paints the handle of the play position and turns a press, drag and release on it into calls to
 * the overlay, which decides what they do. No drag state is kept here.
 */
#include "internalplugins/streamingplayer/editor/ComponentCursor.h"

#include "ui/PathShapes.h"

#include "internalplugins/streamingplayer/editor/ComponentWavFormOverlay.h"

ComponentCursor::ComponentCursor (ComponentWavFormOverlay& o) : overlay (o)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

ComponentCursor::~ComponentCursor() = default;

void ComponentCursor::paint (juce::Graphics& g)
{
    juce::Path head;
    PathShapes::addPolygon (head, { { 0.0f, 6.5f }, { 0.0f, 0.0f }, { 13.0f, 0.0f }, { 13.0f, 6.5f },
                                    { 6.5f, 13.0f } });
    g.setColour (juce::Colour (0xffffb420));
    g.fillPath (head);
    g.setColour (juce::Colours::black);
    g.fillRect (6, 6, 1, 7);
    g.setColour (juce::Colour (0xffff0000));
    // Column 6 is the middle of the 13-pixel head, so the line hangs below its tip.
    g.fillRect (6, 14, 1, getHeight() - 13);
}

void ComponentCursor::mouseDown (const juce::MouseEvent& e)
{
    // Sent in the overlay's coordinates, which hold still even when this component moves during
    // the drag.
    overlay.childDragStarted (this, e.getEventRelativeTo (&overlay), "cursor");
}

void ComponentCursor::mouseDrag (const juce::MouseEvent& e)
{
    overlay.childDragMoved (this, e.getEventRelativeTo (&overlay), "cursor");
}

void ComponentCursor::mouseUp (const juce::MouseEvent& e)
{
    overlay.childDragEnded (this, e.getEventRelativeTo (&overlay), "cursor");
}
