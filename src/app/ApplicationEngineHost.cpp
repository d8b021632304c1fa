/*
 * Passes the engine's calls on to application-wide functions and objects; the engine pointer set
 * by attach is the one thing it keeps. Globals, the setlist collection and the tuner view are
 * looked up again at each call, and a call that finds its target absent does nothing or answers
 * null. Before attach, getCurrentSongScript answers null and a MIDI recording takes the tempo 120.
 */
#include "app/ApplicationEngineHost.h"

#include "osc/OSCUtils.h"

#include "app/GlobalOperations.h"
#include "app/Globals.h"
#include "base/StatusMessages.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "internalplugins/TunerView.h"
#include "midi/MidiRecorder.h"
#include "osc/RackSpaceOSCManager.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"

// The leading :: picks the free function. Unqualified, the name would find this one-argument
// member first and the call would not compile; setMasterVolume below has the same need.
void ApplicationEngineHost::showStatusMessage (const juce::String& text)
{
    ::showStatusMessage (text, false);
}

void ApplicationEngineHost::restartAudioSystem()
{
    if (auto* globals = Globals::getInstanceIfExists())
        globals->restartAudioSystem();
}

void ApplicationEngineHost::setMasterVolume (float position)
{
    ::setMasterVolume (position, false);
}

void ApplicationEngineHost::clearScriptLog()
{
    ::clearScriptLog();
}

void ApplicationEngineHost::setOSCSuspended (bool suspended)
{
    RackSpaceOSCManager::setSuspended (suspended);
}

void ApplicationEngineHost::sendTempoToRemoteClient()
{
    OSCUtils::sendCurrentBPM();
}

void ApplicationEngineHost::sendGlobalTransposeToRemoteClient()
{
    OSCUtils::sendCurrentGlobalTranspose();
}

void ApplicationEngineHost::sendSongTransposeToRemoteClient (int semitones)
{
    OSCUtils::sendToRemoteClient (OSCUtils::makeIntMessage ("/CurrentSongTranspose", semitones));
}

void ApplicationEngineHost::emptyMainWindowEditorArea()
{
    // The main window shows block editors in windows of their own (BlockWindows): it
    // has no editor area to empty.
}

bool ApplicationEngineHost::isGlobalPanelShown()
{
    return isGlobalPanelWanted();
}

void ApplicationEngineHost::showGlobalPanel (bool show)
{
    setGlobalPanelWanted (show);
}

KVScriptManager* ApplicationEngineHost::getCurrentSongScript()
{
    // Outside setlist mode the setlists may still hold a current song, but its script must not
    // answer, so the mode is tested before the collection is asked.
    if (engine == nullptr || ! engine->isSetlistMode())
        return nullptr;

    auto* setlists = getSetlistCollection();
    return setlists != nullptr ? setlists->getCurrentSong() : nullptr;
}

void ApplicationEngineHost::startMidiRecording (const juce::File& folder)
{
    auto* gig = engine != nullptr ? engine->findGig() : nullptr;

    if (auto* globals = Globals::getInstanceIfExists())
    {
        auto& listener = globals->getMidiControlListener();
        // The tempo is read once, as the recorder is built, with 120.0 standing in when there is
        // no gig. Without Globals there is no listener to record from and nothing starts.
        listener.setMidiRecorder (new MidiRecorder (listener, folder, gig != nullptr ? gig->getCurrentTempo() : 120.0));
    }
}

void ApplicationEngineHost::stopMidiRecording()
{
    if (auto* globals = Globals::getInstanceIfExists())
        globals->getMidiControlListener().setMidiRecorder (nullptr);
}

void ApplicationEngineHost::leaveTunerMode()
{
    // The mode is switched only when it is on, so setTunerMode is not called for a view that has
    // already left it.
    if (auto* view = getTunerView(); view != nullptr && view->isTunerMode())
        view->setTunerMode (false);
}
