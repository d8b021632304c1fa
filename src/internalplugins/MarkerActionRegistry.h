#pragma once

#include <juce_core/juce_core.h>

/**
    The registry of marker actions with its "ActionScheduler" thread, which executes
    queued marker actions.

    This is the minimal form that the streaming player will replace: the thread starts
    at construction, waits, and is stopped by the destructor.

    Threads: construct and destroy on the message thread.
*/
class MarkerActionRegistry
{
public:
    MarkerActionRegistry();
    ~MarkerActionRegistry();

private:
    class ActionScheduler : public juce::Thread
    {
    public:
        ActionScheduler() : juce::Thread ("ActionScheduler") {}
        void run() override;
    };

    ActionScheduler scheduler;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkerActionRegistry)
};
