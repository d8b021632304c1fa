#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The plug-in instance cache of a gig: with predictive loading a rackspace parks
    the nodes of removed external plug-ins here (and with them their instances), so
    that loading the same plug-in again can take a parked one. Emptied when the
    rackspaces are deleted and when the GigManager goes.

    Threads: any; one lock of its own, held only inside these calls.
*/
class PluginInstanceCache
{
public:
    /** Keeps a removed block's node for later reuse. */
    void park (juce::AudioProcessorGraph::Node::Ptr node);

    /** The number of parked nodes. */
    int size() const;

    /** Lets every parked node go. */
    void clear();

private:
    mutable juce::CriticalSection lock;
    juce::ReferenceCountedArray<juce::AudioProcessorGraph::Node> parked;
};
