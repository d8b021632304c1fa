/*
 * Keeps the ordered list of tracks together with the current and the previous one, and feeds the
 * current track's audio to the streamer. A path goes through addTrackEntry, which picks the file
 * to play, measures it and stores a Track; selectTrack later opens that file again and hands the
 * reader to the streamer. Files that can't be found stay in the list as missing entries, which
 * selection steps over. The list and its two track pointers are guarded by modelLock, while
 * opening and deleting audio files happens outside it. Listeners hear of additions, removals and
 * selections through changeBroadcaster.
 */
#include "internalplugins/streamingplayer/StreamingTrackList.h"

#include "internalplugins/streamingplayer/AudioCacheFile.h"
#include "internalplugins/streamingplayer/TrackStreamer.h"
#include "base/AudioFileOpener.h"
#include "base/DialogService.h"
#include "base/StatusMessages.h"
#include "base/UserFolders.h"
#include "base/XmlFileReader.h"

#include <algorithm>
#include <random>

StreamingTrackList::StreamingTrackList (juce::AudioFormatManager& f, TrackStreamer& s) : formats (f), streamer (s)
{
}

StreamingTrackList::~StreamingTrackList()
{
    // The processor declares its streamer before its track list, so the streamer still exists when
    // this destructor runs. Its source is dropped before the tracks are destroyed.
    streamer.setSource (nullptr);
    const juce::ScopedLock lock (modelLock);
    currentTrack = previousTrack = nullptr;
    tracks.clear();
}

int StreamingTrackList::getNumTracks() const
{
    const juce::ScopedLock lock (modelLock);
    return tracks.size();
}

// An index out of range gives nullptr, which selectTrack relies on to end its search. The lock
// covers only the lookup: the pointer stays valid only as long as the track is in the list.
Track* StreamingTrackList::getTrack (int index) const
{
    const juce::ScopedLock lock (modelLock);
    return tracks[index];
}

int StreamingTrackList::getCurrentTrackIndex() const
{
    const juce::ScopedLock lock (modelLock);
    return tracks.indexOf (currentTrack);
}

int StreamingTrackList::indexOf (const Track* track) const
{
    const juce::ScopedLock lock (modelLock);
    return tracks.indexOf (track);
}

// The track may have been deleted since it was followed. indexOf compares addresses without
// dereferencing, so the broadcasters are touched only when the pointer is still in the list.
void StreamingTrackList::stopFollowing (Track* followed, juce::ChangeListener* listener, TrackBroadcasters broadcasters) const
{
    if (followed != nullptr && indexOf (followed) >= 0)
        for (auto broadcaster : broadcasters)
            (followed->*broadcaster).removeChangeListener (listener);
}

// Moves the listener from the followed track to the current one. The caller keeps the returned
// pointer, nullptr when there is no current track, and passes it as followed next time.
Track* StreamingTrackList::followCurrentTrack (Track* followed, juce::ChangeListener* listener, TrackBroadcasters broadcasters) const
{
    stopFollowing (followed, listener, broadcasters);
    auto* current = getCurrentTrack();

    if (current != nullptr)
        for (auto broadcaster : broadcasters)
            (current->*broadcaster).addChangeListener (listener);

    return current;
}

juce::File StreamingTrackList::getCacheFolder() const
{
    // A set cacheFolderSource takes precedence over the default folder. removeTrack uses the
    // result to decide which files it may delete.
    if (cacheFolderSource != nullptr)
        return cacheFolderSource();

    return juce::File (getCachedAudioFilesFolder());
}

bool StreamingTrackList::hasWavExtension (const juce::String& path)
{
    const int dot = path.lastIndexOfChar ('.');
    const int separator = path.lastIndexOfChar (juce::File::getSeparatorChar());

    // The dot must come after the last separator, so a dot in a folder name doesn't count as an
    // extension. The comparison is case-sensitive: "a.WAV" gives false.
    return dot >= 0 && dot > separator && path.substring (dot) == ".wav";
}

// False doesn't always mean that nothing was added: a file that isn't found still gets a missing
// entry.
bool StreamingTrackList::addTrack (const juce::String& path)
{
    auto* track = addTrackEntry (path);
    return track != nullptr && ! track->isMissing;
}

