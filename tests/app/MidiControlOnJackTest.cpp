// The MIDI control listener of a real Globals on a private JACK server: MIDI from the
// injected inputs switches rackspaces and variations, sets the bank, is learned and
// drives learned callbacks and the global actions.
#include "GlobalsOnJack.h"

#include "base/MidiEventIdentity.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "base/RuntimeFlags.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "midicontrol/MIDIControlListener.h"
#include "midicontrol/MIDINoteTrackerCallback.h"
#include "midicontrol/RigManager.h"
#include "app/GlobalOperations.h"
#include "script/vm/TapTempo.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"

#include <thread>

using namespace kvtest;

namespace
{
/** A learnable target that records the values it is driven with. */
struct Target : MIDIControlListenerCallback
{
    explicit Target (MIDIControlListener* l, juce::String n = "Target") : MIDIControlListenerCallback (l), name (std::move (n)) {}

    void handleMidiControlValue (float v) override   { values.add (v); }
    juce::String getControlName() const override      { return name; }

    juce::String name;
    juce::Array<float> values;
};

/** Options the listener caches, put back after each test. */
struct CachedOptions
{
    ~CachedOptions()
    {
        RuntimeFlags::ignoreBankSwitchMessages = true;
        RuntimeFlags::programBankNumber = 0;
        RuntimeFlags::useSpecificMidiChannelForPCMessages = false;
        RuntimeFlags::specificPCMidiChannelNumber = 0;
        RuntimeFlags::setlistAlwaysMidi = false;
        if (auto* globals = Globals::getInstanceIfExists()) globals->setSetlistMode (false);
    }
};

juce::MidiMessage cc (int channel, int number, int value)   { return juce::MidiMessage::controllerEvent (channel, number, value); }
juce::MidiMessage pc (int channel, int program)             { return juce::MidiMessage::programChange (channel, program); }
} // namespace

struct MidiControlOnJack : GlobalsOnJack
{
    CachedOptions restoreOptions;
    Globals* g = nullptr;
    GigManager* gig = nullptr;
    MIDIControlListener* listener = nullptr;

    /** Starts Globals with the input "Keys" and four rackspaces of three variations,
        the first one current; the listener is registered as start-up completion does. */
    void startWithRackspaces (int numRackspaces = 4)
    {
        midi->setInputDevices ({ "Keys", "Pads" });
        g = start();
        ASSERT_NE (g, nullptr);
        gig = getGigManager();
        ASSERT_NE (gig, nullptr);
        listener = &g->getMidiControlListener();

        while (gig->getNumRackspaces() < numRackspaces)
            gig->addNewRackspace ("R" + juce::String (gig->getNumRackspaces()), true);

        for (int i = 0; i < gig->getNumRackspaces(); ++i)
            while (gig->getRackspace (i)->variations().getNumVariations() < 3)
                gig->getRackspace (i)->variations().addVariation ("V");

        ASSERT_TRUE (gig->switchToRackspace (0, 0, false, nullptr));
        g->getDeviceManager().addMidiInputDeviceCallback ({}, listener);
        settle();
    }

    /** Sends from an input on a thread of its own, as a MIDI input's thread would. */
    void send (const juce::MidiMessage& m, const juce::String& input = "Keys")
    {
        std::thread sender ([&] { EXPECT_TRUE (midi->sendFromInput (input, m)); });
        sender.join();
    }

    int rackspace()   { return gig->getCurrentRackspaceIndex(); }
    int variation()   { return gig->getCurrentVariationIndex (); }
};

TEST_F (MidiControlOnJack, BankSelectSetsTheBankFromTheControllerOrTheOverride)
{
    startWithRackspaces();

    struct Case { bool ignore; int override; int msb, lsb; int expectedBank; };
    const Case cases[] = {
        { true,  300, 5, 7, 2 * 128 + 44 },   // the option replaces whatever is sent
        { true,  0,   9, 9, 0 },
        { false, 300, 5, 7, 5 * 128 + 7 },
        { false, 0,   127, 0, 127 * 128 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.ignore ? "override " : "controller ") + juce::String (c.override));
        RuntimeFlags::ignoreBankSwitchMessages = c.ignore;
        RuntimeFlags::programBankNumber = c.override;
        gig->setBankSelectMSB (100);
        gig->setBankSelectLSB (100);

        Target t (listener);
        listener->startLearning (&t);
        send (cc (1, 0, c.msb));
        send (cc (1, 32, c.lsb));
        EXPECT_TRUE (listener->stopLearning());

        EXPECT_EQ (gig->getCurrentBank(), c.expectedBank);
        EXPECT_TRUE (t.values.isEmpty()) << "bank selects are never learned";
        EXPECT_FALSE (t.isAssigned());
    }
}

