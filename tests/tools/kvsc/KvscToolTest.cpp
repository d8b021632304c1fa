// The developer tool: the compile result record for each status, and a started
// script's log lines, through the tool's standard output.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include "TempFolder.h"
#include "TestPaths.h"
#include "OscDump.h"

namespace
{
// What one run of the tool leaves behind. The exit code stays -1 when the process could not be
// started, which no test here expects, so a tool that is absent fails the comparison.
struct ToolRun
{
    juce::String output;
    int exitCode = -1;
};

/** A temporary folder with one script in it. */
struct ScriptFile
{
    // folder is initialised from temp, which works because temp is declared before it: members are
    // built in the order of their declaration. The temporary folder lives as long as this object,
    // so the path is valid only while the ScriptFile is in scope.
    explicit ScriptFile (const juce::String& text)
        : folder (temp.get())
    {
        file = folder.getChildFile ("script.kvscript");
        file.replaceWithText (text);
    }

    // Tests run in parallel processes: each takes a folder of its own.
    kvtest::TempFolder temp;
    juce::File folder, file;
};

// Runs the tool to its end and blocks the test meanwhile. Only standard output is collected, so
// the texts the tests compare have to arrive there.
ToolRun runKvsc (const juce::StringArray& arguments)
{
    juce::StringArray command { juce::String (kvtest::toolsDir()) + "/kvsc" };
    command.addArray (arguments);

    juce::ChildProcess process;
    ToolRun run;

    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return run;

    // The output is read to its end before the wait. In the other order a tool that filled the
    // pipe would block on writing while the test waited for it to exit.
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (30000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

// Empty lines are dropped, so an index into the result counts the lines with text and not the
// lines as printed.
juce::StringArray linesOf (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);
    lines.removeEmptyStrings();
    return lines;
}
}

// An empty source is a result of its own: status 0 with exit code 0, and -1 for both line and
// column because there is no place to point at.
TEST (KvscTool, NothingToCompile)
{
    ScriptFile script ("");
    auto run = runKvsc ({ script.file.getFullPathName() });
    EXPECT_EQ (run.exitCode, 0);
    EXPECT_EQ (linesOf (run.output).joinIntoString ("|"),
               "status: 0|message: Nothing to compile, but the answer is still 42 :)|line: -1|column: -1");
}

// In the third line, "  a = b", two spaces put a in column 3, the equals sign in column 5 and b in
// column 7. Position and message both count from 1, and the record repeats them as separate
// fields.
TEST (KvscTool, CompileErrorGivesMessageLineAndColumn)
{
    ScriptFile script ("var a : Integer\nOn Activate\n  a = b\nEnd\n");
    auto run = runKvsc ({ "--owner", "rackspace", script.file.getFullPathName() });
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_EQ (linesOf (run.output).joinIntoString ("|"),
               "status: 1|message: Rackspace (Rackspace) - Semantic error in \"Main\": Line 3, Col 7: Identifier not declared: b"
               "|line: 3|column: 7");
}

// The text holds 3 * 1024 * 1024 = 3145728 comment characters against a limit of 2097152 bytes.
// The source is valid otherwise, so a status of 1 can come from the size alone, and the -1
// positions show that no place in the script is blamed.
TEST (KvscTool, AScriptPastTheSizeLimitIsRefusedBeforeItIsParsed)
{
    // 3 MB: a declaration and a comment, which the tool would otherwise compile.
    ScriptFile script ("var a : Integer\n// " + juce::String::repeatedString ("c", 3 * 1024 * 1024) + "\n");
    auto run = runKvsc ({ script.file.getFullPathName() });
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_EQ (linesOf (run.output).joinIntoString ("|"),
               "status: 1|message: Gig (GigScript) - The script is too large (its text, with its includes, may take at most 2097152 bytes)"
               "|line: -1|column: -1");
}

// The same file is compiled twice and only the owner differs, so the second result can come from
// nothing but the owner.
TEST (KvscTool, OwnerDecidesWhatCompiles)
{
    ScriptFile script ("On Song(a : Integer, b : Integer) End\n");
    EXPECT_EQ (runKvsc ({ script.file.getFullPathName() }).exitCode, 0) << "gig script by default";

    auto song = runKvsc ({ "--owner", "song", script.file.getFullPathName() });
    EXPECT_EQ (song.exitCode, 1);
    EXPECT_TRUE (song.output.contains ("Allowed in gig script only. ")) << song.output;
}

TEST (KvscTool, CompiledScriptIsStartedAndItsLogPrinted)
{
    ScriptFile script ("var greeting : String = \"hello\"\n"
                       "Initialization\n  Print(greeting + \" from the gig\")\nEnd\n"
                       "Initialization\n  Print(\"second \" + (6 * 7))\nEnd\n");
    auto run = runKvsc ({ "--run-ms", "50", script.file.getFullPathName() });
    EXPECT_EQ (run.exitCode, 0);

    auto lines = linesOf (run.output);
    // Fatal on purpose, as the checks below index up to lines[5]. The first four lines are the
    // result record (status, message, line, column), so the script's own log begins at index 4.
    ASSERT_GE (lines.size(), 6) << run.output;
    EXPECT_EQ (lines[0], "status: 2");
    EXPECT_TRUE (lines[1].endsWith (": Compilation successful.")) << lines[1];
    EXPECT_EQ (lines[4], "hello from the gig");
    // The two Initialization blocks log in source order, and the number 6 * 7 is joined to the
    // text as "42".
    EXPECT_EQ (lines[5], "second 42");
}

// Index 5 is outside an array of two elements. The exit code is still 0, because it reports the
// compilation; the run-time error shows in the output only.
TEST (KvscTool, ARunTimeErrorInInitializationEndsTheRunAtOnce)
{
    // The error stops the script and the tool with it: it does not wait out the ten
    // seconds it gives an initialisation that is still running.
    ScriptFile script ("var a : Integer Array = [1, 2]\nvar k : Integer = 5\n"
                       "Initialization\n  Print(\"element \" + a[k])\nEnd\n");
    const auto start = juce::Time::getMillisecondCounterHiRes();
    auto run = runKvsc ({ script.file.getFullPathName() });
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;

    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("Array index out of bounds")) << run.output;
    // The bound of 8 seconds lies below the ten-second wait, with room for a slow machine to start
    // the tool.
    EXPECT_LT (seconds, 8.0) << "the tool waited for an initialisation that had already ended";
}

