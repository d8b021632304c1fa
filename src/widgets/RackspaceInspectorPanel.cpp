/*
 * Lays out two centred, non-editable labels, a title strip above a hint, on a tiled background.
 */
#include "widgets/RackspaceInspectorPanel.h"

#include "ui/VantorLookAndFeel.h"

RackspaceInspectorPanel::RackspaceInspectorPanel()
{
    setName ("Rackspace Properties");

    for (auto* label : { &title, &hint })
    {
        label->setFont (juce::Font (15.0f, juce::Font::plain));
        label->setJustificationType (juce::Justification::centred);
        label->setEditable (false, false, false);
        label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
        label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
        addAndMakeVisible (label);
    }

    title.setColour (juce::Label::backgroundColourId, juce::Colour (0x39ffffff));
    hint.setColour (juce::Label::textColourId, juce::Colour (0xff959595));
    // Comes last because a size change calls resized(), which places both labels.
    setSize (600, 400);
}

void RackspaceInspectorPanel::paint (juce::Graphics& g)
{
    VantorLookAndFeel::fillWithBackgroundTile (g, *this, juce::Colour (0xff303030));
}

void RackspaceInspectorPanel::resized()
{
    title.setBounds (0, 0, getWidth(), 24);
    // The hint starts 8 pixels below the title and stops 16 above the bottom: a height of 400
    // gives 352. Under 48, jmax keeps it at zero.
    hint.setBounds (0, 32, getWidth(), juce::jmax (0, getHeight() - 48));
}
