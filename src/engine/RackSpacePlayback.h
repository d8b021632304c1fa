#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

#include "engine/RackSpace.h"

class RackSpaceState;

/**
    The playing side of a rackspace: its graph, the player that feeds the graph from
    the callback hub, whether the rackspace is active, and the state of the fade-out
    that follows a deactivation (the countdown of quiet timer ticks, the holdover of
    blocks that still sound, whether the graph may rest once faded).

    The rackspace builds both graph and player, hands them over once (attach) and
    tears them down itself; the fade-out timer calls back into the rackspace.

    Threads: isActive, isRestingAfterFade and the switch flags on any thread (the
    audio thread asks isRestingAfterFade); the rest on the message thread.
*/
class RackSpacePlayback : private juce::Timer
{
public:
    using Graph = RackSpace::RackSpaceGraph;
    using Player = RackSpace::RackSpaceProcessorPlayer;

    RackSpacePlayback (const RackSpaceState& state, std::function<void()> fadeTick);
    ~RackSpacePlayback() override;

    /** Takes the graph and the player built for the rackspace. */
    void attach (std::unique_ptr<Graph> newGraph, std::unique_ptr<Player> newPlayer);

    /** Drops the player (its processor first), then the graph: the tear-down order. */
    void releasePlayer();
    void releaseGraph();

    Graph* getGraph() const noexcept     { return graph.get(); }
    Player* getPlayer() const noexcept   { return player.get(); }

    /** What the player does besides playing the graph (RackSpace::setPlayerDuties). */
    void setPlayerDuties (bool drivesPlayHead, bool mayPlayOnlySilence) noexcept;

    //==============================================================================
    // Activity
    bool isActive() const noexcept                  { return active.load(); }
    void setActive (bool shouldBeActive) noexcept   { active = shouldBeActive; }

    /** Counts the switches to this rackspace (GigManager::switchToRackspace, before the
        rackspace takes its variation): its panel view tells the variation switch that is
        part of a rackspace switch, still to be announced, from one of its own. */
    std::atomic<int>& getSwitchesTo() noexcept   { return switchesTo; }

    /** True while a variation is being applied to the blocks and widgets. */
    bool isApplyingVariation() const noexcept             { return applyingVariation.load(); }
    void setApplyingVariation (bool applying) noexcept    { applyingVariation = applying; }

    //==============================================================================
    // The fade-out after a deactivation
    /** Starts the fade-out timer with a full countdown of quiet ticks. */
    void startFadeTimer();
    void stopFadeTimer()                           { stopTimer(); }
    bool isFading() const                          { return isTimerRunning(); }

    /** One tick: true when the output has been quiet for the whole countdown. A loud
        tick starts the countdown again. */
    bool countQuietTick (float outputLevel) noexcept;

    /** Whether a block of the graph kept sounding at the last reset (holdover). */
    bool areBlocksStillActive() const noexcept         { return blocksStillActive; }

    /** The quiet ticks still needed before the fade ends. */
    int getSilenceCountdown() const noexcept   { return silenceCountdown; }
    void setBlocksStillActive (bool stillActive) noexcept   { blocksStillActive = stillActive; }

    /** Notes whether every block of the graph may rest when faded (in the player,
        where the audio thread reads it). */
    void setGraphMayRest (bool mayRest) noexcept;

    /** See RackSpace::isRestingAfterFade. */
    bool isRestingAfterFade() const noexcept;

    /** The fade-out timer period and the silence rules of deactivation. */
    static constexpr int fadeOutTimerIntervalMs = 100;
    static constexpr int silenceCountdownStart = 5;
    static constexpr float silenceThreshold = 0.001f;

private:
    void timerCallback() override;

    const RackSpaceState& state;
    std::function<void()> fadeTick;

    std::unique_ptr<Graph> graph;
    std::unique_ptr<Player> player;

    std::atomic<bool> active { false };
    std::atomic<int> switchesTo { 0 };
    std::atomic<bool> applyingVariation { false };
    bool blocksStillActive = false;
    int silenceCountdown = 0;

    JUCE_DECLARE_NON_COPYABLE (RackSpacePlayback)
};
