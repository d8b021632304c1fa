#include "engine/RackSpaceRenderPlan.h"
#include "base/AudioThreadCode.h"
#include "engine/IOAudioProcessor.h"
#include "engine/InternalPlugin.h"

#include <algorithm>
#include <map>
#include <new>
#include <set>

namespace
{
    enum StepKind : int
    {
        runsProcessor = 0,
        graphAudioInput,    // the graph's own audio input node: handed the block's inputs
        graphIO             // the graph's other I/O nodes: nothing to do
    };

    constexpr size_t storageAlignment = 64;
    constexpr int midiBufferBytes = 4096;

    size_t roundUp (size_t value, size_t alignment) noexcept
    {
        return (value + alignment - 1) / alignment * alignment;
    }
}

struct RackSpaceRenderPlan::Step
{
    // What each block reads of a step, in as few bytes as it takes (a step's spare MIDI
    // buffer, rarely needed, is found from its place: spareMidiFor).
    juce::AudioProcessor* processor = nullptr;
    float** channels = nullptr;
    juce::MidiBuffer* midi = nullptr;
    int numChannels = 0;
    int endOp = 0;          // the ops from the previous step's endOp up to this one fill its inputs
    juce::uint8 kind = runsProcessor;
    bool alwaysLocked = true;   // the processor's own code takes its callback lock

    // The node's own bypass flag as the plan was built (a change of it makes a new plan:
    // see matches), so that a block reads nothing of the node: the nodes lie apart from
    // their processors, each on a page of its own.
    bool nodeBypassed = false;
};

struct RackSpaceRenderPlan::Op
{
    enum Kind : int
    {
        clear,
        copy,
        add,
        delayCopy,
        delayAdd,
        clearMidi,
        addMidi
    };

    Kind kind = clear;
    int length = 0;         // of the delay line
    int position = 0;       // in the delay line

    // An audio op's channels, or a MIDI op's buffers (kind tells which).
    union
    {
        float* destination = nullptr;
        juce::MidiBuffer* midiDestination;
    };

    union
    {
        const float* source = nullptr;
        const juce::MidiBuffer* midiSource;
    };

    float* line = nullptr;
};

//==============================================================================
/** Works out the order, the channel buffers and the input steps of a graph, in
    buffer numbers; the plan is laid out from it. */
class RackSpaceRenderPlan::Builder
{
public:
    using NodeID = Graph::NodeID;
    using NodeAndChannel = Graph::NodeAndChannel;
    static constexpr int midiChannel = Graph::midiChannelIndex;

    struct BuiltOp
    {
        Op::Kind kind = Op::clear;
        int destination = 0, source = 0, delay = 0;
    };

    struct BuiltStep
    {
        Node::Ptr node;
        int kind = runsProcessor;
        std::vector<int> channels;
        int midi = 0;
        int endOp = 0;
    };

    Builder (const Graph& graph)
        : connections (graph.getConnections())
    {
        for (auto& c : connections)
            sourcesOf[c.destination].push_back (c.source);

        order (graph);

        for (int i = 0; i < (int) steps.size(); ++i)
            positionOf[steps[(size_t) i].node->nodeID] = i;

        for (auto& c : connections)
        {
            const auto at = positionOf.find (c.destination.nodeID);
            auto& last = lastUse[c.source];
            last = std::max (last, at != positionOf.end() ? at->second : -1);
        }

        // The nodes that neither take nor make MIDI (no MIDI can be wired to or from
        // them) all play with one MIDI buffer, emptied once at the start of the block:
        // none of them reads it, so a step of its own, emptied before each, is not needed.
        for (auto& s : steps)
        {
            if (hasNoMidi (*s.node->getProcessor()))
            {
                idleMidi = takeMidiBuffer();
                addOp (Op::clearMidi, idleMidi);
                break;
            }
        }

        for (int i = 0; i < (int) steps.size(); ++i)
            plan (i);
    }

    std::vector<Graph::Connection> connections;
    std::vector<BuiltStep> steps;
    std::vector<BuiltOp> ops;
    int numBuffers = 0, numMidiBuffers = 0;
    int idleMidi = -1;
    int latency = 0;

private:
    static bool hasNoMidi (const juce::AudioProcessor& p)   { return ! p.acceptsMidi() && ! p.producesMidi(); }

