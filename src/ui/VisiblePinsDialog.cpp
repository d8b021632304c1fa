/*
 * Builds the pin dialog, keeps its two numbers in range and, while the switch is on, equal, and
 * runs it for askVisiblePins. The label texts are the only store of the numbers: buttons and
 * typing change them, labelTextChanged corrects and mirrors them, and the getters parse them at
 * the end. A change made with a notification passes through that correction, while a silent one
 * has to leave both labels consistent by itself. The caller's integers are written only after a
 * confirmed result.
 */
#include "ui/VisiblePinsDialog.h"

#include "ui/KVModalDialogWindow.h"
#include "ui/UIToolkitServices.h"

#include "base/AppProperties.h"
#include "base/DialogService.h"

namespace
{
// Both texts serve the window and the DialogService request, so changing one here changes what an
// answer given without a screen is matched against.
const char* const windowTitle = "Maximum visible pins for this block";
const char* const sameValuesText = "Use same values for inputs and outputs";

// The label is returned without a parent, so the caller must add it and keep it alive. The text is
// used as given; callers translate it first, whereas makeButton below translates its own.
std::unique_ptr<juce::Label> makeLabel (const juce::String& name, const juce::String& text, float fontHeight,
                                        juce::Justification justification, juce::Rectangle<int> bounds)
{
    auto label = std::make_unique<juce::Label> (name, text);
    label->setFont (juce::Font (fontHeight).withTypefaceStyle ("Regular"));
    label->setJustificationType (justification);
    label->setEditable (false, false, false);
    label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    label->setBounds (bounds);
    return label;
}
} // namespace

// Reads the two references for the starting values and keeps neither of them; askVisiblePins does
// the writing back.
VisiblePinsDialog::VisiblePinsDialog (int& maxInputPins, int& maxOutputPins)
{
    // Registers the dialog as listener of each button it makes; buttonClicked then tells them
    // apart by pointer, so the result must be stored in the matching member.
    auto makeButton = [this] (const juce::String& name, const juce::String& text, juce::Rectangle<int> bounds, int edges)
    {
        auto button = std::make_unique<juce::TextButton> (name);
        button->setButtonText (TRANS (text));
        button->setConnectedEdges (edges);
        button->addListener (this);
        addAndMakeVisible (*button);
        button->setBounds (bounds);
        return button;
    };

    // Makes an editable number whose text changes arrive in labelTextChanged.
    auto makePins = [this] (const juce::String& name, int value, juce::Rectangle<int> bounds)
    {
        auto label = std::make_unique<KVTouchKeypad::IntLabelWithDialpad> (name, juce::String (value));
        label->setFont (juce::Font (48.0f).withTypefaceStyle ("Regular"));
        label->setJustificationType (juce::Justification::centred);
        label->setEditable (true, true, false);
        label->setRange (minimumPins, maximumPins, "-1234567890.:");
        label->setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
        label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
        label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
        label->addListener (this);
        addAndMakeVisible (*label);
        label->setBounds (bounds);
        return label;
    };

    // Empty bounds will do here, since resized places these two from the dialog's size.
    btnOk = makeButton ("btnOk", "OK", {}, 0);
    btnCancel = makeButton ("btnCancel", "Cancel", {}, 0);

    lblInputPins = makePins ("lblInputPins", maxInputPins, { 24, 72, 112, 56 });
    // Minus spans x 24 to 80 and plus starts at 80, so the connected edges meet and the pair looks
    // like one control.
    btnInputMinus = makeButton ("btnInputMinus", "-", { 24, 132, 56, 32 }, juce::Button::ConnectedOnRight);
    btnInputPlus = makeButton ("btnInputPlus", "+", { 80, 132, 56, 32 }, juce::Button::ConnectedOnLeft);
    lblInputCaption = makeLabel ("mlbl2", TRANS ("INPUT PINS"), 15.0f, juce::Justification::centred, { 16, 164, 128, 24 });
    addAndMakeVisible (*lblInputCaption);

    lblOutputPins = makePins ("lblOutputPins", maxOutputPins, { 224, 72, 112, 56 });
    btnOutputMinus = makeButton ("btnOutputMinus", "-", { 224, 132, 56, 32 }, juce::Button::ConnectedOnRight);
    btnOutputPlus = makeButton ("btnOutputPlus", "+", { 280, 132, 56, 32 }, juce::Button::ConnectedOnLeft);
    lblOutputCaption = makeLabel ("mlbl2", TRANS ("OUTPUT PINS"), 15.0f, juce::Justification::centred, { 216, 164, 128, 24 });
    addAndMakeVisible (*lblOutputCaption);

    btnReset = makeButton ("btnReset", "Reset", { 152, 132, 56, 32 }, 0);
    btnReset->setTooltip (TRANS ("Reset to default value"));

    tglUseSameNumbers = std::make_unique<KVToggleSwitch> ("tglUseSameNumbers");
    tglUseSameNumbers->setButtonText ({});
    // Starting values of 8 and 8 turn the switch on, 8 and 16 leave it off. It is set silently and
    // before the listener is added, so opening the dialog copies nothing.
    tglUseSameNumbers->setToggleState (maxInputPins == maxOutputPins, juce::dontSendNotification);
    tglUseSameNumbers->addListener (this);
    addAndMakeVisible (*tglUseSameNumbers);
    tglUseSameNumbers->setBounds (264, 204, 48, 24);

    lblSameCaption = makeLabel ("mlbl2", TRANS (sameValuesText), 15.0f, juce::Justification::centredLeft, { 0, 204, 260, 24 });
    addAndMakeVisible (*lblSameCaption);

    lblGlobalNumber = makeLabel ("lblGlobalNumber",
                                 "GLOBAL MAXIMUM SETTING: " + juce::String (getAppProperties().getMaxChannelsDisplay()),
                                 18.0f, juce::Justification::centred, { 0, 8, 360, 24 });
    lblGlobalNumber->setColour (juce::Label::backgroundColourId, juce::Colour (0x24ffffff));
    addAndMakeVisible (*lblGlobalNumber);

    lblOverride = makeLabel ("new label", TRANS ("OVERRIDE FOR THIS BLOCK"), 15.0f, juce::Justification::centred, { 8, 44, 344, 24 });
    addAndMakeVisible (*lblOverride);

    // Has to stay last: it triggers resized, which dereferences btnOk, btnCancel and
    // lblGlobalNumber.
    setSize (360, 280);
}

