#pragma once

/**
    The web browser's child process. JUCE's web browser runs WebKitGTK in a process of
    its own: it starts the program's binary again with "--juce-gtkwebkitfork-child"
    and the two ends of its pipes. Every entry point of ours that can show a browser
    (the program and the test binaries) asks isBrowserChildProcess() first and then
    runs nothing of its own: runBrowserChildProcess() hands the process to JUCE's
    browser loop.

    JUCE ends a child that does not quit within a moment with SIGTERM and then waits
    until the child reports a normal exit; a child killed by the signal would keep the
    closing window waiting for ever. The child therefore ends normally on SIGTERM.

    Threads: call from main() before anything else.
*/
bool isBrowserChildProcess (int argc, const char* const* argv);

/** Runs JUCE's browser loop in this process; returns the process's exit code. */
int runBrowserChildProcess (int argc, const char** argv);
