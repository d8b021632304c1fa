/*
 * Turns clock time into a position within a repeating period and passes output to the script as
 * queued jobs. start enters the generator in its manager's running list; each tick then calls
 * advanceTo, which moves the position and calls the subclass's generate. Without a manager a
 * generator never counts as running.
 */
#include "script/vm/FunctionGenerator.h"
#include "script/vm/FunctionGeneratorManager.h"
#include "script/vm/KVSRTObjectRegistry.h"
#include "script/vm/RuntimeEngine.h"

#include <cmath>

FunctionGenerator::FunctionGenerator()
{
    KVSRTObjectRegistry::add (this, KVSRTObjectRegistry::Kind::functionGenerator);
}

FunctionGenerator::~FunctionGenerator()
{
    KVSRTObjectRegistry::remove (this);
}

double FunctionGenerator::now() const
{
    return manager != nullptr ? manager->getTime() : juce::Time::getMillisecondCounterHiRes();
}

void FunctionGenerator::start()
{
    if (isRunning())
        return;

    startTime = now();
    reset();

    if (manager != nullptr)
    {
        const juce::ScopedLock sl (manager->getLock());
        // -1 lies below every position in a cycle, so the first step is never taken for a wrap.
        position = -1.0;
        manager->addRunning (this);
    }
}

void FunctionGenerator::stop()
{
    if (manager != nullptr)
    {
        const juce::ScopedLock sl (manager->getLock());
        manager->removeRunning (this);
    }
}

bool FunctionGenerator::isRunning() const
{
    return manager != nullptr && manager->isRunning (this);
}

void FunctionGenerator::advanceTo (double time)
{
    const double previous = position;
    const auto elapsed = (juce::int64) (time - startTime);
    const double t = (double) (period > 0 ? elapsed % period : 0);
    // With a period of 1000, a step from 985 to 1005 ms elapsed gives t = 5, and 985 > 5 marks the
    // wrap.
    const bool wrapped = previous > t;

    if (wrapped && endCycleCallback != -1)
        deliverEndOfCycle ((int) (previous + t));

    if (oneShot && wrapped)
    {
        // Re-enters the manager's recursive lock during a tick.
        stop();
        return;
    }

    if (std::abs (t - previous) > coarseness)
    {
        // Set before generate because deliver sends position along with the value.
        position = t;
        generate();
    }
}

void FunctionGenerator::deliver (double value)
{
    if (runningCallback != -1 && engine != nullptr && manager != nullptr)
        manager->queueJob (engine->makeCallbackJob (runningCallback,
                                                    { RuntimeEngine::CallbackArgument::integer ((int) position),
                                                      RuntimeEngine::CallbackArgument::real (value) }));
}

void FunctionGenerator::deliverEndOfCycle (int timeX)
{
    if (engine != nullptr && manager != nullptr)
        manager->queueJob (engine->makeCallbackJob (endCycleCallback, { RuntimeEngine::CallbackArgument::integer (timeX) }));
}
