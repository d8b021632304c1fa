#include "ui/SingleNumberEntryDialog.h"

#include "ui/KVModalDialogWindow.h"
#include "ui/UIToolkitServices.h"

#include "base/DialogService.h"

SingleNumberEntryDialog::SingleNumberEntryDialog (int initialValue)
{
    btnOk = std::make_unique<juce::TextButton> ("btnOk");
    btnOk->setButtonText (TRANS ("OK"));
    btnOk->addListener (this);
    addAndMakeVisible (*btnOk);

    btnCancel = std::make_unique<juce::TextButton> ("btnCancel");
    btnCancel->setButtonText (TRANS ("Cancel"));
    btnCancel->addListener (this);
    addAndMakeVisible (*btnCancel);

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
    labelSteps->setValue (initialValue, juce::dontSendNotification);
}

SingleNumberEntryDialog::~SingleNumberEntryDialog()
{
    labelSteps->removeListener (this);
}

void SingleNumberEntryDialog::resized()
{
    btnOk->setBounds (getWidth() - 184, getHeight() - 34, 86, 24);
    btnCancel->setBounds (getWidth() - 96, getHeight() - 34, 86, 24);
}

void SingleNumberEntryDialog::editorShown (juce::Label*, juce::TextEditor& editor)
{
    editor.setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (3, "1234567890"), true);
}

bool SingleNumberEntryDialog::confirm()
{
    const auto text = labelSteps->getText();

    if (labelSteps->validator && labelSteps->validator (text, true, minimumSteps, maximumSteps))
        return true;

    labelSteps->setValue (juce::jlimit (minimumSteps, maximumSteps, text.getIntValue()), juce::dontSendNotification);
    return false;
}

void SingleNumberEntryDialog::finish (int result)
{
    if (result == 1 && ! confirm())
        return;

    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
}

bool SingleNumberEntryDialog::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (key.getKeyCode() == juce::KeyPress::returnKey && ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown()))
    {
        finish (1);
        return true;
    }

    return false;
}

void SingleNumberEntryDialog::buttonClicked (juce::Button* button)
{
    if (button == btnOk.get())
        finish (1);
    else if (button == btnCancel.get())
        finish (0);
}

bool showSingleNumberEntryDialog (juce::Component* anchor, const juce::String& title,
                                  const juce::String& prompt, int& value)
{
    if (auto& blocking = UIToolkitServices::get().isBlockingModalComponentActive; blocking && blocking())
        return false;

    SingleNumberEntryDialog dialog (value);
    dialog.labelPrompt->setText (prompt, juce::dontSendNotification);

    DialogService::Request request (DialogService::Icon::none, title, prompt, { "OK", "Cancel" });
    request.fields.push_back (DialogService::Field::makeText ("Steps", dialog.labelSteps->getText()));

    int result;

    if (auto answer = DialogService::answerWithoutScreen (request))
    {
        result = 0;

        if (*answer == 0)
        {
            // As typed inline: up to three digits, then the range check of OK.
            dialog.labelSteps->setText (request.fields[0].text.retainCharacters ("1234567890").substring (0, 3),
                                        juce::dontSendNotification);
            result = dialog.confirm() ? 1 : 0;
        }
    }
    else
    {
        result = KVModalDialogWindow::runModally (dialog, title, anchor, 0);
    }

    if (result != 1)
        return false;

    value = dialog.labelSteps->getText().getIntValue();
    return true;
}
