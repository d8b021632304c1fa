/*
 * Takes each incoming MIDI message through fixed stages: observers such as the monitor and
 * recorder, bank select, then learning, program change or dispatch to assigned callbacks, and last
 * the records waiting for a release. Unless given a table, addListener() files a callback under
 * the global actions, the global rackspace or the active rackspace, each with a consumed-event
 * table that isConsumedByWidget() reads. Tables, learn state and recorder are guarded by the
 * MIDI-callback lock, which is the context's own while one is attached. The nested
 * GlobalMIDIListener objects are callbacks too, turning a value of 0 to 1 into navigation,
 * transport, tempo or volume actions.
 */
#include "midicontrol/MIDIControlListener.h"
#include "midicontrol/GlobalNavigation.h"
#include "midicontrol/MidiControlHost.h"
#include "midicontrol/MidiMonitorSink.h"
#include "script/vm/TapTempoDetector.h"

#include "base/AppProperties.h"
#include "base/LifecycleTrace.h"
#include "base/MidiEventIdentity.h"
#include "base/NotificationNames.h"
#include "base/ProgramChangeKey.h"
#include "base/RuntimeFlags.h"
#include "engine/EngineContext.h"
#include "engine/EngineHost.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"

namespace
{
/** The channel of a message (1..16), 0 for system messages. */
int channelOf (int status)
{
    // Status 0x93 gives 3 + 1 = 4; from 0xF0 up the low digit is part of the message type, so
    // there is no channel.
    return status < 0xf0 ? (status & 0x0f) + 1 : 0;
}

bool passesProgramChangeChannelTest (int status)
{
    // With the restriction off every channel passes; with it on and the number set to 4, status
    // 0xC3 passes and 0xC0 does not.
    return ! RuntimeFlags::useSpecificMidiChannelForPCMessages.load()
        || channelOf (status) == RuntimeFlags::specificPCMidiChannelNumber.load();
}

/** The value 0..1 of an event that continues to learning and dispatch. */
float valueOf (const juce::uint8* raw, int size)
{
    const int status = raw[0] & 0xf0;
    const int d1 = size > 1 ? raw[1] : 0;
    const int d2 = size > 2 ? raw[2] : 0;
    float v = 1.0f;

    // Momentary actions wait for exactly 1, so the top of the range matters: controller value 127
    // gives 1.0, 126 about 0.992. Notes and program changes carry no position and give 1. The
    // pitch wheel joins two 7-bit halves: d2 = 64 and d1 = 0 make 8192 / 16383, about 0.5.
    switch (status)
    {
        case 0xb0: v = (float) d2 / 127.0f; break;
        case 0xe0: v = (float) (d2 * 128 + d1) / 16383.0f; break;
        case 0xd0: v = (float) d1 / 127.0f; break;
        case 0xa0: v = (float) d2 / 127.0f; break;
        default:   v = 1.0f; break;   // notes on and off, program changes
    }

    return juce::jlimit (0.0f, 1.0f, v);
}
} // namespace

//==============================================================================
MIDIControlListener::MIDIControlListener()
{
    LifecycleTrace::created ("MIDIControlListener");

    // The position in the array is the action's kind, which getGlobalMIDIListener() relies on;
    // song-part actions go on counting from numSingleActions in their own array.
    for (int i = 0; i < numSingleActions; ++i)
        globalActions.add (new GlobalMIDIListener (*this, i));

    for (int i = 0; i < numSongPartActions; ++i)
        songPartActions.add (new GlobalMIDIListener (*this, numSingleActions + i));
}

MIDIControlListener::~MIDIControlListener()
{
    // A listener still attached lets go of its context first (it may already be
    // gone); nothing reaches the listener any more.
    context = nullptr;

    {
        // With the context already cleared, this is the listener's own unattachedLock.
        const juce::ScopedLock sl (getMidiCallbackLock());
        learnTarget = nullptr;
        learning = false;
        midiRecorder.reset();

        // The actions unregister themselves as they go; they must find only this
        // listener's own tables, which are still alive here.
        for (auto* a : globalActions)
            removeListener (a, nullptr, nullptr);
        for (auto* a : songPartActions)
            removeListener (a, nullptr, nullptr);
    }

    songPartActions.clear();
    globalActions.clear();
    LifecycleTrace::deleted ("MIDIControlListener");
}

