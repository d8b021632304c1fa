/*
 * Runs each modal box by trying three sources of an answer in a fixed order: an installed handler,
 * the KV_DIALOG_ANSWER variable, then the screen. show() passes a copy of its request to
 * showAndEdit(), which turns to the presenter, or to the plain alert window, only when
 * answerWithoutScreen() yields nothing. The handler, the presenter and the silenceable warning
 * live in function statics without a lock, and the setters replace them. An answer travels as a
 * button index or as `dismissed`, which showAndEdit() finally turns into the last button.
 */
#include "base/DialogService.h"

#include <cstdlib>
#include <iostream>
#include <utility>

namespace
{
// Returning a reference lets setHandler() replace the stored function in place. The static is
// built on the first call, so it can be used during static initialisation too.
DialogService::Handler& currentHandler()
{
    static DialogService::Handler handler;
    return handler;
}

DialogService::Presenter& currentPresenter()
{
    static DialogService::Presenter presenter;
    return presenter;
}

juce::MessageBoxIconType toJuceIcon (DialogService::Icon icon)
{
    switch (icon)
    {
        case DialogService::Icon::info:     return juce::MessageBoxIconType::InfoIcon;
        case DialogService::Icon::warning:  return juce::MessageBoxIconType::WarningIcon;
        case DialogService::Icon::question: return juce::MessageBoxIconType::QuestionIcon;
        case DialogService::Icon::none:     break;
    }
    return juce::MessageBoxIconType::NoIcon;
}

// `dismissed` (-1) has to pass before the clamp, or it would become button 0. Other values are
// forced onto an existing button: with three buttons, 7 gives 2 and -5 gives 0.
int clampAnswer (int answer, const DialogService::Request& request)
{
    if (answer == DialogService::dismissed)
        return answer;

    return juce::jlimit (0, juce::jmax (0, request.buttons.size() - 1), answer);
}

/** Without the toolkit's presenter: a plain alert window with text fields and check boxes. */
int showPlainAlertWindow (DialogService::Request& request)
{
    using Kind = DialogService::Field::Kind;

    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    const bool wasNative = lookAndFeel.isUsingNativeAlertWindows();
    // The default look and feel is shared with other windows, so the flag is put back once the box
    // has closed.
    lookAndFeel.setUsingNativeAlertWindows (false);

    juce::AlertWindow box (request.title, request.message, toJuceIcon (request.icon));
    const int last = request.buttons.size() - 1;

    // The alert window does not own custom components; this array keeps the toggles alive until
    // their states have been read.
    juce::OwnedArray<juce::Component> controls;

    for (size_t i = 0; i < request.fields.size(); ++i)
    {
        auto& field = request.fields[i];
        // Named by index because labels may repeat; the loop that reads the fields back rebuilds
        // the same names.
        const auto name = "field" + juce::String ((int) i);

        if (field.kind == Kind::text || field.kind == Kind::multilineText)
        {
            box.addTextEditor (name, field.text, field.label);

            if (auto* editor = box.getTextEditor (name))
                editor->setInputRestrictions (juce::jmax (0, field.maxLength), field.allowedCharacters);
        }
        else if (field.kind == Kind::checkbox || field.kind == Kind::toggle)
        {
            auto* toggle = static_cast<juce::ToggleButton*> (controls.add (new juce::ToggleButton (field.label)));
            toggle->setToggleState (field.state, juce::dontSendNotification);
            // The alert window lays out a custom component at the size it already has, so the size
            // is set before adding it.
            toggle->setSize (juce::jmax (300, box.getWidth()), 24);
            box.addCustomComponent (toggle);
        }
        else if (field.kind == Kind::comboBox)
        {
            box.addComboBox (name, field.items, field.label);

            if (auto* combo = box.getComboBoxComponent (name))
                combo->setText (field.text, juce::dontSendNotification);
        }
    }

    // Button i returns i + 1, as the modal loop yields 0 for a box closed without a button. A
    // single button takes both Return and Escape.
    for (int i = 0; i <= last; ++i)
        box.addButton (request.buttons[i], i + 1,
                       i == 0 ? juce::KeyPress (juce::KeyPress::returnKey) : juce::KeyPress(),
                       i == last ? juce::KeyPress (juce::KeyPress::escapeKey) : juce::KeyPress());

   #if JUCE_MODAL_LOOPS_PERMITTED
    const int result = box.runModalLoop();
   #else
    const int result = 0;
   #endif

    lookAndFeel.setUsingNativeAlertWindows (wasNative);

    // Counts only the check boxes and toggles, which went into controls in field order. Both loops
    // must test the same kinds, or the index would point at the wrong control.
    int control = 0;

    // Runs whatever the result was, so edits reach the request even when the box was dismissed.
    for (size_t i = 0; i < request.fields.size(); ++i)
    {
        auto& field = request.fields[i];
        const auto name = "field" + juce::String ((int) i);

        if (field.kind == Kind::text || field.kind == Kind::multilineText)
            field.text = box.getTextEditorContents (name);
        else if (field.kind == Kind::checkbox || field.kind == Kind::toggle)
            field.state = static_cast<juce::ToggleButton*> (controls[control++])->getToggleState();
        else if (field.kind == Kind::comboBox)
            if (auto* combo = box.getComboBoxComponent (name))
                field.text = combo->getText();
    }

    return result > 0 ? result - 1 : DialogService::dismissed;
}
} // namespace

