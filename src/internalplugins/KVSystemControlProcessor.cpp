/*
 * Turns parameter changes into actions of the whole application and reports its state back as
 * parameter values and texts. A change passes from setParameterValue through the checks in
 * storeParameterValue to the switch in performAction; reads go to the engine where it holds the
 * state and to the block's own atomics otherwise. Bus messages and finished actions lead to
 * refreshParameter, which tells the listeners again. Work posted to the message thread finds the
 * block through a weak reference, or the window by a fresh lookup. Beats are detected in
 * processBlock, which also sends their MIDI notes, while a timer tells the listeners and ends each
 * beat.
 */
#include "internalplugins/KVSystemControlProcessor.h"

#include "base/KorvaneNotificationSystem.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "chordpro/KVChordProWindow.h"
#include "engine/BackgroundRackspace.h"
#include "engine/EngineContext.h"
#include "engine/EngineHost.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "engine/RackSpacePreset.h"
#include "engine/RackSpaceState.h"
#include "internalplugins/KVSystemControlEditor.h"
#include "internalplugins/MixerLaws.h"
#include "midicontrol/GlobalNavigation.h"
#include "midicontrol/MIDIControlListener.h"
#include "script/vm/TapTempoDetector.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"
#include "ui/MainWindowServices.h"
#include "ui/MainWindowShortcuts.h"

#include <cmath>
#include <limits>

namespace
{
    using P = KVSystemControlProcessor;

    // Indexed by parameter number from 0 up to selectPartOrVar, so the order must match the
    // parameter enumeration; an inserted name would shift the names of those after it.
    const char* const fixedNames[] = {
        "Play", "Stop", "PlayStop", "GlobalBPM", "GlobalBPMUp", "GlobalBPMDown", "GlobalTranspose",
        "GlobalTransposeUp", "GlobalTransposeDown", "MasterTrim", "Metronome", "MetronomeVolume", "TapTempo",
        "AbletonLink", "RackspaceName", "VariationName", "Rackspace-Variation-Name", "SongName", "SongpartName",
        "Song-Songpart-Name", "ProgramChange", "Reserved1", "Reserved2", "BeatMode", "Beat", "Accent", "MidiBeat",
        "MidiBeatNoteNumber", "MidiBeatNoteVelocity", "MidiBeatAccentNoteNumber", "MidiBeatAccentNoteVelocity",
        "Tuner", "Panic", "Next", "Prev", "NextRackspace", "PrevRackspace", "NextVariation", "PrevVariation",
        "NextSong", "PrevSong", "NextSongpart", "PrevSongpart", "SelectPartOrVar"
    };

    // Continues the names from songKey on, looked up as index - songKey. The numbered
    // SelectPartOrVar names are in neither table; getParameterNameAt builds them.
    const char* const laterNames[] = {
        "SongKey", "ChordProPageOffset", "ScrollFrontPanel", "PrevSongName", "NextSongName", "RecordAudio",
        "TogglePanelSetlistView", "TakeSnapshot", "CancelSnapshot", "PushSnapshot", "RecompileAllScripts",
        "DisplayBarBeat", "CurrentBarAndBeat", "FullScreen", "KioskMode", "SetGlobalTranpose",
        "GetGlobalTranspose", "SetGlobalBPM", "GetGlobalBPM"
    };

    // The two thresholds differ only at exactly 0.5, which fires the first and not the second.
    bool triggerAtLeast (float v) noexcept   { return v >= 0.5f; }
    bool triggerAbove (float v) noexcept     { return v > 0.5f; }
    juce::String onOff (bool on)             { return on ? "On" : "Off"; }

    // The ranges depend on the order of the enumeration: a parameter added between tuner and
    // prevSongpart joins the group without being named here. The group also decides, in
    // storeParameterValue, which parameters are refreshed after their action.
    bool isUnthrottled (int i) noexcept
    {
        return i == P::play || i == P::stop || i == P::playStop || i == P::tapTempo
            || (i >= P::tuner && i <= P::prevSongpart)
            || (i >= P::firstSelectPartOrVar && i <= P::lastSelectPartOrVar)
            || i == P::scrollFrontPanel || (i >= P::takeSnapshot && i <= P::recompileAllScripts);
    }

    // Built on ranges of the enumeration too, so reordering the parameters changes the answer.
    bool isWidgetDriven (int i) noexcept
    {
        return i == P::programChange || (i >= P::tuner && i <= P::prevSongpart)
            || (i >= P::firstSelectPartOrVar && i <= P::lastSelectPartOrVar)
            || (i >= P::togglePanelSetlistView && i <= P::recompileAllScripts)
            || i == P::fullScreen || i == P::kioskMode;
    }

    /** Runs window work on the message thread, with the main window looked up there. */
    void withMainWindow (std::function<void (MainWindowServices&)> work)
    {
        // Without a main window nothing is posted at all. The second lookup inside the message
        // covers a window that closes before the message runs.
        if (MainWindowServices::getCurrent() == nullptr)
            return;

        juce::MessageManager::callAsync ([work = std::move (work)]
        {
            if (auto* window = MainWindowServices::getCurrent())
                work (*window);
        });
    }

