#pragma once

#include "plugins/PluginManager.h"

/**
    The content of the "Plugin Manager" window: a table of the known plug-ins (name,
    format, category, maker, info, enabled, load type, keywords) followed by the failed
    files as "Failed" rows, a filter box, the counts, and the "Manage...", "Scan..."
    and "Close" buttons.

    Rows map to list entries: an entry below N (the number of descriptions) is a
    description's index in the list, an entry N + k is failed file k. The filter keeps
    the entries whose search text holds every word of the filter (any case; a part in
    double quotes is one word, quotes included).

    Sorting by name, format, category, maker, enabled or load type sorts the known
    plug-in list itself; sorting by keywords only orders the rows. The rows always
    follow the header's sort column, also when the list changes (a scan puts what it
    finds at the top of the list). "| N failed" opens the failed files with the reason
    each failed. Right-clicks open menus for the clicked cell; a double click inserts an
    enabled plug-in into the rackspace being edited (through the manager's
    onInsertPlugin); Delete removes the selected rows; files and folders dropped on
    the window are examined at once. The table follows every change of the list.

    Threads: message thread.
*/
class PluginManagerComponent : public juce::Component,
                               public juce::FileDragAndDropTarget,
                               private juce::TableListBoxModel,
                               private juce::ChangeListener
{
public:
    enum ColumnIds { nameColumn = 1, formatColumn, categoryColumn, makerColumn, infoColumn,
                     enabledColumn, loadTypeColumn, keywordsColumn };

    explicit PluginManagerComponent (PluginManager& manager);
    ~PluginManagerComponent() override;

    /** Re-reads the list, applies the filter and updates the table and the counts. */
    void refresh();

    void setFilterText (const juce::String& text);
    int getNumVisibleRows() const noexcept   { return (int) rows.size(); }

    /** The list entry shown in a row (see above), or -1. */
    int getEntryForRow (int row) const noexcept;

    /** The "Manage..." menu's entries (ids as shown in the menu). */
    void manageMenuItemChosen (int result);

    /** The result of a row's right-click menu (1001 enable ... 1009 copy), for the
        selected rows; 1005 edits the keywords of the clicked row. */
    void cellMenuItemChosen (int result, int clickedRow);

    /** The "Manage..." and "Scan..." menus, as the buttons show them. */
    juce::PopupMenu createManageMenu();
    juce::PopupMenu createScanMenu();

    /** The right-click menu of a cell, as it is shown (empty for a row without entry). */
    juce::PopupMenu createCellMenu (int row, int column);

    /** Removes the descriptions and failed files of the selected rows from the list. */
    void removeSelectedPlugins();

    /** True when the customisation file forbids managing plug-ins (its switch
        "kvsbomps" off): managing and scanning are hidden and nothing is removed. */
    static bool isManagementLocked();

    /** The selected descriptions as tab-separated lines under a header line, every
        field in double quotes (inner double quotes become spaces); failed rows are
        left out. */
    juce::String createTabDelimitedText() const;

    /** Copies createTabDelimitedText to the clipboard and says so (until silenced). */
    void copySelectionToClipboard();

    /** Reveals the file of the selected row with the highest number, or says why not. */
    void locatePlugin();

    /** Tells the processor architecture of the one selected row's file. */
    void showPluginArchitecture();

    /** Asks for the keywords of the description in the row (at most 127 characters). */
    void editUserKeywords (int row);

    /** A double click on a cell: inserts, warns or edits keywords (see above). */
    void cellDoubleClicked (int row, int column, const juce::MouseEvent&) override;

    /** Sorts by a column (see above). */
    void sortOrderChanged (int column, bool forwards) override;

    /** Restores the columns' order, widths, visibility and sort column; the list is not
        sorted again by opening the window. */
    void restoreHeaderState (const juce::String& state);

    /** Shows what the last scan found beside the buttons. */
    void setScanResult (const juce::String& text);
    juce::String getScanResult() const        { return scanResultLabel.getText(); }

    /** The failed files with the reason each failed ("| 1 failed" opens it); shown
        without waiting, closed with Escape or its close button. */
    void showFailedList();

    /** The failed files' window while it is shown, else null. */
    juce::Component* getFailedListWindow() const noexcept   { return failedWindow.getComponent(); }

    juce::TableListBox& getTable() noexcept   { return table; }
    juce::Label& getFailedLabel() noexcept    { return failedLabel; }
    juce::Label& getFilterLabel() noexcept    { return filterLabel; }
    juce::String getCountText() const         { return totalLabel.getText() + " " + failedLabel.getText(); }

    bool isInterestedInFileDrag (const juce::StringArray&) override   { return true; }
    void filesDropped (const juce::StringArray& files, int, int) override;

    void resized() override;
    void paint (juce::Graphics& g) override;

    /** Ctrl+C (Cmd+C) copies the selected rows as copySelectionToClipboard does; the
        table passes the key on to here. */
    bool keyPressed (const juce::KeyPress&) override;

    /** The text the filter searches: name, version, category, info, file, maker, format
        and keywords, joined with spaces. */
    static juce::String getPluginSearchText (const KVPluginDescription& d);

    /** The info cell: the descriptive name (when it differs from the name) and the
        version, joined with " - ". */
    static juce::String getPluginInfoText (const KVPluginDescription& d);

private:
    int getNumRows() override   { return (int) rows.size(); }
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int column, int width, int height, bool selected) override;
    void cellClicked (int row, int column, const juce::MouseEvent&) override;
    int getColumnAutoSizeWidth (int column) override;
    juce::String getCellTooltip (int row, int column) override;
    void deleteKeyPressed (int) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override   { refresh(); }

    juce::String cellText (int entry, int column) const;
    void forEachSelectedPlugin (const std::function<void (KVPluginDescription&)>& change);
    void showScanMenu();
    void showManageMenu();
    juce::String entryPath (int entry) const;
    void orderRowsAsTheHeaderSays();
    void mouseUp (const juce::MouseEvent&) override;

    PluginManager& manager;
    juce::Array<KVPluginDescription> descriptions;   // the list's types, in list order, when last read
    juce::StringArray failed;                        // the list's failed files, when last read
    std::vector<int> rows;                           // the entry of each visible row
    bool ignoreRestoredSort = false;

    juce::Label filterLabel { "lblFilter", "Filter:" };
    juce::TextEditor filterBox;
    juce::Label totalLabel { "lblTotal" }, failedLabel { "lblFailed" }, scanResultLabel { "lblScanResult" };
    juce::Component::SafePointer<juce::Component> failedWindow;
    juce::TextButton manageButton { "Manage..." }, scanButton { "Scan..." }, closeButton { "Close" };
    juce::TableListBox table { "tblPlugins", this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginManagerComponent)
};
