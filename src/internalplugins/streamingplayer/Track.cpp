/*
 * Edits one track's markers and loop region, and reloads its audio into the list's streamer.
 * Marker edits take the owning list's model lock, which is recursive, so addMarker can call
 * normaliseLoop while already holding it. normaliseLoop is the last step of adding: it puts the
 * loop's times in order, activates the region, sorts and announces the change. Marker pointers
 * handed out belong to the track and dangle once removeMarker has deleted them.
 */
#include "internalplugins/streamingplayer/Track.h"

#include "internalplugins/streamingplayer/AudioCacheFile.h"
#include "internalplugins/streamingplayer/StreamingTrackList.h"
#include "internalplugins/streamingplayer/TrackStreamer.h"
#include "base/DialogService.h"

#include <juce_events/juce_events.h>

#include <algorithm>

Track::Track (StreamingTrackList& list, const juce::String& trackPath) : path (trackPath), owner (list)
{
}

Track::~Track() = default;

juce::String Track::getFileName() const
{
    const auto separator = juce::String::charToString (juce::File::getSeparatorChar());
    return path.containsChar (juce::File::getSeparatorChar()) ? path.fromLastOccurrenceOf (separator, false, false) : path;
}

Marker* Track::addMarker (float time, int kind, juce::uint32 colour, const juce::String& name)
{
    // The audio cache: a compressed file plays from its WAV copy once it has markers.
    // The copy is found or built before the lock is taken; the track plays it only
    // once it exists whole.
    // A track that already plays its cache copy needs no second look (a digest of
    // the whole file).
    if (! StreamingTrackList::hasWavExtension (path) && ! AudioCacheFile::isCacheFile (playFile, owner.getCacheFolder()))
    {
        bool built = false;
        const auto cache = AudioCacheFile::findOrBuild (juce::File (path), owner.getCacheFolder(), built);

        // With an empty result the track keeps its playFile, and the marker is still added.
        if (cache != juce::File() && cache != playFile)
        {
            {
                const juce::ScopedLock lock (owner.getModelLock());
                playFile = cache;
            }

            if (built && owner.getCurrentTrack() == this)
                loadIntoTransport();
        }
    }

    // The caller's colour counts for cue markers only.
    if (kind != Marker::cueMarker)
        colour = Marker::loopColour;

    Marker* added = nullptr;

    {
        const juce::ScopedLock lock (owner.getModelLock());
        int loopPoints = 0;

        for (auto* m : markers)
            if (m->isLoopPoint())
                ++loopPoints;

        if (kind == Marker::cueMarker || loopPoints < 2)
        {
            added = markers.add (new Marker (time, kind, colour, name));

            // loopPoints was counted before the add, so 1 means the new marker is the second
            // point: it becomes the end whatever kind was passed. Placed at 5 s against a start at
            // 8 s, it trades times in normaliseLoop, which leaves the start at 5 s and the end at
            // 8 s.
            if (kind != Marker::cueMarker && loopPoints == 1)
            {
                added->kind = Marker::loopEnd;

                for (auto* m : markers)
                    if (m->kind == Marker::loopStart && m->loopEndMarker == nullptr)
                        m->loopEndMarker = added;
            }

            sortMarkers();
            normaliseLoop();
        }
    }

    if (added == nullptr)
    {
        // Shown after the model lock is released, and only on the message thread; other threads
        // just get null.
        if (juce::MessageManager::existsAndIsCurrentThread())
            DialogService::showMessage (DialogService::Icon::warning, "Loop region already defined", "Only one loop is allowed");

        return nullptr;
    }

    return added;
}

Marker* Track::addMarkerWithDefaultName (float time, int kind, juce::uint32 colour)
{
    int count = 0;

    {
        // The lock covers the count alone, because addMarker may build a cache copy and would
        // otherwise do so with the list locked.
        const juce::ScopedLock lock (owner.getModelLock());

        for (auto* m : markers)
            if (m->kind != Marker::loopEnd)
                ++count;
    }

    // A loop region counts once, through its start: with one region and two cue markers the count
    // is 3 and the next cue marker is "Marker 004".
    const juce::String name = juce::String (kind == Marker::loopStart ? "Loop " : "Marker ") + juce::String (count + 1).paddedLeft ('0', 3);
    return addMarker (time, kind, colour, name);
}