DialogService::Field DialogService::Field::makeText (const juce::String& label, const juce::String& text,
                                                     int maxLength, const juce::String& allowedCharacters)
{
    Field field;
    field.kind = Kind::text;
    field.label = label;
    field.text = text;
    field.maxLength = maxLength;
    field.allowedCharacters = allowedCharacters;
    return field;
}

namespace
{
    /** A field of a kind that holds an on/off state. */
    DialogService::Field makeStateField (DialogService::Field::Kind kind, const juce::String& label, bool state)
    {
        DialogService::Field field;
        field.kind = kind;
        field.label = label;
        field.state = state;
        return field;
    }
} // namespace

DialogService::Field DialogService::Field::makeCheckbox (const juce::String& label, bool state)
{
    return makeStateField (Kind::checkbox, label, state);
}

DialogService::Field DialogService::Field::makeToggle (const juce::String& label, bool state)
{
    return makeStateField (Kind::toggle, label, state);
}

DialogService::Field* DialogService::Request::findField (Field::Kind kind, int occurrence)
{
    // The count goes down only on fields of the wanted kind, so occurrence 1 finds the second of
    // them. The pointer refers into the vector and does not survive adding fields.
    for (auto& field : fields)
        if (field.kind == kind && occurrence-- == 0)
            return &field;

    return nullptr;
}

namespace
{
/** The answer of KV_DIALOG_ANSWER for a box: a list of answers goes to the boxes with
    more than one button in turn, its last answer repeating; a box with one button
    takes the first. */
int nextAutomaticAnswer (const char* variable, int numButtons)
{
    // Shared by all boxes of the process; boxes with one button do not advance it.
    static int questionsAnswered = 0;
    const auto answers = juce::StringArray::fromTokens (juce::String::fromUTF8 (variable), ",", {});

    if (answers.isEmpty())
        return 0;

    if (numButtons <= 1)
        return answers[0].getIntValue();

    // With "0,0,1" the first three questions get 0, 0 and 1, and the fourth stays at index 2 and
    // gets 1 again.
    return answers[juce::jmin (questionsAnswered++, answers.size() - 1)].getIntValue();
}
} // namespace

std::optional<int> DialogService::answerWithoutScreen (Request& request)
{
    // Done before any source is asked, so the handler, the presenter and showAndEdit() can all
    // rely on at least one button.
    if (request.buttons.isEmpty())
        request.buttons.add ("OK");

    if (auto& handler = currentHandler())
        return clampAnswer (handler (request), request);

    if (const char* automatic = std::getenv ("KV_DIALOG_ANSWER"))
    {
        // Line breaks in the message are written as a literal \n, so it stays on one line of
        // output.
        const auto line = "Dialog: " + request.title + ": " + request.message.replace ("\n", "\\n");
        std::cerr << line << std::endl;
        juce::Logger::writeToLog (line);
        return clampAnswer (nextAutomaticAnswer (automatic, request.buttons.size()), request);
    }

    return std::nullopt;
}

int DialogService::show (const Request& original)
{
    // The copy takes the added "OK" button and any field edits, which are dropped here.
    auto request = original;
    return showAndEdit (request);
}

int DialogService::showAndEdit (Request& request)
{
    auto answer = answerWithoutScreen (request);

    if (! answer)
    {
        // Checked only on the way to the screen; boxes answered by the handler or the variable
        // return before it.
        JUCE_ASSERT_MESSAGE_THREAD

        if (auto& presenter = currentPresenter())
            answer = clampAnswer (presenter (request), request);
        else
            answer = showPlainAlertWindow (request);
    }

    // With "Yes", "No" and "Cancel", a dismissed box returns 2, the same as pressing "Cancel".
    return *answer == dismissed ? request.buttons.size() - 1 : *answer;
}

void DialogService::showMessage (Icon icon, const juce::String& title, const juce::String& message)
{
    show ({ icon, title, message, { "OK" } });
}

namespace
{
    DialogService::SilenceableWarning& silenceableWarning()
    {
        static DialogService::SilenceableWarning warning;
        return warning;
    }
}

void DialogService::warnUnlessSilenced (const juce::String& key, const juce::String& title, const juce::String& message)
{
    // The key matters only to the installed function; the plain box shows every time.
    if (auto& warning = silenceableWarning())
        warning (key, title, message);
    else
        showMessage (Icon::warning, title, message);
}

void DialogService::setSilenceableWarning (SilenceableWarning warning)
{
    silenceableWarning() = std::move (warning);
}

DialogService::Handler DialogService::setHandler (Handler handler)
{
    return std::exchange (currentHandler(), std::move (handler));
}

DialogService::Presenter DialogService::setPresenter (Presenter presenter)
{
    return std::exchange (currentPresenter(), std::move (presenter));
}

// The fixed answer still goes through clampAnswer(), so `dismissed` can be given here as well.
DialogService::ScopedHandler::ScopedHandler (int answer)
    : ScopedHandler ([answer] (const Request&) { return answer; })
{
}

DialogService::ScopedHandler::ScopedHandler (Handler answerer)
    : RecordingHandlerScope (&DialogService::setHandler, std::move (answerer))
{
}
