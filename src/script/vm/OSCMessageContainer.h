#pragma once

#include "script/vm/AllocatorThreadSafe.h"
#include "script/vm/KVSRTBaseObject.h"
#include <juce_osc/juce_osc.h>

/*
    The run-time object behind the script type "OSCMessage", and the message that an
    OSC callback receives: an address pattern ("/" at first) and typed arguments.

    Containers for incoming messages are made on the OSC receiver thread and deleted on
    the script callback thread, so they come from the locked pool.
*/
class OSCMessageContainer : public KVSRTBaseObject
{
public:
    OSCMessageContainer() : message (juce::OSCAddressPattern ("/")) {}
    explicit OSCMessageContainer (const juce::OSCMessage& m) : message (m) {}

    juce::String describe() const override      { return "OSCMessageContainer"; }

    juce::OSCMessage message;

    static AllocatorThreadSafe& getPool() noexcept
    {
        static AllocatorThreadSafe* const pool = new AllocatorThreadSafe (sizeof (OSCMessageContainer));
        return *pool;
    }

    static void* operator new (size_t size)                     { return Allocator::allocateObject (getPool(), size); }
    static void operator delete (void* block) noexcept          { getPool().release (block); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCMessageContainer)
};
