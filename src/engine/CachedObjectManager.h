#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class EngineContext;

/**
    Finds the blocks of one rackspace by their handle ("nodeHandleName"), from any
    thread. It holds raw node pointers, so it is valid only until the next structural
    change of the graph: every operation that adds, removes or renames a block clears
    or rebuilds it.

    Threads: clear and rebuild on the message thread (write lock per change);
    withNodeForHandle on any thread, whose function runs under the read lock and must
    not change the graph. forgetNode takes the write lock, so a block is deleted only
    after every function running with it has returned.
*/
class CachedObjectManager
{
public:
    using Node = juce::AudioProcessorGraph::Node;

    /** The table of one rackspace: its engine context (no rebuild while a gig loads)
        and how to find its graph (null while it has none). */
    CachedObjectManager (EngineContext& context, std::function<juce::AudioProcessorGraph*()> findGraph);
    virtual ~CachedObjectManager();

    /** Empties both tables. */
    void clear();

    /** Clears, then (unless a gig is loading) enters every node with a handle. */
    void rebuild();

    /** Looks the handle up and, when found and the function is set, calls it with the
        node under the read lock; returns whether the handle was found. */
    bool withNodeForHandle (const juce::String& handle, const std::function<void (Node*)>& function) const;

    /** Drops a node that is about to be deleted (waits for running lookups). */
    void forgetNode (Node* node);

    /** The handle cached for a node, empty when none. */
    juce::String getHandleOfNode (Node* node) const;

    /** The number of cached handles. */
    int size() const;

private:
    EngineContext& context;
    std::function<juce::AudioProcessorGraph*()> findGraph;
    juce::HashMap<juce::String, Node*> handleToNode { 101 };
    juce::HashMap<Node*, juce::String> nodeToHandle { 101 };
    mutable juce::ReadWriteLock lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CachedObjectManager)
};
