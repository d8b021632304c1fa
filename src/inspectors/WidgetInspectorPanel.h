#pragma once

#include "inspectors/ParametersListBox.h"
#include "ui/KVTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class EngineContext;
class MIDIControlListener;
class PluginParamListener;
class RackSpace;
class RackView;
class VantorWidget;
class WidgetInspectorTabAdvanced;
class WidgetInspectorTabGeneral;
class WidgetInspectorTabMIDI;
class WidgetInspectorTabParameterControl;

/**
    The "Widget Properties" side panel of panel edit mode: the property pages of the
    widgets selected in the shown panel view (General, MIDI, Value, Advanced, switched
    by four buttons) and the "Mapping" column, which binds the selected widget to a block
    of the rackspace being edited (a combo of blocks) and to one of its parameters (the
    parameter list with its search field). "Learn Parameter" binds the widget to the next
    control moved in the block's own editor; "Open plugin" opens that editor.

    The controls that change a widget act only when exactly one widget is selected; with
    several the mapping column shows the last one's block and parameter.

    The selection is a copy of the panel view's list of selected widgets, handed over by
    setSelectedWidgets on every change of it; the view and the widgets are held weakly, so
    a view or widget that went meanwhile is simply no longer there.

    Threads: message thread only. The selection reaches the panel through
    refreshWidgetSelectionPanel, which posts to the message thread when called from
    another (a rackspace switched on a MIDI thread): nothing here waits for the message
    thread.
*/
class WidgetInspectorPanel : public juce::Component,
                             private juce::TextEditor::Listener,
                             private juce::ComboBox::Listener,
                             private juce::Button::Listener
{
public:
    explicit WidgetInspectorPanel (EngineContext& context);
    ~WidgetInspectorPanel() override;

    /** Takes a new selection of the view (null or empty: none) and refreshes. */
    void setSelectedWidgets (RackView* view, const juce::Array<VantorWidget*>* selection);

    /** Brings the pages and the mapping column up to date; propertiesChanged is true
        when the same selection is shown again after its properties changed. */
    void refreshFromSelection (bool propertiesChanged);

    /** Refills the block combo from the rackspace being edited. */
    void refreshPluginList();

    /** Stops MIDI learn when it runs, else starts it for the last selected widget. */
    void toggleMidiLearn();

    /** "Learn Parameter": begins (one widget selected) and ends. */
    void startParameterLearn();
    void stopParameterLearn();
    bool isParameterLearnActive() const noexcept   { return learnListener != nullptr; }

    /** A block reported a parameter touched in edit mode: a running learn binds the
        selected widget to the parameter of its block that moved last. */
    void applyLearnedParameter();

    /** The selected widgets that still exist (null when there are none). */
    const juce::Array<VantorWidget*>* getSelectedWidgets();

    /** The only selected widget, or null when none or several are selected. */
    VantorWidget* getSingleWidget();

    /** The global rackspace while it is selected in the main window, else the current. */
    RackSpace* getEditedRackspace() const;

    ParametersListBox& getParameterList() noexcept   { return lbParameter; }
    juce::ComboBox& getPluginCombo() noexcept         { return cbxPlugin; }
    KVTextEditor& getParameterFilter() noexcept       { return edtParameterFilter; }
    juce::TextButton& getLearnButton() noexcept       { return btnLearnParam; }
    juce::String getProcessorText() const             { return lblProcessor.getText(); }
    int getCurrentPage() const                        { return tabbedComponent.getCurrentTabIndex(); }

    WidgetInspectorTabGeneral& getGeneralPage() noexcept     { return *tabGeneral; }
    WidgetInspectorTabAdvanced& getAdvancedPage() noexcept   { return *tabAdvanced; }
    WidgetInspectorTabMIDI& getMidiPage() noexcept           { return *tabMIDI; }
    WidgetInspectorTabParameterControl& getValuePage() noexcept   { return *tabParameterControl; }

    /** Selects a page as its button does: 0 General, 1 MIDI, 2 Value, 3 Advanced. */
    void showPage (int page);

    void paint (juce::Graphics&) override;
    void resized() override;

    EngineContext& getContext() const noexcept   { return context; }

    /** The MIDI control listener of the context, which learns for the widgets (null
        when the context has none). */
    MIDIControlListener* getMidiControlListener() const noexcept;

private:
    EngineContext& context;

    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    /** Shows the block's processor name and the learn button and search field, when
        the rackspace being edited has that block with a processor. */
    void showMappedBlock (juce::uint32 nodeId);

    void endParameterLearn();

    /** Records the undo step of a binding edit of the widget about to be made. */
    static void recordBindingUndo (VantorWidget&);

    /** Typing a caption is one undo step per widget until the field is left, the
        selection changes or the history moves under it: the widget typed for (0: none)
        and the number of undo steps after its step was recorded. */
    int captionEditWidgetId = 0;
    int captionEditUndoCount = -1;

    juce::Component::SafePointer<RackView> rackView;
    juce::Array<juce::Component::SafePointer<VantorWidget>> selection;
    juce::Array<VantorWidget*> liveSelection;

    std::unique_ptr<PluginParamListener> learnListener;
    juce::Component::SafePointer<VantorWidget> learnWidget;

    juce::Label lblProperties { "lblProperties", "Widget Properties" };
    juce::Label lblMapping { "lblMapping", "Mapping" };
    juce::Label lblPlugin { "label", "Plugin" };
    juce::TextButton btnOpenPlugin { "Open plugin" };
    juce::ComboBox cbxPlugin { "cbxPlugin" };

    /** Set when the mouse opens the Plugin box's list: the block then chosen hands the
        keyboard to the parameter search, so typing right after the choice searches. */
    struct PluginBoxMouse : public juce::MouseListener
    {
        void mouseDown (const juce::MouseEvent&) override   { opened = true; }
        bool opened = false;
    };
    PluginBoxMouse pluginBoxMouse;
    juce::Label lblParameter { "label", "Parameter" };
    juce::Label lblProcessor { "lblProcessor", {} };
    ParametersListBox lbParameter { context };
    KVTextEditor edtParameterFilter { "edtParameterFilter" };
    juce::TextButton btnLearnParam { "Learn Parameter" };
    juce::TextButton btnGeneral { "General" };
    juce::TextButton btnMIDI { "MIDI" };
    juce::TextButton btnParameterTab { "Value" };
    juce::TextButton btnAdvanced { "Advanced" };
    juce::TabbedComponent tabbedComponent { juce::TabbedButtonBar::TabsAtTop };
    WidgetInspectorTabGeneral* tabGeneral = nullptr;     // owned by the tabs
    WidgetInspectorTabMIDI* tabMIDI = nullptr;           // owned by the tabs
    WidgetInspectorTabParameterControl* tabParameterControl = nullptr;   // owned by the tabs
    WidgetInspectorTabAdvanced* tabAdvanced = nullptr;   // owned by the tabs

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WidgetInspectorPanel)
};
