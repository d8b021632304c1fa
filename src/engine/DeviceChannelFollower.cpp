#include "engine/DeviceChannelFollower.h"

#include "engine/AudioCallbackHub.h"
#include "engine/BackgroundRackspace.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/IOAudioProcessor.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"

DeviceChannelFollower::DeviceChannelFollower (GigManager& g)
    : gig (g), devices (&g.getContext().getDeviceManager())
{
    if (devices != nullptr)
        devices->addChangeListener (this);
}

DeviceChannelFollower::~DeviceChannelFollower()
{
    stopTimer();

    if (devices != nullptr)
        devices->removeChangeListener (this);
}

void DeviceChannelFollower::changeListenerCallback (juce::ChangeBroadcaster*)
{
    followDevice();
}

void DeviceChannelFollower::timerCallback()
{
    if (! gig.loadingGig.load())
    {
        stopTimer();
        followDevice();
    }
}

bool DeviceChannelFollower::followDevice()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (gig.getContext().state().shuttingDown.load())
        return false;

    // A rackspace being built is left alone; the load's end is waited for.
    if (gig.loadingGig.load() || gig.isLoadInProgress())
    {
        if (! isTimerRunning())
            startTimer (100);

        return false;
    }

    juce::Array<RackSpace*> rackspaces;

    for (int i = 0; i < gig.getNumRackspaces(); ++i)
        if (auto* r = gig.getRackspace (i))
            rackspaces.add (r);

    if (auto* global = gig.getGlobalRackspace())
        rackspaces.add (global);

    if (auto* background = gig.getBackgroundRackspace())
        rackspaces.add (background);

    bool changedAny = false;

    for (auto* r : rackspaces)
        changedAny = followDevice (*r) || changedAny;

    return changedAny;
}

bool DeviceChannelFollower::followDevice (RackSpace& rackspace)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& state = rackspace.getState();
    juce::Array<bool> growing;

    for (const bool input : { true, false })
    {
        auto* block = input ? state.getAudioInputBlock() : state.getAudioOutputBlock();

        if (block == nullptr)
            continue;

        // Fewer channels (a port disconnected outside the program) leave the block as it
        // is, with its connections: the missing channels play silence. A device chosen
        // in the options rebuilds the gig around it.
        if (juce::jlimit (0, AudioCallbackHub::maxChannels, block->getDeviceChannelCount()) > block->getNumChannels())
            growing.add (input);
        else
            block->refreshDeviceChannels();
    }

    if (growing.isEmpty())
        return false;

    // What the layout change marks as changed is put back afterwards.
    auto* gig = rackspace.getContext().findGig();
    const bool gigWasChanged = gig != nullptr && gig->hasChangedSinceSaved();
    const bool rackspaceWasChanged = rackspace.hasChangedSinceSaved();

    // The graph takes the device's channels as a graph built now would (the audio thread
    // stays out of it); the layout change below prepares it again and builds its plan.
    auto& graph = *rackspace.getGraph();
    const bool graphWasSuspended = graph.isSuspended();

    if (! graphWasSuspended)
    {
        const RackSpace::RackSpaceGraph::LockScope locked (graph);
        graph.suspendProcessing (true);
    }

    if (auto* device = rackspace.getContext().getCurrentDevice())
    {
        // As with the blocks, fewer device channels leave the graph's as they are.
        const int ins = juce::jmax (graph.getTotalNumInputChannels(), device->getActiveInputChannels().countNumberOfSetBits());
        const int outs = juce::jmax (graph.getTotalNumOutputChannels(), device->getActiveOutputChannels().countNumberOfSetBits());
        const double rate = graph.getSampleRate() > 0.0 ? graph.getSampleRate() : rackspace.getContext().getSampleRate();
        const int blockSize = graph.getBlockSize() > 0 ? graph.getBlockSize() : rackspace.getContext().getBlockSize();

        const RackSpace::RackSpaceGraph::LockScope locked (graph);
        const juce::ScopedLock sl (graph.getCallbackLock());
        graph.setPlayConfigDetails (ins, outs, rate, blockSize);
    }

    for (const bool input : growing)
    {
        auto* block = input ? state.getAudioInputBlock() : state.getAudioOutputBlock();
        const int wanted = juce::jlimit (0, AudioCallbackHub::maxChannels, block->getDeviceChannelCount());
        rackspace.setPluginBusesLayout (rackspace.getAudioNodeId (input), block->getLayoutForChannels (wanted));

        juce::Logger::writeToLog (juce::String (input ? "Audio In" : "Audio Out") + " block of " + rackspace.getName().quoted()
                                  + " follows the device: " + juce::String (block->getNumChannels()) + " channel(s)");
    }

    // A playing rackspace's graph was resumed by the layout change; another one is put
    // back as it was.
    if (! graphWasSuspended && graph.isSuspended())
    {
        const RackSpace::RackSpaceGraph::LockScope locked (graph);
        graph.suspendProcessing (false);
    }

    // The device changed, not the gig: the rackspace's change message is delivered
    // before the flags go back, so that the gig hears it now rather than later.
    if (! rackspaceWasChanged)
        rackspace.setChangedFlag (false);

    rackspace.dispatchPendingMessages();

    if (gig != nullptr && ! gigWasChanged)
        gig->setChangedFlag (false);

    return true;
}
