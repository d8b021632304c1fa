#pragma once

#include "JackLateCycles.h"
#include "KorvaneProcess.h"

#include <gtest/gtest.h>

#include <functional>

namespace kvtest
{

/** Sends (with send) until the condition holds, up to the one limit of the tests' waits.
    The JACK server drops what a client writes into a cycle it runs late (on a loaded
    machine), so the messages are sent again, only when the condition has not held for a
    few seconds and the server has reported a late cycle since they were sent: a message
    lost any other way fails the wait. */
inline bool sendAgainAfterLateCycles (const std::function<bool()>& send, const std::function<bool()>& condition)
{
    const JackLateCycles late;
    EXPECT_TRUE (late.isWatching()) << "no JACK client could watch the server's late cycles";

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) failureLimitMs;
    bool held = false;

    while (! held && juce::Time::getMillisecondCounter() < deadline)
    {
        const int lateBefore = late.get();
        EXPECT_TRUE (send());

        while (! (held = holdsWithin (condition, 3000)) && late.get() == lateBefore
                 && juce::Time::getMillisecondCounter() < deadline)
        {
        }
    }

    return held;
}

} // namespace kvtest