// Code 2 is kept apart from the 1 of a script that fails to compile: here no arguments, an unknown
// owner and a file that does not exist.
TEST (KvscTool, UsageErrors)
{
    EXPECT_EQ (runKvsc ({}).exitCode, 2);
    EXPECT_EQ (runKvsc ({ "--owner", "nobody", "x.kvscript" }).exitCode, 2);
    EXPECT_EQ (runKvsc ({ "/nonexistent/file.kvscript" }).exitCode, 2);
}

/** kvsc running a script with OSC on a free port of its choice. */
struct ListeningKvsc
{
    // Returns once the tool has printed its port, or when it cannot start or its output ends
    // first. In the latter cases port stays 0, so a test has to assert that it is above 0 before
    // it sends anything.
    explicit ListeningKvsc (const juce::String& source) : script (source)
    {
        if (! process.start (juce::StringArray { juce::String (kvtest::toolsDir()) + "/kvsc", "--osc-port", "0", "--run-ms", "3000",
                                                 script.file.getFullPathName() },
                             juce::ChildProcess::wantStdOut))
            return;

        // Reads the tool's output up to the line that gives the port it listens on.
        while (port == 0)
        {
            // One byte is asked for at a time, so that reading stops right after the port line. A
            // larger request could wait for output that comes only after the test has sent its
            // message.
            char c = 0;

            if (process.readProcessOutput (&c, 1) != 1)
                break;

            // The cast through unsigned char keeps bytes above 127 from turning into negative
            // values. Each byte becomes one character, which is enough to recognise the port line.
            output += juce::String::charToString ((juce::juce_wchar) (unsigned char) c);

            // Checked at each line end only, so that the number is complete. With output ending in
            // "osc port: 9000\n", trimEnd removes the line break, the text after the last
            // remaining break is "osc port: 9000", and getIntValue gives 9000.
            if (c == '\n' && output.trimEnd().fromLastOccurrenceOf ("\n", false, false).startsWith ("osc port: "))
                port = output.trimEnd().fromLastOccurrenceOf ("osc port: ", false, false).getIntValue();
        }
    }

    /** The rest of the output once the tool has ended. */
    juce::String finish()
    {
        // Appends to what the constructor has consumed, so the result is the whole output from the
        // status line on.
        output += process.readAllProcessOutput();
        process.waitForProcessToFinish (30000);
        return output;
    }

    ScriptFile script;
    juce::ChildProcess process;
    juce::String output;
    int port = 0;
};

// Sends one message with the oscsend program, which has to be on the search path, and returns when
// that has ended. A failed ASSERT leaves this helper only; the calling test goes on.
void oscsend (int port, const juce::StringArray& addressTypesAndValues)
{
    juce::StringArray command { "oscsend", "127.0.0.1", juce::String (port) };
    command.addArray (addressTypesAndValues);
    juce::ChildProcess process;
    ASSERT_TRUE (process.start (command));
    EXPECT_TRUE (process.waitForProcessToFinish (10000));
    EXPECT_EQ (process.getExitCode(), 0u);
}

