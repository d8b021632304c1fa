// Plays a gig of 32 rackspaces (each a chain of internal blocks and one VST2 effect)
// through the callback hub on the manual audio device: 60 s of audio in 64-sample
// blocks, paced like a sound card (one block every 1.33 ms on a thread of its own,
// while the message thread runs as in the application), while another thread
// switches to the next rackspace every 50 blocks.
//
// It prints first the host's overhead on the same work: the host's mean callback time
// against a reference that plays exactly the graphs the host plays in the same block
// (after the host's turn, what it ran; before it, what it is about to run: the rackspaces
// registered after its last turn and the one a switch registered since, less those resting;
// the same chains, as bare JUCE graphs, named from the rackspace the host plays as the
// newest, each with JUCE's MIDI input node where a rackspace has its OMNI MIDI In block and
// a play head that its plug-ins ask for the position, as a rackspace's do; none for
// rackspaces resting after their fade;
// a pass-through graph for the background and global rackspaces when theirs ran)
// through the same device path (the same manual device with the same input generator,
// opened through a juce::AudioDeviceManager, its outputs mixed as the callback hub
// mixes), in every block beside the host, as warm as it. Then the callback time at p50, p99
// and max against the block's duration, the number of callbacks over it, and the
// host's mean callback time against bare JUCE graphs holding the same chains. A rackspace that is switched away from
// keeps sounding while it fades and until its output has been quiet for half a second,
// so in each callback several rackspaces play; those whose fade has reached silence
// rest (their graphs are left out), and the number resting per callback is printed.
// The reference plays the same number of
// bare graphs (the newest with the input signal, the others with silence, as the
// fading rackspaces get) in the same block period, so that both meet the same state
// of the machine. A control plays in the same blocks too: plain arithmetic as long
// as the host's mean callback, which shows the stalls the machine itself causes.
// A second control of the same length first reads one word in each of a number of
// pages, which shows whether the machine stalls work that touches memory more often.
// The host, the same-work reference and the two controls take turns at each place in the
// block (first after the thread wakes, second, third, fourth), in an order drawn afresh
// for each block; the bare graphs or JUCE's players (below) play last. The same-work
// reference plays chains of its own, once a block as the host does.
// With --other-references two more references play (each in a set of bare graphs of
// their own, after the host and the same-work reference in the block): they run JUCE's
// graph code too, which would otherwise find it warmer for the same-work reference than
// the host's own code is for the host, so they are left out of the headline's run by
// default.
// A second reference plays the same graphs through JUCE's own device path (a
// juce::AudioProcessorPlayer each, mixed as JUCE's device manager mixes its callbacks),
// so that its ratio compares the host's players, hub and blocks with JUCE's like for like.
// Those two references take turns in pairs of blocks (drawn for each pair), one per block beside
// the same-work reference, and each ratio is taken against the host's callbacks of that reference's turns.
// For the cost per graph, the bare run is also timed at the point where it has played
// only as many chains as the host ran (the playing rackspaces less those resting).
// Its misses are counted too, beside the host's and the control's in the same blocks: the
// plug-ins' own work, with the host's spread of lengths, run without the host around it.
// The ratio to a single bare chain is printed too, and the figures of the gig without
// switching: the host against the same-work reference playing the graphs the host plays
// then (one chain, and the background and global rackspaces' stand-ins when theirs play)
// through its own device, the same device path on both sides. For each late callback the kernel's counts on the audio thread tell
// whether it waited for a page fault or another thread, or was taken off the processor,
// and the benchmark whether the switching thread was in a switch meanwhile.
//
// Options: --effect <VST2 file> (default a reverb, the kind of effect a performer's
// rackspace holds; the 3-band EQ shows the host's cost against a nearly free chain),
// --seconds <audio seconds>,
// --free-run (no pacing: blocks back to back, as fast as the machine allows),
// --host-only (no reference runs, for profiling the host),
// --other-references (the bare graphs and JUCE's players play too, as described above).
// --control-pages <n> (the pages the second control reads, 256 by default),
// --control-spread (each of those pages in a 2 MB stretch of its own, not side by side),
// --control-sets <n> (the second control holds n sets of those pages and reads the next
// set after each switch, as the host plays the next rackspace: each page is read again only
// after n switches),
// --control-write (the second control writes a byte in each of its pages instead of reading it),
// --control-code (the second control calls a return instruction in each page instead of
// reading it: it fetches code from as many pages),
// --control-audio (the second control does the arithmetic of audio instead: copies,
// clears, vector multiplies and adds and a recursive filter on two channels of one
// block, in memory that stays in the caches, until it has taken the host's length),
// --control-follow (the second control is plain arithmetic as long as the host's own turn in
// the same block, or in the last block when the host has not played yet: the host's spread of
// lengths, its long turns after a switch too, without its code),
// --control-follow-shuffled (as --control-follow, but each length is that of a host turn drawn
// at random from the run so far: the same spread of lengths, no longer set in the blocks where
// the host's turns ran long),
// --wake-spin <us> (each block begins with that long of plain arithmetic before the first
// turn, so that no participant plays right after the audio thread wakes),
// --stall-samples <us> (a watchdog notes where the audio thread was when a turn has run
// longer than that: the places where stalls fell, per participant),
// --audio-cpu <n> (the audio thread keeps to processor n and every other thread of the
// benchmark keeps off it),
// --bare-first (the bare graphs are made before the gig's rackspaces instead of after them:
// whether the misses follow where each side's memory lies rather than the host's code),
// --turn-log <file> (each turn's block, participant, start and end on the monotonic clock,
// to set beside the kernel's trace events),
// --footprint-list <file> (each page the counted callbacks touched: the number of the piece of
// work (0 host, 1 control, 2 second control, 3 bare graphs, 4 same-work reference), the page,
// its mapping and the instruction that first touched it).

