/*
 * Keeps one process-wide set of script owner pointers behind a mutex and runs stop and recompile
 * passes over it. Each pass works on a copy from getAll, so the lock is free while scripts stop or
 * compile and owners may enter or leave meanwhile; recompileAll therefore asks isLive again for
 * each owner. recompileAllOnMessageThread posts that pass to the message thread and holds its
 * caller until it ends, while recompileWithLog handles a single owner.
 */
#include "scripthost/ScriptOwnerRegistry.h"
#include "base/StatusMessages.h"
#include "scripthost/KVScriptManager.h"
#include "scripthost/ScriptLogger.h"
#include "script/vm/ScriptCallbackScheduler.h"
#include "script/vm/ScriptRuntimeLog.h"

#include <juce_events/juce_events.h>
#include <mutex>
#include <set>

namespace
{
    struct LiveOwners
    {
        std::mutex lock;
        std::set<KVScriptManager*> owners;
    };

    LiveOwners& live()
    {
        // Built on first use, so an owner constructed during static initialisation can already
        // register.
        static LiveOwners l;
        return l;
    }
}

void ScriptOwnerRegistry::add (KVScriptManager& owner)
{
    auto& l = live();
    const std::lock_guard<std::mutex> guard (l.lock);
    l.owners.insert (&owner);
}

void ScriptOwnerRegistry::remove (KVScriptManager& owner)
{
    auto& l = live();
    const std::lock_guard<std::mutex> guard (l.lock);
    l.owners.erase (&owner);
}

std::vector<KVScriptManager*> ScriptOwnerRegistry::getAll()
{
    auto& l = live();
    const std::lock_guard<std::mutex> guard (l.lock);
    // The copy is complete before the guard unlocks; a caller looping over it may add or remove
    // owners without deadlocking on this non-recursive mutex.
    return { l.owners.begin(), l.owners.end() };
}

bool ScriptOwnerRegistry::isLive (const KVScriptManager* owner)
{
    auto& l = live();
    const std::lock_guard<std::mutex> guard (l.lock);
    // The pointer is only compared, never dereferenced, so the address of a destroyed owner may be
    // asked about.
    return l.owners.count (const_cast<KVScriptManager*> (owner)) > 0;
}

void ScriptOwnerRegistry::stopAll()
{
    auto* scheduler = ScriptCallbackScheduler::getInstance();

    for (auto* owner : getAll())
    {
        if (scheduler != nullptr)
            scheduler->stopScriptSync (*owner, true);
        else
            owner->resetVirtualMachine();
    }
}

void ScriptOwnerRegistry::recompileAll (const std::function<KVScriptManager*()>& findLast, bool forced)
{
    auto* last = findLast != nullptr ? findLast() : nullptr;
    const auto owners = getAll();

    if (! owners.empty())
    {
        if (! forced)
            showStatusInfo ("Recompiling scripts - open the log window for details ", false);

        juce::MessageManager::callAsync ([] { if (auto* logger = ScriptLogger::getCurrent()) logger->clearLog(); });
        ScriptRuntimeLog::postScriptLogLine ("Recompiling scripts", false);
    }

    for (auto* owner : owners)
    {
        // The set may change while scripts compile: only live owners are compiled.
        if (owner != last && owner->hasScript() && isLive (owner))
            recompileWithLog (*owner);
    }

    // The loop skipped this owner, so it compiles once and at the end: with A, B, C and B as last,
    // the order is A, C, B.
    if (last != nullptr && last->hasScript() && isLive (last))
        recompileWithLog (*last);
}

void ScriptOwnerRegistry::recompileAllOnMessageThread (std::function<KVScriptManager*()> findLast, bool forced)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr)
        return;

    struct State
    {
        std::atomic<bool> done { false };
        juce::WaitableEvent finished;
    };

    // Shared with the posted call, because a waiting caller may return while signal() is still
    // finishing on the message thread.
    auto state = std::make_shared<State>();

    juce::MessageManager::callAsync ([state, findLast = std::move (findLast), forced]
    {
        recompileAll (findLast, forced);
        state->done = true;
        state->finished.signal();
    });

    if (mm->isThisTheMessageThread())
    {
        // Blocking here would stop the thread that has to run the posted call, so messages are
        // dispatched in 50 ms slices instead.
        while (! state->done)
            mm->runDispatchLoopUntil (50);
    }
    else
    {
        // Waits on the event rather than polling.
        state->finished.wait (-1);
    }
}

void ScriptOwnerRegistry::recompileWithLog (KVScriptManager& owner)
{
    ScriptRuntimeLog::postScriptLogLine ("   Compiling " + owner.getScriptOwnerName(), false);

    // Taken before compiling, and given back only after a success and when it holds any bytes.
    const auto state = owner.captureStateForRecompile();
    KVScriptManager::CompileResult result;
    owner.compile (result, true);

    if (result.succeeded())
    {
        if (state.getSize() > 0)
            owner.restoreStateAfterRecompile (state);

        ScriptRuntimeLog::postScriptLogLine ("   Done ", false);
    }
    else
    {
        ScriptRuntimeLog::postScriptLogLine ("   " + result.message, true);
    }
}