// The index counts the addresses after Matching from 0, so "/kv/second" has to arrive as 1. The
// check for "matched 0" rules out a callback for the other address.
TEST (KvscTool, OscCallbackReceivesARealDatagramWithTheMatchingAddressIndex)
{
    ListeningKvsc kvsc ("On OSCMessageReceived(index : Integer, m : OSCMessage) Matching \"/kv/first\", \"/kv/second\"\n"
                        "  Print(\"matched \" + index)\n"
                        "End\n");
    ASSERT_GT (kvsc.port, 0) << kvsc.output;

    oscsend (kvsc.port, { "/kv/second", "i", "42" });

    const auto output = kvsc.finish();
    EXPECT_EQ (kvsc.process.getExitCode(), 0u);

    auto lines = linesOf (output);
    EXPECT_EQ (lines[0], "status: 2") << output;
    EXPECT_TRUE (lines.contains ("matched 1")) << output;
    EXPECT_FALSE (lines.contains ("matched 0")) << output;
}

// The valid message goes last: its log line proves that the tool still listens after the three bad
// datagrams. The absence of "matched 0" proves that neither bad one sent to "/kv/first" reached
// the callback.
TEST (KvscTool, AMalformedDatagramIsDroppedAndTheNextOneStillHandled)
{
    ListeningKvsc kvsc ("On OSCMessageReceived(index : Integer, m : OSCMessage) Matching \"/kv/first\", \"/kv/second\"\n"
                        "  Print(\"matched \" + index + \" \" + OSC_GetArgAsString(m, 0))\n"
                        "End\n");
    ASSERT_GT (kvsc.port, 0) << kvsc.output;

    // An address with two bytes no UTF-8 has, then a string argument of an overlong
    // form and one of a surrogate, each at an address the script listens to.
    const std::vector<std::vector<unsigned char>> datagrams {
        { '/', 'E', 'Q', '4', '/', 'S', 'e', 't', 'P', 0xaf, 'r', 'a', 'm', 0xf1, 0, 0, ',', 'f', 0, 0, 0x3f, 0, 0, 0 },
        { '/', 'k', 'v', '/', 'f', 'i', 'r', 's', 't', 0, 0, 0, ',', 's', 0, 0, 'a', 0xc0, 0xaf, 0 },
        { '/', 'k', 'v', '/', 'f', 'i', 'r', 's', 't', 0, 0, 0, ',', 's', 0, 0, 0xed, 0xa0, 0x80, 0 },
    };
    juce::DatagramSocket socket (false);
    // The whole datagram has to leave, or the test would pass without having shown the tool the
    // malformed input.
    for (auto& d : datagrams)
        ASSERT_EQ (socket.write ("127.0.0.1", kvsc.port, d.data(), (int) d.size()), (int) d.size());

    oscsend (kvsc.port, { "/kv/second", "s", "still here" });

    const auto output = kvsc.finish();
    EXPECT_EQ (kvsc.process.getExitCode(), 0u) << output;
    auto lines = linesOf (output);
    EXPECT_TRUE (lines.contains ("matched 1 still here")) << output;
    EXPECT_FALSE (output.contains ("matched 0")) << output;
}

// Round(2.5) gives 3, the upper case of x is X and 255 is ff in hexadecimal, hence "3Xff". The
// second script uses ExternalWidget, which compiles for a rackspace and fails for a song.
TEST (KvscTool, OwnersCompileWithTheirRealPreludes)
{
    ScriptFile script ("Initialization\n  Print(IntToString(Round(2.5)) + ToUppercase(\"x\") + IntToHexString(255))\nEnd\n");
    auto gig = runKvsc ({ script.file.getFullPathName() });
    EXPECT_EQ (gig.exitCode, 0) << gig.output;
    EXPECT_TRUE (linesOf (gig.output).contains ("3Xff")) << gig.output;

    ScriptFile rackspaceOnly ("var e : ExternalWidget\nInitialization\n  Print(BoolToString(BindExternalWidget(e, \"w\", \"r\")))\nEnd\n");
    EXPECT_EQ (runKvsc ({ "--owner", "rackspace", rackspaceOnly.file.getFullPathName() }).exitCode, 0);
    EXPECT_EQ (runKvsc ({ "--owner", "song", rackspaceOnly.file.getFullPathName() }).exitCode, 1);
}

