/*
 * Edits a map of user variables through fixed rows of text fields. The constructor copies entries
 * into the rows, and typing changes only the fields; the map is touched when OK runs applyRows.
 * The map is held by reference, so it must outlive the component.
 */
#include "internalplugins/ScriptletVariablesComponent.h"

namespace
{
    void setUpTitle (juce::Label& label, const juce::String& text, juce::Rectangle<int> bounds)
    {
        label.setText (TRANS (text), juce::dontSendNotification);
        label.setFont (juce::Font (15.0f, juce::Font::plain));
        label.setJustificationType (juce::Justification::centredLeft);
        label.setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
        label.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
        label.setBounds (bounds);
    }

    // Returns an unowned editor; the caller hands it straight to an OwnedArray, which deletes it.
    juce::TextEditor* makeEditor (const juce::String& name)
    {
        auto* editor = new juce::TextEditor (name);
        editor->setMultiLine (false, false);
        editor->setReturnKeyStartsNewLine (false);
        editor->setReadOnly (false);
        editor->setScrollbarsShown (false);
        editor->setCaretVisible (true);
        editor->setPopupMenuEnabled (false);
        return editor;
    }
}

ScriptletVariablesComponent::ScriptletVariablesComponent (std::map<juce::String, juce::String>& v)
    : variables (v)
{
    setUpTitle (nameTitle, "Variable Name", { 16, 8, 148, 20 });
    setUpTitle (valueTitle, "Value", { 168, 8, 88, 20 });
    addAndMakeVisible (nameTitle);
    addAndMakeVisible (valueTitle);

    // A std::map iterates in key order, so the rows open sorted by name. Rows beyond the last
    // entry stay blank.
    auto entry = variables.begin();

    for (int k = 0; k < numRows; ++k)
    {
        // Rows start at 48, 80, 112, 144 and 176; the last one ends at 200, above the buttons at
        // 216.
        const auto y = 48 + 32 * k;
        auto* name = names.add (makeEditor ("teVariableName" + juce::String (k + 1)));
        // The final true gives the editor ownership of the filter.
        name->setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (20, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"), true);
        name->setBounds (16, y, 112, 24);
        addAndMakeVisible (name);

        auto* value = values.add (makeEditor ("teValue" + juce::String (k + 1)));
        value->setBounds (160, y, 200, 24);
        addAndMakeVisible (value);

        if (entry != variables.end())
        {
            name->setText (entry->first, false);
            value->setText (entry->second, false);
            ++entry;
        }
    }

    cancelButton.setButtonText (TRANS ("Cancel"));
    cancelButton.setBounds (176, 216, 88, 24);
    okButton.setButtonText (TRANS ("OK"));
    okButton.setBounds (272, 216, 88, 24);

    for (auto* button : { &cancelButton, &okButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    setSize (380, 260);
}

ScriptletVariablesComponent::~ScriptletVariablesComponent() = default;

void ScriptletVariablesComponent::applyRows()
{
    // Clearing first is what removes a variable whose name was blanked or changed in its row.
    variables.clear();

    for (int k = 0; k < numRows; ++k)
    {
        // Names are trimmed, so one made only of spaces counts as blank. Values are stored exactly
        // as typed.
        const auto name = names[k]->getText().trim();

        if (name.isNotEmpty())
            variables[name] = values[k]->getText();
    }
}

void ScriptletVariablesComponent::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        // The map is filled before the dialog ends, so whoever receives result 1 finds the new
        // values in it.
        applyRows();
        endDialog (1);
    }
    else if (button == &cancelButton)
    {
        endDialog (0);
    }
}

void ScriptletVariablesComponent::endDialog (int result)
{
    // Outside a DialogWindow there is nothing to close, but OK has still written the rows.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
}
