/*
 * Makes one parameter listener per node when its first callback is bound and deletes it when no
 * callback is left. The processor is looked up in the rackspace's graph by node id, both to attach
 * a listener and to check later that the processor is still there.
 */
#include "midicontrol/PluginParamListenerManager.h"

#include "engine/RackSpace.h"

PluginParamListenerManager::PluginParamListenerManager (RackSpace* o) : owner (o) {}

PluginParamListenerManager::~PluginParamListenerManager()
{
    // Deleting a listener detaches it from its processor, which runs the check set in addListener
    // and so still needs the owner.
    nodeListeners.clear();
}

std::unique_ptr<RackSpaceParameterListeners> PluginParamListenerManager::createFor (RackSpace& rackspace)
{
    return std::make_unique<PluginParamListenerManager> (&rackspace);
}

juce::AudioProcessor* PluginParamListenerManager::findProcessor (int nodeId) const
{
    if (owner == nullptr || owner->getGraph() == nullptr)
        return nullptr;

    if (auto* node = owner->getGraph()->getNodeForId (juce::AudioProcessorGraph::NodeID ((juce::uint32) nodeId)))
        return node->getProcessor();

    return nullptr;
}

void PluginParamListenerManager::addListener (PluginParamListenerCallback* callback, int nodeId, int parameterIndex)
{
    // Refused before the lookup, so that a widget's special binding does not leave a listener
    // without callbacks in the map.
    if (callback == nullptr || parameterIndex < 0 || parameterIndex > 0x3fffffff)
        return;

    auto it = nodeListeners.find (nodeId);
    if (it == nodeListeners.end())
    {
        auto* processor = findProcessor (nodeId);
        if (processor == nullptr)
            return;

        it = nodeListeners.emplace (nodeId, std::make_unique<PluginParamListener> (&owner->getContext(), nodeId, processor)).first;
        // Compares pointers, so a node that is gone or now has another processor counts as not
        // existing.
        it->second->setProcessorCheck ([this, nodeId] (juce::AudioProcessor* p) { return findProcessor (nodeId) == p; });
    }

    it->second->addCallback (callback, parameterIndex);
}

void PluginParamListenerManager::removeListener (PluginParamListenerCallback* callback, int nodeId, int parameterIndex)
{
    auto it = nodeListeners.find (nodeId);
    if (it == nodeListeners.end())
        return;

    it->second->removeCallback (callback, parameterIndex);

    if (! it->second->hasCallbacks())
        nodeListeners.erase (it);
}

PluginParamListener* PluginParamListenerManager::getListener (int nodeId) const
{
    auto it = nodeListeners.find (nodeId);
    return it != nodeListeners.end() ? it->second.get() : nullptr;
}
