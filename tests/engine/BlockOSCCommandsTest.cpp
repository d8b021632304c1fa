// A block's OSC commands under its handle ("/<handle>/Bypass", "/SetParam", "/SetPreset",
// "/GetParamCount", "/GetParam"): run as the OSC server runs them, with the replies and
// the parameter echo caught by a peer on loopback standing in for the remote client.

#include "EngineTestEnvironment.h"
#include "../osc/OSCTestPeer.h"

#include "base/OptionKeys.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "osc/OSCServer.h"

#include "QuietProcessor.h"

#include <gtest/gtest.h>

namespace
{
// A block with three parameters and four programs whose state can be read directly, so a test sees
// what a command did to it without asking over OSC.
struct ParameterBlock : kvtest::QuietProcessor<juce::AudioProcessor>
{
    ParameterBlock()
    {
        // The processor takes ownership of each parameter. Their order gives the index used in the
        // commands, so 0 to 2 are valid.
        for (int i = 0; i < 3; ++i)
            addParameter (new juce::AudioParameterFloat (juce::ParameterID ("p" + juce::String (i), 1), "P" + juce::String (i),
                                                         juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f));
    }

    const juce::String getName() const override   { return "Parameters"; }
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    // Makes 0 to 3 the valid presets; the cases below try 4 and -1 as the nearest values outside.
    int getNumPrograms() override                  { return 4; }
    int getCurrentProgram() override               { return program; }
    void setCurrentProgram (int p) override        { program = p; }

    // getValue gives the normalised value. The range is 0 to 1 without a skew, so it equals the
    // number sent over OSC.
    float value (int index) const   { return getParameters()[index]->getValue(); }

    int program = 0;
};

// Writes each message as one line of text, address first and then its arguments, so replies can be
// compared as strings. Int 1 and float 0.5 sent to "/synth/SetParam" give "/synth/SetParam 1
// 0.50".
juce::StringArray linesOf (const std::vector<juce::OSCMessage>& messages)
{
    juce::StringArray lines;
    for (auto& m : messages)
    {
        juce::String line = m.getAddressPattern().toString();
        // Floats are cut to two decimals, so expected texts need exactly two. An argument that is
        // neither an int32 nor a float32 is read as a string.
        for (auto& a : m)
            line << " " << (a.isInt32() ? juce::String (a.getInt32()) : a.isFloat32() ? juce::String (a.getFloat32(), 2) : a.getString());
        lines.add (line);
    }
    return lines;
}

/** One argument list for a message. */
struct Args
{
    std::vector<juce::OSCArgument> list;
    Args() = default;
    Args (std::initializer_list<juce::OSCArgument> l) : list (l) {}
};

// Sets up a running OSC server for each test, with a peer that receives what the server sends. The
// commands themselves do not travel over the network: dispatch calls the handlers directly, on the
// test's own thread.
struct BlockCommands : public ::testing::Test
{
    kvtest::EngineTestEnvironment env;
    kvtest::OSCTestPeer client;
    // Supplies a port number: the server is told to listen on the one after it. As a member it
    // keeps its own port for the whole test.
    kvtest::OSCTestPeer portProbe;

    BlockCommands()
    {
        env.options.setValue (OptionKeys::OSCEnabled, true);
        env.options.setValue (OptionKeys::OSCRackspaceListeningPort, portProbe.getPort() + 1);
        env.options.setValue (OptionKeys::OSCRemoteClientIPAddress, "127.0.0.1");
        env.options.setValue (OptionKeys::OSCRemoteClientListeningPort, client.getPort());
        // Has to come after the options, since this is the call that makes the server take them
        // up.
        OSCServer::getInstance (env.context())->applySettings();
    }

    // The body runs before the members are destroyed, so the server goes while the environment it
    // was made from still exists.
    ~BlockCommands() override   { OSCServer::deleteInstance(); }

    /** Runs a message through the rackspace's receive-thread table, then its
        message-thread table, as the server does; returns what went to standard output. */
    static std::string dispatch (RackSpace& rack, const juce::String& address, const Args& args = {})
    {
        juce::OSCMessage m { juce::OSCAddressPattern (address) };
        for (auto& a : args.list)
            m.addArgument (a);

        // A handler reports arguments of the wrong kind on standard output, so the capture has to
        // start before the first handler runs and end after the last.
        testing::internal::CaptureStdout();
        // Both tables are asked for the same address, and a table without it gives an empty
        // handler that is skipped. An unknown address therefore does nothing and returns an empty
        // string.
        if (auto h = rack.getOSCTable().handleRealtimeMessage (address))
            h (m);
        if (auto h = rack.getOSCTable().handleMessage (address))
            h (m);
        return testing::internal::GetCapturedStdout();
    }

