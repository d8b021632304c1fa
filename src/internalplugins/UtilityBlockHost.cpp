#include "internalplugins/UtilityBlockHost.h"

#include "engine/EngineContext.h"
#include "engine/InternalPlugin.h"

// The one place where the utility blocks reach the engine: through the context of the
// rackspace that holds the block. A block in no rackspace yet tells nobody, is not part
// of a gig load, and runs at the engine's fallback rate and block size.
namespace UtilityBlockHost
{
    void broadcast (const InternalPlugin& block, const juce::String& messageName)
    {
        if (auto* context = block.findContext())
            context->broadcast (messageName);
    }

    bool isLoadingGig (const InternalPlugin& block)
    {
        auto* context = block.findContext();
        return context != nullptr && context->isLoadingGig();
    }

    double sampleRate (const InternalPlugin& block)
    {
        auto* context = block.findContext();
        return context != nullptr ? context->getSampleRate() : EngineContext::State().fallbackSampleRate;
    }

    int blockSize (const InternalPlugin& block)
    {
        auto* context = block.findContext();
        return context != nullptr ? context->getBlockSize() : EngineContext::State().fallbackBlockSize;
    }
}
