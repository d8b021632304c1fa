#pragma once

#include "script/vm/Allocator.h"
#include <juce_core/juce_core.h>

/*
    The pool variant for objects that are created on one thread and deleted on
    another (OSC message containers: made on the OSC receiver thread, deleted on the
    script callback thread). allocate and release run under a recursive critical
    section of their own, which callers may also hold around a construction.
*/
class AllocatorThreadSafe : public Allocator
{
public:
    explicit AllocatorThreadSafe (size_t blockSize, int chunkCapacity = 0, int chunkOwnership = 0)
        : Allocator (blockSize, chunkCapacity, chunkOwnership) {}

    void* allocate() override
    {
        const juce::ScopedLock sl (criticalSection);
        return Allocator::allocate();
    }

    void release (void* block) noexcept override
    {
        const juce::ScopedLock sl (criticalSection);
        Allocator::release (block);
    }

    /** The pool's critical section. */
    const juce::CriticalSection& getLock() const noexcept   { return criticalSection; }

private:
    juce::CriticalSection criticalSection;
};