    // Looks for the five commands, each in the table it belongs to. One hit is enough for true, so
    // a false result shows that all five are gone, while a true result shows only that at least
    // one is there.
    static bool hasAnyCommand (RackSpace& rack, const juce::String& base)
    {
        for (auto* c : { "/Bypass", "/SetParam" })
            if (rack.getOSCTable().hasHandler (OSCAddressHandler::Table::realtime, base + c))
                return true;
        for (auto* c : { "/SetPreset", "/GetParamCount", "/GetParam" })
            if (rack.getOSCTable().hasHandler (OSCAddressHandler::Table::messageThread, base + c))
                return true;
        return false;
    }
};

// These fix the OSC type of each argument, which matters because the commands check it: SetParam
// takes an int32 and then a float32.
const juce::OSCArgument i32 (int v)     { return juce::OSCArgument ((juce::int32) v); }
const juce::OSCArgument f32 (float v)   { return juce::OSCArgument (v); }
const juce::OSCArgument str (const char* s)   { return juce::OSCArgument (juce::String (s)); }
} // namespace

TEST_F (BlockCommands, ParametersPresetsAndBypassOnlyWithinTheBlock)
{
    RackSpace rack (env.context(), "Commands");
    auto* node = rack.addProcessorNode (std::make_unique<ParameterBlock>());
    ASSERT_NE (node, nullptr);
    auto& block = *dynamic_cast<ParameterBlock*> (node->getProcessor());
    const auto id = node->nodeID.uid;
    ASSERT_TRUE (rack.blockNames().setNodeHandleName (id, "synth"));
    rack.blockNames().setNodeOSCEnabled (id, "synth", true);
    ASSERT_TRUE (hasAnyCommand (rack, "/synth"));

    // The values are what the block holds after the message. State carries over from row to row,
    // so the order matters: the 0.5 set by the first row is still expected in the last. Arguments
    // of a wrong kind count as a parse failure, but a missing one is ignored silently.
    struct Case { const char* address; Args args; const char* reply; float p1; int program; bool bypassed; bool parseFailure; };
    const Case cases[] = {
        // Setting a parameter: the change comes back through the echo.
        { "/synth/SetParam",      { i32 (1), f32 (0.5f) },  "/synth/SetParam 1 0.50", 0.5f, 0, false, false },
        { "/synth/GetParam",      { i32 (1) },              "/synth/GetParam 1 0.50", 0.5f, 0, false, false },
        { "/synth/GetParamCount", { str ("any") },          "/synth/GetParamCount 3", 0.5f, 0, false, false },
        // Outside the block's parameters: nothing set, 0 answered.
        { "/synth/SetParam",      { i32 (-1), f32 (0.9f) }, "",                       0.5f, 0, false, false },
        { "/synth/SetParam",      { i32 (3), f32 (0.9f) },  "",                       0.5f, 0, false, false },
        { "/synth/GetParam",      { i32 (-1) },             "/synth/GetParam -1 0.00", 0.5f, 0, false, false },
        { "/synth/GetParam",      { i32 (3) },              "/synth/GetParam 3 0.00", 0.5f, 0, false, false },
        // Kinds and counts.
        { "/synth/SetParam",      { f32 (1.0f), i32 (1) },  "",                       0.5f, 0, false, true },
        { "/synth/SetParam",      { i32 (1) },              "",                       0.5f, 0, false, false },
        { "/synth/GetParam",      { f32 (1.0f) },           "",                       0.5f, 0, false, true },
        // Presets: only the block's programs.
        { "/synth/SetPreset",     { i32 (2) },              "",                       0.5f, 2, false, false },
        { "/synth/SetPreset",     { i32 (4) },              "",                       0.5f, 2, false, false },
        { "/synth/SetPreset",     { i32 (-1) },             "",                       0.5f, 2, false, false },
        { "/synth/SetPreset",     { f32 (1.0f) },           "",                       0.5f, 2, false, true },
        // Bypass: any number above 0.
        { "/synth/Bypass",        { i32 (1) },              "",                       0.5f, 2, true,  false },
        { "/synth/Bypass",        { f32 (0.0f) },           "",                       0.5f, 2, false, false },
        { "/synth/Bypass",        { f32 (0.25f) },          "",                       0.5f, 2, true,  false },
        { "/synth/Bypass",        { str ("on") },           "",                       0.5f, 2, true,  true },
    };

    // Taken by reference so that the distance from the array's start gives the case number for the
    // failure text.
    for (auto& c : cases)
    {
        const auto out = dispatch (rack, c.address, c.args);
        const auto why = juce::String (c.address) + " (case " + juce::String ((int) (&c - cases)) + ")";
        // Empties the client after every case, so a late or extra reply is not counted for the
        // next one. No message at all gives an empty string.
        EXPECT_EQ (linesOf (client.receiveAll (150)).joinIntoString ("|"), c.reply) << why;
        EXPECT_FLOAT_EQ (block.value (1), c.p1) << why;
        EXPECT_EQ (block.program, c.program) << why;
        EXPECT_EQ (rack.isPluginBypassed (id), c.bypassed) << why;
        EXPECT_EQ (out, c.parseFailure ? "OSC parse exception caught\n" : "") << why;
    }
}

