#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <vector>

/**
    The plug-in instance cache of a gig. With predictive loading a rackspace graph parks
    the nodes of removed external plug-ins here, by the plug-in's identifier text
    (juce::PluginDescription::createIdentifierString), oldest first; the next creation
    of the same plug-in takes the instance out of the oldest parked node instead of
    making a new one. Beside them it keeps, per plug-in, the state the first instance
    made while predictive loading was on had: the state a reused instance is reset to
    when its taker asks for a fresh one.

    A node is parked rather than its processor alone because JUCE's graph gives a
    removed node's processor up only with the node, and the render sequence the graph
    played last may still hold the node: an instance is handed out only once nothing
    but the cache holds its node (the graph has moved on to a sequence without it).

    Parked instances have no play head, so that nothing gives them a position while
    they wait.

    Emptied when the rackspaces are deleted and when the GigManager goes.

    Threads: message thread; one lock of its own, held only inside these calls (an
    instance is never deleted under it).
*/
class PluginInstanceCache
{
public:
    PluginInstanceCache();
    ~PluginInstanceCache();

    /** Keeps a removed block's node for later reuse under the identifier of its
        plug-in; the instance loses its play head (under its callback lock). Nodes of
        processors that are not plug-in instances are not kept. */
    void park (juce::AudioProcessorGraph::Node::Ptr node);

    /** The oldest parked instance of the plug-in that nothing else holds any more,
        taken out of the cache; null when there is none. With resetToInitialState it
        is given the state recorded for the plug-in first; an instance that throws
        while it takes it is deleted (null), so that the caller makes a new one. */
    std::unique_ptr<juce::AudioPluginInstance> take (const juce::String& identifier, bool resetToInitialState);

    /** The state recorded for the plug-in (false when none is). */
    bool getInitialState (const juce::String& identifier, juce::MemoryBlock& state) const;
    bool hasInitialState (const juce::String& identifier) const;

    /** Records the state of the first instance of a plug-in; a later one is ignored. */
    void recordInitialState (const juce::String& identifier, const juce::MemoryBlock& state);

    /** The number of parked nodes. */
    int size() const;

    /** The number of parked nodes of one plug-in. */
    int count (const juce::String& identifier) const;

    /** Lets every parked node and every recorded state go. */
    void clear();

    /** The identifier text under which instances of the processor are parked (empty
        for a processor that is not a plug-in instance). */
    static juce::String identifierOf (const juce::AudioProcessor& processor);

private:
    mutable juce::CriticalSection lock;
    std::map<juce::String, std::vector<juce::AudioProcessorGraph::Node::Ptr>> parked;
    std::map<juce::String, juce::MemoryBlock> initialStates;

    JUCE_DECLARE_NON_COPYABLE (PluginInstanceCache)
};