#include "EngineTestEnvironment.h"
#include "PageFootprint.h"
#include "StallSampler.h"
#include "engine/BackgroundRackspace.h"
#include "engine/GlobalRackspace.h"
#include "engine/IOAudioProcessor.h"
#include "engine/RackSpace.h"
#include "engine/RackSpacePlayback.h"
#include "engine/RackSpaceState.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <thread>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 64;
    constexpr int numRackspaces = 32;
    constexpr int switchEvery = 50;

    using Clock = std::chrono::steady_clock;

    double microseconds (Clock::duration d)
    {
        return std::chrono::duration<double, std::micro> (d).count();
    }

    struct Settings
    {
        juce::String effectPath { "/usr/lib/vst/MVerb-vst.so" };
        double seconds = 60.0;
        bool freeRun = false;
        bool hostOnly = false;
        bool otherReferences = false;    // the bare graphs and JUCE's players play too
        int controlPages = 256;
        bool controlSpread = false;
        bool controlCode = false;
        bool controlAudio = false;
        double stallSampleAfter = 0.0;   // microseconds; 0: no sampling
        bool controlWrite = false;       // the second control writes its pages instead of reading them
        int controlSets = 1;             // page sets the second control takes in turn, one per switch
        bool controlFollow = false;      // the second control lasts as long as the host's latest turn
        bool followShuffled = false;     // ... or as a host turn drawn at random from the run so far
        double wakeSpin = 0.0;           // microseconds of arithmetic before each block's first turn
        int audioCpu = -1;               // the processor the audio thread keeps to; -1: any
        bool bareFirst = false;          // the bare graphs are made before the gig's rackspaces
        juce::String turnLog;            // where each turn's block, participant, start and end go
        juce::String footprintList;      // where each page the counted callbacks touched goes

        int numBlocks() const   { return (int) (seconds * sampleRate / blockSize); }
    };

    juce::PluginDescription findEffect (const juce::String& path)
    {
        juce::VSTPluginFormat vst;
        juce::OwnedArray<juce::PluginDescription> found;
        vst.findAllTypesForFile (found, path);
        return found.isEmpty() ? juce::PluginDescription() : *found[0];
    }

    void fillInput (int c, float* data, int n)
    {
        for (int i = 0; i < n; ++i)
            data[i] = 0.1f * (float) ((i + c) % 7) - 0.3f;
    }

    /** Asks for real-time scheduling, as an audio driver's thread has; carries on
        without it when the system refuses. */
    bool makeThisThreadRealtime()
    {
        sched_param p {};
        p.sched_priority = 80;
        return pthread_setschedparam (pthread_self(), SCHED_FIFO, &p) == 0;
    }

    /** Runs blocks on a thread of its own, one per block period unless free-running. */
    std::atomic<bool> realtimeGranted { false };

    /** Keeps the calling thread to one processor, or to every processor but that one. */
    bool keepThisThreadTo (int cpu, bool only)
    {
        cpu_set_t set;
        CPU_ZERO (&set);

        for (int c = 0; c < CPU_SETSIZE && c < (int) std::thread::hardware_concurrency(); ++c)
            if ((c == cpu) == only)
                CPU_SET (c, &set);

        return pthread_setaffinity_np (pthread_self(), sizeof (set), &set) == 0;
    }

    template <typename BlockFunction>
    void runPaced (const Settings& settings, int numBlocks, BlockFunction&& block)
    {
        std::thread audio ([&]
        {
            if (settings.audioCpu >= 0 && ! keepThisThreadTo (settings.audioCpu, true))
                std::printf ("The audio thread could not be kept to processor %d.\n", settings.audioCpu);

            realtimeGranted = makeThisThreadRealtime();
            const auto period = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (blockSize / sampleRate));
            const auto start = Clock::now();

            for (int b = 0; b < numBlocks; ++b)
            {
                if (! settings.freeRun)
                    std::this_thread::sleep_until (start + b * period);

                block (b);
            }
        });

        // The message thread goes on meanwhile (fade-out timers, posted parts).
        std::atomic<bool> done { false };
        std::thread joiner ([&] { audio.join(); done = true; });

        while (! done.load())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        joiner.join();
    }

    /** input -> gain -> mixer -> effect -> output, both channels. */
    bool buildChain (RackSpace& r, const juce::PluginDescription& effect)
    {
        const auto gain = (juce::uint32) r.addPlugin (kvtest::internalDescription ("Gain and Balance Control"));
        const auto mixer = (juce::uint32) r.addPlugin (kvtest::internalDescription ("Audio Mixer (4ch)"));
        const auto eq = (juce::uint32) r.addPlugin (effect);

        if (gain == 0 || mixer == 0 || eq == 0)
            return false;

        bool ok = true;

        for (int c = 0; c < 2; ++c)
        {
            ok = r.addConnection (r.getState().getAudioInputNodeId(), c, gain, c) && ok;
            ok = r.addConnection (gain, c, mixer, c) && ok;
            ok = r.addConnection (mixer, c, eq, c) && ok;
            ok = r.addConnection (eq, c, r.getState().getAudioOutputNodeId(), c) && ok;
        }

        r.getSettings().maxDeactivationTime = 0.05f;
        return ok;
    }

    /** The play head a bare chain hands its plug-ins: what a new gig's play head tells
        (120 bpm, 4/4, stopped), read from atomics in every block as the rackspace's play
        head reads its own, so that the reference's plug-ins ask for the position and fill
        their time information as the host's do. */
    struct ReferencePlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm.load (std::memory_order_relaxed));
            info.setTimeSignature (TimeSignature { numerator.load (std::memory_order_relaxed), denominator.load (std::memory_order_relaxed) });
            info.setTimeInSamples (timeInSamples.load (std::memory_order_relaxed));
            info.setTimeInSeconds (timeInSeconds.load (std::memory_order_relaxed));
            info.setEditOriginTime (0.0);
            info.setPpqPosition (ppqPosition.load (std::memory_order_relaxed));
            info.setPpqPositionOfLastBarStart (ppqPositionOfLastBarStart.load (std::memory_order_relaxed));
            info.setIsPlaying (playing.load (std::memory_order_relaxed));
            info.setIsRecording (false);
            info.setIsLooping (false);
            return info;
        }

        std::atomic<double> bpm { 120.0 }, timeInSeconds { 0.0 }, ppqPosition { 0.0 }, ppqPositionOfLastBarStart { 0.0 };
        std::atomic<juce::int64> timeInSamples { 0 };
        std::atomic<int> numerator { 4 }, denominator { 4 };
        std::atomic<bool> playing { false };
    };

    /** A bare JUCE graph holding the same chain as a rackspace: with JUCE's MIDI input
        node where a rackspace has its OMNI MIDI In block, and a play head for its
        plug-ins, as every rackspace hands its own. */
    struct BareChain
    {
        using Graph = juce::AudioProcessorGraph;

        bool build (kvtest::EngineTestEnvironment& env, const juce::PluginDescription& effect)
        {
            graph.setPlayConfigDetails (2, 2, sampleRate, blockSize);
            auto input = graph.addNode (std::make_unique<Graph::AudioGraphIOProcessor> (Graph::AudioGraphIOProcessor::audioInputNode));
            auto output = graph.addNode (std::make_unique<Graph::AudioGraphIOProcessor> (Graph::AudioGraphIOProcessor::audioOutputNode));
            graph.addNode (std::make_unique<Graph::AudioGraphIOProcessor> (Graph::AudioGraphIOProcessor::midiInputNode));
            graph.setPlayHead (&playHead);

            juce::String error;
            auto gain = env.formatManager.createPluginInstance (kvtest::internalDescription ("Gain and Balance Control"), sampleRate, blockSize, error);
            auto mixer = env.formatManager.createPluginInstance (kvtest::internalDescription ("Audio Mixer (4ch)"), sampleRate, blockSize, error);
            auto eq = env.formatManager.createPluginInstance (effect, sampleRate, blockSize, error);

            if (gain == nullptr || mixer == nullptr || eq == nullptr)
                return false;

            auto g = graph.addNode (std::move (gain));
            auto m = graph.addNode (std::move (mixer));
            auto e = graph.addNode (std::move (eq));

            for (int c = 0; c < 2; ++c)
            {
                graph.addConnection ({ { input->nodeID, c }, { g->nodeID, c } });
                graph.addConnection ({ { g->nodeID, c }, { m->nodeID, c } });
                graph.addConnection ({ { m->nodeID, c }, { e->nodeID, c } });
                graph.addConnection ({ { e->nodeID, c }, { output->nodeID, c } });
            }

            graph.prepareToPlay (sampleRate, blockSize);
            return true;
        }

        ~BareChain()   { graph.releaseResources(); }

        ReferencePlayHead playHead;
        Graph graph;
    };

    /** A bare JUCE graph with only its input and output nodes, wired through: what the
        background or the global rackspace plays when its graph runs (their graphs hold
        only the host's own blocks). */
    struct BarePassThrough
    {
        using Graph = juce::AudioProcessorGraph;

        BarePassThrough()
        {
            graph.setPlayConfigDetails (2, 2, sampleRate, blockSize);
            auto input = graph.addNode (std::make_unique<Graph::AudioGraphIOProcessor> (Graph::AudioGraphIOProcessor::audioInputNode));
            auto output = graph.addNode (std::make_unique<Graph::AudioGraphIOProcessor> (Graph::AudioGraphIOProcessor::audioOutputNode));

            for (int c = 0; c < 2; ++c)
                graph.addConnection ({ { input->nodeID, c }, { output->nodeID, c } });

            graph.prepareToPlay (sampleRate, blockSize);
        }

        ~BarePassThrough()   { graph.releaseResources(); }

        Graph graph;
    };

    /** The same-work reference: the one callback of a device of its own (the same
        manual device, opened through a juce::AudioDeviceManager, with the same input
        generator as the host's), which plays exactly the graphs the host plays in the
        same block: the bare chains of the rackspaces that were not resting, and a
        pass-through graph for the background and the global rackspace when theirs
        ran. Each graph gets the device's inputs copied into its buffer, as the host's
        player does; the first writes into the device's outputs and the others into a
        mix buffer that is added on, as the callback hub mixes. So the host and the
        reference do the same work along the same device path, and what the host takes
        beyond it is its own. */
    struct SameWorkReference : juce::AudioIODeviceCallback
    {
        static constexpr int maxGraphs = 64;

        void play (juce::AudioProcessorGraph* const* graphs, int count)
        {
            numGraphs = juce::jlimit (0, maxGraphs, count);

            for (int i = 0; i < numGraphs; ++i)
                toPlay[(size_t) i] = graphs[i];
        }

        void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                               int numSamples, const juce::AudioIODeviceCallbackContext&) override
        {
            const juce::ScopedNoDenormals noDenormals;   // as every player does
            const int outs = juce::jmin (numOutputs, 2);

            for (int c = outs; c < numOutputs; ++c)
                juce::FloatVectorOperations::clear (outputs[c], numSamples);

            if (numGraphs == 0)
            {
                for (int c = 0; c < outs; ++c)
                    juce::FloatVectorOperations::clear (outputs[c], numSamples);

                return;
            }

            for (int k = 0; k < numGraphs; ++k)
            {
                float* channels[2] = { k == 0 && outs > 0 ? outputs[0] : mix.getWritePointer (0),
                                       k == 0 && outs > 1 ? outputs[1] : mix.getWritePointer (1) };

                for (int c = 0; c < 2; ++c)
                {
                    if (c < numInputs && inputs[c] != nullptr)
                        juce::FloatVectorOperations::copy (channels[c], inputs[c], numSamples);
                    else
                        juce::FloatVectorOperations::clear (channels[c], numSamples);
                }

                juce::AudioBuffer<float> buffer (channels, 2, numSamples);
                midi.clear();
                toPlay[(size_t) k]->processBlock (buffer, midi);

                if (k > 0)
                    for (int c = 0; c < outs; ++c)
                        juce::FloatVectorOperations::add (outputs[c], channels[c], numSamples);
            }
        }

        void audioDeviceAboutToStart (juce::AudioIODevice*) override   { midi.ensureSize (4096); }
        void audioDeviceStopped() override {}

        std::array<juce::AudioProcessorGraph*, maxGraphs> toPlay {};
        int numGraphs = 0;
        juce::AudioBuffer<float> mix { 2, blockSize };
        juce::MidiBuffer midi;
    };

    /** Raised by the switching thread before and after each switch: odd while one runs. */
    std::atomic<long> switchSequence { 0 };

    /** What the kernel counts for the calling thread: page faults (those that read a
        page back from disk apart) and the times it was taken off the processor; beside
        them, whether the switching thread was in a switch. */
    struct ThreadCounters
    {
        long diskFaults = 0, faults = 0, preempted = 0, waited = 0, switchSteps = 0;
        bool startedInSwitch = false;

        static ThreadCounters now()
        {
            rusage u {};
            getrusage (RUSAGE_THREAD, &u);
            const long steps = switchSequence.load();
            return { u.ru_majflt, u.ru_minflt, u.ru_nivcsw, u.ru_nvcsw, steps, (steps & 1) != 0 };
        }

        ThreadCounters operator- (const ThreadCounters& o) const
        {
            return { diskFaults - o.diskFaults, faults - o.faults, preempted - o.preempted, waited - o.waited,
                     switchSteps - o.switchSteps, o.startedInSwitch };
        }

        /** Whether a switch ran at any moment between the two counts. */
        bool switchRan() const   { return startedInSwitch || switchSteps != 0; }
    };

    /** Why the callbacks over the deadline were late, as far as the kernel tells. */
    struct LateCauses
    {
        int over = 0, diskFault = 0, fault = 0, preempted = 0, waited = 0, waitedInTime = 0;
        int callbacks = 0, beside = 0, overBeside = 0;

        void note (double time, double deadline, const ThreadCounters& during)
        {
            ++callbacks;
            beside += during.switchRan() ? 1 : 0;

            if (time <= deadline)
            {
                waitedInTime += during.waited > 0 ? 1 : 0;
                return;
            }

            ++over;
            overBeside += during.switchRan() ? 1 : 0;
            diskFault += during.diskFaults > 0 ? 1 : 0;
            fault += during.faults > 0 && during.diskFaults == 0 ? 1 : 0;
            preempted += during.preempted > 0 ? 1 : 0;
            waited += during.waited > 0 ? 1 : 0;
        }

        void print (const char* who) const
        {
            std::printf ("  %s: %d over; of them %d waited for a page read back from disk, %d for another page fault, %d for another thread (a lock), %d were taken off the processor; %d callbacks in time waited for another thread; "
                         "%d of the late and %.2f%% of all callbacks ran while the switching thread was in a switch\n",
                         who, over, diskFault, fault, waited, preempted, waitedInTime, overBeside,
                         callbacks > 0 ? 100.0 * beside / callbacks : 0.0);
        }
    };

    /** Arithmetic that touches no memory, for the machine's own jitter. */
    double busyWork (int iterations)
    {
        volatile double x = 0.0;

        for (int i = 0; i < iterations; ++i)
            x = x + (double) i * 0.5;

        return x;
    }

    /** The second control: reads one word in each of a number of pages (resident, in
        an order that defeats prefetching), then does arithmetic until it has taken
        as long as asked. Set beside the first control, it shows whether the machine
        stalls work that touches memory more often than work that does not. The pages
        lie next to each other, or each in a 2 MB stretch of its own (`spread`), so that
        every one needs a page table of its own, as a program's scattered data does.
        As code (`asCode`) each page holds a return instruction that is called instead
        of read, so that the control fetches instructions from as many pages. */
    class PageToucher
    {
    public:
        PageToucher (int numPages, bool spread, bool asCode, int sets, bool writing)
            : stride (spread ? (size_t) 2 * 1024 * 1024 + pageSize : pageSize),
              numSets ((size_t) std::max (1, sets)),
              setSize ((size_t) std::max (1, numPages) * stride),
              size (setSize * numSets),
              code (asCode),
              write (writing && ! asCode)
        {
            void* mapped = mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            memory = mapped == MAP_FAILED ? nullptr : static_cast<unsigned char*> (mapped);
            order.resize (memory != nullptr ? (size_t) std::max (1, numPages) : 0);

            for (size_t i = 0; i < order.size(); ++i)
                order[i] = i;

            juce::Random random (4711);

            for (size_t i = order.size(); i > 1; --i)
                std::swap (order[i - 1], order[(size_t) random.nextInt ((int) i)]);

            // A different line in each page, so that the reads do not all meet in one cache set.
            for (size_t i = 0; i < order.size(); ++i)
            {
                order[i] = order[i] * stride + (i * 64 * 7) % pageSize;

                for (size_t set = 0; set < numSets; ++set)
                    memory[set * setSize + order[i]] = 0xc3;   // resident from now on; as code, a return
            }

            if (code && memory != nullptr && mprotect (memory, size, PROT_READ | PROT_EXEC) != 0)
                order.clear();
        }

        ~PageToucher()
        {
            if (memory != nullptr)
                munmap (memory, size);
        }

        PageToucher (const PageToucher&) = delete;
        PageToucher& operator= (const PageToucher&) = delete;

        int numPages() const    { return (int) order.size(); }
        bool isSpread() const   { return stride > pageSize; }
        bool isCode() const     { return code; }
        bool isWriting() const  { return write; }

        int numPageSets() const { return (int) numSets; }

        /** Touches the pages of one set (the sets take turns, as rackspaces do), then
            works until `microsecondsWanted` have passed in all. */
        void run (double microsecondsWanted, double iterationsPerMicrosecond, int set)
        {
            const auto start = std::chrono::steady_clock::now();
            unsigned sum = 0;
            auto* base = memory + ((size_t) set % numSets) * setSize;

            if (code)
            {
                for (auto offset : order)
                    reinterpret_cast<void (*)()> (base + offset)();
            }
            else if (write)
            {
                for (auto offset : order)
                    base[offset] = (unsigned char) (base[offset] + 1);
            }
            else
            {
                for (auto offset : order)
                    sum += base[offset];
            }

            sink = sum;
            const auto touching = std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count();
            touchingSum += touching;
            ++runs;
            busyWork ((int) (std::max (0.0, microsecondsWanted - touching) * iterationsPerMicrosecond));
        }

        double meanTouchingTime() const   { return runs > 0 ? touchingSum / (double) runs : 0.0; }

    private:
        static constexpr size_t pageSize = 4096;
        const size_t stride, numSets, setSize, size;
        const bool code, write;
        unsigned char* memory = nullptr;
        std::vector<size_t> order;
        volatile unsigned sink = 0;
        double touchingSum = 0.0;
        int runs = 0;
    };

    /** The second control as audio arithmetic: what a chain of effects does to one
        block of two channels (copies, clears, vector multiplies and adds, a recursive
        filter in single precision), on buffers that stay in the caches, touching no
        other memory, repeated until it has taken as long as asked. Set beside the
        plain control, it shows whether the machine stalls the floating-point and vector
        work audio needs more often than scalar arithmetic of the same length. */
    class AudioArithmetic
    {
    public:
        AudioArithmetic()
        {
            for (int c = 0; c < 2; ++c)
                fillInput (c, input.getWritePointer (c), blockSize);
        }

        void run (double microsecondsWanted)
        {
            const auto start = Clock::now();

            do
            {
                for (int c = 0; c < 2; ++c)
                {
                    auto* out = output.getWritePointer (c);
                    auto* mix = scratch.getWritePointer (c);
                    std::memcpy (out, input.getReadPointer (c), sizeof (float) * (size_t) blockSize);
                    std::memset (mix, 0, sizeof (float) * (size_t) blockSize);
                    juce::FloatVectorOperations::multiply (out, 0.7f, blockSize);
                    juce::FloatVectorOperations::addWithMultiply (mix, out, 0.5f, blockSize);

                    // A one-pole low-pass and a feedback comb, sample by sample.
                    float y = state[c];

                    for (int i = 0; i < blockSize; ++i)
                    {
                        y += 0.2f * (mix[i] - y);
                        const float delayed = comb[c][(size_t) combIndex[c]];
                        comb[c][(size_t) combIndex[c]] = y + 0.6f * delayed;
                        combIndex[c] = (combIndex[c] + 1) % (int) comb[c].size();
                        mix[i] = y + delayed;
                    }

                    state[c] = y;
                    juce::FloatVectorOperations::add (out, mix, blockSize);
                }
            }
            while (microseconds (Clock::now() - start) < microsecondsWanted);
        }

    private:
        juce::AudioBuffer<float> input { 2, blockSize }, output { 2, blockSize }, scratch { 2, blockSize };
        std::array<std::array<float, 113>, 2> comb {};
        std::array<int, 2> combIndex {};
        std::array<float, 2> state {};
    };

    struct Figures
    {
        double p50 = 0, p99 = 0, max = 0, mean = 0;
        int over = 0;
        int overHalf = 0;   // over half the deadline: more events, for the shares when few are over
    };

    Figures summarise (const std::vector<double>& times, double deadline)
    {
        Figures f;

        if (times.empty())
            return f;

        std::vector<double> sorted (times);
        std::sort (sorted.begin(), sorted.end());
        auto at = [&sorted] (double p) { return sorted[(size_t) (p * (double) (sorted.size() - 1))]; };
        f.p50 = at (0.5);
        f.p99 = at (0.99);
        f.max = sorted.back();

        double sum = 0.0;

        for (auto t : times)
        {
            sum += t;
            f.over += t > deadline ? 1 : 0;
            f.overHalf += t > deadline / 2 ? 1 : 0;
        }

        f.mean = sum / (double) times.size();
        return f;
    }

    /** How long the callbacks over half the deadline took, in bins around the deadline:
        a stall of the machine adds its length to the callback's own, so where the
        stalls' lengths gather just below the deadline, a longer callback crosses it
        where a shorter one stays in time. */
    void printLongCallbacks (const char* who, const std::vector<double>& times, double deadline)
    {
        const std::array<double, 10> edges { 0.5, 0.75, 0.9, 0.95, 1.0, 1.05, 1.2, 1.5, 2.25, 3.75 };
        std::array<int, 10> counts {};

        for (auto t : times)
            for (size_t i = edges.size(); i-- > 0;)
                if (t > edges[i] * deadline)
                {
                    ++counts[i];
                    break;
                }

        std::printf ("  %s:", who);

        for (size_t i = 0; i < edges.size(); ++i)
            std::printf (" %d", counts[i]);

        std::printf ("\n");
    }

    void settleFades (kvtest::EngineTestEnvironment& env, int players)
    {
        for (int i = 0; i < 400 && env.hub->getNumCallbacks() > players; ++i)
        {
            env.process (blockSize);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Settings settings;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);

        if (arg == "--effect" && i + 1 < argc)
            settings.effectPath = argv[++i];
        else if (arg == "--seconds" && i + 1 < argc)
            settings.seconds = juce::jlimit (1.0, 3600.0, juce::String (argv[++i]).getDoubleValue());
        else if (arg == "--free-run")
            settings.freeRun = true;
        else if (arg == "--host-only")
            settings.hostOnly = true;
        else if (arg == "--other-references")
            settings.otherReferences = true;
        else if (arg == "--control-pages" && i + 1 < argc)
            settings.controlPages = juce::jlimit (1, 65536, juce::String (argv[++i]).getIntValue());
        else if (arg == "--control-spread")
            settings.controlSpread = true;
        else if (arg == "--control-code")
            settings.controlCode = true;
        else if (arg == "--control-audio")
            settings.controlAudio = true;
        else if (arg == "--stall-samples" && i + 1 < argc)
            settings.stallSampleAfter = juce::jlimit (100.0, 100000.0, juce::String (argv[++i]).getDoubleValue());
        else if (arg == "--control-follow")
            settings.controlFollow = true;
        else if (arg == "--wake-spin" && i + 1 < argc)
            settings.wakeSpin = juce::jlimit (0.0, 500.0, juce::String (argv[++i]).getDoubleValue());
        else if (arg == "--control-follow-shuffled")
            settings.controlFollow = settings.followShuffled = true;
        else if (arg == "--control-write")
            settings.controlWrite = true;
        else if (arg == "--control-sets" && i + 1 < argc)
            settings.controlSets = juce::jlimit (1, 256, juce::String (argv[++i]).getIntValue());
        else if (arg == "--turn-log" && i + 1 < argc)
            settings.turnLog = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]).getFullPathName();
        else if (arg == "--footprint-list" && i + 1 < argc)
            settings.footprintList = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]).getFullPathName();
        else if (arg == "--bare-first")
            settings.bareFirst = true;
        else if (arg == "--audio-cpu" && i + 1 < argc)
            settings.audioCpu = juce::jlimit (0, (int) std::thread::hardware_concurrency() - 1, juce::String (argv[++i]).getIntValue());
        else
        {
            std::printf ("Usage: kvbench_switching [--effect <VST2 file>] [--seconds <n>] [--free-run] [--host-only] [--other-references] [--control-pages <n>] [--control-spread] [--control-code] [--control-audio] [--control-write] [--control-sets <n>] [--control-follow] [--control-follow-shuffled] [--wake-spin <us>] [--stall-samples <us>] [--audio-cpu <n>] [--bare-first] [--turn-log <file>] [--footprint-list <file>]\n");
            return 2;
        }
    }

    // Every thread started from here on (the engine's, the switching thread) inherits
    // this: none of them shares the audio thread's processor.
    if (settings.audioCpu >= 0)
        keepThisThreadTo (settings.audioCpu, false);

    // The second control's page sets are written once to make them resident: at most 1 GB.
    settings.controlSets = std::min (settings.controlSets, std::max (1, 262144 / settings.controlPages));

    const auto effect = findEffect (settings.effectPath);

    if (effect.fileOrIdentifier.isEmpty())
    {
        std::printf ("The VST2 effect %s is not installed.\n", settings.effectPath.toRawUTF8());
        return 1;
    }

    const int numBlocks = settings.numBlocks();
    const double deadline = blockSize / sampleRate * 1.0e6;

    kvtest::EngineTestEnvironment env (sampleRate, blockSize, 2, 2);
    env.device().inputGenerator = fillInput;

    // The reference: one bare graph per rackspace, holding the same chain; made before
    // the gig's rackspaces with --bare-first, so that each side's memory lies where the
    // other's lies otherwise.
    // The same-work reference has chains of its own, so that its graphs play once in a
    // block, as the host's do, and are no warmer for the other references' turns.
    juce::OwnedArray<BareChain> bare, sameWorkChains;

    auto buildBare = [&]
    {
        if (! settings.hostOnly)
            for (int i = 0; i < numRackspaces; ++i)
                if ((settings.otherReferences && ! bare.add (new BareChain())->build (env, effect))
                     || ! sameWorkChains.add (new BareChain())->build (env, effect))
                    return false;

        return true;
    };

    if (settings.bareFirst && ! buildBare())
        return 1;

    auto& gig = *env.gig;
    gig.recreateBackgroundRackspace();
    gig.recreateGlobalRackspace (-1);

    const auto loadStart = Clock::now();

    for (int i = 0; i < numRackspaces; ++i)
    {
        const int index = gig.addNewRackspace ("Rackspace " + juce::String (i + 1), true);

        if (! buildChain (*gig.getRackspace (index), effect))
        {
            std::printf ("Rackspace %d could not be built.\n", i + 1);
            return 1;
        }
    }

    // Set-up lines are printed after the headline, which comes first.
    juce::String setUpLines;
    setUpLines << "Effect: " << effect.name << "\n";
    // As in the application with no meter on show and no widget, script or OSC client
    // reading the levels: the hub meters one block in about 10 ms.
    setUpLines << "Device meters: nobody reads the levels in this run (no meter on show), so the hub meters one block in every 10 ms\n";

    if (settings.wakeSpin > 0.0)
        setUpLines << "Each block begins with " << juce::String (settings.wakeSpin, 0) << " us of plain arithmetic before its first turn.\n";
    setUpLines << "Loaded " << numRackspaces << " rackspaces in " << juce::String (microseconds (Clock::now() - loadStart) / 1.0e6, 1) << " s\n";

    if (! settings.bareFirst && ! buildBare())
        return 1;

    if (settings.bareFirst)
        setUpLines << "The bare graphs were made before the gig's rackspaces.\n";

    juce::AudioBuffer<float> bareBuffer (2, blockSize);
    juce::MidiBuffer bareMidi;

    // Plays `count` bare graphs, the newest (with the input signal) first; returns the
    // time of the first, of the first `ran` and of all of them.
    auto playBare = [&] (int newest, int count, int ran, double& firstTime, double& ranTime, double& allTime)
    {
        const juce::ScopedNoDenormals noDenormals;   // as every player does
        const auto start = Clock::now();
        auto firstEnd = start, ranEnd = start;

        for (int k = 0; k < count; ++k)
        {
            for (int c = 0; c < 2; ++c)
            {
                if (k == 0)
                    fillInput (c, bareBuffer.getWritePointer (c), blockSize);
                else
                    bareBuffer.clear (c, 0, blockSize);
            }

            bareMidi.clear();
            bare[((newest - k) % numRackspaces + numRackspaces) % numRackspaces]->graph.processBlock (bareBuffer, bareMidi);

            if (k == 0)
                firstEnd = Clock::now();

            if (k == ran - 1)
                ranEnd = Clock::now();
        }

        firstTime = microseconds (firstEnd - start);
        ranTime = microseconds (ranEnd - start);
        allTime = microseconds (Clock::now() - start);
    };

    // The same graphs behind JUCE's own device path: a juce::AudioProcessorPlayer each,
    // handed the device's channel pointers, the first writing into the outputs and the
    // others into a mix buffer that is added on, as JUCE's device manager mixes its
    // callbacks. Against these the host's players, hub and blocks compare like with like.
    juce::OwnedArray<juce::AudioProcessorPlayer> barePlayers;

    for (auto* chain : bare)
    {
        auto* player = barePlayers.add (new juce::AudioProcessorPlayer());
        player->audioDeviceAboutToStart (&env.device());
        player->setProcessor (&chain->graph);
    }

    juce::AudioBuffer<float> playerIn (2, blockSize), playerOut (2, blockSize), playerMix (2, blockSize), playerSilence (2, blockSize);
    playerSilence.clear();
    const juce::AudioIODeviceCallbackContext noContext {};

    auto playPlayers = [&] (int newest, int count, double& allTime)
    {
        const auto start = Clock::now();

        for (int c = 0; c < 2; ++c)
            fillInput (c, playerIn.getWritePointer (c), blockSize);

        for (int k = 0; k < count; ++k)
        {
            auto* player = barePlayers[((newest - k) % numRackspaces + numRackspaces) % numRackspaces];
            auto& target = k == 0 ? playerOut : playerMix;
            player->audioDeviceIOCallbackWithContext (k == 0 ? playerIn.getArrayOfReadPointers() : playerSilence.getArrayOfReadPointers(), 2,
                                                      target.getArrayOfWritePointers(), 2, blockSize, noContext);

            if (k > 0)
                for (int c = 0; c < 2; ++c)
                    juce::FloatVectorOperations::add (playerOut.getWritePointer (c), playerMix.getReadPointer (c), blockSize);
        }

        allTime = microseconds (Clock::now() - start);
    };

    // The same-work reference's device: the same manual device with the same input
    // generator, on a device manager of its own.
    kvtest::ManualAudioSetup referenceAudio (sampleRate, blockSize, 2, 2);
    SameWorkReference sameWorkReference;
    BarePassThrough backgroundStandIn, globalStandIn;

    if (! settings.hostOnly)
    {
        if (referenceAudio.getDevice() == nullptr)
        {
            std::printf ("The reference's device could not be opened: %s\n", referenceAudio.error.toRawUTF8());
            return 1;
        }

        referenceAudio.getDevice()->inputGenerator = fillInput;
        referenceAudio.deviceManager.addAudioCallback (&sameWorkReference);
    }

    // The graphs the host ran in a callback: the rackspaces playing less those resting,
    // and the background and global rackspaces when theirs ran.
    auto* background = gig.getBackgroundRackspace();
    auto* globalRack = gig.getGlobalRackspace();
    auto playSameWork = [&] (int newest, int chains, int standIns, double& time)
    {
        std::array<juce::AudioProcessorGraph*, SameWorkReference::maxGraphs> graphs {};
        int n = 0;

        if ((standIns & 1) != 0)
            graphs[(size_t) n++] = &backgroundStandIn.graph;

        for (int k = 0; k < chains && n < SameWorkReference::maxGraphs; ++k)
            graphs[(size_t) n++] = &sameWorkChains[((newest - k) % numRackspaces + numRackspaces) % numRackspaces]->graph;

        if ((standIns & 2) != 0 && n < SameWorkReference::maxGraphs)
            graphs[(size_t) n++] = &globalStandIn.graph;

        sameWorkReference.play (graphs.data(), n);
        const auto start = Clock::now();
        referenceAudio.process (blockSize);
        time = microseconds (Clock::now() - start);
    };

    // Warm up: every rackspace once, so graphs have settled their buffers. The host's
    // callbacks here give the control its first length.
    double hostTimeSum = 0.0;
    int hostRuns = 0;

    for (int i = 0; i < numRackspaces; ++i)
    {
        gig.switchToRackspace (i, -1, true, nullptr);

        for (int b = 0; b < 20; ++b)
        {
            const auto start = Clock::now();
            env.process (blockSize);
            hostTimeSum += microseconds (Clock::now() - start);
            ++hostRuns;

            if (! bare.isEmpty())
            {
                double first = 0, ran = 0, all = 0;
                playBare (i, 1, 1, first, ran, all);
                playPlayers (i, 1, all);
            }

            if (! sameWorkChains.isEmpty())
            {
                double all = 0;
                playSameWork (i, 1, 0, all);
            }
        }
    }

    gig.switchToRackspace (0, -1, true, nullptr);
    settleFades (env, 3);

    // The switching thread: one switch every 50 blocks, asked for by the audio side.
    std::atomic<int> switchesAsked { 0 }, switchesDone { 0 }, switchesRefused { 0 };
    std::atomic<bool> finished { false };
    juce::WaitableEvent switchWanted;
    std::vector<double> switchTimes;
    switchTimes.reserve ((size_t) (numBlocks / switchEvery + 1));

    std::thread switcher ([&]
    {
        int next = 1;

        while (! finished.load())
        {
            if (! switchWanted.wait (100) || finished.load())
                continue;

            const auto switchStart = Clock::now();
            ++switchSequence;
            const bool switched = gig.switchToRackspace (next, -1, true, nullptr);
            ++switchSequence;
            switchTimes.push_back (microseconds (Clock::now() - switchStart));

            // Counted once the switch has registered the next rackspace's player: a
            // reference that plays before the host in a block knows from it that the host
            // will play that rackspace too.
            if (switched)
                ++switchesDone;
            else
                ++switchesRefused;

            next = (next + 1) % numRackspaces;
        }
    });

    std::vector<double> times ((size_t) numBlocks), bareTimes ((size_t) numBlocks), singleTimes ((size_t) numBlocks),
                        playerTimes ((size_t) numBlocks), ranTimes ((size_t) numBlocks);
    std::vector<int> rackspacesPlaying ((size_t) numBlocks), rackspacesResting ((size_t) numBlocks);
    // The switch period whose rackspace was the newest the host played in each block: the
    // period's own once the switch to it has registered its player, the one before until
    // then (a switch is asked for at the period's first block and takes a while). The
    // references name their newest chain by it, so that none plays a rackspace's chain
    // before the host has played the rackspace.
    std::vector<int> newestPlaying ((size_t) numBlocks);
    // The same-work reference's turns, and what the host ran: its graphs in all, and
    // whether the background (1) and the global rackspace (2) played theirs.
    std::vector<double> sameWorkTimes ((size_t) numBlocks);
    std::vector<int> graphsRun ((size_t) numBlocks), standInsRun ((size_t) numBlocks);

    // Which rackspaces had their players registered after the host's turn in each block,
    // which of them were resting then (their graphs are left out from the next turn on),
    // and the chains the host ran in the block: those registered less those that rested
    // when the turn began (resting after the last turn). A rackspace whose fade reaches
    // silence in a block is played in that block and rests from the next one on.
    std::vector<juce::uint32> registeredAfter ((size_t) numBlocks), restingAfter ((size_t) numBlocks);
    std::vector<int> chainsRun ((size_t) numBlocks);
    static_assert (numRackspaces <= 32, "one bit per rackspace");

    // Resting: registered (the output block is not suspended yet) with the graph left out.
    std::vector<RackSpace*> rackspaces;

    for (int i = 0; i < numRackspaces; ++i)
        rackspaces.push_back (gig.getRackspace (i));

    auto restingMask = [&rackspaces]
    {
        juce::uint32 mask = 0;

        for (size_t i = 0; i < rackspaces.size(); ++i)
            if (rackspaces[i]->getPlayback().isRestingAfterFade() && ! rackspaces[i]->getState().getAudioOutputBlock()->isSuspended())
                mask |= 1u << i;

        return mask;
    };

    auto registeredMask = [&rackspaces, &env]
    {
        juce::uint32 mask = 0;

        for (size_t i = 0; i < rackspaces.size(); ++i)
            if (env.hub->isRegistered (rackspaces[i]->getPlayback().getPlayer()))
                mask |= 1u << i;

        return mask;
    };

    const auto bitsIn = [] (juce::uint32 mask) { return (int) std::bitset<32> (mask).count(); };

    // What the host would play before the first block, as the first block's "last" one.
    const juce::uint32 registeredBeforeRun = registeredMask(), restingBeforeRun = restingMask();
    // The control: plain arithmetic that touches no memory, as long as the host's mean
    // callback, in the same blocks. The stalls it suffers are the machine's, not the host's.
    // Its pace is measured once here and then followed as the run goes on (the machine's
    // speed drifts), leaving out runs that a stall made long, so that it keeps the host's length.
    double iterationsPerMicrosecond = 1.0;
    {
        const auto start = Clock::now();
        busyWork (10000000);
        iterationsPerMicrosecond = std::max (1.0, 10000000.0 / microseconds (Clock::now() - start));
    }

    std::vector<double> controlTimes ((size_t) numBlocks), touchingTimes ((size_t) numBlocks);
    PageToucher toucher (settings.controlPages, settings.controlSpread, settings.controlCode, settings.controlSets, settings.controlWrite);
    AudioArithmetic audioArithmetic;
    auto runSecondControl = [&] (double length, int block)
    {
        if (settings.controlFollow)
            busyWork ((int) (length * iterationsPerMicrosecond));
        else if (settings.controlAudio)
            audioArithmetic.run (length);
        else
            toucher.run (length, iterationsPerMicrosecond, block / switchEvery);
    };
    const char* secondControlName = settings.followShuffled ? "control following the host's turns shuffled"
                                  : settings.controlFollow ? "control following the host's turns"
                                  : settings.controlAudio ? "control doing audio arithmetic" : "control touching pages";
    // The host's latest turn, for --control-follow; a turn the machine stalled (over half
    // the deadline) is not followed: the host's mean stands for it.
    double latestHostTurn = 0.0;
    // For --control-follow-shuffled: the host's turns so far that the machine did not stall,
    // and the draws, from a seed of their own so that the schedule's draws stay the same.
    std::vector<double> followable;
    followable.reserve ((size_t) numBlocks);
    juce::Random followDraws (20261218);

    // The order of the four in each block (the host, the same-work reference and the two
    // controls) and which of the other references plays after them, drawn before the run
    // from a fixed seed: every order of the four equally likely, so that each takes every
    // place in the block as often and the host runs before the same-work reference as often
    // as after it. The other reference plays last, after the host and the same-work
    // reference, so that neither finds the code of JUCE's graphs warmer for it. Drawn, not walked in a cycle: the kernel's timers come round at multiples
    // of its tick (every third block here, and its timer wheel's 8 and 64 ticks), and a
    // cycle of orders that shares a factor with those periods hands each recurring timer to
    // the same participant for the whole run (a cycle of 8 orders, with the references in
    // alternate pairs of blocks, set the bare graphs beside every 24th block's timers and
    // JUCE's players beside none of them).
    enum class Turn { host, sameWork, reference, control, touching };
    using Order = std::array<Turn, 5>;
    std::vector<Order> turnOrders;
    {
        Order order { Turn::host, Turn::sameWork, Turn::control, Turn::touching, Turn::reference };

        do
            turnOrders.push_back (order);
        while (std::next_permutation (order.begin(), order.begin() + 4));
    }

    // The same-work reference plays in every block, as the host does, so that both meet
    // caches kept as warm. The two other references take turns in pairs of blocks, one
    // of them beside it in each block; each pair draws its reference.
    std::vector<unsigned char> orderOfBlock ((size_t) numBlocks), playersInBlock ((size_t) numBlocks);
    {
        juce::Random schedule (20261217);

        for (int b = 0; b < numBlocks; ++b)
        {
            orderOfBlock[(size_t) b] = (unsigned char) schedule.nextInt ((int) turnOrders.size());
            playersInBlock[(size_t) b] = b % 2 == 1 ? playersInBlock[(size_t) b - 1] : (unsigned char) schedule.nextInt (2);
        }
    }

    // Who runs a turn, for the stall sampler.
    enum Who { whoHost, whoBare, whoPlayers, whoControl, whoSecond, whoSameWork };
    std::unique_ptr<StallSampler> sampler;

    if (settings.stallSampleAfter > 0.0)
        sampler = std::make_unique<StallSampler> (settings.stallSampleAfter);

    // Each turn's place in time, for --turn-log: which of them a kernel event fell into.
    struct TurnRecord { int block, who; double begin, end; };
    std::vector<TurnRecord> turnRecords;
    turnRecords.reserve (settings.turnLog.isNotEmpty() ? (size_t) numBlocks * 5 : 0);
    int currentBlock = 0;
    auto monotonicSeconds = [] { return std::chrono::duration<double> (Clock::now().time_since_epoch()).count(); };

    auto beginTurn = [&] (int who)
    {
        if (settings.turnLog.isNotEmpty())
            turnRecords.push_back ({ currentBlock, who, monotonicSeconds(), 0.0 });

        if (sampler != nullptr)
            sampler->begin (who);
    };
    auto endTurn = [&]
    {
        if (sampler != nullptr)
            sampler->end();

        if (settings.turnLog.isNotEmpty())
            turnRecords.back().end = monotonicSeconds();
    };
    bool hostHasRun = false;
    LateCauses hostLate, bareLate, playersLate, controlLate, touchingLate, sameWorkLate;
    const auto runStart = Clock::now();

    // When each block began on the monotonic clock, so that a late callback can be found
    // among the kernel's trace events (perf record -k CLOCK_MONOTONIC).
    std::vector<double> blockStarts ((size_t) numBlocks);

    // What the host plays in a block, for the references. After the host's callback, what
    // it played in it. Before it, what it is about to play: what was registered after its
    // last turn, and the rackspace the switch of this period registered since (the
    // switching thread says so), less what rested after its last turn.
    auto whatTheHostPlays = [&] (int block, int& newest, int& chains, int& count, int& standIns)
    {
        if (hostHasRun)
        {
            const auto b = (size_t) block;
            newest = newestPlaying[b];
            chains = chainsRun[b];
            count = bitsIn (registeredAfter[b]);
            standIns = standInsRun[b];
            return;
        }

        const int period = block / switchEvery;
        const bool switchedSince = block > 0 && period > newestPlaying[(size_t) block - 1] && switchesDone.load() >= period;
        auto registered = block > 0 ? registeredAfter[(size_t) block - 1] : registeredBeforeRun;
        const auto resting = block > 0 ? restingAfter[(size_t) block - 1] : restingBeforeRun;

        if (switchedSince)
            registered |= 1u << (period % numRackspaces);

        newest = switchedSince ? period : block > 0 ? newestPlaying[(size_t) block - 1] : 0;
        chains = bitsIn (registered & ~resting);
        count = bitsIn (registered);
        standIns = block > 0 ? standInsRun[(size_t) block - 1] : 0;
    };

    runPaced (settings, numBlocks, [&] (int block)
    {
        blockStarts[(size_t) block] = monotonicSeconds();
        currentBlock = block;

        if (block > 0 && block % switchEvery == 0)
        {
            ++switchesAsked;
            switchWanted.signal();
        }

        if (settings.wakeSpin > 0.0)
            busyWork ((int) (settings.wakeSpin * iterationsPerMicrosecond));

        // Whoever runs later in a block finds the code and data an earlier one shares
        // with it (the effect, the graph's render loop) already in the caches, and the
        // machine may treat the first run after the thread wakes differently: the host,
        // the reference and the control take every place in the block equally often.
        // The reference is the bare graphs as they are or the same graphs behind JUCE's players.
        const bool throughJucePlayers = playersInBlock[(size_t) block] == 1;
        const auto& order = turnOrders[orderOfBlock[(size_t) block]];

        for (auto turn : order)
        {
            if (turn == Turn::host)
            {
                const auto countersBefore = ThreadCounters::now();
                beginTurn (whoHost);
                const auto start = Clock::now();
                env.process (blockSize);
                times[(size_t) block] = microseconds (Clock::now() - start);
                endTurn();
                hostLate.note (times[(size_t) block], deadline, ThreadCounters::now() - countersBefore);
                hostTimeSum += times[(size_t) block];
                ++hostRuns;
                if (times[(size_t) block] < 0.5 * deadline)
                {
                    latestHostTurn = times[(size_t) block];
                    followable.push_back (latestHostTurn);
                }
                else
                {
                    latestHostTurn = hostTimeSum / (double) hostRuns;
                }

                // Counted after the timed callback: asking the hub takes the lock the
                // switching thread holds while it adds or removes a player, and the
                // application's audio thread never takes it.
                const auto b = (size_t) block;
                const int playing = env.hub->getNumCallbacks() - 2;   // less background and global
                rackspacesPlaying[b] = playing;
                {
                    const int period = block / switchEvery;
                    auto* periodsOwn = rackspaces[(size_t) (period % numRackspaces)];
                    newestPlaying[b] = env.hub->isRegistered (periodsOwn->getPlayback().getPlayer()) ? period : period - 1;
                }
                registeredAfter[b] = registeredMask();
                restingAfter[b] = restingMask();
                rackspacesResting[b] = bitsIn (restingAfter[b]);
                chainsRun[b] = bitsIn (registeredAfter[b] & ~(block > 0 ? restingAfter[b - 1] : restingBeforeRun));
                standInsRun[b] = (background != nullptr && ! background->wouldPlayOnlySilence() ? 1 : 0)
                               | (globalRack != nullptr && ! globalRack->wouldPlayOnlySilence() ? 2 : 0);
                graphsRun[b] = chainsRun[b] + (standInsRun[b] & 1) + (standInsRun[b] >> 1);
                hostHasRun = true;
            }
            else if (turn == Turn::control)
            {
                // As long as the host's mean callback so far.
                const auto wanted = hostTimeSum / (double) hostRuns;
                const auto iterations = (int) (wanted * iterationsPerMicrosecond);
                const auto countersBefore = ThreadCounters::now();
                beginTurn (whoControl);
                const auto start = Clock::now();
                busyWork (iterations);
                const auto taken = microseconds (Clock::now() - start);
                endTurn();
                controlTimes[(size_t) block] = taken;

                if (iterations > 0 && taken > 0.0 && taken < 3.0 * wanted)
                    iterationsPerMicrosecond += 0.01 * ((double) iterations / taken - iterationsPerMicrosecond);
                controlLate.note (controlTimes[(size_t) block], deadline, ThreadCounters::now() - countersBefore);
            }
            else if (turn == Turn::touching)
            {
                const auto countersBefore = ThreadCounters::now();
                beginTurn (whoSecond);
                const auto start = Clock::now();
                auto length = hostTimeSum / (double) hostRuns;

                if (settings.followShuffled && ! followable.empty())
                    length = followable[(size_t) followDraws.nextInt ((int) followable.size())];
                else if (settings.controlFollow && latestHostTurn > 0.0)
                    length = latestHostTurn;

                runSecondControl (length, block);
                touchingTimes[(size_t) block] = microseconds (Clock::now() - start);
                endTurn();
                touchingLate.note (touchingTimes[(size_t) block], deadline, ThreadCounters::now() - countersBefore);
            }
            else if (! sameWorkChains.isEmpty())
            {
                if (turn == Turn::reference && bare.isEmpty())
                    continue;

                int newest = 0, chains = 0, count = 0, standIns = 0;
                whatTheHostPlays (block, newest, chains, count, standIns);
                const auto countersBefore = ThreadCounters::now();

                if (turn == Turn::sameWork)
                {
                    beginTurn (whoSameWork);
                    playSameWork (newest, chains, standIns, sameWorkTimes[(size_t) block]);
                    endTurn();
                    sameWorkLate.note (sameWorkTimes[(size_t) block], deadline, ThreadCounters::now() - countersBefore);
                    continue;
                }

                count = std::max (1, count);
                const int ran = std::max (1, chains);
                beginTurn (throughJucePlayers ? whoPlayers : whoBare);

                if (throughJucePlayers)
                    playPlayers (newest, count, playerTimes[(size_t) block]);
                else
                    playBare (newest, count, ran, singleTimes[(size_t) block], ranTimes[(size_t) block],
                              bareTimes[(size_t) block]);

                endTurn();

                const auto during = ThreadCounters::now() - countersBefore;

                if (throughJucePlayers)
                    playersLate.note (playerTimes[(size_t) block], deadline, during);
                else
                    bareLate.note (bareTimes[(size_t) block], deadline, during);
            }
        }

        hostHasRun = false;
    });

    const double wall = microseconds (Clock::now() - runStart) / 1.0e6;
    finished = true;

    if (sampler != nullptr)
        sampler->stop();

    switchWanted.signal();
    switcher.join();

    if (settings.turnLog.isNotEmpty())
    {
        // Written whole or not at all: through a temporary file, renamed over the target.
        const char* names[] = { "host", "bare", "players", "control", "second", "samework" };
        const auto target = juce::File (settings.turnLog);
        juce::TemporaryFile temporary (target);
        bool written = false;

        if (auto* f = std::fopen (temporary.getFile().getFullPathName().toRawUTF8(), "w"))
        {
            for (const auto& t : turnRecords)
                std::fprintf (f, "%d %s %.6f %.6f\n", t.block, names[t.who], t.begin, t.end);

            written = std::fclose (f) == 0 && temporary.overwriteTargetFileWithTemporary();
        }

        if (! written)
            std::printf ("The turns could not be written to %s.\n", settings.turnLog.toRawUTF8());
    }

    // What one callback of each touches, counted once in a child process, while the
    // rackspaces of the last switches still play and fade.
    std::vector<PageFootprint::Result> footprints;
    {
        const auto last = (size_t) (numBlocks - 1);
        const int count = std::max (1, bitsIn (registeredAfter[last]));
        const int ran = std::max (1, chainsRun[last]);
        const double length = hostTimeSum / (double) std::max (1, hostRuns);
        double first = 0.0, ranTime = 0.0, allTime = 0.0;
        std::vector<std::function<void()>> work { [&] { env.process (blockSize); },
                                                  [&] { busyWork ((int) (length * iterationsPerMicrosecond)); },
                                                  [&] { runSecondControl (length, numBlocks - 1); } };

        if (! sameWorkChains.isEmpty())
        {
            work.push_back ([&] { if (! bare.isEmpty()) playBare (newestPlaying[last], count, ran, first, ranTime, allTime); });
            // The same-work reference with the graphs the host ran in the last block, through its device.
            work.push_back ([&] { playSameWork (newestPlaying[last], chainsRun[last], standInsRun[last], allTime); });
        }

        footprints = PageFootprint::measure (work, settings.footprintList.isNotEmpty() ? settings.footprintList.toRawUTF8() : nullptr);
    }

    const auto host = summarise (times, deadline);
    double playingSum = 0.0, restingSum = 0.0;
    int playingMax = 0, restingMax = 0;

    for (auto n : rackspacesPlaying)
    {
        playingSum += n;
        playingMax = std::max (playingMax, n);
    }

    for (auto n : rackspacesResting)
    {
        restingSum += n;
        restingMax = std::max (restingMax, n);
    }

    double chainsSum = 0.0;

    for (auto n : chainsRun)
        chainsSum += n;

    // The same gig without switching, once the fades have ended: the host's own cost
    // around one active chain (background, global and current rackspace).
    settleFades (env, 3);
    const int steadyBlocks = numBlocks / 4;
    std::vector<double> steadyTimes ((size_t) steadyBlocks), steadySingle ((size_t) steadyBlocks);

    // Its reference is the same-work reference through its own device: the graphs the
    // host plays here (the current rackspace's chain, and the background and global
    // rackspaces' pass-through when theirs play), through the same device path.
    const int steadyNewest = std::max (0, gig.getCurrentRackspaceIndex());
    const int steadyStandIns = (background != nullptr && ! background->wouldPlayOnlySilence() ? 1 : 0)
                             | (globalRack != nullptr && ! globalRack->wouldPlayOnlySilence() ? 2 : 0);
    const int steadyGraphs = 1 + (steadyStandIns & 1) + (steadyStandIns >> 1);

    runPaced (settings, steadyBlocks, [&] (int block)
    {
        const bool referenceFirst = (block % 2) == 1 && ! sameWorkChains.isEmpty();

        if (referenceFirst)
            playSameWork (steadyNewest, 1, steadyStandIns, steadySingle[(size_t) block]);

        const auto start = Clock::now();
        env.process (blockSize);
        steadyTimes[(size_t) block] = microseconds (Clock::now() - start);

        if (! referenceFirst && ! sameWorkChains.isEmpty())
            playSameWork (steadyNewest, 1, steadyStandIns, steadySingle[(size_t) block]);
    });

    const auto control = summarise (controlTimes, deadline);
    const auto touching = summarise (touchingTimes, deadline);
    const auto steady = summarise (steadyTimes, deadline);
    // The blocks of one reference's turns (phase 0: bare graphs, 1: JUCE's players).
    auto turnsOf = [numBlocks, &playersInBlock] (const std::vector<double>& all, int phase)
    {
        std::vector<double> taken;

        for (int b = 0; b < numBlocks; ++b)
            if ((int) playersInBlock[(size_t) b] == phase)
                taken.push_back (all[(size_t) b]);

        return taken;
    };

    const auto sameWork = summarise (turnsOf (bareTimes, 0), deadline);
    const auto throughPlayers = summarise (turnsOf (playerTimes, 1), deadline);
    const auto single = summarise (turnsOf (singleTimes, 0), deadline);
    const auto sameGraphsRun = summarise (turnsOf (ranTimes, 0), deadline);
    const auto hostBesideBare = summarise (turnsOf (times, 0), deadline);
    const auto hostBesidePlayers = summarise (turnsOf (times, 1), deadline);
    const auto steadyBare = summarise (steadySingle, deadline);
    auto ratio = [] (double a, double b) { return b > 0.0 ? a / b : 0.0; };

    if (! sameWorkChains.isEmpty())
    {
        const auto sameWorkRef = summarise (sameWorkTimes, deadline);
        const auto hostBesideSameWork = summarise (times, deadline);
        double graphsSum = 0.0;

        for (auto n : graphsRun)
            graphsSum += n;

        std::printf ("host overhead ratio (same work) %.3f: host mean %.2f us against %.2f us for the same graphs (%.2f per callback: the rackspaces not resting and the background and global rackspaces' when theirs ran) through the same device path, in the same blocks (%d callbacks each)\n",
                     ratio (hostBesideSameWork.mean, sameWorkRef.mean), hostBesideSameWork.mean, sameWorkRef.mean,
                     graphsSum / (double) numBlocks, numBlocks);
        std::printf ("  in those blocks: host p99 %.1f us, %d over the deadline; same-work reference p99 %.1f us, %d over the deadline\n",
                     hostBesideSameWork.p99, hostBesideSameWork.over, sameWorkRef.p99, sameWorkRef.over);

        // The same ratio in the blocks soon after a switch and in the rest: whether the
        // host's cost beyond the reference's lies in the switches or in every block.
        {
            constexpr int soonAfter = 5;
            double hostSoon = 0.0, refSoon = 0.0, hostLater = 0.0, refLater = 0.0;
            int soon = 0, later = 0;

            for (int b = 0; b < numBlocks; ++b)
            {
                const bool isSoon = b % switchEvery < soonAfter;
                (isSoon ? hostSoon : hostLater) += times[(size_t) b];
                (isSoon ? refSoon : refLater) += sameWorkTimes[(size_t) b];
                ++(isSoon ? soon : later);
            }

            std::printf ("  by block after a switch: the first %d, %.3f (host %.2f us against %.2f us, %d callbacks); the others, %.3f (%.2f us against %.2f us, %d callbacks)\n",
                         soonAfter, ratio (hostSoon, refSoon), soon > 0 ? hostSoon / soon : 0.0, soon > 0 ? refSoon / soon : 0.0, soon,
                         ratio (hostLater, refLater), later > 0 ? hostLater / later : 0.0, later > 0 ? refLater / later : 0.0, later);
        }
    }

    std::printf ("%s", setUpLines.toRawUTF8());
    std::printf ("machine load (1 min) at the end of the run: %.2f\n", [] { double l[1] {}; return getloadavg (l, 1) == 1 ? l[0] : -1.0; }());
    std::printf ("Audio: %.1f s in %d callbacks of %d samples at %.0f Hz (deadline %.1f us), %s on a thread of %s, run in %.1f s of wall time\n",
                 numBlocks * blockSize / sampleRate, numBlocks, blockSize, sampleRate, deadline,
                 settings.freeRun ? "free-running" : "paced in real time",
                 realtimeGranted.load() ? "real-time priority" : "normal priority (real-time refused)", wall);
    std::printf ("Switches: %d asked, %d done, %d refused (busy)\n", switchesAsked.load(), switchesDone.load(), switchesRefused.load());
    std::printf ("Callback time: p50 %.1f us (%.1f%% of the deadline), p99 %.1f us (%.1f%%), max %.1f us (%.1f%%), mean %.2f us\n",
                 host.p50, 100.0 * host.p50 / deadline, host.p99, 100.0 * host.p99 / deadline,
                 host.max, 100.0 * host.max / deadline, host.mean);
    std::printf ("Callbacks over the deadline: %d\n", host.over);

    // Where the slowest callbacks fell, counted from the switch asked for before them.
    {
        std::vector<int> order ((size_t) numBlocks);

        for (int i = 0; i < numBlocks; ++i)
            order[(size_t) i] = i;

        std::partial_sort (order.begin(), order.begin() + 5, order.end(),
                           [&times] (int a, int b) { return times[(size_t) a] > times[(size_t) b]; });
        std::printf ("Slowest callbacks:");

        for (int i = 0; i < 5; ++i)
            std::printf (" %.0f us (block %d after a switch)", times[(size_t) order[(size_t) i]], order[(size_t) i] % switchEvery);

        std::printf ("\n");
    }
    std::printf ("Rackspaces playing per callback (active and fading): mean %.2f, max %d\n",
                 playingSum / (double) numBlocks, playingMax);
    std::printf ("Of them resting (faded to silence, graph left out): mean %.2f, max %d; chains run per callback: mean %.2f\n",
                 restingSum / (double) numBlocks, restingMax, chainsSum / (double) numBlocks);

    if (! bare.isEmpty())
    {
        std::printf ("Bare graphs playing the same chains: mean %.2f us, p50 %.1f us, p99 %.1f us, max %.1f us, %d over the deadline; ratio of the host to them %.3f\n",
                     sameWork.mean, sameWork.p50, sameWork.p99, sameWork.max, sameWork.over, ratio (hostBesideBare.mean, sameWork.mean));
        std::printf ("The same bare graphs behind JUCE's players, mixed as JUCE's device manager mixes: mean %.2f us, p50 %.1f us, p99 %.1f us, max %.1f us, %d over the deadline; ratio of the host to them %.3f\n",
                     throughPlayers.mean, throughPlayers.p50, throughPlayers.p99, throughPlayers.max, throughPlayers.over,
                     ratio (hostBesidePlayers.mean, throughPlayers.mean));
        std::printf ("Bare graphs playing only as many chains as the host ran (playing less resting): mean %.2f us, p50 %.1f us, p99 %.1f us, max %.1f us; ratio of the host to them %.3f\n",
                     sameGraphsRun.mean, sameGraphsRun.p50, sameGraphsRun.p99, sameGraphsRun.max, ratio (hostBesideBare.mean, sameGraphsRun.mean));
        // The same plug-ins' work as the host's, with its spread and its memory, but run by
        // bare JUCE graphs: if these miss as often as the host, what the machine stalls is
        // the plug-ins' work, not the host around it.
        const auto controlBesideBare = summarise (turnsOf (controlTimes, 0), deadline);
        std::printf ("In the bare graphs' turns, over the deadline (over half of it): host %d (%d), bare graphs up to as many chains as the host ran %d (%d), control %d (%d)\n",
                     hostBesideBare.over, hostBesideBare.overHalf, sameGraphsRun.over, sameGraphsRun.overHalf,
                     controlBesideBare.over, controlBesideBare.overHalf);
        std::printf ("One bare chain (the newest): mean %.2f us; ratio of the switching gig to it %.3f\n",
                     single.mean, ratio (hostBesideBare.mean, single.mean));
    }

    std::printf ("Machine control (arithmetic as long as the host's mean callback, in the same blocks): mean %.2f us, p50 %.1f us, p99 %.1f us, max %.1f us, %d over the deadline\n",
                 control.mean, control.p50, control.p99, control.max, control.over);
    if (settings.controlFollow)
        std::printf ("Second control (arithmetic as long as %s): mean %.2f us, p50 %.1f us, p99 %.1f us, max %.1f us, %d over the deadline\n",
                     settings.followShuffled ? "a host turn drawn at random from the run so far"
                                             : "the host's turn in the same block, or in the last one when the host has not played yet",
                     touching.mean, touching.p50, touching.p99, touching.max, touching.over);
    else if (settings.controlAudio)
        std::printf ("Second control (audio arithmetic on one block of two channels, repeated to the host's mean callback, in the same blocks): mean %.2f us, p50 %.1f us, p99 %.1f us, max %.1f us, %d over the deadline\n",
                     touching.mean, touching.p50, touching.p99, touching.max, touching.over);
    else
        std::printf ("Second control (one %s in each of %d pages%s%s, %.1f us on average, then arithmetic to the same length, in the same blocks): mean %.2f us, p50 %.1f us, p99 %.1f us, max %.1f us, %d over the deadline\n",
                     toucher.isCode() ? "call" : toucher.isWriting() ? "write" : "read", toucher.numPages(), toucher.isSpread() ? " 2 MB apart" : "",
                     toucher.numPageSets() > 1 ? (", of " + juce::String (toucher.numPageSets()) + " sets that take turns at each switch").toRawUTF8() : "",
                     toucher.meanTouchingTime(), touching.mean, touching.p50, touching.p99, touching.max, touching.over);

    // The bare graphs and JUCE's players each play in half of the blocks, so their misses
    // are set beside the host's in those same blocks; the same-work reference and the
    // control play in every block, as the host does.
    if (! bare.isEmpty())
        std::printf ("Over the deadline in the same blocks: host %d, bare graphs %d (the bare graphs' turns); host %d, JUCE's players %d (the players' turns); "
                     "whole run: host %d, the bare graphs either way %d, control %d, %s %d\n",
                     hostBesideBare.over, sameWork.over, hostBesidePlayers.over, throughPlayers.over,
                     host.over, sameWork.over + throughPlayers.over, control.over, secondControlName, touching.over);

    if (footprints.size() >= 3 && footprints[0].pages >= 0)
    {
        auto describe = [] (const PageFootprint::Result& r)
        {
            return juce::String (r.pages) + " pages (" + juce::String (r.codePages) + " of code) under " + juce::String (r.pageTables) + " page tables";
        };

        std::printf ("Memory one callback touches (counted once, beside the C library): host %s; control %s; %s %s",
                     describe (footprints[0]).toRawUTF8(), describe (footprints[1]).toRawUTF8(), secondControlName, describe (footprints[2]).toRawUTF8());

        if (footprints.size() > 3 && ! bare.isEmpty())
            std::printf ("; the bare graphs %s", describe (footprints[3]).toRawUTF8());

        if (footprints.size() > 4)
            std::printf ("; the same-work reference (the graphs the host ran in the last block) %s", describe (footprints[4]).toRawUTF8());

        std::printf ("\n");
    }

    std::printf ("Over half the deadline, whole run: host %d, the bare graphs either way %d, control %d, %s %d\n",
                 host.overHalf, sameWork.overHalf + throughPlayers.overHalf, control.overHalf, secondControlName, touching.overHalf);
    std::printf ("Callbacks over half the deadline by length (us): %.0f-%.0f, -%.0f, -%.0f, -%.0f (the deadline), -%.0f, -%.0f, -%.0f, -%.0f, -%.0f, over %.0f\n",
                 deadline * 0.5, deadline * 0.75, deadline * 0.9, deadline * 0.95, deadline, deadline * 1.05, deadline * 1.2, deadline * 1.5,
                 deadline * 2.25, deadline * 3.75, deadline * 3.75);
    printLongCallbacks ("host", times, deadline);

    if (! sameWorkChains.isEmpty())
        printLongCallbacks ("same-work reference", sameWorkTimes, deadline);

    if (! bare.isEmpty())
    {
        printLongCallbacks ("bare graphs", turnsOf (bareTimes, 0), deadline);
        printLongCallbacks ("JUCE's players", turnsOf (playerTimes, 1), deadline);
    }

    printLongCallbacks ("control", controlTimes, deadline);
    printLongCallbacks (secondControlName, touchingTimes, deadline);

    // Every callback over half the deadline, in the order they came: whether the
    // stalls come alone or in bursts, and whom a burst meets first.
    std::printf ("Callbacks over half the deadline (block, who, place in the block from 0, us, when the block began on the monotonic clock in s):");

    for (int b = 0; b < numBlocks; ++b)
    {
        const auto& order = turnOrders[orderOfBlock[(size_t) b]];
        const bool players = playersInBlock[(size_t) b] == 1;

        for (size_t place = 0; place < order.size(); ++place)
        {
            const auto turn = order[place];
            const double t = turn == Turn::host ? times[(size_t) b]
                           : turn == Turn::control ? controlTimes[(size_t) b]
                           : turn == Turn::touching ? touchingTimes[(size_t) b]
                           : turn == Turn::sameWork ? sameWorkTimes[(size_t) b]
                           : players ? playerTimes[(size_t) b] : bareTimes[(size_t) b];
            const char* who = turn == Turn::host ? "host" : turn == Turn::control ? "control"
                            : turn == Turn::touching ? "second" : turn == Turn::sameWork ? "samework" : players ? "players" : "bare";

            if (t > deadline / 2)
                std::printf (" %d %s %d %.0f %.6f;", b, who, (int) place, t, blockStarts[(size_t) b]);
        }
    }

    std::printf ("\n");

    {
        const auto sw = summarise (switchTimes, deadline);
        std::printf ("A switch on the switching thread: mean %.1f us, p50 %.1f us, p99 %.1f us, max %.1f us\n",
                     sw.mean, sw.p50, sw.p99, sw.max);
    }
    std::printf ("Why callbacks were late, as the kernel counts on the audio thread:\n");
    hostLate.print ("host");

    if (! sameWorkChains.isEmpty())
        sameWorkLate.print ("same-work reference");

    if (! bare.isEmpty())
    {
        bareLate.print ("bare graphs");
        playersLate.print ("JUCE's players");
    }

    controlLate.print ("control");
    touchingLate.print (secondControlName);

    if (sampler != nullptr)
    {
        const char* names[] { "host", "bare graphs", "JUCE's players", "control", secondControlName, "same-work reference" };
        std::printf ("%s", sampler->report (names, 6).c_str());
    }

    std::printf ("Without switching (background, global and one rackspace): mean %.2f us, max %.1f us, %d over the deadline",
                 steady.mean, steady.max, steady.over);

    if (! sameWorkChains.isEmpty())
        std::printf ("; the same graphs (%d) through the same device path alongside: mean %.2f us, max %.1f us, %d over the deadline; ratio %.3f",
                     steadyGraphs, steadyBare.mean, steadyBare.max, steadyBare.over, ratio (steady.mean, steadyBare.mean));

    std::printf ("\n");

    for (auto* player : barePlayers)
        player->setProcessor (nullptr);

    gig.deleteAllRackspaces (true);
    gig.deleteGlobalRackspace();
    gig.deleteBackgroundRackspace();
    return 0;
}
