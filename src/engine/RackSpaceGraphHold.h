#pragma once

#include "engine/RackSpaceGraph.h"

#include <functional>
#include <utility>

/** Keeps the audio thread out of a rackspace's graph while the message thread
    replaces blocks in it. JUCE hands each edit's new render sequence to the next
    block the graph plays, which would size the sequence's buffers on the audio
    thread: the graph stays suspended (the player plays silence for it) until the
    end of the hold has primed the newest sequence with one silent block here. */
class RackSpaceGraphHold
{
public:
    RackSpaceGraphHold (RackSpaceGraph& g, std::function<void()> primeFn, std::function<bool()> playsFn)
        : graph (g), prime (std::move (primeFn)), plays (std::move (playsFn)), wasSuspended (g.isSuspended())
    {
        // Taken under the graph's callback lock: no block is inside the graph after it.
        if (! wasSuspended)
        {
            const RackSpaceGraph::LockScope locked (graph);
            graph.suspendProcessing (true);
        }
    }

    ~RackSpaceGraphHold()
    {
        prime();

        // A rackspace activated meanwhile (a switch on another thread) plays on.
        if (! wasSuspended || plays())
        {
            const RackSpaceGraph::LockScope locked (graph);
            graph.suspendProcessing (false);
        }
    }

    RackSpaceGraphHold (const RackSpaceGraphHold&) = delete;
    RackSpaceGraphHold& operator= (const RackSpaceGraphHold&) = delete;

private:
    RackSpaceGraph& graph;
    std::function<void()> prime;
    std::function<bool()> plays;
    const bool wasSuspended;
};