    /** The lyrics and chords window while it exists and shows (message thread). */
    KVChordProWindow* findVisibleLyricsWindow()
    {
        // Searches from the end of the window list and takes the first visible match; a hidden
        // lyrics window counts as none.
        for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
            if (auto* w = dynamic_cast<KVChordProWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                if (w->isVisible())
                    return w;

        return nullptr;
    }

    /** Subscriptions to the bus: each message refreshes these parameters in this order. */
    struct Refreshes
    {
        const char* message;
        std::vector<int> parameters;
    };

    // The handlers use nothing from a message but its arrival: they read the current state again
    // through refreshParameter. A parameter that shows engine state must be listed under the
    // message announcing a change of it, or its widget is not told of changes made elsewhere.
    const Refreshes busRefreshes[] = {
        { NotificationNames::masterTrimChanged,     { P::masterTrim } },
        { NotificationNames::timePropertiesChanged, { P::globalBPM, P::getGlobalBPM, P::abletonLink } },
        { NotificationNames::programOrBankReceived, { P::programChange } },
        { NotificationNames::playheadStateChanged,  { P::playStop, P::play, P::stop } },
        { NotificationNames::switchToRackspaceView, { P::togglePanelSetlistView } },
        { NotificationNames::switchToSetlistView,   { P::togglePanelSetlistView } },
        { NotificationNames::rackSpaceSwitched,     { P::rackspaceName, P::variationName, P::selectPartOrVar, P::rackspaceVariationName } },
        { NotificationNames::presetChanged,         { P::variationName, P::selectPartOrVar, P::rackspaceVariationName, P::songName,
                                                      P::nextSongName, P::prevSongName, P::songSongpartName, P::songKey } },
        { NotificationNames::metronomeChanged,      { P::metronome } },
        { NotificationNames::songOrPartSwitched,    { P::songpartName, P::songSongpartName, P::selectPartOrVar, P::songKey,
                                                      P::songName, P::nextSongName, P::prevSongName } },
        { NotificationNames::songPartChanged,       { P::songpartName } },
        { NotificationNames::globalTransposeChanged, { P::globalTranspose, P::getGlobalTranspose } },
    };
}

//==============================================================================
namespace
{
    const InternalBlockProcessor::BlockDescription description { "System Actions", "System and Miscellaneous", "4245628", 4245628, 0, 1, true, true };
    // The null state tag leaves saving and loading to the block itself, as the base's versions
    // assert on a null tag. The two MIDI names replace the channel names on the pins.
    const InternalBlockProcessor::BlockTraits traits { nullptr, false, true, "MIDI Input", "MIDI Output" };
}

KVSystemControlProcessor::KVSystemControlProcessor()
    : InternalBlockProcessor (BusesProperties(), description, traits)
{
    bypassable = false;

    BlockParameter::addParameters (*this, *this, numParameters);

    juce::WeakReference<KVSystemControlProcessor> self (this);

    // Subscribing is kept to the message thread. A block built on another thread subscribes later
    // through the weak reference, which yields null if the block has gone by then; until that
    // message runs, bus messages pass it by.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        subscribe();
    }
    else
    {
        juce::MessageManager::callAsync ([self]
        {
            if (auto* block = self.get())
                block->subscribe();
        });
    }
}

// The timer stops first so that no tick meets a half-destroyed block. The bus handlers go next
// because they hold a bare this, and clearing the weak reference's master turns work still waiting
// in the message queue into nothing.
KVSystemControlProcessor::~KVSystemControlProcessor()
{
    stopTimer();
    unsubscribe();
    masterReference.clear();
}

void KVSystemControlProcessor::subscribe()
{
    auto* bus = KorvaneNotificationSystem::getGlobalsBus();

    // A second call does nothing, so the handlers are not registered twice. Without a bus the
    // block simply gets no refreshes from messages.
    if (bus == nullptr || subscribedBus != nullptr)
        return;

    subscribedBus = bus;

    for (auto& r : busRefreshes)
    {
        // The list is copied into the handler. The block is captured as a bare this, which is why
        // unsubscribe must run before the block goes.
        const auto parameters = r.parameters;
        bus->subscribe (r.message, this, [this, parameters]
        {
            for (int i : parameters)
                refreshParameter (i);
        });
    }
}

void KVSystemControlProcessor::unsubscribe()
{
    // The bus may have gone before the block (a test's, or the application's at its end).
    if (subscribedBus != nullptr && KorvaneNotificationSystem::getGlobalsBus() == subscribedBus)
        subscribedBus->unsubscribeAll (this);

    // Forgetting the bus also lets subscribe register again, as it returns early while one is
    // noted.
    subscribedBus = nullptr;
}

//==============================================================================
bool KVSystemControlProcessor::isEchoParameter (int i) noexcept
{
    // An echo parameter is told its value once by refreshParameter, without the nudge, and
    // storeParameterValue posts no refresh for it after an action.
    return i == play || i == stop || i == playStop || i == globalBPM || i == globalTranspose || i == masterTrim
        || i == metronome || i == metronomeVolume || i == abletonLink || i == recordAudio || i == togglePanelSetlistView;
}

bool KVSystemControlProcessor::wantsUnthrottledParameterUpdates (int index)   { return isUnthrottled (index); }
bool KVSystemControlProcessor::isWidgetDrivenParameter (int index)           { return isWidgetDriven (index); }

// Null without an engine context or without a gig, so callers must test the result.
GigManager* KVSystemControlProcessor::gig() const noexcept
{
    auto* c = context();
    return c != nullptr ? c->findGig() : nullptr;
}

// 120 stands in when there is no gig; getParameterValueAt turns it into (120 - 20) / 620, about
// 0.161.
double KVSystemControlProcessor::currentTempo() const
{
    auto* g = gig();
    return g != nullptr ? g->getCurrentTempo() : 120.0;
}

juce::String KVSystemControlProcessor::getParameterNameAt (int index) const
{
    // The + 1 takes in selectPartOrVar itself, the last entry of the first table.
    if (juce::isPositiveAndBelow (index, (int) selectPartOrVar + 1))
        return fixedNames[index];

    // The suffix is counted from selectPartOrVar, so it is 1 or more, while performAction counts
    // the part to select from firstSelectPartOrVar, starting at 0.
    if (index >= firstSelectPartOrVar && index <= lastSelectPartOrVar)
        return "SelectPartOrVar" + juce::String (index - selectPartOrVar);

    if (index >= songKey && index < numParameters)
        return laterNames[index - songKey];

    return {};
}

//==============================================================================
void KVSystemControlProcessor::tell (int index, float value)
{
    // Announces the value to the listeners without calling performAction, so a refresh does not
    // itself carry out the command it reports. An index out of range gives a null pointer and is
    // skipped.
    if (auto* p = getParameters()[index])
        p->sendValueChangedMessageToListeners (value);
}

// Reads the current value and tells it to the listeners. For parameters that do not echo, a
// slightly different value goes first, so that a listener which drops repeated values still sees a
// change: 0 is sent as 0.0001 and then 0, and 1 as 0.999 and then 1. This matters for the name
// parameters, whose value is 0 whatever their text says.
void KVSystemControlProcessor::refreshParameter (int index)
{
    const float x = getParameterValueAt (index);

    if (! isEchoParameter (index))
        tell (index, x < 0.999f ? x + 0.0001f : 0.999f);

    tell (index, x);
}

// Queues work for the message thread, even when called on it, so the work runs after the current
// call has returned. If the block is deleted first, the weak reference is null and the work is
// dropped.
void KVSystemControlProcessor::post (std::function<void (KVSystemControlProcessor&)> work)
{
    juce::WeakReference<KVSystemControlProcessor> self (this);
    juce::MessageManager::callAsync ([self, work = std::move (work)]
    {
        if (auto* block = self.get())
            work (*block);
    });
}

