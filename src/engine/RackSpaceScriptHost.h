#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class InternalPlugin;
class KVScriptRackspace;
class OSCAddressHandler;
class RackPanelView;

/**
    What the owner of a rackspace's script asks of its rackspace: its OSC table and
    name, the rackspace as the script system sees it, its blocks (in graph order, their
    handles, kinds and whether scripts may use them), its panels, a change to mark, and
    the callbacks a kind of rackspace adds. RackSpace implements it and hands itself to
    the script owner it builds (RackSpaceScriptOwner), which so knows no rackspace.

    Threads: the message thread.
*/
class RackSpaceScriptHost
{
public:
    using Node = juce::AudioProcessorGraph::Node;

    /** The table the script registers its OSC callbacks in; it outlives the owner. */
    virtual OSCAddressHandler& getOSCTable() noexcept = 0;

    /** The rackspace's name. */
    virtual const juce::String& getName() const noexcept = 0;

    /** The rackspace as a running script reaches it. */
    virtual KVScriptRackspace& asScriptRackspace() noexcept = 0;

    /** Marks the rackspace as changed (it asks to be saved). */
    virtual void markChanged() = 0;

    /** The blocks of the graph, in graph order (none while there is no graph). */
    virtual void forEachGraphNode (const std::function<void (Node*)>& function) const = 0;
    virtual void forEachInternalPlugin (const std::function<void (InternalPlugin*, juce::uint32)>& function) const = 0;

    /** A block's handle, empty when it has none. */
    virtual juce::String getNodeHandleName (juce::uint32 nodeId) const = 0;

    /** Whether scripts may use the block, and its kind as scripts declare it. */
    virtual bool isNodeKVScriptEnabled (juce::uint32 nodeId) const = 0;
    virtual int getBlockKind (juce::uint32 nodeId) const = 0;

    /** The panels and their widgets (null before the rackspace has them). */
    virtual RackPanelView* getPanelView() const noexcept = 0;

    /** The callbacks of its own that a kind of rackspace looks up in the compiled
        script, or forgets. */
    virtual void resolveOwnerCallbacks() = 0;
    virtual void clearOwnerCallbacks() = 0;

protected:
    ~RackSpaceScriptHost() = default;
};
