#pragma once

// A MIDI Out block of "Synth" whose output is an injected one, shared by the tests of
// the block and of its editor.
#include "midi/MIDIMessageSender.h"
#include "mididevice/KVAudioDeviceManager.h"

#include "InjectedMidiBackend.h"

#include <gtest/gtest.h>

namespace kvtest
{
inline juce::String hexOf (const juce::MidiMessage& m)
{
    return juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0);
}

struct MidiOutBlockFixture : public ::testing::Test
{
    MidiOutBlockFixture()
    {
        midi->setOutputDevices ({ "Synth" });
        devices.setMidiBackend (midi);
        synth = devices.openMidiOutput (0);
        MIDIMessageSender::setOutputLookup ([this] (const juce::String& name)
                                            { return name == "Synth" ? synth : std::shared_ptr<KVMidiOutput>(); });
        block = std::make_unique<MIDIMessageSender> ("Synth");
    }

    ~MidiOutBlockFixture() override
    {
        block.reset();
        MIDIMessageSender::setOutputLookup (nullptr);
    }

    /** Everything sent to the output so far, as hex, after the sender caught up. */
    juce::StringArray sent()
    {
        EXPECT_TRUE (block->getSendQueue().waitUntilSent (5000));
        juce::StringArray all;
        for (auto& m : midi->getSentMessages ("Synth"))
            all.add (hexOf (m));
        return all;
    }

    /** What was sent after the first `from` messages; `from` moves past them. */
    juce::StringArray sentSince (int& from)
    {
        auto all = sent();
        juce::StringArray newer;
        for (int i = from; i < all.size(); ++i)
            newer.add (all[i]);
        from = all.size();
        return newer;
    }

    std::shared_ptr<InjectedMidiBackend> midi = std::make_shared<InjectedMidiBackend>();
    KVAudioDeviceManager devices;
    std::shared_ptr<KVMidiOutput> synth;
    std::unique_ptr<MIDIMessageSender> block;
};
} // namespace kvtest
