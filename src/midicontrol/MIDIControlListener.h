#pragma once

#include "engine/MidiAssignmentTables.h"
#include "midicontrol/MIDIControlListenerCallback.h"
#include "midicontrol/MIDINoteTrackerCallback.h"
#include "midicontrol/MidiControlHost.h"
#include "mididevice/MidiDeviceBackend.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <map>
#include <memory>

class EngineContext;

/** Where the MIDI control listener records incoming MIDI while recording runs. */
class MidiRecorderSink
{
public:
    virtual ~MidiRecorderSink() = default;

    /** One incoming message (MIDI input thread, under the MIDI-callback lock). */
    virtual void recordMessage (const juce::String& deviceName, const juce::MidiMessage& message) = 0;
};

/** One line of the MIDI assignment list: scope, control name, assignment, callback. */
struct MidiAssignmentRow
{
    juce::String scope, controlName, assignment;
    MIDIControlListenerCallback* callback = nullptr;
};

/** Appends one row per callback of the table, in key order and list order, under the
    MIDI-callback lock given (the lock of the listener that holds the table). */
void collectMidiAssignmentRows (juce::CriticalSection& midiCallbackLock, const juce::String& scope,
                                const MidiAssignmentTable& table, juce::Array<MidiAssignmentRow>& rows);

