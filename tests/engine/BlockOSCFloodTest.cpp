// A tablet floods the current rackspace with "/<handle>/SetParam", "/Bypass" and
// "/GetParam" over loopback while the performer deletes blocks, adds new ones under the
// same handles, renames handles and finally deletes the whole rackspace. The commands
// run on the OSC receive thread and the message thread as the server runs them; none
// may reach a block that is gone. This file is also built with AddressSanitizer (see
// sanitized/), where a handler touching a deleted block stops the test.

#include "EngineTestEnvironment.h"
#include "../osc/OSCTestPeer.h"

#include "base/OptionKeys.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "osc/OSCServer.h"

#include "QuietProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace
{
struct FloodedBlock : kvtest::QuietProcessor<juce::AudioProcessor>
{
    FloodedBlock()
    {
        for (int i = 0; i < 4; ++i)
            addParameter (new juce::AudioParameterFloat (juce::ParameterID ("p" + juce::String (i), 1), "P" + juce::String (i),
                                                         juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f));
    }

    const juce::String getName() const override   { return "Flooded"; }
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
};

void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}
} // namespace

TEST (BlockOSCFlood, BlocksDeletedAndHandlesRenamedWhileSetParamFloods)
{
    kvtest::EngineTestEnvironment env;
    kvtest::OSCTestPeer client;
    kvtest::OSCTestPeer portProbe;
    const int port = portProbe.getPort() + 1;
    env.options.setValue (OptionKeys::OSCEnabled, true);
    env.options.setValue (OptionKeys::OSCRackspaceListeningPort, port);
    env.options.setValue (OptionKeys::OSCRemoteClientIPAddress, "127.0.0.1");
    env.options.setValue (OptionKeys::OSCRemoteClientListeningPort, client.getPort());
    auto* server = OSCServer::getInstance (env.context());
    server->applySettings();
    ASSERT_TRUE (server->isConnected());

    const int index = env.gig->addNewRackspace ("Flooded", true);
    env.gig->setCurrentRackspaceIndex (index);
    auto* rack = env.gig->getRackspace (index);
    ASSERT_NE (rack, nullptr);

    // Eight handles the blocks take turns at, and the names they are renamed to.
    constexpr int numHandles = 8;
    auto handle = [] (int i, bool renamed) { return juce::String (renamed ? "renamed" : "block") + juce::String (i); };

    std::vector<juce::uint32> ids;
    auto addBlock = [&] (int i)
    {
        auto* node = rack->addProcessorNode (std::make_unique<FloodedBlock>());
        EXPECT_NE (node, nullptr);
        const auto id = node->nodeID.uid;
        EXPECT_TRUE (rack->blockNames().setNodeHandleName (id, handle (i, false)));
        rack->blockNames().setNodeOSCEnabled (id, handle (i, false), true);
        return id;
    };
    for (int i = 0; i < numHandles; ++i)
        ids.push_back (addBlock (i));

    // Two senders, each walking every address of every handle, old and new.
    std::atomic<bool> stop { false };
    std::atomic<int> sent { 0 };
    auto flood = [&] (int seed)
    {
        kvtest::OSCTestPeer tablet;
        std::mt19937 random ((unsigned) seed);
        while (! stop.load())
        {
            const auto h = handle ((int) (random() % numHandles), random() % 2 == 0);
            const auto kind = random() % 8;
            auto* m = lo_message_new();
            juce::String address = "/" + h;
            if (kind == 0)
            {
                address << "/Bypass";
                lo_message_add_int32 (m, (int) (random() % 2));
            }
            else if (kind == 1)
            {
                address << "/GetParam";
                lo_message_add_int32 (m, (int) (random() % 6) - 1);
            }
            else
            {
                address << "/SetParam";
                lo_message_add_int32 (m, (int) (random() % 6) - 1);   // -1 and 4 are outside the block
                lo_message_add_float (m, (float) (random() % 1000) / 1000.0f);
            }
            tablet.send (port, address.toRawUTF8(), m);
            if (++sent % 16 == 0)
                std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    };
    std::thread first (flood, 1), second (flood, 2);

    // The performer, on the message thread: deletes a block and adds one under its
    // handle, or renames a handle back and forth, answering the queued commands between.
    std::mt19937 random (7);
    for (int round = 0; round < 1000; ++round)
    {
        const int i = (int) (random() % numHandles);
        const auto id = ids[(size_t) i];
        if (round % 3 == 0)
        {
            EXPECT_TRUE (rack->removePlugin (id, true));
            ids[(size_t) i] = addBlock (i);
        }
        else
        {
            const bool toRenamed = rack->blockNames().getNodeHandleName (id) == handle (i, false);
            EXPECT_TRUE (rack->blockNames().setNodeHandleName (id, handle (i, toRenamed)));
            rack->blockNames().setNodeOSCEnabled (id, handle (i, toRenamed), true);
        }
        pump (1);
    }

    // The whole rackspace goes while the flood goes on.
    const auto blocksBefore = rack->getState().getCachedObjects().size();
    EXPECT_EQ (blocksBefore, numHandles);
    EXPECT_TRUE (env.gig->deleteRackspace (index));
    pump (50);

    stop = true;
    first.join();
    second.join();
    pump (100);

    EXPECT_GT (sent.load(), 1000);
    const auto counters = server->getCounters();
    EXPECT_EQ (counters.refusedSenders, 0);
    EXPECT_GT (client.receiveAll (200).size(), 0u) << "the flood was answered";

    OSCServer::deleteInstance();
}
