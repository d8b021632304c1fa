// The JACK MIDI ports of the device layer on a real JACK server (dummy backend): another
// JACK client (tools/kvjackmidi) sends into the system's JACK MIDI input and listens to
// its JACK MIDI output.
#include "mididevice/KVAudioDeviceManager.h"
#include "mididevice/JackMidiDeviceBackend.h"

#include "base/ProcessLauncher.h"

#include "InjectedMidiBackend.h"
#include "JackLateCycles.h"
#include "JackServer.h"
#include "TestPaths.h"
#include "WaitLimit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

namespace
{
/** Sends every note and controller it hears straight back out through the output. */
struct Echo : KVMidiInputCallback
{
    void handleIncomingMidiMessage (const juce::String& deviceName, const juce::MidiMessage& m) override
    {
        const std::lock_guard<std::mutex> l (lock);
        heard.add (deviceName + ":" + juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0));
        stamps.push_back (m.getTimeStamp());
        if (output != nullptr)
            output->sendMessageNow (m);
    }

    std::mutex lock;
    juce::StringArray heard;
    std::vector<double> stamps;
    KVMidiOutput* output = nullptr;
};

ProcessLauncher::Result jackMidiTool (const juce::StringArray& args)
{
    juce::StringArray all { juce::String (kvtest::toolsDir()) + "/kvjackmidi" };
    all.addArray (args);
    return ProcessLauncher::run (all, 30000);
}
} // namespace