TEST_F (MidiControlOnJack, TheChannelFilterDropsProgramChangesAndBankSelectsOfOtherChannels)
{
    startWithRackspaces();
    RuntimeFlags::ignoreBankSwitchMessages = false;
    RuntimeFlags::useSpecificMidiChannelForPCMessages = true;

    Target learned (listener);   // a callback learned for the program change on channel 1
    learned.assignMidiMessage (pc (1, 2), getMidiEventIdentity ("Keys", pc (1, 2)), "Keys", 0, nullptr, nullptr, false);

    struct Case { int filterChannel; int sendChannel; bool acts; };
    const Case cases[] = {
        { 5, 1, false },
        { 5, 5, true },
        { 0, 1, false },   // channel number 0: every program change and bank select is ignored
        { 0, 5, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.filterChannel) + " <- " + juce::String (c.sendChannel));
        RuntimeFlags::specificPCMidiChannelNumber = c.filterChannel;
        ASSERT_TRUE (gig->switchToRackspace (0, 0, false, nullptr));
        gig->setBankSelectMSB (0);
        Globals::getInstance()->getEngineContext().state().lastProgramChangeNumber = -1;
        learned.values.clear();

        send (cc (c.sendChannel, 0, 1));
        EXPECT_EQ (gig->getCurrentBank(), c.acts ? 128 : 0);
        gig->setBankSelectMSB (0);

        send (pc (c.sendChannel, 2));
        EXPECT_EQ (rackspace(), c.acts ? 2 : 0);
        EXPECT_EQ (Globals::getInstance()->getEngineContext().state().lastProgramChangeNumber.load(), c.acts ? 2 : -1);
        EXPECT_TRUE (learned.values.isEmpty()) << "filtered: not dispatched; passed and handled: not dispatched";
    }

    // Not learned either.
    RuntimeFlags::specificPCMidiChannelNumber = 5;
    Target t (listener);
    listener->startLearning (&t);
    send (pc (1, 3));
    listener->stopLearning();
    EXPECT_FALSE (t.isAssigned());
}

TEST_F (MidiControlOnJack, ProgramChangesTakeTheirRouteAndAreAnnounced)
{
    startWithRackspaces();
    GlobalsBusCounter received (NotificationNames::programOrBankReceived);

    // Learned in the global rackspace, so that they answer whatever rackspace is active.
    auto* globalRack = gig->getGlobalRackspace();
    ASSERT_NE (globalRack, nullptr);
    auto learnGlobally = [&] (Target& t, const juce::MidiMessage& m)
    {
        t.assignMidiMessage (m, getMidiEventIdentity ("Keys", m), "Keys", 0, &globalRack->getState().getMidiAssignments(),
                             &globalRack->getState().getConsumedMidiEvents(), false);
    };

    Target learned (listener);   // program 9 has no rackspace: it is offered to learned callbacks
    learnGlobally (learned, pc (1, 9));
    Target learnedHandled (listener);
    learnGlobally (learnedHandled, pc (1, 3));

    // Outside setlist mode the gig maps programs to rackspaces (by position here).
    send (pc (1, 3));
    EXPECT_EQ (rackspace(), 3);
    EXPECT_TRUE (learnedHandled.values.isEmpty()) << "a handled program change goes no further";

    send (pc (1, 9));
    EXPECT_EQ (rackspace(), 3);
    EXPECT_EQ (learned.values, juce::Array<float> ({ 1.0f }));

    // A mapped program and bank: the bank chosen before applies.
    gig->assignProgramChange (1, 2, 5, 1, 0, true);
    RuntimeFlags::ignoreBankSwitchMessages = false;
    send (cc (1, 0, 1));
    send (cc (1, 32, 0));
    send (pc (1, 5));
    EXPECT_EQ (rackspace(), 1);
    EXPECT_EQ (variation(), 2);

    // Setlist mode: the setlists answer (none is mapped yet), so the program change is
    // offered to the learned callbacks and the rackspace stays.
    if (auto* globals = Globals::getInstanceIfExists()) globals->setSetlistMode (true);
    learnedHandled.values.clear();
    send (pc (1, 3));
    EXPECT_EQ (rackspace(), 1);
    EXPECT_EQ (learnedHandled.values, juce::Array<float> ({ 1.0f }));
    if (auto* globals = Globals::getInstanceIfExists()) globals->setSetlistMode (false);

    // "setlistAlwaysMidi": the setlist view takes it; nothing switches, nothing is dispatched.
    RuntimeFlags::setlistAlwaysMidi = true;
    learnedHandled.values.clear();
    send (pc (1, 3));
    EXPECT_EQ (rackspace(), 1);
    EXPECT_TRUE (learnedHandled.values.isEmpty());
    EXPECT_EQ (Globals::getInstance()->getEngineContext().state().lastProgramChangeNumber.load(), 3);

    settle();
    EXPECT_EQ (received.count, 5);
}

