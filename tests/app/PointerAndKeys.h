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

/** Moves the pointer to a point of the screen and lets the program see it. */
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
    juce::Thread::sleep (250);
}

/** Types text into whichever window has the keyboard focus. */
inline void typeText (const juce::String& text)
{
    xdotool ({ "type", "--delay", "30", text });
    juce::Thread::sleep (250);
}

/** Drags with the left button from one point of the screen to another in ten steps,
    as a hand does. */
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
    juce::Thread::sleep (300);
}

} // namespace kvtest
