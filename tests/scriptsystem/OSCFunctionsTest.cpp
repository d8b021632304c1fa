// OSC functions: sends from a script through this process's OSC server to liblo's
// oscdump on loopback, the named targets, and reading and changing OSCMessage values.
#include "ScriptOwnerHarness.h"
#include "scriptsystem/SystemFunctionFamilies.h"
#include "base/OptionKeys.h"
#include "base/RuntimeFlags.h"
#include "TestEngineContext.h"
#include "osc/OSCServer.h"
#include "osc/OSCTargetManager.h"
#include "osc/WidgetOSCConnection.h"

#include "MessagePump.h"
#include "OscDump.h"

using namespace kvtest;

namespace
{
/** The OSC server with oscdump as its remote client, and a second oscdump as another
    destination. */
struct OSCFunctions : ::testing::Test
{
    kvtest::TestEngineContext engine;
    // Refers into engine, so it must be declared after it.
    juce::PropertySet& options = engine.options;
    OscDump client, other;

    OSCFunctions()
    {
        // While a test waits for oscdump, the message loop keeps running, so work posted to it is
        // not held up by the wait.
        client.wait = other.wait = [] (int ms) { pump (ms); };
        setEnabled (true);
    }

    // The server is a single instance for the process. It is deleted here while engine and its
    // options still exist, because members are destroyed after this body, and the next test starts
    // with a new server.
    ~OSCFunctions() override
    {
        OSCServer::deleteInstance();
        RuntimeFlags::oscEnabled = false;
    }

    // Writes the options and the runtime flag first and then has the server apply them, so it can
    // be called again in a test to switch OSC off and on.
    void setEnabled (bool on)
    {
        options.setValue (OptionKeys::OSCEnabled, on);
        options.setValue (OptionKeys::OSCRackspaceListeningPort, 0);
        options.setValue (OptionKeys::OSCRemoteClientIPAddress, "127.0.0.1");
        options.setValue (OptionKeys::OSCRemoteClientListeningPort, client.getPort());
        RuntimeFlags::oscEnabled = on;
        OSCServer::getInstance (engine.context())->applySettings();
    }

    juce::String run (const juce::String& body, const juce::String& declarations = {})
    {
        return printedBy (body, declarations);
    }
};
} // namespace

TEST_F (OSCFunctions, EachSendReachesItsDestinationWithItsTypes)
{
    const auto port = juce::String (other.getPort());
    // The functions without "Specific" send to the remote client from the options.
    // OSC_SendStringSpecific with an empty address and port -1 falls back to that client too. The
    // message m is sent twice, since sending does not clear its address or arguments.
    run ("OSC_SendDouble(\"/d\", 0.1)\n"
         "OSC_SendInteger(\"/i/\", -7)\n"
         "OSC_SendString(\"/s\", \"two words\")\n"
         "OSC_SendCommand(\"/c\")\n"
         "OSC_SendStringSpecific(\"/client\", \"x\", \"\", -1)\n"
         "OSC_SendDoubleSpecific(\"/o/d\", 2.5, \"127.0.0.1\", " + port + ")\n"
         "OSC_SendIntegerSpecific(\"/o/i\", 3, \"127.0.0.1\", " + port + ")\n"
         "OSC_SendCommandSpecific(\"/o/c\", \"127.0.0.1\", " + port + ")\n"
         "OSC_SetAddress(m, \"/built\")\n"
         "OSC_AppendIntArg(m, 1) OSC_AppendDoubleArg(m, 0.5) OSC_AppendStringArg(m, \"z\")\n"
         "OSC_Send(m)\n"
         "OSC_SendSpecific(m, \"127.0.0.1\", " + port + ")\n",
         "var m : OSCMessage\n");

    // A double goes out as a 32-bit float ("f"), never as a 64-bit double; a trailing
    // "/" is dropped from the address.
    EXPECT_EQ (client.nextMessages().joinIntoString ("|"), "/d f 0.100000|/i i -7|/s s \"two words\"|/c|/client s \"x\"|/built ifs 1 0.500000 \"z\"");
    // Besides the types, the joined text checks the order of arrival and that nothing else reached
    // this destination.
    EXPECT_EQ (other.nextMessages().joinIntoString ("|"), "/o/d f 2.500000|/o/i i 3|/o/c|/built ifs 1 0.500000 \"z\"");
}

TEST_F (OSCFunctions, NothingLeavesWhileOSCIsOffOrSuspended)
{
    setEnabled (false);
    run ("OSC_SendInteger(\"/off\", 1)");
    // Silence can be shown only by waiting, here for 600 ms.
    EXPECT_TRUE (client.nextMessages (600).isEmpty());

    setEnabled (true);
    // Suspending leaves the options and the flag as they are, so this case is separate from
    // switching OSC off.
    OSCServer::getInstance (engine.context())->setSuspended (true);
    run ("OSC_SendInteger(\"/suspended\", 2)");
    OSCServer::getInstance (engine.context())->setSuspended (false);
    run ("OSC_SendInteger(\"/on\", 3)");
    // The message sent while suspended is dropped rather than kept for later: after resuming, just
    // "/on" arrives.
    EXPECT_EQ (client.nextMessages(), (juce::StringArray { "/on i 3" }));
}

