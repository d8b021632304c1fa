/*
 * Paints one marker's flag from the marker's kind and hands the mouse events to the overlay, which
 * carries out drags and double clicks. The marker and track are held by reference, so both must
 * outlive this component.
 */
#include "internalplugins/streamingplayer/editor/ComponentMarker.h"

#include "internalplugins/streamingplayer/Track.h"
#include "internalplugins/streamingplayer/editor/ComponentWavFormOverlay.h"

ComponentMarker::ComponentMarker (ComponentWavFormOverlay& o, Marker& m, Track& t) : marker (m), track (t), overlay (o)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

ComponentMarker::~ComponentMarker() = default;

void ComponentMarker::paint (juce::Graphics& g)
{
    const float h = (float) getHeight();

    // The dashed line down the flag's middle, 3 pixels on and 3 off, as whole pixels
    // (a stroked dash pattern costs more than the rest of the band's repaint).
    g.setColour (juce::Colour (0xffa8a8a8));

    // The last dash is cut short at the bottom edge: with a height of 32 the dash at y 30 is 2
    // pixels high.
    for (int y = 0; y < getHeight(); y += 6)
        g.fillRect (7, y, 1, juce::jmin (3, getHeight() - y));

    juce::Path flag;
    flag.startNewSubPath (0.0f, h);
    flag.lineTo (0.0f, h - 11.0f);
    flag.lineTo (7.0f, h - 22.0f);
    flag.lineTo (14.0f, h - 11.0f);
    flag.lineTo (14.0f, h);
    flag.closeSubPath();

    g.setColour (juce::Colour (0xffffb420));

    // The clip comes after the dashed line, so it halves the flag alone: columns 0 to 6 for a loop
    // start, 7 to 13 for a loop end.
    if (marker.kind == Marker::loopStart)
        g.reduceClipRegion (0, 0, 7, getHeight());
    else if (marker.kind == Marker::loopEnd)
        g.reduceClipRegion (7, 0, 7, getHeight());

    g.fillPath (flag);
}

void ComponentMarker::mouseDown (const juce::MouseEvent& e)
{
    overlay.markerPressed();
    overlay.childDragStarted (this, e.getEventRelativeTo (&overlay), "marker");
}

void ComponentMarker::mouseDrag (const juce::MouseEvent& e)
{
    overlay.childDragMoved (this, e.getEventRelativeTo (&overlay), "marker");
}

void ComponentMarker::mouseUp (const juce::MouseEvent& e)
{
    overlay.childDragEnded (this, e.getEventRelativeTo (&overlay), "marker");
}

void ComponentMarker::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Shift counts if it was down in the event or is down at this moment.
    overlay.markerDoubleClicked (marker, track, e.mods.isShiftDown() || juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown());
}
