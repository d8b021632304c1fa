#pragma once

// What the rackspace script tests share: compiling a rackspace's script and waiting
// for the script thread.
#include "engine/RackSpace.h"
#include "script/vm/ScriptCallbackScheduler.h"

#include <gtest/gtest.h>

namespace kvtest
{

/** Waits until every job queued so far on the script thread has run. */
inline void drainScriptCallbacks()
{
    juce::WaitableEvent done;
    scheduleScriptCallback ([&done] { done.signal(); });
    EXPECT_TRUE (done.wait (5000));
}

/** Gives the rackspace the script and compiles it (forced). */
inline KVScriptManager::CompileResult compileRackspaceScript (RackSpace& r, const juce::String& source)
{
    r.getScriptOwner().setSource (source);
    KVScriptManager::CompileResult result;
    r.getScriptOwner().compile (result, true);
    return result;
}

} // namespace kvtest
