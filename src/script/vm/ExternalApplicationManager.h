#pragma once

#include "script/vm/KVSRTBaseObject.h"

/*
    The run-time object behind the script type "ExternalApplication": an outside
    program that a script starts and stops. The program and its arguments are handed
    to the operating system as an argument array, never through a shell, so no text
    of the script is ever interpreted as a command line.

    Used by the thread that runs the script. A started program may outlive the object.
*/
class ExternalApplicationManager : public KVSRTBaseObject
{
public:
    ExternalApplicationManager() = default;
    ~ExternalApplicationManager() override;

    /** Starts the program: programName followed by arguments, or, when programName is
        empty, the arguments alone (the first being the program). Every argument reaches
        the program as it is, empty ones included; a name without a separator is looked
        up on PATH. The program's output goes nowhere. A new start replaces the handle
        of a previous program without stopping it. False when nothing could be started. */
    bool start();

    /** Ends the started program forcibly; false when none was started. */
    bool stop();

    /** The command that start runs. */
    juce::StringArray getCommand() const;

    /** "Program: " + name + " " + the arguments joined with single blanks. */
    juce::String describe() const override;

    /** True while the started program runs (an ended one is collected). */
    bool isRunning();

    /** Waits until the started program has ended; false when it still runs after the
        time given. */
    bool waitForEnd (int timeoutMs);

    /** The started program's process id, or -1. */
    int getProcessId() const noexcept   { return processId; }

    juce::String programName;
    juce::StringArray arguments;

    KV_DECLARE_POOLED_ALLOCATION (ExternalApplicationManager)

private:
    int processId = -1;

    /** Collects the exit status of the last program when it has ended. */
    void reapIfEnded();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExternalApplicationManager)
};
