// The "/SetParam" echo: a block of a rackspace with an OSC handle reports parameter
// changes on the audio thread, and the OSC server of this process sends each one, in
// order, to a peer on loopback standing in for the remote client.

#include "EngineTestEnvironment.h"
#include "../osc/OSCTestPeer.h"

#include "base/AudioThreadMark.h"
#include "base/OptionKeys.h"
#include "engine/RackSpace.h"
#include "osc/OSCServer.h"

#include "QuietProcessor.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct ParameterProcessor : kvtest::QuietProcessor<juce::AudioProcessor>
{
    ParameterProcessor()
    {
        for (int i = 0; i < 3; ++i)
            addParameter (new juce::AudioParameterFloat (juce::ParameterID ("p" + juce::String (i), 1), "P" + juce::String (i),
                                                         juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f));
    }

    const juce::String getName() const override   { return "Parameters"; }
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

    /** Reports changes as a plug-in does on the audio thread. */
    void reportOnAudioThread (const std::vector<std::pair<int, float>>& changes)
    {
        std::thread audio ([&]
        {
            const AudioThreadMark::Scope mark;
            for (auto [index, value] : changes)
                getParameters()[index]->setValueNotifyingHost (value);
        });
        audio.join();
    }
};

/** "address index value" for each message. */
juce::StringArray linesOf (const std::vector<juce::OSCMessage>& messages)
{
    juce::StringArray lines;
    for (auto& m : messages)
    {
        juce::String line = m.getAddressPattern().toString();
        for (auto& a : m)
            line << " " << (a.isInt32() ? juce::String (a.getInt32()) : a.isFloat32() ? juce::String (a.getFloat32(), 2) : "?");
        lines.add (line);
    }
    return lines;
}
} // namespace

TEST (OSCPluginParameterListener, ChangesOfABlockWithAnOSCHandleAreEchoedInOrderUnderItsHandle)
{
    kvtest::EngineTestEnvironment env;
    kvtest::OSCTestPeer client;
    ASSERT_TRUE (client.isBound());
    kvtest::OSCTestPeer portProbe;
    env.options.setValue (OptionKeys::OSCEnabled, true);
    env.options.setValue (OptionKeys::OSCRackspaceListeningPort, portProbe.getPort() + 1);
    env.options.setValue (OptionKeys::OSCRemoteClientIPAddress, "127.0.0.1");
    env.options.setValue (OptionKeys::OSCRemoteClientListeningPort, client.getPort());
    OSCServer::getInstance (env.context())->applySettings();

    {
        RackSpace rack (env.context(), "Echo");
        auto* node = rack.addProcessorNode (std::make_unique<ParameterProcessor>());
        ASSERT_NE (node, nullptr);
        auto& plugin = *dynamic_cast<ParameterProcessor*> (node->getProcessor());
        const auto id = node->nodeID.uid;

        // Without a handle nothing is echoed.
        plugin.reportOnAudioThread ({ { 0, 0.5f } });
        EXPECT_TRUE (client.receiveAll().empty());

        ASSERT_TRUE (rack.blockNames().setNodeHandleName (id, "synth"));
        rack.blockNames().setNodeOSCEnabled (id, "synth", true);

        plugin.reportOnAudioThread ({ { 1, 0.25f }, { 1, 0.5f }, { 2, 1.0f }, { 1, 0.75f } });
        EXPECT_EQ (linesOf (client.receiveAll()),
                   juce::StringArray ({ "/synth/SetParam 1 0.25", "/synth/SetParam 1 0.50", "/synth/SetParam 2 1.00",
                                        "/synth/SetParam 1 0.75" }));

        // A new handle: the echo follows it.
        ASSERT_TRUE (rack.blockNames().setNodeHandleName (id, "lead"));
        plugin.reportOnAudioThread ({ { 0, 0.25f } });
        EXPECT_EQ (linesOf (client.receiveAll()), juce::StringArray ({ "/lead/SetParam 0 0.25" }));

        // OSC off for the block, or suspended for the application: nothing.
        rack.blockNames().setNodeOSCEnabled (id, "lead", false);
        plugin.reportOnAudioThread ({ { 0, 0.2f } });
        EXPECT_TRUE (client.receiveAll().empty());

        rack.blockNames().setNodeOSCEnabled (id, "lead", true);
        env.options.setValue (OptionKeys::OSCEnabled, false);
        OSCServer::getInstance (env.context())->applySettings();
        plugin.reportOnAudioThread ({ { 0, 0.3f } });
        EXPECT_TRUE (client.receiveAll().empty());

        // The block removed with its echo still listening: the processor goes cleanly.
        EXPECT_TRUE (rack.removePlugin (id, true));
    }

    OSCServer::deleteInstance();
}
