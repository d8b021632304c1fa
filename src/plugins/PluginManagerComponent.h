#pragma once

#include "plugins/PluginManager.h"

/**
    The content of the "Plugin Manager" window: a table of the known plug-ins (name,
    format, category, maker, inputs, outputs, state) followed by the failed files as
    "Failed" rows, a filter box that keeps the rows whose name, maker, category, file
    or keywords contain the text (without regard to case), and the "Scan..." menu
    ("Scan For New Or Updated Plugins", "Rescan Failed Plugins", "Rescan All Plugins").
    The table follows every change of the list.

    Threads: message thread.
*/
class PluginManagerComponent : public juce::Component,
                               private juce::TableListBoxModel,
                               private juce::ChangeListener
{
public:
    explicit PluginManagerComponent (PluginManager& manager);
    ~PluginManagerComponent() override;

    /** Rebuilds the rows from the list with the current filter. */
    void refresh();

    void setFilterText (const juce::String& text);
    int getNumVisibleRows() const noexcept   { return (int) rows.size(); }

    /** The "Manage..." menu's entries (ids as shown in the menu). */
    void manageMenuItemChosen (int result);

    /** Removes the descriptions and failed files of the selected rows from the list. */
    void removeSelectedPlugins();

    /** The selected descriptions as tab-separated lines under a header line, every
        field in double quotes (inner double quotes become spaces); failed rows are
        left out. */
    juce::String createTabDelimitedText() const;

    juce::TableListBox& getTable() noexcept   { return table; }

    void resized() override;
    void paint (juce::Graphics& g) override   { g.fillAll (findColour (juce::ResizableWindow::backgroundColourId)); }

private:
    struct Row
    {
        KVPluginDescription description;
        bool failed = false;
    };

    int getNumRows() override   { return (int) rows.size(); }
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int column, int width, int height, bool selected) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override   { refresh(); }
    juce::String cellText (const Row& row, int column) const;
    void showScanMenu();
    void showManageMenu();

    PluginManager& manager;
    std::vector<Row> rows;
    juce::TextEditor filterBox;
    juce::Label filterLabel { "lblFilter", "Filter:" };
    juce::TextButton scanButton { "Scan..." };
    juce::TextButton manageButton { "Manage..." };
    juce::Label countLabel;
    juce::TableListBox table { "tblPlugins", this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginManagerComponent)
};
