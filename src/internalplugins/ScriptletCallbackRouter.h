#pragma once

#include "scripthost/MidiEventScriptCallbackSystem.h"
#include "base/FixedRecordQueue.h"

#include <atomic>

class ScriptletCallbackPump;

/**
    A scriptlet block's script callbacks: the MIDI callback tables of its script (the
    callbacks declared "from this"), and the hand-over of the callbacks the audio
    thread decides on to the script callback thread.

    The audio thread looks a message up in the tables and, when a callback takes it,
    only copies the message into a fixed-record queue; at the end of its block it wakes
    the process-wide ScriptletCallbackPump once (no allocation, no lock). The pump thread makes the job and
    queues it on "KVScriptRT". Parameter-change callbacks of the block go the same
    way, whichever thread changes the parameter.

    A message longer than a record (a long system exclusive message) or one that finds
    the queue full is counted as dropped; it was taken, so it does not pass either.

    Threads: dispatch and posting on any thread (the audio thread included); the
    tables are rebuilt on the message thread; delivery on the pump thread.
*/
class ScriptletCallbackRouter : public MidiEventScriptCallbackSystem
{
public:
    ScriptletCallbackRouter();
    ~ScriptletCallbackRouter() override;

    /** A system exclusive message: hands it to the script's sysex callback without
        making a juce::MidiMessage of it (which would allocate); true when taken. */
    bool dispatchSysex (const juce::uint8* data, int numBytes) noexcept;

    /** Queues a parameter-change callback (slot index and callback index). */
    void postParameterCallback (int address, int slot, int callbackIndex) noexcept;

    /** Wakes the pump when MIDI callbacks were posted since the last wake (the audio
        thread, once at the end of a block: one wake-up for all its messages). */
    void wakePump() noexcept;

    /** Makes the jobs of everything posted so far (the pump thread, or a test). */
    void deliverPending();

    /** Callbacks lost because the queue was full or a message too long. */
    int getNumDropped() const noexcept      { return dropped.load() + (int) pending.getNumDropped(); }

    static constexpr int maxMessageBytes = 248;

private:
    struct Record
    {
        int address = -1;
        int kind = 0;          // 0 MIDI message, 1 sysex, 2 parameter change
        int first = 0, second = 0;
        int numBytes = 0;
        juce::uint32 generation = 0;   // the engine's program when it was posted
        juce::uint8 bytes[maxMessageBytes] {};
    };

    void queueCallback (int address, const juce::MidiMessage& message, bool asSysex) const override;
    bool post (const Record& record) const noexcept;
    void postMessage (int address, const juce::uint8* data, int numBytes, bool asSysex) const noexcept;

    mutable FixedRecordQueue<Record, 256> pending;
    mutable std::atomic<int> dropped { 0 };
    mutable std::atomic<bool> postedSinceWake { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptletCallbackRouter)
};
