/*
 * Asks for a number of steps and keeps the answer within the permitted range. The free function
 * builds the dialog on its stack, passes run a request that carries the label's text as a field,
 * and writes to the caller's number only after a result of 1. The label's text is the shared
 * state: inline edits, the answered request and the range check all work on it, and the final
 * number is read from it.
 */
#include "ui/SingleNumberEntryDialog.h"


SingleNumberEntryDialog::SingleNumberEntryDialog (int initialValue)
{
    labelSteps = std::make_unique<KVTouchKeypad::IntLabelWithDialpad> ("labelSteps", "0");
    labelSteps->setFont (juce::Font (15.0f).withTypefaceStyle ("Regular"));
    labelSteps->setJustificationType (juce::Justification::centred);
    labelSteps->setEditable (true, true, false);
    labelSteps->setColour (juce::Label::textColourId, juce::Colour (0xff000000));
    labelSteps->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    labelSteps->addListener (this);
    labelSteps->setRange (minimumSteps, maximumSteps, "-1234567890.:");
    addAndMakeVisible (*labelSteps);
    labelSteps->setBounds (153, 12, 48, 32);

    labelPrompt = std::make_unique<juce::Label> ("labelPrompt", TRANS ("Prompt"));
    labelPrompt->setFont (juce::Font (15.0f).withTypefaceStyle ("Regular"));
    labelPrompt->setJustificationType (juce::Justification::centredLeft);
    labelPrompt->setEditable (false, false, false);
    labelPrompt->setColour (juce::Label::textColourId, juce::Colour (0xff000000));
    labelPrompt->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    addAndMakeVisible (*labelPrompt);
    labelPrompt->setBounds (40, 16, 104, 24);

    setSize (360, 100);
    // Set without a notification, so the initial value does not reach the listener registered
    // above as if the user had entered it.
    labelSteps->setValue (initialValue, juce::dontSendNotification);
}

SingleNumberEntryDialog::~SingleNumberEntryDialog()
{
    // Undoes the constructor's addListener while the label still exists, since members are
    // destroyed only after this body.
    labelSteps->removeListener (this);
}

void SingleNumberEntryDialog::resized()
{
    placeButtons (34);
}

void SingleNumberEntryDialog::editorShown (juce::Label*, juce::TextEditor& editor)
{
    // Three digits are enough for 128 but also let 0, 1 and 129 to 999 through, so the range is
    // left to confirm. The editor takes ownership of the filter.
    editor.setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (3, "1234567890"), true);
}

bool SingleNumberEntryDialog::confirm()
{
    const auto text = labelSteps->getText();

    if (labelSteps->validator && labelSteps->validator (text, true, minimumSteps, maximumSteps))
        return true;

    // An entry of 500 becomes 128, 1 becomes 2, and an empty text, read as 0, also becomes 2. The
    // result is still false, so that the user sees the changed number before confirming it.
    labelSteps->setValue (juce::jlimit (minimumSteps, maximumSteps, text.getIntValue()), juce::dontSendNotification);
    return false;
}

bool showSingleNumberEntryDialog (juce::Component* anchor, const juce::String& title,
                                  const juce::String& prompt, int& value)
{
    if (NumberEntryDialogBase::isInterfaceBlocked())
        return false;

    SingleNumberEntryDialog dialog (value);
    dialog.labelPrompt->setText (prompt, juce::dontSendNotification);

    DialogService::Request request (DialogService::Icon::none, title, prompt, { "OK", "Cancel" });
    request.fields.push_back (DialogService::Field::makeText ("Steps", dialog.labelSteps->getText()));

    const int result = dialog.run (anchor, title, request, [&dialog] (const DialogService::Request& answered)
    {
        // As typed inline: up to three digits, then the range check of OK.
        dialog.labelSteps->setText (answered.fields[0].text.retainCharacters ("1234567890").substring (0, 3),
                                    juce::dontSendNotification);
        // An answer of "64 steps" arrives here as 64. The lambda may hold the dialog by reference
        // because the dialog outlives the run call.
        return dialog.confirm();
    });

    if (result != 1)
        return false;

    value = dialog.labelSteps->getText().getIntValue();
    return true;
}
