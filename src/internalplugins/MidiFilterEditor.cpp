/*
 * Shows the filter's row table as a clickable list and writes the user's choices back to the
 * processor. The editor keeps no copy of the table: row text and colour are asked of the block at
 * each paint, so a change shows once refreshRows has run. A click leads from the list to an
 * asynchronous menu, whose result goes through applyMenuResult into the block, while the two
 * buttons write one value to every parameter. The constructor registers the editor with the block
 * and the destructor takes that back.
 */
#include "internalplugins/MidiFilterEditor.h"

#include "internalplugins/MidiFilterProcessor.h"
#include "ui/VantorLookAndFeel.h"

namespace
{
    const juce::Colour passColour (0xff006400);
    const juce::Colour mappedColour (0xff7bb621);
    const juce::Colour blockedColour (0xff8b0000);

    // Both ids lie above the 136 mapping ids, so a result from 1 to 136 can serve as the choice
    // itself.
    constexpr int passResult = 1000;
    constexpr int blockResult = 1001;
}

MidiFilterEditor::MidiFilterEditor (MidiFilterProcessor& b)
    : juce::AudioProcessorEditor (b), block (b)
{
    list.setName ("lbCCMessages");
    list.setOutlineThickness (1);
    addAndMakeVisible (list);

    titleLabel.setFont (juce::Font (15.0f, juce::Font::plain));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setEditable (false, false, false);
    addAndMakeVisible (titleLabel);

    btnAllowAll.setName ("btnAllowAll");
    btnAllowAll.setTooltip ("Allow all messages");
    btnAllowAll.addListener (this);
    addAndMakeVisible (btnAllowAll);

    btnBlockAll.setName ("btnBlockAll");
    btnBlockAll.setTooltip ("Block all messages defined here");
    btnBlockAll.addListener (this);
    addAndMakeVisible (btnBlockAll);

    block.setOpenEditor (this);
    setSize (450, 450);
    refreshRows();
}

MidiFilterEditor::~MidiFilterEditor()
{
    // Unregisters while the list and labels still exist; members are destroyed only after this
    // body.
    block.setOpenEditor (nullptr);
    block.editorBeingDeleted (this);
}

//==============================================================================
juce::String MidiFilterEditor::getRowLabel (int row)
{
    if (row == MidiFilterProcessor::noteOnRow)   return "NoteOn";
    if (row == MidiFilterProcessor::noteOffRow)  return "NoteOff";
    return MidiFilterProcessor::getRowName (row);
}

juce::String MidiFilterEditor::getRowText (int row) const
{
    const int choice = block.getRowChoice (row);

    if (choice <= MidiFilterProcessor::pass)
        return getRowLabel (row) + " - Passthru";

    if (choice >= MidiFilterProcessor::blocked)
        return getRowLabel (row) + " - Blocked";

    // Mapped choices count target rows from one: choice 1 stands for row 0, choice 136 for row
    // 135.
    return getRowLabel (row) + " -> " + MidiFilterProcessor::getRowName (choice - 1);
}

juce::Colour MidiFilterEditor::getRowColour (int row) const
{
    const int choice = block.getRowChoice (row);

    if (choice <= MidiFilterProcessor::pass)
        return passColour;

    return choice >= MidiFilterProcessor::blocked ? blockedColour : mappedColour;
}

void MidiFilterEditor::refreshRows()
{
    // The row count is constant, so updateContent alone need not redraw a row; the repaint makes
    // the visible rows ask the block again.
    list.updateContent();
    list.repaint();
}

juce::PopupMenu MidiFilterEditor::createRowMenu (int row) const
{
    juce::PopupMenu menu;
    menu.addSectionHeader (MidiFilterProcessor::getRowName (row));
    menu.addItem (passResult, "Passthru");
    menu.addItem (blockResult, "Block");

    const bool noteOrSense = row == MidiFilterProcessor::notesRow || row >= MidiFilterProcessor::noteOnRow;

    if (! noteOrSense)
    {
        juce::PopupMenu targets;

        for (int t = 0; t < MidiFilterProcessor::numRows; ++t)
        {
            // Unusable targets appear greyed out: convert drops a message mapped to a note row and
            // turns polyphonic aftertouch into channel pressure, which has its own entry.
            const bool usable = t != MidiFilterProcessor::polyAftertouchRow && t != MidiFilterProcessor::notesRow
                             && t != MidiFilterProcessor::noteOnRow && t != MidiFilterProcessor::noteOffRow;
            // The id is the target row plus one, which is exactly the choice stored; it also keeps
            // 0 free, the result JUCE gives for a dismissed menu.
            targets.addItem (t + 1, MidiFilterProcessor::getRowName (t), usable, false);
        }

        menu.addSubMenu ("Map to...", targets);
    }

    menu.addSeparator();
    menu.addItem (-1, "Cancel");
    return menu;
}

