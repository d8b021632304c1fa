#pragma once

#include "engine/RackSpaceGraphOwner.h"
#include "engine/NoDenormalsUnlessOff.h"
#include "engine/RackSpaceRenderPlan.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <vector>

/** The plug-in graph of a rackspace. Every change of a rackspace graph goes through
    the node and connection operations here, which keep the connection counts of
    the audio input block exact and park external plug-ins in the instance cache
    when predictive loading is on.

    The audio blocks reach the audio of the current device callback through it: the
    input block reads the buffer the graph was given, the output block adds into
    the graph's output mix, which becomes the graph's output.

    The graph plays through a render plan of its own (RackSpaceRenderPlan), not
    through juce::AudioProcessorGraph's render sequence, which is never played: the
    base class stays the model that is edited. Every change of the nodes, the
    connections, the graph's preparation, or a block's channel counts or latency
    gives a new plan, built on the message thread and handed to the audio thread
    through one atomic pointer; a plan replaced is freed on the message thread once
    no block can still be playing it (a count the audio thread raises before and
    after each block tells). Edits through this class build the plan at once; edits
    made through the base class, and latency changes, through the graph's change
    message.

    Threads: renderUnlessHeld on the audio thread (the player's); renderBlock and
    processBlock under the graph's callback lock (a priming block, a player of the
    graph as a processor); the node and connection operations on the message thread. */
class RackSpaceGraph : public juce::AudioProcessorGraph,
                                  private juce::ChangeListener,
                                  private juce::AudioProcessorListener,
                                  private juce::AsyncUpdater,
                                  private juce::Timer
{
public:
    explicit RackSpaceGraph (RackSpaceGraphOwner& owner);
    ~RackSpaceGraph() override;

    /** Adds a node, as the base class does, and plays it from the next block. */
    Node::Ptr addNode (std::unique_ptr<juce::AudioProcessor> processor, NodeID nodeId = {});

    /** Removes every node, as the base class does. */
    void clear();

    /** Removes a node (its connections first, one by one); false when there is none. */
    bool removeNode (NodeID nodeId);

    /** Adds a connection; false when the graph refuses it. */
    bool addConnection (const Connection& connection);
    bool addConnection (juce::uint32 srcNode, int srcChannel, juce::uint32 dstNode, int dstChannel);

    /** Removes the connection at an index of getConnections(); nothing outside the list. */
    void removeConnection (int index);

    /** Removes every connection equal to the given one; true when one was removed. */
    bool removeConnection (const Connection& connection);
    bool removeConnection (juce::uint32 srcNode, int srcChannel, juce::uint32 dstNode, int dstChannel);

    /** Copies every connection that starts or ends at the node into out (emptied first). */
    void getConnectionsOfNode (juce::uint32 nodeId, juce::OwnedArray<Connection>& out) const;

    /** Visits the node's incoming and (or) outgoing connections until the function
        returns true; a connection from the node to itself once. */
    void forEachConnectionOfNode (juce::uint32 nodeId, const std::function<bool (const Connection&)>& function,
                                  bool incoming, bool outgoing) const;

    /** Advances the play head by a block. The player of the rackspace that drives it
        (the background rackspace) does it before the graph plays, or in its place when
        the graph is left out. Audio thread. */
    void advancePlayHead (int numSamples) noexcept;

    /** Plays one block of the device through the plan: the audio input block reads the
        inputs where they are, the output mix goes to the outputs at the end (outputs
        the graph does not feed are cleared; null channels are skipped). Any length
        (longer blocks than prepared for in pieces); silence while the graph has no
        plan. Under the graph's callback lock (any thread). */
    void renderBlock (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples) noexcept;

    /** What the player plays: the block through the plan, unless the graph is suspended
        or held by another thread (see LockScope); false when it was left out (the
        outputs untouched). Audio thread, without the graph's callback lock. */
    bool renderUnlessHeld (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                           int numSamples) noexcept;

    /** The same, in place on one buffer; the MIDI is cleared (the graph's MIDI comes in
        and goes out through its blocks). */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** The graph plays in single precision only: a double block is silence. */
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    bool supportsDoublePrecisionProcessing() const override   { return false; }

    /** Prepares the graph, then builds its plan. A change of rate or block size first
        takes the plan from the audio thread, since every block is prepared again. */
    void prepareToPlay (double sampleRate, int blockSize) override;

    /** Takes the plan from the audio thread, then releases every block. */
    void releaseResources() override;

    /** Builds the plan again when the graph is no longer what it was built from; true
        when it did. Nothing off the message thread (a switch on a MIDI thread primes
        the plan there is). */
    bool updatePlan();

    /** Held around anything off the audio thread that suspends or resumes the graph or
        one of its blocks, or takes the graph's or a block's callback lock. While none is
        held the player plays the graph without trying the graph's callback lock, and the
        plan plays each block without its own (uncontended locks were most of what
        playing a graph cost beside its blocks' own work), except a block whose own code
        takes its lock (InternalPlugin::takesItsCallbackLock). While one is held, the
        player only tries the graph's lock (leaving the block out when it is held) and
        every block runs under its lock, as in juce::AudioProcessorGraph. The constructor
        returns once no block played without the locks is under way (it waits for the
        end of the block under way, never on the audio thread). Never made while holding
        a block's callback lock (the block under way may be waiting for it). Any thread
        but the audio thread; may be nested. */
    class LockScope
    {
    public:
        explicit LockScope (RackSpaceGraph& graph);
        ~LockScope();

        LockScope (const LockScope&) = delete;
        LockScope& operator= (const LockScope&) = delete;

    private:
        RackSpaceGraph& graph;
    };

    /** The plan the audio thread plays (or is about to). Message thread. */
    const RackSpaceRenderPlan* getPlan() const noexcept   { return plan.get(); }

    /** The buffer the graph was handed in this block: its first channels are the
        device inputs. Null outside processBlock. Audio thread. */
    const juce::AudioBuffer<float>* getCurrentInput() const noexcept   { return views.input; }

    /** The number of device input channels the graph takes. */
    int getNumDeviceInputs() const noexcept   { return getTotalNumInputChannels(); }

    /** The output mix of this block, which the audio output block adds into.
        Null outside processBlock. Audio thread. */
    juce::AudioBuffer<float>* getCurrentOutput() noexcept   { return views.output; }

    RackSpaceGraphOwner& owner;

private:
    struct Retired;

    void rebuildPlan();
    void publish (RackSpaceRenderPlan::Ptr next);
    void freeReleasedPlans();
    void waitUntilPlansReleased();
    bool isReleased (const Retired& r) const noexcept;
    void listenTo (const RackSpaceRenderPlan* newPlan);
    void renderPlan (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples,
                     bool lockEveryBlock) noexcept;
    bool renderHeld (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples) noexcept;
    static void clearOutputs (float* const* outputs, int numOutputs, int numSamples) noexcept;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails& details) override;
    void handleAsyncUpdate() override;
    void timerCallback() override;

    // What a block reads: the live plan, the count raised before and after each block
    // (odd while one plays), and the views the audio blocks read through.
    std::atomic<RackSpaceRenderPlan*> livePlan { nullptr };
    std::atomic<juce::uint64> renderSequence { 0 };
    std::atomic<juce::uint64> playerSequence { 0 };   // the same for the player's own turns (its thread alone)
    std::atomic<int> lockHolds { 0 };          // the LockScopes held
    RackSpaceRenderPlan::Views views;

    // Message thread: the live plan's owner, the plans replaced that a block may still
    // be playing (with the count when they were), and the processors listened to.
    RackSpaceRenderPlan::Ptr plan;

    struct Retired
    {
        RackSpaceRenderPlan::Ptr plan;
        juce::uint64 retiredAt = 0, playerAt = 0;
    };

    std::vector<Retired> retired;
    std::vector<juce::AudioProcessor*> listened;
    bool prepared = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackSpaceGraph)
};

