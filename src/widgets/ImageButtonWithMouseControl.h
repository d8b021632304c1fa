#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VantorButton;

/**
    The image button inside a button widget. It takes only presses of the left button;
    a locked widget takes none (the log tells the performer why).

    Threads: message thread.
*/
class ImageButtonWithMouseControl : public juce::ImageButton
{
public:
    explicit ImageButtonWithMouseControl (VantorButton& owner);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    VantorButton& widget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageButtonWithMouseControl)
};