// Acts first and tells second, so that a listener reading the engine in response finds the actions
// that run at once already done; posted ones follow later.
void KVSystemControlProcessor::setParameterValue (int index, float value)
{
    storeParameterValue (index, value);
    tell (index, value);
}

// The gate before every action: it drops values that must not act, runs the action and then posts
// the refreshes that depend on its outcome. It does not tell the listeners the incoming value,
// which setParameterValue does.
void KVSystemControlProcessor::storeParameterValue (int index, float v)
{
    auto* c = context();

    // NaN fails every threshold comparison, so it would read as off for the switches, and it has
    // no defined conversion to the integers computed further on.
    if (std::isnan (v))
        return;

    // Without a context both checks are skipped and the action still runs, its cases testing for
    // what they need.
    if (c != nullptr)
    {
        // In Learn mode a control is moved to be learned, so its value must not set off the action
        // as well; a status message tells the user why nothing happened.
        if (auto* listener = MIDIControlListener::find (*c); listener != nullptr && listener->isLearning())
        {
            c->getHost().showStatusMessage ("###ff600000Ignoring System Actions requests in Learn mode");
            return;
        }

        if (c->state().systemActionsDisabled.load())
        {
            c->getHost().showStatusMessage ("###ff600000System Actions are disabled. Restart Korvane to reenable.");
            return;
        }
    }

    performAction (index, v);

    // After the action: the parameters that do not echo tell their widgets their state
    // again once the action has taken effect.
    if (! isEchoParameter (index) && isUnthrottled (index))
        post ([index] (KVSystemControlProcessor& block) { block.refreshParameter (index); });

    // Tested after the step, so it sees the selection the step left behind. If the global
    // rackspace is selected, the broadcast makes this block refresh its rackspace and variation
    // parameters (see busRefreshes); it is posted, so it follows the step.
    if ((index == next || index == prev) && triggerAbove (v))
        if (auto* g = gig(); g != nullptr && g->globalRackspaceSelected && c != nullptr)
            post ([] (KVSystemControlProcessor& block)
            {
                if (auto* cc = block.context())
                    cc->broadcast (NotificationNames::rackSpaceSwitched);
            });
}

// Maps 0 to 1 onto 20 to 640 BPM in whole beats: 0.5 gives 0.5 * 620 + 20 = 330.
// getParameterValueAt holds the inverse, so the two numbers must change together. Nothing is set
// while a gig is loading.
void KVSystemControlProcessor::setTempoFromValue (float v)
{
    auto* g = gig();

    if (g != nullptr && ! g->getContext().isLoadingGig())
        g->setTempo ((float) std::round (juce::jlimit (0.0f, 1.0f, v) * 620.0f + 20.0f), false);
}

void KVSystemControlProcessor::setTransposeFromValue (float v)
{
    auto* g = gig();

    if (g == nullptr || g->getContext().isLoadingGig())
        return;

    // Maps 0 to 1 onto -48 to +48 semitones, with 0.5 as no transposition: 0.53 gives 50.88 - 48 =
    // 2.88, rounded to 3.
    const int t = (int) std::lround (juce::jlimit (0.0f, 1.0f, v) * 96.0f - 48.0f);

    // Many neighbouring control positions round to the same semitone, so the update runs only when
    // the number really changes.
    if (t != g->globalTranspose.load())
    {
        g->globalTranspose = t;
        g->updateTranspose();
    }
}

