#include "engine/RackSpaceProcessorPlayer.h"
#include "base/AudioThreadCode.h"
#include "engine/RackSpaceState.h"

#include "engine/IOAudioProcessor.h"
#include "engine/InternalPlugin.h"
#include "engine/RackSpaceGraph.h"

KV_AUDIO_THREAD_CODE bool RackSpacePlayerDuties::isRestingAfterFade() const noexcept
{
    return outputBlock != nullptr && outputBlock->hasFadedToSilence() && graphMayRest.load (std::memory_order_relaxed);
}

RackSpaceProcessorPlayer::RackSpaceProcessorPlayer (RackSpaceGraphOwner& o)
    : RackSpacePlayerDuties (o)
{
}

void RackSpaceProcessorPlayer::prepareForDevice (juce::AudioIODevice* device)
{
    if (device == nullptr)
        return;

    preparedBlockSize = device->getCurrentBufferSizeSamples();
    juce::AudioProcessorPlayer::audioDeviceAboutToStart (device);
}

void RackSpaceProcessorPlayer::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                                           float* const* outputChannelData, int numOutputChannels,
                                                                           int numSamples,
                                                                           const juce::AudioIODeviceCallbackContext& context)
{
    if (! renderUnlessSilent (inputChannelData, numInputChannels, outputChannelData, numOutputChannels, numSamples, context))
        for (int c = 0; c < numOutputChannels; ++c)
            if (outputChannelData[c] != nullptr)
                juce::FloatVectorOperations::clear (outputChannelData[c], numSamples);
}

KV_AUDIO_THREAD_CODE bool RackSpaceProcessorPlayer::renderUnlessSilent (const float* const* inputChannelData, int numInputChannels,
                                                              float* const* outputChannelData, int numOutputChannels,
                                                              int numSamples,
                                                              const juce::AudioIODeviceCallbackContext& context)
{
    auto& graph = *playedGraph;

    // The play head moves on in every block, whether the graph plays or not; its beats
    // may start a metronome click that the graph then plays in this very block.
    if (advancesPlayHead && numSamples > 0)
        graph.advancePlayHead (numSamples);

    // A graph that would only make silence is left out: its outputs are silent.
    if (mayBeLeftOut && numSamples > 0 && owner.wouldPlayOnlySilence())
    {
        owner.playSilentBlock (numSamples);
        return false;
    }

    // A deactivating graph whose fade has reached silence rests: nobody would hear it.
    // Its output block measures the silence, so the fade timer stops it on time; once
    // that level is down to nothing the player rests, and the hub no longer calls it
    // until a fade request or a change of the graph wakes it.
    if (restsWhenFaded && numSamples > 0)
    {
        const auto checkStart = restCheckStarts();

        if (isRestingAfterFade())
        {
            outputBlock->measureSilentBlock();

            if (outputBlock->outputLevel.load (std::memory_order_relaxed) == 0.0f)
                noteResting (checkStart);

            return false;
        }
    }

    if (numSamples <= 0)
        return true;

    // Suspended, or held by another thread for a moment: the block is left out.
    // The graph reads the device's inputs where they are and writes its outputs once
    // the block is finished. A device's output buffers can be read while the block is
    // still being played (a JACK client that runs late in a cycle, after an xrun, is
    // read by the clients after it): they hold nothing of the block before its end.
    return graph.renderUnlessHeld (inputChannelData, numInputChannels, outputChannelData, numOutputChannels, numSamples);
}

void RackSpaceProcessorPlayer::primeGraph()
{
    auto& graph = *playedGraph;

    // The plan the next block plays, with every edit made so far (on the message thread;
    // a switch on another thread primes the plan there is).
    graph.updatePlan();

    if (preparedBlockSize <= 0)
        return;

    // A suspended block is not run: the plan only clears its channels. The blocks are
    // suspended and resumed under the graph's callback lock, so no block is under way.
    const RackSpaceGraph::LockScope locked (graph);
    const juce::ScopedLock sl (graph.getCallbackLock());
    const auto& nodes = graph.getNodes();
    suspendedForPriming.ensureStorageAllocated (nodes.size());
    suspendedForPriming.clearQuick();

    for (auto* node : nodes)
    {
        auto* p = node->getProcessor();
        if (p == nullptr || p->isSuspended())
            continue;

        if (auto* internal = dynamic_cast<InternalPlugin*> (p); internal != nullptr && internal->growsGraphBuffers())
            continue;

        p->suspendProcessing (true);
        suspendedForPriming.add (p);
    }

    {
        const InternalPlugin::PrimingScope priming;

        // Silent inputs, no outputs; the play head stays where it is.
        graph.renderBlock (nullptr, 0, nullptr, 0, preparedBlockSize);
    }

    for (auto* p : suspendedForPriming)
        p->suspendProcessing (false);

    suspendedForPriming.clearQuick();
}

void RackSpaceProcessorPlayer::audioDeviceAboutToStart (juce::AudioIODevice*)
{
}

void RackSpaceProcessorPlayer::audioDeviceStopped()
{
    if (playedGraph == nullptr)
        return;

    for (auto* node : playedGraph->getNodes())
        if (auto* p = node->getProcessor())
            p->reset();
}
