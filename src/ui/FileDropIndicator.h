#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The overlay the main window shows while files are dragged over it: a dark panel
    with a message and a three-frame animation of an arrow dropping into a tray.

    The owner sets the message's text and colour, may change backgroundColour, sets the
    bounds, adds the overlay and starts its timer (one frame per tick; the main window
    uses 500 ms). It deletes the overlay when the drag leaves or the files are dropped.

    Threads: message thread.
*/
class FileDropIndicator : public juce::Component,
                          public juce::Timer
{
public:
    FileDropIndicator();
    ~FileDropIndicator() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    /** The message ("Drop your rackspace files here" until the owner changes it). */
    juce::Label messageLabel { "lblMessage" };

    /** Marks where the animation is drawn. */
    juce::Component imagePanel;

    /** The animation frames, shown in turn. */
    juce::OwnedArray<juce::Drawable> frames;

    /** The index of the frame shown. */
    int currentFrame = 0;

    /** The fill of the whole overlay. */
    juce::Colour backgroundColour;

    /** The SVG text of one animation frame (0, 1 or 2). */
    static juce::String getFrameSvg (int frame);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileDropIndicator)
};
