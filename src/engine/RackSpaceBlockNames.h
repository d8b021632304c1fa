#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>
#include <memory>

class OSCPluginParameterListener;
class RackSpaceBlockNamesHost;

/**
    What the blocks of a rackspace are called and how they are shown: their captions
    (unique in the rackspace), their handles (unique among the blocks and widgets) and
    the OSC and script switches that go with a handle (with the OSC commands and the
    "/SetParam" echo a handle brings), and what the wiring view shows
    of a block (its category, its information text, whether it is a placeholder).

    A block keeps all of it in its node's properties ("nodeName", "nodeHandleName",
    "nodeOSCEnabled", "nodeKVScriptEnabled"), so that it travels with the node. It
    reaches the rackspace through RackSpaceBlockNamesHost, which the rackspace implements.

    Threads: the message thread.
*/
class RackSpaceBlockNames
{
public:
    using Node = juce::AudioProcessorGraph::Node;
    using NodeID = juce::AudioProcessorGraph::NodeID;

    explicit RackSpaceBlockNames (RackSpaceBlockNamesHost& owner);
    ~RackSpaceBlockNames();

    //==============================================================================
    // Captions
    void setNodeName (Node* node, const juce::String& name);
    juce::String getNodeName (const Node* node) const;
    juce::String getPluginName (juce::uint32 nodeId) const;
    juce::uint32 getNodeIdByName (const juce::String& name) const;
    juce::String makeUniqueNodeName (const juce::String& wanted, juce::uint32 ownNodeId) const;

    //==============================================================================
    // Handles and their switches
    juce::String getNodeHandleName (juce::uint32 nodeId) const;
    juce::String makeUniqueHandleName (const juce::String& wanted) const;
    bool setNodeHandleName (juce::uint32 nodeId, const juce::String& handle);

    /** Runs the function with the block of that handle (null when none has it) under
        the handle cache's read lock; the function must not change the graph. Any
        thread. True when a block has the handle. */
    bool withNodeForHandle (const juce::String& handle, const std::function<void (Node*)>& function) const;

    /** Empties the table and enters every block whose handle is not blank, under its
        handle as stored (of two blocks with one handle, the later in the graph); the
        number of blocks entered. */
    int getBlocksByHandle (juce::HashMap<juce::String, juce::AudioProcessor*>& out) const;

    void setNodeOSCEnabled (juce::uint32 nodeId, juce::String handle, bool enabled);
    bool isNodeOSCEnabled (juce::uint32 nodeId) const;
    void setNodeKVScriptEnabled (juce::uint32 nodeId, bool enabled);

    //==============================================================================
    /** What the wiring view shows of a block: its category code (the PluginBlockLook
        categories: 0 none or unknown, 1 effect, 2 instrument, 3 MIDI, 4 utility, 5 the
        audio input block, 6 the audio output block, 7 global, 8 comment), its
        information text (name, type, format and, with a device open, latency), and
        whether it holds the placeholder of a missing or not yet loaded plug-in. */
    int getPluginCategory (juce::uint32 nodeId) const;
    juce::AttributedString getPluginInfoText (juce::uint32 nodeId) const;
    bool isPluginMissing (juce::uint32 nodeId) const;

    //==============================================================================
    /** The OSC side of a block's handle: its "/SetParam" echo and its OSC commands,
        registered under the new handle (the old one's removed), or let go of. */
    void registerBlockOSCHandle (const Node* node, const juce::String& handle, const juce::String& oldHandle);
    void unregisterBlockOSCHandle (const Node* node, juce::String handle);

    /** Registers the OSC commands of a block under its handle (an internal block may
        take them itself). */
    void registerPluginOSCHandle (const Node* node, const juce::String& handle);

    /** Drops every "/SetParam" echo (the rackspace being destroyed). */
    void forgetOSCEchoes();

private:
    RackSpaceBlockNamesHost& rackspace;
    std::map<juce::AudioProcessor*, std::unique_ptr<OSCPluginParameterListener>> oscParameterListeners;   ///< the "/SetParam" echoes

    JUCE_DECLARE_NON_COPYABLE (RackSpaceBlockNames)
};
