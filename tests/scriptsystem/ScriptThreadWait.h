// Waiting for the script callback thread without failing when a script stops there.
#pragma once

#include "script/vm/ScriptCallbackScheduler.h"
#include <memory>

namespace kvtest
{
/** Waits (at most the time given) until every job queued on the script thread so far
    has run; false after the time-out. */
inline bool waitForScriptThread (int timeoutMs = 3000)
{
    auto done = std::make_shared<juce::WaitableEvent>();
    scheduleScriptCallback ([done] { done->signal(); });
    return done->wait (timeoutMs);
}
} // namespace kvtest
