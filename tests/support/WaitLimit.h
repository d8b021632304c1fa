#pragma once

namespace kvtest
{

/**
    The one limit of every wait of the tests on something the program, a peer or the
    machine is to do: an OSC answer, a log line, a window, a file, a JACK port. A test
    waits on the condition it needs; the limit is there only so that a failing test ends
    with what it saw instead of hanging, and a passing test never comes near it however
    busy the machine is. Each test executable's ctest timeout (300 s) leaves room for two
    such waits to run out before ctest ends the test.

    A wait of a fixed length is right only where a test asserts that something does NOT
    happen (nothing sent, no window): it names its own short time there.
*/
constexpr int failureLimitMs = 120000;

} // namespace kvtest
