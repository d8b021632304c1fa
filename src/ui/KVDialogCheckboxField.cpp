/*
 * Wraps a tick box that flips on each click, in a component one pixel taller than the box.
 */
#include "ui/KVDialogCheckboxField.h"

KVDialogCheckboxField::KVDialogCheckboxField()
{
    addAndMakeVisible (checkbox);
    checkbox.setBounds (0, 0, 240, 24);
    checkbox.setClickingTogglesState (true);
    checkbox.addListener (this);
    setSize (240, 25);
}

KVDialogCheckboxField::~KVDialogCheckboxField()
{
    checkbox.removeListener (this);
}
