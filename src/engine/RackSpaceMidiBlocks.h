#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class RackSpaceMidiBlocksHost;

/**
    The MIDI In and MIDI Out blocks of a rackspace and the devices they are pointed at:
    switching a block to another device (its caption follows), pointing every block of
    a device or of a caption at another device, following the rig's aliases and the
    outputs that come and go, and resetting the blocks. It reaches the rackspace
    through RackSpaceMidiBlocksHost, which the rackspace implements.

    Threads: the message thread.
*/
class RackSpaceMidiBlocks
{
public:
    using Node = juce::AudioProcessorGraph::Node;
    using NodeID = juce::AudioProcessorGraph::NodeID;

    explicit RackSpaceMidiBlocks (RackSpaceMidiBlocksHost& owner);

    /** Resets the MIDI Out blocks, and the MIDI In blocks while the graph runs. */
    void sendPanicToMidiBlocks();

    /** Points the MIDI Out blocks of that device at the open output, or at none. */
    void updateMidiOutBlocksForDevice (const juce::String& deviceName, bool available);

    /** After a rig change: a MIDI In block still captioned in the default form
        "MIDI In (device)" shows the rig's alias of its device. Other captions stay. */
    void refreshMidiInBlockNames();

    /** Points every MIDI block whose device is oldDevice (letter case ignored) at newDevice. */
    void replaceMidiDevice (const juce::String& oldDevice, const juce::String& newDevice);

    /** Points every MIDI In (MIDI Out) block whose caption starts with blockName (letter
        case ignored) at the device. */
    void setMidiInDeviceForBlocksNamed (const juce::String& blockName, const juce::String& deviceName);
    void setMidiOutDeviceForBlocksNamed (const juce::String& blockName, const juce::String& deviceName);

    /** Switches a MIDI In or MIDI Out block to another device. The caption keeps the
        performer's words: the old device's name in it (for a MIDI In block as the rig
        shows it) is replaced by the new one's. A MIDI Out block takes "OSC" or a listed
        output only; another name changes neither its device nor its caption. */
    void setMidiBlockDevice (juce::uint32 nodeId, const juce::String& deviceName);

    /** How a MIDI input is shown: the current rig's alias of it, else its own name. */
    juce::String shownMidiInputName (const juce::String& deviceName) const;

    /** Adds a MIDI In block for the device (prepared for the graph, named after it,
        owned by the rackspace); its node id, or 0 without the MIDI blocks. */
    juce::uint32 addMidiInBlock (const juce::String& deviceName);

    /** True for the node of the "OMNI" MIDI In block every rackspace starts with. */
    bool isOmniMidiInNode (juce::uint32 nodeId) const noexcept;

private:
    RackSpaceMidiBlocksHost& rackspace;

    JUCE_DECLARE_NON_COPYABLE (RackSpaceMidiBlocks)
};
