#pragma once

#include "midi/MultiChannelMidiEventTracker.h"
#include "mididevice/MidiDeviceBackend.h"
#include "scripthost/MidiEventScriptCallbackSystem.h"

#include <array>
#include <atomic>

class MIDIMessageReceiver;

/**
    The MIDI In block's collector: the MIDI input callback of the block's device (or of
    every input), the block's filter chain and the buffer of messages waiting for the
    block's next processBlock.

    The input path (processIncomingMessage): MIDI learn, widget assignments, the
    block's blocking flags and script callbacks, then filterAndAddMessage (channel map,
    note tracking per source, mirror, key range, velocity curve, transpose, mono modes,
    followers, the program-change rule), then forwardMessage (the OSC patchbay or the
    pending buffer).

    Time: every message handed to the pending buffer carries its time stamp in seconds
    of the collector's clock; removeNextBlockOfMessages places it in the block by that
    time: a message that came the block's length before the block's start lands at its
    first sample, one that came just before at its last. The buffer's positions count
    from the time of the first message that waits, so a block with nothing waiting
    neither reads the clock nor notes its time. The clock is the high-resolution clock
    unless a test sets another.

    Threads and locks:
    - the pending lock (a spin lock) guards the pending buffer, the sample rate and
      the last-callback time; the block's timed queue has a spin lock of its own;
    - the state lock (a spin lock) guards the per-source trackers and the two mono
      handlers, held only while one message updates them (never while a parameter
      listener runs: follower values are set after it is released);
    - the audio thread only ever tries these locks, and only when something waits
      (a flag each lock's writer raises). Its merge input that finds the state lock
      taken waits in a fixed backlog for the next block; a block whose pending lock
      is taken outputs its messages in the next block, and so does a message added
      while a block found nothing waiting. Messages the audio thread forwards go into
      an output staging buffer of its own.
    - Nothing here allocates once constructed, but for system exclusive messages
      longer than the slots: the buffers are reserved once and a message that finds
      one full is dropped (and counted).
*/
class MyMidiMessageCollector : public KVMidiInputCallback
{
public:
    using Clock = double (*)();

    explicit MyMidiMessageCollector (MIDIMessageReceiver& owner);
    ~MyMidiMessageCollector() override;

    /** The clock in milliseconds (tests set a manual one; null: the real one). */
    static void setClock (Clock clock) noexcept;
    static double nowMs() noexcept;

    /** Under the pending lock: sets the sample rate and empties the pending buffer. */
    void reset (double sampleRate);

    //==============================================================================
    /** A device's message (MIDI input thread). */
    void handleIncomingMidiMessage (const juce::String& deviceName, const juce::MidiMessage& message) override;

    /** A message of the on-screen keyboard, the merge input or OSC: source "UNKNOWN". */
    void addMessageToQueue (const juce::MidiMessage& message);

    /** The common input path. */
    void processIncomingMessage (const juce::MidiMessage& message, const juce::String& source, bool internal);

    /** The block's filter. */
    void filterAndAddMessage (const juce::MidiMessage& message, bool applyNoteProcessing,
                              const juce::String& source, bool keepProgramChanges);

    /** Marks the message's channel used, then sends it as OSC (patchbay on) or adds it
        to the pending buffer. */
    void forwardMessage (const juce::MidiMessage& message);

    /** Adds the message to the pending buffer at its time stamp, no step (the base add). */
    void addToPendingBuffer (const juce::MidiMessage& message);

    //==============================================================================
    /** The audio thread's part of processBlock: runs the merge input (the buffer's
        events, source "UNKNOWN"), then fills the buffer with this block's output: due
        timed messages, then the pending buffer placed by time. */
    void processMergeInputAndFillBlock (juce::MidiBuffer& buffer, int numSamples);

    /** Drains the due timed messages and the pending buffer into the buffer. */
    void removeNextBlockOfMessages (juce::MidiBuffer& buffer, int numSamples);

    /** True while no message waits here for the audio thread: none in the pending
        buffer and no merge input held back from the last block (the block's timed
        queue is its owner's to ask). Two loads from one cache line and no call. Audio
        thread. */
    bool holdsNothing() const noexcept
    {
        return ! pendingWaiting.load (std::memory_order_acquire) && mergeBacklog.data.isEmpty();
    }

    //==============================================================================
    /** Per channel index (0: system, 1..16), 1 once forwardMessage passed a message. */
    std::array<std::atomic<int>, 17> channelUsed {};

    /** Forgets every source's held notes and pedals. */
    void clearTrackers();

    /** Every source's release messages, sources in name order (message thread). */
    struct SourceReleases
    {
        juce::String source;
        juce::Array<juce::MidiMessage> messages;
    };
    juce::Array<SourceReleases> takeReleaseMessages() const;

    /** The number of notes held over every source (each note once per source and channel). */
    int getNumHeldNotes() const;

    /** The tracker of a source (tests; null when the source has none). */
    const MultiChannelMidiEventTracker* findTracker (const juce::String& source) const;

    /** Messages dropped because a fixed buffer was full. */
    int getNumDropped() const noexcept   { return dropped.load(); }

    static const juce::String& unknownSource();

    static constexpr int maxSources = 32;
    static constexpr int pendingBytes = 64 * 1024;

private:
    struct MonoNoteHandler
    {
        std::array<int, 128> held {};
        int lowestSeen = 127, highestSeen = 0;
    };

    struct Source
    {
        juce::String name;
        bool used = false;
        MultiChannelMidiEventTracker tracker;
    };

    struct FollowerValues
    {
        float note = -1.0f, velocity = -1.0f, release = -2.0f;
        bool noteSet = false, velocitySet = false, releaseSet = false;
    };

    MIDIMessageReceiver& owner;

    // What every block reads, side by side (hasNothingWaiting): raised under the
    // pending lock while the pending buffer holds messages, so that a block that finds
    // it down, no timed message and no backlog takes no lock and reads no clock.
    std::atomic<bool> pendingWaiting { false };
    juce::MidiBuffer mergeBacklog;   ///< the audio thread's own

    juce::SpinLock pendingLock;
    juce::MidiBuffer pending;
    double sampleRate = 44100.0;

    // The time (ms) the pending buffer's positions count from: that of the first
    // message that waits. Under the pending lock.
    double pendingBaseMs = 0.0;

    juce::MidiBuffer mergeRetry, audioStaging;   ///< the audio thread's own

    // A table without callbacks: the audio thread's merge input applies the blocking
    // flags through it and queues no script job.
    MidiEventScriptCallbackSystem blockingOnly;

    juce::SpinLock stateLock;
    std::array<Source, maxSources> sources;
    MonoNoteHandler monoHighest, monoLowest;

    std::atomic<int> dropped { 0 };

    MultiChannelMidiEventTracker* trackerFor (const juce::String& source);
    bool trackHeldNotes (const juce::MidiMessage& message, const juce::String& source);
    void processNote (juce::MidiMessage note, bool forward, FollowerValues& followers);
    void playMonoNote (MonoNoteHandler& handler, const juce::MidiMessage& message, bool highest);
    void releaseMonoNote (MonoNoteHandler& handler, const juce::MidiMessage& message, int note);
    bool programChangeUsedByGig (const juce::MidiMessage& message) const;
    void applyFollowers (const FollowerValues& followers);
    void addToPendingLocked (const juce::uint8* data, int numBytes, double timeStampSeconds);
    bool addWithinCapacity (juce::MidiBuffer& buffer, const juce::uint8* data, int numBytes, int position);
    void runMergeEvents (const juce::MidiBuffer& events);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyMidiMessageCollector)
};