MIDIControlListener* MIDIControlListener::find (const EngineContext& engineContext) noexcept
{
    return dynamic_cast<MIDIControlListener*> (&engineContext.getMidiControl());
}

void MIDIControlListener::attachHost (MidiControlHost& hostToUse) noexcept   { host = &hostToUse; }
void MIDIControlListener::detachHost() noexcept                              { host = nullptr; }

MidiControlHost& MIDIControlListener::getHost() const noexcept
{
    // Read once, so the pointer tested is the pointer used even if detachHost() runs on another
    // thread in between. Callers get noHost instead of null and need no test.
    auto* h = host.load();
    return h != nullptr ? *h : noHost;
}

MidiControlHost& MIDIControlListener::hostOf (const EngineContext& engineContext) noexcept
{
    if (auto* listener = find (engineContext))
        return listener->getHost();

    // A context served by another implementation of the tables (a test's) has no
    // application above it: the defaults answer. The object holds no state.
    static MidiControlHost defaults;
    return defaults;
}

// Attaching also changes the lock that getMidiCallbackLock() hands out, from the listener's own to
// the context's. It must not happen while another thread is working on the tables under the first
// one.
void MIDIControlListener::attachContext (EngineContext& contextToUse)
{
    JUCE_ASSERT_MESSAGE_THREAD
    context = &contextToUse;
}

void MIDIControlListener::detachContext()
{
    JUCE_ASSERT_MESSAGE_THREAD
    context = nullptr;
}

EngineContext& MIDIControlListener::getContext() const
{
    if (context == nullptr)
        throw std::logic_error ("MIDIControlListener: no engine context attached");
    return *context;
}

juce::CriticalSection& MIDIControlListener::getMidiCallbackLock() const
{
    if (auto* attached = context)
        return attached->getMidiCallbackLock();

    return unattachedLock;
}

juce::String MIDIControlListener::getGlobalActionName (int kind)
{
    // Indexed by kind, so the order must stay that of the cases in
    // GlobalMIDIListener::handleMidiControlValue().
    static const char* const names[] = { "Next Variation/Song Part", "Previous Variation/Song Part", "Tuner",
                                         "Tap Tempo", "Play/Stop", "Panic", "Master Trim",
                                         "Variation Direct Access", "Previous Rackspace/Song", "Next Rackspace/Song",
                                         "Next Song", "Previous Song", "Next Song Part", "Previous Song Part",
                                         "Capture Variation (Override)" };
    if (kind >= 0 && kind < numSingleActions)
        return names[kind];
    // Names count parts from 1, so kind 15 reads "Song Part 1", while the action itself uses part
    // index 0.
    if (kind >= numSingleActions && kind < numGlobalActions)
        return "Song Part " + juce::String (kind - 14);
    return "(Unknown)";
}

MIDIControlListenerCallback* MIDIControlListener::getGlobalMIDIListener (int kind) const
{
    if (kind >= 0 && kind < numSingleActions)
        return globalActions[kind];
    if (kind >= numSingleActions && kind < numGlobalActions)
        return songPartActions[kind - numSingleActions];
    return nullptr;
}

//==============================================================================
void MIDIControlListener::setActiveRackspaceMaps (MidiAssignmentTable* assignments, ConsumedEventTable* consumedEvents)
{
    // Both pointers change under one lock, so no event is looked up in one rackspace's assignments
    // and another's consumed events. Only the pointers are kept: the tables must stay alive until
    // they are replaced here or set to null.
    const juce::ScopedLock sl (getMidiCallbackLock());
    activeWidgetTable = assignments;
    activeConsumedTable = consumedEvents;
}

MidiAssignmentTable* MIDIControlListener::getActiveAssignments() const
{
    const juce::ScopedLock sl (getMidiCallbackLock());
    return activeWidgetTable;
}

