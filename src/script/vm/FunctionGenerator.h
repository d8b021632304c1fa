#pragma once

#include <juce_core/juce_core.h>

class RuntimeEngine;
class FunctionGeneratorManager;

/*
    A generator that a script declares (ramp, square wave, ADSR) or the script's
    timer: stepped by its manager's 20 ms tick, it computes its output from the time
    since it started and delivers values to the script's callbacks as jobs on the
    script callback thread (never by running script code itself).

    The script's generator functions change the settings and start and stop the
    generator; start and stop take the manager's lock.

    Threads: stepped on the message thread (the manager's tick); started, stopped and
    set up on the script's thread.
*/
class FunctionGenerator
{
public:
    FunctionGenerator();
    virtual ~FunctionGenerator();

    /** Called by start: prepares a new cycle (nothing in the base). */
    virtual void reset() {}

    /** Steps the generator to the time (milliseconds of the high-resolution counter). */
    virtual void advanceTo (double now);

    /** Computes the output for the current position and delivers it. */
    virtual void generate() = 0;

    /** Starts the generator unless it is running (a running one keeps its cycle). */
    void start();

    /** Stops it; position and output keep their values. */
    void stop();

    /** True while the manager steps it. */
    bool isRunning() const;

    RuntimeEngine* engine = nullptr;         ///< the script's engine, whose callbacks run
    juce::String name;                        ///< the script variable's name
    FunctionGeneratorManager* manager = nullptr;
    int runningCallback = -1;                 ///< name + "_timePassing", -1 when none
    int endCycleCallback = -1;                ///< name + "_timePassed", -1 when none
    double startTime = -1.0;                  ///< when started, ms
    int coarseness = 5;                       ///< ms the position must move before a new output
    double position = -1.0;                   ///< ms into the current cycle
    int period = 1000;                        ///< ms
    double output = 0.0;                      ///< the last computed value
    bool oneShot = false;                     ///< stop at the end of the first cycle

protected:
    /** Queues the GeneratorRunning callback with (integer part of the position, value). */
    void deliver (double value);

    /** Queues the GeneratorEndCycle callback with the time. */
    void deliverEndOfCycle (int timeX);

    /** The manager's clock (the high-resolution counter unless a test sets another). */
    double now() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FunctionGenerator)
};