VisiblePinsDialog::~VisiblePinsDialog()
{
    lblInputPins->removeListener (this);
    lblOutputPins->removeListener (this);
}

void VisiblePinsDialog::resized()
{
    btnOk->setBounds (getWidth() - 184, getHeight() - 32, 86, 24);
    btnCancel->setBounds (getWidth() - 96, getHeight() - 32, 86, 24);
    lblGlobalNumber->setBounds (0, 8, getWidth(), 24);
}

// The result travels through the enclosing dialog window's modal state; with no such window above
// the dialog, the call does nothing.
void VisiblePinsDialog::finish (int result)
{
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
}

bool VisiblePinsDialog::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Only a plain Return confirms. Any other key, Escape included, is reported as unhandled so
    // that it can travel on to the parent components.
    if (key.getKeyCode() == juce::KeyPress::returnKey && ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown()))
    {
        finish (confirmResult);
        return true;
    }

    return false;
}

// Moves a number by one and stops at the limits: 3 goes down to 2 and 2 stays, 255 goes up to 256
// and 256 stays. The notification is what makes labelTextChanged copy the new number to the other
// label while the switch is on.
void VisiblePinsDialog::step (juce::Label& label, int direction)
{
    const int value = label.getText().getIntValue();

    if (direction < 0 && value >= minimumPins + 1)
        label.setText (juce::String (value - 1), juce::sendNotification);
    else if (direction > 0 && value < maximumPins)
        label.setText (juce::String (value + 1), juce::sendNotification);
}

