/*
 * Puts a 24-pixel switch and its caption in one row and links them, so that the switch holds the
 * row's only state.
 */
#include "ui/KVDialogToggleField.h"

KVDialogToggleField::KVDialogToggleField()
{
    toggle.setButtonText ({});
    toggle.addListener (this);
    addAndMakeVisible (toggle);
    toggle.setBounds (0, 5, 24, 16);

    title.setFont (juce::Font (15.0f).withTypefaceStyle ("Regular"));
    title.setJustificationType (juce::Justification::centredLeft);
    title.setEditable (false, false, false);
    title.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    title.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    addAndMakeVisible (title);
    linkLabelToToggle (toggle, title);

    setSize (320, 24);
}

KVDialogToggleField::~KVDialogToggleField()
{
    toggle.removeListener (this);
}

void KVDialogToggleField::resized()
{
    // The caption starts at 32, 8 pixels after the switch ends; at the initial width of 320 it is
    // 288 wide. setSize in the constructor leads here, so the title gets its bounds nowhere else.
    title.setBounds (32, 0, getWidth() - 32, 24);
}

bool KVDialogToggleField::Switch::keyPressed (const juce::KeyPress& key)
{
    // Not taken: the key goes on to the dialog, whose default button answers it.
    if (key.isKeyCode (juce::KeyPress::returnKey))
        return false;

    return KVToggleSwitch::keyPressed (key);
}