ConsumedEventTable* MIDIControlListener::getActiveConsumedEvents() const
{
    const juce::ScopedLock sl (getMidiCallbackLock());
    return activeConsumedTable;
}

void MIDIControlListener::setGlobalRackspaceMaps (MidiAssignmentTable* assignments, ConsumedEventTable* consumedEvents)
{
    const juce::ScopedLock sl (getMidiCallbackLock());
    globalRackspaceWidgetTable = assignments;
    globalRackspaceConsumedTable = consumedEvents;
}

MidiAssignmentTable* MIDIControlListener::getGlobalAssignments() const
{
    const juce::ScopedLock sl (getMidiCallbackLock());
    return globalRackspaceWidgetTable;
}

//==============================================================================
void MIDIControlListener::defaultTables (const MIDIControlListenerCallback& callback,
                                         MidiAssignmentTable*& table, ConsumedEventTable*& consumed) const
{
    if (callback.isGlobal)
    {
        table = const_cast<MidiAssignmentTable*> (&globalTable);
        consumed = const_cast<ConsumedEventTable*> (&globalConsumedTable);
    }
    else if (callback.isInGlobalRackspace())
    {
        table = globalRackspaceWidgetTable;
        consumed = globalRackspaceConsumedTable;
    }
    else
    {
        table = activeWidgetTable;
        consumed = activeConsumedTable;
    }
}

void MIDIControlListener::addListener (MIDIControlListenerCallback* callback, MidiAssignmentTable* table,
                                       ConsumedEventTable* consumedTable)
{
    if (callback == nullptr)
        return;

    const juce::ScopedLock sl (getMidiCallbackLock());

    if (table == nullptr)
        defaultTables (*callback, table, consumedTable);

    if (table == nullptr || callback->midiSource.isEmpty())
        return;

    // A callback lives in one table at a time.
    if (callback->registeredTable != nullptr && callback->registeredTable != table)
        removeListener (callback, callback->registeredTable, callback->registeredConsumedTable);

    // The place of registration is remembered only when the table accepted the callback, so that
    // removeListener() later finds the same pair of tables.
    if (table->add (callback->midiSource, callback))
    {
        callback->registeredTable = table;
        callback->registeredConsumedTable = consumedTable;

        // Without MIDI thru the event is marked as used up, which isConsumedByWidget() then
        // reports for that input and key.
        if (! callback->midiThru && consumedTable != nullptr)
            consumedTable->add (callback->midiDevice, callback->midiData);
    }
}

void MIDIControlListener::removeListener (MIDIControlListenerCallback* callback, MidiAssignmentTable* table,
                                          ConsumedEventTable* consumedTable)
{
    if (callback == nullptr)
        return;

    const juce::ScopedLock sl (getMidiCallbackLock());

    // Where the callback really is counts more than where it would go now (the active
    // rackspace may have changed since it was registered).
    if (table == nullptr && callback->registeredTable != nullptr)
    {
        table = callback->registeredTable;
        consumedTable = callback->registeredConsumedTable;
    }

    if (table == nullptr)
        defaultTables (*callback, table, consumedTable);

    if (table == nullptr)
        return;

    // The lookup goes by midiSource, so a callback has to be removed before its source text
    // changes.
    if (table->remove (callback->midiSource, callback))
    {
        // Several callbacks can share one event. With two widgets on the same controller, removing
        // the first leaves the event consumed; it is released with the second.
        if (! table->contains (callback->midiSource) && consumedTable != nullptr)
            consumedTable->remove (callback->midiDevice, callback->midiData);
    }

    if (callback->registeredTable == table)
    {
        callback->registeredTable = nullptr;
        callback->registeredConsumedTable = nullptr;
    }
}

bool MIDIControlListener::isConsumedByWidget (const juce::String& inputName, const juce::MidiMessage& message) const
{
    const juce::ScopedLock sl (getMidiCallbackLock());

    // While learning, notes are reported as consumed whatever the tables say, so a key pressed to
    // assign it is not treated as free for others. With true, a note-on of velocity 0 counts as
    // well.
    if (learning && (message.isNoteOn (true) || message.isNoteOff (true)))
        return true;

    const int key = getMidiMessageKey (message);

    return globalConsumedTable.contains (inputName, key)
        || (activeConsumedTable != nullptr && activeConsumedTable->contains (inputName, key))
        || (globalRackspaceConsumedTable != nullptr && globalRackspaceConsumedTable->contains (inputName, key));
}

