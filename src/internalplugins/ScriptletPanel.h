#pragma once

#include "ui/KVButton.h"
#include "ui/KVColoredCheckbox.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ScriptletProcessor;
class VantorSlider;
class VantorLabel;

/**
    What the Scriptlet block's editor shows: a row of a label and a slider per script
    parameter, the script's display message, and buttons that open the script editor,
    show the info message and edit the user variables, with the switch that blocks the
    MIDI no callback takes.

    The rows follow the parameters' values by looking at them 25 times a second (a
    change on the audio thread posts nothing).

    Threads: message thread.
*/
class ScriptletPanel : public juce::Component,
                       private juce::Button::Listener,
                       private juce::Timer
{
public:
    static constexpr int rowHeight = 28;
    static constexpr int rowGap = 4;

    /** One parameter: its name and value text on a label, its value on a slider. */
    class ScriptPanelParameterEntry : public juce::Component
    {
    public:
        ScriptPanelParameterEntry (ScriptletProcessor& block, int index);
        ~ScriptPanelParameterEntry() override;

        void setValue (float value);
        void resized() override;
        void paint (juce::Graphics&) override;

        const juce::String name;
        const int index;
        ScriptletProcessor& block;
        std::unique_ptr<VantorSlider> slider;
        std::unique_ptr<VantorLabel> label;

        static constexpr int labelWidth = 150;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptPanelParameterEntry)
    };

    explicit ScriptletPanel (ScriptletProcessor& block);
    ~ScriptletPanel() override;

    /** Deletes the rows and makes one per parameter of the block. */
    void rebuildParameterRows();

    /** Shows the value on row index; nothing for another index. */
    void setRowValue (int index, float value);

    void setDisplayMessage (const juce::String& text);

    /** Edits a copy of the user variables in the "User Variables" dialog; OK stores
        them and compiles the script again. */
    void openUserVariablesDialog();

    /** The info box with the block's info message. */
    void showInfo();

    int getNumRows() const noexcept                     { return rows.size(); }
    ScriptPanelParameterEntry* getRow (int i) const     { return rows[i]; }
    juce::Component& getRowContent() noexcept           { return rowContent; }

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    void buttonClicked (juce::Button*) override;
    void timerCallback() override;

    ScriptletProcessor& block;
    juce::Component rowContent;
    juce::OwnedArray<ScriptPanelParameterEntry> rows;
    juce::Viewport viewport { "viewParams" };
    juce::Label messageLabel { "lblMessage" };
    KVButton editScriptButton { "btnEditScript" };
    KVButton infoButton { "btnInfo" };
    KVColoredCheckbox blockUnhandledSwitch { "toggleBlockUnhandled" };
    KVButton userVariablesButton { "btnUserVariables" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptletPanel)
};
