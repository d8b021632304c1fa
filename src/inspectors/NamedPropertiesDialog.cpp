/*
 * Builds the controls the properties dialogs share and gathers the ways of answering them into one
 * handler. Return and Escape in the name field are passed to buttonClicked as if the matching
 * button had been clicked, so applyValues() decides about Return just as it does about a click on
 * OK. The result leaves through finish(), as the exit value of the enclosing window's modal state.
 */
#include "inspectors/NamedPropertiesDialog.h"
#include "ui/DeferredFocus.h"

NamedPropertiesDialog::NamedPropertiesDialog()
{
    edtName.setMultiLine (false);
    edtName.setReturnKeyStartsNewLine (false);
    edtName.setScrollbarsShown (true);
    edtName.setCaretVisible (true);
    edtName.setPopupMenuEnabled (true);
    edtName.setSelectAllWhenFocused (true);
    edtName.addListener (this);
    addAndMakeVisible (edtName);

    setUpLabel (lblName, juce::Justification::centredRight);
    addAndMakeVisible (lblName);

    btnApply.setName ("btnApply");
    btnCancel.setName ("btnCancel");

    for (auto* b : { &btnApply, &btnCancel })
    {
        b->addListener (this);
        addAndMakeVisible (b);
    }
}

NamedPropertiesDialog::~NamedPropertiesDialog()
{
    edtName.removeListener (this);
}

void NamedPropertiesDialog::setUpLabel (juce::Label& label, juce::Justification justification)
{
    label.setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    label.setJustificationType (justification);
    label.setEditable (false, false, false);
}

const DialogService::Field* NamedPropertiesDialog::findField (const DialogService::Request& request, const char* label)
{
    for (auto& f : request.fields)
        if (f.label == label)
            return &f;

    // The first field whose label matches exactly wins; the pointer leads into request.fields and
    // lasts no longer than that vector stays unchanged.
    return nullptr;
}

void NamedPropertiesDialog::resized()
{
    // At width 400 the name field spans 56 to 388, Cancel 216 to 296 and OK 304 to 384.
    const int w = getWidth(), h = getHeight();
    lblName.setBounds (0, 8, 56, 24);
    edtName.setBounds (56, 8, w - 68, 24);
    btnApply.setBounds (w - 96, h - 40, 80, 24);
    btnCancel.setBounds (w - 184, h - 40, 80, 24);

    // Runs with each layout, so a later resize asks for the focus again.
    DeferredFocus::grabWhenShowing (edtName);
}

void NamedPropertiesDialog::finish (int result)
{
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
}

void NamedPropertiesDialog::buttonClicked (juce::Button* button)
{
    if (button == &btnApply)
    {
        if (applyValues())
            finish (0);
    }
    else if (button == &btnCancel)
    {
        finish (1);
    }
    else
    {
        otherButtonClicked (button);
    }
}

void NamedPropertiesDialog::textEditorReturnKeyPressed (juce::TextEditor&)
{
    buttonClicked (&btnApply);
}

void NamedPropertiesDialog::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    buttonClicked (&btnCancel);
}
