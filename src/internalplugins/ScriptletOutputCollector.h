#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    MIDI a scriptlet's script sends, waiting for the block's next audio block: each
    message carries its time stamp in seconds of the collector's clock (the MIDI In
    collector's clock, which tests may replace), and a block takes every message
    waiting, placed by that time stamp relative to the previous block.

    The buffer is reserved once; a message that finds it full is dropped and counted.

    Threads: add and reset on any thread but the audio thread (they hold a spin lock for
    one message); the audio thread only tries the lock: a block that finds it taken
    leaves the messages for the next block.
*/
class ScriptletOutputCollector
{
public:
    static constexpr int capacityBytes = 32 * 1024;

    ScriptletOutputCollector();

    /** Empties the collector, takes the sample rate and restarts its clock at now. */
    void reset (double sampleRate);

    /** Adds a message at its time stamp (seconds); false when the buffer is full. */
    bool add (const juce::MidiMessage& message);

    /** Audio thread: appends the waiting messages to the destination (a buffer
        reserved with capacityBytes), placed within the block of numSamples; the
        destination keeps what it had. Nothing is appended past its reserve. */
    void removeNextBlockOfMessages (juce::MidiBuffer& destination, int numSamples) noexcept;

    /** The number of messages waiting (tests). */
    int getNumWaiting() const;

    /** Messages dropped because the buffer was full. */
    int getNumDropped() const noexcept      { return dropped.load(); }

    /** Appends the bytes to a buffer reserved with capacityBytes at the position unless
        that would pass the reserve (and allocate); false when it would. */
    static bool addWithinCapacity (juce::MidiBuffer& buffer, const juce::uint8* data, int numBytes, int position) noexcept;

private:
    juce::SpinLock lock;
    juce::MidiBuffer waiting;   // positions: samples after the last block's start
    double sampleRate = 44100.0;
    double lastBlockMs = 0.0;
    std::atomic<int> dropped { 0 };

    JUCE_DECLARE_NON_COPYABLE (ScriptletOutputCollector)
};
