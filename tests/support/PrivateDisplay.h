#pragma once

#include <string>

namespace kvtest
{

/**
    An X server of the test process's own (Xvfb), for tests that press keys, hold
    modifiers and move the pointer through the X server. On the display that every
    test of a run shares, a key held by one test is seen by every other: a gig load
    that finds Shift down asks whether to stop loading, so a neighbouring test's
    held Shift would cancel it.

    DISPLAY points at the private server for the lifetime of this object; the server
    goes when the object goes, or with the test process however it ends.
*/
class PrivateDisplay
{
public:
    PrivateDisplay();
    ~PrivateDisplay();

    /** True when the server started and DISPLAY names it. */
    bool isRunning() const noexcept   { return pid > 0; }

    /** Why the server could not start, when it did not. */
    const std::string& getError() const noexcept   { return error; }

private:
    int pid = -1;
    std::string previousDisplay, error;
    bool hadPreviousDisplay = false;

    PrivateDisplay (const PrivateDisplay&) = delete;
    PrivateDisplay& operator= (const PrivateDisplay&) = delete;
};

} // namespace kvtest