    // Runs the nodes as the graph orders them: in id order, each put before the first
    // node already placed that it feeds (directly or through others).
    void order (const Graph& graph)
    {
        std::map<NodeID, std::set<NodeID>> parents;
        std::vector<Node*> ordered;

        for (auto* node : graph.getNodes())
        {
            size_t at = 0;

            for (; at < ordered.size(); ++at)
            {
                const auto& p = parents[ordered[at]->nodeID];

                if (p.find (node->nodeID) != p.end())
                    break;
            }

            ordered.insert (ordered.begin() + (std::ptrdiff_t) at, node);
            collectParents (node->nodeID, parents[node->nodeID], parents);
        }

        for (auto* node : ordered)
        {
            BuiltStep step;
            step.node = node;
            steps.push_back (std::move (step));
        }
    }

    std::set<NodeID> sourceNodesOf (NodeID node) const
    {
        std::set<NodeID> result;

        for (auto it = sourcesOf.lower_bound ({ node, std::numeric_limits<int>::min() });
             it != sourcesOf.end() && it->first.nodeID == node; ++it)
            for (auto& s : it->second)
                result.insert (s.nodeID);

        return result;
    }

    void collectParents (NodeID child, std::set<NodeID>& into, const std::map<NodeID, std::set<NodeID>>& known) const
    {
        for (auto parent : sourceNodesOf (child))
        {
            if (parent == child || ! into.insert (parent).second)
                continue;

            if (auto found = known.find (parent); found != known.end())
            {
                into.insert (found->second.begin(), found->second.end());
                continue;
            }

            collectParents (parent, into, known);
        }
    }

    //==============================================================================
    int takeBuffer()
    {
        if (! freeBuffers.empty())
        {
            const auto first = freeBuffers.begin();
            const int b = *first;
            freeBuffers.erase (first);
            return b;
        }

        return numBuffers++;
    }

    int takeMidiBuffer()
    {
        if (! freeMidiBuffers.empty())
        {
            const auto first = freeMidiBuffers.begin();
            const int b = *first;
            freeMidiBuffers.erase (first);
            return b;
        }

        return numMidiBuffers++;
    }

    void addOp (Op::Kind kind, int destination, int source = 0, int delay = 0)
    {
        ops.push_back ({ kind, destination, source, delay });
    }

    /** The sources wired to an input that have played by the time the node plays (a
        source after it, in a feedback loop, is silence). */
    std::vector<NodeAndChannel> playedSourcesOf (NodeAndChannel input, int position) const
    {
        std::vector<NodeAndChannel> result;

        if (auto found = sourcesOf.find (input); found != sourcesOf.end())
            for (auto& s : found->second)
                if (live.count (s) != 0 || liveMidi.count (s) != 0)
                    if (auto at = positionOf.find (s.nodeID); at != positionOf.end() && at->second < position)
                        result.push_back (s);

        return result;
    }

    int delayOf (NodeID node) const
    {
        auto found = delays.find (node);
        return found != delays.end() ? found->second : 0;
    }

