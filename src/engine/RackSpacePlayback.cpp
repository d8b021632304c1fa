#include "engine/RackSpacePlayback.h"
#include "base/AudioThreadCode.h"

#include "engine/IOAudioProcessor.h"
#include "engine/RackSpaceState.h"
#include "engine/RackSpaceProcessorPlayer.h"

RackSpacePlayback::RackSpacePlayback (const RackSpaceState& s, std::function<void()> tick)
    : state (s), fadeTick (std::move (tick))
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

    if (player != nullptr)
        player->playedGraph = graph.get();
}

void RackSpacePlayback::releasePlayer()
{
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

void RackSpacePlayback::startFadeTimer()
{
    silenceCountdown = silenceCountdownStart;
    startTimer (fadeOutTimerIntervalMs);
}

bool RackSpacePlayback::countQuietTick (float outputLevel) noexcept
{
    if (outputLevel >= silenceThreshold)
    {
        silenceCountdown = silenceCountdownStart;
        return false;
    }

    return --silenceCountdown <= 0;
}

void RackSpacePlayback::setGraphMayRest (bool mayRest) noexcept
{
    if (player != nullptr)
        player->graphMayRest.store (mayRest);
}

bool RackSpacePlayback::isRestingAfterFade() const noexcept
{
    return player != nullptr && player->isRestingAfterFade();
}

void RackSpacePlayback::timerCallback()
{
    fadeTick();
}
