#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The look the side windows' tables share (the plug-ins in use, the MIDI assignments):
    columns as wide as their title and their widest cell (at least 30), a 24-pixel steel-blue header with white titles
    and no auto-size entries in its menu, 24-pixel rows, every odd row lightly filled,
    the dark background behind the table, and the window they open in.

    Threads: message thread.
*/
class SideWindowTable
{
public:
    /** Adds the columns (ids from 1, in order) and sets the header and row look. */
    static void setUp (juce::TableListBox& table, const juce::StringArray& columnTitles, bool sortable);

    /** Makes every column as wide as its title and the widest of its cells (drawn in the
        font given, with the two-pixel margins the cells keep), at most `maximumWidth`. */
    static void sizeColumnsToContent (juce::TableListBox& table, const juce::Font& cellFont,
                                      const std::function<juce::String (int row, int columnId)>& cellText,
                                      int maximumWidth = 400);

    /** A row's background: odd rows white at alpha 12, even rows left as they are. */
    static void paintRowBackground (juce::Graphics& g, int row);

    /** Opens the side window (owning its content) around the component, closed by Escape,
        with the native title bar and a resizer in its bottom right corner. */
    static void launch (juce::Component* content, const juce::String& title, juce::Component* centreAround);

    /** The window's background behind the table. */
    static juce::Colour getBackground() noexcept   { return juce::Colour (0xff555555).darker (0.4f); }

    /** What every side window's table model answers alike: as many rows as the viewer's
        getRows(), the rows' background as above, and cells painted (paintRowCell) only
        for rows that exist. */
    template <typename Viewer>
    class Model : public juce::TableListBoxModel
    {
    public:
        explicit Model (Viewer& v) : viewer (v) {}

        int getNumRows() override   { return viewer.getRows().size(); }

        void paintRowBackground (juce::Graphics& g, int row, int, int, bool) override
        {
            SideWindowTable::paintRowBackground (g, row);
        }

        void paintCell (juce::Graphics& g, int row, int column, int width, int height, bool) override
        {
            if (juce::isPositiveAndBelow (row, viewer.getRows().size()))
                paintRowCell (g, row, column, width, height);
        }

    protected:
        /** Paints a cell of a row that exists. */
        virtual void paintRowCell (juce::Graphics& g, int row, int column, int width, int height) = 0;

        Viewer& viewer;
    };
};
