/*
 * Steps the show by one rackspace, variation, song or song part, testing the mode first and
 * returning without effect when the step does not apply. Rackspace and variation steps go to the
 * gig found through the context, which may be null; song, part and snapshot steps go to the host
 * that MIDIControlListener::hostOf() finds for the same context. Indices are zero-based, and the
 * rackspace and song steps stop at the ends of their list rather than wrap.
 */
#include "midicontrol/GlobalNavigation.h"
#include "midicontrol/MIDIControlListener.h"

#include "base/OptionKeys.h"
#include "base/RuntimeFlags.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"

namespace
{
void stepRackspace (EngineContext& context, int delta)
{
    if (context.isSetlistMode())
        return;

    if (auto* gig = context.findGig())
    {
        // No wrapping at either end: with three rackspaces, a step of 1 from index 2 gives 3 and a
        // step of -1 from index 0 gives -1; both fail the range test and the rackspace stays.
        const int target = gig->getCurrentRackspaceIndex() + delta;
        if (juce::isPositiveAndBelow (target, gig->getNumRackspaces()))
            gig->switchToRackspace (target, 0, true, nullptr);
    }
}
} // namespace

bool areSongsInView (EngineContext& context)
{
    return context.isSetlistMode() || MIDIControlListener::hostOf (context).isSongListVisibleInLyrics();
}

void selectNextRackspace (EngineContext& context)       { stepRackspace (context, 1); }
void selectPreviousRackspace (EngineContext& context)   { stepRackspace (context, -1); }

void takeSongPartSnapshot (EngineContext& context)
{
    if (context.isSetlistMode())
        MIDIControlListener::hostOf (context).songPartSnapshot (MidiControlHost::SnapshotOperation::take);
}

void pushSongPartSnapshot (EngineContext& context)
{
    if (context.isSetlistMode())
        MIDIControlListener::hostOf (context).songPartSnapshot (MidiControlHost::SnapshotOperation::push);
}

void cancelSongPartSnapshot (EngineContext& context)
{
    if (context.isSetlistMode())
        MIDIControlListener::hostOf (context).songPartSnapshot (MidiControlHost::SnapshotOperation::cancel);
}

void selectPreviousSongPart (EngineContext& context)
{
    if (! context.isSetlistMode())
        return;

    auto& host = MIDIControlListener::hostOf (context);
    const int part = host.getCurrentSongPartIndex();

    if (part > 0)
    {
        host.selectSongPart (part - 1);
        return;
    }

    if (context.getBoolOption (OptionKeys::songPartSwitchingOnly))
        return;

    // Index 0 has no song before it, and an index of -1 is turned away by the same test.
    const int song = host.getCurrentSongIndex();
    if (song > 0 && song - 1 < host.getNumSongs())
        host.selectSong (song - 1, 0);
}

void selectNextSongPart (EngineContext& context)
{
    if (context.isSetlistMode())
        MIDIControlListener::hostOf (context).nextSongPart (false);
}

void selectNextSong (EngineContext& context)
{
    if (! areSongsInView (context))
        return;

    auto& host = MIDIControlListener::hostOf (context);
    const int song = host.getCurrentSongIndex();
    const int count = host.getNumSongs();

    // The last song that can be left this way is count - 2: with four songs, index 2 goes to 3 and
    // index 3 stays.
    if (count >= 2 && song >= 0 && song < count - 1)
        host.selectSong (song + 1, 0);
}

void selectPreviousSong (EngineContext& context)
{
    if (! areSongsInView (context))
        return;

    auto& host = MIDIControlListener::hostOf (context);
    const int song = host.getCurrentSongIndex();

    if (song > 0)
        host.selectSong (song - 1, 0);
}

void selectPrevious (EngineContext& context)
{
    if (! context.isSetlistMode() && ! RuntimeFlags::setlistAlwaysMidi.load())
    {
        if (auto* gig = context.findGig())
            gig->moveToPreviousVariation (false);
        return;
    }

    if (! context.isSetlistMode())
        MIDIControlListener::hostOf (context).showSetlistView (-1);

    // The mode is tested again in there, so after showSetlistView() the step is made only if
    // setlist mode is already on by then.
    selectPreviousSongPart (context);
}