TEST_F (MidiControlOnJack, LearningFollowsEveryNewEventUntilStoppedAndSkipsBankSelects)
{
    startWithRackspaces();

    Target t (listener);
    listener->startLearning (&t);
    EXPECT_TRUE (listener->isLearning());

    send (cc (1, 7, 127));
    send (cc (1, 0, 3));    // never learned
    send (cc (1, 32, 3));
    send (pc (1, 1));       // learned, and switches nothing
    EXPECT_EQ (rackspace(), 0);
    EXPECT_EQ (t.midiSource, getMidiEventIdentity ("Keys", pc (1, 1)));

    send (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100));
    EXPECT_EQ (t.values, juce::Array<float> ({ 1.0f, 1.0f, 1.0f })) << "the target is driven while it learns";
    EXPECT_TRUE (listener->isConsumedByWidget ("Pads", juce::MidiMessage::noteOn (1, 1, (juce::uint8) 1)))
        << "while learning every note is taken";
    EXPECT_TRUE (listener->stopLearning());
    EXPECT_FALSE (listener->isLearning());

    // A note learned from a named input is kept with velocity 64.
    EXPECT_EQ (t.midiDevice, "Keys");
    EXPECT_EQ (t.learnedMessage.getVelocity(), 64);
    EXPECT_EQ (t.midiData, getMidiMessageKey (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 1)));

    // It now answers that note (on and off share nothing: the identity tells them apart).
    t.values.clear();
    send (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 5));
    send (juce::MidiMessage::noteOff (2, 60));
    send (cc (1, 7, 0));
    EXPECT_EQ (t.values, juce::Array<float> ({ 1.0f }));
    EXPECT_TRUE (listener->isConsumedByWidget ("Keys", juce::MidiMessage::noteOn (2, 60, (juce::uint8) 1)));
    EXPECT_FALSE (listener->isConsumedByWidget ("Pads", juce::MidiMessage::noteOn (2, 60, (juce::uint8) 1)));
    EXPECT_TRUE (listener->isConsumedByWidget ("OMNI", juce::MidiMessage::noteOn (2, 60, (juce::uint8) 1)));

    // A learned note off drives with 1.0 like a note on.
    Target off (listener);
    listener->startLearning (&off);
    send (juce::MidiMessage::noteOff (3, 61));
    listener->stopLearning();
    off.values.clear();
    send (juce::MidiMessage::noteOff (3, 61));
    EXPECT_EQ (off.values, juce::Array<float> ({ 1.0f }));
}

TEST_F (MidiControlOnJack, AGlobalActionEndingOnAnotherActionsEventIsClearedWidgetsMayShareIt)
{
    startWithRackspaces();
    auto* tuner = listener->getGlobalMIDIListener (2);
    auto* panic = listener->getGlobalMIDIListener (5);
    ASSERT_NE (tuner, nullptr);
    ASSERT_NE (panic, nullptr);

    listener->startLearningGlobalMIDIListener (2);
    send (cc (1, 20, 0));
    EXPECT_TRUE (listener->stopLearning());
    EXPECT_TRUE (tuner->isAssigned());

    listener->startLearningGlobalMIDIListener (5);
    send (cc (1, 20, 0));
    EXPECT_FALSE (listener->stopLearning()) << "duplicate";
    EXPECT_FALSE (panic->isAssigned());
    EXPECT_FALSE (panic->momentary);
    EXPECT_TRUE (tuner->isAssigned());
    EXPECT_FALSE (listener->isAssignedToAnotherGlobalMIDIListener (tuner));

    // A widget learned onto the same event is fine, and it hides the action.
    Target widget (listener);
    listener->startLearning (&widget);
    send (cc (1, 20, 0));
    EXPECT_TRUE (listener->stopLearning());
    EXPECT_TRUE (widget.isAssigned());

    settle();   // the tuner toggled while it was learned
    GlobalsBusCounter tunerToggled (NotificationNames::toggleTunerView);
    widget.values.clear();
    send (cc (1, 20, 127));
    settle();
    EXPECT_EQ (widget.values, juce::Array<float> ({ 1.0f }));
    EXPECT_EQ (tunerToggled.count, 0);
}

TEST_F (MidiControlOnJack, TheFirstTableHoldingTheEventServesIt)
{
    startWithRackspaces();
    auto* active = gig->getRackspace (0);
    auto* globalRack = gig->getGlobalRackspace();
    ASSERT_NE (globalRack, nullptr);
    ASSERT_EQ (listener->getActiveAssignments(), &active->getState().getMidiAssignments());
    ASSERT_EQ (listener->getGlobalAssignments(), &globalRack->getState().getMidiAssignments());

    const auto event = cc (4, 11, 64);
    const auto identity = getMidiEventIdentity ("Keys", event);
    auto* tuner = listener->getGlobalMIDIListener (2);

    Target activeWidget (listener, "active"), globalWidget (listener, "global rackspace");
    globalWidget.assignMidiMessage (event, identity, "Keys", 0, &globalRack->getState().getMidiAssignments(), &globalRack->getState().getConsumedMidiEvents(), false);

    // The global rackspace's widget alone.
    send (event);
    EXPECT_EQ (globalWidget.values.size(), 1);

    // A global action hides it.
    tuner->assignMidiMessage (event, identity, "Keys", 0, nullptr, nullptr, false);
    GlobalsBusCounter tunerToggled (NotificationNames::toggleTunerView);
    send (event);
    settle();
    EXPECT_EQ (tunerToggled.count, 1);
    EXPECT_EQ (globalWidget.values.size(), 1);

    // A widget of the active rackspace hides both.
    activeWidget.assignMidiMessage (event, identity, "Keys", 0, nullptr, nullptr, false);
    EXPECT_TRUE (active->getState().getMidiAssignments().contains (identity, &activeWidget)) << "default table: the active rackspace's";
    send (event);
    settle();
    EXPECT_EQ (activeWidget.values.size(), 1);
    EXPECT_EQ (tunerToggled.count, 1);
    EXPECT_EQ (globalWidget.values.size(), 1);

    // Switching rackspace leaves the widget behind; the action answers again.
    ASSERT_TRUE (gig->switchToRackspace (1, 0, false, nullptr));
    send (event);
    settle();
    EXPECT_EQ (activeWidget.values.size(), 1);
    EXPECT_EQ (tunerToggled.count, 2);

    // Clearing unregisters: the key and its consumed entry go when the list empties.
    MIDIControlListenerCallback::clearAssignment (*tuner);
    EXPECT_FALSE (listener->getGlobalActionTable().contains (identity));
    EXPECT_FALSE (listener->getGlobalActionConsumedTable().contains ("Keys", getMidiMessageKey (event)));
    send (event);
    EXPECT_EQ (globalWidget.values.size(), 2);
}

