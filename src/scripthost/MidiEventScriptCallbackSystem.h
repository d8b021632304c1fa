#pragma once

#include "scripthost/KVMidiEventBlockingManager.h"
#include "mididevice/MidiInputCallbackTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <functional>

class RuntimeEngine;

/**
    The MIDI callbacks of one compiled script for one source (a MIDI In block, a
    scriptlet, or a physical input known by its rig alias), as lookup tables by event
    kind and note or controller number; and the two process-wide dispatch tables,
    indexed by the status byte, that decide which callback a message runs.

    Callback names are "$" + prefix + "_" + kind name, optionally followed by
    "%s_" and a list of numbers, or "%r_" and a range; a range or list callback
    always takes its entries, a plain one fills what they left. The tables ignore the
    MIDI channel.

    Tables are built on the message thread while the script starts (rebuild) and read
    on the thread that delivers the MIDI: a rebuild fills a new set of tables and
    then publishes it with one atomic store, so a reader sees either the old tables
    or the new ones, never a half-built set. Replaced sets are kept until the system
    is destroyed or reset on the message thread. Dispatch allocates nothing except
    what queueing the callback job needs.
*/
class MidiEventScriptCallbackSystem : public MidiInputCallbackTable
{
public:
    MidiEventScriptCallbackSystem();
    ~MidiEventScriptCallbackSystem() override;

    /** The table as attached to a MIDI input: dispatch (table A). */
    bool dispatchMessage (const juce::MidiMessage& message) override     { return dispatch (this, message); }

    /** The engine whose program the tables point into (null until bound). */
    RuntimeEngine* runtimeEngine = nullptr;

    /** Every entry -1, no callbacks (message thread). */
    void reset();

    /** reset, then the callbacks of the kinds 3 to 12 with the prefix (message thread;
        the engine must be set). */
    void rebuild (const juce::String& prefix);

    /** Enters the program's callbacks of one kind with the prefix (message thread). */
    void registerCallbacksOfKind (const juce::String& prefix, int kind);

    /** Stores an address for a kind: entries first..last of the 128-entry kinds
        (3, 4, 5, 7, 9; numbers are kept within 0..127), the single entry of the others
        (6, 8, 10, 11, 12); other kinds are ignored (message thread). */
    void setRange (int kind, int address, int first, int last);

    /** True when the program has at least one callback for the prefix. */
    bool hasCallbacks() const noexcept;

    /** The address stored for a kind and number (-1: none); any thread. */
    int getCallback (int kind, int number) const noexcept;

    //==============================================================================
    /** Fills the two dispatch tables once per process. */
    static void initialiseDispatchTables();

    /** Table A: runs the callback for the message; true when one was queued. */
    static bool dispatch (const MidiEventScriptCallbackSystem* system, const juce::MidiMessage& message);

    /** Table B: blocking first, then table A; true when the message is consumed. */
    static bool dispatchWithBlocking (const MidiEventScriptCallbackSystem* system,
                                      KVMidiEventBlockingManager& blocking, const juce::MidiMessage& message);

    /** Queues the callback with the message (sysex: as a sysex object) as a job on
        the script callback thread, through the engine; tests may replace it. */
    virtual void queueCallback (int address, const juce::MidiMessage& message, bool asSysex) const;

    //==============================================================================
    /** One complete set of lookup tables. */
    struct Tables
    {
        Tables();
        std::array<int, 128> noteOn, noteOff, note, controlChange, polyTouch;
        int pitchBend = -1, afterTouch = -1, programChange = -1, midiMessage = -1, sysex = -1;
        bool hasCallbacks = false;
    };

private:
    bool runFirst (const juce::MidiMessage& message, std::initializer_list<int> addresses) const;
    void publish();

    std::atomic<const Tables*> current { nullptr };
    juce::OwnedArray<Tables> sets;   // every set published so far (message thread)
    std::unique_ptr<Tables> building;

    using HandlerA = std::function<bool (const MidiEventScriptCallbackSystem*, const juce::MidiMessage&)>;
    using HandlerB = std::function<bool (const MidiEventScriptCallbackSystem*, KVMidiEventBlockingManager&, const juce::MidiMessage&)>;
    static std::array<HandlerA, 256> tableA;
    static std::array<HandlerB, 256> tableB;
    static std::atomic<bool> tablesFilled;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiEventScriptCallbackSystem)
};
