/*
 * Sends one note through the whole audio path and checks that sound comes out. The note enters at
 * the rackspace's OMNI MIDI input, runs through the synth to the audio output node, and is played
 * by the callback hub on the JACK device while an output tap writes it to a WAV file that is read
 * back at the end. The server has to run before the device is opened, and the shared
 * EngineServices pointers have to be cleared before the locals they point to go away.
 */
#include "TestEngineContext.h"
#include "JackServer.h"
#include "OutputTapRecorder.h"
#include "engine/AudioCallbackHub.h"
#include "engine/EngineServices.h"
#include "engine/GigManager.h"
#include "engine/InternalPluginFormat.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "internalplugins/EngineAttachments.h"
#include "midi/MIDIMessageReceiver.h"
#include "midicontrol/MIDIControlListener.h"

#include <gtest/gtest.h>

// A rackspace with a real synth plug-in played by the callback hub on a real JACK server
// (dummy backend); the device's output is recorded through the output tap.
TEST (EngineOnJack, ASynthInARackspaceSoundsAndTheRecordedOutputIsNotSilent)
{
    const juce::File synthFile ("/usr/lib/vst/Kars-vst.so");
    ASSERT_TRUE (synthFile.existsAsFile()) << "dpf-plugins-vst is missing";

    // Rate and block size are the server's to decide, so the device setup below asks for the same
    // 48000 and 256.
    kvtest::JackServer server (48000, 256);
    ASSERT_TRUE (server.isRunning()) << server.getError();

    juce::AudioDeviceManager deviceManager;
    // Called for its side effect: it builds the list of device types that
    // setCurrentAudioDeviceType searches.
    deviceManager.getAvailableDeviceTypes();
    deviceManager.setCurrentAudioDeviceType ("JACK", false);

    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.outputDeviceName = "system";
    setup.inputDeviceName = "system";
    setup.sampleRate = 48000.0;
    setup.bufferSize = 256;
    setup.useDefaultInputChannels = true;
    setup.useDefaultOutputChannels = true;
    const auto error = deviceManager.setAudioDeviceSetup (setup, false);
    ASSERT_TRUE (error.isEmpty()) << error;
    ASSERT_NE (deviceManager.getCurrentAudioDevice(), nullptr);

    attachSubsystemsToEngine();

    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    // A format manager owns the formats added to it, so this one and the engine's each get an
    // instance of their own.
    formats.addFormat (new InternalPluginFormat());
    MIDIControlListener midiControlListener;

    // A singleton that outlives this test but receives plain addresses of its locals; each pointer
    // set here is reset further down.
    auto& services = EngineServices::getInstance();
    services.deviceManager = &deviceManager;
    services.formatManager = &formats;
    services.midiControlListener = &midiControlListener;
    kvtest::TestEngineContext::Pieces pieces;
    pieces.deviceManager = &deviceManager;
    pieces.midiControl = &midiControlListener;
    kvtest::TestEngineContext engine (pieces);
    auto& hub = engine.callbackHub();
    services.callbackHub = &hub;
    engine.formatManager.addDefaultFormats();
    engine.formatManager.addFormat (new InternalPluginFormat());
    auto gig = std::make_unique<GigManager> (engine.context());
    services.gigManager = gig.get();

    const auto folder = juce::File::createTempFile ("jack");
    folder.createDirectory();
    const auto wavFile = folder.getChildFile ("O_Out 1-Out 2.wav");

    {
        // The inner block ends the rackspace before the gig manager is destroyed and the device
        // closed.
        RackSpace rack (engine.context(), "Synth");

        juce::VSTPluginFormat vst;
        juce::OwnedArray<juce::PluginDescription> found;
        vst.findAllTypesForFile (found, synthFile.getFullPathName());
        ASSERT_FALSE (found.isEmpty());

        const auto synth = (juce::uint32) rack.addPlugin (*found[0]);
        ASSERT_GT (synth, 0u);
        ASSERT_TRUE (rack.addConnection (rack.getState().getOmniMidiInNodeId(), RackSpace::midiChannelIndex, synth, RackSpace::midiChannelIndex));
        ASSERT_TRUE (rack.addConnection (synth, 0, rack.getState().getAudioOutputNodeId(), 0));
        // The result is not asserted, so a synth with a single output passes as well; the
        // recording is judged by its first channel alone.
        rack.addConnection (synth, 1, rack.getState().getAudioOutputNodeId(), 1);

        // Uses the rate the device really runs at. The tap is installed before the rackspace is
        // activated so that the whole note is recorded, and checked before the move empties the
        // pointer.
        auto tap = std::make_unique<kvtest::OutputTapRecorder> (engine.context(), wavFile, deviceManager.getCurrentAudioDevice()->getCurrentSampleRate());
        ASSERT_TRUE (tap->started);
        hub.setOutputTap (std::move (tap));

        rack.activate (true);

        auto* omni = dynamic_cast<MIDIMessageReceiver*> (rack.getProcessorForNode (rack.getState().getOmniMidiInNodeId()));
        ASSERT_NE (omni, nullptr);

        // Waits by counting device callbacks, so the time follows the audio actually processed;
        // the 10 second limit keeps a stalled device from hanging the test. One callback is 256 /
        // 48000 s, about 5.3 ms, so 100 of them last about 0.53 s.
        auto waitForCallbacks = [&hub] (juce::int64 count)
        {
            const auto target = hub.getNumDeviceCallbacks() + count;
            const auto deadline = juce::Time::getMillisecondCounter() + 10000;

            while (hub.getNumDeviceCallbacks() < target && juce::Time::getMillisecondCounter() < deadline)
                juce::Thread::sleep (5);

            return hub.getNumDeviceCallbacks() >= target;
        };

        // Lets the device run before the note is sent.
        ASSERT_TRUE (waitForCallbacks (10));
        omni->getCollector().addMessageToQueue (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110));
        ASSERT_TRUE (waitForCallbacks (100));
        omni->getCollector().addMessageToQueue (juce::MidiMessage::noteOff (1, 60));
        ASSERT_TRUE (waitForCallbacks (20));

        EXPECT_GT (hub.getOverallLevel (false), 0.0f);

        rack.deactivate (true, false);
        hub.setOutputTap (nullptr);   // completes the file
    }

    // The shared pointer is cleared before the object is deleted, so it never refers to a dead gig
    // manager.
    services.gigManager = nullptr;
    gig.reset();
    services.callbackHub = nullptr;
    services.deviceManager = nullptr;
    services.formatManager = nullptr;
    services.midiControlListener = nullptr;
    deviceManager.closeAudioDevice();

    juce::WavAudioFormat wav;
    // The reader takes over the released stream; the flag has the stream deleted if no reader can
    // be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (wavFile.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    // A quarter of a second is 12000 frames. The waits add up to 130 callbacks, or 33280 frames,
    // which leaves ample margin.
    EXPECT_GT (reader->lengthInSamples, 48000 / 4);

    juce::AudioBuffer<float> recorded (2, (int) reader->lengthInSamples);
    reader->read (&recorded, 0, (int) reader->lengthInSamples, 0, true, true);
    // 0.01 is about -40 dB of full scale, so a faint residue does not count as sound.
    EXPECT_GT (recorded.getMagnitude (0, 0, recorded.getNumSamples()), 0.01f);

    folder.deleteRecursively();
}
