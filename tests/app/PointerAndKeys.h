#pragma once

#include "base/ProcessLauncher.h"

#include <juce_core/juce_core.h>

namespace kvtest
{

/** Runs xdotool on the X server the test runs under (the pointer and the keyboard as
    a performer uses them). */
inline void xdotool (const juce::StringArray& args)
{
    juce::StringArray command { "xdotool" };
    command.addArray (args);
    ProcessLauncher::run (command, 10000);
}

/** Moves the pointer to a point of the screen, where it rests a moment as a hand's
    does before it presses (the pause paces the hand: the X server hands the program
    its moves, clicks and keys in the order they were made). */
inline void pointerTo (juce::Point<int> p)
{
    xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) });
    juce::Thread::sleep (150);
}

/** Clicks a mouse button (1 left, 3 right) at a point of the screen. */
inline void clickAt (juce::Point<int> p, int button = 1)
{
    pointerTo (p);
    xdotool ({ "click", juce::String (button) });
}

/** A key for whichever window has the keyboard focus (an open menu, a chooser). */
inline void typeKey (const juce::String& key)
{
    xdotool ({ "key", key });
}

/** Types text into whichever window has the keyboard focus. */
inline void typeText (const juce::String& text)
{
    xdotool ({ "type", "--delay", "30", text });
}

/** Drags with the left button from one point of the screen to another in ten steps,
    as a hand does (the pauses pace the hand: a press, the moves, a rest at the end). */
inline void dragFromTo (juce::Point<int> from, juce::Point<int> to)
{
    pointerTo (from);
    xdotool ({ "mousedown", "1" });
    juce::Thread::sleep (150);
    for (int step = 1; step <= 10; ++step)
    {
        const auto p = from + (to - from) * step / 10;
        xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) });
        juce::Thread::sleep (60);
    }
    juce::Thread::sleep (150);
    xdotool ({ "mouseup", "1" });
}

/** One pixel of the display, read off the X server. */
inline juce::Colour displayPixel (juce::Point<int> p)
{
    const auto r = ProcessLauncher::run ({ "import", "-window", "root", "-crop",
                                           "1x1+" + juce::String (p.x) + "+" + juce::String (p.y), "-depth", "8", "txt:-" }, 20000);
    // The last line reads like "0,0: (90,38,38)  #5A2626  srgb(90,38,38)".
    const auto hex = r.output.fromLastOccurrenceOf ("#", false, false).substring (0, 6);
    return juce::Colour (0xff000000u | (juce::uint32) hex.getHexValue32());
}

} // namespace kvtest
