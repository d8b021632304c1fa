#pragma once

#include <juce_core/juce_core.h>

#include <deque>
#include <functional>
#include <map>
#include <mutex>

class EngineContext;

/**
    The one process-wide table of marker action kinds, keyed by display name, with the
    "ActionScheduler" thread that executes queued actions one at a time in the order
    they were queued.

    A queued action is a copy (BufferedAction): the kind's execute function, the
    action's values and the engine of the block that fired it. Queuing copies under
    the queue's mutex and wakes the thread; it never waits for an execution. An action
    that throws is logged and the thread goes on with the next one.

    The Globals initialisation creates the registry after the script callback thread
    and before the GigManager and deletes it in reverse order; tests create their own.
    While it exists it is the instance that MarkerAction::trigger finds.

    Threads: construct and destroy on the message thread; queue on any thread but the
    audio thread (the streaming player hands its fired markers to its worker thread);
    execute functions run on "ActionScheduler".
*/
class MarkerActionRegistry
{
public:
    using Values = std::map<juce::String, juce::var>;

    /** Performs an action with its values on "ActionScheduler"; the engine may be null. */
    using ExecuteFunction = std::function<void (EngineContext* context, Values& values)>;

    /** One queued action. */
    struct BufferedAction
    {
        juce::String actionName;
        ExecuteFunction execute;
        Values values;
        EngineContext* context = nullptr;
    };

    /** Creates the tables, starts the thread and registers the fourteen kinds. */
    MarkerActionRegistry();

    /** Stops the thread (an action in progress gets up to 1000 ms); queued actions are dropped. */
    ~MarkerActionRegistry();

    /** The registry while one exists, else null. Any thread. */
    static MarkerActionRegistry* findInstance() noexcept;

    /** The fourteen kinds in display-name order. */
    static const juce::StringArray& getKindNames();

    /** True for the display name of one of the fourteen kinds. */
    static bool isKnownKind (const juce::String& displayName);

    /** Sets (inserts or replaces) the execute function of a kind. */
    void registerKind (const juce::String& displayName, ExecuteFunction execute);

    /** Queues a copy of the action; false (and nothing queued) for a kind without an
        execute function. */
    bool queue (const juce::String& actionName, const Values& values, EngineContext* context);

    /** The number of actions waiting (not counting one being executed). */
    int getNumQueued() const;

    /** Waits until the queue is empty and no action runs; false after the time-out. */
    bool waitUntilIdle (int timeoutMs) const;

private:
    class ActionScheduler : public juce::Thread
    {
    public:
        explicit ActionScheduler (MarkerActionRegistry& owner) : juce::Thread ("ActionScheduler"), registry (owner) {}
        void run() override;

    private:
        MarkerActionRegistry& registry;
    };

    bool tryPop (BufferedAction& out);
    void executeOne (BufferedAction& action);

    std::map<juce::String, ExecuteFunction> executeFunctions;
    mutable std::mutex queueMutex;
    std::deque<BufferedAction> pending;
    std::atomic<bool> executing { false };
    ActionScheduler scheduler { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkerActionRegistry)
};
