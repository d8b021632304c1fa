/*
 * Keeps one process-wide table of factories, indexed by kind, and makes blocks from it. Two groups
 * of kinds bypass the table: the audio input and output are built here directly, and the
 * inter-rackspace kinds count as registered although create returns null for them. Nothing here
 * takes a lock, so registration has to be finished before other threads start to create.
 */
#include "engine/InternalPluginRegistry.h"

#include <array>

namespace
{
    using IOProcessor = juce::AudioProcessorGraph::AudioGraphIOProcessor;

    struct Registry
    {
        // One slot for each kind, with the enum value as index. An empty std::function marks a
        // kind nobody registered.
        std::array<InternalPluginRegistry::Factory, InternalPluginRegistry::numKinds> factories;
        std::function<std::unique_ptr<juce::AudioPluginInstance>()> clickPlayer;
    };

    Registry& registry()
    {
        // Built on the first call, so a registration made during static initialisation already
        // finds the table.
        static Registry r;
        return r;
    }

    // The engine's own kinds.
    std::unique_ptr<juce::AudioPluginInstance> createOwnKind (InternalPluginRegistry::Kind kind)
    {
        switch (kind)
        {
            case InternalPluginRegistry::audioInput:   return std::make_unique<IOProcessor> (IOProcessor::audioInputNode);
            case InternalPluginRegistry::audioOutput:  return std::make_unique<IOProcessor> (IOProcessor::audioOutputNode);
            default:                                   return nullptr;
        }
    }

    bool isOwnKind (InternalPluginRegistry::Kind kind)
    {
        return kind == InternalPluginRegistry::audioInput || kind == InternalPluginRegistry::audioOutput;
    }

    // The inter-rackspace blocks are the global rackspace's; the format makes them.
    bool isFormatKind (InternalPluginRegistry::Kind kind)
    {
        return kind == InternalPluginRegistry::toGlobal || kind == InternalPluginRegistry::fromGlobal;
    }
}

void InternalPluginRegistry::registerKind (Kind kind, Factory factory)
{
    // A kind out of range, numKinds included, is ignored without a sign to the caller, and so are
    // the own and format kinds. Their slots therefore stay empty.
    if (juce::isPositiveAndBelow ((int) kind, (int) numKinds) && ! isOwnKind (kind) && ! isFormatKind (kind))
        registry().factories[(size_t) kind] = std::move (factory);
}

bool InternalPluginRegistry::isRegistered (Kind kind)
{
    if (! juce::isPositiveAndBelow ((int) kind, (int) numKinds))
        return false;

    return isOwnKind (kind) || isFormatKind (kind) || registry().factories[(size_t) kind] != nullptr;
}

std::unique_ptr<juce::AudioPluginInstance> InternalPluginRegistry::create (Kind kind, const juce::String& device)
{
    if (! juce::isPositiveAndBelow ((int) kind, (int) numKinds))
        return nullptr;

    if (isOwnKind (kind))
        return createOwnKind (kind);

    // For toGlobal and fromGlobal this slot is empty, because registerKind refuses them, so the
    // result is null.
    auto& factory = registry().factories[(size_t) kind];
    return factory != nullptr ? factory (device) : nullptr;
}

void InternalPluginRegistry::registerClickPlayer (std::function<std::unique_ptr<juce::AudioPluginInstance>()> factory)
{
    registry().clickPlayer = std::move (factory);
}

std::unique_ptr<juce::AudioPluginInstance> InternalPluginRegistry::createClickPlayer()
{
    auto& factory = registry().clickPlayer;
    return factory != nullptr ? factory() : nullptr;
}
