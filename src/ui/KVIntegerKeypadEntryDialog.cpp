/*
 * Asks for a whole number with a label that can be dragged, edited or filled from a keypad, below
 * a read-only prompt. showIntegerKeypadDialog keeps the dialog on the stack while it runs, offers
 * the same question as a request with one text field, and writes the caller's value only after an
 * OK.
 */
#include "ui/KVIntegerKeypadEntryDialog.h"


KVIntegerKeypadEntryDialog::KVIntegerKeypadEntryDialog (int initialValue)
{
    labelValue = std::make_unique<KVTouchKeypad::IntLabelWithDialpad> ("labelValue", "0");
    labelValue->setTooltip (TRANS ("Click or drag to change the value"));
    labelValue->setFont (juce::Font (15.0f).withTypefaceStyle ("Regular"));
    labelValue->setJustificationType (juce::Justification::centred);
    labelValue->setEditable (true, true, false);
    labelValue->setColour (juce::Label::textColourId, juce::Colour (0xff000000));
    labelValue->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    labelValue->addListener (this);
    addAndMakeVisible (*labelValue);
    labelValue->setBounds (16, 57, 48, 32);

    labelPrompt = std::make_unique<juce::TextEditor> ("labelPrompt");
    labelPrompt->setMultiLine (true, true);
    labelPrompt->setReturnKeyStartsNewLine (false);
    labelPrompt->setReadOnly (true);
    labelPrompt->setScrollbarsShown (false);
    labelPrompt->setCaretVisible (false);
    labelPrompt->setPopupMenuEnabled (false);
    labelPrompt->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    labelPrompt->setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    labelPrompt->setText (TRANS ("Prompt"), false);
    addAndMakeVisible (*labelPrompt);
    labelPrompt->setBounds (16, 5, 328, 48);

    setSize (360, 150);
    // The x position set above is replaced here: (360 - 48) / 2 puts the label at 156, and its y
    // stays 57.
    labelValue->setTopLeftPosition ((getWidth() - labelValue->getWidth()) / 2, labelValue->getY());
    labelValue->setValue (initialValue, juce::dontSendNotification);
}

KVIntegerKeypadEntryDialog::~KVIntegerKeypadEntryDialog()
{
    labelValue->removeListener (this);
}

void KVIntegerKeypadEntryDialog::resized()
{
    placeButtons (31);
}

bool showIntegerKeypadDialog (juce::Component* anchor, const juce::String& title, const juce::String& prompt,
                              int& value, std::function<void (KVIntegerKeypadEntryDialog&)> setup)
{
    if (NumberEntryDialogBase::isInterfaceBlocked())
        return false;

    KVIntegerKeypadEntryDialog dialog (value);
    dialog.labelPrompt->setText (prompt, false);
    dialog.labelValue->setValue (value, juce::sendNotificationAsync);

    // setup runs after the prompt and value are in place, so it can change them, and before the
    // request is built, so the "Value" field starts with the text that setup leaves.
    if (setup)
        setup (dialog);

    DialogService::Request request (DialogService::Icon::none, title, prompt, { "OK", "Cancel" });
    request.fields.push_back (DialogService::Field::makeText ("Value", dialog.labelValue->getText()));

    const int result = dialog.run (anchor, title, request, [&dialog] (const DialogService::Request& answered)
    {
        // An answer equal to the label's text is not entered again. A different one goes through
        // the keypad entry, so the label remains the one place the result is read from.
        if (answered.fields[0].text != dialog.labelValue->getText())
            dialog.labelValue->applyKeypadEntry (answered.fields[0].text, true);
        return true;
    });

    // Only 1 means OK; any other result leaves the caller's value as it was.
    if (result != 1)
        return false;

    // getIntValue reads the number at the start of the text, so "12 x" gives 12 and a text without
    // a leading number gives 0.
    value = dialog.labelValue->getText().getIntValue();
    return true;
}