//==============================================================================
void MIDIControlListener::startLearning (MIDIControlListenerCallback* target)
{
    const juce::ScopedLock sl (getMidiCallbackLock());

    // A target still learning when another takes over is settled first with what it has; the
    // learned identity must be used here before setLearnedIdentity() below overwrites it.
    if (auto* previous = learnTarget)
        previous->assignMidiMessage (makeMidiMessageFromKey (previous->midiData), learnedIdentity, previous->midiDevice,
                                     0, nullptr, nullptr, previous->momentary);

    learnTarget = target;
    // Starting from the target's present source means that an event equal to it changes nothing,
    // and only a different event or input makes a new assignment.
    setLearnedIdentity (target != nullptr ? target->midiSource : juce::String());
    learning = true;
}

void MIDIControlListener::startLearningGlobalMIDIListener (int kind)
{
    if (auto* action = getGlobalMIDIListener (kind))
        startLearning (action);
}

// Ends learning and settles the target. The result is false in one case only: the event learned by
// a global action already belongs to another one, and the assignment is then cleared instead of
// doubled.
bool MIDIControlListener::stopLearning()
{
    const juce::ScopedLock sl (getMidiCallbackLock());
    bool result = true;

    if (auto* target = learnTarget)
    {
        if (target->midiSource.isNotEmpty())
        {
            if (target->isGlobal && isAssignedToAnotherGlobalMIDIListener (target))
            {
                MIDIControlListenerCallback::clearAssignment (*target);
                result = false;
            }
            else
            {
                // A copy, because the call takes the message by reference while the original is a
                // member of the object being reassigned.
                const auto message = target->learnedMessage;
                target->assignMidiMessage (message, learnedIdentity, target->midiDevice, 0, nullptr, nullptr,
                                           target->momentary);
            }
        }
    }

    learnTarget = nullptr;
    learning = false;
    setLearnedIdentity ({});
    return result;
}

void MIDIControlListener::setLearnedIdentity (const juce::String& identity)
{
    // The text and the key with its input name describe one event and change together.
    // handleIncomingMidiMessage() compares the key and the name, which spares it building a text
    // for each message.
    learnedIdentity = identity;
    learnedEvent = MidiEventKey::fromIdentity (identity, learnedInput);
}

bool MIDIControlListener::isLearning() const
{
    const juce::ScopedLock sl (getMidiCallbackLock());
    return learning;
}

MIDIControlListenerCallback* MIDIControlListener::getLearnTarget() const
{
    const juce::ScopedLock sl (getMidiCallbackLock());
    return learnTarget;
}

bool MIDIControlListener::isAssignedToAnotherGlobalMIDIListener (const MIDIControlListenerCallback* callback) const
{
    if (dynamic_cast<const GlobalMIDIListener*> (callback) == nullptr)
        return false;

    const juce::ScopedLock sl (getMidiCallbackLock());

    // Two actions without a source compare equal here, so stopLearning() tests for an empty source
    // before it asks.
    for (int kind = 0; kind < numGlobalActions; ++kind)
        if (auto* other = getGlobalMIDIListener (kind))
            if (other != callback && other->midiSource == callback->midiSource)
                return true;

    return false;
}

//==============================================================================
void MIDIControlListener::addNoteTrackerCallback (MIDINoteTrackerCallback* record)
{
    if (record == nullptr)
        return;

    const juce::ScopedLock sl (getMidiCallbackLock());
    // Filed by input and event, several records to a key but none twice. The record's device name
    // and event key must not change while it is filed, since removal computes the same key again.
    noteTrackerTable[MidiAssignmentTable::InputEvent { record->deviceName, record->getEventKey().getValue() }]
        .addIfNotAlreadyThere (record);
}

