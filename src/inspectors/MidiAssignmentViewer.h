#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MIDIControlListener;

/**
    The "MIDI Assignment List": every MIDI assignment in force in one sortable table,
    the global actions ("Global"), the current rackspace's widgets ("Widget") and the
    global rackspace's widgets ("Global Widget"), with the assigned object's name and the
    MIDI message (or rig control) it answers to. A click on a column title sorts by it,
    ignoring case; a double click on a widget's row closes the list and shows that widget
    selected in its panel for editing.

    The viewer keeps its own copy of the rows, taken when it opens; a widget row holds
    the widget's id, not the widget, so a widget deleted while the list is open is looked
    up, not found, and its row does nothing.

    Threads: message thread.
*/
class MidiAssignmentViewer : public juce::Component
{
public:
    /** One assignment. */
    struct Row
    {
        juce::String kind, name, assignment;
        int widgetId = 0;   ///< the widget's id for widget rows, else 0

        /** The text of a column (1 kind, 2 name, 3 assignment; empty for others). */
        juce::String getText (int columnId) const;
    };

    /** The rows of the listener's tables: the global actions, then the active
        rackspace's widgets, then the global rackspace's widgets. */
    static juce::Array<Row> collectRows (const MIDIControlListener& listener);

    /** Sorts the rows by a column's text ignoring case, forwards or backwards; any other
        column leaves them as they are. */
    static void sortRows (juce::Array<Row>& rows, int columnId, bool forwards);

    explicit MidiAssignmentViewer (const juce::Array<Row>& rows);
    ~MidiAssignmentViewer() override;

    const juce::Array<Row>& getRows() const noexcept   { return rows; }
    juce::TableListBox& getTable() noexcept            { return table; }

    /** The tooltip of a row's cells: widget rows only. */
    juce::String getTooltipForRow (int row) const;

    /** A double click on a row: a widget's row closes the list and, once the message
        loop runs, shows the widget for editing when it still exists. */
    void openRow (int row);

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Collects the listener's rows and shows the list, modal without waiting, centred
        on the component. */
    static void show (juce::Component* centreAround, const MIDIControlListener& listener);

    class MidiAssignmentTableModel;

private:
    juce::Array<Row> rows;
    std::unique_ptr<MidiAssignmentTableModel> model;
    juce::TableListBox table;
    juce::Component fTablePanel { "fTablePanel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiAssignmentViewer)
};
