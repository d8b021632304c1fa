/*
 * Lists MIDI assignments in a sortable table and takes the user from a row to the widget behind
 * it. show() collects the rows once, as texts and widget ids, so the window is a snapshot that
 * does not follow later changes and holds no pointer to a widget. The nested model reads and sorts
 * the viewer's own rows. Opening a row looks the widget up by its id, closes the dialog and brings
 * the widget up for editing from the message loop.
 */
#include "inspectors/MidiAssignmentViewer.h"

#include "base/KorvaneNotificationSystem.h"
#include "base/NotificationNames.h"
#include "inspectors/SideWindowTable.h"
#include "midicontrol/MIDIControlListener.h"
#include "pluginwindows/WiringHost.h"
#include "ui/MainWindowShortcuts.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"

#include <algorithm>

namespace
{
VantorWidget* findWidget (int widgetId)
{
    // Id 0 marks a row without a widget and is never looked up; a panel widget of another class
    // gives null as well.
    return widgetId != 0 ? dynamic_cast<VantorWidget*> (PanelWidget::findWidgetById (widgetId)) : nullptr;
}

/** Brings the widget up for editing: the panels tab, the global or the current
    rackspace's panels (whichever holds it), edit mode, the widget alone selected. */
void showWidgetForEditing (VantorWidget& widget)
{
    showPanelsTabOnMessageThread();

    auto& host = WiringHost::get();
    // The host's callback may be unset, which counts as the global rackspace not being shown.
    const bool globalShown = host.isGlobalRackspaceSelected != nullptr && host.isGlobalRackspaceSelected();

    // A message goes out only when the widget is on the side not shown: for a widget of the
    // current rackspace while the global panels show, it is the one that hides them.
    if (widget.isInGlobalRackspace() != globalShown)
        if (auto* broadcaster = KorvaneNotificationSystem::getGlobalsBroadcaster())
            broadcaster->sendActionMessage (globalShown ? NotificationNames::hideGlobalRackSpace
                                                        : NotificationNames::showGlobalRackSpace);

    // The widget may be deleted while the message loop runs in the next call, so the reference
    // must not be used after it; the widget is reached again through this pointer.
    const juce::Component::SafePointer<juce::Component> safe (&widget);
    setPanelEditModeOnMessageThread (true);   // runs the message loop a little

    if (auto* w = dynamic_cast<VantorWidget*> (safe.getComponent()))
        if (auto* view = w->findParentComponentOfClass<RackView>())
            view->selectWidget (w, true);
}
} // namespace

//==============================================================================
juce::String MidiAssignmentViewer::Row::getText (int columnId) const
{
    switch (columnId)
    {
        case 1: return kind;
        case 2: return name;
        case 3: return assignment;
        default: return {};
    }
}

juce::Array<MidiAssignmentViewer::Row> MidiAssignmentViewer::collectRows (const MIDIControlListener& listener)
{
    juce::Array<Row> rows;
    // The lock is not taken here, only handed to each collecting call.
    auto& lock = listener.getMidiCallbackLock();

    juce::Array<MidiAssignmentRow> collected;
    collectMidiAssignmentRows (lock, "Global", listener.getGlobalActionTable(), collected);

    if (auto* table = listener.getActiveAssignments())
        collectMidiAssignmentRows (lock, "Widget", *table, collected);

    if (auto* table = listener.getGlobalAssignments())
        collectMidiAssignmentRows (lock, "Global Widget", *table, collected);

    for (auto& c : collected)
    {
        // An assignment whose callback is not a widget gets id 0, which openRow() takes as nothing
        // to open.
        auto* widget = dynamic_cast<VantorWidget*> (c.callback);
        rows.add ({ c.scope, c.controlName, c.assignment, widget != nullptr ? widget->id : 0 });
    }

    return rows;
}

void MidiAssignmentViewer::sortRows (juce::Array<Row>& rows, int columnId, bool forwards)
{
    // JUCE reports column 0 when no column is sorted; the rows then keep their present order.
    if (columnId < 1 || columnId > 3)
        return;

    std::sort (rows.begin(), rows.end(), [columnId, forwards] (const Row& a, const Row& b)
    {
        // Upper-casing both sides makes "cutoff" and "Cutoff" equal. Both directions use a strict
        // comparison, as std::sort requires: reversing with "not less" would call equal rows
        // smaller than each other. Rows with equal texts may land in any order.
        const int order = a.getText (columnId).toUpperCase().compare (b.getText (columnId).toUpperCase());
        return forwards ? order < 0 : order > 0;
    });
}

