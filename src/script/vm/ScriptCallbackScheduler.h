#pragma once

#include <juce_core/juce_core.h>

/**
    The script callback thread "KVScriptRT", which runs every script callback, one at
    a time, from its queue.

    This is the minimal form that the script virtual machine will replace: the thread
    starts at construction and waits; the destructor stops it within 500 ms.

    Threads: construct and destroy on the message thread.
*/
class ScriptCallbackScheduler : public juce::Thread
{
public:
    ScriptCallbackScheduler();
    ~ScriptCallbackScheduler() override;

    void run() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptCallbackScheduler)
};
