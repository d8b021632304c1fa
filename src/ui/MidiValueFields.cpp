/*
 * Fits a fixed set of labels and fields to one kind of message, with an empty value name hiding
 * both the label and its field.
 */
#include "ui/MidiValueFields.h"

void MidiValueFields::show (juce::Label& label1, juce::Component& field1, const juce::String& firstValueName,
                            juce::Label& label2, juce::Component& field2, const juce::String& secondValueName,
                            juce::Label& label3, juce::Component& field3, bool hasChannel)
{
    // Captions are set without notification, so label listeners do not take them for edits.
    label1.setText (firstValueName, juce::dontSendNotification);
    label2.setText (secondValueName, juce::dontSendNotification);
    label1.setVisible (firstValueName.isNotEmpty());
    field1.setVisible (firstValueName.isNotEmpty());
    label2.setVisible (secondValueName.isNotEmpty());
    field2.setVisible (secondValueName.isNotEmpty());
    label3.setVisible (hasChannel);
    field3.setVisible (hasChannel);
}
