#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VantorWidget;

/**
    The resize frame of a selected widget in panel edit mode, around the widget itself
    or along the top edge of its caption. Pressing it records the geometry of the panel
    view's selection as an undo step; dragging the caption's edge sets the caption's
    share of the widget height.

    Threads: message thread.
*/
class UndoableResizableBorderComponent : public juce::ResizableBorderComponent
{
public:
    UndoableResizableBorderComponent (VantorWidget& owner, juce::Component& target,
                                      juce::ComponentBoundsConstrainer* constrainer);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    VantorWidget& owner;
    juce::Component::SafePointer<juce::Component> target;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoableResizableBorderComponent)
};