TEST (KvscTool, HostileScriptsEndWithAnErrorNotACrashOrAHang)
{
    auto repeated = [] (const char* text, int times) { return juce::String::repeatedString (text, times); };

    // One script with the arguments placed before its path, the exit code, and a text the output
    // must contain. orOutputPart is null unless a case accepts a second ending.
    struct Case
    {
        const char* name;
        juce::String source;
        juce::StringArray arguments;
        int exitCode;
        const char* outputPart;
        const char* orOutputPart = nullptr;   // an equally sound end on a slower machine
    };

    // Nesting and length are compile errors with code 1, while the last two cases compile and are
    // stopped at run time, so their code is 0. In the first case " x = " puts the first
    // parenthesis in column 6, so column 206 is the 201st. The doubled string would reach 2 * 2^40
    // characters if nothing stopped it.
    const Case cases[] = {
        { "50,000 nested parentheses", "var x : Integer\nInitialization\n x = " + repeated ("(", 50000) + "1" + repeated (")", 50000) + "\nEnd\n",
          {}, 1, "Line 3, Col 206: Expression nested too deeply" },
        { "10,000 nested calls", "var x : Integer\nInitialization\n x = " + repeated ("Abs(", 10000) + "1" + repeated (")", 10000) + "\nEnd\n",
          {}, 1, "Expression nested too deeply" },
        { "100,000 chained not", "var b : Boolean\nInitialization\n b = " + repeated ("not ", 100000) + "true\nEnd\n",
          {}, 1, "Expression nested too deeply" },
        { "500,000-term sum", "var x : Integer\nInitialization\n x = 1" + repeated (" + 1", 499999) + "\nEnd\n",
          {}, 1, "Expression too long" },
        { "10,000 nested If", "var x : Integer\nInitialization\n" + repeated ("If x == 0 Then\n", 10000) + repeated ("End\n", 10000) + "End\n",
          {}, 1, "Statements nested too deeply" },
        { "an endless loop in Initialization", "var x : Integer\nInitialization\n While true Do x = x + 1 End\nEnd\n",
          { "--run-ms", "100" }, 0, "Script stopped while a callback was running" },
        { "a string doubled 40 times", "var s : String\nvar i : Integer\nInitialization\n s = \"ab\"\n"
                                       " For i = 0; i < 40; i = i + 1 Do s = s + s End\nEnd\n",
          // The memory limit ends it; on a machine too busy to build the last 256 MB strings
          // within the callback's 5 s the run-time watchdog ends it first, as soundly.
          { "--run-ms", "15000" }, 0, "Temporary values of this run passed the limit of 256 MB", "ran longer than 5000 ms" },
    };

    for (auto& c : cases)
    {
        // Names the case in a failure message, since the cases share the same checks. The output
        // is cut to 2000 characters there, as a run can print a great deal.
        SCOPED_TRACE (c.name);
        ScriptFile script (c.source);
        auto arguments = c.arguments;
        arguments.add (script.file.getFullPathName());

        auto run = runKvsc (arguments);
        EXPECT_EQ (run.exitCode, c.exitCode) << run.output.substring (0, 2000);
        EXPECT_TRUE (run.output.contains (c.outputPart) || (c.orOutputPart != nullptr && run.output.contains (c.orOutputPart)))
            << run.output.substring (0, 2000);
    }
}

TEST (KvscTool, AScriptsOSCMessageReachesAListenerAsInTheApplication)
{
    // The performer's options switch OSC on, as the application would read them.
    kvtest::OscDump listener;
    // The listening port in the settings is one above the listener's, so the tool does not ask for
    // the port that the listener already holds.
    kvtest::TempFolder config;
    config.get().getChildFile ("Korvane").createDirectory();
    config.get().getChildFile ("Korvane/Korvane.settings")
        .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>"
                          "<VALUE name=\"OSCEnabled\" val=\"1\"/>"
                          "<VALUE name=\"OSCRackspaceListeningPort\" val=\"" + juce::String (listener.getPort() + 1) + "\"/>"
                          "</PROPERTIES>\n");
    // The variable is set in the test's own process because a child started by runKvsc inherits
    // its environment. It must therefore be set before the run, and it is cleared right after it.
    setenv ("XDG_CONFIG_HOME", config.get().getFullPathName().toRawUTF8(), 1);

    ScriptFile script ("Initialization\n"
                       "    SendOSCMessage {/kvsc/hello, 7, \"there\"} To \"127.0.0.1\" : " + juce::String (listener.getPort()) + "\n"
                       "End\n");

    auto run = runKvsc ({ "--run-ms", "500", script.file.getFullPathName() });
    unsetenv ("XDG_CONFIG_HOME");
    EXPECT_EQ (run.exitCode, 0) << run.output;
    // "is" is the type list of the message: i for the integer 7 and s for the string.
    EXPECT_EQ (listener.nextMessages().joinIntoString ("|"), "/kvsc/hello is 7 \"there\"");
}
