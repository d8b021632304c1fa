#pragma once

#include "script/vm/ScriptCallbackScheduler.h"
#include <juce_events/juce_events.h>
#include <functional>
#include <memory>

class FunctionGenerator;
class FGTimer;
class RuntimeEngine;

/*
    The generators of one script owner and the 20 ms tick that steps them: it owns the
    generators that the script creates (registered), knows which of them run, and owns
    the script's timer (FGTimer) when the script has a TimerTick callback.

    Every output becomes a job on the script callback thread. The tick holds the
    manager's lock while it steps, so a generator deleted by a concurrent clear (a
    script stopped on the callback thread) is never touched.

    Threads: the tick runs on the message thread; start, stop and the settings come
    from the script's thread; clear from either. Everything shared is guarded by the
    manager's recursive lock.
*/
class FunctionGeneratorManager
{
public:
    /** The generators of the script that runs in the engine (may be null: generators
        without callbacks). */
    explicit FunctionGeneratorManager (RuntimeEngine* engine = nullptr);
    virtual ~FunctionGeneratorManager();

    /** Takes ownership of a generator the script created: sets its name, its manager
        and its engine (the manager's). */
    void registerGenerator (std::unique_ptr<FunctionGenerator> generator, const juce::String& name);

    /** Binds every registered generator to its callbacks (name + "_timePassing",
        name + "_timePassed") and creates or deletes the timer generator depending on
        whether the script has "$timertick". Called when the script has started. */
    void resolveCallbackAddresses();

    /** Steps every running generator (in the order they started), then the timer. */
    void tick (double now);

    /** Stops and deletes every generator and the timer generator. */
    void clear();

    /** Starts the 20 ms tick unless it runs, when there is a timer generator or a running
        generator. Any thread. */
    void startTimer();

    /** Stops the tick. Any thread. */
    void stopTimer();

    /** True while the tick runs. */
    bool isTimerRunning() const;

    bool hasGenerators() const;
    bool hasTimerGenerator() const;
    int getNumRegistered() const;
    int getNumRunning() const;
    FunctionGenerator* getGenerator (const juce::String& name) const;
    FGTimer* getTimerGenerator() const noexcept        { return timerGenerator.get(); }

    /** The manager's lock. */
    const juce::CriticalSection& getLock() const noexcept     { return lock; }

    /** The time source (milliseconds): the high-resolution counter unless replaced. */
    double getTime() const;
    void setClock (std::function<double()> newClock);

    /** Where generator jobs go: the script callback thread unless replaced. */
    void queueJob (ScriptCallbackScheduler::Job job);
    void setJobSink (std::function<void (ScriptCallbackScheduler::Job)> newSink);

    // For the generators' start and stop (under the lock).
    void addRunning (FunctionGenerator* generator);
    void removeRunning (FunctionGenerator* generator);
    bool isRunning (const FunctionGenerator* generator) const;

private:
    struct TickTimer : public juce::Timer
    {
        explicit TickTimer (FunctionGeneratorManager& m) : manager (m) {}
        void timerCallback() override;
        FunctionGeneratorManager& manager;
    };

    RuntimeEngine* const engine;
    TickTimer tickTimer { *this };
    juce::Array<FunctionGenerator*> running;
    juce::OwnedArray<FunctionGenerator> registered;
    juce::CriticalSection lock;
    std::unique_ptr<FGTimer> timerGenerator;
    std::function<double()> clock;
    std::function<void (ScriptCallbackScheduler::Job)> jobSink;
    std::atomic<bool> timerRunning { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FunctionGeneratorManager)
};
