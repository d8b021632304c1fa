#pragma once

#include <juce_core/juce_core.h>

class RackView;
class VantorWidget;

/**
    The two dialogs of the edit menu's "Operations" entry: "Widget links..." puts the
    selected widgets into a link group "A" to "Z" or takes them out ("None"), and
    "Radio groups..." puts the selected buttons into a radio group 1 to 99 or takes them
    out (0). Refusals are added up and reported once, after every widget was tried;
    nothing is rolled back.

    Threads: message thread.
*/
class WidgetGroupDialogs
{
public:
    /** The dialog's choices: "None", then "A" to "Z". */
    static juce::StringArray linkGroupChoices();

    /** Asks for the link group of the view's selected widgets (anchored at the widget). */
    static void showWidgetLinksDialog (VantorWidget& widget, RackView& view);

    /** Asks for the radio group of the view's selected buttons (anchored at the widget). */
    static void showRadioGroupsDialog (VantorWidget& widget, RackView& view);

    /** The choice applied: a one-letter group joins it, anything else ("None") leaves the
        group. Returns the sum of the refusals (negative when any widget refused). */
    static int applyLinkGroup (RackView& view, const juce::String& choice);

    /** The number applied: below 1 the buttons leave their radio groups, otherwise they
        join group n. Returns minus the number of widgets that are no buttons or refused. */
    static int applyRadioGroup (RackView& view, int group);

    static constexpr const char* linkErrorTitle = "Widget link errors";
    static constexpr const char* linkErrorMessage = "Some widgets could not be added to the selected group.";
    static constexpr const char* radioErrorMessage =
        "Non-button widgets and/or widgets that are in a linked widget group were not added to the radio group";
};