TEST_F (MidiControlOnJack, ThruLetsTheEventPassAndADestroyedTargetIsNeverCalled)
{
    startWithRackspaces();
    auto* active = gig->getRackspace (0);
    const auto event = cc (1, 7, 100);
    const int key = getMidiMessageKey (event);

    auto a = std::make_unique<Target> (listener);
    a->assignMidiMessage (event, getMidiEventIdentity ("Keys", event), "Keys", 0, nullptr, nullptr, false);
    EXPECT_TRUE (listener->isConsumedByWidget ("Keys", event));
    EXPECT_TRUE (active->getState().getConsumedMidiEvents().contains ("OMNI", key));

    // A thru assignment does not enter the consumed table.
    Target thru (listener);
    thru.midiThru = true;
    const auto other = cc (1, 8, 1);
    thru.assignMidiMessage (other, getMidiEventIdentity ("Keys", other), "Keys", 0, nullptr, nullptr, false);
    EXPECT_FALSE (listener->isConsumedByWidget ("Keys", other));

    // Freed while registered: it leaves the table first, and nothing calls it.
    a.reset();
    EXPECT_FALSE (active->getState().getMidiAssignments().contains (getMidiEventIdentity ("Keys", event)));
    EXPECT_FALSE (listener->isConsumedByWidget ("Keys", event));
    send (event);
}

namespace
{
/** A MIDI In block waiting for note releases; it deletes its records or keeps them. */
struct Waiter : MIDINoteTrackerListener
{
    explicit Waiter (bool deletes) : deletesRecords (deletes) {}

    void noteTrackerEvent (const juce::MidiMessage& m, const juce::String& device) override
    {
        heard.add (device + " " + juce::String::toHexString (m.getRawData(), m.getRawDataSize()));
        if (deletesRecords)
            records.clear();
    }

    bool deletesRecords;
    juce::StringArray heard;
    juce::OwnedArray<MIDINoteTrackerCallback> records;
};
}

TEST_F (MidiControlOnJack, NoteTrackersHearTheirReleaseOnceEvenWhenTheyKeepTheirRecord)
{
    startWithRackspaces();

    Waiter deleting (true), keeping (false);
    auto track = [&] (Waiter& w, const juce::MidiMessage& release)
    {
        auto* r = w.records.add (new MIDINoteTrackerCallback (*listener, "Keys", release, &w));
        listener->addNoteTrackerCallback (r);
    };

    track (deleting, juce::MidiMessage::noteOff (1, 60));
    track (keeping, juce::MidiMessage::noteOff (1, 60));
    track (keeping, juce::MidiMessage::controllerEvent (1, 64, 0));
    EXPECT_EQ (listener->getNumNoteTrackers(), 3);

    send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0));   // velocity 0: a release
    EXPECT_EQ (deleting.heard.joinIntoString ("|"), "Keys 90 3c 00");
    EXPECT_EQ (keeping.heard.joinIntoString ("|"), "Keys 90 3c 00");
    EXPECT_EQ (listener->getNumNoteTrackers(), 1) << "the kept record was taken out of the table";

    send (cc (1, 64, 100));   // not a release
    EXPECT_EQ (keeping.heard.size(), 1);
    send (cc (1, 64, 10));
    EXPECT_EQ (keeping.heard.size(), 2);
    EXPECT_EQ (listener->getNumNoteTrackers(), 0);

    keeping.records.clear();   // the records' destructors find nothing left to remove
}