void MIDIControlListener::removeNoteTrackerCallback (MIDINoteTrackerCallback* record)
{
    if (record == nullptr)
        return;

    const juce::ScopedLock sl (getMidiCallbackLock());
    auto it = noteTrackerTable.find (MidiAssignmentTable::InputEventRef { record->deviceName, record->getEventKey().getValue() });

    if (it != noteTrackerTable.end())
    {
        // An emptied list is erased too, so that the empty() test in handleIncomingMidiMessage()
        // skips the release check when nothing waits.
        it->second.removeFirstMatchingValue (record);
        if (it->second.isEmpty())
            noteTrackerTable.erase (it);
    }
}

int MIDIControlListener::getNumNoteTrackers() const
{
    const juce::ScopedLock sl (getMidiCallbackLock());
    int n = 0;
    for (auto& e : noteTrackerTable)
        n += e.second.size();
    return n;
}

void MIDIControlListener::setMidiRecorder (MidiRecorderSink* recorder)
{
    // Declared outside the locked block, so the old recorder is destroyed after the lock is
    // released and its clean-up does not hold up MIDI input. The listener owns the recorder handed
    // in; null ends recording.
    std::unique_ptr<MidiRecorderSink> previous;
    {
        const juce::ScopedLock sl (getMidiCallbackLock());
        previous = std::move (midiRecorder);
        midiRecorder.reset (recorder);
    }
}

//==============================================================================
void MIDIControlListener::handleIncomingMidiMessage (const juce::String& device, const juce::MidiMessage& message)
{
    const auto* raw = message.getRawData();
    const int size = message.getRawDataSize();

    if (size <= 0)
        return;

    static const juce::String unknownDevice ("Unknown");

    // Held to the end of the message, callbacks included. The lock is re-entrant, so a callback
    // can add or remove listeners from the same thread.
    const juce::ScopedLock sl (getMidiCallbackLock());
    const juce::String& deviceName = device.isEmpty() ? unknownDevice : device;
    auto& host = getHost();

    // The message's own arrival time when it carries one on this clock (the MIDI inputs
    // stamp every message as it comes in), else now.
    const double nowMs = juce::Time::getMillisecondCounterHiRes();
    // Time stamps are in seconds, the counter in milliseconds. At 50000 ms a stamp of 49.99 s is
    // used as 49990; one more than 10 s old or later than now is taken for another clock and
    // replaced by 50000.
    const double stampMs = message.getTimeStamp() * 1000.0;
    handledMessageTimeMs = stampMs > nowMs - 10000.0 && stampMs <= nowMs ? stampMs : nowMs;

    // Sets the time back to 0 on each way out of the function, so the tap tempo action can tell a
    // call made during a message from one made otherwise.
    struct ForgetTime
    {
        double& time;
        ~ForgetTime() { time = 0.0; }
    } forgetTime { handledMessageTimeMs };

    // 1. Lamp, monitor, Rig Manager, recorder: they see everything.
    host.lightMidiInLamp();

    if (auto* sink = MidiMonitorSink::getGlobalMonitor())
        if (sink->isMonitoringMidi())
            sink->addMonitoredMidi (deviceName, message);

    host.passToRigManager (deviceName, message);

    if (midiRecorder != nullptr)
        midiRecorder->recordMessage (deviceName, message);

    // 2. Bank select and the kinds that go further.
    const int status = raw[0];
    const int kind = status & 0xf0;

    // Controllers 0 and 32 are the two halves of bank select. They end here even if the channel
    // test fails, so they can be neither learned nor dispatched.
    if (kind == 0xb0 && size > 2 && (raw[1] == 0 || raw[1] == 32))
    {
        if (passesProgramChangeChannelTest (status))
            if (auto* gig = getContext().findGig())
            {
                const bool ignore = RuntimeFlags::ignoreBankSwitchMessages.load();
                const int bank = RuntimeFlags::programBankNumber.load();

                // With bank messages ignored, the half received is replaced by that half of the
                // fixed bank number, so whatever bank is sent, the gig is given the fixed one.
                if (raw[1] == 0)
                    gig->setBankSelectMSB (ignore ? ProgramChangeKey::msbOfBank (bank) : raw[2]);
                else
                    gig->setBankSelectLSB (ignore ? ProgramChangeKey::lsbOfBank (bank) : raw[2]);
            }
        return;
    }

    const bool isProgramChange = kind == 0xc0;

    if (status >= 0xf0 || (isProgramChange && ! passesProgramChangeChannelTest (status)))
        return;

    // 3. Learning, program changes, dispatch: by the event's integer key, no text.
    const auto event = MidiEventKey::of (message);
    const float value = valueOf (raw, size);

    if (learning)
    {
        if (learnTarget == nullptr)
        {
            stopLearning();
        }
        else
        {
            learnTarget->handleMidiControlValue (value);

            // The target may have stopped learning from inside its action. Its identity
            // text is made only when the event learned changes.
            if (learnTarget != nullptr && (event != learnedEvent || deviceName != learnedInput))
            {
                // A turned knob sends the same key many times: the first event makes the identity
                // and the assignment, the rest stop at the test above.
                learnedEvent = event;
                learnedInput = deviceName;
                learnedIdentity = getMidiEventIdentity (deviceName, message);
                learnTarget->assignMidiMessage (juce::MidiMessage (message), learnedIdentity, deviceName, 0,
                                                nullptr, nullptr, learnTarget->momentary);
            }
        }
    }
    else if (isProgramChange)
    {
        const int program = size > 1 ? raw[1] & 0x7f : 0;
        auto& services = getContext();
        bool handled = false;

        // Setlist mode decides first; with setlistAlwaysMidi the program only goes to the setlist
        // view and counts as handled; otherwise the gig tries it.
        if (services.isSetlistMode())
            handled = host.handleSetlistProgramChange (program);
        else if (RuntimeFlags::setlistAlwaysMidi.load())
        {
            host.showSetlistView (program);
            handled = true;
        }
        else if (auto* gig = services.findGig())
            handled = gig->handleProgramChange (program);

        services.state().lastProgramChangeNumber = program;
        services.broadcast (NotificationNames::programOrBankReceived);

        // A program nobody took can still drive a callback assigned to it.
        if (! handled)
            dispatch (deviceName, event, value);
    }
    else
    {
        dispatch (deviceName, event, value);
    }

    // Releases awaited by MIDI In blocks, also while learning.
    if (! noteTrackerTable.empty())
    {
        // Three forms count as a release: a note-off, a note-on of velocity 0, and controller 64,
        // the sustain pedal, below 64. A pedal value of 63 releases, 64 does not.
        const bool release = kind == 0x80 || (kind == 0x90 && size > 2 && raw[2] == 0)
                          || (kind == 0xb0 && size > 2 && raw[1] == 64 && raw[2] < 64);
        if (release)
            handleNoteTrackers (event, deviceName, message);
    }
}

