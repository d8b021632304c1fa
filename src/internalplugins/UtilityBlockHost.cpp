#include "internalplugins/UtilityBlockHost.h"

#include "engine/EngineServices.h"
#include "engine/InternalPlugin.h"

// The one place where the utility blocks reach the engine. The block is passed so that
// this can follow the block's own rackspace once rackspaces carry the engine's context.
namespace UtilityBlockHost
{
    void broadcast (const InternalPlugin&, const juce::String& messageName)
    {
        EngineServices::getInstance().broadcast (messageName);
    }

    bool isLoadingGig (const InternalPlugin&)
    {
        return EngineServices::getInstance().isLoadingGig();
    }

    double sampleRate (const InternalPlugin&)   { return EngineServices::getInstance().getSampleRate(); }
    int blockSize (const InternalPlugin&)       { return EngineServices::getInstance().getBlockSize(); }
}
