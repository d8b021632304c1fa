#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class EngineContext;
class InternalBlockOwner;
class RackSpaceBlockNames;
class RackSpaceGraph;
class RackSpaceScriptOwner;
class RackSpaceState;

/**
    What the MIDI blocks part of a rackspace (RackSpaceMidiBlocks) asks of it: the
    engine context, its state (the "OMNI" block), its graph and its blocks in graph
    order, the names of its blocks, the script owner and block owner a new MIDI In
    block is handed, and a change to mark. RackSpace implements it and hands itself to
    the part it builds, which so knows no rackspace.

    Threads: the message thread.
*/
class RackSpaceMidiBlocksHost
{
public:
    using Node = juce::AudioProcessorGraph::Node;

    /** What the engine reaches of the application. */
    virtual EngineContext& getContext() const noexcept = 0;

    /** The fixed blocks and the handle cache of the rackspace. */
    virtual RackSpaceState& getState() noexcept = 0;

    /** The plug-in graph (null only while the rackspace is torn down). */
    virtual RackSpaceGraph* getGraph() const noexcept = 0;

    /** The blocks of the graph, in graph order (none while there is no graph). */
    virtual void forEachGraphNode (const std::function<void (Node*)>& function) const = 0;

    /** What the blocks are called and shown as. */
    virtual RackSpaceBlockNames& blockNames() noexcept = 0;

    /** The owner of the rackspace's script, the MIDI In blocks' script owner. */
    virtual RackSpaceScriptOwner& getScriptOwner() noexcept = 0;

    /** The owner a block added to the graph is handed (InternalPlugin::setOwningRackSpace). */
    virtual InternalBlockOwner& asBlockOwner() noexcept = 0;

    /** Marks the rackspace as changed (it asks to be saved). */
    virtual void markChanged() = 0;

protected:
    ~RackSpaceMidiBlocksHost() = default;
};
