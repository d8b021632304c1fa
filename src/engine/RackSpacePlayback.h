#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

class AudioCallbackHub;
class RackSpaceGraph;
class RackSpaceProcessorPlayer;
class RackSpaceState;
struct RackSpaceSettings;

/**
    The playing side of a rackspace, and the audio half of its switches: its graph,
    the player that feeds the graph from the callback hub, whether the rackspace is
    active, and the fade-out that follows a deactivation (the countdown of quiet
    timer ticks, the holdover of blocks that still sound, whether the graph may rest
    once faded).

    It starts playing (resumes the graph, resets the audio blocks' fades, hands the
    player to the hub), fades (the audio blocks fade out, its own timer counts quiet
    ticks and ends the fade) and stops (suspends the audio blocks and the graph, takes
    the player from the hub, tells the internal blocks). The rackspace does the rest
    of a switch (script, widgets, MIDI tables, windows) around these calls.

    The rackspace builds graph and player, hands them over once (attach) and tears
    them down through releasePlayer and releaseGraph.

    Threads: isActive, isRestingAfterFade, wake and the switch flags on any thread
    (the audio thread asks isRestingAfterFade); startPlaying, startFade and stopNow
    on the switching thread (the message thread or a MIDI input thread); the rest on
    the message thread.
*/
class RackSpacePlayback : private juce::Timer
{
public:
    using Graph = RackSpaceGraph;
    using Player = RackSpaceProcessorPlayer;

    RackSpacePlayback (const RackSpaceState& state, AudioCallbackHub& hub);
    ~RackSpacePlayback() override;

    /** Takes the graph and the player built for the rackspace. */
    void attach (std::unique_ptr<Graph> newGraph, std::unique_ptr<Player> newPlayer);

    /** Drops the player (its processor first), then the graph: the tear-down order. */
    void releasePlayer();
    void releaseGraph();

    Graph* getGraph() const noexcept     { return graph.get(); }
    Player* getPlayer() const noexcept   { return player.get(); }

    /** What the player does besides playing the graph: advance the play head before
        each block (the background rackspace), and ask the rackspace's
        wouldPlayOnlySilence whether to leave the graph out. The player keeps both, so
        an ordinary rackspace's block costs neither. A rackspace that sets its duties
        keeps its own rules and does not rest after a fade. Constructor of the
        rackspace kinds that need them (the background, global and tuner rackspaces). */
    void setPlayerDuties (bool drivesPlayHead, bool mayPlayOnlySilence) noexcept;

    //==============================================================================
    // Playing
    /** The audio half of an activation: ends a fade still running, tells the internal
        blocks the rackspace is about to play, resumes a graph
        whose fade had ended (one still fading is played by the audio thread under its
        callback lock, which resuming would take), resets the fades of the audio
        blocks and registers the player with the hub (priming the graph first when
        the player was not registered). */
    void startPlaying();

    /** The fade of a deactivation: the audio blocks fade out over the rackspace's
        times (unless holdover keeps blocks sounding), and the fade-out timer counts
        quiet ticks until the output has been below silenceThreshold for
        silenceCountdownStart ticks; then the output block, the input block and the
        graph are suspended and the player leaves the hub. */
    void startFade (const RackSpaceSettings& settings);

    /** Stops at once: no fade; the audio blocks, then the graph, are suspended and the
        player leaves the hub. */
    void stopNow();

    /** Stops the fade-out timer and leaves the rest as it is (a rackspace being
        destroyed). */
    void cancelFade()   { stopTimer(); }

    /** One tick of the fade-out timer (the timer's own call; tests tick by hand). */
    void tickFadeOut();

    /** True while the fade-out timer runs. */
    bool isFading() const   { return isTimerRunning(); }

    /** True while the player is registered with the callback hub. */
    bool isPlayerRegistered() const;

    /** The lock JUCE holds around processing the graph: the player takes it on the
        audio thread, the graph's own changes take it on the message thread for a few
        stores. */
    const juce::CriticalSection& getGraphCallbackLock() const noexcept;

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
    // Holdover and rest after the fade
    /** Whether a block of the graph kept sounding at the last reset (holdover). */
    bool areBlocksStillActive() const noexcept              { return blocksStillActive; }
    void setBlocksStillActive (bool stillActive) noexcept   { blocksStillActive = stillActive; }

    /** The quiet ticks still needed before the fade ends. */
    int getSilenceCountdown() const noexcept   { return silenceCountdown; }

    /** Notes whether every block of the graph may rest when faded (in the player,
        where the audio thread reads it), and wakes the player. */
    void setGraphMayRest (bool mayRest) noexcept;

    /** True while the rackspace deactivates, its output block's fade-out has reached
        silence (a whole block at gain 0 has run, no fade request waits) and every block
        of its graph may stop there (external plug-ins, and internal blocks that say so):
        the player of an ordinary rackspace then leaves the graph out, its outputs
        silent, until an activation resets the fade or the fade timer unregisters it.
        Holdover starts no fade and never rests. Any thread; the audio thread asks. */
    bool isRestingAfterFade() const noexcept;

    /** Tells a player resting on the hub to look again in the next block. */
    void wake() noexcept;

    /** The fade-out timer period and the silence rules of deactivation. */
    static constexpr int fadeOutTimerIntervalMs = 100;
    static constexpr int silenceCountdownStart = 5;
    static constexpr float silenceThreshold = 0.001f;

private:
    void timerCallback() override;

    /** Suspends the audio blocks (in the order asked for) and the graph, takes the
        player from the hub and tells the internal blocks the rackspace is no longer
        active. */
    void stopPlaying (bool outputBlockFirst);

    const RackSpaceState& state;
    AudioCallbackHub& hub;

    std::unique_ptr<Graph> graph;
    std::unique_ptr<Player> player;

    std::atomic<bool> active { false };
    std::atomic<int> switchesTo { 0 };
    std::atomic<bool> applyingVariation { false };
    bool blocksStillActive = false;
    int silenceCountdown = 0;

    JUCE_DECLARE_NON_COPYABLE (RackSpacePlayback)
};
