#pragma once

#include "mididevice/MidiDeviceBackend.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

/**
    What a MIDI Out block sends, on its way to the block's output: the audio thread and
    every other thread queue messages here, and one process-wide sender thread ("KV MIDI
    Out") sends them on the output, in the order they were queued (each message carries
    a number from one process-wide counter).

    - An output that takes messages on the audio thread (a JACK MIDI port) gets the
      audio thread's messages there, at once, with their sample in the device's block:
      they leave in the port's buffer at that frame, one period later, without any
      thread being woken. Only while messages of this queue still wait for the sender
      (queued by other threads, or ones the output refused) does the audio thread queue
      behind them instead, so that nothing overtakes what was queued before it.
    - For other outputs the audio thread queues into a ring of fixed slots allocated
      once, as the only writer of that ring (no lock, no allocation; a message longer
      than a slot, or one that finds the ring full, is dropped and counted), and wakes
      the sender by posting a semaphore. The sender asks for a real-time priority below the audio
      thread's, so it runs as soon as it is woken; refused, it carries on at ordinary
      priority and logs one line.
    - Other threads (the message thread, the thread that switches rackspaces) queue
      under a lock of this queue that the audio thread never takes; to an output that
      takes messages on the audio thread they send at once, under that lock, when
      nothing older waits.
    - The output is held by a shared pointer: the sender keeps the output it is sending
      on alive until the send returns, so an output replaced or closed (hot-plug) while a
      send is under way stays valid until it ends; the audio thread sees the output
      through a plain pointer that setOutput replaces and then waits (a few
      microseconds at most) until no audio thread is inside a send on the old one,
      before it lets the old output go. With no output, queued messages are dropped.

    Threads: construct and destroy on the message thread; the destructor waits until
    the sender no longer looks at this queue.
*/
class MidiOutSendQueue
{
public:
    MidiOutSendQueue();
    ~MidiOutSendQueue();

    /** The output messages go to (null: none). Any thread. */
    void setOutput (std::shared_ptr<KVMidiOutput> output);
    std::shared_ptr<KVMidiOutput> getOutput() const;
    bool hasOutput() const noexcept   { return outputPresent.load(); }

    enum class AudioPush { dropped, handedToOutput, queued };

    /** Queues raw message bytes from the audio thread (the one writer of the audio
        ring), at this sample of the block being rendered: handed straight to an output
        that takes messages on the audio thread, else queued for the sender (call
        wakeSender() once after a block's messages when any was queued). */
    AudioPush pushFromAudioThread (const juce::uint8* data, int numBytes, int samplePosition = 0) noexcept;

    /** Queues a message from any other thread; to an output that takes messages on the
        audio thread it goes at once, on the calling thread, when nothing older waits. */
    void push (const juce::MidiMessage& message);

    /** Makes the sender look at the queues now. Lock-free; any thread. */
    static void wakeSender() noexcept;

    /** Whether the sender thread runs at real-time priority (it asks for it when it
        starts; false before it started or when the system refused). */
    static bool senderHasRealtimePriority() noexcept;

    /** Waits until everything queued so far has been sent or dropped; false on time-out. */
    bool waitUntilSent (int timeoutMs) const;

    /** Messages the audio thread could not queue (ring full or message too long). */
    int getNumDropped() const noexcept   { return dropped.load(); }

    /** Messages the audio thread handed straight to the output. */
    int getNumHandedToOutput() const noexcept   { return handedToOutput.load(); }

    static constexpr int slotBytes = 128;
    static constexpr int numSlots = 1024;

    /** Sends what is queued, in order (the sender thread). */
    void sendQueued();

private:
    struct Slot
    {
        juce::uint64 sequence;
        int numBytes;
        juce::uint8 bytes[slotBytes];
    };

    juce::AbstractFifo audioFifo { numSlots };
    juce::HeapBlock<Slot> audioSlots;

    mutable std::mutex otherLock;
    std::deque<std::pair<juce::uint64, juce::MidiMessage>> otherMessages;   ///< guarded by otherLock

    mutable std::mutex outputLock;            ///< a leaf: guards the pointer only, never held while sending
    std::shared_ptr<KVMidiOutput> output;     ///< guarded by outputLock
    std::atomic<bool> outputPresent { false };
    std::atomic<KVMidiOutput*> audioThreadOutput { nullptr };   ///< the output, when it takes messages on the audio thread
    std::atomic<int> audioThreadsSending { 0 };                  ///< audio threads inside a send on audioThreadOutput

    std::atomic<int> pending { 0 }, dropped { 0 }, handedToOutput { 0 };

    JUCE_DECLARE_NON_COPYABLE (MidiOutSendQueue)
};