TEST_F (BlockCommands, HandlesFollowRenamesRemovalsAndThePrefix)
{
    RackSpace rack (env.context(), "Handles");
    auto* node = rack.addProcessorNode (std::make_unique<ParameterBlock>());
    auto& block = *dynamic_cast<ParameterBlock*> (node->getProcessor());
    const auto id = node->nodeID.uid;
    rack.blockNames().setNodeHandleName (id, "synth");
    rack.blockNames().setNodeOSCEnabled (id, "synth", true);

    // A handler taken before the rename (as the receive thread holds one) reaches nothing
    // once the handle has changed.
    auto held = rack.getOSCTable().handleRealtimeMessage ("/synth/SetParam");
    ASSERT_TRUE (held != nullptr);
    ASSERT_TRUE (rack.blockNames().setNodeHandleName (id, "lead"));
    EXPECT_FALSE (hasAnyCommand (rack, "/synth"));
    EXPECT_TRUE (hasAnyCommand (rack, "/lead"));
    juce::OSCMessage set ("/synth/SetParam", (juce::int32) 0, 0.75f);
    // Had the held handler still reached the block, parameter 0 would now be 0.75.
    held (set);
    EXPECT_FLOAT_EQ (block.value (0), 0.0f);

    dispatch (rack, "/lead/SetParam", { i32 (0), f32 (0.75f) });
    EXPECT_FLOAT_EQ (block.value (0), 0.75f);
    // A single line also shows that the held handler sent no echo, since nothing has been read
    // from the client since the start.
    EXPECT_EQ (linesOf (client.receiveAll (150)), juce::StringArray ({ "/lead/SetParam 0 0.75" }));

    // Removed: its commands go, and a handler still held finds no block.
    auto heldLead = rack.getOSCTable().handleRealtimeMessage ("/lead/SetParam");
    // The rackspace owned the processor, so `block` must not be used from here on.
    ASSERT_TRUE (rack.removePlugin (id, true));
    EXPECT_FALSE (hasAnyCommand (rack, "/lead"));
    heldLead (juce::OSCMessage ("/lead/SetParam", (juce::int32) 0, 0.5f));
    EXPECT_EQ (rack.getState().getCachedObjects().size(), 0);

    // A handle an OSC address cannot carry gets no commands.
    auto* second = rack.addProcessorNode (std::make_unique<ParameterBlock>());
    rack.blockNames().setNodeHandleName (second->nodeID.uid, "two words");
    rack.blockNames().setNodeOSCEnabled (second->nodeID.uid, rack.blockNames().getNodeHandleName (second->nodeID.uid), true);
    // Compares with the handler count of an untouched rackspace, made and destroyed inside the
    // lambda, so the test does not depend on how many handlers a rackspace registers for itself.
    EXPECT_EQ (rack.getOSCTable().getNumHandlers (OSCAddressHandler::Table::realtime) + rack.getOSCTable().getNumHandlers (OSCAddressHandler::Table::messageThread),
               [&] { RackSpace plain (env.context(), "Plain"); return plain.getOSCTable().getNumHandlers (OSCAddressHandler::Table::realtime)
                                                       + plain.getOSCTable().getNumHandlers (OSCAddressHandler::Table::messageThread); }());
}

TEST_F (BlockCommands, TheGlobalRackspaceAnswersBehindItsPrefixAndEchoesWithout)
{
    env.gig->recreateGlobalRackspace (-1);
    auto* global = env.gig->getGlobalRackspace();
    ASSERT_NE (global, nullptr);
    auto* node = global->addProcessorNode (std::make_unique<ParameterBlock>());
    const auto id = node->nodeID.uid;
    global->blockNames().setNodeHandleName (id, "fx");
    global->blockNames().setNodeOSCEnabled (id, "fx", true);

    // Handlers are registered under the prefixed address alone; the bare handle finds none.
    EXPECT_FALSE (hasAnyCommand (*global, "/fx"));
    dispatch (*global, "/GlobalRackspace/fx/SetParam", { i32 (2), f32 (0.25f) });
    dispatch (*global, "/GlobalRackspace/fx/GetParam", { i32 (2) });
    // The two answers differ in form: the echo of a change names the handle alone, while the reply
    // to GetParam repeats the address that was asked.
    EXPECT_EQ (linesOf (client.receiveAll (150)),
               juce::StringArray ({ "/fx/SetParam 2 0.25", "/GlobalRackspace/fx/GetParam 2 0.25" }));

    // A new handle takes the old addresses with it.
    global->blockNames().setNodeHandleName (id, "verb");
    EXPECT_FALSE (hasAnyCommand (*global, "/GlobalRackspace/fx"));
    EXPECT_TRUE (hasAnyCommand (*global, "/GlobalRackspace/verb"));
    // Deleted here, while the server still exists; the fixture's destructor removes the server
    // afterwards.
    env.gig->deleteGlobalRackspace();
}
