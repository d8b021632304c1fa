// Parameter reports of a plug-in reaching the bound callbacks on the message thread:
// complete and in order, from several reporting threads, with bindings changing
// meanwhile.
#include "midicontrol/ParameterChangeQueue.h"
#include "midicontrol/PluginParamListener.h"

#include "MessagePump.h"
#include "QuietProcessor.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
/** A processor with plain float parameters. */
struct ParameterProcessor : kvtest::QuietProcessor<juce::AudioProcessor>
{
    explicit ParameterProcessor (int numParameters)
    {
        for (int i = 0; i < numParameters; ++i)
            addParameter (new juce::AudioParameterFloat (juce::ParameterID ("p" + juce::String (i), 1), "P" + juce::String (i), juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
    }

    const juce::String getName() const override                        { return "Parameters"; }
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

    /** What a plug-in does when its parameter changes inside: it tells its listeners. */
    void report (int index, float value)   { getParameters()[index]->setValueNotifyingHost (value); }
};

/** Records what it is told, with the thread it was told on. */
struct Follower : PluginParamListenerCallback
{
    void pluginParameterChanged (float v) override
    {
        values.push_back (v);
        onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        if (onChange)
            onChange();
    }

    std::vector<float> values;
    bool onMessageThread = true;
    std::function<void()> onChange;
};

/** Runs the message loop until the listener has nothing queued. */
void deliver (PluginParamListener& l)
{
    kvtest::pump (2 * PluginParamListener::deliveryIntervalMs);
    l.deliverPendingChanges();
}
} // namespace

TEST (ParameterChangeQueue, ManyProducersOneReaderKeepEachProducersOrderAndCountOverflow)
{
    ParameterChangeQueue queue (1024);
    EXPECT_EQ (queue.getCapacity(), 1024);

    constexpr int producers = 4, perProducer = 20000;
    std::atomic<bool> done { false };
    std::vector<int> lastSeen (producers, -1);
    int received = 0;
    bool ordered = true;

    std::thread reader ([&]
    {
        ParameterChangeQueue::Change c;
        for (;;)
        {
            if (queue.pop (c))
            {
                ordered = ordered && (int) c.value > lastSeen[(size_t) c.index];
                lastSeen[(size_t) c.index] = (int) c.value;
                ++received;
            }
            else if (done.load())
            {
                if (! queue.pop (c))
                    break;
                lastSeen[(size_t) c.index] = (int) c.value;
                ++received;
            }
        }
    });

    std::vector<std::thread> writers;
    std::atomic<int> refused { 0 };
    for (int p = 0; p < producers; ++p)
        writers.emplace_back ([&, p]
        {
            for (int i = 0; i < perProducer; ++i)
                if (! queue.push (p, (float) i))
                    ++refused;
        });

    for (auto& w : writers)
        w.join();
    done = true;
    reader.join();

    EXPECT_TRUE (ordered) << "each producer's changes come out in the order it added them";
    EXPECT_EQ (received + refused.load(), producers * perProducer);
    EXPECT_EQ (queue.takeDroppedCount(), refused.load());
    EXPECT_EQ (queue.takeDroppedCount(), 0);

    // Full: the next change is refused and counted.
    ParameterChangeQueue small (4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (small.push (0, (float) i));
    EXPECT_FALSE (small.push (0, 4.0f));
    EXPECT_EQ (small.takeDroppedCount(), 1);
}

TEST (PluginParamListener, EveryReportedChangeArrivesOnceInOrderOnTheMessageThread)
{
    ParameterProcessor plugin (4);
    PluginParamListener listener (nullptr, 7, &plugin);
    Follower a, b, unrelated;
    listener.addCallback (&a, 1);
    listener.addCallback (&b, 1);
    listener.addCallback (&a, 1);   // once per parameter
    listener.addCallback (&unrelated, 2);
    listener.addCallback (&unrelated, 0x40000000);   // a special binding: not a parameter

    // A burst from the audio thread: 100 changes of one parameter between two deliveries.
    std::thread audio ([&] { for (int i = 1; i <= 100; ++i) plugin.report (1, (float) i / 100.0f); });
    audio.join();
    plugin.report (3, 0.25f);   // nobody listens: nothing queued
    deliver (listener);

    ASSERT_EQ (a.values.size(), 100u);
    for (size_t i = 0; i < a.values.size(); ++i)
        ASSERT_FLOAT_EQ (a.values[i], (float) (i + 1) / 100.0f);
    EXPECT_EQ (b.values, a.values);
    EXPECT_TRUE (a.onMessageThread);
    EXPECT_TRUE (unrelated.values.empty());
    EXPECT_EQ (listener.getLastTouchedParameter(), 3) << "every report notes the parameter last touched";

    // A callback that unbinds another during delivery: the other hears nothing more.
    a.values.clear();
    b.values.clear();
    a.onChange = [&] { listener.removeCallback (&b, 1); };
    plugin.report (1, 0.5f);
    plugin.report (1, 0.6f);
    deliver (listener);
    EXPECT_EQ (a.values, (std::vector<float> { 0.5f, 0.6f }));
    EXPECT_TRUE (b.values.empty());

    // Unbinding the last callback of a parameter stops its queueing.
    a.onChange = nullptr;
    EXPECT_TRUE (listener.removeCallback (&a, 1));
    EXPECT_FALSE (listener.removeCallback (&a, 1));
    plugin.report (1, 0.9f);
    deliver (listener);
    EXPECT_EQ (a.values.size(), 2u);
}

TEST (PluginParamListener, AnOverflowIsCountedAndTheBoundParametersAreReadAgain)
{
    ParameterProcessor plugin (2);
    PluginParamListener listener (nullptr, 1, &plugin, 16);
    Follower f;
    listener.addCallback (&f, 0);

    std::thread audio ([&] { for (int i = 0; i < 40; ++i) plugin.report (0, (float) i / 40.0f); });
    audio.join();
    deliver (listener);

    EXPECT_EQ (listener.getNumDroppedChanges(), 24);
    ASSERT_EQ (f.values.size(), 17u) << "the sixteen queued changes, then the value read again";
    EXPECT_FLOAT_EQ (f.values.back(), 39.0f / 40.0f) << "the widget ends on the plug-in's value";

    // A change of the processor as a whole (a preset inside the plug-in) reads every
    // bound parameter again.
    f.values.clear();
    plugin.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
    deliver (listener);
    EXPECT_EQ (f.values.size(), 1u);
}

TEST (PluginParamListener, BindingsChangingWhileTheAudioThreadReportsLoseNothingBound)
{
    ParameterProcessor plugin (8);
    PluginParamListener listener (nullptr, 3, &plugin);
    Follower steady, coming;
    listener.addCallback (&steady, 0);

    std::atomic<bool> stop { false };
    std::atomic<int> sent { 0 };
    std::thread audio ([&]
    {
        while (! stop)
        {
            for (int i = 0; i < 20; ++i)
            {
                const int n = ++sent;
                plugin.report (0, (float) (n % 1000) / 1000.0f);
                plugin.report (1 + n % 7, 0.5f);
            }
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    for (int round = 0; round < 200; ++round)
    {
        listener.addCallback (&coming, 1 + round % 7);
        kvtest::pump (1);
        listener.removeCallback (&coming, 1 + round % 7);
        listener.deliverPendingChanges();
    }

    stop = true;
    audio.join();
    deliver (listener);

    EXPECT_EQ (listener.getNumDroppedChanges(), 0);
    EXPECT_EQ ((int) steady.values.size(), sent.load()) << "every report of the bound parameter was delivered";
}
