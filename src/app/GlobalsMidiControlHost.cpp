#include "app/GlobalsMidiControlHost.h"
#include "app/GlobalOperations.h"
#include "app/Globals.h"
#include "app/TheVantorApplication.h"
#include "midicontrol/RigManagerWindow.h"

#include "setlist/SetlistCollection.h"
#include "ui/ActivityIndicatorComponent.h"

void GlobalsMidiControlHost::lightMidiInLamp()
{
    if (auto* g = Globals::getInstanceIfExists())
        if (auto* lamp = g->getMidiInLamp())
            if (! lamp->isLit())
                lamp->trigger (false);
}

void GlobalsMidiControlHost::lightMidiOutLamp()
{
    if (auto* g = Globals::getInstanceIfExists())
        if (auto* lamp = g->getMidiOutLamp())
            if (! lamp->isLit())
                lamp->trigger (false);
}

bool GlobalsMidiControlHost::handleSetlistProgramChange (int program)
{
    auto* setlists = Globals::getInstanceIfExists() != nullptr ? getSetlistCollection() : nullptr;
    return setlists != nullptr && setlists->handleProgramChange (program);
}

void GlobalsMidiControlHost::showSetlistView (int program)
{
    juce::MessageManager::callAsync ([program] { ::showSetlistView (program); });
}

bool GlobalsMidiControlHost::isPanelEditMode()
{
    return ::isPanelEditMode();
}

//==============================================================================
// The current setlist, each read and selection under the setlist lock.
namespace
{
SetlistCollection* setlists()
{
    return Globals::getInstanceIfExists() != nullptr ? getSetlistCollection() : nullptr;
}

template <typename Fn, typename Result>
Result withCurrentSetlist (Result none, Fn&& fn)
{
    auto* c = setlists();
    if (c == nullptr)
        return none;

    const SetlistCollection::ModelLock lock (*c);
    auto* s = c->getCurrentSetlist();
    return s != nullptr ? fn (*s) : none;
}
} // namespace

int GlobalsMidiControlHost::getNumSongs()
{
    return withCurrentSetlist (0, [] (Setlist& s) { return s.getNumSongs(); });
}

int GlobalsMidiControlHost::getCurrentSongIndex()
{
    return withCurrentSetlist (-1, [] (Setlist& s) { return s.getCurrentSongIndex(); });
}

int GlobalsMidiControlHost::getNumSongParts()
{
    return withCurrentSetlist (0, [] (Setlist& s) { auto* song = s.getCurrentSong(); return song != nullptr ? song->getNumParts() : 0; });
}

int GlobalsMidiControlHost::getCurrentSongPartIndex()
{
    return withCurrentSetlist (-1, [] (Setlist& s) { return s.getCurrentSongPartIndex(); });
}

void GlobalsMidiControlHost::selectSong (int songIndex, int partIndex)
{
    withCurrentSetlist (false, [=] (Setlist& s) { return s.selectSong (songIndex, partIndex); });
}

void GlobalsMidiControlHost::selectSongPart (int partIndex)
{
    withCurrentSetlist (false, [=] (Setlist& s) { auto* song = s.getCurrentSong(); return song != nullptr && song->selectPart (partIndex); });
}

void GlobalsMidiControlHost::nextSongPart (bool ignoreRestriction)
{
    withCurrentSetlist (false, [=] (Setlist& s) { s.nextSongPart (ignoreRestriction); return true; });
}

void GlobalsMidiControlHost::songPartSnapshot (SnapshotOperation operation)
{
    withCurrentSetlist (false, [=] (Setlist& s)
    {
        auto* song = s.getCurrentSong();
        auto* part = song != nullptr ? song->getCurrentSongPart() : nullptr;
        if (part == nullptr)
            return false;

        if (operation == SnapshotOperation::take)
            part->takeSnapshot();
        else if (operation == SnapshotOperation::push)
            part->updateVariationFromSnapshot();
        else
            part->clearSnapshot (false);

        return true;
    });
}

//==============================================================================
void GlobalsMidiControlHost::passToRigManager (const juce::String& deviceName, const juce::MidiMessage& message)
{
    RigManagerWindow::handleIncomingMidi (deviceName, message);
}

juce::StringArray GlobalsMidiControlHost::getMidiInputNames()
{
    auto* g = Globals::getInstanceIfExists();
    return g != nullptr ? g->getMidiInputNames() : juce::StringArray();
}

juce::StringArray GlobalsMidiControlHost::getMidiOutputNames()
{
    auto* g = Globals::getInstanceIfExists();
    return g != nullptr ? g->getMidiOutputNames() : juce::StringArray();
}

RigManager* GlobalsMidiControlHost::getApplicationRigManager()
{
    auto* g = Globals::getInstanceIfExists();
    return g != nullptr ? g->getRigManager() : nullptr;
}

juce::Result GlobalsMidiControlHost::applyRigSetup (const RigManager& edited)
{
    return ::applyRigSetup (edited);
}