TEST_F (MidiControlOnJack, GlobalActionsActOnEveryValueOrOnlyOnTheFullValueWhenMomentary)
{
    startWithRackspaces();

    struct Case
    {
        int kind;
        std::function<void()> prepare;
        std::function<int()> observe;
        int momentaryResult, everyValueResult;   // after sending 127, then 0
    };

    auto& playHead = gig->playHead;
    auto playing = [&] { return (playHead.isPlaying() || playHead.isStartPending()) ? 1 : 0; };
    auto stop = [&] { gig->setPlaying (false, false); settle(); };
    GlobalsBusCounter tuner (NotificationNames::toggleTunerView);
    auto tunerCount = [&] { settle(); return tuner.count; };

    const Case cases[] = {
        { 0, [&] { gig->switchToRackspace (0, 0, false, nullptr); }, [&] { return variation(); }, 1, 2 },
        { 1, [&] { gig->switchToRackspace (0, 2, false, nullptr); }, [&] { return variation(); }, 1, 0 },
        { 2, [&] { settle(); tuner.count = 0; }, tunerCount, 1, 2 },
        { 4, stop, playing, 1, 0 },
        { 9, [&] { gig->switchToRackspace (1, 0, false, nullptr); }, [&] { return rackspace(); }, 2, 3 },
        { 8, [&] { gig->switchToRackspace (2, 0, false, nullptr); }, [&] { return rackspace(); }, 1, 0 },
        // Outside setlist mode these do nothing, whatever the value.
        { 14, [&] { gig->switchToRackspace (0, 1, false, nullptr); }, [&] { return variation(); }, 1, 1 },
        { 17, [&] { gig->switchToRackspace (0, 1, false, nullptr); }, [&] { return variation(); }, 1, 1 },
        { 12, [&] { gig->switchToRackspace (0, 1, false, nullptr); }, [&] { return variation(); }, 1, 1 },
    };

    for (auto& c : cases)
    {
        for (bool momentary : { true, false })
        {
            SCOPED_TRACE (MIDIControlListener::getGlobalActionName (c.kind) + (momentary ? " momentary" : ""));
            auto* action = listener->getGlobalMIDIListener (c.kind);
            ASSERT_NE (action, nullptr);
            const auto event = cc (1, 40, 0);
            action->assignMidiMessage (event, getMidiEventIdentity ("Keys", event), "Keys", 0, nullptr, nullptr, momentary);

            c.prepare();
            send (cc (1, 40, 127));
            send (cc (1, 40, 0));
            EXPECT_EQ (c.observe(), momentary ? c.momentaryResult : c.everyValueResult);

            MIDIControlListenerCallback::clearAssignment (*action);
        }
    }
    stop();
}

TEST_F (MidiControlOnJack, AGlobalActionBoundToAControlAliasFollowsTheAppliedRig)
{
    startWithRackspaces();

    // "Next" is controller 40 on Keys in the rig "Stage", controller 41 channel 2 on
    // Pads in "Studio", and unmapped in "Bare".
    RigManager edited;
    const auto next = edited.addControlAlias ("Next");
    auto learn = [&] (RigManager::Rig& rig, const juce::String& device, const juce::MidiMessage& m)
    {
        auto* item = rig.controls[0];
        item->midiDevice = device;
        item->midiMessage = getMidiEventIdentity (device, m);
        item->midiData = getMidiMessageKey (m);
    };
    edited.getRig (0)->name = "Stage";
    learn (*edited.getRig (0), "Keys", cc (1, 40, 0));
    ASSERT_TRUE (edited.addRig ("Studio"));
    learn (*edited.getRig (1), "Pads", cc (2, 41, 0));
    ASSERT_TRUE (edited.addRig ("Bare"));
    edited.setCurrentRigIndex (0);
    ASSERT_TRUE (applyRigSetup (edited).wasOk());

    auto* action = listener->getGlobalMIDIListener (9);   // next rackspace
    ASSERT_NE (action, nullptr);
    action->assignMidiMessage (cc (1, 1, 0), "(not assigned yet)", {}, next, nullptr, nullptr, true);
    EXPECT_EQ (action->midiSource, getMidiEventIdentity ("Keys", cc (1, 40, 0))) << "the alias resolves at once";
    EXPECT_EQ (action->getAssignmentText(), "Next");

    ASSERT_TRUE (gig->switchToRackspace (0, 0, false, nullptr));
    send (cc (1, 40, 127));
    EXPECT_EQ (rackspace(), 1);

    edited.setCurrentRigIndex (1);
    ASSERT_TRUE (applyRigSetup (edited).wasOk());
    send (cc (1, 40, 127));
    EXPECT_EQ (rackspace(), 1) << "the old rig's controller no longer acts";
    send (cc (2, 41, 127), "Pads");
    EXPECT_EQ (rackspace(), 2);
    EXPECT_EQ (action->midiDevice, "Pads");

    edited.setCurrentRigIndex (2);
    ASSERT_TRUE (applyRigSetup (edited).wasOk());
    send (cc (2, 41, 127), "Pads");
    EXPECT_EQ (rackspace(), 2) << "a rig that leaves the alias unmapped silences the action";
    EXPECT_FALSE (action->isAssigned());
    EXPECT_EQ (action->rigId, next) << "but it keeps following the alias";

    edited.setCurrentRigIndex (0);
    ASSERT_TRUE (applyRigSetup (edited).wasOk());
    send (cc (1, 40, 127));
    EXPECT_EQ (rackspace(), 3) << "back on a rig that maps it";

    // A directly learned event that the rig knows as a control is bound to its alias.
    auto* other = listener->getGlobalMIDIListener (8);
    other->assignMidiMessage (cc (1, 40, 0), getMidiEventIdentity ("Keys", cc (1, 40, 0)), "Keys", 0, nullptr, nullptr, true);
    EXPECT_EQ (other->rigId, next);
    MIDIControlListenerCallback::clearAssignment (*other);

    edited.removeAlias (next, false);
    ASSERT_TRUE (applyRigSetup (edited).wasOk());
    EXPECT_EQ (action->rigId, 0u) << "an alias that is gone is dropped";
    EXPECT_FALSE (action->isAssigned());
    MIDIControlListenerCallback::clearAssignment (*action);
}