Track* StreamingTrackList::addTrackEntry (const juce::String& path)
{
    // A relative path becomes an empty File, which doesn't exist, so it ends up below as a missing
    // entry under the text that was passed in.
    const juce::File file (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());
    Track* result = nullptr;
    juce::String problem;

    if (file.existsAsFile())
    {
        // Files named like cache copies are refused without a message.
        if (file.getFileName().startsWith ("cache_"))
            return nullptr;

        auto track = std::make_unique<Track> (*this, file.getFullPathName());
        track->playFile = file;

        if (! hasWavExtension (track->path))
        {
            // The suffix is appended, not substituted: for "song.mp3" the file looked for is
            // "song.mp3.wav". The track's path keeps naming the original.
            const juce::File beside (track->path + ".wav");

            if (isRegularFile (beside))
                track->playFile = beside;
        }

        // This reader only proves that the file can be played and supplies its measurements;
        // selectTrack opens another for playback.
        if (auto reader = AudioFileOpener::openReader (formats, track->playFile, &problem))
        {
            track->numChannels = (int) reader->numChannels;
            // For example, 441000 frames at 44100 Hz give 10 seconds. A sample rate of 0 gives
            // length 0 instead of a division by zero.
            track->lengthSeconds = reader->sampleRate > 0.0 ? (float) ((double) reader->lengthInSamples / reader->sampleRate) : 0.0f;
            bool selectFirst = false;

            {
                const juce::ScopedLock lock (modelLock);
                result = tracks.add (track.release());
                selectFirst = currentTrack == nullptr;
            }

            // With no current track, selection starts at index 0, not at the new entry. Missing
            // entries ahead of it are stepped over.
            if (selectFirst)
                selectTrack (0, false);

            changeBroadcaster.sendChangeMessage();
            return result;
        }

        // A file that is there but cannot be played (a pipe, no audio file, damaged) is
        // not added, and the performer is told why.
        const auto message = "Could not load file: " + track->playFile.getFullPathName() + "\n" + problem;
        juce::Logger::writeToLog ("Streaming Audio File Player: " + message.replace ("\n", ": "));
        postScriptLogLine ("Streaming Audio File Player: " + message.replace ("\n", ": "), true);

        // Without a message manager there is no dialog, only the log lines. The text is captured
        // by value because the call runs after this function has returned.
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            juce::MessageManager::callAsync ([message] { DialogService::showMessage (DialogService::Icon::warning, "Error", message); });

        changeBroadcaster.sendChangeMessage();
        return nullptr;
    }

    auto track = std::make_unique<Track> (*this, path);
    track->isMissing = true;
    track->numChannels = 1;
    track->lengthSeconds = 0.0f;

    {
        const juce::ScopedLock lock (modelLock);
        result = tracks.add (track.release());
    }

    changeBroadcaster.sendChangeMessage();
    postScriptLogLine ("Streaming Audio File Player: File not found - " + path, true);
    return result;
}

bool StreamingTrackList::loadIntoStreamer (Track& track)
{
    auto reader = AudioFileOpener::openReader (formats, track.playFile);

    if (reader == nullptr)
        return false;

    // Reached only with a valid reader, so a failed open leaves the streamer's source as it was.
    streamer.setSource (std::move (reader));
    return true;
}

