/*
 * Keeps a two-way lookup between graph nodes and the handle names stored in their properties. A
 * rebuild fills both maps from the graph that the finder returns at that moment, and a read-write
 * lock guards them so that lookups can run side by side.
 */
#include "engine/CachedObjectManager.h"

#include "engine/EngineContext.h"

CachedObjectManager::CachedObjectManager (EngineContext& c, std::function<juce::AudioProcessorGraph*()> graphFinder)
    : context (c), findGraph (std::move (graphFinder))
{
}

CachedObjectManager::~CachedObjectManager()
{
    clear();
}

void CachedObjectManager::clear()
{
    const juce::ScopedWriteLock sl (lock);
    handleToNode.clear();
    nodeToHandle.clear();
}

void CachedObjectManager::rebuild()
{
    // Emptied before the checks below, so during a gig load or without a graph the lookups find
    // nothing rather than old nodes.
    clear();

    auto* graph = findGraph();

    if (context.isLoadingGig() || graph == nullptr)
        return;

    for (auto* node : graph->getNodes())
    {
        const auto handle = node->properties["nodeHandleName"].toString();

        if (handle.isNotEmpty())
        {
            const juce::ScopedWriteLock sl (lock);
            handleToNode.set (handle, node);
            nodeToHandle.set (node, handle);
        }
    }
}

// The function runs under the read lock, so another thread's forgetNode or clear waits until it
// returns. A null function makes this a plain test for the handle.
bool CachedObjectManager::withNodeForHandle (const juce::String& handle, const std::function<void (Node*)>& function) const
{
    const juce::ScopedReadLock sl (lock);

    if (! handleToNode.contains (handle))
        return false;

    if (function != nullptr)
        function (handleToNode[handle]);

    return true;
}

void CachedObjectManager::forgetNode (Node* node)
{
    const juce::ScopedWriteLock sl (lock);

    if (nodeToHandle.contains (node))
    {
        // The handle is read from the second map, so that entry has to go last.
        handleToNode.remove (nodeToHandle[node]);
        nodeToHandle.remove (node);
    }
}

juce::String CachedObjectManager::getHandleOfNode (Node* node) const
{
    const juce::ScopedReadLock sl (lock);
    return nodeToHandle[node];
}

int CachedObjectManager::size() const
{
    const juce::ScopedReadLock sl (lock);
    return handleToNode.size();
}
