#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

/**
    What the audio thread plays for a rackspace graph: the graph's nodes in the order
    they run, each with its processor, its channels and its MIDI buffer, and before
    each node the steps that fill its inputs from the outputs it is wired to (copies,
    sums where several connections meet one input, the MIDI its MIDI input is wired
    to, and a delay on each connection whose source path is shorter than the longest
    into that node, so that parallel paths through latent plug-ins stay aligned).

    A plan is built on the message thread from the graph as it stands and never
    changes after that; the graph builds a new one for every change of its nodes,
    connections, channel counts or latencies (RackSpaceGraph, which also hands plans
    to the audio thread). Everything a block touches lies in one allocation: the
    plan's header, its node and step tables, the channel pointers, the delay lines
    and the sample block every channel lives in. Only the MIDI buffers' storage lies
    elsewhere (a MIDI buffer owns it).

    The plan holds a reference to every node it names, so no processor it plays is
    deleted while it may be playing.

    A node runs as the graph runs it, with the graph's play head; a suspended processor
    only has its channels cleared, and a bypassed node without a bypass parameter of its
    own runs processBlockBypassed. A node's own bypass flag is taken when the plan is
    built, so that a block reads nothing of the nodes (a block of the host is bypassed
    by suspending its processor, and nothing of the host sets that flag): a plan whose
    flags changed no longer matches the graph. A node runs under its processor's callback
    lock when the caller asks for that (while another thread may take the lock: RackSpaceGraph's
    LockScope) and always for a block of ours whose own code takes that lock
    (InternalPlugin::takesItsCallbackLock).
    The graph's own I/O nodes (juce::AudioProcessorGraph::AudioGraphIOProcessor) do
    not run: an audio input node is handed the block's inputs, the others nothing
    (a rackspace's output is what its audio output block adds into the output mix).

    Threads: build and matches on the message thread; render on the audio thread
    (or on the message thread while the audio thread cannot reach the plan).
*/
class RackSpaceRenderPlan
{
public:
    using Graph = juce::AudioProcessorGraph;
    using Node = Graph::Node;

    struct Deleter
    {
        void operator() (RackSpaceRenderPlan* plan) const noexcept;
    };

    using Ptr = std::unique_ptr<RackSpaceRenderPlan, Deleter>;

    /** Builds the plan for the graph as it stands, for blocks of up to the graph's
        block size; null while the graph is not prepared (no sample rate or block size).
        Message thread. */
    static Ptr build (const Graph& graph);

    /** True while the graph is what the plan was built from: the same nodes, the same
        connections, every processor with the channel counts and latency it had and every
        node with the bypass flag it had. */
    bool matches (const Graph& graph) const;

    /** Where the block's audio is while the plan plays it: the inputs the audio input
        block reads and the output mix the audio output block adds into. */
    struct Views
    {
        const juce::AudioBuffer<float>* input = nullptr;
        juce::AudioBuffer<float>* output = nullptr;
    };

    /** Plays a block of any length (longer ones in pieces of the block size). The
        inputs are the device's: a null array or channel is silence, channels beyond
        the graph's inputs are not read; the output mix is copied to the outputs at the
        end, device outputs the graph does not feed are cleared, null ones skipped. The
        views are set while the nodes run and cleared after. With lockEveryBlock each
        node runs under its processor's callback lock; without, only the blocks whose own
        code takes theirs. Audio thread. */
    void render (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples,
                 juce::AudioPlayHead* playHead, Views& views, bool lockEveryBlock = true) noexcept;

    /** The graph's latency by this plan: the longest path into the last node without
        outputs, as the graph reports it. */
    int getLatencySamples() const noexcept   { return latencySamples; }

    /** The longest block played in one piece, and the rate the graph was prepared for. */
    int getBlockSize() const noexcept        { return blockSize; }
    double getSampleRate() const noexcept    { return sampleRate; }

    int getNumNodes() const noexcept         { return numSteps; }
    int getNumChannelBuffers() const noexcept   { return numBuffers; }

    /** The size of the plan's one allocation, in bytes. */
    size_t getStorageBytes() const noexcept  { return storageBytes; }

    /** The node ids in the order they run. */
    std::vector<juce::uint32> getRunOrder() const;

    /** The processors the plan plays. */
    std::vector<juce::AudioProcessor*> getProcessors() const;

    RackSpaceRenderPlan (const RackSpaceRenderPlan&) = delete;
    RackSpaceRenderPlan& operator= (const RackSpaceRenderPlan&) = delete;

private:
    struct Step;
    struct Op;
    struct Layout;
    class Builder;

    RackSpaceRenderPlan() = default;
    ~RackSpaceRenderPlan();

    [[gnu::always_inline]] void renderPiece (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples,
                      juce::AudioPlayHead* playHead, Views& views, bool lockEveryBlock) noexcept;

    void renderInPieces (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples,
                      juce::AudioPlayHead* playHead, Views& views, bool lockEveryBlock) noexcept;
    void play (Step& step, juce::AudioBuffer<float>& buffer) noexcept;
    juce::MidiBuffer& spareMidiFor (const Step& step) noexcept;
    static void perform (Op& op, int numSamples) noexcept;

    // What a block reads, first.
    Step* steps = nullptr;
    Op* ops = nullptr;
    int numSteps = 0, numOps = 0;
    int blockSize = 0;
    int graphInputs = 0, graphOutputs = 0;
    float** inputPointers = nullptr;           // the block's inputs, as the input view refers to them
    float** mixPointers = nullptr;             // the output mix
    const float* silence = nullptr;            // a channel of zeros, never written

    // Held for the plan's life, touched only when it is built and freed.
    Node::Ptr* nodes = nullptr;
    juce::MidiBuffer* midiBuffers = nullptr;
    int numMidiBuffers = 0;
    int numBuffers = 0;
    int latencySamples = 0;
    double sampleRate = 0.0;
    size_t storageBytes = 0;

    // What the plan was built from (matches).
    struct NodeShape
    {
        Node* node = nullptr;
        int inputs = 0, outputs = 0, latency = 0;
        bool acceptsMidi = false, producesMidi = false;
        bool bypassed = false;   // the node's own bypass flag (Node::setBypassed)
    };

    std::vector<NodeShape> shapes;
    std::vector<Graph::Connection> connections;
};
