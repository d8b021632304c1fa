/*
 * Routes a label's mouse events to function objects when these are set. Unlike the other two
 * handlers, mouseDown has no fallback to the base class.
 */
#include "ui/KVClickableLabel.h"

KVClickableLabel::KVClickableLabel (const juce::String& componentName, const juce::String& labelText)
    : juce::Label (componentName, labelText)
{
}

KVClickableLabel::~KVClickableLabel() = default;

void KVClickableLabel::mouseDown (const juce::MouseEvent& e)
{
    if (onMouseDown)
        onMouseDown (e);
}

void KVClickableLabel::mouseUp (const juce::MouseEvent& e)
{
    if (onMouseUp)
        onMouseUp (e);
    else
        juce::Label::mouseUp (e);
}

void KVClickableLabel::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (onMouseDoubleClick)
        onMouseDoubleClick (e);
    else
        juce::Label::mouseDoubleClick (e);
}

void linkLabelToToggle (juce::Button& toggle, KVClickableLabel& label)
{
    // The safe pointer turns null when the toggle is deleted, which makes a later press on the
    // label do nothing.
    label.onMouseDown = [safeToggle = juce::Component::SafePointer<juce::Button> (&toggle)] (const juce::MouseEvent&)
    {
        if (auto* t = safeToggle.getComponent(); t != nullptr && t->isEnabled())
            t->setToggleState (! t->getToggleState(), juce::sendNotification);
    };
}
