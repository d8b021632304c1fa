#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class RackSpace;

/**
    The inter-rackspace blocks of one rackspace (the blocks that carry audio and MIDI
    between the rackspaces and the global rackspace): made for one call on the
    rackspace, it rebuilds them for another pair count or tells whether their wiring
    needs more channels than a count. It holds nothing of its own.

    Threads: the message thread.
*/
class RackSpaceInterRackspaceBlocks
{
public:
    using Node = juce::AudioProcessorGraph::Node;
    using Connection = juce::AudioProcessorGraph::Connection;

    explicit RackSpaceInterRackspaceBlocks (RackSpace& owner) noexcept   : rackspace (owner) {}

    /** Replaces every inter-rackspace block by one of the pair count in force, under
        the same node id, with its properties, handle, connections (those the new block
        can take) and widget bindings (those below its parameter count). The caller
        holds the audio-callback lock. */
    void rebuild (int pairCount);

    /** True when a connection of an inter-rackspace block uses a channel index at or
        above the count (a MIDI connection always does). */
    bool usesChannelAbove (int channelCount) const;

private:
    RackSpace& rackspace;

    JUCE_DECLARE_NON_COPYABLE (RackSpaceInterRackspaceBlocks)
};
