#include "engine/PluginInstanceCache.h"

void PluginInstanceCache::park (juce::AudioProcessorGraph::Node::Ptr node)
{
    if (node == nullptr)
        return;

    const juce::ScopedLock sl (lock);
    parked.add (node);
}

int PluginInstanceCache::size() const
{
    const juce::ScopedLock sl (lock);
    return parked.size();
}

void PluginInstanceCache::clear()
{
    const juce::ScopedLock sl (lock);
    parked.clear();
}