    void plan (int position)
    {
        auto& step = steps[(size_t) position];
        auto& processor = *step.node->getProcessor();
        const auto id = step.node->nodeID;
        const int ins = processor.getTotalNumInputChannels();
        const int outs = processor.getTotalNumOutputChannels();
        const int total = std::max (ins, outs);

        if (auto* io = dynamic_cast<Graph::AudioGraphIOProcessor*> (&processor))
            step.kind = io->getType() == Graph::AudioGraphIOProcessor::audioInputNode ? graphAudioInput : graphIO;

        // The longest path into the node, over every node wired to it.
        int maxLatency = 0;

        for (auto source : sourceNodesOf (id))
            maxLatency = std::max (maxLatency, delayOf (source));

        std::set<NodeAndChannel> taken;     // sources whose buffer the node plays in
        std::set<NodeAndChannel> read;      // sources read by this node
        step.channels.assign ((size_t) total, 0);
        int unconnected = -1;               // one silent buffer for every unconnected input-only channel

        for (int k = 0; k < ins; ++k)
        {
            const auto sources = playedSourcesOf ({ id, k }, position);

            for (auto& s : sources)
                read.insert (s);

            if (sources.empty())
            {
                // An input that is not an output too is only read: the node's unconnected
                // ones share one buffer, cleared once before it plays.
                if (k >= outs && unconnected >= 0)
                {
                    step.channels[(size_t) k] = unconnected;
                    continue;
                }

                const int b = takeBuffer();
                addOp (Op::clear, b);
                step.channels[(size_t) k] = b;

                if (k >= outs)
                    unconnected = b;

                continue;
            }

            const auto& first = sources.front();

            // A source nobody reads after this node, undelayed: the node plays in its buffer.
            if (sources.size() == 1 && lastUse[first] == position && taken.count (first) == 0
                 && maxLatency - delayOf (first.nodeID) <= 0)
            {
                taken.insert (first);
                step.channels[(size_t) k] = live[first];
                continue;
            }

            const int b = takeBuffer();
            bool firstOne = true;

            for (auto& s : sources)
            {
                const int delay = maxLatency - delayOf (s.nodeID);
                const auto kind = firstOne ? (delay > 0 ? Op::delayCopy : Op::copy)
                                           : (delay > 0 ? Op::delayAdd : Op::add);
                addOp (kind, b, live[s], std::max (0, delay));
                firstOne = false;
            }

            step.channels[(size_t) k] = b;
        }

        // Output channels beyond the inputs start silent, unless the block writes every
        // one of them (the audio input block: the device's inputs or silence).
        const auto* io = dynamic_cast<const IOAudioProcessor*> (&processor);
        const bool writesEveryOutput = io != nullptr && io->getIOType() == IOAudioProcessor::audioInput;

        for (int k = ins; k < total; ++k)
        {
            const int b = takeBuffer();

            if (! writesEveryOutput)
                addOp (Op::clear, b);

            step.channels[(size_t) k] = b;
        }

        // MIDI: the node's MIDI input, summed from what it is wired to.
        if (idleMidi >= 0 && hasNoMidi (processor))
        {
            step.midi = idleMidi;
        }
        else
        {
            const auto sources = playedSourcesOf ({ id, midiChannel }, position);

            for (auto& s : sources)
                read.insert (s);

            if (sources.size() == 1 && lastUse[sources.front()] == position)
            {
                taken.insert (sources.front());
                step.midi = liveMidi[sources.front()];
            }
            else
            {
                step.midi = takeMidiBuffer();
                addOp (Op::clearMidi, step.midi);

                for (auto& s : sources)
                    addOp (Op::addMidi, step.midi, liveMidi[s]);
            }
        }

        step.endOp = (int) ops.size();

        // What the node read and nobody reads later is free again; what it plays in is its own.
        for (auto& s : read)
        {
            if (lastUse[s] > position)
                continue;

            if (taken.count (s) == 0)
            {
                if (s.isMIDI())
                    freeMidiBuffers.insert (liveMidi[s]);
                else
                    freeBuffers.insert (live[s]);
            }

            live.erase (s);
            liveMidi.erase (s);
        }

        for (int k = 0; k < total; ++k)
        {
            const NodeAndChannel output { id, k };
            auto used = lastUse.find (output);

            if (k < outs && used != lastUse.end() && used->second > position)
                live[output] = step.channels[(size_t) k];
            else
                freeBuffers.insert (step.channels[(size_t) k]);   // a set: the shared one once
        }

        {
            const NodeAndChannel output { id, midiChannel };
            auto used = lastUse.find (output);

            if (used != lastUse.end() && used->second > position)
                liveMidi[output] = step.midi;
            else if (step.midi != idleMidi)
                freeMidiBuffers.insert (step.midi);
        }

        delays[id] = maxLatency + processor.getLatencySamples();

        if (outs == 0)
            latency = maxLatency;
    }

    std::map<NodeAndChannel, std::vector<NodeAndChannel>> sourcesOf;
    std::map<NodeID, int> positionOf;
    std::map<NodeAndChannel, int> lastUse;      // the last position that reads an output
    std::map<NodeAndChannel, int> live, liveMidi;   // outputs still to be read, by buffer
    std::set<int> freeBuffers, freeMidiBuffers;
    std::map<NodeID, int> delays;
};

