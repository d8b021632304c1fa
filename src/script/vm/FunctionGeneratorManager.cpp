/*
 * Keeps a script's generators, steps the running ones on a 20 ms timer and passes their callback
 * jobs on. Generators are registered first, resolveCallbackAddresses then binds them to script
 * functions, and startTimer begins ticking once there is something to step. Jobs go to the sink if
 * one is set, otherwise to the script callback scheduler. The lock is recursive, so a generator
 * can stop itself from inside a tick.
 */
#include "script/vm/FunctionGeneratorManager.h"
#include "script/vm/FGTimer.h"
#include "script/vm/RuntimeEngine.h"

FunctionGeneratorManager::FunctionGeneratorManager (RuntimeEngine* engineToUse)
    : engine (engineToUse)
{
}

FunctionGeneratorManager::~FunctionGeneratorManager()
{
    stopTimer();
    // Members are destroyed in reverse order, the lock before registered, so the generators are
    // deleted here while the lock still exists.
    clear();
}

void FunctionGeneratorManager::registerGenerator (std::unique_ptr<FunctionGenerator> generator, const juce::String& name)
{
    if (generator == nullptr)
        return;

    generator->name = name;
    generator->manager = this;
    generator->engine = engine;

    const juce::ScopedLock sl (lock);
    registered.add (generator.release());
}

void FunctionGeneratorManager::resolveCallbackAddresses()
{
    const juce::ScopedLock sl (lock);

    // Gives -1 without an engine or a matching function, which the generators treat as no
    // callback; one named ramp looks for ramp_timePassing.
    auto addressOf = [this] (const juce::String& name)
    {
        int address = -1, extra = 0;

        if (engine == nullptr || ! engine->findCallbackFunction (name, address, extra))
            return -1;

        return address;
    };

    for (auto* g : registered)
    {
        g->runningCallback = addressOf (g->name + "_timePassing");
        g->endCycleCallback = addressOf (g->name + "_timePassed");
    }

    const int timerTick = addressOf ("$timertick");

    if (timerTick == -1)
    {
        timerGenerator.reset();
        return;
    }

    // A later call keeps the existing timer and its settings and only renews the callback address.
    if (timerGenerator == nullptr)
    {
        timerGenerator = std::make_unique<FGTimer>();
        timerGenerator->name = "$timertick";
        timerGenerator->manager = this;
        timerGenerator->engine = engine;
        timerGenerator->period = 1000;
        timerGenerator->coarseness = 5;
        timerGenerator->oneShot = false;
    }

    timerGenerator->runningCallback = timerTick;
}

void FunctionGeneratorManager::tick (double now)
{
    // The lock is held for the whole tick (generators only queue jobs, they never run
    // script code), so clear () on another thread waits until the tick is over.
    const juce::ScopedLock sl (lock);
    // A copy, because a one-shot generator removes itself from running while it is stepped; the
    // contains check skips generators taken out earlier in the same tick.
    const auto runningNow = running;

    for (auto* g : runningNow)
        if (running.contains (g))
            g->advanceTo (now);

    if (timerGenerator != nullptr)
        timerGenerator->generate();
}

void FunctionGeneratorManager::clear()
{
    const juce::ScopedLock sl (lock);
    // Emptied first, since running holds plain pointers to generators that registered deletes.
    running.clear();
    registered.clear();
    timerGenerator.reset();
}

void FunctionGeneratorManager::startTimer()
{
    const juce::ScopedLock sl (lock);

    // Does nothing while there is nothing to step; starting a generator does not start the tick by
    // itself.
    if (timerRunning || (timerGenerator == nullptr && running.isEmpty()))
        return;

    timerRunning = true;
    tickTimer.startTimer (20);
}

void FunctionGeneratorManager::stopTimer()
{
    const juce::ScopedLock sl (lock);
    timerRunning = false;
    tickTimer.stopTimer();
}

bool FunctionGeneratorManager::isTimerRunning() const       { return timerRunning; }
bool FunctionGeneratorManager::hasGenerators() const        { const juce::ScopedLock sl (lock); return ! registered.isEmpty(); }
bool FunctionGeneratorManager::hasTimerGenerator() const    { const juce::ScopedLock sl (lock); return timerGenerator != nullptr; }
int FunctionGeneratorManager::getNumRegistered() const      { const juce::ScopedLock sl (lock); return registered.size(); }
int FunctionGeneratorManager::getNumRunning() const         { const juce::ScopedLock sl (lock); return running.size(); }

FunctionGenerator* FunctionGeneratorManager::getGenerator (const juce::String& name) const
{
    const juce::ScopedLock sl (lock);

    for (auto* g : registered)
        if (g->name == name)
            return g;

    return nullptr;
}

double FunctionGeneratorManager::getTime() const
{
    return clock ? clock() : juce::Time::getMillisecondCounterHiRes();
}

void FunctionGeneratorManager::setClock (std::function<double()> newClock)
{
    // startTime values come from the clock in use at start, so a different time base shifts the
    // elapsed time of generators already running.
    const juce::ScopedLock sl (lock);
    clock = std::move (newClock);
}

void FunctionGeneratorManager::queueJob (ScriptCallbackScheduler::Job job)
{
    // From a tick this is reached with the manager's lock held, so a sink runs under it.
    if (jobSink)
        jobSink (std::move (job));
    else
        scheduleScriptCallback (std::move (job));
}

void FunctionGeneratorManager::setJobSink (std::function<void (ScriptCallbackScheduler::Job)> newSink)
{
    const juce::ScopedLock sl (lock);
    jobSink = std::move (newSink);
}

// One entry per generator, so that a tick steps it once and a single removal stops it.
void FunctionGeneratorManager::addRunning (FunctionGenerator* g)           { const juce::ScopedLock sl (lock); running.addIfNotAlreadyThere (g); }
void FunctionGeneratorManager::removeRunning (FunctionGenerator* g)        { const juce::ScopedLock sl (lock); running.removeFirstMatchingValue (g); }
bool FunctionGeneratorManager::isRunning (const FunctionGenerator* g) const
{
    const juce::ScopedLock sl (lock);
    return running.contains (const_cast<FunctionGenerator*> (g));
}

void FunctionGeneratorManager::TickTimer::timerCallback()
{
    manager.tick (manager.getTime());
}
