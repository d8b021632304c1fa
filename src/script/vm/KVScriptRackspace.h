#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VantorWidget;

/*
    What a running script asks of a rackspace: its blocks by handle name, whether a
    block is enabled for scripts and what kind of block it is, its widgets by handle,
    and the widget's script tag. RackSpace (the global rackspace included) implements
    it; the script run time reaches it through its owner (the owner's rackspace, the
    rackspace that holds a scriptlet, or the current rackspace for the gig script and
    songs).

    Threads: the script's thread (initialisation code runs on the message thread, the
    system functions on "KVScriptRT"); implementations lock what they share.
*/
class KVScriptRackspace
{
public:
    virtual ~KVScriptRackspace() = default;

    /** The rackspace's display name. */
    virtual juce::String getRackspaceName() const = 0;

    /** The node id of the first block whose handle name is the text; 0 when none. */
    virtual juce::uint32 getNodeIdByHandleName (const juce::String& handleName) const = 0;

    /** The block's flag that enables it for scripts; false for a missing block. */
    virtual bool isNodeKVScriptEnabled (juce::uint32 nodeId) const = 0;

    /** The block's graph node, or nullptr. */
    virtual juce::AudioProcessorGraph::Node* getNodeForId (juce::uint32 nodeId) const = 0;

    /** True while the node is one of the rackspace's blocks (a reference a script holds
        may outlive the block). */
    virtual bool containsNode (const void* node) const = 0;

    /** The kind of the block's processor, as a script block type: ST_MidiInBlock for a
        MIDI In block, ST_MidiOutBlock for a MIDI Out block, ST_AudioMixerBlock for an
        audio mixer, ST_StreamingFilePlayerBlock for a streaming audio file player, and
        ST_PluginBlock for any other processor. */
    virtual int getBlockKind (juce::uint32 nodeId) const = 0;

    /** The first widget (panels and their widgets in order) whose handle is the text,
        or nullptr. */
    virtual VantorWidget* findWidgetByHandle (const juce::String& handle) const = 0;

    /** Stores the widget's script tag, which it hands to the script's widget callback
        as the index argument. */
    virtual void setWidgetScriptTag (VantorWidget* widget, int tag) = 0;
};
