/*
 * Gives scripts their handlers for the streaming player: they take the arguments and the player
 * handle off the engine, work through the player's track list and push a result where there is
 * one. popPlayer turns the handle into a player or null, and with null a getter answers 0, -1 or
 * an empty string. Names and marker counts are copied to locals under the list's model lock and
 * pushed after it is released. Marker counts and names go through markerTrack, while
 * AudioStreamer_GoToMarkerNumber uses the current track.
 */
#include "scriptsystem/SystemFunctionFamilies.h"
#include "scriptsystem/ScriptTargets.h"
#include "internalplugins/streamingplayer/StreamingAudioFilePlayerProcessor.h"
#include "script/vm/KVScriptSystemFunctionRuntimeException.h"

/*
    The streaming audio player functions of a rackspace script: the track list, the
    tracks' markers, selecting a track and jumping to a marker. They run on the script's
    thread and read the player's model under its model lock.
*/
namespace
{
    using Table = SystemFunctionCatalogue::ImplementationTable;
    using G = SystemFunctionCatalogue::Group;

    /** The player of a handle: -1 or a block the rackspace no longer holds raise the
        missing-plug-in error; a null handle or another kind of block give none. */
    StreamingAudioFilePlayerProcessor* popPlayer (RuntimeEngine& e)
    {
        const void* handle = e.popReference();

        if (handle == nullptr)
            return nullptr;

        auto& node = ScriptTargets::requireBlock (e, handle);
        return dynamic_cast<StreamingAudioFilePlayerProcessor*> (node.getProcessor());
    }

    /** The track at a position for the marker functions, which answer for 0 .. 5 only. */
    Track* markerTrack (StreamingAudioFilePlayerProcessor* player, int position)
    {
        // A track at position 6 can be selected and named by the other functions but gives null
        // here, so a script sees no markers for it. Both callers hold the model lock while they
        // use the track.
        if (player == nullptr || position < 0 || position > 5)
            return nullptr;

        return player->getTrackList().getTrack (position);
    }
}

void SystemFunctionFamilies::addStreamingPlayerFunctions (Table& t)
{
    t[{ G::streamingAudioPlayer, "AudioStreamer_GetTrackCount" }] = [] (RuntimeEngine& e)
    {
        auto* player = popPlayer (e);
        e.pushInt (player != nullptr ? player->getTrackList().getNumTracks() : 0);
    };

    t[{ G::streamingAudioPlayer, "AudioStreamer_GetCurrentTrackNumber" }] = [] (RuntimeEngine& e)
    {
        auto* player = popPlayer (e);
        e.pushInt (player != nullptr ? player->getTrackList().getCurrentTrackIndex() : -1);
    };

    t[{ G::streamingAudioPlayer, "AudioStreamer_getIndexOfFirstTrackStartingWithName" }] = [] (RuntimeEngine& e)
    {
        const auto text = e.popString().toLowerCase();
        auto* player = popPlayer (e);
        int found = -1;

        if (player != nullptr)
        {
            auto& list = player->getTrackList();
            const juce::ScopedLock lock (list.getModelLock());

            // Both sides are in lower case, so intro finds Intro 2.wav. The loop ends at the first
            // match, and the lock covers all of it so that count and tracks agree.
            for (int i = 0; i < list.getNumTracks() && found < 0; ++i)
                if (auto* track = list.getTrack (i))
                    if (track->getFileName().toLowerCase().startsWith (text))
                        found = i;
        }

        e.pushInt (found);
    };

    t[{ G::streamingAudioPlayer, "AudioStreamer_SwitchToTrack" }] = [] (RuntimeEngine& e)
    {
        const int number = e.popInt();
        auto* player = popPlayer (e);

        if (player == nullptr)
            return;

        // The marker memory is reset before the number is checked, so a call with a number out of
        // range still resets it but selects no track.
        player->resetMarkerMemory();

        if (number >= 0 && number < player->getTrackList().getNumTracks())
            player->getTrackList().selectTrack (number, false);
    };

    t[{ G::streamingAudioPlayer, "AudioStreamer_GetTrackName" }] = [] (RuntimeEngine& e)
    {
        const int number = e.popInt();
        auto* player = popPlayer (e);
        juce::String name;

        if (player != nullptr)
        {
            const juce::ScopedLock lock (player->getTrackList().getModelLock());

            // The name is copied while the lock is held, so the track pointer is not needed after
            // it.
            if (auto* track = player->getTrackList().getTrack (number))
                name = track->getFileName();
        }

        e.pushString (name);
    };

    t[{ G::streamingAudioPlayer, "AudioStreamer_GetMarkerkCount" }] = [] (RuntimeEngine& e)
    {
        const int number = e.popInt();
        auto* player = popPlayer (e);
        int count = 0;

        if (player != nullptr)
        {
            const juce::ScopedLock lock (player->getTrackList().getModelLock());

            if (auto* track = markerTrack (player, number))
                count = track->markers.size();
        }

        e.pushInt (count);
    };

    t[{ G::streamingAudioPlayer, "AudioStreamer_GetMarkerkName" }] = [] (RuntimeEngine& e)
    {
        const int marker = e.popInt();
        const int number = e.popInt();
        auto* player = popPlayer (e);
        juce::String name;

        if (player != nullptr)
        {
            const juce::ScopedLock lock (player->getTrackList().getModelLock());

            // A null track or marker leaves the name empty, and the script gets no error.
            if (auto* track = markerTrack (player, number))
                if (auto* m = track->markers[marker])
                    name = m->name;
        }

        e.pushString (name);
    };

    t[{ G::streamingAudioPlayer, "AudioStreamer_GoToMarkerNumber" }] = [] (RuntimeEngine& e)
    {
        const int marker = e.popInt();
        auto* player = popPlayer (e);
        bool moved = false;

        if (player != nullptr)
        {
            const juce::ScopedLock lock (player->getTrackList().getModelLock());

            // Works on the current track, so the limit of markerTrack does not apply. The jump is
            // made with the lock still held, because the time is read from the track's own marker.
            if (auto* track = player->getTrackList().getCurrentTrack())
                if (auto* m = track->markers[marker])
                {
                    player->setPlayPosition (m->time, true);
                    moved = true;
                }
        }

        e.pushInt (moved ? 1 : 0);
    };
}