//==============================================================================
RackSpaceRenderPlan::Ptr RackSpaceRenderPlan::build (const Graph& graph)
{
    const int blockSize = graph.getBlockSize();

    if (blockSize <= 0 || graph.getSampleRate() <= 0.0)
        return nullptr;

    const Builder b (graph);
    const int ins = std::max (0, graph.getTotalNumInputChannels());
    const int outs = std::max (0, graph.getTotalNumOutputChannels());
    const int numSteps = (int) b.steps.size();
    const int numOps = (int) b.ops.size();
    int numStepChannels = 0;
    int delaySamples = 0;

    for (auto& s : b.steps)
        numStepChannels += (int) s.channels.size();

    for (auto& op : b.ops)
        delaySamples += op.delay;

    // One allocation: the header, the tables, the MIDI buffers, then the samples.
    size_t size = 0;
    const auto place = [&size] (size_t bytes, size_t alignment)
    {
        size = roundUp (size, alignment);
        const size_t at = size;
        size += bytes;
        return at;
    };

    const size_t stride = roundUp ((size_t) blockSize, storageAlignment / sizeof (float));
    const size_t atHeader = place (sizeof (RackSpaceRenderPlan), storageAlignment);
    const size_t atSteps = place (sizeof (Step) * (size_t) numSteps, alignof (Step));
    const size_t atOps = place (sizeof (Op) * (size_t) numOps, alignof (Op));
    const size_t atChannels = place (sizeof (float*) * (size_t) numStepChannels, alignof (float*));
    const size_t atInputs = place (sizeof (float*) * (size_t) ins, alignof (float*));
    const size_t atMix = place (sizeof (float*) * (size_t) outs, alignof (float*));
    const size_t atNodes = place (sizeof (Node::Ptr) * (size_t) numSteps, alignof (Node::Ptr));
    const int numMidi = b.numMidiBuffers + numSteps;   // a spare per node after the buffers
    const size_t atMidi = place (sizeof (juce::MidiBuffer) * (size_t) numMidi, alignof (juce::MidiBuffer));
    const size_t atSamples = place (sizeof (float) * stride * (size_t) (b.numBuffers + 1 + outs), storageAlignment);
    const size_t atDelays = place (sizeof (float) * (size_t) delaySamples, alignof (float));
    size = roundUp (size, storageAlignment);

    auto* storage = static_cast<char*> (::operator new (size, std::align_val_t (storageAlignment)));
    std::memset (storage, 0, size);
    auto* plan = new (storage + atHeader) RackSpaceRenderPlan();
    Ptr result (plan);

    plan->storageBytes = size;
    plan->blockSize = blockSize;
    plan->sampleRate = graph.getSampleRate();
    plan->graphInputs = ins;
    plan->graphOutputs = outs;
    plan->latencySamples = b.latency;
    plan->numBuffers = b.numBuffers;

    auto* samples = reinterpret_cast<float*> (storage + atSamples);
    const auto buffer = [samples, stride] (int index) { return samples + stride * (size_t) index; };
    plan->silence = buffer (b.numBuffers);

    plan->mixPointers = reinterpret_cast<float**> (storage + atMix);

    for (int c = 0; c < outs; ++c)
        plan->mixPointers[c] = buffer (b.numBuffers + 1 + c);

    plan->inputPointers = reinterpret_cast<float**> (storage + atInputs);

    plan->nodes = reinterpret_cast<Node::Ptr*> (storage + atNodes);

    for (int i = 0; i < numSteps; ++i)
        new (plan->nodes + i) Node::Ptr (b.steps[(size_t) i].node);

    plan->midiBuffers = reinterpret_cast<juce::MidiBuffer*> (storage + atMidi);

    for (int i = 0; i < numMidi; ++i)
    {
        new (plan->midiBuffers + i) juce::MidiBuffer();
        plan->midiBuffers[i].ensureSize (midiBufferBytes);
        ++plan->numMidiBuffers;
    }

    plan->ops = reinterpret_cast<Op*> (storage + atOps);
    auto* line = reinterpret_cast<float*> (storage + atDelays);

    for (int i = 0; i < numOps; ++i)
    {
        const auto& from = b.ops[(size_t) i];
        auto* op = new (plan->ops + i) Op();
        op->kind = from.kind;

        if (from.kind == Op::clearMidi || from.kind == Op::addMidi)
        {
            op->midiDestination = plan->midiBuffers + from.destination;
            op->midiSource = plan->midiBuffers + from.source;
            continue;
        }

        op->destination = buffer (from.destination);
        op->source = buffer (from.source);

        if (from.kind == Op::delayCopy || from.kind == Op::delayAdd)
        {
            op->line = line;
            op->length = from.delay;
            line += from.delay;
        }
    }

    plan->numOps = numOps;
    plan->steps = reinterpret_cast<Step*> (storage + atSteps);
    auto* channels = reinterpret_cast<float**> (storage + atChannels);

    for (int i = 0; i < numSteps; ++i)
    {
        const auto& from = b.steps[(size_t) i];
        auto* step = new (plan->steps + i) Step();
        auto* processor = from.node->getProcessor();
        step->processor = processor;
        step->nodeBypassed = from.node->userRequestedBypass();
        step->kind = (juce::uint8) from.kind;
        step->endOp = from.endOp;
        step->midi = plan->midiBuffers + from.midi;
        step->channels = channels;

        for (auto index : from.channels)
            *channels++ = buffer (index);

        // A processor without any channels is handed none.
        const bool noChannels = processor->getTotalNumInputChannels() == 0 && processor->getTotalNumOutputChannels() == 0;
        step->numChannels = noChannels ? 0 : (int) from.channels.size();

        // Only a block of ours may take its own callback lock on another thread; nothing
        // takes a plug-in's but the callers a lock hold covers (see render).
        auto* internal = dynamic_cast<InternalPlugin*> (processor);
        step->alwaysLocked = internal != nullptr && internal->takesItsCallbackLock();

        plan->shapes.push_back ({ from.node.get(), processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels(),
                                  processor->getLatencySamples(), processor->acceptsMidi(), processor->producesMidi(),
                                  step->nodeBypassed });
    }

    plan->numSteps = numSteps;
    plan->connections = b.connections;
    return result;
}