void Track::removeMarker (Marker* marker)
{
    {
        const juce::ScopedLock lock (owner.getModelLock());

        // contains compares addresses only, so the marker is not dereferenced before it is known
        // to be in the list.
        if (marker == nullptr || ! markers.contains (marker))
            return;

        // The link is cleared before the end is deleted, so the start never points at a deleted
        // marker.
        if (auto* end = marker->loopEndMarker)
        {
            marker->loopEndMarker = nullptr;
            markers.removeObject (end);
        }

        // A loop end removed alone: its start no longer has one.
        for (auto* m : markers)
            if (m->loopEndMarker == marker)
            {
                m->loopEndMarker = nullptr;
                m->isActiveLoop = false;
            }

        markers.removeObject (marker);
    }

    changeBroadcaster.sendChangeMessage();
}

// Rewrites the flag on every marker, so activating one region switches off the others. The flag
// sits on the start alone, and a start without an end cannot get it. The caller holds the model
// lock.
void Track::setActiveLoopLocked (Marker* marker)
{
    for (auto* m : markers)
        m->isActiveLoop = marker != nullptr && m->kind == Marker::loopStart && m->loopEndMarker != nullptr
                       && (m == marker || m->loopEndMarker == marker);
}

void Track::setActiveLoop (Marker* marker)
{
    {
        const juce::ScopedLock lock (owner.getModelLock());
        setActiveLoopLocked (marker);
    }

    changeBroadcaster.sendChangeMessage();
}

void Track::normaliseLoop()
{
    {
        const juce::ScopedLock lock (owner.getModelLock());

        for (auto* m : markers)
        {
            if (m->kind == Marker::loopStart && m->loopEndMarker != nullptr)
            {
                // Trading the times leaves kinds and links as they are, so the start stays the
                // start.
                if (m->time > m->loopEndMarker->time)
                    std::swap (m->time, m->loopEndMarker->time);

                setActiveLoopLocked (m);
            }
        }

        // A swap moves two markers in time, so the order is restored before listeners hear of it.
        sortMarkers();
    }

    changeBroadcaster.sendChangeMessage();
}

Marker* Track::findLoopStart() const
{
    const juce::ScopedLock lock (owner.getModelLock());
    juce::Array<Marker*> starts;

    for (auto* m : markers)
        if (m->kind == Marker::loopStart)
            starts.add (m);

    if (starts.isEmpty())
        return nullptr;

    // The modulo wraps from the last start to the first; a single active start yields itself,
    // since (0 + 1) % 1 is 0.
    for (int i = 0; i < starts.size(); ++i)
        if (starts[i]->isActiveLoop)
            return starts[(i + 1) % starts.size()];

    return starts.getFirst();
}

// Takes no lock, unlike findLoopStart, so the caller must hold the model lock while it uses the
// markers and the result.
Marker* Track::getActiveLoopStart() const
{
    for (auto* m : markers)
        if (m->kind == Marker::loopStart && m->isActiveLoop && m->loopEndMarker != nullptr)
            return m;

    return nullptr;
}

void Track::loadIntoTransport()
{
    auto& streamer = owner.getStreamer();
    // Read before loading, because a new source makes the streamer jump to 0.
    const auto position = streamer.getPositionSeconds();

    if (owner.loadIntoStreamer (*this))
        streamer.seek (position);

    // Sent whether or not a reader could be opened.
    audioReloaded.sendChangeMessage();
}

void Track::sortMarkers()
{
    // Stable, so markers at the same time keep their order from one sort to the next.
    std::stable_sort (markers.begin(), markers.end(), [] (const Marker* a, const Marker* b) { return a->time < b->time; });
}
