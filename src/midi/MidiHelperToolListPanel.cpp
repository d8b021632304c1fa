/*
 * Owns the rows of the tool and keeps their order, position numbers and bounds in step with each
 * other. Rows are added through append, and after each change of the list layOutRows stacks and
 * numbers them again. When their number changes, updateSize also fits the panel to the viewport.
 * The order of the rows array is the order of the list that buildList returns.
 */
#include "midi/MidiHelperToolListPanel.h"

#include "base/StatusMessages.h"
#include "midi/MidiHelperToolItem.h"
#include "ui/MessageBoxes.h"

MidiHelperToolListPanel::MidiHelperToolListPanel (const juce::Array<TargetedMidiMessage>& messages,
                                                  const EngineContext* engineContext)
    : context (engineContext)
{
    // The rows come a turn later, after the opener has set fixedTarget.
    juce::WeakReference<MidiHelperToolListPanel> self (this);
    // The messages are copied into the callback because the caller's array may be gone when it
    // runs. The weak reference turns null if the panel was deleted meanwhile, and then nothing is
    // added.
    juce::MessageManager::callAsync ([self, messages]
    {
        if (auto* panel = self.get())
            for (auto& m : messages)
                panel->addItem (m.target, m.message);
    });
}

MidiHelperToolListPanel::~MidiHelperToolListPanel() = default;

MidiHelperToolItem& MidiHelperToolListPanel::append()
{
    auto* row = rows.add (new MidiHelperToolItem (*this, fixedTarget));
    addAndMakeVisible (row);
    // Needed besides updateSize, because setSize calls resized only when the size really changes.
    layOutRows();
    updateSize();
    return *row;
}

MidiHelperToolItem& MidiHelperToolListPanel::addEmptyItem()
{
    return append();
}

void MidiHelperToolListPanel::addItem (const juce::String& target, const juce::MidiMessage& message)
{
    append().setMessage (target, message);
}

void MidiHelperToolListPanel::duplicateItem (MidiHelperToolItem& row)
{
    juce::String target;
    juce::MidiMessage message;
    // The copy is made from the message the row builds, so a row that cannot build one has nothing
    // to copy.
    if (! row.getMessage (target, message))
    {
        showWarningBox ("Duplication error", "Unable to duplicate empty MIDI event", false);
        return;
    }
    addItem (target, message);
}

void MidiHelperToolListPanel::removeItem (MidiHelperToolItem& row)
{
    const int index = rows.indexOf (&row);
    if (index < 0)
        return;

    // The click that asked for this is still running in the row: delete it later.
    removeChildComponent (&row);
    // Takes the row out of the array without deleting it; the callback below then holds the only
    // duty to delete it.
    auto* removed = rows.removeAndReturn (index);
    juce::MessageManager::callAsync ([removed] { delete removed; });
    layOutRows();
    updateSize();
}

void MidiHelperToolListPanel::moveItem (MidiHelperToolItem& row, int direction)
{
    const int index = rows.indexOf (&row);
    const int other = index + direction;
    // Both checks count. An index of -1 moved down would give place 0, which looks valid, and a
    // first row moved up would give -1, which OwnedArray::move treats as the end of the list.
    if (index < 0 || ! juce::isPositiveAndBelow (other, rows.size()))
        return;

    rows.move (index, other);
    // The number of rows is unchanged, so the panel keeps its size and only bounds and numbers are
    // renewed.
    layOutRows();
    showTransientLabel ({}, &row, juce::Colour (0x7fff8c00), juce::Colour (0xfff5f5f5), 500, 18.0f);
}

bool MidiHelperToolListPanel::buildList (juce::Array<TargetedMidiMessage>& list) const
{
    juce::Array<TargetedMidiMessage> built;
    for (auto* row : rows)
    {
        // Unfinished rows are passed over before getMessage is asked, as it would return false for
        // a missing kind and make the whole list fail.
        if (! row->hasTargetAndKind())
            continue;

        TargetedMidiMessage entry;
        if (! row->getMessage (entry.target, entry.message))
            return false;
        built.add (entry);
    }
    list = built;
    return true;
}

void MidiHelperToolListPanel::layOutRows()
{
    int y = 0;
    for (int i = 0; i < rows.size(); ++i)
    {
        auto* row = rows.getUnchecked (i);
        // Rows are stacked without gaps: the third one starts at y = 120 and shows position 3.
        row->setBounds (0, y, getWidth(), MidiHelperToolItem::rowHeight);
        row->setPosition (i + 1);
        y += MidiHelperToolItem::rowHeight;
    }
}

void MidiHelperToolListPanel::updateSize()
{
    auto* viewport = findParentComponentOfClass<juce::Viewport>();
    const int width = viewport != nullptr ? viewport->getMaximumVisibleWidth() : getWidth();
    // An empty panel fills the visible area so that the hint sits in its middle; otherwise three
    // rows of 60 make it 180 high.
    const int height = rows.isEmpty() ? (viewport != nullptr ? viewport->getMaximumVisibleHeight() : getHeight())
                                      : rows.size() * rows.getFirst()->getHeight();
    setSize (width, height);
}

void MidiHelperToolListPanel::resized()
{
    // layOutRows changes only the rows and not the panel's own size, so this does not call itself
    // again.
    layOutRows();
}

void MidiHelperToolListPanel::paint (juce::Graphics& g)
{
    if (! rows.isEmpty())
        return;

    const juce::Colour blue (0xff4682b4);
    g.setColour (blue.withAlpha ((juce::uint8) 0x19));
    g.fillRoundedRectangle (getLocalBounds().reduced (50).toFloat(), 25.0f);
    g.setColour (blue);
    g.setFont (juce::Font (24.0f));
    g.drawText ("Click Add New MIDI Event.", getLocalBounds(), juce::Justification::centred);
}
