#pragma once

#include <functional>

namespace kvtest
{

/** Runs every test of the executable the way each Korvane test binary does: HOME and
    the XDG folders point at a fresh temporary folder (removed at exit), so that no
    test reads or writes the real user's options, documents or logs; a closed peer is
    a failed write rather than a signal; JUCE runs with the main thread as its message
    thread. prepare runs once before the tests (the binary's own set-up). Returns the
    tests' result. */
int runTests (int argc, char** argv, const std::function<void()>& prepare = {});

} // namespace kvtest
