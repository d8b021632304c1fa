/*
 * Wraps a button of fixed size in a component that listens to it and forwards a click to the
 * callback, if one is set.
 */
#include "ui/KVDialogButtonField.h"

KVDialogButtonField::KVDialogButtonField()
{
    addAndMakeVisible (button);
    button.setBounds (0, 0, 150, 24);
    button.addListener (this);
    setSize (150, 24);
}

KVDialogButtonField::~KVDialogButtonField()
{
    button.removeListener (this);
}

void KVDialogButtonField::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff323e44));
}

void KVDialogButtonField::buttonClicked (juce::Button*)
{
    if (callback)
        callback();
}