void MIDIControlListener::dispatch (const juce::String& deviceName, MidiEventKey event, float value)
{
    MidiAssignmentTable* table = nullptr;

    // One table takes the event, in the order active rackspace, global actions, global rackspace.
    // A controller assigned both to a widget of the active rackspace and to a global action
    // reaches only the widget.
    if (activeWidgetTable != nullptr && activeWidgetTable->getNumCallbacks (deviceName, event) > 0)
        table = activeWidgetTable;
    else if (globalTable.getNumCallbacks (deviceName, event) > 0)
        table = &globalTable;
    else if (globalRackspaceWidgetTable != nullptr && globalRackspaceWidgetTable->getNumCallbacks (deviceName, event) > 0)
        table = globalRackspaceWidgetTable;

    if (table == nullptr)
        return;

    // The list is read again before each call: a callback may change it (and a
    // change takes effect at once).
    for (int i = 0; i < table->getNumCallbacks (deviceName, event); ++i)
        if (auto* callback = table->getCallback (deviceName, event, i))
            callback->handleMidiControlValue (value);
}

void MIDIControlListener::handleNoteTrackers (MidiEventKey event, const juce::String& deviceName,
                                              const juce::MidiMessage& message)
{
    auto it = noteTrackerTable.find (MidiAssignmentTable::InputEventRef { deviceName, event.getValue() });
    if (it == noteTrackerTable.end())
        return;

    // Take the waiting records out first and tell each target once: a target that
    // keeps its record (or files a new one for the same release) cannot make this
    // loop run forever.
    const auto waiting = std::move (it->second);
    noteTrackerTable.erase (it);

    // A record filed again during this loop lands in a new list and waits for the next release.
    for (auto* record : waiting)
        if (record != nullptr && record->target != nullptr)
            record->target->noteTrackerEvent (message, deviceName);
}