// Carries out one parameter change. Triggers act on a high value and ignore a low one, such as a
// button's release; switches act on both. A case that needs the context or the gig does nothing
// without it. The switch runs on the caller's thread, so several cases post their work to the
// message thread.
void KVSystemControlProcessor::performAction (int index, float v)
{
    auto* c = context();
    auto* g = gig();
    const bool setlistMode = c != nullptr && c->isSetlistMode();

    switch (index)
    {
        // Only a high value acts, so releasing the button does not stop playback. The two sibling
        // parameters are refreshed here because they show the same transport state; play itself is
        // told by setParameterValue.
        case play:
            if (triggerAtLeast (v) && g != nullptr)
            {
                g->setPlaying (true, false);
                refreshParameter (stop);
                refreshParameter (playStop);
            }
            break;

        case stop:
            if (triggerAtLeast (v) && g != nullptr)
            {
                g->setPlaying (false, false);
                refreshParameter (playStop);
                refreshParameter (play);
            }
            break;

        // A switch, unlike play and stop: the low value stops playback.
        case playStop:
            if (g != nullptr)
            {
                g->setPlaying (v >= 0.5f, false);
                refreshParameter (play);
                refreshParameter (stop);
            }
            break;

        // Both set the tempo alike; they differ in reading, where globalBPM gives the tempo back
        // and setGlobalBPM stays at 0.
        case globalBPM:
        case setGlobalBPM:
            setTempoFromValue (v);
            break;

        // Steps from the tempo as it stands, without rounding: 120.5 goes up to 121.5.
        case globalBPMUp:
        case globalBPMDown:
            if (triggerAtLeast (v) && g != nullptr)
                g->setTempo ((float) g->getCurrentTempo() + (index == globalBPMUp ? 1.0f : -1.0f), false);
            break;

        case globalTranspose:
        case setGlobalTranspose:
            setTransposeFromValue (v);
            break;

        // The limit is tested before the step: 47 may still go to 48, the top of the range
        // setTransposeFromValue allows, while 48 stays.
        case globalTransposeUp:
            if (triggerAtLeast (v) && g != nullptr && g->globalTranspose.load() <= 47)
            {
                g->globalTranspose = g->globalTranspose.load() + 1;
                g->updateTranspose();
            }
            break;

        // The mirror image: -47 may still go to -48, and no further.
        case globalTransposeDown:
            if (triggerAtLeast (v) && g != nullptr && g->globalTranspose.load() >= -47)
            {
                g->globalTranspose = g->globalTranspose.load() - 1;
                g->updateTranspose();
            }
            break;

        case masterTrim:
            if (c != nullptr)
            {
                // The value is a share of the trim's top position, so 1 stands for masterTrimTop.
                // getParameterValueAt divides by the same constant.
                const float position = juce::jlimit (0.0f, 1.0f, v) * masterTrimTop;

                // The host is called on the message thread only. From another thread the position
                // is computed now and applied later, with the context looked up again there, as it
                // may have gone in between.
                if (juce::MessageManager::existsAndIsCurrentThread())
                    c->getHost().setMasterVolume (position);
                else
                    post ([position] (KVSystemControlProcessor& block)
                    {
                        if (auto* cc = block.context())
                            cc->getHost().setMasterVolume (position);
                    });
            }
            break;

        case metronome:
            if (g != nullptr)
                g->setMetronomeActive (v >= 0.5f);
            break;

        case metronomeVolume:
            // Cuts to a whole percentage instead of rounding: 0.755 gives 75.
            if (g != nullptr)
                g->setMetronomeVolume ((int) (juce::jlimit (0.0f, 1.0f, v) * 100.0f));
            break;

        case tapTempo:
            // The leading :: is needed: inside the class the plain name means the parameter
            // number, not the function.
            if (triggerAtLeast (v))
                ::tapTempo();
            break;

        case abletonLink:
            if (g != nullptr)
                g->setLinkEnabled (v >= 0.5f);
            break;

        case programChange:
            if (c != nullptr)
            {
                // Rounds to the nearest program: 0.5 gives 63.5 and so 64. Stored before it is
                // passed on, so the parameter reads back the number even if no setlist or gig
                // takes it.
                const int p = (int) std::lround (juce::jlimit (0.0f, 1.0f, v) * 127.0f);
                c->state().lastProgramChangeNumber = p;

                // In setlist mode the setlists alone handle the program change; the gig is not
                // asked, even if there are no setlists.
                if (setlistMode)
                {
                    if (auto* setlists = SetlistCollection::of (*c))
                        setlists->handleProgramChange (p);
                }
                else if (g != nullptr)
                {
                    g->handleProgramChange (p);
                }
            }
            break;

        // followBeatEngine starts the timer these functions need. midiBeat does not call it, since
        // it only decides whether notes are sent for beats found anyway.
        case beatMode:            beatModeValue = (double) v; followBeatEngine(); break;
        case midiBeat:            midiBeatOn = v >= 0.5f; break;
        case displayBarBeat:      displayBarBeatOn = v >= 0.5f; followBeatEngine(); break;

        // Cuts to a whole note number: 0.5 gives 63.5 and so 63. One body serves both notes, the
        // conditional choosing which member is set.
        case midiBeatNoteNumber:
        case midiBeatAccentNoteNumber:
            (index == midiBeatNoteNumber ? beatNoteNumber : accentNoteNumber) = juce::jlimit (0, 127, (int) (v * 127.0f));
            break;

        // Maps onto 1 to 127, not 0: a note-on with velocity 0 counts as a note-off in MIDI, so
        // the beat would be silent. A value of 0.5 gives 64.
        case midiBeatNoteVelocity:
        case midiBeatAccentNoteVelocity:
            (index == midiBeatNoteVelocity ? beatNoteVelocity : accentNoteVelocity) = juce::jlimit (1, 127, (int) (v * 126.0f + 1.0f));
            break;

        case tuner:
            if (triggerAbove (v) && c != nullptr)
                c->broadcast (NotificationNames::toggleTunerView);
            break;

        case panic:
            if (triggerAbove (v) && g != nullptr)
                g->panic();
            break;

        // Means the next song part in setlist mode, or outside it when the setlistAlwaysMidi
        // option is on; then the setlist view is shown first. Otherwise it means the next
        // variation.
        case next:
            if (triggerAbove (v) && c != nullptr && g != nullptr)
            {
                auto* setlists = SetlistCollection::of (*c);

                if (setlistMode || c->getBoolOption (OptionKeys::setlistAlwaysMidi))
                {
                    if (! setlistMode)
                        MIDIControlListener::hostOf (*c).showSetlistView (-1);

                    if (setlists != nullptr)
                        if (auto* setlist = setlists->getCurrentSetlist())
                            setlist->nextSongPart (false);
                }
                else
                {
                    g->moveToNextVariation (false);
                }
            }
            break;

        case prev:
            if (triggerAbove (v))
                if (auto* cc = context())
                    selectPrevious (*cc);
            break;

        // Does nothing in setlist mode and does not wrap round: with 5 rackspaces and index 4
        // current, next aims at 5, which is out of range and ignored.
        case nextRackspace:
        case prevRackspace:
            if (triggerAbove (v) && ! setlistMode && g != nullptr)
            {
                const int target = g->getCurrentRackspaceIndex() + (index == nextRackspace ? 1 : -1);

                if (juce::isPositiveAndBelow (target, g->getNumRackspaces()))
                    g->switchToRackspace (target, 0, true, nullptr);
            }
            break;

        // Works within the current rackspace and does not wrap round either. With no variation
        // current (index -1), next aims at 0 and prev at -2, which is ignored.
        case nextVariation:
        case prevVariation:
            if (triggerAbove (v) && ! setlistMode && g != nullptr)
            {
                if (auto* rack = g->getCurrentRackspace (false))
                {
                    const int current = rack->variations().getCurrentVariationIndex();
                    const int target = current + (index == nextVariation ? 1 : -1);

                    if (juce::isPositiveAndBelow (target, rack->variations().getNumVariations()))
                        rack->variations().switchToVariation (target, true, false, nullptr);
                }
            }
            break;

        case nextSong:         { if (triggerAbove (v)) if (auto* cc = context()) selectNextSong (*cc); } break;
        case prevSong:         { if (triggerAbove (v)) if (auto* cc = context()) selectPreviousSong (*cc); } break;
        case nextSongpart:     { if (triggerAbove (v)) if (auto* cc = context()) selectNextSongPart (*cc); } break;
        case prevSongpart:     { if (triggerAbove (v)) if (auto* cc = context()) selectPreviousSongPart (*cc); } break;

        case selectPartOrVar:
            selectPartOrVariation (v);
            break;

        // A value outside 0 to 1 is dropped, not limited. The offset is remembered only when a
        // visible lyrics window takes it, so the parameter reads back the last position really
        // applied by this case.
        case chordProPageOffset:
            if (v >= 0.0f && v <= 1.0f)
            {
                post ([v] (KVSystemControlProcessor& block)
                {
                    if (auto* window = findVisibleLyricsWindow())
                    {
                        block.chordProPageOffsetValue = (double) v;
                        window->scrollToPosition ((double) v);
                    }
                });
            }
            break;

        // The position is stored at once and reads back before the panel has moved.
        case scrollFrontPanel:
            scrollFrontPanelValue = (double) v;
            scrollFrontPanelAsync ((double) v);
            break;

        case recordAudio:
            if (g != nullptr)
                if (auto* background = g->getBackgroundRackspace())
                {
                    // Recording is switched only on a real change, so a repeated high value does
                    // not start it again.
                    const bool wanted = v >= 0.5f;

                    if (wanted != background->isRecording())
                    {
                        if (wanted)
                            background->startRecording();
                        else
                            background->stopRecording();
                    }
                }
            break;

        // A high value shows the setlist view, a low one the first tab of the right pane.
        // getParameterValueAt reports the view really showing, which may be neither of the two.
        case togglePanelSetlistView:
            if (v >= 0.5f)
            {
                if (c != nullptr)
                    MIDIControlListener::hostOf (*c).showSetlistView (-1);
            }
            else
                withMainWindow ([] (MainWindowServices& window) { window.switchToRightPaneTab (0); });
            break;

        // The snapshot commands all run from the message queue and look the context up there, as
        // it may have gone since the trigger.
        case takeSnapshot:
            if (triggerAtLeast (v))
                post ([] (KVSystemControlProcessor& block) { if (auto* cc = block.context()) takeSongPartSnapshot (*cc); });
            break;

        case cancelSnapshot:
            if (triggerAtLeast (v))
                post ([] (KVSystemControlProcessor& block) { if (auto* cc = block.context()) cancelSongPartSnapshot (*cc); });
            break;

        case pushSnapshot:
            if (triggerAtLeast (v))
                post ([] (KVSystemControlProcessor& block) { if (auto* cc = block.context()) pushSongPartSnapshot (*cc); });
            break;

        case recompileAllScripts:
            if (triggerAtLeast (v))
                post ([] (KVSystemControlProcessor&) { GigManager::recompileAllScripts(); });
            break;

        case fullScreen:
        {
            // Reduced to a flag before posting, so the message carries the state wanted and needs
            // nothing from the block.
            const bool full = v >= 0.5f;
            withMainWindow ([full] (MainWindowServices& window) { window.setFullScreen (full); });
            break;
        }

        case kioskMode:
        {
            const bool kiosk = v >= 0.5f;
            // The comparison is made inside the message, against the window's state at that
            // moment, so a request that is already met changes nothing.
            withMainWindow ([kiosk] (MainWindowServices& window)
            {
                if (kiosk != window.isKioskMode())
                    window.setKioskMode (kiosk);
            });
            break;
        }

        // The numbered select parameters reuse selectPartOrVariation: the third one passes 2 /
        // 127, which is rounded back to 2 there. Parameters that only show something, such as the
        // names, end here without effect.
        default:
            if (index >= firstSelectPartOrVar && index <= lastSelectPartOrVar && triggerAbove (v))
                selectPartOrVariation ((float) (index - firstSelectPartOrVar) / 127.0f);
            break;
    }
}

