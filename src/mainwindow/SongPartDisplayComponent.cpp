/*
 * Draws one cell of the part grid and turns a click on it into a part selection. The owning view
 * feeds it through setPart() and setSelected(), which are independent: changing the part leaves
 * the highlight alone. A click goes to the current song and does not light the cell; that waits
 * for the next setSelected().
 */
#include "mainwindow/SongPartDisplayComponent.h"

#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"

SongPartDisplayComponent::SongPartDisplayComponent (EngineContext& engineContext) : context (engineContext)
{
    lblPartNumber.setFont (juce::Font (48.0f, juce::Font::bold));
    lblPartNumber.setJustificationType (juce::Justification::centred);
    lblPartNumber.setColour (juce::Label::backgroundColourId, juce::Colour (0x80000000));
    addAndMakeVisible (lblPartNumber);

    lblPartName.setFont (juce::Font (24.0f, juce::Font::plain));
    lblPartName.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (lblPartName);

    btnMain.setButtonText ({});
    btnMain.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    btnMain.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x80ffffff));
    btnMain.addListener (this);
    // Added last and stretched over the whole cell, so it takes the clicks that the labels would
    // otherwise receive. Its transparent colour lets them show through.
    addAndMakeVisible (btnMain);

    setSize (600, 400);
}

SongPartDisplayComponent::~SongPartDisplayComponent()
{
    btnMain.removeListener (this);
}

void SongPartDisplayComponent::setPart (int index, const juce::String& name)
{
    partIndex = index;

    // partIndex is already -1 here, which makes buttonClicked() ignore the cell.
    if (index == -1)
    {
        lblPartNumber.setText ({}, juce::dontSendNotification);
        lblPartName.setText ({}, juce::dontSendNotification);
        return;
    }

    const int number = index + 1;
    // Index 8 gives "09" and index 9 gives "10".
    lblPartNumber.setText (number < 10 ? "0" + juce::String (number) : juce::String (number), juce::dontSendNotification);
    lblPartName.setText (name, juce::dontSendNotification);
}

void SongPartDisplayComponent::setSelected (bool shouldBeSelected)
{
    if (selected == shouldBeSelected)
        return;

    selected = shouldBeSelected;
    repaint();
}

void SongPartDisplayComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (selected ? 0xff7e4319 : 0xff372315));
    g.setColour (juce::Colour (selected ? 0xffa15016 : 0xff27190f));
    g.drawRect (getLocalBounds(), 5);
}

void SongPartDisplayComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    lblPartNumber.setBounds (8, 8, 64, h - 16);
    // Starts after the number box: 8 of margin, 64 of width and 8 of gap.
    lblPartName.setBounds (80, 0, w - 80, h);
    btnMain.setBounds (0, 0, w, h);
}

void SongPartDisplayComponent::buttonClicked (juce::Button* button)
{
    if (button != &btnMain)
        return;

    auto* collection = SetlistCollection::of (context);
    if (collection == nullptr)
        return;

    const SetlistCollection::ModelLock lock (*collection);

    // The index is checked against the song that is current now, which may have fewer parts than
    // the one the cell was filled from.
    if (auto* setlist = collection->getCurrentSetlist())
        if (auto* song = setlist->getCurrentSong(); song != nullptr && partIndex >= 0 && partIndex < song->getNumParts())
            song->selectPart (partIndex);
}
