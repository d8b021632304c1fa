// A MIDI In block bypassed and brought back again and again on the message thread
// while another thread plays it as the audio thread does: the audio thread only marks
// its last block, the message thread's timer suspends the block, and nothing of theirs
// races. The sanitized build (sanitized/) runs this with the block under
// ThreadSanitizer. (The input path from a MIDI thread is the collector's, whose spin
// lock waits inside JUCE, out of the sanitizer's sight.)
#include "midi/MIDIMessageReceiver.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST (MidiInBypass, ItIsBypassedAndBackWhileAnotherThreadPlaysIt)
{
    MIDIMessageReceiver block ("Keys");
    block.prepareToPlay (48000.0, 256);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    // The audio thread: a suspended block is not played, as the rackspace's plan does,
    // and the block is played without its lock (it says it never takes it); the whole
    // render runs under the graph's lock, which the message thread holds around a
    // bypass's reset as the rackspace does.
    juce::CriticalSection graphLock;
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (0, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);

        while (! stop.load())
        {
            midi.clear();

            {
                const juce::ScopedLock sl (graphLock);

                if (! block.isSuspended())
                    block.processBlock (buffer, midi);
            }

            blocks.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });

    int bypasses = 0;
    const auto until = juce::Time::getMillisecondCounter() + 1500;

    while (juce::Time::getMillisecondCounter() < until)
    {
        // What the rackspace does to bypass the block, and to bring it back (the reset
        // and the end of the bypass under its graph's lock).
        {
            const juce::ScopedLock sl (graphLock);
            block.reset();
            ASSERT_TRUE (block.deferBypass());
        }

        ASSERT_TRUE (kvtest::pumpUntil ([&] { return block.isSuspended(); }));
        ++bypasses;

        {
            const juce::ScopedLock sl (graphLock);
            block.reset();
            block.suspendProcessing (false);
        }

        kvtest::pump (2);
    }

    stop = true;
    audio.join();

    EXPECT_GT (bypasses, 10);
    EXPECT_GT (blocks.load(), 100);
}
