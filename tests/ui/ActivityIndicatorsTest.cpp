/*
 * Drives the activity lamp and the file drop overlay and checks both their state and the pixels
 * they paint. The lamp tests trigger it, run the message loop until its lit state changes and then
 * sample its centre. The overlay test calls paint and timerCallback itself, so its frames advance
 * without waiting for a timer.
 */
#include "ui/ActivityIndicatorComponent.h"
#include "ui/FileDropIndicator.h"

#include "MessagePump.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Runs the message loop for a fixed time. The tests occupy the message thread, so asynchronous
// updates and timers get their turn only while a loop like this runs.
void pump (int ms = 5)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

using kvtest::pumpUntil;

// The colour the lamp paints now.
juce::Colour paintedColour (ActivityIndicatorComponent& lamp)
{
    // Paints into an image of its own, ignoring the component's alpha, so a fade does not change
    // the result. Each call is a real paint of the lamp, which matters for a flash: its colour is
    // used up by one.
    juce::Image image (juce::Image::ARGB, lamp.getWidth(), lamp.getHeight(), true);
    juce::Graphics g (image);
    lamp.paintEntireComponent (g, true);
    return image.getPixelAt (lamp.getWidth() / 2, lamp.getHeight() / 2);
}

const juce::Colour on (0xff90ee90), off (0xff555555);

// At 12 by 12 the sampled centre is pixel (6, 6), well inside the outline of 2 that one test sets.
struct Lamp
{
    ActivityIndicatorComponent lamp { on, off, juce::Colours::black };
    Lamp()  { lamp.setBounds (0, 0, 12, 12); }
};
} // namespace

TEST (ActivityIndicator, APlainTriggerLightsOnceAndIgnoresTriggersWhileLit)
{
    Lamp l;
    auto& lamp = l.lamp;
    EXPECT_TRUE (lamp.isOpaque());
    EXPECT_EQ (paintedColour (lamp), off);

    // Triggers come from MIDI threads.
    std::thread midi ([&lamp] { lamp.trigger (false); });
    // The thread has ended before the check, so the lamp is unlit because the message loop has not
    // run yet, not because the trigger is late.
    midi.join();
    EXPECT_FALSE (lamp.isLit()) << "lit by the asynchronous update";

    ASSERT_TRUE (pumpUntil ([&] { return lamp.isLit(); }));
    EXPECT_EQ (paintedColour (lamp), on);

    for (int i = 0; i < 20; ++i)
        lamp.trigger (false);

    ASSERT_TRUE (pumpUntil ([&] { return ! lamp.isLit(); }));
    EXPECT_EQ (paintedColour (lamp), off);
    // A trigger kept from the burst would light the lamp again in these 50 ms.
    pump (50);
    EXPECT_FALSE (lamp.isLit()) << "the burst was ignored";

    lamp.trigger (false);
    EXPECT_TRUE (pumpUntil ([&] { return lamp.isLit(); })) << "the next trigger lights it again";
}

TEST (ActivityIndicator, AFadingTriggerFadesOutThenGoesDarkAtFullOpacity)
{
    juce::Component window;
    window.setBounds (0, 0, 100, 100);
    window.addToDesktop (0);
    window.setVisible (true);

    Lamp l;
    auto& lamp = l.lamp;
    window.addAndMakeVisible (lamp);

    lamp.trigger (true);
    ASSERT_TRUE (pumpUntil ([&] { return lamp.isLit(); }));
    EXPECT_EQ (paintedColour (lamp), on);
    EXPECT_TRUE (juce::Desktop::getInstance().getAnimator().isAnimating (&lamp));

    EXPECT_TRUE (pumpUntil ([&] { return lamp.getAlpha() < 0.5f; })) << "fades";
    EXPECT_TRUE (lamp.isLit());

    ASSERT_TRUE (pumpUntil ([&] { return ! lamp.isLit(); }));
    // The alpha has to be back at 1 when the lamp goes dark, or the dark lamp would stay
    // see-through.
    EXPECT_EQ (lamp.getAlpha(), 1.0f);
    EXPECT_EQ (paintedColour (lamp), off);
}

TEST (ActivityIndicator, AFlashShowsItsColourOnceEvenWhileLit)
{
    Lamp l;
    auto& lamp = l.lamp;
    lamp.outlineThickness = 2;

    lamp.trigger (false);
    ASSERT_TRUE (pumpUntil ([&] { return lamp.isLit(); }));

    lamp.flash (juce::Colours::red);
    // A flash first puts out a lit lamp, and the message loop lights it again in the new colour.
    EXPECT_FALSE (lamp.isLit());
    ASSERT_TRUE (pumpUntil ([&] { return lamp.isLit(); }));

    // The order of these two checks matters: the first paint takes the flash colour and the second
    // finds the normal one.
    EXPECT_EQ (paintedColour (lamp), juce::Colours::red);
    EXPECT_EQ (paintedColour (lamp), on) << "a second repaint in the lighting shows the on colour";

    juce::Image image (juce::Image::ARGB, 12, 12, true);
    {
        juce::Graphics g (image);
        lamp.paintEntireComponent (g, true);
    }
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (juce::Colours::black)) << "the outline";

    ASSERT_TRUE (pumpUntil ([&] { return ! lamp.isLit(); }));
    EXPECT_EQ (paintedColour (lamp), off);
}

TEST (FileDropIndicator, ShowsItsMessageAndCyclesThroughThreeFrames)
{
    FileDropIndicator overlay;
    EXPECT_EQ (overlay.getWidth(), 600);
    EXPECT_EQ (overlay.getHeight(), 400);
    EXPECT_EQ (overlay.backgroundColour, juce::Colour (0xff2a2a2a));
    EXPECT_EQ (overlay.messageLabel.getName(), "lblMessage");
    EXPECT_EQ (overlay.messageLabel.getText(), "Drop your rackspace files here");
    EXPECT_EQ (overlay.messageLabel.getBounds(), juce::Rectangle<int> (0, 200, 600, 64));
    EXPECT_EQ (overlay.imagePanel.getName(), "pnlImage");
    EXPECT_EQ (overlay.imagePanel.getBounds(), juce::Rectangle<int> (260, 120, 80, 80));
    ASSERT_EQ (overlay.frames.size(), 3);

    // The arrow drops lower in each frame: the first white row inside the image panel
    // moves down while the tray stays.
    auto firstArrowRow = [&overlay]
    {
        juce::Image image (juce::Image::ARGB, 600, 400, true);
        {
            juce::Graphics g (image);
            overlay.paint (g);
        }
        EXPECT_EQ (image.getPixelAt (5, 5), juce::Colour (0xff2a2a2a));
        // Column 300 is the middle of the image panel (260 + 80 / 2), and rows 120 to 199 are its
        // height. The result is -1 if no row is bright.
        for (int y = 120; y < 200; ++y)
            if (image.getPixelAt (300, y).getBrightness() > 0.9f)
                return y;
        return -1;
    };

    std::vector<int> rows;
    // Four steps over three frames visit 0, 1, 2 and 0 again, so rows[3] repeats the first
    // picture.
    for (int tick = 0; tick < 4; ++tick)
    {
        EXPECT_EQ (overlay.currentFrame, tick % 3);
        rows.push_back (firstArrowRow());
        overlay.timerCallback();
    }

    EXPECT_LT (rows[0], rows[1]);
    EXPECT_LT (rows[1], rows[2]);
    EXPECT_EQ (rows[3], rows[0]) << "after the last frame the first comes again";
}
