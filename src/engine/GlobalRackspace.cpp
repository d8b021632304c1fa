#include "engine/GlobalRackspace.h"

#include "app/LifecycleTrace.h"

namespace
{
    std::atomic<int> pairCountInForce { 2 };

    InternalBlockPlaceholder::Kind interRackspaceKind (bool sender, int pairs)
    {
        InternalBlockPlaceholder::Kind k;
        k.name = k.descriptiveName = sender ? "To Global Rackspace" : "From Global Rackspace";
        k.category = "Global";
        k.identifier = sender ? "10104242" : "1010970";
        k.uid = sender ? 10104242 : 1010970;
        k.numInputs = sender ? pairs * 2 : 0;
        k.numOutputs = sender ? 0 : pairs * 2;
        return k;
    }
}

GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::LocalGlobalInterAudioMIDIProcessor (bool isSender, int pairs)
    : InternalBlockPlaceholder (interRackspaceKind (isSender, pairs > 0 ? pairs : getPairCountInForce())),
      sender (isSender)
{
    bypassable = false;
}

int GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getPairCountInForce() noexcept
{
    return pairCountInForce.load();
}

void GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::setPairCountInForce (int pairs) noexcept
{
    pairCountInForce = juce::jmax (1, pairs);
}

GlobalRackspace::GlobalRackspace (int pairs)
    : RackSpace ("Global Rackspace", "/GlobalRackspace"), pairCount (pairs)
{
    LifecycleTrace::created ("GlobalRackspace");

    if (omniMidiInNodeId != 0)
        removePlugin (omniMidiInNodeId, true);

    omniMidiInNodeId = 0;
}

GlobalRackspace::~GlobalRackspace()
{
    LifecycleTrace::deleted ("GlobalRackspace");
}