//==============================================================================
class MidiAssignmentViewer::MidiAssignmentTableModel : public SideWindowTable::Model<MidiAssignmentViewer>
{
public:
    using Model::Model;

    void paintRowCell (juce::Graphics& g, int row, int column, int width, int height) override
    {
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (viewer.rows.getReference (row).getText (column), 2, 0, width - 4, height,
                    juce::Justification::centredLeft, true);
    }

    void cellDoubleClicked (int row, int, const juce::MouseEvent&) override   { viewer.openRow (row); }

    void sortOrderChanged (int columnId, bool forwards) override
    {
        sortRows (viewer.rows, columnId, forwards);
        viewer.table.updateContent();
        viewer.table.repaint();
    }

    juce::String getCellTooltip (int row, int) override   { return viewer.getTooltipForRow (row); }

private:
    juce::Font font;
};

//==============================================================================
MidiAssignmentViewer::MidiAssignmentViewer (const juce::Array<Row>& rowsToShow)
    : rows (rowsToShow)
{
    addAndMakeVisible (fTablePanel);
    addAndMakeVisible (table);
    SideWindowTable::setUp (table, { "Kind", "Name", "MIDI assignment" }, true);

    model = std::make_unique<MidiAssignmentTableModel> (*this);
    table.setModel (model.get());
    SideWindowTable::sizeColumnsToContent (table, juce::Font(), [this] (int row, int column)
    {
        return rows.getReference (row).getText (column);
    });
    setSize (600, 400);
}

MidiAssignmentViewer::~MidiAssignmentViewer()
{
    // Detaches the table before the members are destroyed, so it cannot call a model that is
    // already gone, whatever the order of their destruction.
    table.setModel (nullptr);
}

juce::String MidiAssignmentViewer::getTooltipForRow (int row) const
{
    // The test matches both "Widget" and "Global Widget", but not the "Global" rows of the action
    // table.
    return juce::isPositiveAndBelow (row, rows.size()) && rows.getReference (row).kind.contains ("Widget")
               ? "Double-click to edit widget" : juce::String();
}

void MidiAssignmentViewer::openRow (int row)
{
    if (! juce::isPositiveAndBelow (row, rows.size()) || findWidget (rows.getReference (row).widgetId) == nullptr)
        return;   // not a widget's row, or the widget has gone

    const int widgetId = rows.getReference (row).widgetId;
    const juce::Component::SafePointer<juce::Component> dialog (findParentComponentOfClass<juce::DialogWindow>());

    // Closing the dialog can delete this viewer, so the action captures the id and a safe pointer
    // and not this. Edit mode is switched off before the widget is looked up again, since the
    // widget may have gone in the meantime.
    juce::MessageManager::callAsync ([dialog, widgetId]
    {
        if (auto* d = dialog.getComponent())
            d->exitModalState (1);

        setPanelEditModeOnMessageThread (false);

        if (auto* widget = findWidget (widgetId))
            showWidgetForEditing (*widget);
    });
}

void MidiAssignmentViewer::paint (juce::Graphics& g)
{
    g.fillAll (SideWindowTable::getBackground());
}

void MidiAssignmentViewer::resized()
{
    const juce::Rectangle<int> area (4, 4, getWidth() - 8, getHeight() - 8);
    fTablePanel.setBounds (area);
    table.setBounds (area);

    // The columns share the width as 1 : 2 : 3. A panel of 592 pixels gives 98, 196 and 294, the
    // last less the scroll bar's width, so the vertical bar does not force a horizontal one.
    const int sixth = fTablePanel.getWidth() / 6;
    auto& header = table.getHeader();
    header.setColumnWidth (1, sixth);
    header.setColumnWidth (2, 2 * sixth);
    header.setColumnWidth (3, 3 * sixth - table.getVerticalScrollBar().getWidth());
}

void MidiAssignmentViewer::show (juce::Component* centreAround, const MIDIControlListener& listener)
{
    SideWindowTable::launch (new MidiAssignmentViewer (collectRows (listener)), "MIDI Assignment List", centreAround);
}
