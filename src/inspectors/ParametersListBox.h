#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class EngineContext;
class VantorWidget;

/**
    The list of the parameters of the block a widget is bound to: first the two pseudo
    parameters every block has ("Bypass Plugin", "Open/Close Plugin Editor"), then the
    block's own parameters. A filter of words narrows the rows to those containing every
    word (any case, any order). A row the user selects binds the widget to that
    parameter; the list's own updates of its rows and selection never do.

    Rows: index 0 is the bypass (0x40000000), 1 the editor (0x40000001), 2 + i the
    block's parameter i. With "showParameterNumbers" each text starts with its number
    (-2, -1, then i) and " - ".

    The list listens to at most one processor, that of the widget it shows, and
    refreshes when the processor reports a change (moved to the message thread).

    Threads: message thread, except audioProcessorChanged (any thread).
*/
class ParametersListBox : public juce::ListBox,
                          private juce::ListBoxModel,
                          private juce::AudioProcessorListener
{
public:
    explicit ParametersListBox (EngineContext& context);
    ~ParametersListBox() override;

    /** Shows the widget's block (null: none). */
    void setWidget (VantorWidget* widget);
    VantorWidget* getWidget() const noexcept;

    /** The shown widget is about to go: the list forgets it. */
    void widgetBeingDeleted (VantorWidget* widget);

    /** The search text as typed (kept across widgets). */
    void setFilter (const juce::String& text);
    const juce::String& getFilter() const noexcept   { return filterText; }

    /** Selects the row of the widget's parameter (none when it is filtered out). */
    void selectCurrentParameterRow();

    /** Rebuilds the row texts from the processor. */
    void loadParameterNames (juce::AudioProcessor* processor);

    int getNumVisibleRows() const noexcept   { return visibleRows.size(); }

    /** The text of visible row v (empty beyond the rows). */
    juce::String getVisibleRowText (int visibleRow) const;

    /** The parameter number of a row index of the unfiltered list, and back. */
    static int parameterForRowIndex (int rowIndex);
    static int rowIndexForParameter (int parameterNumber);

    /** The processor of the widget's block, null when there is none. */
    static juce::AudioProcessor* findBlockProcessor (const VantorWidget* widget);

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

private:
    EngineContext& context;
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void updateRows();

    juce::Component::SafePointer<VantorWidget> widget;
    juce::AudioProcessor* listenedTo = nullptr;
    juce::StringArray rowTexts;
    juce::Array<int> visibleRows;
    juce::String filterText;
    bool updatingSelection = false;
    bool contentUpdated = false;

    juce::WeakReference<ParametersListBox>::Master masterReference;
    friend class juce::WeakReference<ParametersListBox>;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParametersListBox)
};
