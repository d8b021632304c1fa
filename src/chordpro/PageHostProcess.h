#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

/**
    The page host program (kvpagehost) run as a child process: one stream socket is
    its standard input and output, on which it takes command lines and writes its
    reports. Nothing here ever waits for the child: reports are read without blocking
    (the caller polls, e.g. from a timer), commands are sent without blocking, and
    stop() gives the child a short, fixed time to end before it is killed.

    Threads: the thread that owns it (the message thread).
*/
class PageHostProcess
{
public:
    PageHostProcess() = default;
    ~PageHostProcess();

    /** Starts the program with the arguments given (a path, never looked up in PATH).
        False with a reason when it could not be started. */
    bool start (const juce::File& program, const juce::StringArray& arguments, juce::String& error);

    /** True from start() until stop() or until the child closed its end. */
    bool isRunning() const noexcept   { return fd >= 0; }

    /** Sends one command line; false when the child is gone or its input is full. */
    bool send (const juce::String& line);

    /** Appends the complete lines the child has written since the last call, without
        waiting. Returns false once the child has closed its end (it ended). */
    bool readLines (juce::StringArray& lines);

    /** Ends the child: its input is closed, it (with its process group, where the web
        engine's processes are) is sent SIGTERM and given stopGraceMs to end, then
        what is left of the group is killed. Safe to call twice. */
    void stop();

    pid_t getPid() const noexcept   { return pid; }

    static constexpr int stopGraceMs = 150;
    static constexpr size_t maxLineBytes = 64 * 1024;

private:
    pid_t pid = -1;
    int fd = -1;
    std::string partial;

    void closeStream();

    JUCE_DECLARE_NON_COPYABLE (PageHostProcess)
};