void MidiFilterEditor::applyMenuResult (int row, int result)
{
    if (result == passResult)
        block.setRowChoice (row, MidiFilterProcessor::pass);
    else if (result == blockResult)
        block.setRowChoice (row, MidiFilterProcessor::blocked);
    else if (result >= 1 && result <= MidiFilterProcessor::numRows)
        block.setRowChoice (row, result);

    refreshRows();
}

//==============================================================================
void MidiFilterEditor::setAll (float value)
{
    // Parameter index equals row. 0.0 lies below the mapped range and 1.0 above it, and rows from
    // noteOnRow on split at 0.5, so each value means the same for every row.
    for (int i = 0; i < block.getParameters().size(); ++i)
        block.setParameterValue (i, value);

    refreshRows();
}

void MidiFilterEditor::buttonClicked (juce::Button* button)
{
    if (button == &btnAllowAll)
        setAll (0.0f);
    else if (button == &btnBlockAll)
        setAll (1.0f);
}

void MidiFilterEditor::paint (juce::Graphics& g)
{
    VantorLookAndFeel::fillWithBackgroundTile (g, *this, juce::Colours::darkgrey);
    g.setColour (juce::Colour (0xffc5c3cf));
    g.fillRect (-5, 38, getWidth(), 3);
}

void MidiFilterEditor::resized()
{
    const int w = getWidth(), h = getHeight();
    // At 450 x 450 the list spans y 56 to 408 and the buttons start at y 416.
    list.setBounds (8, 56, w - 18, h - 98);
    titleLabel.setBounds (16, 8, 264, 24);
    btnAllowAll.setBounds (w - 90, h - 34, 80, 24);
    btnBlockAll.setBounds (w - 178, h - 34, 80, 24);
}

//==============================================================================
MidiFilterEditor::RowList::RowList (MidiFilterEditor& o)
    : juce::ListBox ("lbCCMessages", nullptr), owner (o)
{
    // setModel asks for the row count at once, while the editor is still being constructed;
    // getNumRows therefore must not touch the owner.
    setModel (this);
}

int MidiFilterEditor::RowList::getNumRows()
{
    return MidiFilterProcessor::numRows;
}

void MidiFilterEditor::RowList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A ListBox may ask for rows past the last one when it is taller than its content.
    if (! juce::isPositiveAndBelow (row, MidiFilterProcessor::numRows))
        return;

    auto& laf = getLookAndFeel();

    if (selected)
    {
        const auto highlight = laf.findColour (juce::TextEditor::highlightColourId);
        g.fillAll (highlight.withAlpha (highlight.getFloatAlpha() * 0.3f));
    }

    // A button face in the row's colour, then its text.
    juce::TextButton face;
    // The button is never shown; it only gives the look-and-feel a size to draw. A 22 pixel row
    // gets a face 19 high, 2 from the top. The origin is shifted for it and then shifted back, so
    // the text is centred in the whole row.
    face.setBounds (0, (int) (height * 0.1), width, (int) (height * 0.9));
    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (0, (int) (height * 0.1));
    laf.drawButtonBackground (g, face, owner.getRowColour (row), false, false);
    g.setOrigin (0, -(int) (height * 0.1));

    auto text = findColour (juce::ListBox::textColourId);
    if (! isEnabled())
        text = text.withMultipliedAlpha (0.2f);

    g.setColour (text);
    g.setFont ((float) height * 0.6f);
    g.drawText (owner.getRowText (row), 5, 0, width - 7, height, juce::Justification::centredLeft, true);
}

void MidiFilterEditor::RowList::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    selectRow (row);
    // The menu returns later, when the editor may already be closed; the safe pointer is then null
    // and the result is dropped.
    juce::Component::SafePointer<MidiFilterEditor> editor (&owner);

    // The menu opens at the clicked row, not below the whole list.
    const auto rowArea = localAreaToGlobal (getRowPosition (row, true));
    owner.createRowMenu (row).showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (rowArea),
                                             [editor, row] (int result)
    {
        if (editor != nullptr)
            editor->applyMenuResult (row, result);
    });
}
