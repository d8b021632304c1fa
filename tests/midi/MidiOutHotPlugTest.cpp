// An output unplugged and plugged in again while a rackspace sends to it every block:
// the rackspace plays on its own audio thread (MIDI In -> MIDI Out on "Synth"), while
// the message thread takes the device away, closes its output and, when it is listed
// again, opens a new one and tells the gig, as the device list does on hot-plug; with
// a port the sender thread sends to and with one that takes messages on the audio
// thread itself (as JACK MIDI's do). This file is also built with AddressSanitizer
// (tests/midi/sanitized), where an output used after it was closed ends the run.

#include "midi/MIDIMessageSender.h"
#include "engine/RackSpaceState.h"
#include "midi/MIDIMessageReceiver.h"
#include "mididevice/KVAudioDeviceManager.h"

#include "../engine/EngineTestEnvironment.h"
#include "InjectedMidiBackend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace
{
/** The application's table of open outputs, as far as a MIDI Out block looks it up. */
struct OpenOutputs
{
    std::shared_ptr<KVMidiOutput> find (const juce::String& name)
    {
        const std::lock_guard<std::mutex> l (lock);
        return name == "Synth" ? synth : nullptr;
    }

    void set (std::shared_ptr<KVMidiOutput> output)
    {
        std::shared_ptr<KVMidiOutput> closing;
        {
            const std::lock_guard<std::mutex> l (lock);
            closing = std::exchange (synth, std::move (output));
        }
        // Closed outside the lock, as the device list does.
        closing.reset();
    }

    std::mutex lock;
    std::shared_ptr<KVMidiOutput> synth;
};
} // namespace

namespace
{
void unplugAndReturnWhileSending (bool portTakesAudioThreadMessages)
{
    kvtest::EngineTestEnvironment env (48000.0, 64);

    auto midi = std::make_shared<kvtest::InjectedMidiBackend>();
    midi->setOutputDevices ({ "Synth" });
    midi->setOutputTakesAudioThreadMessages ("Synth", portTakesAudioThreadMessages);
    KVAudioDeviceManager devices;
    devices.setMidiBackend (midi);

    OpenOutputs outputs;
    outputs.set (devices.openMidiOutput (0));
    MIDIMessageSender::setOutputLookup ([&outputs] (const juce::String& name) { return outputs.find (name); });

    auto& gig = *env.gig;
    auto* rack = gig.getRackspace (gig.addNewRackspace ("Sender", true));
    ASSERT_NE (rack, nullptr);
    auto description = kvtest::internalDescription ("MIDI Out");
    description.name = "MIDI Out (Synth)";
    description.descriptiveName = "Synth";
    const int out = rack->addPlugin (description);
    ASSERT_GT (out, 0);
    auto* block = dynamic_cast<MIDIMessageSender*> (rack->getProcessorForNode ((juce::uint32) out));
    ASSERT_NE (block, nullptr);
    ASSERT_TRUE (block->canSend());
    ASSERT_TRUE (rack->addConnection (rack->getState().getOmniMidiInNodeId(), RackSpace::midiChannelIndex, (juce::uint32) out,
                                      RackSpace::midiChannelIndex));
    auto* omni = dynamic_cast<MIDIMessageReceiver*> (rack->getProcessorForNode (rack->getState().getOmniMidiInNodeId()));
    ASSERT_NE (omni, nullptr);
    gig.switchToRackspace (0, -1, true, nullptr);
    ASSERT_TRUE (env.process (64));

    // The audio thread: a note into the rackspace and one device block, over and over.
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        while (! stop.load())
        {
            omni->getCollector().addMessageToQueue (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
            env.process (64);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    auto waitForBlocks = [&blocks] (int count)
    {
        const int target = blocks.load() + count;
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;
        while (blocks.load() < target && juce::Time::getMillisecondCounter() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        return blocks.load() >= target;
    };

    constexpr int unplugs = 30;
    for (int i = 0; i < unplugs; ++i)
    {
        // Unplugged: the device goes from the list, the gig hears of it, the output closes.
        midi->setOutputDevices ({});
        gig.updateMidiOutBlocksForDevice ("Synth", false);
        outputs.set (nullptr);
        EXPECT_FALSE (block->canSend());
        EXPECT_TRUE (waitForBlocks (3));

        // Plugged in again: a new output, and the block sends through it.
        midi->setOutputDevices ({ "Synth" });
        outputs.set (devices.openMidiOutput (0));
        gig.updateMidiOutBlocksForDevice ("Synth", true);
        EXPECT_TRUE (block->canSend()) << "the block did not take the returning output up, round " << i;
        EXPECT_TRUE (waitForBlocks (3));
    }

    const auto sentBefore = midi->getSentMessages ("Synth").size();
    EXPECT_TRUE (waitForBlocks (20));
    stop = true;
    audio.join();
    ASSERT_TRUE (block->getSendQueue().waitUntilSent (5000));

    EXPECT_GT (midi->getSentMessages ("Synth").size(), sentBefore) << "nothing reached the output after it came back";
    EXPECT_EQ (midi->getNumTimesOpened ("Synth"), unplugs + 1);
    EXPECT_EQ (midi->getOpenOutputs(), juce::StringArray ({ "Synth" })) << "every output that vanished was closed";
    EXPECT_EQ (block->getName(), "MIDI Out (Synth)") << "the caption keeps its device";

    if (portTakesAudioThreadMessages)
        EXPECT_FALSE (midi->getAudioThreadSamples ("Synth").empty()) << "the audio thread handed messages to the port";

    gig.deleteAllRackspaces (true);
    MIDIMessageSender::setOutputLookup (nullptr);
    outputs.set (nullptr);
}
} // namespace

TEST (MidiOutHotPlug, AnOutputVanishesWhileARackspaceSendsEveryBlockAndReturnsIntoUse)
{
    unplugAndReturnWhileSending (false);
}

TEST (MidiOutHotPlug, APortThatTakesMessagesOnTheAudioThreadVanishesAndReturnsAlike)
{
    unplugAndReturnWhileSending (true);
}
