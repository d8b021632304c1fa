/*
 * Sends the two buttons and the Return key through finish(), which asks confirm() before an OK and
 * then ends the modal state of the enclosing window. run() lets DialogService answer the request
 * first and opens the window only when no answer comes back.
 */
#include "ui/NumberEntryDialogBase.h"

#include "ui/KVModalDialogWindow.h"
#include "ui/UIToolkitServices.h"

NumberEntryDialogBase::NumberEntryDialogBase()
{
    btnOk = std::make_unique<juce::TextButton> ("btnOk");
    btnOk->setButtonText (TRANS ("OK"));
    btnOk->addListener (this);
    addAndMakeVisible (*btnOk);

    btnCancel = std::make_unique<juce::TextButton> ("btnCancel");
    btnCancel->setButtonText (TRANS ("Cancel"));
    btnCancel->addListener (this);
    addAndMakeVisible (*btnCancel);
}

NumberEntryDialogBase::~NumberEntryDialogBase() = default;

void NumberEntryDialogBase::placeButtons (int distanceFromBottom)
{
    // At a width of 300, OK spans 116 to 202 and Cancel 204 to 290, leaving a gap of 2 and a right
    // margin of 10.
    btnOk->setBounds (getWidth() - 184, getHeight() - distanceFromBottom, 86, 24);
    btnCancel->setBounds (getWidth() - 96, getHeight() - distanceFromBottom, 86, 24);
}

void NumberEntryDialogBase::finish (int result)
{
    // A refused OK leaves the dialog open; Cancel is not checked.
    if (result == 1 && ! confirm())
        return;

    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
}

bool NumberEntryDialogBase::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (key.getKeyCode() == juce::KeyPress::returnKey && ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown()))
    {
        finish (1);
        return true;
    }

    return false;
}

void NumberEntryDialogBase::buttonClicked (juce::Button* button)
{
    if (button == btnOk.get())
        finish (1);
    else if (button == btnCancel.get())
        finish (0);
}

bool NumberEntryDialogBase::isInterfaceBlocked()
{
    auto& blocking = UIToolkitServices::get().isBlockingModalComponentActive;
    // The hook may be unset, which counts as not blocked.
    return blocking && blocking();
}

int NumberEntryDialogBase::run (juce::Component* anchor, const juce::String& title, DialogService::Request& request,
                                const std::function<bool (const DialogService::Request&)>& applyAnswer)
{
    // Button 0 is OK; applyAnswer runs only for it and can still turn the result into 0.
    if (auto answer = DialogService::answerWithoutScreen (request))
        return *answer == 0 && applyAnswer (request) ? 1 : 0;

    return KVModalDialogWindow::runModally (*this, title, anchor, 0);
}