void StreamingTrackList::selectTrack (int index, bool searchBackwards)
{
    // Limits the search to one pass more than there are tracks, so it ends even if files vanish
    // meanwhile.
    for (int guard = 0; guard <= getNumTracks(); ++guard)
    {
        Track* track = getTrack (index);

        if (track == nullptr)
            return;

        if (track->playFile.existsAsFile())
        {
            auto reader = AudioFileOpener::openReader (formats, track->playFile);

            {
                const juce::ScopedLock lock (modelLock);

                // The file was opened without the lock, so the track may have been removed by now;
                // it must not become current then.
                if (! tracks.contains (track))
                    return;

                if (reader != nullptr)
                    track->isMissing = false;

                previousTrack = currentTrack;
                currentTrack = track;
            }

            if (reader != nullptr)
            {
                streamer.setGain (track->volume);
                streamer.setSource (std::move (reader));
            }

            changeBroadcaster.sendChangeMessage();
            return;
        }

        {
            const juce::ScopedLock lock (modelLock);
            track->isMissing = true;
            bool allMissing = true;

            for (auto* t : tracks)
                allMissing = allMissing && t->isMissing;

            if (allMissing)
                return;

            previousTrack = currentTrack;
            currentTrack = track;
            const int n = tracks.size();
            // Wraps at both ends. With three tracks, going back from 0 gives (0 - 1 + 3) % 3 = 2,
            // and going on from 2 gives 0.
            index = searchBackwards ? (index - 1 + n) % n : (index + 1) % n;
        }

        changeBroadcaster.sendChangeMessage();
    }
}

void StreamingTrackList::removeTrack (int index)
{
    if (index < 0)
        return;

    juce::File toDelete;

    {
        const juce::ScopedLock lock (modelLock);
        auto* track = tracks[index];

        if (track == nullptr)
            return;

        if (track == currentTrack)
            currentTrack = nullptr;

        // Cleared whichever track is removed, so it can't be left pointing at a deleted one.
        previousTrack = nullptr;

        // Only the cache's own copy is deleted, and only when no other track plays it:
        // a ".wav" beside the file is the performer's, and equal files share one copy.
        const auto cacheFolder = getCacheFolder();

        if (AudioCacheFile::isCacheFile (track->playFile, cacheFolder))
        {
            bool shared = false;

            for (auto* other : tracks)
                shared = shared || (other != track && other->playFile == track->playFile);

            if (! shared)
                toDelete = track->playFile;
        }

        tracks.remove (index);
        tracks.minimiseStorageOverheads();
    }

    // An empty File means there is nothing to delete. The deletion waits until the lock is
    // released and the track is gone from the list.
    if (toDelete != juce::File())
        toDelete.deleteFile();

    changeBroadcaster.sendChangeMessage();
}

void StreamingTrackList::sortTracks (int mode, int direction)
{
    const juce::ScopedLock lock (modelLock);

    if (mode == 0 && tracks.size() > 1)
    {
        // Only pointers are reordered, so currentTrack stays the same track while its index may
        // change. A non-zero direction sorts names from A to Z, ignoring case.
        std::sort (tracks.begin(), tracks.end(), [direction] (Track* a, Track* b)
        {
            const int order = a->getFileName().compareIgnoreCase (b->getFileName());
            return direction != 0 ? order < 0 : order > 0;
        });
    }
    else if (mode == 1 && tracks.size() > 1)
    {
        std::sort (tracks.begin(), tracks.end(), [direction] (Track* a, Track* b)
        {
            const int difference = (int) (direction != 0 ? a->lengthSeconds - b->lengthSeconds : b->lengthSeconds - a->lengthSeconds);
            return difference < 0;
        });
    }
    else if (mode == 2)
    {
        // Shuffles from the end, swapping each entry with one at or before it. At i = 3 a draw of
        // 0.6 gives 0.6 * 4 = 2.4, so j = 2; jmin keeps j within range should the product round up
        // to i + 1.
        for (int i = tracks.size() - 1; i >= 1; --i)
        {
            std::mt19937 random ((unsigned int) juce::Time::getHighResolutionTicks());
            const int j = (int) (std::uniform_real_distribution<double> (0.0, 1.0) (random) * (i + 1));
            tracks.swap (i, juce::jmin (j, i));
        }
    }
}

// Sends no change message, and neither does sortTracks, so a caller that needs listeners told must
// do it.
void StreamingTrackList::swapTracks (int first, int second)
{
    const juce::ScopedLock lock (modelLock);
    tracks.swap (first, second);
}

void StreamingTrackList::clear()
{
    streamer.setSource (nullptr);

    {
        const juce::ScopedLock lock (modelLock);
        // Both pointers are reset under the same lock that empties the list, so no other holder of
        // the lock sees them pointing at deleted tracks.
        currentTrack = previousTrack = nullptr;
        tracks.clear();
    }

    changeBroadcaster.sendChangeMessage();
}
