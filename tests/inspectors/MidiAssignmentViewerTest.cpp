// The MIDI assignment list: sorting by a column ignoring case, tooltips and double
// clicks only for widget rows, a widget deleted while the list is open, the column
// widths, and a picture.

#include "inspectors/MidiAssignmentViewer.h"
#include "widgets/VantorWidget.h"

#include "MessagePump.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

namespace
{
using Row = MidiAssignmentViewer::Row;

// The last field is the widget id, and 0 means no widget. The names mix upper and lower case, so a
// sort that minds case would give another order.
juce::Array<Row> someRows()
{
    juce::Array<Row> rows;
    rows.add ({ "Global", "Tap Tempo", "CC 64 on MIDI In 1", 0 });
    rows.add ({ "Widget", "volume", "CC 7 on Keys", 0 });
    rows.add ({ "Widget", "Brightness", "cc 74 on Keys", 0 });
    rows.add ({ "Global Widget", "master", "Rig: Slider 1", 0 });
    return rows;
}

// Joins one column's texts in row order, so that a whole order can be compared as a single string.
juce::String column (const juce::Array<Row>& rows, int columnId)
{
    juce::StringArray texts;
    for (auto& r : rows)
        texts.add (r.getText (columnId));
    return texts.joinIntoString ("|");
}
} // namespace

TEST (MidiAssignmentViewer, SortsByAColumnIgnoringCaseBothWays)
{
    struct Case { int columnId; bool forwards; int shownColumn; const char* order; };
    // Texts are compared character by character and not as numbers: "CC 64" comes before "CC 7"
    // since 6 is less than 7, and "CC 7 on" before "cc 74" since a space is less than 4.
    const Case cases[] = {
        { 2, true,  2, "Brightness|master|Tap Tempo|volume" },
        { 2, false, 2, "volume|Tap Tempo|master|Brightness" },
        { 3, true,  3, "CC 64 on MIDI In 1|CC 7 on Keys|cc 74 on Keys|Rig: Slider 1" },
        { 1, true,  1, "Global|Global Widget|Widget|Widget" },
        { 0, true,  2, "Tap Tempo|volume|Brightness|master" },   // no such column: as collected
        { 4, false, 2, "Tap Tempo|volume|Brightness|master" },
    };

    for (auto& c : cases)
    {
        // sortRows works in place, so every case needs a fresh copy in the collected order.
        auto rows = someRows();
        MidiAssignmentViewer::sortRows (rows, c.columnId, c.forwards);
        EXPECT_EQ (column (rows, c.shownColumn), c.order) << "column " << c.columnId << (c.forwards ? " forwards" : " backwards");
    }

    juce::Array<Row> none;
    MidiAssignmentViewer::sortRows (none, 2, true);
    EXPECT_TRUE (none.isEmpty());

    // A click on the header sorts the viewer's own rows.
    MidiAssignmentViewer viewer (someRows());
    viewer.getTable().getHeader().setSortColumnId (2, false);
    // The header reports a new sort column through the message loop, so the order is waited for.
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return column (viewer.getRows(), 2) == "volume|Tap Tempo|master|Brightness"; }))
        << column (viewer.getRows(), 2);
}

TEST (MidiAssignmentViewer, OnlyALiveWidgetsRowClosesTheListAndAGoneWidgetsRowDoesNothing)
{
    auto live = std::make_unique<VantorWidget> (nullptr);
    auto gone = std::make_unique<VantorWidget> (nullptr);
    // The id is kept before the widget is deleted, which leaves a number that belongs to no living
    // widget.
    const int goneId = gone->id;
    gone.reset();

    auto rows = someRows();
    rows.getReference (1).widgetId = live->id;
    rows.getReference (2).widgetId = goneId;

    juce::DialogWindow window ("MIDI Assignment List", juce::Colour (0xffd3d3d3), true, false);
    // The window takes ownership of the viewer and deletes it, so the test must not.
    auto* viewer = new MidiAssignmentViewer (rows);
    window.setContentOwned (viewer, true);
    window.setUsingNativeTitleBar (true);
    // The modal state is how the test sees whether the list is still open: opening a widget ends
    // it.
    window.enterModalState (true);
    kvtest::pump (30);

    EXPECT_EQ (viewer->getTooltipForRow (0), "");
    EXPECT_EQ (viewer->getTooltipForRow (1), "Double-click to edit widget");
    // Row 3 has widget id 0 and still gets the tooltip, so the text does not depend on a widget
    // being found. Row 7 does not exist and gives none.
    EXPECT_EQ (viewer->getTooltipForRow (3), "Double-click to edit widget");
    EXPECT_EQ (viewer->getTooltipForRow (7), "");

    for (int row : { 0, 2, 3, 9 })   // a global action, a deleted widget, a row without widget, no row
    {
        viewer->openRow (row);
        // Gives a close that was only posted the time to happen, as the window would otherwise
        // still look open.
        kvtest::pump (30);
        EXPECT_TRUE (window.isCurrentlyModal (false)) << "row " << row;
    }

    // The live widget comes last because its row closes the list.
    viewer->openRow (1);
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return ! window.isCurrentlyModal (false); }));
}

TEST (MidiAssignmentViewer, ColumnsTakeOneTwoAndThreeSixthsAndAPicture)
{
    MidiAssignmentViewer viewer (someRows());
    auto& header = viewer.getTable().getHeader();

    for (int width : { 600, 900 })
    {
        viewer.setSize (width, 400);
        // Whole-number division: 592 / 6 gives 98, so at a width of 600 the columns start from 98,
        // 196 and 294; at 900 they start from 148, 296 and 444. The third gives up the scroll
        // bar's width, so columns and bar fit together.
        const int sixth = (width - 8) / 6;
        EXPECT_EQ (header.getColumnWidth (1), sixth);
        EXPECT_EQ (header.getColumnWidth (2), 2 * sixth);
        EXPECT_EQ (header.getColumnWidth (3), 3 * sixth - viewer.getTable().getVerticalScrollBar().getWidth());
    }

    viewer.setSize (600, 400);
    viewer.getTable().updateContent();
    kvtest::pump (50);
    kvtest::saveScreenshot (viewer, "midi-assignment-list");
}