TEST_F (MidiControlOnJack, AWidgetBoundToAControlAliasTakesTheRigsModePolarityAndOutput)
{
    midi->setOutputDevices ({ "Synth", "Lights" });
    startWithRackspaces (1);
    ASSERT_TRUE (pumpUntil ([this] { return midi->getOpenOutputs().contains ("Lights"); }));

    // "Fader" is controller 20 on Keys in every rig; the rigs differ in the control's
    // polarity and mode and in the output that mirrors Keys.
    struct RigRow { const char* name; int mode, polarity; const char* output; };
    const RigRow rows[] = {
        { "Plain",    0, 0, "" },
        { "Reversed", 0, 1, "Lights" },
        { "Keep",     1, 2, "Synth" },    // a polarity other than 0 or 1 leaves the flag
        { "Odd",      9, 0, "" },         // a mode out of range is taken as the nearest
    };
    RigManager edited;
    const auto fader = edited.addControlAlias ("Fader");
    for (int i = 0; i < (int) std::size (rows); ++i)
    {
        if (i > 0)
        {
            ASSERT_TRUE (edited.addRig (rows[i].name));
        }
        auto* rig = edited.getRig (i);
        rig->name = rows[i].name;
        auto* item = rig->controls[0];
        item->midiDevice = "Keys";
        item->midiMessage = getMidiEventIdentity ("Keys", cc (1, 20, 0));
        item->midiData = getMidiMessageKey (cc (1, 20, 0));
        item->controlMode = rows[i].mode;
        item->rigItemPolarityOption = rows[i].polarity;
        if (juce::String (rows[i].output).isNotEmpty())
            rig->setAssociatedMidiOutput ("Keys", rows[i].output);
    }
    edited.setCurrentRigIndex (0);
    ASSERT_TRUE (applyRigSetup (edited).wasOk());

    auto* rack = gig->getRackspace (0);
    auto* view = dynamic_cast<RackView*> (rack->getState().getPanelView());
    ASSERT_NE (view, nullptr);
    auto* widget = view->getPanel (0)->addWidget (std::make_unique<VantorWidget> (rack, VantorWidget::knob, 0));
    widget->assignMidiMessage (cc (1, 1, 0), "(not assigned yet)", {}, fader, nullptr, nullptr, false);
    ASSERT_EQ (widget->midiDevice, "Keys");
    widget->binding().setReflectingMidi (true);
    widget->binding().setReflectedMidiOutput ("Synth");

    auto applyRig = [&] (int index)
    {
        edited.setCurrentRigIndex (index);
        EXPECT_TRUE (applyRigSetup (edited).wasOk());
        settle();
    };

    send (cc (1, 20, 127));
    ASSERT_TRUE (pumpUntil ([&] { return widget->getWidgetValue() == 1.0f; }));
    EXPECT_FALSE (widget->valueState().getModel().isRigPolarityInverted());
    EXPECT_EQ (widget->binding().getReflectedMidiOutput(), "Synth") << "no association: the present output stays";

    // Reversed: the same controller at the top puts the widget at the bottom, and the
    // mirror goes to the rig's output for Keys, inverted back.
    applyRig (1);
    EXPECT_TRUE (widget->valueState().getModel().isRigPolarityInverted());
    EXPECT_EQ (widget->binding().getReflectedMidiOutput(), "Lights");
    send (cc (1, 20, 127));
    ASSERT_TRUE (pumpUntil ([&] { return widget->getWidgetValue() == 0.0f; })) << widget->getWidgetValue();
    const auto lastToLights = [this]
    {
        const auto sent = midi->getSentMessages ("Lights");
        return sent.empty() ? juce::String() : juce::String::toHexString (sent.back().getRawData(), sent.back().getRawDataSize());
    };
    EXPECT_TRUE (pumpUntil ([&] { return lastToLights() == "b0 14 7f"; })) << lastToLights();

    // Keep: relative offset; the polarity stays reversed.
    applyRig (2);
    EXPECT_EQ (widget->valueState().getModel().getRelativeMode(), 1);
    EXPECT_TRUE (widget->valueState().getModel().isRigPolarityInverted());
    EXPECT_EQ (widget->binding().getReflectedMidiOutput(), "Synth");
    widget->setValue (0.5f);
    settle();
    send (cc (1, 20, 54));    // reversed: 127 - 54 = 73, nine steps up
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (widget->getWidgetValue() - (0.5f + 9.0f / 127.0f)) < 1.0e-4f; }))
        << widget->getWidgetValue();

    applyRig (3);
    EXPECT_EQ (widget->valueState().getModel().getRelativeMode(), 4);
    EXPECT_FALSE (widget->valueState().getModel().isRigPolarityInverted());
    EXPECT_EQ (widget->binding().getReflectedMidiOutput(), "Synth") << "no association in this rig: the present output stays";

    // The polarity comes from the rig only: it is not written with the widget.
    applyRig (1);
    ASSERT_TRUE (widget->valueState().getModel().isRigPolarityInverted());
    auto xml = widget->createXml (false);
    ASSERT_NE (xml, nullptr);
    EXPECT_FALSE (xml->hasAttribute ("rigPolarityInverted"));
    EXPECT_FALSE (xml->getBoolAttribute ("invertMIDI"));

    MIDIControlListenerCallback::clearAssignment (*widget);
}