TEST (JackMidiPorts, OfferedOnAJackServerAndCarryMidiBothWays)
{
    // The peer counts every echoed message: each cycle waits for every client.
    kvtest::JackServer jack (48000, 256, 2, kvtest::JackServer::Scheduling::ordinary,
                             kvtest::JackServer::Cycles::waitForEveryClient);
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    auto midi = std::make_shared<kvtest::InjectedMidiBackend>();
    midi->setInputDevices ({ "Keys" });
    midi->setOutputDevices ({ "Synth" });

    KVAudioDeviceManager devices;
    devices.setMidiBackend (midi);

    // No audio device yet: no JACK MIDI ports.
    devices.updateJackMidiPorts();
    EXPECT_EQ (devices.getMidiInputDeviceNames(), juce::StringArray ({ "Keys", "Local KV Port" }));

    devices.getAvailableDeviceTypes();
    devices.setCurrentAudioDeviceType ("JACK", false);
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.outputDeviceName = setup.inputDeviceName = "system";
    setup.sampleRate = 48000.0;
    setup.bufferSize = 256;
    setup.useDefaultInputChannels = setup.useDefaultOutputChannels = true;
    ASSERT_EQ (devices.setAudioDeviceSetup (setup, true), "");

    devices.updateJackMidiPorts();
    ASSERT_NE (devices.getJackMidiPorts(), nullptr);
    EXPECT_EQ (devices.getMidiInputDeviceNames(),
               juce::StringArray ({ "Keys", "JACK MIDI In 1", "JACK MIDI In 2", "Local KV Port" }));
    EXPECT_EQ (devices.getMidiOutputDeviceNames(), juce::StringArray ({ "Synth", "JACK MIDI Out 1", "JACK MIDI Out 2" }));

    Echo echo;
    auto output = devices.openMidiOutput (devices.getMidiOutputDeviceNames().indexOf ("JACK MIDI Out 1"));
    ASSERT_NE (output, nullptr);
    EXPECT_EQ (output->getName(), "JACK MIDI Out 1");
    echo.output = output.get();
    devices.addMidiInputDeviceCallback ({}, &echo);

    // A closed input hears nothing.
    auto result = jackMidiTool ({ "--to", "KorvaneMIDI:in_1", "903c64" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    juce::Thread::sleep (100);
    EXPECT_TRUE (echo.heard.isEmpty());

    devices.setMidiInputEnabled ("JACK MIDI In 1", true);
    EXPECT_TRUE (devices.isMidiInputEnabled ("JACK MIDI In 1"));
    EXPECT_FALSE (devices.isMidiInputEnabled ("JACK MIDI In 2"));

    // Through the same road as any input (active sensing stays out), and back out.
    const kvtest::JackLateCycles late;
    ASSERT_TRUE (late.isWatching());
    const double before = juce::Time::getMillisecondCounterHiRes() * 0.001;
    // The echo comes back through the program's output: the tool listens until all four
    // have come (a loaded machine takes its time), or fifteen seconds.
    result = jackMidiTool ({ "--to", "KorvaneMIDI:in_1", "--from", "KorvaneMIDI:out_1", "--listen", "15000", "--expect", "4",
                             "903c64", "fe", "b00740", "f0 7e 7f 06 01 f7", "803c00" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const juce::StringArray sent { "JACK MIDI In 1:903c64", "JACK MIDI In 1:b00740", "JACK MIDI In 1:f07e7f0601f7",
                                   "JACK MIDI In 1:803c00" };
    {
        const std::lock_guard<std::mutex> l (echo.lock);
        EXPECT_EQ (echo.heard, sent);
        // A message is stamped with the time of its frame as the server's clock has it.
        // While the server's cycles start behind that clock (a loaded machine), a message
        // sent after `before` can carry an earlier time, by as much as they lag.
        const double allowed = 0.05 + late.largestLag();
        for (auto stamp : echo.stamps)
        {
            EXPECT_GE (stamp, before - allowed) << "stamped on the system's MIDI clock; the cycles lagged up to "
                                                << late.largestLag() << " s";
            EXPECT_LE (stamp, juce::Time::getMillisecondCounterHiRes() * 0.001);
        }
    }
    EXPECT_EQ (juce::StringArray::fromLines (result.output.trim()),
               juce::StringArray ({ "903c64", "b00740", "f07e7f0601f7", "803c00" })) << result.output;

    // Excluded by the performer: closed again.
    devices.setMidiInputEnabled ("JACK MIDI In 1", false);
    jackMidiTool ({ "--to", "KorvaneMIDI:in_1", "903c64" });
    juce::Thread::sleep (100);
    EXPECT_EQ (echo.heard.size(), sent.size());

    // Another device type: the ports go; an output still held sends nowhere, harmlessly.
    devices.setMidiInputEnabled ("JACK MIDI In 2", true);
    devices.closeAudioDevice();
    devices.updateJackMidiPorts();
    EXPECT_EQ (devices.getJackMidiPorts(), nullptr);
    EXPECT_FALSE (devices.isMidiInputEnabled ("JACK MIDI In 2"));
    EXPECT_EQ (devices.getMidiInputDeviceNames(), juce::StringArray ({ "Keys", "Local KV Port" }));
    output->sendMessageNow (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1));

    devices.removeMidiInputDeviceCallback ({}, &echo);
}

TEST (JackMidiPorts, TheAudioThreadsMessagesLeaveAtTheirFramesInOrderWithOtherThreads)
{
    kvtest::JackServer jack (48000, 256);
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    // The output's messages come back in through the ports' own first input, stamped
    // with their JACK frame's time.
    struct Heard : KVMidiInputCallback
    {
        void handleIncomingMidiMessage (const juce::String&, const juce::MidiMessage& m) override
        {
            const std::lock_guard<std::mutex> l (lock);
            messages.push_back (m);
        }

        std::vector<juce::MidiMessage> take()
        {
            const std::lock_guard<std::mutex> l (lock);
            return std::exchange (messages, {});
        }

        std::mutex lock;
        std::vector<juce::MidiMessage> messages;
    } heard;

    JackMidiDeviceBackend ports;
    ports.setInputSink (&heard);
    ASSERT_TRUE (ports.open());
    ASSERT_TRUE (ports.setInputOpen ("JACK MIDI In 1", true));
    const auto connected = ProcessLauncher::run ({ "jack_connect", "KorvaneMIDI:out_1", "KorvaneMIDI:in_1" }, 10000);
    ASSERT_EQ (connected.exitCode, 0) << connected.output;
    auto output = ports.openOutput (0);
    ASSERT_NE (output, nullptr);
    ASSERT_TRUE (output->takesMessagesFromAudioThread());

    auto waitForMessages = [&heard] (size_t count)
    {
        std::vector<juce::MidiMessage> all;
        for (int i = 0; i < 1000 && all.size() < count; ++i)
        {
            auto more = heard.take();
            all.insert (all.end(), more.begin(), more.end());
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        return all;
    };

    // Two notes at samples 10 and 200 of one block, another thread's controller between
    // them: in that order, the controller at the first note's frame (as early as the order
    // allows), the second note 190 frames after the first, counted in the server's frames.
    // Two things outside the ports move the frames, and a round that meets one says
    // nothing and is tried again, until the one limit of a wait: a JACK cycle that begins
    // between the calls moves the second note a whole number of periods later; a cycle the
    // server reports late (on a busy machine its clients miss some) moves what the ports
    // write in it. Any other round is held to the frames.
    const juce::uint8 first[] = { 0x90, 60, 100 }, second[] = { 0x90, 62, 100 };
    const kvtest::JackLateCycles late;
    ASSERT_TRUE (late.isWatching()) << "no JACK client could watch the server's late cycles";
    bool exact = false;
    juce::String rounds;
    const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
    for (int round = 0; ! exact && juce::Time::getMillisecondCounter() < giveUpAt; ++round)
    {
        const int lateBefore = late.get();
        ASSERT_TRUE (output->sendFromAudioThread (first, 3, 10));
        output->sendMessageNow (juce::MidiMessage::controllerEvent (1, 7, 64));
        ASSERT_TRUE (output->sendFromAudioThread (second, 3, 200));

        const auto got = waitForMessages (3);
        const int lateCycles = late.get() - lateBefore;
        const bool inOrder = got.size() == 3u
                             && got[0].isNoteOn() && got[0].getNoteNumber() == 60
                             && got[1].isController() && got[1].getControllerNumber() == 7
                             && got[2].isNoteOn() && got[2].getNoteNumber() == 62;
        if (! inOrder)
        {
            // A late cycle's output may be dropped, or come in with the next round's.
            rounds << "round " << round << ": " << (int) got.size() << " messages, not the three in order, "
                   << lateCycles << " late cycles\n";
            if (lateCycles > 0)
            {
                waitForMessages (1000);
                continue;
            }
            break;
        }

        // The stamps are times from the server's clock: frames again with its length of a
        // frame, which on a loaded machine is longer than 1 / 48000 s.
        const double frame = late.secondsPerFrame();
        ASSERT_GT (frame, 0.0);
        const double apart = (got[2].getTimeStamp() - got[0].getTimeStamp()) / frame;
        const double controllerAfterFirst = (got[1].getTimeStamp() - got[0].getTimeStamp()) / frame;
        rounds << "round " << round << ": notes " << apart << " frames apart, the controller " << controllerAfterFirst
               << " after the first, " << lateCycles << " late cycles, a frame " << frame * 48000.0 << " / 48000 s\n";
        exact = std::abs (apart - 190.0) < 2.0 && std::abs (controllerAfterFirst) < 2.0;

        const double periodsLater = (apart - 190.0) / 256.0;
        const bool cycleBetweenTheCalls = periodsLater > 0.5 && std::abs (periodsLater - std::round (periodsLater)) * 256.0 < 2.0
                                          && std::abs (controllerAfterFirst) < 2.0;
        if (! exact && lateCycles == 0 && ! cycleBetweenTheCalls)
            break;
    }
    EXPECT_TRUE (exact) << rounds;

    // Longer than a cell takes: refused, for the caller to send another way.
    const std::vector<juce::uint8> sysex (64, 0x01);
    EXPECT_FALSE (output->sendFromAudioThread (sysex.data(), (int) sysex.size(), 0));

    // Closed and opened again while a thread sends as the audio thread does: nothing
    // breaks, and the output sends again once the ports are back.
    std::atomic<bool> stop { false };
    std::atomic<int> taken { 0 };
    std::thread audio ([&]
    {
        while (! stop.load())
        {
            if (output->sendFromAudioThread (first, 3, 0))
                ++taken;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });
    for (int i = 0; i < 4; ++i)
    {
        ports.close();
        EXPECT_FALSE (ports.isOpen());
        ASSERT_TRUE (ports.open());
    }
    const int before = taken.load();
    for (int i = 0; i < 400 && taken.load() == before; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    stop = true;
    audio.join();
    EXPECT_GT (taken.load(), before) << "the reopened ports take the audio thread's messages";

    // Closed: refused, harmlessly.
    ports.close();
    EXPECT_FALSE (output->sendFromAudioThread (first, 3, 0));
    ports.setInputSink (nullptr);
}
