#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <sys/types.h>

/**
    Starts helper processes with an argument array, never through a shell, so that no
    file name or instance name can change what is run.

    Threads: any.
*/
struct ProcessLauncher
{
    /** Starts the program (args[0], looked up in PATH when it has no slash) in a session
        of its own and does not wait for it; the child inherits standard output and
        error. False (with a reason) when it could not be started. */
    static bool launchDetached (const juce::StringArray& args, juce::String* error = nullptr);

    /** The same, and when the program ends, onExit is called on a thread of its own
        with its exit code (-1 when it did not exit normally). */
    static bool launchDetached (const juce::StringArray& args, juce::String* error,
                                std::function<void (int exitCode)> onExit);

    /** Starts the program as launchDetached does (its own session, no signal blocked,
        default handlers), with the descriptor given as its standard input and output
        (-1: both inherited) and no other descriptor of ours but standard error. The
        caller collects its exit status. Returns its process id, or -1 (with a reason). */
    static pid_t spawnInOwnSession (const juce::StringArray& args, int standardStreams, juce::String* error = nullptr);

    /** What run() saw. */
    struct Result
    {
        bool started = false;    ///< the program could be started
        bool timedOut = false;   ///< it was killed at the time limit
        int exitCode = -1;       ///< its exit code, -1 when it did not exit normally
        juce::String output;     ///< what it wrote to standard output and standard error
    };

    /** Runs the program, collecting its output, and kills it once the time limit has
        passed. Output beyond maxOutputBytes is dropped. */
    static Result run (const juce::StringArray& args, int timeoutMs, size_t maxOutputBytes = 1 << 20);
};
