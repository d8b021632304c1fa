/*
 * Chooses a label's text colour and tooltip by whether the OSC target name is empty, known or
 * unknown.
 */
#include "ui/OscTargetStatus.h"

#include "ui/HintText.h"
#include "ui/UIToolkitServices.h"

void showOscTargetStatusInLabel (const juce::String& targetName, juce::Label* label)
{
    if (label == nullptr)
        return;

    // Read from the look-and-feel, because the label's own colour may still be red from an earlier
    // call.
    const auto normal = label->getLookAndFeel().findColour (juce::Label::textColourId);
    // While this hook is unset, a non-empty name counts as undefined.
    const auto& exists = UIToolkitServices::get().oscTargetExists;

    if (targetName.isEmpty())
    {
        label->setColour (juce::Label::textColourId, normal);
        label->setTooltip ({});
    }
    else if (exists && exists (targetName))
    {
        label->setColour (juce::Label::textColourId, normal);
        label->setTooltip ("Current OSC target name");
    }
    else
    {
        label->setColour (juce::Label::textColourId, juce::Colour (0xffff0000));
        label->setTooltip ("This target is not defined");
    }

    setLabelText (*label, targetName, juce::dontSendNotification);
}
