/*
 * Wraps a list implementation that is itself the child component, so one object is both owned and
 * displayed.
 */
#include "ui/VirtualListBox.h"

VirtualListBox::VirtualListBox (IVirtualListBoxGUI* impl) : implementation (impl)
{
    listBox = dynamic_cast<juce::ListBox*> (impl);
    jassert (listBox != nullptr);   // implementations are list boxes (BaseVLBGUI)

    listBox->setName ("guiImplementation");
    addAndMakeVisible (listBox);
    // Comes after listBox is set, because the size change calls resized, which uses it.
    setSize (600, 400);
}

VirtualListBox::~VirtualListBox()
{
    removeChildComponent (listBox);
}

void VirtualListBox::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}

void VirtualListBox::resized()
{
    listBox->setBounds (0, 0, getWidth(), getHeight());
}
