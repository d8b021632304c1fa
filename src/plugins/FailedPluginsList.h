#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    The failed files of the known plug-in list, each with the reason it failed (a hang,
    a crash, a file that holds no plug-in), as a two-column table: "File" and "Reason".
    The columns are as wide as their longest text; a table wider than its window
    scrolls. Shown by the plug-in manager when the performer clicks "| N failed".

    Threads: message thread.
*/
class FailedPluginsList : public juce::Component,
                          private juce::TableListBoxModel
{
public:
    struct Entry
    {
        juce::String file, reason;
    };

    explicit FailedPluginsList (std::vector<Entry> entries);
    ~FailedPluginsList() override;

    /** Opens the list in a "Failed Plugins" window centred on `over`, without waiting;
        Escape or its close button closes it. Returns the window. */
    static juce::Component* show (std::vector<Entry> entries, juce::Component* over);

    const std::vector<Entry>& getEntries() const noexcept   { return entries; }
    juce::TableListBox& getTable() noexcept                 { return table; }

    /** The text of a cell: column 1 the file, 2 the reason. */
    juce::String getCellText (int row, int column) const;

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    int getNumRows() override   { return (int) entries.size(); }
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int column, int width, int height, bool selected) override;
    int getColumnAutoSizeWidth (int column) override;
    juce::String getCellTooltip (int row, int column) override   { return getCellText (row, column); }

    std::vector<Entry> entries;
    juce::TableListBox table { "tblFailedPlugins", this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FailedPluginsList)
};