RackSpaceRenderPlan::~RackSpaceRenderPlan()
{
    for (int i = 0; i < numSteps; ++i)
        nodes[i].~ReferenceCountedObjectPtr();

    for (int i = 0; i < numMidiBuffers; ++i)
        midiBuffers[i].~MidiBuffer();
}

void RackSpaceRenderPlan::Deleter::operator() (RackSpaceRenderPlan* plan) const noexcept
{
    if (plan == nullptr)
        return;

    // The header is the start of the plan's one allocation.
    plan->~RackSpaceRenderPlan();
    ::operator delete (static_cast<void*> (plan), std::align_val_t (storageAlignment));
}

bool RackSpaceRenderPlan::matches (const Graph& graph) const
{
    if (graph.getBlockSize() != blockSize || graph.getSampleRate() != sampleRate
         || graph.getTotalNumInputChannels() != graphInputs || graph.getTotalNumOutputChannels() != graphOutputs)
        return false;

    const auto& graphNodes = graph.getNodes();

    if (graphNodes.size() != (int) shapes.size())
        return false;

    for (auto& shape : shapes)
    {
        if (! graphNodes.contains (shape.node))
            return false;

        auto* p = shape.node->getProcessor();

        if (p->getTotalNumInputChannels() != shape.inputs || p->getTotalNumOutputChannels() != shape.outputs
             || p->getLatencySamples() != shape.latency || p->acceptsMidi() != shape.acceptsMidi
             || p->producesMidi() != shape.producesMidi || shape.node->userRequestedBypass() != shape.bypassed)
            return false;
    }

    return graph.getConnections() == connections;
}

std::vector<juce::uint32> RackSpaceRenderPlan::getRunOrder() const
{
    std::vector<juce::uint32> result;

    for (int i = 0; i < numSteps; ++i)
        result.push_back (nodes[i]->nodeID.uid);

    return result;
}

std::vector<juce::AudioProcessor*> RackSpaceRenderPlan::getProcessors() const
{
    std::vector<juce::AudioProcessor*> result;

    for (int i = 0; i < numSteps; ++i)
        result.push_back (steps[i].processor);

    return result;
}

