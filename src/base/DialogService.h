#pragma once

#include "base/RecordingHandlerScope.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

/**
    Every modal alert box and question of the system goes through here.

    A box is a Request: icon, title, message, buttons and any number of typed fields
    (text, multi-line text, check box, switch, button, drop-down list). show() runs it
    modally and returns the index of the button the user chose; showAndEdit() also hands
    back the fields as the user left them.

    Tests install a handler (ScopedHandler) that sees each box with its fields, may edit
    the fields as a user would, and answers with a button index, or with `dismissed` for
    a box closed with Escape or its close button. No window appears.

    A process started with the environment variable KV_DIALOG_ANSWER set to a button
    index shows no boxes at all: each one is written to standard error and to the log
    as "Dialog: <title>: <text>", and the given button is chosen with the fields left
    as they were. A list of indices ("0,0,1") answers the boxes with more than one
    button in turn, its last index answering all later ones. Tests that run the application as a child process use this to observe
    and answer its boxes.

    On screen, boxes are shown by the presenter that the UI toolkit installs (the
    multi-field query dialog); a process without one gets a plain alert window. Dialogs
    of their own (number entry, visible pins ...) describe themselves as a request and
    ask answerWithoutScreen() first, so the same handler and variable answer them too.

    Threads: message thread only (boxes are modal).
*/
class DialogService
{
public:
    /** The icon of a box. */
    enum class Icon
    {
        none,
        info,
        warning,
        question
    };

    /** The answer of a box closed without a button (Escape, the close button). */
    static constexpr int dismissed = -1;

    /** One input field of a box, stacked under the message in the order given. */
    struct Field
    {
        enum class Kind
        {
            text,           ///< one line: label, text, maxLength, allowedCharacters, hint
            multilineText,  ///< text of several lines ("\n"), visibleLines high, maxLines per insertion
            checkbox,       ///< a check box captioned with the label: state
            toggle,         ///< a switch with the label beside it: state
            button,         ///< a button captioned with text that runs onClick
            comboBox        ///< a drop-down list of items; text is the item chosen
        };

        Kind kind = Kind::text;
        juce::String label;
        juce::String text;                  ///< the text (the caption of a button)
        bool state = false;
        int maxLength = 0;                  ///< 0 or less: no limit
        juce::String allowedCharacters;     ///< empty: any character
        juce::String hint;                  ///< faint text while the field is empty
        int visibleLines = 1;
        int maxLines = 0;
        juce::StringArray items;
        std::function<void()> onClick;

        static Field makeText (const juce::String& label, const juce::String& text,
                               int maxLength = 0, const juce::String& allowedCharacters = {});
        static Field makeCheckbox (const juce::String& label, bool state);
        static Field makeToggle (const juce::String& label, bool state);
    };

    /** One box to show. */
    struct Request
    {
        Request() = default;
        Request (Icon i, const juce::String& t, const juce::String& m, const juce::StringArray& b)
            : icon (i), title (t), message (m), buttons (b) {}

        Icon icon = Icon::none;
        juce::String title;
        juce::String message;
        juce::StringArray buttons;   ///< at least one; the first answers Return, the last Escape
        std::vector<Field> fields;
        int focusField = -1;         ///< the field with the keyboard focus (-1: the first button)

        /** The first field of that kind, or null. */
        Field* findField (Field::Kind kind, int occurrence = 0);
    };

    /** Something that answers boxes instead of the user: returns the button index or
        `dismissed`, and may change the request's fields as a user would. */
    using Handler = std::function<int (Request&)>;

    /** Shows a request on screen and returns the button index or `dismissed`. */
    using Presenter = std::function<int (Request&)>;

    /** Shows the box and waits for the answer: the index of the chosen button, or the
        last button's index when the box is dismissed. */
    static int show (const Request& request);

    /** The same, and afterwards the request holds the fields as the user left them
        (whichever button was pressed). */
    static int showAndEdit (Request& request);

    /** Shows a box with one "OK" button. */
    static void showMessage (Icon icon, const juce::String& title, const juce::String& message);

    /** The answer of the installed handler or of KV_DIALOG_ANSWER (the button index or
        `dismissed`); nothing when the box is for the user to answer on screen. */
    static std::optional<int> answerWithoutScreen (Request& request);

    /** Routes every box to a handler (null: back to the screen); returns the previous one. */
    static Handler setHandler (Handler handler);

    /** Installs the on-screen presenter (null: plain alert windows); returns the previous one. */
    static Presenter setPresenter (Presenter presenter);

    /** A warning the performer may silence for good. The UI toolkit's "don't show
        again" warning answers it once the layers are wired; until then it is a plain
        warning box. key names the warning among the silenced ones. */
    static void warnUnlessSilenced (const juce::String& key, const juce::String& title, const juce::String& message);

    /** What shows the silenceable warnings (null: plain warning boxes). */
    using SilenceableWarning = std::function<void (const juce::String& key, const juce::String& title, const juce::String& message)>;
    static void setSilenceableWarning (SilenceableWarning warning);

    /** Installs a handler for its lifetime, records every box (as it was shown) and
        answers with a fixed button index (or with a function of the request). */
    class ScopedHandler : public RecordingHandlerScope<Request, Handler>
    {
    public:
        explicit ScopedHandler (int answer = 0);
        explicit ScopedHandler (Handler answerer);
    };
};
