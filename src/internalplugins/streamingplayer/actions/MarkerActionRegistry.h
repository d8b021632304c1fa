#pragma once

#include <juce_core/juce_core.h>

#include <deque>
#include <functional>
#include <map>
#include <mutex>

class EngineContext;
class TimelineActionContainer;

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

    /** Sets up a row of the action tool right after its controls were built. */
    using PrepareRowFunction = std::function<void (TimelineActionContainer* row)>;

    /** Shows an action's values in a row. */
    using LoadRowFunction = std::function<void (TimelineActionContainer* row, const Values& values)>;

    /** Reads a row's controls into an action's values. */
    using SaveRowFunction = std::function<void (TimelineActionContainer* row, Values& values)>;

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

    /** Sets (inserts or replaces) the editor row of a kind: its layout text and the
        functions that prepare, fill and read the row built from it. Message thread. */
    void registerRow (const juce::String& displayName, const juce::String& layout, PrepareRowFunction prepare,
                      LoadRowFunction load, SaveRowFunction save);

    /** The layout text and prepare function of a kind; false when it has no layout. */
    bool getKindLayout (const juce::String& displayName, juce::String& layout, PrepareRowFunction& prepare) const;

    /** The editor rows' tables, keyed by display name (walked in key order by the action
        tool). Changed on the message thread only. */
    std::map<juce::String, juce::String> layouts;
    std::map<juce::String, PrepareRowFunction> prepareFunctions;
    std::map<juce::String, LoadRowFunction> loadFunctions;
    std::map<juce::String, SaveRowFunction> saveFunctions;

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