//==============================================================================
namespace
{
    // What a block's walk of the plan reads, asked for all at once: the plan's tables
    // (from its header to the end of its MIDI buffer objects) and the first lines of each
    // processor. Fetched one after another as the walk comes to them, each would
    // be a wait of its own (the tables lead to the processors, and a processor to its
    // code); a rackspace that has just started plays a plan and blocks that another
    // thread primed, so its first blocks find none of them close by.
    template <typename StepType>
    KV_AUDIO_THREAD_CODE inline void prefetchWalk (const void* tablesStart, const void* tablesEnd,
                                                   const StepType* steps, int numSteps) noexcept
    {
       #if defined (__GNUC__)
        constexpr size_t line = 64;

        for (auto* p = static_cast<const char*> (tablesStart); p < static_cast<const char*> (tablesEnd); p += line)
            __builtin_prefetch (p);

        for (int s = 0; s < numSteps; ++s)
        {
            // A processor's table pointer, play head and suspended flag lie in its first
            // 72 bytes.
            const auto* processor = reinterpret_cast<const char*> (steps[s].processor);
            __builtin_prefetch (processor);
            __builtin_prefetch (processor + 71);
        }
       #else
        juce::ignoreUnused (tablesStart, tablesEnd, steps, numSteps);
       #endif
    }
}

KV_AUDIO_THREAD_CODE void RackSpaceRenderPlan::render (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                                       int numSamples, juce::AudioPlayHead* playHead, Views& views,
                                                       bool lockEveryBlock) noexcept
{
    if (numSamples <= 0)
        return;

    prefetchWalk (this, midiBuffers + numMidiBuffers, steps, numSteps);

    if (numSamples <= blockSize)
        renderPiece (inputs, numInputs, outputs, numOutputs, numSamples, playHead, views, lockEveryBlock);
    else
        renderInPieces (inputs, numInputs, outputs, numOutputs, numSamples, playHead, views, lockEveryBlock);
}

KV_AUDIO_THREAD_RARE_CODE void RackSpaceRenderPlan::renderInPieces (const float* const* inputs, int numInputs, float* const* outputs,
                                                                    int numOutputs, int numSamples, juce::AudioPlayHead* playHead,
                                                                    Views& views, bool lockEveryBlock) noexcept
{
    // A longer block than prepared for: in pieces the buffers hold (the outputs of a
    // piece are written after its inputs were read, so they may be the same channels).
    constexpr int maxPieceChannels = 64;
    const float* pieceIns[maxPieceChannels];
    float* pieceOuts[maxPieceChannels];
    const int ins = inputs != nullptr ? std::min (numInputs, maxPieceChannels) : 0;
    const int outs = outputs != nullptr ? std::min (numOutputs, maxPieceChannels) : 0;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int n = std::min (blockSize, numSamples - start);

        for (int c = 0; c < ins; ++c)
            pieceIns[c] = inputs[c] != nullptr ? inputs[c] + start : nullptr;

        for (int c = 0; c < outs; ++c)
            pieceOuts[c] = outputs[c] != nullptr ? outputs[c] + start : nullptr;

        renderPiece (ins > 0 ? pieceIns : nullptr, ins, outs > 0 ? pieceOuts : nullptr, outs, n, playHead, views, lockEveryBlock);
    }

    // Device outputs beyond the ones a piece could name stay silent.
    for (int c = outs; outputs != nullptr && c < numOutputs; ++c)
        if (outputs[c] != nullptr)
            juce::FloatVectorOperations::clear (outputs[c], numSamples);
}

KV_AUDIO_THREAD_CODE void RackSpaceRenderPlan::perform (Op& op, int n) noexcept
{
    switch (op.kind)
    {
        case Op::clear:
            juce::FloatVectorOperations::clear (op.destination, n);
            break;

        case Op::copy:
            juce::FloatVectorOperations::copy (op.destination, op.source, n);
            break;

        case Op::add:
            juce::FloatVectorOperations::add (op.destination, op.source, n);
            break;

        case Op::delayCopy:
        case Op::delayAdd:
        {
            // The line holds the last `length` samples of the source: each one read
            // comes out `length` samples later.
            float* line = op.line;
            const int length = op.length;
            int position = op.position;
            const bool adds = op.kind == Op::delayAdd;

            for (int i = 0; i < n; ++i)
            {
                const float in = op.source[i];
                const float out = line[position];
                line[position] = in;

                if (++position == length)
                    position = 0;

                op.destination[i] = adds ? op.destination[i] + out : out;
            }

            op.position = position;
            break;
        }

        case Op::clearMidi:
            op.midiDestination->clear();
            break;

        case Op::addMidi:
            op.midiDestination->addEvents (*op.midiSource, 0, n, 0);
            break;
    }
}

