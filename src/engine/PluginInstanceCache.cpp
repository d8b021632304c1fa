/*
 * Holds removed graph nodes in per-plug-in queues and turns them back into usable plug-in
 * instances. A node enters through park at the back of its queue; take walks from the front,
 * empties the first node it can and may give the instance its recorded first state. Queues and
 * recorded states share one lock, while the calls into plug-ins are made outside it. A reset needs
 * an earlier recordInitialState for the same identifier; without one the instance leaves take with
 * the state it has.
 */
#include "engine/PluginInstanceCache.h"

namespace
{
    using Node = juce::AudioProcessorGraph::Node;
    using ProcessorMember = std::unique_ptr<juce::AudioProcessor> Node::*;

    // JUCE's graph node owns its processor privately and never hands it back. The
    // cache takes it out of a node nobody else holds any more; the member is reached
    // through an explicit instantiation, which the language lets name private members.
    ProcessorMember nodeProcessorMember();

    template <ProcessorMember member>
    struct NodeProcessorAccess
    {
        // Instantiating the template defines this friend. The declaration above is needed too,
        // because a friend defined only inside a class is not found by an ordinary call without
        // arguments.
        friend ProcessorMember nodeProcessorMember()   { return member; }
    };

    template struct NodeProcessorAccess<&Node::processor>;

    std::unique_ptr<juce::AudioProcessor> releaseProcessor (Node& node)
    {
        // Moving out leaves the node's pointer null, so the node can be destroyed later without
        // deleting the processor.
        return std::move (node.*nodeProcessorMember());
    }

    void detachPlayHead (juce::AudioProcessor& processor)
    {
        const juce::ScopedLock sl (processor.getCallbackLock());
        processor.setPlayHead (nullptr);
    }
}

PluginInstanceCache::PluginInstanceCache() = default;

PluginInstanceCache::~PluginInstanceCache()
{
    clear();
}

juce::String PluginInstanceCache::identifierOf (const juce::AudioProcessor& processor)
{
    if (auto* instance = dynamic_cast<const juce::AudioPluginInstance*> (&processor))
        return instance->getPluginDescription().createIdentifierString();

    return {};
}

void PluginInstanceCache::park (juce::AudioProcessorGraph::Node::Ptr node)
{
    if (node == nullptr || node->getProcessor() == nullptr)
        return;

    const auto identifier = identifierOf (*node->getProcessor());

    if (identifier.isEmpty())
        return;

    detachPlayHead (*node->getProcessor());

    const juce::ScopedLock sl (lock);
    // The first node of a plug-in creates its list; appending keeps the oldest at the front, where
    // take starts.
    parked[identifier].push_back (std::move (node));
}

std::unique_ptr<juce::AudioPluginInstance> PluginInstanceCache::take (const juce::String& identifier, bool resetToInitialState)
{
    // Declared outside the locked block so that the node is let go after the lock is released.
    juce::AudioProcessorGraph::Node::Ptr node;

    {
        const juce::ScopedLock sl (lock);
        auto it = parked.find (identifier);

        if (it == parked.end())
            return nullptr;

        auto& list = it->second;

        // A node still in use is passed over, not waited for: with A at two references and B at
        // one, B is taken and A stays first.
        for (auto n = list.begin(); n != list.end(); ++n)
        {
            // One reference is the cache's own: no graph plays the node any more.
            if ((*n)->getReferenceCount() == 1)
            {
                node = std::move (*n);
                list.erase (n);
                break;
            }
        }

        if (list.empty())
            parked.erase (it);
    }

    if (node == nullptr)
        return nullptr;

    auto processor = releaseProcessor (*node);
    node = nullptr;

    if (processor == nullptr)
        return nullptr;

    // Repeated after park, since a graph still playing the parked node could have set a play head
    // again.
    detachPlayHead (*processor);

    auto* asInstance = dynamic_cast<juce::AudioPluginInstance*> (processor.get());

    if (asInstance == nullptr)
        return nullptr;

    // Ownership changes hands only after the cast succeeded; on the early return above, processor
    // still deletes the object.
    processor.release();
    std::unique_ptr<juce::AudioPluginInstance> instance (asInstance);
    juce::MemoryBlock initial;

    if (resetToInitialState && getInitialState (identifier, initial))
    {
        try
        {
            instance->setStateInformation (initial.getData(), (int) initial.getSize());
        }
        catch (...)
        {
            // An instance that cannot take its first state back is not trusted again.
            instance.reset();
        }
    }

    return instance;
}

bool PluginInstanceCache::getInitialState (const juce::String& identifier, juce::MemoryBlock& state) const
{
    const juce::ScopedLock sl (lock);
    auto it = initialStates.find (identifier);

    if (it == initialStates.end())
        return false;

    state = it->second;
    return true;
}

bool PluginInstanceCache::hasInitialState (const juce::String& identifier) const
{
    const juce::ScopedLock sl (lock);
    return initialStates.count (identifier) != 0;
}

void PluginInstanceCache::recordInitialState (const juce::String& identifier, const juce::MemoryBlock& state)
{
    const juce::ScopedLock sl (lock);
    // emplace leaves an existing entry alone, which is what makes the first state win.
    initialStates.emplace (identifier, state);
}

int PluginInstanceCache::size() const
{
    const juce::ScopedLock sl (lock);
    size_t n = 0;

    for (auto& entry : parked)
        n += entry.second.size();

    return (int) n;
}

int PluginInstanceCache::count (const juce::String& identifier) const
{
    const juce::ScopedLock sl (lock);
    auto it = parked.find (identifier);
    // Nodes still held elsewhere count as well, so this can be 1 while take returns null.
    return it != parked.end() ? (int) it->second.size() : 0;
}

void PluginInstanceCache::clear()
{
    // The instances are deleted outside the lock.
    std::map<juce::String, std::vector<juce::AudioProcessorGraph::Node::Ptr>> leaving;

    {
        const juce::ScopedLock sl (lock);
        // The swap leaves the cache empty at once; the nodes go when leaving is destroyed at the
        // end of the method.
        leaving.swap (parked);
        initialStates.clear();
    }
}
