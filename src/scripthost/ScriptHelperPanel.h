#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

class KVScriptManager;
class KVCodeEditorComponent;
struct SystemFunctionInfo;

/**
    The code helper of the script editor: the system functions the owner offers and the
    three SendOSCMessage forms, filtered by the word at the caret, with a description
    line under the list. Return or a double click puts the chosen entry's call (name
    and parameter placeholders) in place of the word at the caret.

    The code editor owns it as a hidden child and shows it at the caret.

    Threads: message thread.
*/
class ScriptHelperPanel : public juce::Component
{
public:
    /** One row: what the list shows (and the filter searches), its help text, and what
        choosing it inserts. */
    struct HelperEntry
    {
        juce::String displayText;
        juce::String description;
        juce::String insertText;
    };

    /** The list of entries, its own model, narrowed by the filter text. */
    class SuggestionsListBox : public juce::ListBox,
                               public juce::ListBoxModel
    {
    public:
        explicit SuggestionsListBox (ScriptHelperPanel& owner);

        /** The word at the caret; updateFilter applies it. */
        juce::String filterText;

        /** Keeps the entries containing filterText (any case); none matching shows all. */
        void updateFilter();

        /** The selected entry's insert text, or empty. */
        juce::String getSelectedInsertText() const;

        /** The entry a row shows, or nullptr. */
        const HelperEntry* entryForRow (int row) const;

        /** The code editor above the panel, or nullptr. */
        KVCodeEditorComponent* findCodeEditor() const;

        const std::vector<int>& getFilteredRows() const noexcept     { return filteredRows; }

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        void selectedRowsChanged (int lastRowSelected) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
        bool keyPressed (const juce::KeyPress& key) override;

        /** Puts the selected entry into the script and hides the panel. */
        void chooseSelected();

    private:
        friend class ScriptHelperPanel;
        ScriptHelperPanel& panel;
        const std::vector<HelperEntry>* entries = nullptr;
        std::vector<int> filteredRows;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SuggestionsListBox)
    };

    explicit ScriptHelperPanel (KVScriptManager* owner);
    ~ScriptHelperPanel() override;

    /** Rebuilds the entries from the owner's system functions. */
    void loadEntries();

    /** The row of a catalogue record. */
    static HelperEntry getFunctionEntry (const SystemFunctionInfo& info);

    /** The three SendOSCMessage forms that follow the functions. */
    static const std::vector<HelperEntry>& statementForms();

    const std::vector<HelperEntry>& getEntries() const noexcept     { return entries; }
    SuggestionsListBox& getList() noexcept                         { return *lbSuggestions; }
    juce::Label& getDescription() noexcept                         { return *lblDescription; }

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void fitWidthTo (const juce::String& longest);

    std::vector<HelperEntry> entries;
    KVScriptManager* scriptManager = nullptr;
    std::unique_ptr<juce::Label> lblDescription;
    std::unique_ptr<SuggestionsListBox> lbSuggestions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptHelperPanel)
};
