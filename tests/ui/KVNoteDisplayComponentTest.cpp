#include "ui/KVNoteDisplayComponent.h"

#include "MessagePump.h"
#include "WidgetLookDoubles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
juce::Image paintDisplay (KVNoteDisplayComponent& display)
{
    return kvtest::render (display.getWidth(), display.getHeight(), [&] (juce::Graphics& g) { display.paintEntireComponent (g, false); });
}

bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}
} // namespace

TEST (KVNoteDisplayComponent, ShowsVelocitiesAndTheNoteName)
{
    KVNoteDisplayComponent display;
    display.setSize (127, 127);
    EXPECT_EQ (display.backgroundColour, juce::Colour (0xff3c3c3c));
    EXPECT_EQ (display.getInputVelocity(), 0);
    EXPECT_EQ (display.getOutputMessage().getRawDataSize(), 3);
    EXPECT_TRUE (display.getOutputMessage().isControllerOfType (120));

    const auto empty = paintDisplay (display);
    EXPECT_EQ (empty.getPixelAt (30, 120), juce::Colour (0xff3c3c3c));

    display.showNote (100, juce::MidiMessage::noteOn (1, 61, (juce::uint8) 64));
    EXPECT_EQ (display.getInputVelocity(), 100);
    EXPECT_EQ (display.getOutputMessage().getNoteNumber(), 61);
    EXPECT_EQ (display.getRemainingMs(), 2000);

    // Left bar 100 / 127 of the height, right bar 64 / 127.
    const auto shown = paintDisplay (display);
    const auto inBar = juce::Colour (0xff3c3c3c).overlaidWith (juce::Colour (0x3ff5f5f5));
    const auto outBar = juce::Colour (0xff3c3c3c).overlaidWith (juce::Colour (0xbf4682b4));
    EXPECT_TRUE (near (shown.getPixelAt (5, 127 - 99 + 1), inBar));
    EXPECT_TRUE (near (shown.getPixelAt (5, 127 - 102), juce::Colour (0xff3c3c3c)));
    EXPECT_TRUE (near (shown.getPixelAt (120, 127 - 63 + 1), outBar));
    EXPECT_TRUE (near (shown.getPixelAt (120, 127 - 66), juce::Colour (0xff3c3c3c)));

    EXPECT_EQ (KVNoteDisplayComponent::getNoteName (61), juce::String ("C#3"));
    EXPECT_EQ (KVNoteDisplayComponent::getNoteName (60), juce::String ("C3"));
    EXPECT_EQ (KVNoteDisplayComponent::getNoteName (0), juce::String ("C-2"));
    EXPECT_EQ (KVNoteDisplayComponent::getNoteName (127), juce::String ("G8"));
    EXPECT_EQ (KVNoteDisplayComponent::getNoteName (128), juce::String());

    // Velocity 0, a note-off or no incoming velocity change nothing.
    display.showNote (90, juce::MidiMessage::noteOn (1, 40, (juce::uint8) 0));
    display.showNote (90, juce::MidiMessage::noteOff (1, 40, (juce::uint8) 30));
    display.showNote (0, juce::MidiMessage::noteOn (1, 40, (juce::uint8) 30));
    EXPECT_EQ (display.getInputVelocity(), 100);
    EXPECT_EQ (display.getOutputMessage().getNoteNumber(), 61);
}

TEST (KVNoteDisplayComponent, HoldsFadesAndClearsWithTheTimer)
{
    KVNoteDisplayComponent display;
    display.setSize (127, 127);
    display.showNote (127, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127));
    const auto outBar = juce::Colour (0xff3c3c3c).overlaidWith (juce::Colour (0xbf4682b4));

    for (int tick = 1; tick <= 26; ++tick)
        display.timerCallback();
    EXPECT_EQ (display.getRemainingMs(), 700);
    EXPECT_TRUE (near (paintDisplay (display).getPixelAt (120, 120), outBar)) << "not faded before a third is left";

    display.timerCallback();   // 1350 ms: 650 left, below 2000 / 3
    EXPECT_EQ (display.getRemainingMs(), 650);
    EXPECT_TRUE (near (paintDisplay (display).getPixelAt (120, 120), outBar.interpolatedWith (juce::Colour (0xff3c3c3c), 0.675f)));
    display.timerCallback();
    EXPECT_TRUE (near (paintDisplay (display).getPixelAt (120, 120), outBar.interpolatedWith (juce::Colour (0xff3c3c3c), 0.7f)));

    // A new note during the fade restarts the full time.
    display.showNote (80, juce::MidiMessage::noteOn (1, 62, (juce::uint8) 70));
    EXPECT_EQ (display.getRemainingMs(), 2000);
    EXPECT_TRUE (display.isTimerRunning());

    for (int tick = 1; tick < 40; ++tick)
        display.timerCallback();
    EXPECT_EQ (display.getInputVelocity(), 80);
    display.timerCallback();   // 2000 ms without a new note
    EXPECT_EQ (display.getInputVelocity(), 0);
    EXPECT_EQ (display.getRemainingMs(), 0);
    EXPECT_TRUE (display.getOutputMessage().isControllerOfType (120));
    EXPECT_FALSE (display.isTimerRunning());
    EXPECT_EQ (paintDisplay (display).getPixelAt (120, 120), juce::Colour (0xff3c3c3c));
}

TEST (KVNoteDisplayComponent, NotesFromAnotherThreadArriveWhole)
{
    KVNoteDisplayComponent display;
    display.setSize (60, 60);
    std::atomic<bool> stop { false };

    // Each note carries the same number as note and both velocities, so a paint that
    // mixed two notes would show.
    std::thread midi ([&]
    {
        for (int i = 0; ! stop.load(); i = (i + 1) % 120)
            display.showNote (i + 1, juce::MidiMessage::noteOn (1, i + 1, (juce::uint8) (i + 1)));
    });

    // At least 300 ms, and on a loaded machine until the first note has arrived.
    int checked = 0;
    const auto start = juce::Time::getMillisecondCounter();
    for (;;)
    {
        const auto elapsed = juce::Time::getMillisecondCounter() - start;
        if (elapsed >= 10000 || (elapsed >= 300 && checked > 0))
            break;

        // One read of the shown word: the timer calls below may clear the display between
        // two reads, so the velocity is not read apart from the message.
        const auto message = display.getOutputMessage();
        if (message.isNoteOn())
        {
            ++checked;
            EXPECT_EQ (message.getNoteNumber(), message.getVelocity());
            if (message.getNoteNumber() != message.getVelocity())
                break;   // the MIDI thread must still be stopped and joined
        }
        display.timerCallback();
        paintDisplay (display);
        kvtest::pump (1);
    }

    stop = true;
    midi.join();
    EXPECT_GT (checked, 0);
}
