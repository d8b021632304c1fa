/*
 * Builds and lays out a fixed panel of two labels and a picture. The constructor prepares the
 * children and then sets the size, which runs resized; paint draws the background and then the
 * logo into the bounds of an otherwise empty component.
 */
#include "internalplugins/KVSystemControlEditor.h"

#include "internalplugins/KVSystemControlProcessor.h"
#include "ui/VantorLookAndFeel.h"
#include "ui/WidgetArtwork.h"

KVSystemControlEditor::KVSystemControlEditor (KVSystemControlProcessor& b)
    : juce::AudioProcessorEditor (b), block (b), logo (WidgetArtwork::makeAlertLogo())
{
    auto setUp = [this] (juce::Label& label, const juce::String& text, float height)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (juce::Font (height, juce::Font::plain));
        label.setJustificationType (juce::Justification::centred);
        label.setEditable (false, false, false);
        label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
        label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        addAndMakeVisible (label);
    };

    setUp (titleLabel, TRANS ("System Actions"), 24.0f);
    setUp (descriptionLabel, TRANS ("Control various system-wide parameters and commands.\n"
                                    "Select parameters directly from the parameter mapping dialog in the widget inspector."), 14.0f);

    logoPanel.setName ("pnlKVLogo");
    logoPanel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (logoPanel);

    // Comes last, since it triggers resized, which places the children set up above.
    setSize (480, 100);
}

KVSystemControlEditor::~KVSystemControlEditor()
{
    // Lets the processor drop its pointer to this editor while the object still exists.
    block.editorBeingDeleted (this);
}

void KVSystemControlEditor::paint (juce::Graphics& g)
{
    VantorLookAndFeel::fillWithBackgroundTile (g, *this, juce::Colours::darkgrey);

    // Without a picture the logo's place stays empty.
    if (logo.isValid())
        g.drawImage (logo, logoPanel.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void KVSystemControlEditor::resized()
{
    // The layout assumes the 480 by 100 size: the labels end at 96 + 376 = 472, and the logo
    // leaves 10 pixels above and below.
    titleLabel.setBounds (96, 4, 376, 24);
    descriptionLabel.setBounds (96, 24, 376, 64);
    logoPanel.setBounds (10, 10, 80, 80);
}
