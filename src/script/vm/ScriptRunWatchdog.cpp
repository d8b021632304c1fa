#include "script/vm/ScriptRunWatchdog.h"
#include "script/vm/RuntimeEngine.h"

namespace
{
    std::atomic<int> runLimitMs { ScriptRunWatchdog::defaultLimitMs };

    // The watchdog the calling thread is attached to.
    thread_local ScriptRunWatchdog* attachedWatchdog = nullptr;

    /** How often the watchdog looks: a twentieth of the limit, within 5 and 125 ms. A
        run's start is the first look that sees it (at most one look after it began),
        so a run is stopped at most a tenth late, and an idle watchdog wakes a few times
        a second only. */
    std::chrono::milliseconds lookInterval() noexcept
    {
        return std::chrono::milliseconds (juce::jlimit (5, 125, runLimitMs.load() / 20));
    }
}

int ScriptRunWatchdog::getLimitMs() noexcept                        { return runLimitMs.load(); }
void ScriptRunWatchdog::setLimitMs (int milliseconds) noexcept      { runLimitMs = juce::jmax (1, milliseconds); }

juce::String ScriptRunWatchdog::describeStop (const juce::String& what)
{
    return "Script stopped: " + what + " ran longer than " + juce::String (getLimitMs()) + " ms";
}

//==============================================================================
ScriptRunWatchdog::ScriptRunWatchdog()
{
    thread = std::thread ([this] { watch(); });
}

ScriptRunWatchdog::~ScriptRunWatchdog()
{
    {
        const std::lock_guard<std::mutex> l (lock);
        exiting = true;
    }

    wake.notify_all();
    thread.join();
}

void ScriptRunWatchdog::watch()
{
    juce::Thread::setCurrentThreadName ("KVScriptWatchdog");
    std::unique_lock<std::mutex> l (lock);

    while (! exiting)
    {
        wake.wait_for (l, lookInterval());

        if (exiting)
            continue;

        // While this looks, a run that ends waits for the lock (it sees the flag), so
        // the engine looked at is still there; a run that ended before the flag was
        // set is not seen (its end cleared `current` first).
        inspecting.store (true);
        auto* engine = current.load();
        const auto run = runNumber.load();

        // A run seen for the first time starts counting now: the runs themselves read
        // no clock.
        if (engine != nullptr && run != seenRun)
        {
            seenRun = run;
            seenAt = Clock::now();
        }
        else if (engine != nullptr && engine != stopped.load()
                  && Clock::now() - seenAt >= std::chrono::milliseconds (getLimitMs()))
        {
            // Marked before the stop request: the run that sees the request finds it.
            stopped.store (engine);
            engine->requestStop();
            ++numStopped;
        }

        inspecting.store (false);
    }
}

//==============================================================================
ScriptRunWatchdog::ThreadAttachment::ThreadAttachment (ScriptRunWatchdog& watchdog) noexcept
    : previous (attachedWatchdog)
{
    attachedWatchdog = &watchdog;
}

ScriptRunWatchdog::ThreadAttachment::~ThreadAttachment()
{
    attachedWatchdog = previous;
}

//==============================================================================
ScriptRunWatchdog::ScopedRunWatch::ScopedRunWatch (RuntimeEngine& e)
    : watchdog (attachedWatchdog), engine (e)
{
    if (watchdog == nullptr)
        return;

    // Only this thread changes the run state; the watchdog reads it. The run's number
    // comes before the engine, so a look that sees the engine sees its number.
    if (watchdog->depth++ == 0)
    {
        watchdog->runNumber.store (watchdog->runNumber.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        watchdog->stopped.store (nullptr, std::memory_order_relaxed);
    }

    outer = watchdog->current.load (std::memory_order_relaxed);
    watchdog->current.store (&engine, std::memory_order_release);
}

ScriptRunWatchdog::ScopedRunWatch::~ScopedRunWatch()
{
    end();
}

bool ScriptRunWatchdog::ScopedRunWatch::end()
{
    if (watchdog == nullptr || ended)
        return false;

    ended = true;
    watchdog->current.store (outer);

    // A look in progress may hold this engine: wait for it to end.
    if (watchdog->inspecting.load())
    {
        const std::lock_guard<std::mutex> l (watchdog->lock);
    }

    const bool wasStopped = watchdog->stopped.load() == &engine;

    if (--watchdog->depth == 0)
        watchdog->stopped.store (nullptr, std::memory_order_relaxed);

    return wasStopped;
}