//==============================================================================
void KVSystemControlProcessor::selectPartOrVariation (float x)
{
    auto* c = context();
    auto* g = gig();
    // The value counts in steps of 1 / 127, so 5 / 127 selects index 5. Rounding is needed because
    // the product may fall just short of the whole number.
    const int i = (int) std::lround (x * 127.0f);

    if (c == nullptr || g == nullptr)
        return;

    // Setlist mode with a main window addresses the parts of the current song, anything else the
    // variations of the current rackspace. The same test stands in getCurrentPartOrVariationIndex
    // and getPartOrVariationName; it must stay the same in all three, or the value, the name and
    // the action would refer to different lists.
    if (c->isSetlistMode() && MainWindowServices::getCurrent() != nullptr)
    {
        if (auto* setlists = SetlistCollection::of (*c))
            if (auto* song = setlists->getCurrentSong())
                if (i < song->getNumParts())
                    song->selectPart (i);

        // Returns even when no part was selected, so a number beyond the last part never switches
        // a variation instead.
        return;
    }

    if (auto* rack = g->getCurrentRackspace (false))
    {
        // Broadcast before the switch and whether or not the number fits, so subscribers refresh
        // what they show of the rackspace.
        if (g->globalRackspaceSelected)
            c->broadcast (NotificationNames::rackSpaceSwitched);

        if (juce::isPositiveAndBelow (i, rack->variations().getNumVariations()))
            rack->variations().switchToVariation (i, true, false, nullptr);
    }
}

// The counterpart of selectPartOrVariation: the current index divided by 127, so index 5 reads as
// about 0.039. Without a gig, song or rackspace it is 0, the same as for the first entry.
float KVSystemControlProcessor::getCurrentPartOrVariationIndex() const
{
    auto* c = context();
    auto* g = gig();

    if (c == nullptr || g == nullptr)
        return 0.0f;

    if (c->isSetlistMode() && MainWindowServices::getCurrent() != nullptr)
    {
        auto* setlists = SetlistCollection::of (*c);
        auto* song = setlists != nullptr ? setlists->getCurrentSong() : nullptr;
        return song != nullptr ? (float) song->getCurrentPartIndex() / 127.0f : 0.0f;
    }

    auto* rack = g->getCurrentRackspace (false);
    // No current variation (-1) is raised to 0, which keeps the value from going negative.
    return rack != nullptr ? (float) juce::jmax (0, rack->variations().getCurrentVariationIndex()) / 127.0f : 0.0f;
}

// Takes a value rather than an index and rounds it as selectPartOrVariation does, so it can name
// any position, not just the current one. A position without an entry has an empty name.
juce::String KVSystemControlProcessor::getPartOrVariationName (float x) const
{
    auto* c = context();
    auto* g = gig();
    const int i = (int) std::lround (x * 127.0f);

    if (c == nullptr || g == nullptr)
        return {};

    if (c->isSetlistMode() && MainWindowServices::getCurrent() != nullptr)
    {
        auto* setlists = SetlistCollection::of (*c);
        auto* song = setlists != nullptr ? setlists->getCurrentSong() : nullptr;
        auto* part = song != nullptr ? song->getPart (i) : nullptr;
        return part != nullptr ? part->getName() : juce::String();
    }

    auto* rack = g->getCurrentRackspace (false);
    return rack != nullptr && juce::isPositiveAndBelow (i, rack->variations().getNumVariations()) ? rack->variations().getVariationName (i) : juce::String();
}

