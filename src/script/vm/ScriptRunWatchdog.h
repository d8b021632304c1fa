#pragma once

#include "base/AsymmetricFence.h"

#include <juce_core/juce_core.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <thread>

class RuntimeEngine;

/**
    Bounds the script runs made on the threads attached to it: a thread of its own
    looks at the run in progress several times per limit (a run is timed from the first
    look that sees it, so the runs read no clock); a run older than the limit is
    asked to stop through its engine's stop request (the halt flag the interpreter
    already polls at every jump, call and return, so watching costs the interpreter
    nothing). The engine then refuses further runs until a program is loaded again,
    and the run reports itself as it ends (see RuntimeEngine).

    The threads that run scripts attach themselves: the script callback thread
    ("KVScriptRT") for as long as it runs, and the message thread while a compile
    runs a script's "$sysinit", "$timelineInit" or "$sysclean". A run on a thread that
    is not attached is not watched.

    The limit is process-wide, the same for start-up runs and callbacks
    (defaultLimitMs unless changed).

    Threads: the watched runs begin and end on the attached threads; the watchdog's
    thread makes the stop requests. A run's beginning and end take no lock: they
    publish the run's engine and start in atomics. The watchdog looks under the watch
    lock with its looking flag set, and a run that ends while the flag is set waits for
    the lock, so the engine looked at stays there; the stop request takes the engine's
    run gate inside it (the runs never hold the gate while they take the watch lock).
    The look pays the barrier between the look flag and the run's engine; a run's end
    pays none (AsymmetricFence).
*/
class ScriptRunWatchdog
{
public:
    /** Starts the watchdog's thread. */
    ScriptRunWatchdog();

    /** Ends the watchdog's thread. No thread may be attached any more. */
    ~ScriptRunWatchdog();

    /** The longest a watched run may take before it is stopped. Any thread. */
    static constexpr int defaultLimitMs = 5000;
    static int getLimitMs() noexcept;
    static void setLimitMs (int milliseconds) noexcept;

    /** The text that names a stopped run: "Script stopped: <what> ran longer than
        <limit> ms". */
    static juce::String describeStop (const juce::String& what);

    /** Attaches the calling thread to a watchdog while it exists (the previous one,
        if any, again afterwards). */
    class ThreadAttachment
    {
    public:
        explicit ThreadAttachment (ScriptRunWatchdog& watchdog) noexcept;
        ~ThreadAttachment();

    private:
        ScriptRunWatchdog* previous;

        JUCE_DECLARE_NON_COPYABLE (ThreadAttachment)
    };

    /**
        One run of an engine on the calling thread, watched from beginWatch to endWatch
        when the thread is attached to a watchdog (nothing otherwise). Runs nested on one
        thread count from the outermost one's start; the innermost is the one stopped
        first. Every beginWatch must be ended, on every path out of the run (an
        exception's too), with its own watch, innermost first; the calling thread must
        not hold the engine's run gate. Inline: every callback's run begins and ends one,
        and only this thread changes the run state (the watchdog reads it).
    */
    struct RunWatch
    {
        ScriptRunWatchdog* watchdog;    // null: the thread is not watched
        RuntimeEngine* outer;           // the run this one is nested in, if any
    };

    static RunWatch beginWatch (RuntimeEngine& engine) noexcept
    {
        auto* const watchdog = attached;
        return { watchdog, watchdog != nullptr ? watchdog->beginRun (engine) : nullptr };
    }

    /** True when the watchdog stopped this run. */
    static bool endWatch (const RunWatch& watch, RuntimeEngine& engine)
    {
        return watch.watchdog != nullptr && watch.watchdog->endRun (engine, watch.outer);
    }

    /** The runs this watchdog has stopped. Any thread. */
    int getNumStoppedRuns() const noexcept      { return numStopped.load(); }

private:
    using Clock = std::chrono::steady_clock;

    void watch();
    void waitForLook();

    // A run on the attached thread begins (giving the run it is nested in, if any) and
    // ends (true when this watchdog stopped it).
    RuntimeEngine* beginRun (RuntimeEngine& engine) noexcept
    {
        // The run's number comes before the engine, so a look that sees the engine sees
        // its number. (`stopped` is clear here: the end of the last outermost run
        // cleared it, and a look sets it only for a run still in progress.)
        if (depth++ == 0)
            runNumber.store (runNumber.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);

        auto* const outer = current.load (std::memory_order_relaxed);
        current.store (&engine, std::memory_order_release);
        return outer;
    }

    bool endRun (RuntimeEngine& engine, RuntimeEngine* outer)
    {
        // Before the look flag is read (the light half of a fence whose heavy half the
        // look has): a look that began before this store may hold the engine, one after
        // it does not see it.
        current.store (outer, std::memory_order_release);
        AsymmetricFence::light();

        if (inspecting.load (std::memory_order_acquire))
            waitForLook();

        // No look can mark a run any more once the outermost one has taken its engine away.
        auto* const stoppedEngine = stopped.load (std::memory_order_relaxed);

        if (--depth == 0 && stoppedEngine != nullptr)
            stopped.store (nullptr, std::memory_order_relaxed);

        return stoppedEngine == &engine;
    }

    // The watchdog the calling thread is attached to (constant-initialised: read
    // without a call).
    static inline thread_local ScriptRunWatchdog* attached = nullptr;

    std::mutex lock;
    std::condition_variable wake;
    bool exiting = false;

    // The runs on the attached thread: written by that thread, read by the look.
    std::atomic<RuntimeEngine*> current { nullptr };    // the innermost run's engine
    std::atomic<RuntimeEngine*> stopped { nullptr };    // the last engine stopped in this outermost run
    std::atomic<std::uint64_t> runNumber { 0 };         // outermost runs begun so far
    int depth = 0;                                      // the attached thread's only
    std::atomic<bool> inspecting { false };             // the watchdog is looking (under the lock)

    // The look's own (under the lock): the run it saw last and when it first saw it.
    std::uint64_t seenRun = 0;
    Clock::time_point seenAt;

    std::atomic<int> numStopped { 0 };
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (ScriptRunWatchdog)
};
