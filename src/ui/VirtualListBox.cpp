#include "ui/VirtualListBox.h"

const char* const VirtualListBox::placeholderText = "Waiting for messages...";

VirtualListBox::VirtualListBox (std::unique_ptr<StringVLBGUI> l)
    : list (std::move (l)), listBox (*list)
{
    list->setListBox (&listBox);
    addAndMakeVisible (listBox);
}

VirtualListBox::~VirtualListBox()
{
    list->setListBox (nullptr);
}

void VirtualListBox::Box::paintOverChildren (juce::Graphics& g)
{
    juce::ListBox::paintOverChildren (g);

    if (list.getNumLines() == 0)
    {
        g.setColour (juce::Colour (0xfff5f5f5).withAlpha ((juce::uint8) 0x3f));
        g.setFont (14.0f);
        g.drawText (placeholderText, getLocalBounds(), juce::Justification::centred, true);
    }
}
