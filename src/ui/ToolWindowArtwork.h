#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*
    The pictures the tool windows share (plug-in editor strip, sound designer, latency
    tool): a tileable background texture and a header banner with a title, both drawn
    here, once per process and size.

    Threads: message thread.
*/

/** The background tile of the tool windows (dark brushed metal, 128 x 128). */
juce::Image getToolWindowTexture();

/** Tiles the tool-window texture over the area from its top-left corner. */
void fillWithToolWindowTexture (juce::Graphics& g, juce::Rectangle<int> area);

/** A banner of the given size with the title at its left: a dark gradient, a thin
    accent line and the title in light text. */
juce::Image makeToolWindowHeader (const juce::String& title, int width, int height);
