/*
 * Starts, fades out and stops the playing of one rackspace's graph. startPlaying resumes the graph
 * and registers its player with the audio callback hub; startFade sets the input and output blocks
 * fading and polls the output level by timer until stopPlaying suspends everything and removes the
 * player. attach has to come first, since starting and stopping use graph and player without a
 * null test.
 */
#include "engine/RackSpacePlayback.h"
#include "base/AudioThreadCode.h"

#include "engine/AudioCallbackHub.h"
#include "engine/IOAudioProcessor.h"
#include "engine/InternalPlugin.h"
#include "engine/RackSpaceGraph.h"
#include "engine/RackSpaceProcessorPlayer.h"
#include "engine/RackSpaceSettings.h"
#include "engine/RackSpaceState.h"

RackSpacePlayback::RackSpacePlayback (const RackSpaceState& s, AudioCallbackHub& callbackHub)
    : state (s), hub (callbackHub)
{
}

RackSpacePlayback::~RackSpacePlayback()
{
    stopTimer();
}

void RackSpacePlayback::attach (std::unique_ptr<Graph> newGraph, std::unique_ptr<Player> newPlayer)
{
    graph = std::move (newGraph);
    player = std::move (newPlayer);

    // The player gets a plain pointer while this object keeps ownership, so the player has to be
    // released before the graph.
    if (player != nullptr)
        player->playedGraph = graph.get();
}

void RackSpacePlayback::releasePlayer()
{
    // Detaches the player from its processor before the player is deleted.
    if (player != nullptr)
        player->setProcessor (nullptr);

    player.reset();
}

void RackSpacePlayback::releaseGraph()
{
    graph.reset();
}

void RackSpacePlayback::setPlayerDuties (bool drivesPlayHead, bool mayPlayOnlySilence) noexcept
{
    player->advancesPlayHead = drivesPlayHead;
    player->mayBeLeftOut = mayPlayOnlySilence;
    player->restsWhenFaded = false;
}

//==============================================================================
void RackSpacePlayback::startPlaying()
{
    // A rackspace chosen again during its fade must not be stopped by a tick left over from that
    // fade.
    stopTimer();

    for (auto* node : graph->getNodes())
        if (auto* internal = dynamic_cast<InternalPlugin*> (node->getProcessor()))
            internal->rackspaceAboutToActivate();

    // Only a graph whose fade ended is suspended; one still fading out is played by the
    // audio thread under its callback lock, which suspendProcessing would take.
    if (graph->isSuspended())
    {
        const Graph::LockScope locked (*graph);
        graph->suspendProcessing (false);
    }

    if (auto* output = state.getAudioOutputBlock())
        output->resetFade();

    if (auto* input = state.getAudioInputBlock())
        input->resetFade();

    // Primed only while the hub does not know the player; one still fading out is registered
    // already and goes on as it is.
    if (! hub.isRegistered (player.get()))
        player->primeGraph();

    hub.addAudioCallback (player.get(), player->getPreparedBlockSize());
}

void RackSpacePlayback::startFade (const RackSpaceSettings& settings)
{
    // With holdover and blocks still active, no fade is started. The timer below runs all the
    // same, so playing ends once the output has fallen silent by itself.
    if (! (settings.useHoldover && blocksStillActive))
    {
        if (auto* input = state.getAudioInputBlock())
            input->startFadeOut (settings.maxDeactivationTimeIn);

        if (auto* output = state.getAudioOutputBlock())
            output->startFadeOut (settings.maxDeactivationTime);
    }

    silenceCountdown = silenceCountdownStart;
    startTimer (fadeOutTimerIntervalMs);
}

void RackSpacePlayback::stopNow()
{
    stopTimer();
    stopPlaying (false);
}

void RackSpacePlayback::tickFadeOut()
{
    auto* output = state.getAudioOutputBlock();
    // Without an output block the level counts as silence, so the countdown still reaches its end.
    const float level = output != nullptr ? output->outputLevel.load() : 0.0f;

    // A loud tick starts the countdown again.
    if (level >= silenceThreshold)
    {
        silenceCountdown = silenceCountdownStart;
        return;
    }

    // Silent ticks must follow one another: from a start value of 3, the third in a row ends the
    // playing.
    if (--silenceCountdown > 0)
        return;

    stopTimer();

    // The order of the fade's end: output block, input block, graph.
    stopPlaying (true);
}

void RackSpacePlayback::timerCallback()
{
    tickFadeOut();
}

void RackSpacePlayback::stopPlaying (bool outputBlockFirst)
{
    {
        // Both blocks and the graph are suspended under one hold of the graph's lock. It is
        // released before the hub is called.
        const Graph::LockScope locked (*graph);
        auto* input = state.getAudioInputBlock();
        auto* output = state.getAudioOutputBlock();

        for (auto* block : { outputBlockFirst ? output : input, outputBlockFirst ? input : output })
            if (block != nullptr)
                block->suspendProcessing (true);

        graph->suspendProcessing (true);
    }

    hub.removeAudioCallback (player.get());

    // The blocks hear of the deactivation after the player has left the hub, the reverse of
    // startPlaying, which tells them before it registers the player.
    for (auto* node : graph->getNodes())
        if (auto* internal = dynamic_cast<InternalPlugin*> (node->getProcessor()))
            internal->rackspaceDeactivated();
}

bool RackSpacePlayback::isPlayerRegistered() const
{
    return player != nullptr && hub.isRegistered (player.get());
}

const juce::CriticalSection& RackSpacePlayback::getGraphCallbackLock() const noexcept
{
    // The reference is valid only as long as the graph exists, so it must not be kept beyond
    // releaseGraph.
    return graph->getCallbackLock();
}

//==============================================================================
void RackSpacePlayback::setGraphMayRest (bool mayRest) noexcept
{
    if (player != nullptr)
        player->graphMayRest.store (mayRest);

    // Called after the new setting is stored, so a player that wakes finds it in place.
    wake();
}

KV_AUDIO_THREAD_CODE bool RackSpacePlayback::isRestingAfterFade() const noexcept
{
    return player != nullptr && player->isRestingAfterFade();
}

void RackSpacePlayback::wake() noexcept
{
    if (player != nullptr)
        player->wake();
}
