/*
 * Moves and zooms a time window held inside a track. setCentre goes through setRange, and both
 * zoom steps through zoomBy; these and zoomToFull finish in notifyIfChanged, which compares with
 * the last values sent so that an unchanged window sends nothing.
 */
#include "internalplugins/streamingplayer/editor/WaveformViewRange.h"

WaveformViewRange::WaveformViewRange() = default;
WaveformViewRange::~WaveformViewRange() = default;

void WaveformViewRange::setRange (float newCentre, float newHalfWidth, float length)
{
    halfWidth = newHalfWidth;
    centre = newCentre;

    if (centre < halfWidth)
        centre = halfWidth;

    if (centre > length - halfWidth)
        centre = length - halfWidth;

    // A track shorter than the window overrides both clamps above: length 8 with half-width 10
    // gives half-width 4 and centre 4.
    if (length < 2.0f * halfWidth)
    {
        halfWidth = length * 0.5f;
        centre = halfWidth;
    }

    if (halfWidth < 0.1f)
        halfWidth = 0.1f;

    notifyIfChanged();
}

void WaveformViewRange::setCentre (float newCentre, float length)
{
    setRange (newCentre, halfWidth, length);
}

void WaveformViewRange::zoomIn (float newCentre, float length)
{
    zoomBy (1.0f / 1.5f, newCentre, length);
}

void WaveformViewRange::zoomOut (float newCentre, float length)
{
    zoomBy (1.5f, newCentre, length);
}

void WaveformViewRange::zoomBy (float factor, float newCentre, float length)
{
    centre = newCentre;
    // The factor only picks the direction; the step is 1.5 either way, so a half-width of 9
    // becomes 6 or 13.5.
    halfWidth = factor < 1.0f ? halfWidth / 1.5f : halfWidth * 1.5f;
    halfWidth = juce::jlimit (0.1f, 1000.0f, halfWidth);

    if (length < 2.0f * halfWidth)
        halfWidth = length * 0.5f;

    centre = juce::jmin (juce::jmax (centre, halfWidth), length - halfWidth);
    notifyIfChanged();
}

void WaveformViewRange::zoomToFull (float position, float length)
{
    halfWidth = length < 2000.0f ? length * 0.5f : 1000.0f;
    centre = juce::jmin (juce::jmax (position, halfWidth), length - halfWidth);
    notifyIfChanged();
}

void WaveformViewRange::notifyIfChanged()
{
    if (centre == lastCentre && halfWidth == lastHalfWidth)
        return;

    // Stored before sending, so a listener that calls back in without a change ends at the test
    // above.
    lastCentre = centre;
    lastHalfWidth = halfWidth;
    const juce::MessageManagerLock lock;
    rangeBroadcaster.sendChangeMessage();
}
