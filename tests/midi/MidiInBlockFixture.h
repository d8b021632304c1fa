#pragma once

// A MIDI In block of "Keys" on a manual clock: each run() advances the clock by the
// block's length and returns what the block output, as hex.
#include "midi/MIDIMessageReceiver.h"

#include "MidiOutBlockFixture.h"

#include <gtest/gtest.h>

namespace kvtest
{
struct MidiInBlockFixture : public ::testing::Test
{
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 480;   // 10 ms

    static double& clock()   { static double ms = 1000.0; return ms; }
    static double readClock()   { return clock(); }

    MidiInBlockFixture()
    {
        clock() = 1000.0;
        MyMidiMessageCollector::setClock (&readClock);
        block = std::make_unique<MIDIMessageReceiver> ("Keys");
        block->prepareToPlay (sampleRate, blockSize);
    }

    ~MidiInBlockFixture() override
    {
        block.reset();
        MyMidiMessageCollector::setClock (nullptr);
    }

    /** One block: the clock moves on by its length; the merge input is `in`. */
    juce::StringArray run (const juce::MidiBuffer& in = {})
    {
        clock() += blockSize * 1000.0 / sampleRate;
        juce::AudioBuffer<float> audio (0, blockSize);
        juce::MidiBuffer midi (in);
        block->processBlock (audio, midi);
        juce::StringArray out;
        for (const auto meta : midi)
            out.add (hexOf (meta.getMessage()));
        return out;
    }

    /** A message from a device, as its input thread hands it on. */
    void play (const juce::MidiMessage& m, const juce::String& source = "Keys")
    {
        block->getCollector().handleIncomingMidiMessage (source, m);
    }

    void set (int index, float value)   { block->setParameter (index, value); }

    static juce::MidiMessage on (int channel, int note, int velocity = 100)
    {
        return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
    }
    static juce::MidiMessage off (int channel, int note)   { return juce::MidiMessage::noteOff (channel, note); }

    std::unique_ptr<MIDIMessageReceiver> block;
};
} // namespace kvtest
