/*
 * Puts the selected widgets into link groups or radio groups, or takes them out. Each dialog
 * function asks for the group, checks that the view still exists, and passes the choice to an
 * apply function that walks the selection. The apply functions report trouble as a negative
 * number, upon which a warning is posted for later. The view's owner is told of the change even
 * then, since other widgets may have been changed.
 */
#include "widgets/WidgetGroupDialogs.h"

#include "base/DialogService.h"
#include "engine/RackSpace.h"
#include "ui/IntLabelWithDialpad.h"
#include "ui/MultiFieldQueryDialog.h"
#include "ui/KVIntegerKeypadEntryDialog.h"
#include "widgets/RackView.h"
#include "widgets/VantorButton.h"
#include "widgets/VantorWidget.h"

namespace
{
/** Shows the box and answers the button chosen, or DialogService::dismissed for Escape
    and the close button (the box's only button must not answer them). */
int askOrDismiss (DialogService::Request& request)
{
    // An answer available without the screen is returned as it is, and no dialog is created.
    if (auto answer = DialogService::answerWithoutScreen (request))
        return *answer;

    MultiFieldQueryDialog dialog (request.title, request.message, MultiFieldQueryDialog::questionIcon);
    return dialog.runOnScreen (request, false);
}

/** A warning that shows once the dialog that caused it has gone. */
void warnLater (const juce::String& title, const juce::String& message)
{
    // Title and message are captured by value, because the posted call runs from the message loop
    // after this function has returned.
    juce::MessageManager::callAsync ([title, message]
    {
        DialogService::showMessage (DialogService::Icon::warning, title, message);
    });
}
} // namespace

juce::StringArray WidgetGroupDialogs::linkGroupChoices()
{
    juce::StringArray choices { "None" };

    // Gives 27 choices, "None" followed by 26 single letters; applyLinkGroup tells them apart by
    // length.
    for (char c = 'A'; c <= 'Z'; ++c)
        choices.add (juce::String::charToString (c));

    return choices;
}

int WidgetGroupDialogs::applyLinkGroup (RackView& view, const juce::String& choice)
{
    int sum = 0;

    view.forEachSelectedWidget ([&] (VantorWidget* w)
    {
        // One character is a group letter; anything else, "None" or an empty text alike, leaves
        // the group.
        if (choice.length() == 1)
            sum += w->valueState().setLinkGroup (choice);
        else
            w->valueState().leaveLinkGroup();

        return false;
    });

    return sum;
}

int WidgetGroupDialogs::applyRadioGroup (RackView& view, int group)
{
    int errors = 0;

    view.forEachSelectedWidget ([&] (VantorWidget* w)
    {
        auto* button = dynamic_cast<VantorButton*> (w);

        if (button == nullptr)
        {
            // A widget that is not a button counts as an error even when the group is being
            // cleared. With two buttons and one other widget selected and group 5 accepted by
            // both, the result is -1.
            --errors;
            return false;
        }

        if (group < 1)
            button->leaveRadioGroup();
        else if (button->setRadioGroupIndex (group) < 0)
            --errors;

        button->repaint();
        return false;
    });

    return errors;
}

void WidgetGroupDialogs::showWidgetLinksDialog (VantorWidget&, RackView& view)
{
    DialogService::Request request (DialogService::Icon::question, "Widget linking", "Select a widget link group.", { "OK" });
    DialogService::Field groups;
    groups.kind = DialogService::Field::Kind::comboBox;
    groups.items = linkGroupChoices();
    // Starts on "None", so confirming without another choice takes the selection out of its link
    // groups.
    groups.text = groups.items[0];
    request.fields.push_back (groups);

    juce::Component::SafePointer<RackView> safeView (&view);

    // Escape or the close button leave every group as it was.
    if (askOrDismiss (request) != 0 || safeView == nullptr)
        return;

    const auto* chosen = request.findField (DialogService::Field::Kind::comboBox);

    if (applyLinkGroup (*safeView, chosen != nullptr ? chosen->text : juce::String()) < 0)
        warnLater (linkErrorTitle, linkErrorMessage);

    if (auto* owner = safeView->getOwner())
        owner->changed();
}

void WidgetGroupDialogs::showRadioGroupsDialog (VantorWidget& widget, RackView& view)
{
    const auto prompt = "Enter a radio group number between " + juce::String (1) + " and " + juce::String (99)
                      + ". Enter 0 to remove the buttons from the group.";
    int group = 0;
    juce::Component::SafePointer<RackView> safeView (&view);

    // The widget is only handed to the dialog; the number entered applies to the view's selection.
    // 0 is within the range because applyRadioGroup treats anything below 1 as leaving the group.
    const bool confirmed = showIntegerKeypadDialog (&widget, "Set or clear a radio group", prompt, group,
                                                    [] (KVIntegerKeypadEntryDialog& dialog)
                                                    {
                                                        dialog.labelValue->setRange (0.0, 99.0, "-1234567890.:");
                                                    });

    if (! confirmed || safeView == nullptr)
        return;

    if (applyRadioGroup (*safeView, group) < 0)
        warnLater ("Warning", radioErrorMessage);

    if (auto* owner = safeView->getOwner())
        owner->changed();
}