//==============================================================================
// The block every device callback plays, in line in the player's own code.
inline bool RackSpaceGraph::renderUnlessHeld (const float* const* inputs, int numInputs,
                                              float* const* outputs, int numOutputs,
                                              int numSamples) noexcept
{
    // The player's own count goes up before the scopes and the plan are looked at (a
    // scope raises its count, a new plan is published, before they read this one). Only
    // this thread writes it; the render count stays for blocks played under the lock,
    // which a priming block on another thread may be playing now.
    const auto turn = playerSequence.fetch_add (1);

    if (lockHolds.load() == 0)
    {
        // Nobody else suspends the graph or takes a lock of it now: a scope made from
        // here on waits for this block.
        const bool rendered = ! isSuspended();

        if (rendered)
        {
            const NoDenormalsUnlessOff noDenormals;
            renderPlan (inputs, numInputs, outputs, numOutputs, numSamples, false);
        }

        playerSequence.store (turn + 2, std::memory_order_release);
        return rendered;
    }

    playerSequence.store (turn + 2, std::memory_order_release);
    return renderHeld (inputs, numInputs, outputs, numOutputs, numSamples);
}

inline void RackSpaceGraph::renderPlan (const float* const* inputs, int numInputs, float* const* outputs,
                                        int numOutputs, int numSamples, bool lockEveryBlock) noexcept
{
    if (auto* p = livePlan.load())
        p->render (inputs, numInputs, outputs, numOutputs, numSamples, getPlayHead(), views, lockEveryBlock);
    else
        clearOutputs (outputs, numOutputs, numSamples);
}
