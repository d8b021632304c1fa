#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/**
    Every modal alert box and question of the system goes through here.

    show() runs the box modally with the system's look-and-feel and returns the index
    of the button the user chose. Tests install a handler (ScopedHandler) that sees
    each box's title, text and buttons and answers it, so no window appears.

    A process started with the environment variable KV_DIALOG_ANSWER set to a button
    index shows no boxes at all: each one is written to standard error and to the log
    as "Dialog: <title>: <text>", and the given button is chosen. Tests that run the
    application as a child process use this to observe and answer its boxes.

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

    /** A check box under the message. */
    struct Toggle
    {
        juce::String text;
        bool state = false;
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

        bool hasTextField = false;   ///< a text editor named "text" under the message
        juce::String text;           ///< its text (the user's text afterwards)
        int maxTextLength = 0;       ///< 0 or less: no limit
        juce::String allowedCharacters; ///< empty: any character

        std::vector<Toggle> toggles; ///< check boxes, each as wide as the box and 24 high
    };

    /** Something that answers boxes instead of the user: returns the button index, and
        may change the request's text and toggle states as a user would. */
    using Handler = std::function<int (Request&)>;

    /** Shows the box and waits for the answer: the index of the chosen button, or the
        last button's index when the box is dismissed. */
    static int show (const Request& request);

    /** The same, and afterwards the request holds the text field's text and the toggle
        states as the user left them (whichever button was pressed). */
    static int showAndEdit (Request& request);

    /** Shows a box with one "OK" button. */
    static void showMessage (Icon icon, const juce::String& title, const juce::String& message);

    /** Routes every box to a handler (null: back to the screen); returns the previous one. */
    static Handler setHandler (Handler handler);

    /** Installs a handler for its lifetime, records every box (as it was shown) and
        answers with a fixed button index (or with a function of the request). */
    class ScopedHandler
    {
    public:
        explicit ScopedHandler (int answer = 0);
        explicit ScopedHandler (Handler answerer);
        ~ScopedHandler();

        /** The boxes shown so far, in order. */
        const std::vector<Request>& getRequests() const noexcept   { return requests; }

    private:
        std::vector<Request> requests;
        Handler previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedHandler)
    };
};
