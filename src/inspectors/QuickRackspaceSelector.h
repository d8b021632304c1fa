#pragma once

#include "inspectors/RackSpacesTreeView.h"
#include "ui/KVTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A small picker of one variation of one rackspace: the rackspace list in chooser
    mode, a filter field that narrows it by rackspace name as the performer types (Up
    and Down in the field move the chosen row), OK and Cancel.

    Return in the field acts as OK, Escape as Cancel. OK ends the dialog with 1, Cancel
    with 0; the tree ends it with 1 on a double click or Return on a variation row.

    Threads: message thread.
*/
class QuickRackspaceSelector : public juce::Component,
                               public juce::KeyListener,   // the filter field's Up and Down
                               private juce::TextEditor::Listener,
                               private juce::Button::Listener
{
public:
    explicit QuickRackspaceSelector (EngineContext& context);
    ~QuickRackspaceSelector() override;

    /** The chosen variation row: false unless exactly one row is selected and it is a
        variation row. */
    bool getChoice (int& rackspace, int& variation) const;

    RackSpacesTreeView& getTree() noexcept     { return pnlRackSpaces; }
    KVTextEditor& getFilterField() noexcept    { return teFilter; }

    /** Up and Down without Shift, Ctrl or Alt move the chosen row. */
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    using juce::Component::keyPressed;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Runs the picker in a modal window titled "Select a rackspace/variation"; true with
        the chosen rackspace and variation indexes (both -1 otherwise). A choice made
        announces that the global rackspace view is left. */
    static bool show (EngineContext& context, int& rackspace, int& variation);

private:
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void buttonClicked (juce::Button*) override;

    void endDialog (int result);

    EngineContext& context;
    RackSpacesTreeView pnlRackSpaces { context, true };
    juce::TextButton btnCancel { "Cancel" };
    juce::TextButton btnOk { "OK" };
    KVTextEditor teFilter { "teFilter" };
    juce::Label lblFilter { "lblFilter", "Filter" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuickRackspaceSelector)
};

/** The quick rackspace selector's dialog (QuickRackspaceSelector::show). */
bool showQuickRackspaceSelector (EngineContext& context, int& rackspace, int& variation);
