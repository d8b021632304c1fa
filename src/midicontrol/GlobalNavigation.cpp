#include "midicontrol/GlobalNavigation.h"
#include "midicontrol/MidiControlHost.h"

#include "base/OptionKeys.h"
#include "base/RuntimeFlags.h"
#include "engine/EngineServices.h"
#include "engine/GigManager.h"

namespace
{
bool setlistMode()   { return EngineServices::getInstance().setlistMode.load(); }

void stepRackspace (int delta)
{
    if (setlistMode())
        return;

    if (auto* gig = EngineServices::getInstance().gigManager)
    {
        const int target = gig->getCurrentRackspaceIndex() + delta;
        if (juce::isPositiveAndBelow (target, gig->getNumRackspaces()))
            gig->switchToRackspace (target, 0, true, nullptr);
    }
}
} // namespace

bool areSongsInView()
{
    return setlistMode() || MidiControlHost::get().isSongListVisibleInLyrics();
}

void selectNextRackspace()       { stepRackspace (1); }
void selectPreviousRackspace()   { stepRackspace (-1); }

void takeSongPartSnapshot()
{
    if (setlistMode())
        MidiControlHost::get().songPartSnapshot (MidiControlHost::SnapshotOperation::take);
}

void pushSongPartSnapshot()
{
    if (setlistMode())
        MidiControlHost::get().songPartSnapshot (MidiControlHost::SnapshotOperation::push);
}

void cancelSongPartSnapshot()
{
    if (setlistMode())
        MidiControlHost::get().songPartSnapshot (MidiControlHost::SnapshotOperation::cancel);
}

void selectPreviousSongPart()
{
    if (! setlistMode())
        return;

    auto& host = MidiControlHost::get();
    const int part = host.getCurrentSongPartIndex();

    if (part > 0)
    {
        host.selectSongPart (part - 1);
        return;
    }

    if (EngineServices::getInstance().getBoolOption (OptionKeys::songPartSwitchingOnly))
        return;

    const int song = host.getCurrentSongIndex();
    if (song > 0 && song - 1 < host.getNumSongs())
        host.selectSong (song - 1, 0);
}

void selectNextSongPart()
{
    if (setlistMode())
        MidiControlHost::get().nextSongPart (false);
}

void selectNextSong()
{
    if (! areSongsInView())
        return;

    auto& host = MidiControlHost::get();
    const int song = host.getCurrentSongIndex();
    const int count = host.getNumSongs();

    if (count >= 2 && song >= 0 && song < count - 1)
        host.selectSong (song + 1, 0);
}

void selectPreviousSong()
{
    if (! areSongsInView())
        return;

    auto& host = MidiControlHost::get();
    const int song = host.getCurrentSongIndex();

    if (song > 0)
        host.selectSong (song - 1, 0);
}

void selectPrevious()
{
    if (! setlistMode() && ! RuntimeFlags::setlistAlwaysMidi.load())
    {
        if (auto* gig = EngineServices::getInstance().gigManager)
            gig->moveToPreviousVariation (false);
        return;
    }

    if (! setlistMode())
        MidiControlHost::get().showSetlistView (-1);

    selectPreviousSongPart();
}