TEST_F (MidiControlOnJack, DirectAccessAndMasterTrimFollowTheControllerValue)
{
    startWithRackspaces();

    auto* direct = listener->getGlobalMIDIListener (7);
    const auto event = cc (2, 50, 0);
    direct->assignMidiMessage (event, getMidiEventIdentity ("Keys", event), "Keys", 0, nullptr, nullptr, true);

    send (cc (2, 50, 2));
    EXPECT_EQ (variation(), 2) << "the value is the variation index; the momentary flag is ignored";
    send (cc (2, 50, 1));
    EXPECT_EQ (variation(), 1);
    send (cc (2, 50, 100));
    EXPECT_EQ (variation(), 1) << "no such variation";

    // Only controllers can be assigned to it.
    const auto note = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    direct->assignMidiMessage (note, getMidiEventIdentity ("Keys", note), "Keys", 0, nullptr, nullptr, false);
    EXPECT_EQ (direct->midiSource, getMidiEventIdentity ("Keys", event));

    auto* trim = listener->getGlobalMIDIListener (6);
    const auto fader = cc (1, 7, 0);
    trim->assignMidiMessage (fader, getMidiEventIdentity ("Keys", fader), "Keys", 0, nullptr, nullptr, false);

    send (cc (1, 7, 127));
    settle();
    EXPECT_FLOAT_EQ (Globals::getMasterGain(), Globals::trimPositionToGain (0.706f));
    send (cc (1, 7, 0));
    settle();
    EXPECT_EQ (Globals::getMasterGain(), 0.0f);

    // Momentary: a mute toggle between 0 and 0.706.
    trim->setMomentary (true);
    const float expected[] = { Globals::trimPositionToGain (0.706f), 0.0f, Globals::trimPositionToGain (0.706f) };
    for (float gain : expected)
    {
        send (cc (1, 7, 127));
        send (cc (1, 7, 64));   // not the full value: nothing
        settle();
        EXPECT_FLOAT_EQ (Globals::getMasterGain(), gain);
    }
}

TEST_F (MidiControlOnJack, TapsOnAMidiInputSetTheGigsTempoAndASwitchStartsANewSeries)
{
    options.setValue (OptionKeys::tapTempoResetSensitivity, 2.0);
    startWithRackspaces();
    ASSERT_NE (getTapTempoDetector(), nullptr) << "start-up builds the detector";
    EXPECT_EQ (getTapTempoDetector()->getSensitivity(), 0.99) << "the stored sensitivity, clamped";
    setTapTempoAlgorithm (1);   // each tap's own interval
    getTapTempoDetector()->setSensitivity (0.99);   // a loaded machine delays a tap now and then
    gig->setTempo (100.0f, false);

    auto* tap = listener->getGlobalMIDIListener (3);
    const auto event = cc (1, 41, 0);
    tap->assignMidiMessage (event, getMidiEventIdentity ("Keys", event), "Keys", 0, nullptr, nullptr, true);

    // Four taps 400 ms apart (150 bpm), each stamped on the MIDI thread as it arrives;
    // a release of a momentary assignment is no tap.
    for (int i = 0; i < 4; ++i)
    {
        if (i > 0)
            juce::Thread::sleep (400);   // the performer's beat, not a wait
        send (cc (1, 41, 127));
        send (cc (1, 41, 0));
    }
    settle();
    auto* series = dynamic_cast<TapTempo*> (getTapTempoDetector());
    ASSERT_NE (series, nullptr);
    ASSERT_EQ (series->getIntervals().size(), 3u);

    // The gig takes the detector's tempo: the last interval's (a loaded machine may
    // stretch one interval, so the figure itself is not fixed at 150).
    for (auto interval : series->getIntervals())
        EXPECT_GE (interval, 390.0);
    EXPECT_NEAR (gig->getCurrentTempo(), 60000.0 / series->getIntervals().back(), 1.0);

    // Switching to another rackspace forgets the series.
    ASSERT_TRUE (gig->switchToRackspace (1, 0, false, nullptr));
    settle();
    EXPECT_TRUE (series->getIntervals().empty());

    // Taps handled late (a busy machine handed over four at once) count from when they
    // arrived, as each message is stamped: 400 ms apart, 150 bpm.
    const double lastArrival = juce::Time::getMillisecondCounterHiRes() * 0.001;
    for (int i = 0; i < 4; ++i)
    {
        auto late = cc (1, 41, 127);
        late.setTimeStamp (lastArrival - (3 - i) * 0.4);
        send (late);
        send (cc (1, 41, 0));
    }
    settle();
    ASSERT_EQ (series->getIntervals().size(), 3u);
    for (auto interval : series->getIntervals())
        EXPECT_NEAR (interval, 400.0, 1.0);
    EXPECT_NEAR (gig->getCurrentTempo(), 150.0, 0.5);
    ASSERT_TRUE (gig->switchToRackspace (0, 0, false, nullptr));
    settle();
    MIDIControlListenerCallback::clearAssignment (*tap);
    gig->setTempo (120.0f, false);
}

