#pragma once

#include <juce_core/juce_core.h>

/**
    The four numbers of one connection of a rackspace graph, as the wiring view keeps
    them: source node and output channel, destination node and input channel. Audio
    channels count from 0 over all buses; midiChannel stands for the block's MIDI port.
    A node id of 0 marks the loose end of a connection being dragged.
*/
struct WiringConnector
{
    static constexpr int midiChannel = 4096;

    juce::uint32 sourceNode = 0;
    int sourceChannel = 0;
    juce::uint32 destinationNode = 0;
    int destinationChannel = 0;

    bool isMidi() const noexcept   { return sourceChannel == midiChannel; }

    bool sameAs (const WiringConnector& other) const noexcept
    {
        return sourceNode == other.sourceNode && sourceChannel == other.sourceChannel
            && destinationNode == other.destinationNode && destinationChannel == other.destinationChannel;
    }
};
