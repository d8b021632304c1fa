#pragma once

#include <juce_events/juce_events.h>

/**
    The time span the streaming player's editor shows: centre and half-width in
    seconds, shared by the waveform, its overview strip, the control bar, the track list
    and the transport panel. Every view maps a time t to a column x of its width w by
    x = (t - centre + halfWidth) / (2 halfWidth) w.

    Each operation clamps the span into the track (never narrower than 0.1 s, never
    wider than the track) and sends rangeBroadcaster when centre or half-width changed.

    Threads: message thread (the notification takes the message-manager lock).
*/
class WaveformViewRange
{
public:
    WaveformViewRange();
    ~WaveformViewRange();

    float centre = 0.0f;
    float halfWidth = 10.0f;
    float lastCentre = 0.0f;
    float lastHalfWidth = 10.0f;
    bool followPlayhead = false;
    bool userDragging = false;

    juce::ChangeBroadcaster rangeBroadcaster;

    void setRange (float newCentre, float newHalfWidth, float length);
    void setCentre (float newCentre, float length);
    void zoomIn (float newCentre, float length);
    void zoomOut (float newCentre, float length);

    /** Shows the whole track when it is at most 2000 s long, else 2000 s around the
        position (no 0.1 s minimum). */
    void zoomToFull (float position, float length);

    float getStart() const noexcept                       { return centre - halfWidth; }
    float getEnd() const noexcept                         { return centre + halfWidth; }
    float timeToX (float t, float width) const noexcept   { return (t - centre + halfWidth) / (2.0f * halfWidth) * width; }
    float xToTime (float x, float width) const noexcept   { return x / width * 2.0f * halfWidth + centre - halfWidth; }

    /** Sends rangeBroadcaster when centre or halfWidth differ from the last values sent. */
    void notifyIfChanged();

private:
    void zoomBy (float factor, float newCentre, float length);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformViewRange)
};