TEST_F (OSCFunctions, AnInvalidAddressIsReportedAndTheScriptGoesOn)
{
    ScriptLogCapture log;
    TestScriptOwner owner (ScriptOwnerKind::scriptlet);
    // The valid address on m comes first and causes no error; the script fails at the address
    // without a leading "/".
    const auto result = owner.compileSource ("var m : OSCMessage\n"
                                             "Initialization\n"
                                             " OSC_SetAddress(m, \"/kept\")\n"
                                             " OSC_SendCommand(\"no/slash\")\n"
                                             " Print(\"not reached\")\n"
                                             "End\n");
    // Compiling still counts as succeeded, because the bad address is met when Initialization
    // runs.
    ASSERT_EQ (result.status, CompileStatus::succeeded) << result.message;

    const auto lines = log.getLines().joinIntoString ("\n");
    EXPECT_TRUE (lines.contains (" Invalid OSC address found.")) << lines;
    // The bad address ends Initialization at that call, so the Print after it does not run. The
    // check below shows that scripting is not reported as disabled.
    EXPECT_FALSE (lines.contains ("not reached"));
    EXPECT_FALSE (lines.contains ("Scripting has been disabled")) << lines;
    EXPECT_TRUE (client.nextMessages (600).isEmpty());
}

TEST_F (OSCFunctions, TargetsAreFoundByTheirTrimmedName)
{
    OSCTargetManager targets;
    // Slot 1 stays empty, to show that the list of names skips it: the script sees two names, with
    // "Screen" at index 1.
    targets.setTarget (0, { "Lights", "10.0.0.5", 9000 });
    targets.setTarget (2, { "Screen", "10.0.0.6", 9100 });
    WidgetOSCConnection::getInstance().setTargets (&targets);

    const auto out = run ("names = OSC_GetTargetNames()\n"
                          "Print(IntToString(Size(names)) + \" \" + names[0] + \" \" + names[1])\n"
                          "Print(OSC_GetIPAddressFromTargetName(\"  Screen \") + \":\" + IntToString(OSC_GetPortNumberFromTargetName(\"Screen\")))\n"
                          "Print(\"[\" + OSC_GetIPAddressFromTargetName(\"screen\") + \"]\" + IntToString(OSC_GetPortNumberFromTargetName(\"\")))\n"
                          "Print(BoolToString(OSC_TargetNameExists(\" Lights\")) + BoolToString(OSC_TargetNameExists(\"\")))\n",
                          "var names : String Array\n");
    // The connection outlives this test and holds a pointer to the local targets, so it is cleared
    // before that object goes away.
    WidgetOSCConnection::getInstance().setTargets (nullptr);

    // Blanks around a name are ignored, but case counts: "screen" finds nothing and gives an empty
    // address. An unknown or empty name gives port -1, and an empty name does not exist as a
    // target.
    EXPECT_EQ (out, "2 Lights Screen|10.0.0.6:9100|[]-1|truefalse");
}

TEST_F (OSCFunctions, ArgumentsReadAsEachType)
{
    // The loop goes one past the last argument on purpose, to read an index that does not exist.
    // After OSC_ClearArgs, index -1 is tried as well.
    const auto out = run ("OSC_AppendDoubleArg(m, 2.5) OSC_AppendDoubleArg(m, -2.5) OSC_AppendStringArg(m, \" 42abc\")\n"
                          "OSC_AppendStringArg(m, \"abc\") OSC_AppendIntArg(m, -7) OSC_AppendDoubleArg(m, 0.1)\n"
                          "For i := 0; i < OSC_ArgCount(m) + 1; i := i + 1 Do\n"
                          "  Print(IntToString(OSC_GetArgAsInteger(m, i)) + \" \" + DoubleToString(OSC_GetArgAsDouble(m, i), 2) + \" [\" + OSC_GetArgAsString(m, i) + \"]\")\n"
                          "End\n"
                          "OSC_ClearArgs(m)\n"
                          "Print(IntToString(OSC_ArgCount(m)) + IntToString(OSC_GetArgAsInteger(m, -1)))\n",
                          "var m : OSCMessage\nvar i : Integer\n");

    // Doubles round to the nearest integer with halves going away from zero, so 2.5 gives 3 and
    // -2.5 gives -3. Strings are read up to the first character that is not part of a number: "
    // 42abc" gives 42 and "abc" gives 0. A missing argument gives -1, -1.00 and an empty string,
    // so -1 alone does not tell a missing argument from a real -1.
    EXPECT_EQ (out, "3 2.50 [2.5]|-3 -2.50 [-2.5]|42 42.00 [ 42abc]|0 0.00 [abc]|-7 -7.00 [-7]|0 0.10 [0.1]|-1 -1.00 []|0-1");

    // Types the script cannot append (a blob) read as the defaults.
    const juce::OSCArgument blob (juce::MemoryBlock (4, true));
    EXPECT_EQ (OSCArgumentReading::asInteger (blob), -1);
    EXPECT_EQ (OSCArgumentReading::asDouble (blob), -1.0);
    EXPECT_EQ (OSCArgumentReading::asString (blob), "");
    // A large float is written in the short exponent form, not as 10000000.
    EXPECT_EQ (OSCArgumentReading::asString (juce::OSCArgument (1.0e7f)), "1e+07");
}
