#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class EngineContext;
class RackSpace;

/**
    What an internal block asks of the rackspace whose graph holds it: the rackspace
    itself (the block keeps it as its owner), the engine context, and a suspension
    made under the graph's lock. RackSpace implements it and hands itself over when it
    adds a block to its graph (InternalPlugin::setOwningRackSpace), so the block base
    knows no rackspace or graph.

    Threads: as the calls of InternalPlugin that use it.
*/
class InternalBlockOwner
{
public:
    /** The rackspace that owns the block. */
    virtual RackSpace& getOwningRackSpace() noexcept = 0;

    /** What the engine reaches of the application. */
    virtual EngineContext& getContext() const noexcept = 0;

    /** Suspends the block (one of the owner's graph) under the graph's lock, or without
        the lock while the owner has no graph. Message thread. */
    virtual void suspendBlockUnderGraphLock (juce::AudioProcessor& block) = 0;

protected:
    ~InternalBlockOwner() = default;
};
