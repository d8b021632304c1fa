#pragma once

#include "internalplugins/audiofileplayer/PickerDrag.h"

/**
    What the player editor's number pickers share: a framed number between a decrement
    and an increment arrow, stepped by the arrows and by vertical drags (PickerDrag).
    The picker's kind decides what a step does (buttonClicked, mouseDrag) and what the
    number says; the frame is drawn as it is, the number in the accent colour.

    Threads: message thread.
*/
class NumberPickerComponent : public juce::Component,
                              protected juce::Button::Listener
{
public:
    ~NumberPickerComponent() override;

    int getValue() const noexcept          { return value; }
    juce::String getText() const           { return label.getText(); }

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override   { drag.endGesture(); }

    juce::ImageButton decrement, increment;

protected:
    /** Sets up the number (in that font size) and the arrows over that frame. */
    NumberPickerComponent (const juce::Image& frame, float fontSize);

    /** Places the number's 36 x 36 box and the arrows at those heights. */
    void layOut (int labelY, int arrowsY);

    int value = 0;
    PickerDrag drag;
    juce::Label label;

private:
    juce::Image background;
};
