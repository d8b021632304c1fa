// MIDI clock, Start, Continue and Stop from the device layer's inputs: the clock hooks
// the main window installs, fed through the injected MIDI backend.
#include "mididevice/KVAudioDeviceManager.h"

#include "InjectedMidiBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

namespace
{
/** What reached the three hooks and the callbacks of every input. */
struct ClockObserver : KVMidiInputCallback
{
    explicit ClockObserver (KVAudioDeviceManager& d) : devices (d)
    {
        devices.setMidiClockActions ([this] (float bpm) { tempos.push_back (bpm); },
                                     [this] (bool playing) { transport.push_back (playing); },
                                     [this] { ++ticks; });
        devices.addMidiInputDeviceCallback ({}, this);
    }

    ~ClockObserver() override
    {
        devices.removeMidiInputDeviceCallback ({}, this);
        devices.setMidiClockActions ({}, {}, {});
    }

    void handleIncomingMidiMessage (const juce::String&, const juce::MidiMessage& m) override
    {
        passedOn.push_back (m.getRawData()[0]);
    }

    KVAudioDeviceManager& devices;
    std::vector<float> tempos;
    std::vector<bool> transport;
    std::vector<int> passedOn;
    int ticks = 0;
};

struct ClockInputs : public ::testing::Test
{
    ClockInputs()
    {
        midi->setInputDevices ({ "Drum Machine", "Keys" });
        devices.setMidiBackend (midi);
        devices.setMidiInputsRespondingToClock ({ "Drum Machine" });
        devices.setMidiInputEnabled ("Drum Machine", true);
        devices.setMidiInputEnabled ("Keys", true);
    }

    /** Sends clock ticks at the tempo, the first at the time given (seconds). */
    double sendClock (const juce::String& input, double bpm, int count, double start)
    {
        const double interval = 60.0 / bpm / 24.0;
        for (int i = 0; i < count; ++i)
        {
            juce::MidiMessage clock (0xf8);
            clock.setTimeStamp (start + i * interval);
            midi->sendFromInput (input, clock);
        }
        return start + count * interval;
    }

    std::shared_ptr<kvtest::InjectedMidiBackend> midi = std::make_shared<kvtest::InjectedMidiBackend>();
    KVAudioDeviceManager devices;
};
} // namespace

TEST_F (ClockInputs, ClockFromARespondingInputTicksAndSettlesOnItsTempo)
{
    ClockObserver seen (devices);

    // 120 BPM: the first tick only sets the time; the tempo is reported once five
    // readings in a row differ from the last one reported.
    double t = sendClock ("Drum Machine", 120.0, 5, 10.0);
    EXPECT_TRUE (seen.tempos.empty()) << "four readings are not enough";
    t = sendClock ("Drum Machine", 120.0, 1, t);
    ASSERT_EQ (seen.tempos.size(), 1u);
    EXPECT_FLOAT_EQ (seen.tempos[0], 120.0f);
    EXPECT_EQ (seen.ticks, 6);
    EXPECT_TRUE (seen.passedOn.empty()) << "clock goes no further than the hooks";

    // A steady clock reports nothing more.
    t = sendClock ("Drum Machine", 120.0, 48, t);
    EXPECT_EQ (seen.tempos.size(), 1u);

    // A new tempo moves the average towards it in 0.1 BPM steps and ends on it.
    t = sendClock ("Drum Machine", 90.0, 24 * 16, t);
    ASSERT_GE (seen.tempos.size(), 2u);
    EXPECT_FLOAT_EQ (seen.tempos.back(), 90.0f);
    for (auto bpm : seen.tempos)
        EXPECT_NEAR (bpm * 10.0f, std::round (bpm * 10.0f), 1.0e-3f) << bpm;

    // After a rackspace switch the same tempo is reported again.
    const auto before = seen.tempos.size();
    devices.forgetMidiClockTempo();
    sendClock ("Drum Machine", 90.0, 5, t);
    EXPECT_EQ (seen.tempos.size(), before + 1);
    EXPECT_FLOAT_EQ (seen.tempos.back(), 90.0f);
}

TEST_F (ClockInputs, ClockFromOtherInputsAndBrokenStreamsReachesNoTempo)
{
    ClockObserver seen (devices);

    // An input the rig does not follow: nothing at all, not even a tick.
    sendClock ("Keys", 120.0, 48, 1.0);
    EXPECT_EQ (seen.ticks, 0);
    EXPECT_TRUE (seen.tempos.empty());
    EXPECT_TRUE (seen.passedOn.empty());

    // Ticks 2.5 s apart or more restart the measurement each time; ticks a second
    // apart (2.5 BPM) and a clock that jumps backwards give no tempo either.
    for (int i = 0; i < 10; ++i)
        sendClock ("Drum Machine", 60.0 / 24.0 / 3.0, 1, 100.0 + 3.0 * i);
    for (int i = 0; i < 10; ++i)
        sendClock ("Drum Machine", 60.0 / 24.0, 1, 200.0 + i);
    sendClock ("Drum Machine", 120.0, 3, 50.0);
    EXPECT_TRUE (seen.tempos.empty());
    EXPECT_EQ (seen.ticks, 23);

    // The rig changes: the other input is followed from now on, the first is not.
    devices.setMidiInputsRespondingToClock ({ "Keys" });
    sendClock ("Drum Machine", 120.0, 24, 300.0);
    EXPECT_EQ (seen.ticks, 23);
    sendClock ("Keys", 120.0, 24, 300.0);
    EXPECT_EQ (seen.ticks, 47);
    ASSERT_EQ (seen.tempos.size(), 1u);
    EXPECT_FLOAT_EQ (seen.tempos[0], 120.0f);
}

TEST_F (ClockInputs, StartContinueAndStopDriveTheTransportFromAnyInput)
{
    ClockObserver seen (devices);

    struct Case { const char* input; juce::uint8 status; bool playing; };
    const Case cases[] = {
        { "Keys", 0xfa, true },           // Start, from an input whose clock is not followed
        { "Drum Machine", 0xfc, false },  // Stop
        { "Keys", 0xfb, true },           // Continue
        { "Drum Machine", 0xfc, false },
    };

    for (auto& c : cases)
        midi->sendFromInput (c.input, juce::MidiMessage (&c.status, 1));

    ASSERT_EQ (seen.transport.size(), std::size (cases));
    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (seen.transport[i], cases[i].playing) << i;
    EXPECT_TRUE (seen.passedOn.empty()) << "transport messages go no further";

    // Other messages still reach the callbacks.
    midi->sendFromInput ("Keys", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    EXPECT_EQ (seen.passedOn, std::vector<int> { 0x90 });

    // Without hooks (before start-up completes) they are consumed without effect.
    devices.setMidiClockActions ({}, {}, {});
    const juce::uint8 start = 0xfa;
    midi->sendFromInput ("Keys", juce::MidiMessage (&start, 1));
    sendClock ("Drum Machine", 120.0, 24, 1.0);
    EXPECT_EQ (seen.transport.size(), std::size (cases));
    EXPECT_EQ (seen.passedOn.size(), 1u);
}
