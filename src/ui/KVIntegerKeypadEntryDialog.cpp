#include "ui/KVIntegerKeypadEntryDialog.h"

#include "ui/KVModalDialogWindow.h"
#include "ui/UIToolkitServices.h"

#include "base/DialogService.h"

KVIntegerKeypadEntryDialog::KVIntegerKeypadEntryDialog (int initialValue)
{
    btnOk = std::make_unique<juce::TextButton> ("btnOk");
    btnOk->setButtonText (TRANS ("OK"));
    btnOk->addListener (this);
    addAndMakeVisible (*btnOk);

    btnCancel = std::make_unique<juce::TextButton> ("btnCancel");
    btnCancel->setButtonText (TRANS ("Cancel"));
    btnCancel->addListener (this);
    addAndMakeVisible (*btnCancel);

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
    labelValue->setTopLeftPosition ((getWidth() - labelValue->getWidth()) / 2, labelValue->getY());
    labelValue->setValue (initialValue, juce::dontSendNotification);
}

KVIntegerKeypadEntryDialog::~KVIntegerKeypadEntryDialog()
{
    labelValue->removeListener (this);
}

void KVIntegerKeypadEntryDialog::resized()
{
    btnOk->setBounds (getWidth() - 184, getHeight() - 31, 86, 24);
    btnCancel->setBounds (getWidth() - 96, getHeight() - 31, 86, 24);
}

void KVIntegerKeypadEntryDialog::finish (int result)
{
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
}

bool KVIntegerKeypadEntryDialog::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (key.getKeyCode() == juce::KeyPress::returnKey && ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown()))
    {
        finish (1);
        return true;
    }

    return false;
}

void KVIntegerKeypadEntryDialog::buttonClicked (juce::Button* button)
{
    if (button == btnOk.get())
        finish (1);
    else if (button == btnCancel.get())
        finish (0);
}

bool showIntegerKeypadDialog (juce::Component* anchor, const juce::String& title, const juce::String& prompt,
                              int& value, std::function<void (KVIntegerKeypadEntryDialog&)> setup)
{
    if (auto& blocking = UIToolkitServices::get().isBlockingModalComponentActive; blocking && blocking())
        return false;

    KVIntegerKeypadEntryDialog dialog (value);
    dialog.labelPrompt->setText (prompt, false);
    dialog.labelValue->setValue (value, juce::sendNotificationAsync);

    if (setup)
        setup (dialog);

    DialogService::Request request (DialogService::Icon::none, title, prompt, { "OK", "Cancel" });
    request.fields.push_back (DialogService::Field::makeText ("Value", dialog.labelValue->getText()));

    int result;

    if (auto answer = DialogService::answerWithoutScreen (request))
    {
        result = *answer == 0 ? 1 : 0;

        if (result == 1 && request.fields[0].text != dialog.labelValue->getText())
            dialog.labelValue->applyKeypadEntry (request.fields[0].text, true);
    }
    else
    {
        result = KVModalDialogWindow::runModally (dialog, title, anchor, 0);
    }

    if (result != 1)
        return false;

    value = dialog.labelValue->getText().getIntValue();
    return true;
}
