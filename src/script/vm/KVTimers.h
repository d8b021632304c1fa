#pragma once

#include <juce_events/juce_events.h>

/**
    The one-shot timer service of scripts and the rest of the system.

    This is the minimal form that the script virtual machine will replace; Globals
    creates it at start-up and deletes it first thing at shut-down.

    Threads: message thread.
*/
class KVTimers : public juce::MultiTimer
{
public:
    KVTimers();
    ~KVTimers() override;

    void timerCallback (int timerId) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVTimers)
};
