/*
 * Wraps a non-editable drop-down list that fills the width of its component.
 */
#include "ui/KVDialogComboBox.h"

KVDialogComboBox::KVDialogComboBox()
{
    addAndMakeVisible (comboBox);
    comboBox.setEditableText (false);
    comboBox.setJustificationType (juce::Justification::centredLeft);
    comboBox.setTextWhenNothingSelected ({});
    comboBox.setTextWhenNoChoicesAvailable (TRANS ("(no choices)"));
    comboBox.addListener (this);
    // Runs resized in turn, which gives the list its bounds; the list stays 24 high however tall
    // the component becomes.
    setSize (320, 24);
}

KVDialogComboBox::~KVDialogComboBox()
{
    comboBox.removeListener (this);
}

void KVDialogComboBox::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff323e44));
}

void KVDialogComboBox::resized()
{
    comboBox.setBounds (0, 0, getWidth(), 24);
}
