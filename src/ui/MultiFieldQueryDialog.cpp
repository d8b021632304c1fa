/*
 * Asks the user for several values in one alert window. runModal turns the caller's entries into a
 * DialogService::Request, gets an answer either without a screen or from runOnScreen, and turns
 * the edited request back into result strings. runOnScreen knows nothing of entries: it builds
 * controls from the request's fields and writes their values back into them, so
 * installAsDialogPresenter can use it for requests from elsewhere. Answers are positions in
 * request.buttons, with 0 meaning OK in runModal.
 */
#include "ui/MultiFieldQueryDialog.h"

#include "ui/KVDialogButtonField.h"
#include "ui/KVDialogCheckboxField.h"
#include "ui/KVDialogComboBox.h"
#include "ui/KVDialogTextEditField.h"
#include "ui/KVDialogToggleField.h"
#include "ui/MaxAllowedLinesInputFilter.h"

#include "base/AppProperties.h"

using Field = DialogService::Field;

namespace
{
juce::MessageBoxIconType toJuceIcon (int iconType)
{
    switch (iconType)
    {
        case MultiFieldQueryDialog::questionIcon: return juce::MessageBoxIconType::QuestionIcon;
        case MultiFieldQueryDialog::warningIcon:  return juce::MessageBoxIconType::WarningIcon;
        case MultiFieldQueryDialog::infoIcon:     return juce::MessageBoxIconType::InfoIcon;
        default:                                  return juce::MessageBoxIconType::NoIcon;
    }
}

DialogService::Icon toServiceIcon (int iconType)
{
    switch (iconType)
    {
        case MultiFieldQueryDialog::questionIcon: return DialogService::Icon::question;
        case MultiFieldQueryDialog::warningIcon:  return DialogService::Icon::warning;
        case MultiFieldQueryDialog::infoIcon:     return DialogService::Icon::info;
        default:                                  return DialogService::Icon::none;
    }
}

int toIconType (DialogService::Icon icon)
{
    switch (icon)
    {
        case DialogService::Icon::question: return MultiFieldQueryDialog::questionIcon;
        case DialogService::Icon::warning:  return MultiFieldQueryDialog::warningIcon;
        case DialogService::Icon::info:     return MultiFieldQueryDialog::infoIcon;
        case DialogService::Icon::none:     break;
    }
    return MultiFieldQueryDialog::noIcon;
}

// A button yields an empty string rather than no result, so positions in the results still match
// the fields.
juce::String resultOf (const Field& field)
{
    switch (field.kind)
    {
        case Field::Kind::text:
        case Field::Kind::multilineText:
        case Field::Kind::comboBox:      return field.text;
        case Field::Kind::checkbox:
        case Field::Kind::toggle:        return field.state ? "T" : "F";
        case Field::Kind::button:        break;
    }
    return {};
}
} // namespace

// The texts and the icon number are kept beside the base class's copies because makeRequest builds
// its request from them.
MultiFieldQueryDialog::MultiFieldQueryDialog (const juce::String& title, const juce::String& message, int icon)
    : juce::AlertWindow (title, message, toJuceIcon (icon)), iconType (icon), titleText (title), messageText (message)
{
    setUsingNativeTitleBar (true);
}

MultiFieldQueryDialog::~MultiFieldQueryDialog() = default;

DialogService::Request MultiFieldQueryDialog::makeRequest (const std::vector<ModifiableDialogEntry*>& entries,
                                                           int focusIndex) const
{
    DialogService::Request request;
    request.icon = toServiceIcon (iconType);
    request.title = titleText;
    request.message = messageText;

    const bool hippy = getAppProperties().getHippyMode();
    request.buttons.add (hippy ? "I'm good!" : "OK");

    // A question can be refused; with another icon OK is the sole button. OK is added first, which
    // makes it answer 0.
    if (iconType == questionIcon)
        request.buttons.add (hippy ? "Forget it" : "Cancel");

    for (auto* entry : entries)
    {
        Field field;
        field.label = entry->label;

        if (auto* text = dynamic_cast<TextField*> (entry))
        {
            field.kind = Field::Kind::text;
            field.text = text->initialText;
            field.maxLength = text->maxLength;
            field.allowedCharacters = text->allowedCharacters;
            field.hint = text->hintText;
        }
        else if (auto* multi = dynamic_cast<MultilineTextField*> (entry))
        {
            field.kind = Field::Kind::multilineText;
            field.text = multi->lines.joinIntoString ("\n");
            field.visibleLines = multi->visibleLineCount;
            field.maxLines = multi->maximumLineCount;
        }
        else if (auto* check = dynamic_cast<CheckboxField*> (entry))
        {
            field.kind = Field::Kind::checkbox;
            field.state = check->initialState;
        }
        else if (auto* toggle = dynamic_cast<ToggleField*> (entry))
        {
            field.kind = Field::Kind::toggle;
            // A toggle without a variable to point at starts switched off.
            field.state = toggle->value != nullptr && *toggle->value;
        }
        else if (auto* button = dynamic_cast<TextButtonField*> (entry))
        {
            field.kind = Field::Kind::button;
            field.text = button->caption;
            field.onClick = button->callback;
        }
        else if (auto* combo = dynamic_cast<ComboBoxField*> (entry))
        {
            field.kind = Field::Kind::comboBox;
            field.items = combo->items;
            // For an empty list StringArray gives an empty string here, not an invalid access.
            field.text = combo->items[0];
        }
        else
        {
            // An entry of another kind gets no field; runModal skips the same entries when it
            // matches fields to entries.
            continue;
        }

        // focusIndex counts entries, while focusField counts fields. If entry 0 was skipped, a
        // focusIndex of 1 becomes focusField 0. The test comes before push_back, while size() is
        // still the position this field will get.
        if (entry->index == focusIndex)
            request.focusField = (int) request.fields.size();

        request.fields.push_back (std::move (field));
    }

    return request;
}

