#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

/**
    A label whose mouse-down, mouse-up and double-click reactions can be replaced by
    function objects. A set onMouseUp or onMouseDoubleClick replaces the label's own
    reaction (opening its editor); onMouseDown adds one where the label has none.

    Threads: message thread.
*/
class KVClickableLabel : public juce::Label
{
public:
    KVClickableLabel (const juce::String& componentName, const juce::String& labelText);
    ~KVClickableLabel() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    std::function<void (const juce::MouseEvent&)> onMouseDown;
    std::function<void (const juce::MouseEvent&)> onMouseUp;
    std::function<void (const juce::MouseEvent&)> onMouseDoubleClick;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVClickableLabel)
};

/** Makes a press on the label flip the toggle, as a click on the toggle would (its
    listeners and onClick run), while the toggle and its parents are enabled. Replaces
    the label's onMouseDown. The toggle may be deleted before the label. */
void linkLabelToToggle (juce::Button& toggle, KVClickableLabel& label);