//==============================================================================
void MIDIControlListener::saveGlobalActionAssignment (AppProperties& store, int action) const
{
    if (auto* target = getGlobalMIDIListener (action))
        store.saveGlobalActionMidiAssignment (action, target->getStoredAssignment());
}

void MIDIControlListener::saveAllGlobalActionAssignments (AppProperties& store) const
{
    for (int action : AppProperties::getGlobalActionOrder())
        saveGlobalActionAssignment (store, action);
}

void MIDIControlListener::restoreGlobalActionAssignment (const AppProperties& store, int action)
{
    if (getGlobalActionKey (action).isEmpty())
        return;

    if (auto* target = getGlobalMIDIListener (action))
        target->assignStoredAssignment (readGlobalActionMidiAssignment (store, action));
}

void collectMidiAssignmentRows (juce::CriticalSection& midiCallbackLock, const juce::String& scope,
                                const MidiAssignmentTable& table, juce::Array<MidiAssignmentRow>& rows)
{
    const juce::ScopedLock sl (midiCallbackLock);

    // The rows keep plain pointers to the callbacks, so they are good only as long as those
    // callbacks live.
    for (auto& key : table.getKeys())
        for (auto* callback : table.getCallbacks (key))
            rows.add ({ scope, callback->getControlName(), callback->getAssignmentText(), callback });
}

//==============================================================================
MIDIControlListener::GlobalMIDIListener::GlobalMIDIListener (MIDIControlListener& ownerListener, int actionKind)
    : MIDIControlListenerCallback (&ownerListener), owner (ownerListener), kind (actionKind)
{
    isGlobal = true;
}

juce::String MIDIControlListener::GlobalMIDIListener::getControlName() const
{
    return getGlobalActionName (kind);
}

void MIDIControlListener::GlobalMIDIListener::assignMidiMessage (const juce::MidiMessage& message, const juce::String& identity,
                                                                 const juce::String& device, juce::uint64 aliasUid,
                                                                 MidiAssignmentTable* table, ConsumedEventTable* consumedTable,
                                                                 bool momentaryFlag)
{
    if (kind == 7)
    {
        // Direct variation access needs a controller's range of values.
        const int key = getMidiMessageKey (message);
        // A note-on key, 0x90 after masking, is refused and the earlier assignment stays; a
        // controller, 0xB0, and a key of 0 are passed on.
        if (key != 0 && (key & 0xf0) != 0xb0)
            return;
    }

    MIDIControlListenerCallback::assignMidiMessage (message, identity, device, aliasUid, table, consumedTable, momentaryFlag);
}