/**
    The global MIDI control listener: every message of every enabled MIDI input comes
    here once the device layer has filtered it. In one pass it lights the MIDI-in
    lamp, feeds the global MIDI monitor, the Rig Manager and the recorder, handles bank
    selects (controllers 0 and 32, which go no further), performs MIDI learn, switches
    songs or rackspaces on program changes and drives every learned callback whose
    event arrived.

    It owns the assignment table of the 39 global actions (fifteen single actions and
    twenty-four song-part shortcuts) with its consumed-event table, points at the
    active rackspace's and the global rackspace's tables, and keeps the learn state and
    the note trackers of the MIDI In blocks. An event is served by exactly one table:
    the active rackspace's widgets, else the global actions, else the global
    rackspace's widgets.

    Globals owns the application's listener, hands it to the engine context as MIDI
    learn's tables and registers it for all inputs when start-up completes. There is no
    process-wide way to reach it: what needs it finds it in the engine context it was
    given (MIDIControlListener::find) or is handed it by constructor (the learned
    callbacks, the note trackers).

    Threads and locks: handleIncomingMidiMessage runs on MIDI input threads with the
    MIDI-callback lock held by the device layer (it takes that re-entrant lock again,
    so a direct caller is safe too). Every change of the tables, of the table
    pointers, of the learn state, of the note trackers and of the recorder takes the
    same lock; so do the queries made from other threads (isConsumedByWidget). Under
    the lock nothing waits for the message thread: what the message thread must do
    (the master trim, the setlist view) is posted to it.
*/
class MIDIControlListener : public KVMidiInputCallback,
                            public juce::ActionListener,
                            public MidiAssignmentTables
{
public:
    MIDIControlListener();
    ~MIDIControlListener() override;

    /** The listener that serves as the context's MIDI learn tables, or null when
        another implementation does (a test's recording one). */
    static MIDIControlListener* find (const EngineContext& context) noexcept;

    /** Hands the listener the engine context it serves (the gig, setlist mode, the
        options, the named-message bus, the device manager's MIDI-callback lock).
        Message thread, at start-up, before any MIDI input reaches it; the listener is
        itself a piece of that context, so it is attached right after the context is
        built rather than at construction. */
    void attachContext (EngineContext& context);

    /** Undoes attachContext (shut-down, before the context goes). */
    void detachContext();

    /** The attached context; throws std::logic_error naming the listener while none is. */
    EngineContext& getContext() const;

    /** The attached context, or null. */
    EngineContext* findContext() const noexcept     { return context; }

    /** Hands the listener what it reaches of the application above it (the MIDI-in
        lamp, the Rig Manager, the setlists, panel edit mode), at start-up; detachHost
        takes it back at shut-down. Message thread. */
    void attachHost (MidiControlHost& host) noexcept;
    void detachHost() noexcept;

    /** The attached host, or one with the defaults (nothing handled, no songs) while
        none is. Any thread. */
    MidiControlHost& getHost() const noexcept;

    /** The host of the listener that serves the context, or one with the defaults when
        another implementation serves it. Any thread. */
    static MidiControlHost& hostOf (const EngineContext& context) noexcept;

    /** The lock held around MIDI input dispatch: the device manager's, reached through
        the attached context; the listener's own while none is attached (a listener
        tested on its own, with no device delivering to it). */
    juce::CriticalSection& getMidiCallbackLock() const;

    /** The number of global actions: fifteen single actions, twenty-four song parts. */
    static constexpr int numSingleActions = 15;
    static constexpr int numSongPartActions = 24;
    static constexpr int numGlobalActions = numSingleActions + numSongPartActions;

    /** The name of a global action kind ("(Unknown)" for any other number). */
    static juce::String getGlobalActionName (int kind);

    //==============================================================================
    /** The action of a kind (0..38), or null. */
    MIDIControlListenerCallback* getGlobalMIDIListener (int kind) const;

    /** The same (kept for the options store's callers). */
    MIDIControlListenerCallback* getGlobalActionTarget (int kind) const   { return getGlobalMIDIListener (kind); }

    //==============================================================================
    // Tables (all take the MIDI-callback lock)

    void setActiveRackspaceMaps (MidiAssignmentTable* assignments, ConsumedEventTable* consumedEvents) override;
    MidiAssignmentTable* getActiveAssignments() const override;
    ConsumedEventTable* getActiveConsumedEvents() const;
    void setGlobalRackspaceMaps (MidiAssignmentTable* assignments, ConsumedEventTable* consumedEvents) override;
    MidiAssignmentTable* getGlobalAssignments() const override;

    /** The global actions' own tables. Read them under the MIDI-callback lock. */
    const MidiAssignmentTable& getGlobalActionTable() const noexcept          { return globalTable; }
    const ConsumedEventTable& getGlobalActionConsumedTable() const noexcept   { return globalConsumedTable; }

    /** Registers a callback under its identity text (null tables: its default tables:
        the global actions' for a global callback, the global rackspace's for a widget
        of the global rackspace, the active rackspace's for any other); unless it is
        thru its key enters the consumed-event table. */
    void addListener (MIDIControlListenerCallback* callback, MidiAssignmentTable* table, ConsumedEventTable* consumedTable);

    /** Removes a callback's registration; the key leaves the consumed-event table when
        no callback is left under it. */
    void removeListener (MIDIControlListenerCallback* callback, MidiAssignmentTable* table, ConsumedEventTable* consumedTable);

    /** True when a learned widget or action takes this message for itself (a MIDI In
        block then does not pass it on); while learning, every note. */
    bool isConsumedByWidget (const juce::String& inputName, const juce::MidiMessage& message) const;

    //==============================================================================
    // MIDI learn (all take the MIDI-callback lock)

    /** Starts learning for the target; a target being learned before is committed. */
    void startLearning (MIDIControlListenerCallback* target);

    /** Starts learning for a global action's kind (nothing for an unknown kind). */
    void startLearningGlobalMIDIListener (int kind);

    /** Ends learning. False when a global action ended on the event of another global
        action: it is then left unassigned. */
    bool stopLearning();

    bool isLearning() const;
    MIDIControlListenerCallback* getLearnTarget() const;

    /** True when the callback is a global action and another global action holds the
        same event. */
    bool isAssignedToAnotherGlobalMIDIListener (const MIDIControlListenerCallback* callback) const;

    //==============================================================================
    // Note trackers of the MIDI In blocks (take the MIDI-callback lock)

    void addNoteTrackerCallback (MIDINoteTrackerCallback* record);
    void removeNoteTrackerCallback (MIDINoteTrackerCallback* record);
    int getNumNoteTrackers() const;

    /** Replaces the recorder (null: none); the previous one is deleted. */
    void setMidiRecorder (MidiRecorderSink* recorder);

    //==============================================================================
    /** Writes a global action's learned assignment to the options store, then saves. */
    void saveGlobalActionAssignment (AppProperties& store, int action) const;

    /** Saves every action, in the order of AppProperties::getGlobalActionOrder(). */
    void saveAllGlobalActionAssignments (AppProperties& store) const;

    /** Reads a global action's assignment from the options store and learns it. */
    void restoreGlobalActionAssignment (const AppProperties& store, int action);

    //==============================================================================
    void handleIncomingMidiMessage (const juce::String& deviceName, const juce::MidiMessage& message) override;
    void actionListenerCallback (const juce::String&) override {}

    /** A global action or song-part shortcut. */
    class GlobalMIDIListener : public MIDIControlListenerCallback
    {
    public:
        GlobalMIDIListener (MIDIControlListener& owner, int kind);

        void handleMidiControlValue (float value) override;
        juce::String getControlName() const override;

        /** "Variation Direct Access" takes only controllers (or the clearing). */
        void assignMidiMessage (const juce::MidiMessage& message, const juce::String& identity,
                                const juce::String& device, juce::uint64 aliasUid,
                                MidiAssignmentTable* table, ConsumedEventTable* consumedTable,
                                bool momentaryFlag) override;

        MIDIControlListener& owner;
        const int kind;
    };

private:
    EngineContext* context = nullptr;
    std::atomic<MidiControlHost*> host { nullptr };
    mutable MidiControlHost noHost;
    mutable juce::CriticalSection unattachedLock;
    MidiAssignmentTable globalTable;
    ConsumedEventTable globalConsumedTable;
    MidiAssignmentTable* activeWidgetTable = nullptr;
    ConsumedEventTable* activeConsumedTable = nullptr;
    MidiAssignmentTable* globalRackspaceWidgetTable = nullptr;
    ConsumedEventTable* globalRackspaceConsumedTable = nullptr;

    std::map<MidiAssignmentTable::InputEvent, juce::Array<MIDINoteTrackerCallback*>, MidiAssignmentTable::InputEventOrder> noteTrackerTable;

    // When the message being handled arrived (ms on the high-resolution counter);
    // written and read under the MIDI callback lock.
    double handledMessageTimeMs = 0.0;

    MIDIControlListenerCallback* learnTarget = nullptr;
    bool learning = false;
    juce::String learnedIdentity;       // what the target was given (message thread and learning)
    juce::String learnedInput;          // the input and event key of the last event learned
    MidiEventKey learnedEvent;

    void setLearnedIdentity (const juce::String& identity);

    juce::OwnedArray<GlobalMIDIListener> globalActions;
    juce::OwnedArray<GlobalMIDIListener> songPartActions;
    std::unique_ptr<MidiRecorderSink> midiRecorder;

    void dispatch (const juce::String& deviceName, MidiEventKey event, float value);
    void handleNoteTrackers (MidiEventKey event, const juce::String& deviceName, const juce::MidiMessage& message);
    void defaultTables (const MIDIControlListenerCallback& callback, MidiAssignmentTable*& table, ConsumedEventTable*& consumed) const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MIDIControlListener)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIControlListener)
};
