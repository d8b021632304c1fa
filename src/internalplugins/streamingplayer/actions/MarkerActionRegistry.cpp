/*
 * Keeps the table of marker action kinds and runs queued actions on a thread of its own. queue
 * looks up the execute function, puts a copy of the action at the back of the list and wakes the
 * thread, which takes actions from the front and runs them one by one. The mutex guards only the
 * list, while an atomic flag tells waiters that an action is in progress. The tables have no lock
 * and are filled in the constructor before the thread starts.
 */
#include "internalplugins/streamingplayer/actions/MarkerActionRegistry.h"

#include "internalplugins/streamingplayer/actions/MarkerActionKinds.h"
#include "internalplugins/streamingplayer/editor/MarkerActionRows.h"
#include "base/LifecycleTrace.h"
#include "base/StatusMessages.h"

#include <atomic>
#include <thread>

namespace
{
// Atomic because lookups can come from other threads while a registry is being created or
// destroyed.
std::atomic<MarkerActionRegistry*> liveRegistry { nullptr };
} // namespace

// The order matters: the tables are filled before the thread starts and before the instance is
// published, so nobody who finds the registry sees half-filled tables.
MarkerActionRegistry::MarkerActionRegistry()
{
    LifecycleTrace::created ("MarkerActionRegistry");
    MarkerActionKinds::registerAll (*this);
    MarkerActionRows::registerAll (*this);
    scheduler.startThread();
    liveRegistry.store (this);
}

MarkerActionRegistry::~MarkerActionRegistry()
{
    auto* expected = this;
    // Clears the pointer only if it still names this registry. If another one was created since,
    // that one stays findable.
    liveRegistry.compare_exchange_strong (expected, nullptr);

    scheduler.signalThreadShouldExit();
    // Wakes the thread from its wait, so an idle one sees the exit flag at once.
    scheduler.notify();
    scheduler.stopThread (1000);

    {
        const std::lock_guard<std::mutex> lock (queueMutex);
        pending.clear();
    }

    executeFunctions.clear();
    LifecycleTrace::deleted ("MarkerActionRegistry");
}

MarkerActionRegistry* MarkerActionRegistry::findInstance() noexcept
{
    return liveRegistry.load();
}

const juce::StringArray& MarkerActionRegistry::getKindNames()
{
    static const juce::StringArray names { "Display Message", "Go to ChordPro Marker", "Metronome On/Off", "Playhead On/Off",
                                           "Previous or Next", "Send MIDI Message", "Send OSC Message", "Send Program Change",
                                           "Set Global BPM", "Set Global Transpose", "Set Widget Caption", "Set Widget Value",
                                           "Switch to Rackspace", "Switch to Song" };
    return names;
}

bool MarkerActionRegistry::isKnownKind (const juce::String& displayName)
{
    return getKindNames().contains (displayName);
}

void MarkerActionRegistry::registerKind (const juce::String& displayName, ExecuteFunction execute)
{
    // Not locked, and queue reads the same map, so kinds have to be registered before other
    // threads queue actions.
    executeFunctions[displayName] = std::move (execute);
}

bool MarkerActionRegistry::queue (const juce::String& actionName, const Values& values, EngineContext* context)
{
    // A name without a kind is skipped here rather than looked up with a throwing find.
    const auto found = executeFunctions.find (actionName);

    if (found == executeFunctions.end() || found->second == nullptr)
        return false;

    {
        const std::lock_guard<std::mutex> lock (queueMutex);
        // The values are copied, but the engine is only a pointer, so it has to stay alive until
        // the action has run.
        pending.push_back ({ actionName, found->second, values, context });
    }

    // Called after the lock is released, so the woken thread doesn't run into a mutex that is
    // still held.
    scheduler.notify();
    return true;
}

int MarkerActionRegistry::getNumQueued() const
{
    const std::lock_guard<std::mutex> lock (queueMutex);
    return (int) pending.size();
}

bool MarkerActionRegistry::waitUntilIdle (int timeoutMs) const
{
    // Polls about every millisecond. A time-out of 0 gives false even when idle, as the loop is
    // never entered.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        if (getNumQueued() == 0 && ! executing.load())
            return true;

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return false;
}

bool MarkerActionRegistry::tryPop (BufferedAction& out)
{
    const std::lock_guard<std::mutex> lock (queueMutex);

    if (pending.empty())
        return false;

    out = std::move (pending.front());
    pending.pop_front();
    // Set under the same lock as the removal. A waiter that finds the list empty therefore also
    // finds this flag set, and can't mistake the moment between taking and running an action for
    // idleness.
    executing.store (true);
    return true;
}

void MarkerActionRegistry::executeOne (BufferedAction& action)
{
    if (action.execute == nullptr)
        return;

    // One action's failure is reported and ends only that action.
    try
    {
        action.execute (action.context, action.values);
    }
    catch (const std::exception& e)
    {
        postScriptLogLine ("Marker action \"" + action.actionName + "\" failed: " + juce::String (e.what()), false);
    }
    catch (...)
    {
        postScriptLogLine ("Marker action \"" + action.actionName + "\" failed", false);
    }
}

void MarkerActionRegistry::ActionScheduler::run()
{
    // The exit flag is checked before each action, so a stop leaves the remaining ones unexecuted.
    while (! threadShouldExit())
    {
        BufferedAction action;

        if (registry.tryPop (action))
        {
            registry.executeOne (action);
            // Reached after a failed action too, because executeOne catches what the action
            // throws.
            registry.executing.store (false);
        }
        else
        {
            // Ends early when queue calls notify; otherwise the list is looked at again after 450
            // ms.
            wait (450);
        }
    }
}

void MarkerActionRegistry::registerRow (const juce::String& displayName, const juce::String& layout, PrepareRowFunction prepare,
                                        LoadRowFunction load, SaveRowFunction save)
{
    layouts[displayName] = layout;
    prepareFunctions[displayName] = std::move (prepare);
    loadFunctions[displayName] = std::move (load);
    saveFunctions[displayName] = std::move (save);
}

// The layout table alone decides whether a kind is found; on false, both outputs are left as they
// were. A kind without a prepare function yields an empty one, which the caller must test before
// calling.
bool MarkerActionRegistry::getKindLayout (const juce::String& displayName, juce::String& layout, PrepareRowFunction& prepare) const
{
    const auto found = layouts.find (displayName);

    if (found == layouts.end())
        return false;

    layout = found->second;
    const auto p = prepareFunctions.find (displayName);
    prepare = p != prepareFunctions.end() ? p->second : PrepareRowFunction();
    return true;
}
