// Window states from the options file are made to fit the screens before use.

#include "ui/WindowStateClamp.h"

#include <gtest/gtest.h>

TEST (WindowStateClamp, StatesAreMadeToFitTheScreenTheyAreMostlyOn)
{
    // The second screen starts where the first ends and is 56 pixels shorter, so the bottom limit
    // depends on which screen is chosen.
    const juce::Array<juce::Rectangle<int>> screens { juce::Rectangle<int> (0, 0, 1920, 1080), juce::Rectangle<int> (1920, 0, 1280, 1024) };

    struct Case { const char* state; const char* expected; const char* what; };
    // The screen with the largest overlap wins. "1800 900 800 600" covers 120 x 180 pixels of the
    // first screen and 680 x 124 of the second, so it goes to x 1920 and y 1024 - 600 = 424. A
    // state that touches no screen goes to the nearest edge of the first: x 1920 - 800 = 1120.
    const Case cases[] = {
        { "100 100 800 600", "100 100 800 600", "a state that fits is kept" },
        { "fs 100 100 800 600", "fs 100 100 800 600", "the full-screen mark is kept" },
        { "0 0 40000 40000", "0 0 1920 1080", "too large: the size of the screen" },
        { "100 900 800 600", "100 480 800 600", "hanging off the bottom: moved up onto the screen" },
        { "1800 900 800 600", "1920 424 800 600", "mostly on the second screen: moved onto it" },
        { "2000 100 800 600", "2000 100 800 600", "on the second screen" },
        { "2500 100 5000 5000", "1920 0 1280 1024", "too large for the second screen" },
        { "-90000 -90000 300 300", "0 0 300 300", "far off: onto the first screen" },
        { "99999999999 0 800 600", "1120 0 800 600", "a number beyond any screen: onto the first" },
        { "99999999999999999999 0 800 600", "", "a number too long to be a position" },
        { "0 0 0 600", "", "no width" },
        { "0 0 -5 600", "", "a negative size" },
        { "10 20 30", "", "too few numbers" },
        { "a b c d", "", "not numbers" },
        { "", "", "nothing" },
    };

    for (auto& c : cases)
        EXPECT_EQ (WindowStateClamp::clamp (c.state, screens), juce::String (c.expected)) << c.what;

    // The state itself is valid, but without a screen there is nothing to fit it to, so the result
    // is empty as for malformed text.
    EXPECT_EQ (WindowStateClamp::clamp ("0 0 800 600", {}), juce::String()) << "no screen at all";
}
