/*
 * Runs a rackspace whose graph feeds audio inputs into one pitch detector. The constructor
 * prepares the detector and adds it as a node; connectInputChannel then wires one input or all of
 * them to it, and getConnectedInputs reads the wiring back from the graph.
 */
#include "internalplugins/TunerRackSpace.h"
#include "engine/RackSpacePlayback.h"

#include "base/LifecycleTrace.h"
#include "engine/EngineContext.h"
#include "engine/IOAudioProcessor.h"
#include "engine/RackSpaceGraph.h"
#include "internalplugins/PitchDetectorAudioProcessor.h"

TunerRackSpace::TunerRackSpace (EngineContext& engineContext)
    : RackSpace (engineContext, "Tuner", "/Tuner")
{
    LifecycleTrace::created ("TunerRackSpace");
    getScriptOwner().setOwnerKind (ScriptOwnerKind::rackspace, "Tuner");
    getPlayback().setPlayerDuties (false, false);   // it keeps its own rules: no rest after a fade

    auto detector = std::make_unique<PitchDetectorAudioProcessor>();
    detector->setShowOctaveNumbers (false);
    detector->setOwningRackSpace (this);   // its preparation reads the A4 option
    detector->setRateAndBufferSizeDetails (getGraph()->getSampleRate(), getGraph()->getBlockSize());
    detector->prepareToPlay (getGraph()->getSampleRate(), getGraph()->getBlockSize());
    // Taken before the move, which empties the unique_ptr. If no node is created the pointer is
    // reset to null, and connectInputChannel then does nothing.
    pitchDetector = detector.get();

    if (auto* node = addProcessorNode (std::move (detector)))
        tunerNodeId = node->nodeID.uid;
    else
        pitchDetector = nullptr;
}

TunerRackSpace::~TunerRackSpace()
{
    LifecycleTrace::deleted ("TunerRackSpace");
}

void TunerRackSpace::connectInputChannel (int channel)
{
    auto* input = dynamic_cast<IOAudioProcessor*> (getProcessorForNode (getAudioNodeId (true)));

    if (pitchDetector == nullptr || input == nullptr)
        return;

    const int inputs = getContext().getNumActiveInputChannels();

    // 0 selects all inputs and 1 to inputs selects a single one: with two inputs, 0, 1 and 2 are
    // accepted and 3 is ignored.
    if (channel < 0 || channel > inputs)
        return;

    if (channel == 0)
    {
        // All inputs meet on the detector's channel 0.
        for (int i = 0; i < inputs; ++i)
            addConnection (getAudioNodeId (true), i, tunerNodeId, 0);
    }
    else
    {
        // Earlier wires must go first, or the detector would still receive the other inputs mixed
        // in. Channel 2 then connects source channel 1.
        removeAllConnectionsOfNode (tunerNodeId);
        addConnection (getAudioNodeId (true), channel - 1, tunerNodeId, 0);
    }

    // The flag is read by the audio thread; the lock keeps it in step with the wiring.
    const juce::ScopedLock sl (getContext().getAudioCallbackLock());
    input->loudestChannelOnly = channel == 0;
}

// The results count from 0, unlike the argument of connectInputChannel: after channel 2 the array
// holds 1. Sorting makes the result independent of the graph's order.
juce::Array<int> TunerRackSpace::getConnectedInputs() const
{
    juce::Array<int> inputs;

    for (auto& c : getGraph()->getConnections())
        if (c.source.nodeID.uid == getAudioNodeId (true) && c.destination.nodeID.uid == tunerNodeId)
            inputs.addIfNotAlreadyThere (c.source.channelIndex);

    inputs.sort();
    return inputs;
}
