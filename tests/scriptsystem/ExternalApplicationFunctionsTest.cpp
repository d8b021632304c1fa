// Starting and stopping another program from a script: its arguments arrive unchanged
// (no shell reads them), EA_Stop ends it, and a program that cannot start leaves the
// script running.
#include "ScriptOwnerHarness.h"
#include "scriptsystem/SystemFunctionFamilies.h"

#include "MessagePump.h"
#include "ScriptThreadWait.h"
#include "../../engine/RackSpaceScriptFixture.h"
#include "script/vm/ScriptCallbackScheduler.h"
#include "TempFolder.h"

using namespace kvtest;

namespace
{
/** A program that writes its arguments, one a line, then waits to be stopped. */
juce::File writeArgumentRecorder (const juce::File& folder)
{
    auto program = folder.getChildFile ("record-args");
    program.replaceWithText ("#!/bin/sh\n"
                             "out=\"$(dirname \"$0\")/args.txt\"\n"
                             "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.part\"\n"
                             "echo $$ > \"$(dirname \"$0\")/pid.txt\"\n"
                             "mv \"$out.part\" \"$out\"\n"
                             "exec sleep 30\n", false, false, "\n");
    program.setExecutePermission (true);
    return program;
}

bool processIsAlive (int pid)
{
    // A stopped child that nobody reaped yet counts as ended.
    const auto status = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
    return status.isNotEmpty() && ! status.fromLastOccurrenceOf (")", false, false).trim().startsWithChar ('Z');
}

juce::String quoted (const juce::String& text)   { return "\"" + text + "\""; }

/** Runs the body as the gig script's initialization with an ExternalApplication object. */
juce::String runWithApplication (const juce::String& body)
{
    return runInGigScript (body, "var ea : ExternalApplication\n");
}
} // namespace

TEST (ExternalApplicationFunctions, ArgumentsArriveUnchangedAndStopEndsTheProgram)
{
    TempFolder folder;
    const auto program = writeArgumentRecorder (folder.get());
    const auto marker = folder.get().getChildFile ("shell-ran");
    const juce::StringArray arguments { "two words", "$(touch " + marker.getFullPathName() + ")",
                                        "; touch " + marker.getFullPathName(), "'quoted' * `x`", "" };

    juce::String body = "EA_SetProgramName(ea, " + quoted (program.getFullPathName()) + ")\n";
    for (auto& a : arguments)
        body << "EA_AddArgument(ea, " << quoted (a) << ")\n";

    // Started, waited for, stopped: all in one run, so the object is the same.
    body << "EA_Start(ea)\n"
         << "Sleep(1500)\n"
         << "EA_Stop(ea)\n"
         << "Print(\"stopped\")\n";

    EXPECT_TRUE (runWithApplication (body).contains ("stopped"));

    const auto argsFile = folder.get().getChildFile ("args.txt");
    ASSERT_TRUE (argsFile.existsAsFile());
    auto received = juce::StringArray::fromLines (argsFile.loadFileAsString());
    received.removeRange (arguments.size(), received.size());
    EXPECT_EQ (received, arguments);
    EXPECT_FALSE (marker.exists()) << "no shell read the arguments";

    const auto pid = folder.get().getChildFile ("pid.txt").loadFileAsString().getIntValue();
    ASSERT_GT (pid, 0);
    EXPECT_TRUE (pumpUntil ([pid] { return ! processIsAlive (pid); })) << "EA_Stop ends the program";
}

TEST (ExternalApplicationFunctions, AProgramThatCannotStartLeavesTheScriptRunningAndReportsNothingToIt)
{
    TempFolder folder;
    const auto missing = folder.get().getChildFile ("no-such-program").getFullPathName();
    const auto plainFile = folder.get().getChildFile ("not-executable");
    plainFile.replaceWithText ("data");

    // The script goes on after the failed start, and what it can still start starts.
    const auto program = writeArgumentRecorder (folder.get());

    for (auto& name : { missing, plainFile.getFullPathName(), juce::String ("kv-no-such-program-on-path") })
    {
        const auto out = runWithApplication ("EA_SetProgramName(ea, " + quoted (name) + ")\nEA_Start(ea)\nPrint(\"reached\")\n"
                                             "EA_SetProgramName(ea, " + quoted (program.getFullPathName()) + ")\n"
                                             "EA_AddArgument(ea, " + quoted (name) + ")\nEA_Start(ea)\nSleep(1500)\nEA_Stop(ea)");
        EXPECT_EQ (out, "reached") << "no error, no log line, for " << name;
        EXPECT_TRUE (pumpUntil ([&] { return folder.get().getChildFile ("args.txt").loadFileAsString().trim() == name; }))
            << "the next start after the failed one ran, for " << name;
        folder.get().getChildFile ("args.txt").deleteFile();
    }

    // Nothing to start and nothing started: no error.
    EXPECT_EQ (runWithApplication ("EA_Start(ea)\nEA_Stop(ea)\nEA_AddArgument(ea, \"x\")\nEA_ClearAllArgs(ea)\nEA_Start(ea)\nPrint(\"fine\")"), "fine");

    // A program on PATH is found by name, its first argument taken from the list.
    EXPECT_TRUE (ExternalProgramLookup::findExecutable ("sh").endsWith ("/sh"));
    EXPECT_EQ (ExternalProgramLookup::findExecutable (""), "");
}