// Takes ownership of the entries, which must not be null and are deleted before it returns,
// whatever the answer. The results stay empty unless the answer is OK.
bool MultiFieldQueryDialog::runModal (std::vector<ModifiableDialogEntry*> entries, juce::StringArray& results, int focusIndex)
{
    results.clear();

    // makeRequest compares these numbers with focusIndex, so they are set before it runs.
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i]->index = (int) i;

    auto request = makeRequest (entries, focusIndex);

    int answer;

    // When an answer comes back here, no window is opened and the value is used as a button
    // position, just like that of runOnScreen.
    if (auto automatic = DialogService::answerWithoutScreen (request))
        answer = *automatic;
    else
        answer = runOnScreen (request, true);

    const bool ok = answer == 0;

    if (ok)
    {
        size_t fieldIndex = 0;

        for (auto* entry : entries)
        {
            // This has to list the same kinds as makeRequest, or fieldIndex would drift. For a
            // text, an unknown entry and a toggle, the request has two fields, and the toggle
            // reads field 1.
            const bool known = dynamic_cast<TextField*> (entry) || dynamic_cast<MultilineTextField*> (entry)
                            || dynamic_cast<CheckboxField*> (entry) || dynamic_cast<ToggleField*> (entry)
                            || dynamic_cast<TextButtonField*> (entry) || dynamic_cast<ComboBoxField*> (entry);

            if (! known || fieldIndex >= request.fields.size())
                continue;

            const auto& field = request.fields[fieldIndex++];
            results.add (resultOf (field));

            // A toggle also writes its state to the caller's variable, while a checkbox reports
            // through the results alone. After a refusal the variable keeps its old value.
            if (auto* toggle = dynamic_cast<ToggleField*> (entry); toggle != nullptr && toggle->value != nullptr)
                *toggle->value = field.state;
        }
    }

    // The entries are needed until here, because the loop above still reads their types and toggle
    // pointers.
    for (auto* entry : entries)
        delete entry;

    return ok;
}

