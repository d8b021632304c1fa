#pragma once

#include "WaitLimit.h"

#include <juce_events/juce_events.h>

namespace kvtest
{

/** Runs the message loop for the given time. Message thread (the test's main thread). */
inline void pump (int ms = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** Runs the message loop until the condition holds; false after the time-out (by
    default the one limit of the tests' waits: a shorter one is a bounded look). */
template <typename Condition>
bool pumpUntil (Condition&& condition, int timeoutMs = failureLimitMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        pump (5);
    }
    return true;
}

} // namespace kvtest
