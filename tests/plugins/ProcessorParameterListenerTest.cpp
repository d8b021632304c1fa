// Listening to a processor's parameters while another thread changes them: listeners
// come and go on the test's thread while a "plug-in" moves its parameters on its own.

#include "plugins/ProcessorParameterListener.h"

#include "QuietProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
struct ThreeParameters : kvtest::QuietProcessor<juce::AudioProcessor>
{
    ThreeParameters()
    {
        for (int i = 0; i < 3; ++i)
            addParameter (new juce::AudioParameterFloat (juce::ParameterID ("p" + juce::String (i), 1), "P" + juce::String (i),
                                                         juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f));
    }

    const juce::String getName() const override   { return "Three"; }
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
};

struct Recorder : ProcessorParameterListener
{
    Recorder (juce::AudioProcessor& p, std::atomic<int>& late) : callsAfterStop (late)   { startListening (p); }

    ~Recorder() override
    {
        stopListening();
        stopped = true;
    }

    void processorParameterChanged (int index, float value) override
    {
        if (stopped.load())
            ++callsAfterStop;
        lastIndex = index;
        lastValue = value;
        ++calls;
    }

    void processorParameterGestureChanged (int index, bool starting) override
    {
        lastGesture = starting ? index : -index - 1;
    }

    std::atomic<int>& callsAfterStop;
    std::atomic<bool> stopped { false };
    std::atomic<int> calls { 0 }, lastIndex { -1 }, lastGesture { 0 };
    std::atomic<float> lastValue { -1.0f };
};
} // namespace

TEST (ProcessorParameterListener, ReportsEachParameterByItsIndexAndStopsWhenAsked)
{
    ThreeParameters processor;
    std::atomic<int> late { 0 };
    auto recorder = std::make_unique<Recorder> (processor, late);

    processor.getParameters()[2]->setValueNotifyingHost (0.25f);
    EXPECT_EQ (recorder->lastIndex.load(), 2);
    EXPECT_FLOAT_EQ (recorder->lastValue.load(), 0.25f);

    processor.getParameters()[1]->beginChangeGesture();
    EXPECT_EQ (recorder->lastGesture.load(), 1);
    processor.getParameters()[1]->endChangeGesture();
    EXPECT_EQ (recorder->lastGesture.load(), -2);

    recorder.reset();
    processor.getParameters()[0]->setValueNotifyingHost (0.5f);
    EXPECT_EQ (late.load(), 0);
}

TEST (ProcessorParameterListener, ListenersComeAndGoWhileAnotherThreadMovesTheParameters)
{
    // The listeners are made and deleted here while the parameters change on another
    // thread, as when an OSC flood or a plug-in's own automation runs while the
    // performer renames a block or turns its OSC on and off. None may be called once
    // it has stopped (it is deleted right after), and none may crash the walk.
    ThreeParameters processor;
    std::atomic<int> late { 0 };
    std::atomic<bool> stop { false };
    std::atomic<int> changes { 0 };

    std::thread plugin ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
        {
            processor.getParameters()[i % 3]->setValueNotifyingHost ((float) (i % 100) / 100.0f);
            ++changes;
        }
    });

    for (int round = 0; round < 3000; ++round)
    {
        std::vector<std::unique_ptr<Recorder>> listeners;
        for (int k = 0; k < 1 + round % 4; ++k)
            listeners.push_back (std::make_unique<Recorder> (processor, late));
        std::this_thread::yield();
    }

    stop = true;
    plugin.join();
    EXPECT_EQ (late.load(), 0);
    EXPECT_GT (changes.load(), 0);
}
