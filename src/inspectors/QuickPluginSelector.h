#pragma once

#include "plugins/KVPluginDescription.h"
#include "ui/KVTextEditor.h"
#include "ui/KVToggleSwitch.h"

#include <juce_gui_basics/juce_gui_basics.h>

class EngineContext;

/**
    A small modal finder in which the performer types a few letters to find a plug-in,
    a favourite or a user preset and inserts it into the rackspace being edited, or (in
    replace mode, for one block) picks the plug-in that replaces that block, keeping
    its wires.

    The finder lists the enabled known plug-ins, then the "*.kvp_*" preset files, then
    the "*.kvfav" favourite files, then the internal blocks (no "Global" ones while the
    global rackspace is edited); replace mode lists plug-ins and internal blocks only.
    Every entry is a copy taken when the finder opens: a scan or a drop that changes the
    known list meanwhile never leaves it pointing into that list. The filter's words
    must all occur, in any order and ignoring case, in an entry's full text (name,
    format, category, maker or "User", keywords).

    Threads: message thread.
*/
class QuickPluginSelector : public juce::Component,
                            public juce::KeyListener,   // the filter field's Up and Down
                            private juce::TextEditor::Listener,
                            private juce::ListBoxModel,
                            private juce::Button::Listener
{
public:
    /** One selectable item: a plug-in or internal block (with its own copy of the
        description), or a preset or favourite file. */
    struct Entry
    {
        static constexpr int pluginKind = 1;
        static constexpr int fileKind = 2;

        int kind = 0;
        KVPluginDescription description;   ///< plug-in entries
        juce::String filePath;             ///< file entries: the full path
        juce::String displayName;          ///< file entries: the path made readable
        int sourceIndex = 0;               ///< known list index; list size + file index; internal index - internalIndexOffset

        static Entry forPlugin (const KVPluginDescription& description, int sourceIndex);
        static Entry forFile (const juce::String& path, const juce::String& documentsFolder, int sourceIndex);

        /** A file's path without the documents folder's length of characters, without
            its last extension's letters (what follows them stays) and with separators
            and underscores as spaces. */
        static juce::String makeDisplayName (const juce::String& path, const juce::String& documentsFolder);

        /** The text of the row (and, with the maker and unabbreviated, of the filter). */
        juce::String getDisplayText (bool withManufacturer, bool abbreviated) const;

        /** The plug-in's maker, "User" for files. */
        juce::String getManufacturer() const;

        /** Whether every non-empty word of the filter occurs in the full text. */
        bool matches (const juce::StringArray& words) const;
    };

    /** What the finder lists, gathered when it opens. */
    struct Sources
    {
        juce::Array<KVPluginDescription> knownPlugins;   ///< with the performer's settings
        juce::StringArray presetFiles, favoriteFiles;    ///< full paths
        juce::Array<juce::PluginDescription> internalBlocks;
        bool globalRackspaceSelected = false;
        juce::String documentsFolder;

        /** The application's lists: the known plug-ins, the presets and favourites
            folders, the internal blocks and the global rackspace toggle. */
        static Sources fromApplication (bool withFiles);
    };

    static constexpr int internalIndexOffset = 100000;

    /** Finder mode with 0, else replace mode for that block. */
    QuickPluginSelector (EngineContext& context, juce::uint32 replaceNodeId, const Sources& sources);
    ~QuickPluginSelector() override;

    /** Shows only the entries that match the words of the text. */
    void applyFilter (const juce::String& text);

    const juce::Array<Entry>& getEntries() const noexcept   { return entries; }
    const juce::Array<int>& getVisibleRows() const noexcept { return visibleRows; }
    juce::ListBox& getListBox() noexcept                    { return listBox; }
    KVTextEditor& getFilterField() noexcept                 { return teFilter; }
    juce::ToggleButton& getAbbreviationSwitch() noexcept    { return tglAbbreviated; }

    /** Inserts (or in replace mode puts in place) the selected entry and closes the
        dialog; without a selection the filter field takes the focus back. */
    void insertSelectedEntry();

    /** The width of the number column and where the text starts, for a row count. */
    static int getNumberColumnWidth (int rowCount) noexcept   { return rowCount < 1000 ? 30 : 35; }
    static int getTextColumnStart (int rowCount) noexcept     { return rowCount < 1000 ? 40 : 45; }

    /** Up and Down without Shift, Ctrl or Alt move the selection, but not past the ends. */
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    using juce::Component::keyPressed;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** "Plugin, Favorite or Preset Finder": finds and inserts. */
    static void showFinder (EngineContext& context);

    /** "Replace Plugin": replaces the block's plug-in with the choice. */
    static void showReplaceDialog (EngineContext& context, juce::uint32 nodeId);

private:
    void fillEntries (const Sources& sources);
    void closeDialog();

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int lastRowSelected) override;

    void buttonClicked (juce::Button*) override;

    EngineContext& context;
    const juce::uint32 replaceNodeId;
    juce::Array<Entry> entries;
    juce::Array<int> visibleRows;
    juce::ComponentBoundsConstrainer constrainer;

    juce::TextButton btnInsert { "btnInsert" };
    juce::TextButton btnCancel { "btnCancel" };
    KVTextEditor teFilter { "teFilter" };
    juce::Label lblFilter { "new label" };
    juce::ListBox listBox;
    KVToggleSwitch tglAbbreviated { "tglAbbreviated" };
    juce::Label lblAbbreviate { "new label" };
    bool initialAbbreviated = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuickPluginSelector)
};

/** The finder (QuickPluginSelector::showFinder). */
void showQuickPluginFinder (EngineContext& context);

/** The replace dialog (QuickPluginSelector::showReplaceDialog). */
void showReplacePluginDialog (EngineContext& context, juce::uint32 nodeId);
