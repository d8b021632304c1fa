/*
 * Joins list box and model in one object, so that subclasses supply just the rows and their
 * painting. Clicks and keys arrive through the model and component overrides, which change the
 * selection first and then call the optional callbacks. The font sets both the row height and the
 * text drawn here.
 */
#include "ui/BaseVLBGUI.h"

BaseVLBGUI::BaseVLBGUI() : juce::ListBox ({}, nullptr)
{
    setModel (this);
    setOutlineThickness (5);
    setRowHeight (juce::jmax (1, (int) font.getHeight()));
}

BaseVLBGUI::~BaseVLBGUI()
{
    // The model base is destroyed before the list box base, so the list box must let go of its
    // model pointer first.
    setModel (nullptr);
}

juce::Font BaseVLBGUI::getFont() const
{
    return font;
}

void BaseVLBGUI::setFont (const juce::Font& newFont)
{
    font = newFont;
    // The height is cut to whole pixels, so 13.8 gives 13; the lower bound keeps a tiny font from
    // giving rows of height 0.
    setRowHeight (juce::jmax (1, (int) newFont.getHeight()));
    repaint();
}

void BaseVLBGUI::resetToDefaultFont()
{
    IFontProperties::resetToDefaultFont();
}

void BaseVLBGUI::paint (juce::Graphics& g)
{
    g.setFont (font);
    juce::ListBox::paint (g);
}

void BaseVLBGUI::paintOverChildren (juce::Graphics& g)
{
    juce::ListBox::paintOverChildren (g);

    // Over the rows' viewport, which is opaque whenever the background colour is.
    if (getNumRows() == 0)
    {
        g.setFont (font);
        // Alpha 0x3f is 63 of 255, about a quarter opaque.
        g.setColour (juce::Colour (0xfff5f5f5).withAlpha ((juce::uint8) 0x3f));
        g.drawText (emptyText, getLocalBounds(), juce::Justification::centred, true);
    }
}

bool BaseVLBGUI::keyPressed (const juce::KeyPress& key)
{
    // The row is -1 when nothing is selected: Down then selects row 0 if there is one, and Up does
    // nothing.
    const int row = getSelectedRow (0);
    const auto mods = key.getModifiers();
    const bool plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());

    if (plain && key.getKeyCode() == juce::KeyPress::upKey)
    {
        if (row > 0)
        {
            selectRow (row - 1, false, true);
            // Runs after the selection has moved, and not at all when the first or last row stops
            // the move.
            if (onSelectionMovedByKey)
                onSelectionMovedByKey (row - 1);
        }
    }
    else if (plain && key.getKeyCode() == juce::KeyPress::downKey)
    {
        if (row < getNumRows() - 1)
        {
            selectRow (row + 1, false, true);
            if (onSelectionMovedByKey)
                onSelectionMovedByKey (row + 1);
        }
    }
    else if (plain && key.getKeyCode() == juce::KeyPress::returnKey)
    {
        returnKeyPressed (row);
    }

    return true;
}

void BaseVLBGUI::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    // Reduces the selection to the clicked row, even after a click with a modifier key, before
    // onRowClicked hears of it.
    selectRow (row, false, true);

    if (onRowClicked)
        onRowClicked (row, e);
}

void BaseVLBGUI::listBoxItemDoubleClicked (int row, const juce::MouseEvent& e)
{
    if (onRowDoubleClicked)
        onRowDoubleClicked (row, e);
}

void BaseVLBGUI::returnKeyPressed (int row)
{
    if (onReturnKey)
        onReturnKey (row);
}
