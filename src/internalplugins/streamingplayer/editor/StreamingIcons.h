#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The icons of the streaming player's editor, drawn as paths in code: the buttons of
    the transport panel, the control bar and the list headers, and the marker kinds.
    Each path is in its own units; callers fit it into the area they draw it in.

    Threads: any.
*/
class StreamingIcons
{
public:
    /** The icon for a button's component ID; an empty path for an unknown one. */
    static juce::Path forButton (const juce::String& componentId, bool on);

    /** The trigger marker: an upward pentagon (a house shape). */
    static juce::Path trigger();

    /** The loop marker: two arrows chasing each other round. */
    static juce::Path loop();

    /** Fills the path fitted into the area with its proportions kept. */
    static void fill (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> area);

private:
    static juce::Path play();
    static juce::Path stop();
    static juce::Path skip (bool forwards, bool toBar);
    static juce::Path seek (bool forwards);
    static juce::Path speaker (bool muted);
    static juce::Path link();
    static juce::Path autoplay();
    static juce::Path magnifier (bool plus);
    static juce::Path fullWidth();
    static juce::Path follow();
    static juce::Path cross();
    static juce::Path folder();
    static juce::Path dice();
    static juce::Path sort();
};
