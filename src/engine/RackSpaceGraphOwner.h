#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class EngineContext;
class RackSpaceState;

/**
    What the audio side of a rackspace asks of it: its graph (the blocks it adds and
    removes, their wires, a removed plug-in kept for reuse, the gig's play head), its player (graphs that would only make silence) and the
    audio blocks that reach the rackspace through the graph (waking a player that
    rests). RackSpace implements it and hands itself to the graph and the player it
    builds, so neither knows the rackspace.

    Threads: as each call says.
*/
class RackSpaceGraphOwner
{
public:
    /** What the engine reaches of the application. */
    virtual EngineContext& getContext() const noexcept = 0;

    /** The fixed blocks and the handle cache of the rackspace. */
    virtual RackSpaceState& getState() noexcept = 0;

    /** Told after every change of the graph's blocks or wires. Message thread. */
    virtual void graphTopologyChanged() = 0;

    /** Tells the player that what decides whether the rackspace rests after its fade
        has changed. Any thread. */
    virtual void wakeFromRest() noexcept = 0;

    /** True when playing the graph in this block would only make silence. Audio thread. */
    virtual bool wouldPlayOnlySilence() const noexcept = 0;

    /** What a block left out still does besides silence. Audio thread. */
    virtual void playSilentBlock (int numSamples) noexcept = 0;

    /** Keeps an external plug-in just taken out of the graph for reuse (predictive
        loading), when the rackspace belongs to a gig. Message thread. */
    virtual void keepRemovedPlugin (juce::AudioProcessorGraph::Node::Ptr node) = 0;

    /** Advances the play head of the rackspace's gig (none: nothing) by a block. Audio
        thread. */
    virtual void advanceGigPlayHead (int numSamples) noexcept = 0;

protected:
    ~RackSpaceGraphOwner() = default;
};
