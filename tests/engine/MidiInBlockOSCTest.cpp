// A MIDI In block's OSC input commands live behind its rackspace's own prefix and go
// with the block's handle: in the global rackspace too, where they are removed under
// "/GlobalRackspace/<handle>", and a handler taken before the block was deleted no
// longer reaches it. A gig opened with such a block: its handle finds it.

#include "EngineTestEnvironment.h"
#include "engine/RackSpaceState.h"
#include "GigFileBuilder.h"
#include "TempFolder.h"
#include "engine/GlobalRackspace.h"
#include "midi/MIDIMessageReceiver.h"

#include <gtest/gtest.h>

TEST (MidiInBlockOSC, TheGlobalRackspaceRemovesWhatItsBlockRegistered)
{
    kvtest::EngineTestEnvironment env;
    GlobalRackspace global (env.context());
    const auto id = kvtest::addOSCMidiIn (global, "gin");
    ASSERT_NE (id, 0u);

    using Table = OSCAddressHandler::Table;
    EXPECT_EQ (global.getOSCPrefix(), "/GlobalRackspace");
    EXPECT_TRUE (global.getOSCTable().hasHandler (Table::realtime, "/GlobalRackspace/gin/NoteOn"));
    EXPECT_TRUE (global.getOSCTable().hasHandler (Table::messageThread, "/GlobalRackspace/gin/SysEx"));
    EXPECT_FALSE (global.getOSCTable().hasHandler (Table::realtime, "/gin/NoteOn")) << "never without the prefix";

    // A handler the OSC thread took just before the block went.
    auto stale = global.getOSCTable().handleRealtimeMessage ("/GlobalRackspace/gin/NoteOn");
    ASSERT_TRUE (stale != nullptr);

    ASSERT_TRUE (global.removePlugin (id, true));
    EXPECT_FALSE (global.getOSCTable().hasHandler (Table::realtime, "/GlobalRackspace/gin/NoteOn"));
    EXPECT_FALSE (global.getOSCTable().hasHandler (Table::messageThread, "/GlobalRackspace/gin/SysEx"));

    juce::OSCMessage m ("/GlobalRackspace/gin/NoteOn");
    m.addInt32 (60);
    m.addInt32 (100);
    m.addInt32 (1);
    stale (m);   // finds no block under the handle: nothing happens (a sanitized build checks)
}

TEST (MidiInBlockOSC, AGlobalRackspaceBlockOfAnOpenedGigAnswersUnderItsHandle)
{
    // No handle is looked up while a gig loads; once it is open, the global rackspace's
    // block is found by its handle, as the blocks of the other rackspaces are.
    kvtest::TempFolder folder;
    const auto file = folder.get().getChildFile ("Global.gig");
    {
        kvtest::GigFileBuilder builder;
        builder.addRackspace ("One");
        ASSERT_NE (kvtest::addOSCMidiIn (*builder.gig().getGlobalRackspace(), "gin"), 0u);
        juce::String problem;
        ASSERT_TRUE (builder.save (file, problem)) << problem;
    }

    kvtest::GigFileBuilder opened;
    const auto result = opened.gig().openGigFile (file);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    auto* global = opened.gig().getGlobalRackspace();
    ASSERT_NE (global, nullptr);

    MIDIMessageReceiver* block = nullptr;
    global->getState().getCachedObjects().withNodeForHandle ("gin", [&] (juce::AudioProcessorGraph::Node* node)
    {
        block = node != nullptr ? dynamic_cast<MIDIMessageReceiver*> (node->getProcessor()) : nullptr;
    });
    ASSERT_NE (block, nullptr);

    auto handler = global->getOSCTable().handleRealtimeMessage ("/GlobalRackspace/gin/NoteOn");
    ASSERT_TRUE (handler != nullptr);
    juce::OSCMessage m ("/GlobalRackspace/gin/NoteOn");
    m.addInt32 (60);
    m.addInt32 (100);
    m.addInt32 (1);
    handler (m);
    EXPECT_EQ (block->getCollector().getNumHeldNotes(), 1);
}
