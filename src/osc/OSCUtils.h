#pragma once

#include <juce_core/juce_core.h>

/**
    The OSC notification sender: subscribes on the "Globals" bus at construction and
    sends OSC feedback about rackspace, song and widget changes.

    This is the minimal form that the OSC subsystem will replace: it subscribes and
    unsubscribes but sends nothing.

    Threads: message thread.
*/
class OSCUtils
{
public:
    OSCUtils();
    ~OSCUtils();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCUtils)
};