// Answers the song parameters from the current setlist. The checks go from the outside in, and the
// first thing missing decides the bracketed text: setlist mode, setlist, song, part.
juce::String KVSystemControlProcessor::songText (int index) const
{
    auto* c = context();

    if (c == nullptr || ! c->isSetlistMode())
        return "(Not setlist mode)";

    auto* setlists = SetlistCollection::of (*c);
    auto* setlist = setlists != nullptr ? setlists->getCurrentSetlist() : nullptr;

    if (setlist == nullptr)
        return "(No setlist)";

    const int songIndex = setlist->getCurrentSongIndex();

    // Handled before the current song is fetched, since a neighbour's name needs only the index.
    if (index == prevSongName || index == nextSongName)
    {
        auto* other = setlist->getSong (songIndex + (index == nextSongName ? 1 : -1));
        // The current index must be valid too: with none (-1), the next position would be 0, the
        // first song, though no song comes before it. At either end of the setlist the text is the
        // same.
        return other != nullptr && juce::isPositiveAndBelow (songIndex, setlist->getNumSongs()) ? other->getName()
                                                                                              : juce::String ("(No more songs)");
    }

    auto* song = setlist->getSong (songIndex);

    if (song == nullptr)
        return "(No song)";

    // The name and the key are answered before a part is looked for, so a song without a current
    // part still shows both.
    if (index == songName)
        return song->getName();

    if (index == songKey)
        return Song::getKeyName (song->rootNote) + (song->usesMinorKey ? " Minor" : " Major");

    auto* part = song->getPart (song->getCurrentPartIndex());

    if (part == nullptr)
        return "(No part)";

    // Only songpartName and songSongpartName are left here; the second gives song and part joined
    // by a colon.
    return index == songpartName ? part->getName() : song->getName() + ":" + part->getName();
}

//==============================================================================
float KVSystemControlProcessor::getParameterValueAt (int index) const
{
    // Values are worked out on each call instead of kept from the last setting, so a change made
    // elsewhere in the application is seen as well. Only the beat, lyrics and scroll values come
    // from the block's own members.
    auto* c = context();
    auto* g = gig();

    switch (index)
    {
        // A start that is still pending counts as playing, so the button lights at once. stop is
        // the exact opposite: without a gig, play reads 0 and stop 1.
        case play:
        case playStop:
            return g != nullptr && (g->playHead.isPlaying() || g->playHead.isStartPending()) ? 1.0f : 0.0f;

        case stop:
            return g != nullptr && (g->playHead.isPlaying() || g->playHead.isStartPending()) ? 0.0f : 1.0f;

        // The inverse of setTempoFromValue: 330 BPM gives 310 / 620 = 0.5.
        case globalBPM:
        case getGlobalBPM:
            return (float) ((currentTempo() - 20.0) / 620.0);

        case globalTranspose:
        case getGlobalTranspose:
            // Shifts -48 to +48 up to 0 to 96: +3 gives 51 / 96, about 0.53. Without a gig 0.5
            // stands for no transposition.
            return g != nullptr ? (float) (g->globalTranspose.load() + 48) / 96.0f : 0.5f;

        case masterTrim:
        {
            // The inverse of the setting: the position the master gain stands for,
            // relative to the trim's top position.
            const float gain = c != nullptr ? c->state().masterGain.load() : 1.0f;
            return juce::jlimit (0.0f, 1.0f, MixerLaws::gainToVolume (gain) / masterTrimTop);
        }

        case metronome:
            return g != nullptr && g->isMetronomeActive() ? 1.0f : 0.0f;

        case metronomeVolume:
            if (g == nullptr || g->getBackgroundRackspace() == nullptr || c == nullptr)
                return 0.0f;
            // Read from the options, not from the gig, and limited first in case the stored number
            // lies outside 0 to 100.
            return (float) juce::jlimit (0, 100, c->getIntOption (OptionKeys::metronomeVolume)) / 100.0f;

        case abletonLink:
            return g != nullptr && g->isLinkEnabled() ? 1.0f : 0.0f;

        case programChange:
            return c != nullptr ? (float) juce::jlimit (0, 127, c->state().lastProgramChangeNumber.load()) / 127.0f : 0.0f;

        case beatMode:           return (float) beatModeValue.load();
        case beat:               return (float) beatValue.load();
        case accent:             return (float) accentValue.load();
        case midiBeat:           return midiBeatOn.load() ? 1.0f : 0.0f;
        case displayBarBeat:     return displayBarBeatOn.load() ? 1.0f : 0.0f;
        case midiBeatNoteNumber:        return (float) beatNoteNumber.load() / 127.0f;
        case midiBeatAccentNoteNumber:  return (float) accentNoteNumber.load() / 127.0f;
        // Undoes the offset of 1 used when setting: velocity 64 gives 63 / 126 = 0.5.
        case midiBeatNoteVelocity:      return (float) (beatNoteVelocity.load() - 1) / 126.0f;
        case midiBeatAccentNoteVelocity: return (float) (accentNoteVelocity.load() - 1) / 126.0f;

        case selectPartOrVar:    return getCurrentPartOrVariationIndex();
        case chordProPageOffset: return (float) chordProPageOffsetValue.load();
        case scrollFrontPanel:   return (float) scrollFrontPanelValue.load();

        case recordAudio:
        {
            auto* background = g != nullptr ? g->getBackgroundRackspace() : nullptr;
            return background != nullptr && background->isRecording() ? 1.0f : 0.0f;
        }

        // Three answers: 1 for the setlist view, 0 for the panel view and 0.5 for anything else,
        // including no window. getParameterTextAt compares with exactly these numbers.
        case togglePanelSetlistView:
        {
            auto* window = MainWindowServices::getCurrent();

            if (window != nullptr && c != nullptr && c->isSetlistMode())
                return 1.0f;

            return window != nullptr && window->isPanelViewShowing() ? 0.0f : 0.5f;
        }

        case fullScreen:
        {
            auto* window = MainWindowServices::getCurrent();
            return window != nullptr && window->isFullScreen() ? 1.0f : 0.0f;
        }

        case kioskMode:
        {
            auto* window = MainWindowServices::getCurrent();
            return window != nullptr && window->isKioskMode() ? 1.0f : 0.0f;
        }

        // Names, step commands and triggers rest at 0. The refresh that storeParameterValue posts
        // after an unthrottled trigger thus returns its widget from 1 to 0.
        default:
            return 0.0f;
    }
}