KV_AUDIO_THREAD_RARE_CODE juce::MidiBuffer& RackSpaceRenderPlan::spareMidiFor (const Step& step) noexcept
{
    // The spares follow the plan's MIDI buffers, one per step in the steps' order.
    return midiBuffers[numMidiBuffers - numSteps + (int) (&step - steps)];
}

KV_AUDIO_THREAD_CODE inline void RackSpaceRenderPlan::play (Step& step, juce::AudioBuffer<float>& buffer) noexcept
{
    auto& processor = *step.processor;

    if (processor.isSuspended())
        buffer.clear();
    else if (step.nodeBypassed && processor.getBypassParameter() == nullptr)
        processor.processBlockBypassed (buffer, *step.midi);
    else
        processor.processBlock (buffer, *step.midi);

    // A plug-in wrapper may swap the MIDI buffer it is handed with one of its own,
    // which has no storage the first time: the spare takes its place, so that the
    // blocks that write into this buffer next never allocate.
    if (step.midi->data.getRawDataPointer() == nullptr)
        step.midi->swapWith (spareMidiFor (step));
}

KV_AUDIO_THREAD_CODE inline void RackSpaceRenderPlan::renderPiece (const float* const* inputs, int numInputs, float* const* outputs,
                                                            int numOutputs, int n, juce::AudioPlayHead* playHead, Views& views,
                                                            bool lockEveryBlock) noexcept
{
    // The device's input channels, read in place (the input view is only ever read);
    // the graph's inputs the device lacks are silence. The mix starts cleared.
    float** inputTable = inputPointers;

    for (int c = 0; c < graphInputs; ++c)
    {
        const float* in = inputs != nullptr && c < numInputs && inputs[c] != nullptr ? inputs[c] : silence;
        inputTable[c] = const_cast<float*> (in);
    }

    for (int c = 0; c < graphOutputs; ++c)
        juce::FloatVectorOperations::clear (mixPointers[c], n);

    const juce::AudioBuffer<float> input (inputTable, graphInputs, n);
    juce::AudioBuffer<float> mix (mixPointers, std::max (1, graphOutputs), n);
    views.input = &input;
    views.output = graphOutputs > 0 ? &mix : nullptr;

    // One buffer object for every step, pointed at each step's channels in turn: no
    // construction and release of one per step. (A processor that resized what it was
    // handed has that storage released when the buffer is pointed on, as it was when a
    // buffer of its own went out of scope.)
    juce::AudioBuffer<float> buffer;
    int op = 0;

    for (int s = 0; s < numSteps; ++s)
    {
        auto& step = steps[s];

        for (; op < step.endOp; ++op)
        {
            // Most of a block's ops empty a MIDI buffer: that one is done in line.
            auto& o = ops[op];

            if (o.kind == Op::clearMidi)
                o.midiDestination->data.clearQuick();
            else
                perform (o, n);
        }

        if (step.kind == graphAudioInput)
        {
            for (int c = 0; c < step.numChannels; ++c)
                juce::FloatVectorOperations::copy (step.channels[c], c < graphInputs ? inputTable[c] : silence, n);

            continue;
        }

        if (step.kind == graphIO)
            continue;

        auto& processor = *step.processor;

        // The graph's play head, as the graph hands it on; set only when it changed, as
        // no processor does more than keep it (a virtual call and its table saved).
        if (processor.getPlayHead() != playHead)
            processor.setPlayHead (playHead);

        buffer.setDataToReferTo (step.channels, step.numChannels, n);

        // Under the processor's callback lock while anyone may take it (a block of ours
        // whose own code does, or while the message thread holds blocks: see
        // RackSpaceGraph::LockScope); otherwise nobody else can be inside it, and
        // an uncontended lock per block is most of what the plan itself costs.
        if (lockEveryBlock || step.alwaysLocked)
        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            play (step, buffer);
        }
        else
        {
            play (step, buffer);
        }
    }

    views.input = nullptr;
    views.output = nullptr;

    // The finished block goes out; device outputs the graph does not feed stay silent.
    if (outputs == nullptr)
        return;

    for (int c = 0; c < numOutputs; ++c)
    {
        if (outputs[c] == nullptr)
            continue;

        if (c < graphOutputs)
            juce::FloatVectorOperations::copy (outputs[c], mixPointers[c], n);
        else
            juce::FloatVectorOperations::clear (outputs[c], n);
    }
}