void MIDIControlListener::GlobalMIDIListener::handleMidiControlValue (float v)
{
    auto& services = owner.getContext();
    auto* gig = services.findGig();
    if (gig == nullptr)
        return;

    auto& host = owner.getHost();

    RackSpace* target = gig->globalRackspaceSelected ? static_cast<RackSpace*> (gig->getGlobalRackspace())
                                                    : gig->getCurrentRackspace (false);
    if (target == nullptr)
        return;

    const bool setlistMode = services.isSetlistMode();
    const bool alwaysMidi = RuntimeFlags::setlistAlwaysMidi.load();
    // A momentary action answers to full value only, such as controller value 127 or a note. A
    // non-momentary one acts on each event, so a controller sweep triggers it at every step.
    const bool acts = ! momentary || v == 1.0f;

    auto showSetlistsFirst = [&] { if (alwaysMidi) host.showSetlistView (-1); };

    switch (kind)
    {
        case 0:
            if (! acts)
                return;
            if (setlistMode)
                host.nextSongPart (false);
            else if (alwaysMidi)
            {
                host.showSetlistView (-1);
                host.nextSongPart (false);
            }
            else
                gig->moveToNextVariation (false);
            return;

        case 1:   if (acts) selectPrevious (services); return;
        case 2:   if (acts) services.broadcast (NotificationNames::toggleTunerView); return;
        case 3:   // timed from the message's arrival, estimated on the message thread
            if (acts)
            {
                // The time is above 0 only during handleIncomingMidiMessage(); called at another
                // moment, the tap is left to tapTempo(), which gets no time from here.
                if (owner.handledMessageTimeMs > 0.0)
                    tapTempoAt (owner.handledMessageTimeMs);
                else
                    tapTempo();
            }
            return;
        case 4:
            if (acts)
                gig->setPlaying (! (gig->playHead.isPlaying() || gig->playHead.isStartPending()), false);
            return;
        case 5:   if (acts) gig->panic(); return;

        case 6:
        {
            // Half way, v = 0.5 gives 0.353. A momentary control toggles instead: a gain above 0
            // goes to 0, and 0 goes to 0.706.
            float position = v * 0.706f;
            if (momentary)
            {
                if (v != 1.0f)
                    return;
                position = services.state().masterGain.load() > 0.0f ? 0.0f : 0.706f;
            }

            // The volume is set later, on the message thread. The position is copied into the
            // call, but the context is held by reference and must still exist when it runs.
            juce::MessageManager::callAsync ([&services, position]
            {
                services.getHost().setMasterVolume (position);
            });
            return;
        }

        case 7:
            // Multiplying by 127 undoes the division in valueOf(): controller value 5 arrives as
            // about 0.0394 and selects variation index 5. The momentary flag plays no part here.
            if (! setlistMode)
                if (auto* current = gig->getCurrentRackspace (false))
                    current->variations().switchToVariation ((int) std::round (v * 127.0f), true, false, nullptr);
            return;

        case 8:
        case 9:
            if (! acts)
                return;
            // Songs come first when they are in view; failing that, setlistAlwaysMidi opens the
            // setlists and steps there; otherwise the step is by rackspace. Kinds 10 to 13 below
            // have no such fallback to rackspaces.
            if (areSongsInView (services))
                kind == 8 ? selectPreviousSong (services) : selectNextSong (services);
            else if (alwaysMidi)
            {
                host.showSetlistView (-1);
                kind == 8 ? selectPreviousSong (services) : selectNextSong (services);
            }
            else
                kind == 8 ? selectPreviousRackspace (services) : selectNextRackspace (services);
            return;

        case 10: if (acts) { showSetlistsFirst(); selectNextSong (services); } return;
        case 11: if (acts) { showSetlistsFirst(); selectPreviousSong (services); } return;
        case 12: if (acts) { showSetlistsFirst(); selectNextSongPart (services); } return;
        case 13: if (acts) { showSetlistsFirst(); selectPreviousSongPart (services); } return;

        case 14:
            if (setlistMode && acts)
                takeSongPartSnapshot (services);
            return;

        default:
            break;
    }

    if (kind < numSingleActions || kind >= numGlobalActions)
        return;

    // Song-part shortcuts.
    if (! (setlistMode || alwaysMidi) || ! acts)
        return;

    const int part = kind - numSingleActions;

    if (setlistMode)
    {
        // A song with four parts answers to parts 0 to 3; a shortcut beyond its end does nothing.
        if (host.getCurrentSongIndex() >= 0 && part < host.getNumSongParts())
            host.selectSongPart (part);
        return;
    }

    host.showSetlistView (-1);
    // The part is selected from the message queue, where song and part count are read afresh after
    // the view has been asked to change. The weak reference turns null if the listener is deleted
    // first, and the call then does nothing.
    juce::MessageManager::callAsync ([listener = juce::WeakReference<MIDIControlListener> (&owner), part]
    {
        if (listener == nullptr)
            return;

        auto& h = listener->getHost();
        if (h.getCurrentSongIndex() >= 0 && part < h.getNumSongParts())
            h.selectSongPart (part);
    });
}