void VisiblePinsDialog::buttonClicked (juce::Button* button)
{
    if (button == btnOk.get())
        finish (confirmResult);
    else if (button == btnCancel.get())
        finish (cancelResult);
    else if (button == btnInputMinus.get())
        step (*lblInputPins, -1);
    else if (button == btnInputPlus.get())
        step (*lblInputPins, 1);
    else if (button == btnOutputMinus.get())
        step (*lblOutputPins, -1);
    else if (button == btnOutputPlus.get())
        step (*lblOutputPins, 1);
    else if (button == btnReset.get())
    {
        // Silent updates bypass labelTextChanged, so both labels are written here, and the switch
        // is turned on to agree with the two equal numbers.
        lblInputPins->setText (juce::String (maximumPins), juce::dontSendNotification);
        lblOutputPins->setText (juce::String (maximumPins), juce::dontSendNotification);
        tglUseSameNumbers->setToggleState (true, juce::dontSendNotification);
    }
    else if (button == tglUseSameNumbers.get())
    {
        // Turning the switch on makes the output number win: inputs 8 and outputs 32 become 32 and
        // 32. Turning it off changes neither.
        if (tglUseSameNumbers->getToggleState())
            lblInputPins->setText (lblOutputPins->getText(), juce::dontSendNotification);
    }
}

void VisiblePinsDialog::labelTextChanged (juce::Label* label)
{
    // Text that does not start with a number parses as 0, so "abc" ends up as 2.
    const int value = label->getText().getIntValue();

    if (value < minimumPins)
        label->setText (juce::String (minimumPins), juce::dontSendNotification);
    else if (value > maximumPins)
        label->setText (juce::String (maximumPins), juce::dontSendNotification);

    // Mirroring follows the correction, so 300 typed for the inputs gives 256 in both labels. The
    // copy is silent, which keeps this handler from running again for the other label.
    if (tglUseSameNumbers->getToggleState())
    {
        auto* other = label == lblInputPins.get() ? lblOutputPins.get() : lblInputPins.get();
        other->setText (label->getText(), juce::dontSendNotification);
    }
}

void askVisiblePins (int& maxInputPins, int& maxOutputPins)
{
    // An unset hook counts as nothing blocking. Returning here leaves both of the caller's numbers
    // as they were.
    if (auto& blocking = UIToolkitServices::get().isBlockingModalComponentActive; blocking && blocking())
        return;

    // Built even if it is never shown, because its controls supply the request's starting values
    // and process the answer's edits. It lives on this stack frame so that its labels can still be
    // read after the modal loop ends.
    VisiblePinsDialog dialog (maxInputPins, maxOutputPins);

    DialogService::Request request (DialogService::Icon::none, windowTitle, {}, { "OK", "Cancel" });
    // The order of these fields matters: the answer is read back by index, 0 for inputs, 1 for
    // outputs and 2 for the switch.
    request.fields.push_back (DialogService::Field::makeText ("INPUT PINS", dialog.lblInputPins->getText()));
    request.fields.push_back (DialogService::Field::makeText ("OUTPUT PINS", dialog.lblOutputPins->getText()));
    request.fields.push_back (DialogService::Field::makeToggle (sameValuesText, dialog.tglUseSameNumbers->getToggleState()));

    int result;

    if (auto answer = DialogService::answerWithoutScreen (request))
    {
        // Answer 0 stands for "OK", the first button in the request; every other answer cancels.
        result = *answer == 0 ? VisiblePinsDialog::confirmResult : VisiblePinsDialog::cancelResult;

        // The answer's edits as a user would make them: the switch, then the numbers.
        if (request.fields[2].state != dialog.tglUseSameNumbers->getToggleState())
            dialog.tglUseSameNumbers->setToggleState (request.fields[2].state, juce::sendNotification);

        // Notifying sends each changed text through labelTextChanged, so an answer of "300" is
        // corrected to 256 just as typed input is.
        for (auto [field, label] : { std::pair { 0, dialog.lblInputPins.get() }, std::pair { 1, dialog.lblOutputPins.get() } })
            if (request.fields[(size_t) field].text != label->getText())
                label->setText (request.fields[(size_t) field].text, juce::sendNotification);
    }
    else
    {
        result = KVModalDialogWindow::runModally (dialog, windowTitle, nullptr, VisiblePinsDialog::cancelResult);
    }

    if (result == VisiblePinsDialog::confirmResult)
    {
        maxInputPins = dialog.getInputPins();
        maxOutputPins = dialog.getOutputPins();
    }
}
