// Waiting for the script callback thread without failing when a script stops there.
#pragma once

#include "script/vm/ScriptCallbackScheduler.h"
#include <juce_events/juce_events.h>
#include <memory>

namespace kvtest
{
/** Waits (at most the time given) until every job queued on the script thread so far
    has run; false after the time-out. On the message thread the loop turns while a
    view switch posted by a script holds the jobs: the switch is made there. */
inline bool waitForScriptThread (int timeoutMs = 3000)
{
    auto done = std::make_shared<juce::WaitableEvent>();
    scheduleScriptCallback ([done] { done->signal(); });

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    const bool onMessageThread = mm != nullptr && mm->isThisTheMessageThread();
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);

    while (! done->wait (onMessageThread ? 5 : timeoutMs))
    {
        if (! onMessageThread || juce::Time::getMillisecondCounter() >= end)
            return false;

        if (auto* scheduler = ScriptCallbackScheduler::getInstance(); scheduler != nullptr && scheduler->getNumPostedChangeHolds() > 0)
            mm->runDispatchLoopUntil (5);
    }

    return true;
}
} // namespace kvtest
