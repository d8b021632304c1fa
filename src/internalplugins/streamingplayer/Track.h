#pragma once

#include "internalplugins/streamingplayer/Marker.h"

#include <juce_events/juce_events.h>

class StreamingTrackList;

/**
    One audio file of the streaming player's track list, with its volume and its
    markers (kept sorted by time; at most one loop region of two loop points).

    A track whose file is not a ".wav" file plays a WAV copy of it from the audio cache
    once it has a marker, so that marker times are exact sample positions.

    Threads: changed on the message thread (the editor's cache worker also adds
    markers); every change of the markers takes the list's model lock, except the
    cache step of addMarker, which runs before it.
*/
class Track
{
public:
    Track (StreamingTrackList& owner, const juce::String& path);
    ~Track();

    juce::ChangeBroadcaster changeBroadcaster, addLoopPointRequest, addMarkerRequest, audioReloaded;

    juce::File playFile;
    juce::String path;
    float volume = 1.0f;
    bool isMissing = false;
    int numChannels = 1;
    float lengthSeconds = 0.0f;
    juce::OwnedArray<Marker> markers;

    /** The file name: the text after the last separator of the path. */
    juce::String getFileName() const;

    /** Adds a marker; null when refused (a third loop point). */
    Marker* addMarker (float time, int kind, juce::uint32 colour, const juce::String& name);

    /** Adds a marker named "Marker 001" ("Loop 001" for a loop start), numbered after
        the markers that are not loop ends. */
    Marker* addMarkerWithDefaultName (float time, int kind, juce::uint32 colour);

    /** Removes and deletes a marker (a loop start takes its end with it; a loop end
        leaves its start without a link). */
    void removeMarker (Marker* marker);

    /** Makes the loop region of that marker (start or end) active; null: none. */
    void setActiveLoop (Marker* marker);

    /** Swaps the times of a loop start later than its end and activates that region. */
    void normaliseLoop();

    /** The loop start after the first active one (wrapping), the first one when none
        is active; null without loop starts. */
    Marker* findLoopStart() const;

    /** The active loop start, or null. */
    Marker* getActiveLoopStart() const;

    /** The list that holds the track (its model lock guards the markers). */
    StreamingTrackList& getOwner() const noexcept   { return owner; }

    /** Gives the player a new reader of playFile at the same position. */
    void loadIntoTransport();

private:
    void setActiveLoopLocked (Marker* marker);
    void sortMarkers();

    StreamingTrackList& owner;

    // The editor's cache worker holds a weak reference while it builds the cache copy,
    // and finds the track gone when it was removed meanwhile (checked and deleted
    // under the model lock).
    JUCE_DECLARE_WEAK_REFERENCEABLE (Track)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Track)
};
