#pragma once

#include "base/DialogService.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>

/**
    The system's generic modal question box: an alert window (title, message, icon)
    with any number of typed input fields, one per entry the caller describes. It
    returns whether OK was pressed and one text result per entry.

    Usage: build the dialog on the stack, create the entries with new, call runModal once
    (it deletes the entries), then read the results and any ToggleField bools.

    Buttons: a question (icon 1) has "Cancel" ("Forget it" with the option "hippyMode")
    left of "OK" ("I'm good!"); other icons have only OK. Return presses OK, Escape
    always cancels.

    Every box goes through DialogService: a test handler, or KV_DIALOG_ANSWER in a child
    process, answers it without showing anything, seeing the entries as the request's
    fields (button 0 is OK, 1 Cancel; DialogService::dismissed is Escape). Shown on
    screen, the same request is filled in by the user. The toolkit also shows every
    other DialogService box through this class (installAsDialogPresenter).

    Threads: message thread.
*/
class MultiFieldQueryDialog : public juce::AlertWindow
{
public:
    /** The icon codes of juce::AlertWindow. */
    enum IconType { noIcon = 0, questionIcon = 1, warningIcon = 2, infoIcon = 3 };

    MultiFieldQueryDialog (const juce::String& title, const juce::String& message, int iconType);
    ~MultiFieldQueryDialog() override;

    //==============================================================================
    /** The base of the entry kinds. */
    class ModifiableDialogEntry
    {
    public:
        explicit ModifiableDialogEntry (const juce::String& entryLabel) : label (entryLabel) {}
        virtual ~ModifiableDialogEntry() = default;

        juce::String label;
        int index = -1;                             ///< set by runModal
        juce::Component* control = nullptr;         ///< made by runModal, not owned
    };

    /** A one-line text field with a caption before it (at most maxLength characters,
        3 unless changed, from allowedCharacters). Result: the text. */
    class TextField : public ModifiableDialogEntry
    {
    public:
        TextField (const juce::String& entryLabel, const juce::String& initial,
                   const juce::String& allowed, const juce::String& hint)
            : ModifiableDialogEntry (entryLabel), initialText (initial), maxLength (3),
              allowedCharacters (allowed), hintText (hint) {}

        juce::String initialText;
        int maxLength;
        juce::String allowedCharacters;
        juce::String hintText;
    };

    /** A text of several lines (no caption). Result: the lines joined with "\n". */
    class MultilineTextField : public ModifiableDialogEntry
    {
    public:
        using ModifiableDialogEntry::ModifiableDialogEntry;

        juce::StringArray lines;
        int visibleLineCount = 4;
        int maximumLineCount = 128;
    };

    /** A check box captioned with the label. Result: "T" or "F". */
    class CheckboxField : public ModifiableDialogEntry
    {
    public:
        using ModifiableDialogEntry::ModifiableDialogEntry;

        bool initialState = false;
    };

    /** A switch with the label beside it, showing and (on OK) setting the caller's bool.
        Result: "T" or "F". */
    class ToggleField : public ModifiableDialogEntry
    {
    public:
        ToggleField (const juce::String& entryLabel, bool* state) : ModifiableDialogEntry (entryLabel), value (state) {}

        bool* value;
    };

    /** A button that runs the callback (no caption). Result: "". */
    class TextButtonField : public ModifiableDialogEntry
    {
    public:
        using ModifiableDialogEntry::ModifiableDialogEntry;

        std::function<void()> callback;
        juce::String caption;
    };

    /** A drop-down list, the first item selected. Result: the selected text. */
    class ComboBoxField : public ModifiableDialogEntry
    {
    public:
        using ModifiableDialogEntry::ModifiableDialogEntry;

        juce::StringArray items;
    };

    //==============================================================================
    /** Asks the question; true when closed with OK. The entries (owned by the call, in
        display order) are deleted before it returns. results gets one text per entry on
        OK and stays empty otherwise. focusIndex names the entry that gets the keyboard
        focus (OK when none matches). */
    bool runModal (std::vector<ModifiableDialogEntry*> entries, juce::StringArray& results, int focusIndex);

    /** Shows a DialogService request on screen with this window and lets the user fill
        it in: returns the index of the button pressed, or DialogService::dismissed.
        With okCancelOrder the last button stands leftmost (Cancel left of OK). */
    int runOnScreen (DialogService::Request& request, bool okCancelOrder);

    /** Makes DialogService show its boxes through this class. */
    static void installAsDialogPresenter();

    int getIconType() const noexcept    { return iconType; }

private:
    DialogService::Request makeRequest (const std::vector<ModifiableDialogEntry*>& entries, int focusIndex) const;

    const int iconType;
    const juce::String titleText, messageText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiFieldQueryDialog)
};
