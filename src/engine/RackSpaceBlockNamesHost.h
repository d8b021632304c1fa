#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class EngineContext;
class PanelWidget;
class RackSpaceGraph;
class RackSpaceOSCCommands;
class RackSpaceScriptOwner;
class RackSpaceState;

/**
    What the block names part of a rackspace (RackSpaceBlockNames) asks of it: the
    engine context, its state (the fixed blocks, the handle cache), its graph and its
    blocks, its widgets (whose handles a block's handle must not take), the script
    owner and OSC commands a block's handle is told to, and a change to mark.
    RackSpace implements it and hands itself to the part it builds, which so knows no
    rackspace.

    Threads: the message thread.
*/
class RackSpaceBlockNamesHost
{
public:
    /** What the engine reaches of the application. */
    virtual EngineContext& getContext() const noexcept = 0;

    /** The fixed blocks and the handle cache of the rackspace. */
    virtual RackSpaceState& getState() noexcept = 0;

    /** The plug-in graph (null only while the rackspace is torn down). */
    virtual RackSpaceGraph* getGraph() const noexcept = 0;

    /** The processor of a node, or null. */
    virtual juce::AudioProcessor* getProcessorForNode (juce::uint32 nodeId) const = 0;

    /** The blocks of the graph with their node ids, in graph order. */
    virtual void forEachPlugin (const std::function<void (juce::AudioProcessor*, juce::uint32)>& function) const = 0;

    /** Visits the widgets of every panel until the function returns true. */
    virtual void forEachWidget (const std::function<bool (PanelWidget*)>& function) const = 0;

    /** The node id of the block with that handle, 0 for none. */
    virtual juce::uint32 getNodeIdByHandleName (const juce::String& handle) const = 0;

    /** Whether scripts may use the block. */
    virtual bool isNodeKVScriptEnabled (juce::uint32 nodeId) const = 0;

    /** The owner of the rackspace's script. */
    virtual RackSpaceScriptOwner& getScriptOwner() noexcept = 0;

    /** The OSC commands of the rackspace (null without OSC or during start-up). */
    virtual RackSpaceOSCCommands* getOSCCommands() const noexcept = 0;

    /** Marks the rackspace as changed (it asks to be saved). */
    virtual void markChanged() = 0;

protected:
    ~RackSpaceBlockNamesHost() = default;
};
