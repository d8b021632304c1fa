/*
 * Builds, draws and places the parts the pickers share, and registers the picker as listener of
 * both arrows, so their clicks arrive in the derived class's buttonClicked.
 */
#include "internalplugins/audiofileplayer/NumberPickerComponent.h"

#include "internalplugins/audiofileplayer/AudioFilePlayerArtwork.h"

NumberPickerComponent::NumberPickerComponent (const juce::Image& frame, float fontSize)
    : background (frame)
{
    label.setFont (AudioFilePlayerArtwork::font (fontSize));
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, juce::Colour (AudioFilePlayerArtwork::accent));
    // Lets the mouse through to the picker, whose mouseDrag would otherwise miss drags that start
    // on the number.
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);

    AudioFilePlayerArtwork::setArrowFaces (decrement, false);
    AudioFilePlayerArtwork::setArrowFaces (increment, true);

    for (auto* b : { &decrement, &increment })
    {
        b->addListener (this);
        addAndMakeVisible (*b);
    }
}

NumberPickerComponent::~NumberPickerComponent()
{
    decrement.removeListener (this);
    increment.removeListener (this);
}

void NumberPickerComponent::paint (juce::Graphics& g)
{
    g.drawImageAt (background, 0, 0);
}

void NumberPickerComponent::layOut (int labelY, int arrowsY)
{
    // The arrows meet at x = 24 and end at 46; a negative labelY starts the number's box above the
    // top edge.
    label.setBounds (6, labelY, 36, 36);
    decrement.setBounds (2, arrowsY, 22, 15);
    increment.setBounds (24, arrowsY, 22, 15);
}