// Shows the request, waits for a button and returns its position, or dismissed. The field values
// are updated in place.
int MultiFieldQueryDialog::runOnScreen (DialogService::Request& request, bool okCancelOrder)
{
    JUCE_ASSERT_MESSAGE_THREAD

    juce::OwnedArray<juce::Component> controls;
    // AlertWindow does not delete custom components, so this array owns them and frees them when
    // the function returns.
    auto own = [&controls] (auto* component) { controls.add (component); return component; };
    // These functions hold references into request.fields, so that vector must not grow or shrink
    // until they have run.
    std::vector<std::function<void()>> readBack;
    juce::Component* focusTarget = nullptr;

    for (size_t i = 0; i < request.fields.size(); ++i)
    {
        auto& field = request.fields[i];
        juce::Component* control = nullptr;

        switch (field.kind)
        {
            case Field::Kind::text:
            {
                // The caption is a custom component of its own, added ahead of its editor, so a
                // text field puts two components into the window.
                auto* caption = own (new juce::Label ({}, field.label));
                caption->setSize (100, 24);
                addCustomComponent (caption);

                auto* edit = own (new KVDialogTextEditField());
                // Lets Return and Escape pass on to the window, where they press the buttons.
                edit->editor.setEscapeAndReturnKeysConsumed (false);
                edit->editor.setText (field.text, false);
                // A maximum length of 0 means no limit, and negative values are treated the same
                // way.
                edit->editor.setInputRestrictions (juce::jmax (0, field.maxLength), field.allowedCharacters);
                edit->editor.hintText = field.hint;
                readBack.push_back ([&field, edit] { field.text = edit->editor.getText(); });
                control = edit;
                break;
            }

            case Field::Kind::multilineText:
            {
                auto* edit = own (new KVDialogTextEditField());
                auto& editor = edit->editor;
                editor.setMultiLine (true, true);
                editor.setText (field.text, false);
                // In this editor Return adds a line instead of pressing the first button.
                editor.setReturnKeyStartsNewLine (true);
                editor.setReadOnly (false);
                editor.setScrollbarsShown (true);
                editor.setCaretVisible (true);
                editor.setPopupMenuEnabled (false);
                // Counts 24 pixels per line: 4 visible lines give 96, and 0 or fewer still give
                // 24. The size is set before the control is added, because the window lays itself
                // out from it.
                const int height = 24 * juce::jmax (1, field.visibleLines);
                editor.setSize (editor.getWidth(), height);
                edit->setSize (edit->getWidth(), height);
                // The true hands the filter over to the editor, which deletes it.
                editor.setInputFilter (new MaxAllowedLinesInputFilter (field.maxLines), true);
                readBack.push_back ([&field, edit] { field.text = edit->editor.getText(); });
                control = edit;
                break;
            }

            case Field::Kind::checkbox:
            {
                auto* check = own (new KVDialogCheckboxField());
                check->checkbox.setButtonText (field.label);
                check->checkbox.setToggleState (field.state, juce::dontSendNotification);
                readBack.push_back ([&field, check] { field.state = check->checkbox.getToggleState(); });
                control = check;
                break;
            }

            case Field::Kind::toggle:
            {
                auto* toggle = own (new KVDialogToggleField());
                toggle->title.setText (field.label, juce::dontSendNotification);
                toggle->toggle.setToggleState (field.state, juce::dontSendNotification);
                readBack.push_back ([&field, toggle] { field.state = toggle->toggle.getToggleState(); });
                control = toggle;
                break;
            }

            case Field::Kind::button:
            {
                auto* button = own (new KVDialogButtonField());
                button->button.setButtonText (field.text);
                // A button has a callback but no value to read back.
                button->callback = field.onClick;
                control = button;
                break;
            }

            case Field::Kind::comboBox:
            {
                auto* combo = own (new KVDialogComboBox());
                // Item ids start at 1 because a ComboBox uses 0 for no selection.
                combo->comboBox.addItemList (field.items, 1);

                // indexOf gives -1 for a text that is not in the list, which then selects the
                // first item.
                if (field.items.size() > 0)
                    combo->comboBox.setSelectedItemIndex (juce::jmax (0, field.items.indexOf (field.text)),
                                                          juce::dontSendNotification);

                readBack.push_back ([&field, combo] { field.text = combo->comboBox.getText(); });
                control = combo;
                break;
            }
        }

        addCustomComponent (control);

        if ((int) i == request.focusField)
            focusTarget = control;
    }

    const int last = request.buttons.size() - 1;

    // Return codes are one above the position, because 0 is left for a window closed without a
    // button. With OK and Cancel, OK gives 1 and takes Return, Cancel gives 2 and takes Escape. A
    // single button gets no Escape key here.
    auto addButtonAt = [this, &request, last] (int i)
    {
        addButton (request.buttons[i], i + 1,
                   i == 0 ? juce::KeyPress (juce::KeyPress::returnKey) : juce::KeyPress(),
                   i == last && last > 0 ? juce::KeyPress (juce::KeyPress::escapeKey) : juce::KeyPress());
    };

    // The flag changes the order in which buttons are added, not their codes or keys, so the
    // answer means the same either way.
    if (okCancelOrder)
        for (int i = last; i >= 0; --i)
            addButtonAt (i);
    else
        for (int i = 0; i <= last; ++i)
            addButtonAt (i);

    // Without a chosen field the focus goes to the first button of the request, found by its text
    // among the window's children.
    if (focusTarget == nullptr)
        for (auto* child : getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == request.buttons[0])
                focusTarget = button;

    // Focus can be taken once the window is showing, so the request is queued and runs inside the
    // modal loop below. The safe pointer covers a control that is gone by then.
    juce::MessageManager::callAsync ([target = juce::Component::SafePointer<juce::Component> (focusTarget)]
    {
        if (target != nullptr)
        {
            if (auto* edit = dynamic_cast<KVDialogTextEditField*> (target.getComponent()))
                edit->editor.grabKeyboardFocus();
            else if (target->getWantsKeyboardFocus())
                target->grabKeyboardFocus();
            else if (auto* first = target->getChildComponent (0))
                first->grabKeyboardFocus();
        }
    });

   #if JUCE_MODAL_LOOPS_PERMITTED
    const int result = runModalLoop();
   #else
    const int result = 0;
   #endif

    // Runs for a refusal too, while the controls still exist; it is runModal that ignores the
    // fields when the answer is not OK.
    for (auto& read : readBack)
        read();

    // The window can outlive this call, so it must let go of the controls before their array
    // deletes them. Index 0 is removed repeatedly because the rest move down.
    while (getNumCustomComponents() > 0)
        removeCustomComponent (0);

    // Undoes the shift by one: 1 becomes position 0, 2 becomes 1, and 0 becomes dismissed.
    return result > 0 ? result - 1 : DialogService::dismissed;
}

void MultiFieldQueryDialog::installAsDialogPresenter()
{
    DialogService::setPresenter ([] (DialogService::Request& request)
    {
        // A new window serves each request and lives until its answer is returned; its buttons are
        // added in the request's own order.
        MultiFieldQueryDialog dialog (request.title, request.message, toIconType (request.icon));
        return dialog.runOnScreen (request, false);
    });
}
