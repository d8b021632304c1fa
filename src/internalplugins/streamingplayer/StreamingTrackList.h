#pragma once

#include "internalplugins/streamingplayer/Track.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <initializer_list>

class EngineContext;
class TrackStreamer;

/**
    The streaming player's ordered list of tracks and its current track. Selecting a
    track opens its file and hands a reader to the player's streamer.

    The list, its tracks and their markers are changed under the model lock (a
    recursive lock); the audio thread only tries it and, when it is busy, leaves the
    markers alone for that block. Readers are opened by the thread that changes the
    list, never the audio thread.

    Threads: the message thread, the script and OSC threads and the player's worker
    thread; never the audio thread.
*/
class StreamingTrackList
{
public:
    StreamingTrackList (juce::AudioFormatManager& formats, TrackStreamer& streamer);
    ~StreamingTrackList();

    /** Sent on every change of the list or of the current track. */
    juce::ChangeBroadcaster changeBroadcaster;

    /** The lock around the list, its tracks and their markers. */
    juce::CriticalSection& getModelLock() noexcept      { return modelLock; }

    int getNumTracks() const;
    Track* getTrack (int index) const;
    Track* getCurrentTrack() const noexcept             { return currentTrack; }
    Track* getPreviousTrack() const noexcept            { return previousTrack; }
    int getCurrentTrackIndex() const;
    int indexOf (const Track* track) const;

    /** The broadcasters of a track that a view listens to. */
    using TrackBroadcasters = std::initializer_list<juce::ChangeBroadcaster Track::*>;

    /** Ends a view's listening to those broadcasters of the track it followed, unless
        the track has left the list (and is gone); null: nothing. */
    void stopFollowing (Track* followed, juce::ChangeListener* listener, TrackBroadcasters broadcasters) const;

    /** Moves a view's listening from the track it followed (stopFollowing) to those
        broadcasters of the current track, and gives the current track (may be null). */
    Track* followCurrentTrack (Track* followed, juce::ChangeListener* listener, TrackBroadcasters broadcasters) const;

    /** Adds a track for the file; true when it was added with a readable file (a
        missing file is added but marked missing; an unreadable or cache file is not). */
    bool addTrack (const juce::String& path);

    /** The same, giving the track that was added (missing or not), null when none was. */
    Track* addTrackEntry (const juce::String& path);

    /** Makes the track at the index current and loads it, skipping missing files in
        the given direction with wrap-around; indexes outside the list do nothing. */
    void selectTrack (int index, bool searchBackwards);

    /** Removes and deletes the track at the index (negative: nothing). Its cache file
        is deleted when no other track plays it. */
    void removeTrack (int index);

    /** Mode 0 by file name, 1 by length, 2 shuffled; direction 0 descending. */
    void sortTracks (int mode, int direction);

    /** Swaps two tracks (a drag in the track list view). */
    void swapTracks (int first, int second);

    /** Deletes all tracks. */
    void clear();

    /** The engine of the rackspace that holds the player (null while it has none); the
        player sets it. The action tool offers what that engine's gig holds. */
    std::function<EngineContext*()> contextSource;
    EngineContext* findContext() const                   { return contextSource ? contextSource() : nullptr; }

    /** Called by the views after the performer edited the list, a track or its markers
        (never when the state is read); the player marks its gig changed. Message thread. */
    std::function<void()> onEdited;
    void noteEdited() const                              { if (onEdited) onEdited(); }

    /** The folder of the audio cache; the player sets where it comes from. */
    std::function<juce::File()> cacheFolderSource;
    juce::File getCacheFolder() const;

    juce::AudioFormatManager& getFormats() noexcept     { return formats; }
    TrackStreamer& getStreamer() noexcept                { return streamer; }

    /** True when the path's extension (after its last "." past the last separator) is
        ".wav", compared case-sensitively. */
    static bool hasWavExtension (const juce::String& path);

    /** Opens the file's reader and hands it to the streamer; false without a reader. */
    bool loadIntoStreamer (Track& track);

private:
    juce::CriticalSection modelLock;
    juce::AudioFormatManager& formats;
    TrackStreamer& streamer;
    juce::OwnedArray<Track> tracks;
    Track* currentTrack = nullptr;
    Track* previousTrack = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StreamingTrackList)
};
