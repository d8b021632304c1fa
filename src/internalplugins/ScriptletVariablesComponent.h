#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

/**
    The "User Variables" dialog's content: five rows of a name (letters only, at most
    20) and a value, filled from the first five entries of the map it edits. OK writes
    the rows back into the map (a row without a name is left out, a later row with the
    same name wins) and ends the dialog with 1; Cancel ends it with 0.

    Threads: message thread.
*/
class ScriptletVariablesComponent : public juce::Component,
                                    private juce::Button::Listener
{
public:
    static constexpr int numRows = 5;

    explicit ScriptletVariablesComponent (std::map<juce::String, juce::String>& variables);
    ~ScriptletVariablesComponent() override;

    /** Empties the map and fills it from the rows. */
    void applyRows();

    juce::TextEditor& getNameEditor (int row)      { return *names[row]; }
    juce::TextEditor& getValueEditor (int row)     { return *values[row]; }
    juce::TextButton& getOKButton() noexcept       { return okButton; }
    juce::TextButton& getCancelButton() noexcept   { return cancelButton; }

private:
    void buttonClicked (juce::Button*) override;
    void endDialog (int result);

    std::map<juce::String, juce::String>& variables;
    juce::Label nameTitle { "lableVariableName" }, valueTitle { "labelValue" };
    juce::OwnedArray<juce::TextEditor> names;
    juce::TextButton okButton { "btnOK" }, cancelButton { "btnCancel" };
    juce::OwnedArray<juce::TextEditor> values;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptletVariablesComponent)
};