juce::String KVSystemControlProcessor::getParameterTextAt (int index) const
{
    auto* c = context();
    auto* g = gig();
    auto* rack = g != nullptr ? g->getCurrentRackspace (false) : nullptr;

    switch (index)
    {
        case playStop:            return getParameterValueAt (playStop) >= 0.5f ? "Playing" : "Stopped";
        case globalBPM:
        case getGlobalBPM:        return juce::String (currentTempo(), 2);
        case globalBPMUp:         return "+1.0";
        case globalBPMDown:       return "-1.0";
        case globalTranspose:
        case getGlobalTranspose:  return juce::String (g != nullptr ? g->globalTranspose.load() : 0);
        case globalTransposeUp:   return "+1";
        case globalTransposeDown: return "-1";

        case masterTrim:
        {
            const float gain = c != nullptr ? c->state().masterGain.load() : 1.0f;
            // Rounds to a tenth of a decibel: a gain of 0.5 gives 200 * log10 (0.5) = -60.2,
            // rounded to -60 and shown as -6.0dB. Zero gain has no logarithm and shows as
            // -100.0dB.
            const double db = gain > 0.0f ? std::round (200.0 * std::log10 ((double) gain)) / 10.0 : -100.0;
            return juce::String (db, 1) + "dB";
        }

        case metronome:           return onOff (getParameterValueAt (metronome) >= 0.5f);
        // The small addition keeps a product that falls just below a whole number from being cut
        // to the percentage beneath it.
        case metronomeVolume:     return juce::String ((int) (getParameterValueAt (metronomeVolume) * 100.0f + 0.0001f));
        case abletonLink:         return onOff (getParameterValueAt (abletonLink) >= 0.5f);

        case rackspaceName:       return rack != nullptr ? rack->getName() : juce::String();

        case variationName:
            return rack != nullptr ? rack->variations().getVariationName (rack->variations().getCurrentVariationIndex()) : juce::String();

        case rackspaceVariationName:
        {
            if (rack == nullptr)
                return {};

            const int v = rack->variations().getCurrentVariationIndex();
            // With no current variation (-1) the rackspace name stands alone, without the
            // separator.
            return v < 0 ? rack->getName() : rack->getName() + " : " + rack->variations().getVariationName (v);
        }

        case songName:
        case songpartName:
        case songSongpartName:
        case songKey:
        case prevSongName:
        case nextSongName:        return songText (index);

        case programChange:
            return juce::String (c != nullptr ? juce::jmax (0, c->state().lastProgramChangeNumber.load()) : 0);

        case beatMode:
        {
            // The value has 18 steps: 0 is off, 1 to 16 count that many beats and 17 stays on. A
            // value of 0.25 gives 4.25 and reads as 4 beats. processBlock rounds the same way, so
            // text and behaviour agree.
            const int mode = (int) std::lround (beatModeValue.load() * 17.0);
            if (mode <= 0)  return "Off";
            if (mode >= 17) return "On";
            return mode == 1 ? juce::String ("Count 1 beat") : "Count " + juce::String (mode) + " beats";
        }

        case midiBeat:                   return onOff (midiBeatOn.load());
        case displayBarBeat:             return onOff (displayBarBeatOn.load());
        // Written with sharps and the octave number, middle C (60) being C3.
        case midiBeatNoteNumber:         return juce::MidiMessage::getMidiNoteName (beatNoteNumber.load(), true, true, 3);
        case midiBeatAccentNoteNumber:   return juce::MidiMessage::getMidiNoteName (accentNoteNumber.load(), true, true, 3);
        case midiBeatNoteVelocity:       return juce::String (beatNoteVelocity.load());
        case midiBeatAccentNoteVelocity: return juce::String (accentNoteVelocity.load());

        case selectPartOrVar:     return getPartOrVariationName (getCurrentPartOrVariationIndex());
        case chordProPageOffset:  return juce::String (chordProPageOffsetValue.load() * 100.0, 1) + "%";
        case recordAudio:         return onOff (getParameterValueAt (recordAudio) >= 0.5f);

        case togglePanelSetlistView:
        {
            const float x = getParameterValueAt (togglePanelSetlistView);
            // Comparing for equality works because getParameterValueAt returns exactly 1, 0 or 0.5
            // here.
            return x == 1.0f ? "Setlist view" : (x == 0.0f ? "Rackspace view" : "Undefined");
        }

        case currentBarAndBeat:
            // Bar and beat are held at 1 or above, so a position before the start still reads 1:1.
            return g != nullptr ? juce::String (juce::jmax (1, g->playHead.getBarNumber())) + ":" + juce::String (juce::jmax (1, g->playHead.getBeatInBar()))
                                : juce::String ("1:1");

        case fullScreen:          return getParameterValueAt (fullScreen) >= 0.5f ? "True" : "False";
        case kioskMode:           return getParameterValueAt (kioskMode) >= 0.5f ? "True" : "False";
        case setGlobalTranspose:  return "Set Transpose Only";
        case setGlobalBPM:        return "Set BPM Only";

        default:
            // A valid parameter without a text of its own gets an empty string, an index outside
            // the range the text of zero.
            if (! juce::isPositiveAndBelow (index, numParameters))
                return juce::String (0.0f);
            return {};
    }
}

