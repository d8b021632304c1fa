// A MIDI In block's OSC input commands live behind its rackspace's own prefix and go
// with the block's handle: in the global rackspace too, where they are removed under
// "/GlobalRackspace/<handle>", and a handler taken before the block was deleted no
// longer reaches it.

#include "EngineTestEnvironment.h"
#include "engine/GlobalRackspace.h"
#include "midi/MIDIMessageReceiver.h"

#include <gtest/gtest.h>

TEST (MidiInBlockOSC, TheGlobalRackspaceRemovesWhatItsBlockRegistered)
{
    kvtest::EngineTestEnvironment env;
    GlobalRackspace global;

    auto d = kvtest::internalDescription ("MIDI In");
    d.descriptiveName = "OSC";
    d.name << " (OSC)";
    const auto id = (juce::uint32) global.addPlugin (d);
    ASSERT_NE (id, 0u);
    ASSERT_TRUE (global.setNodeHandleName (id, "gin"));
    global.setNodeOSCEnabled (id, "gin", true);

    using Table = OSCAddressHandler::Table;
    EXPECT_EQ (global.getOSCPrefix(), "/GlobalRackspace");
    EXPECT_TRUE (global.hasHandler (Table::realtime, "/GlobalRackspace/gin/NoteOn"));
    EXPECT_TRUE (global.hasHandler (Table::messageThread, "/GlobalRackspace/gin/SysEx"));
    EXPECT_FALSE (global.hasHandler (Table::realtime, "/gin/NoteOn")) << "never without the prefix";

    // A handler the OSC thread took just before the block went.
    auto stale = global.handleRealtimeMessage ("/GlobalRackspace/gin/NoteOn");
    ASSERT_TRUE (stale != nullptr);

    ASSERT_TRUE (global.removePlugin (id, true));
    EXPECT_FALSE (global.hasHandler (Table::realtime, "/GlobalRackspace/gin/NoteOn"));
    EXPECT_FALSE (global.hasHandler (Table::messageThread, "/GlobalRackspace/gin/SysEx"));

    juce::OSCMessage m ("/GlobalRackspace/gin/NoteOn");
    m.addInt32 (60);
    m.addInt32 (100);
    m.addInt32 (1);
    stale (m);   // finds no block under the handle: nothing happens (a sanitized build checks)
}