TEST_F (MidiControlOnJack, AssignmentsInTheOptionsFileAreActedOnAndLearnedOnesAreStored)
{
    // "variationMidiDown" is the option of "Next Variation/Song Part".
    const auto next = cc (1, 21, 0);
    GlobalActionMidiAssignment stored;
    stored.message = next;
    stored.identity = getMidiEventIdentity ("Keys", next);
    stored.device = "Keys";
    stored.data = getMidiMessageKey (next);
    stored.momentary = true;
    getAppProperties().saveGlobalActionMidiAssignment (0, stored);
    EXPECT_EQ (options.getValue ("variationMidiDown"), "Keys : Controller 21, Channel 1");

    startWithRackspaces();
    EXPECT_EQ (listener->getGlobalMIDIListener (0)->getControlName(), "Next Variation/Song Part");
    EXPECT_TRUE (listener->getGlobalMIDIListener (0)->momentary);

    send (cc (1, 21, 127));
    send (cc (1, 21, 0));
    EXPECT_EQ (variation(), 1);

    // Learned now, written under the action's keys.
    listener->startLearningGlobalMIDIListener (9);
    send (cc (3, 22, 5));
    ASSERT_TRUE (listener->stopLearning());
    listener->saveAllGlobalActionAssignments (getAppProperties());
    EXPECT_EQ (options.getValue ("rackspaceNext"), "Keys : Controller 22, Channel 3");
    EXPECT_EQ (options.getValue ("rackspaceNextDevice"), "Keys");
    EXPECT_EQ (options.getIntValue ("rackspaceNextData"), getMidiMessageKey (cc (3, 22, 0)));
}

TEST_F (MidiControlOnJack, ALearnedWidgetMirrorsEachNewValueToItsOutputThroughTheApplicationsSender)
{
    midi->setOutputDevices ({ "Synth", "Lights" });
    startWithRackspaces (1);
    ASSERT_TRUE (pumpUntil ([this] { return midi->getOpenOutputs().contains ("Synth"); }));

    auto* rack = gig->getRackspace (0);
    auto* view = dynamic_cast<RackView*> (rack->getState().getPanelView());
    ASSERT_NE (view, nullptr);
    auto* widget = view->getPanel (0)->addWidget (std::make_unique<VantorWidget> (rack, VantorWidget::knob, 0));

    listener->startLearning (widget);
    send (cc (2, 20, 0));
    ASSERT_TRUE (listener->stopLearning());
    ASSERT_TRUE (widget->isAssigned());
    widget->binding().setReflectedMidiOutput ("Synth");   // learning clears the mirror's output
    widget->binding().setReflectingMidi (true);

    const auto sentToSynth = [this]
    {
        juce::StringArray texts;
        for (auto& m : midi->getSentMessages ("Synth"))
            texts.add (juce::String::toHexString (m.getRawData(), m.getRawDataSize()));
        return texts;
    };

    // The controller moves the widget on the input's thread; the mirror leaves on the
    // message thread, once per new value, on the learned controller's channel.
    send (cc (2, 20, 127));
    ASSERT_TRUE (pumpUntil ([&] { return sentToSynth().size() == 1; })) << sentToSynth().joinIntoString (", ");
    EXPECT_EQ (sentToSynth()[0], "b1 14 7f");
    EXPECT_FLOAT_EQ (widget->getWidgetValue(), 1.0f);

    send (cc (2, 20, 127));
    send (cc (2, 20, 0));
    ASSERT_TRUE (pumpUntil ([&] { return sentToSynth().size() == 2; })) << sentToSynth().joinIntoString (", ");
    settle();
    EXPECT_EQ (sentToSynth().joinIntoString (", "), "b1 14 7f, b1 14 00") << "the repeated value is not sent again";

    // Inverted, and set from the message thread (a mouse, a variation, a script).
    widget->valueState().getModel().setMidiInverted (true);
    widget->setValue (0.25f);
    ASSERT_TRUE (pumpUntil ([&] { return sentToSynth().size() == 3; }));
    EXPECT_EQ (sentToSynth()[2], "b1 14 5f");
    EXPECT_TRUE (midi->getSentMessages ("Lights").empty());

    // An output that is not open sends nothing and breaks nothing.
    widget->binding().setReflectedMidiOutput ("Gone");
    widget->setValue (0.75f);
    settle();
    EXPECT_EQ (sentToSynth().size(), 3) << "an output that is not open";
}