//==============================================================================
void KVSystemControlProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    // Both settings are read once, so the whole block works with the same mode even if another
    // thread changes it meanwhile. The audio buffer is left alone; only MIDI may be added.
    const double mode = beatModeValue.load();
    const bool showBarBeat = displayBarBeatOn.load();

    if (mode > 0.0 || showBarBeat)
    {
        // Each of the playhead's answers may be missing: without a time signature 4/4 holds, and
        // without a position ppq stays 0 and wasPlaying keeps its last state.
        int numerator = 4, denominator = 4;
        double ppq = 0.0;

        if (auto* head = getPlayHead())
        {
            if (auto position = head->getPosition())
            {
                if (auto signature = position->getTimeSignature())
                {
                    numerator = signature->numerator;
                    denominator = signature->denominator;
                }

                ppq = position->getPpqPosition().orFallback (0.0);
                const bool playing = position->getIsPlaying();

                // The state is tracked only while a beat function is on, so switching one on
                // during playback counts as a start if the last state noted was stopped.
                if (playing != wasPlaying)
                {
                    wasPlaying = playing;

                    if (playing)
                    {
                        // Set to -1 so that beat 0 counts as new. The number of beats is taken
                        // here, at the start of playback; a mode changed while playing takes
                        // effect at the next start.
                        lastBeatIndex = -1;
                        const int k = (int) std::lround (mode * 17.0);
                        // Step 17 gets the largest int, which in practice never runs out. Step 0
                        // gives no beats, so a mode just above 0, such as 0.01, stays silent as
                        // its text says.
                        beatsRemaining = (k >= 1 && k <= 16) ? k : (k == 0 ? 0 : std::numeric_limits<int>::max());
                    }
                }
            }
        }

        // A numerator of 0 or less would make every beat an accent or divide by zero.
        if (numerator <= 0)
            numerator = 4;

        // The beat count may be used up while the bar and beat display still needs the position.
        if (wasPlaying && (beatsRemaining > 0 || showBarBeat))
        {
            // The position in tenths of a beat, counted in the signature's own unit: in 6/8 a ppq
            // of 1.5 is 8 * 0.25 * 1.5 = 3 eighths, so t is 30.
            const auto t = (juce::int64) ((double) ((float) denominator * 0.25f) * ppq * 10.0);

            // Only the first tenth of a beat counts as the beat: t from 30 to 39 all belong to
            // beat 3, and only 30 passes.
            if (t % 10 == 0)
            {
                const int b = (int) (t / 10);

                // Several blocks may fall into the same tenth; a beat already counted is not
                // counted again.
                if (b > lastBeatIndex.load())
                {
                    // Only a flag, as listeners are not told from here; setting it in several
                    // blocks running still gives one refresh per timer tick.
                    if (showBarBeat)
                        refreshBarBeatPending = true;

                    if (beatsRemaining > 0)
                    {
                        // The first beat of a bar is the accent: in 4/4 beats 0, 4 and 8. Called
                        // before the pending message is taken below, so the note goes out in this
                        // same block.
                        onBeat (b % numerator == 0);
                        lastBeatIndex = b;
                        --beatsRemaining;
                    }
                }
            }
        }
    }

    // Stands outside the branch above so that a note's end still goes out after the beat mode is
    // switched off. The exchange takes the message exactly once, and takes it even when MIDI beats
    // are off, so no old one waits for them.
    if (const int pending = pendingBeatMessage.exchange (0); pending != 0 && midiBeatOn.load())
    {
        // The codes set by onBeat and onBeatEnd: 1 and 2 start and end a normal beat's note, 3 and
        // 4 an accent's.
        const bool accentNote = pending == 3 || pending == 4;
        const bool on = pending == 1 || pending == 3;
        const int note = accentNote ? accentNoteNumber.load() : beatNoteNumber.load();
        const int velocity = on ? juce::jmin (127, accentNote ? accentNoteVelocity.load() : beatNoteVelocity.load()) : 0;
        // 0x90 is a note-on on the first MIDI channel; an end goes out as the same message with
        // velocity 0, which MIDI treats as a note-off. The event is placed at the block's first
        // sample.
        const juce::uint8 bytes[3] = { 0x90, (juce::uint8) (note & 0x7f), (juce::uint8) velocity };
        midi.addEvent (bytes, 3, 0);
    }
}

// Runs within processBlock, so it only stores values and flags; the timer picks these up and tells
// the listeners.
void KVSystemControlProcessor::onBeat (bool isAccent) noexcept
{
    beatValue = 1.0;

    if (isAccent)
        accentValue = 1.0;

    pendingBeatMessage = isAccent ? 3 : 1;

    if (isAccent)
        accentRefreshPending = true;

    beatRefreshPending = true;

    // One fifth of a beat later the beat ends (carried out by the timer).
    auto* head = getPlayHead();
    double bpm = 120.0;

    if (head != nullptr)
        if (auto position = head->getPosition())
            bpm = position->getBpm().orFallback (120.0);

    // A beat lasts 60000 / bpm milliseconds and a fifth of it 12000 / bpm: 100 ms at 120 BPM, and
    // 92 at 130 after cutting the fraction. A tempo below 1 counts as 1, which avoids dividing by
    // zero.
    beatEndDelayMs = (float) (int) (12000.0f / (float) juce::jmax (1.0, bpm));
    beatEndIsAccent = isAccent;
    beatStartMs = juce::Time::getMillisecondCounterHiRes();
    // Set last, so that a timer tick which sees it also finds the start time, the length and the
    // kind of this beat.
    beatEndPending = true;
}

// Called from the timer. The end of the note is only noted here and goes out with the next
// processBlock; the values drop to 0 before the refreshes, which read them.
void KVSystemControlProcessor::onBeatEnd (bool isAccent)
{
    pendingBeatMessage = isAccent ? 4 : 2;
    beatValue = 0.0;

    if (isAccent)
    {
        accentValue = 0.0;
        refreshParameter (accent);
    }

    refreshParameter (beat);
}

// The same condition under which processBlock looks for beats; the two must agree, or beats would
// be noted with no timer to report them.
bool KVSystemControlProcessor::isBeatEngineOn() const noexcept
{
    return beatModeValue.load() > 0.0 || displayBarBeatOn.load();
}

void KVSystemControlProcessor::followBeatEngine()
{
    // The timer runs only while the audio thread may note beats for it (and until the
    // last one has ended): a block used for its other parameters wakes nothing.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        post ([] (KVSystemControlProcessor& block) { block.followBeatEngine(); });
        return;
    }

    // Only starts the timer, and leaves a running one alone so that its interval is not begun
    // anew. Stopping is left to timerCallback, which knows whether a beat is still open.
    if (isBeatEngineOn() && ! isTimerRunning())
        startTimer (5);
}

void KVSystemControlProcessor::timerCallback()
{
    // The start of a beat is told before its end is looked at, so listeners see 1 before 0 even
    // when both are due in one tick. Each exchange clears its flag before the refresh, so a beat
    // noted meanwhile is kept for the next tick.
    if (accentRefreshPending.exchange (false))
        refreshParameter (accent);

    if (beatRefreshPending.exchange (false))
        refreshParameter (beat);

    if (refreshBarBeatPending.exchange (false))
        refreshParameter (currentBarAndBeat);

    // The end comes at the first tick after the delay has passed, so with a 5 ms timer it may be a
    // few milliseconds late.
    if (beatEndPending.load() && juce::Time::getMillisecondCounterHiRes() >= beatStartMs.load() + (double) beatEndDelayMs.load())
        if (beatEndPending.exchange (false))
            onBeatEnd (beatEndIsAccent.load());

    // The timer ends itself once both functions are off and nothing is waiting. Stopping earlier
    // would leave the last beat at 1 and its note without an end.
    if (! isBeatEngineOn() && ! beatEndPending.load() && ! beatRefreshPending.load()
         && ! accentRefreshPending.load() && ! refreshBarBeatPending.load())
        stopTimer();
}

//==============================================================================
juce::AudioProcessorEditor* KVSystemControlProcessor::createEditor()
{
    // The caller takes ownership; the editor reports back through editorBeingDeleted when it is
    // destroyed.
    return new KVSystemControlEditor (*this);
}
