#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

/**
    What the UI toolkit asks of the layers above it. The toolkit cannot include the main
    window, the OSC targets or the status line; the application installs these functions
    at start-up (and clears them at shut-down). Each one is optional: when it is empty
    the toolkit does without (no status text, no slide-in panel, no OSC target known,
    no blocking modal dialog assumed besides the toolkit's own test).

    Threads: the functions are installed and called on the message thread.
*/
struct UIToolkitServices
{
    /** The arguments of one slide-in message (a hint). */
    struct SlideInMessage
    {
        juce::String title, message;
        std::unique_ptr<juce::Drawable> icon;
        std::function<void()> next;                     ///< empty: no "Next" button
        std::function<void (bool)> switchChanged;       ///< empty: no switch
        juce::String nextButtonText, switchText;
        bool switchState = false;
    };

    /** Puts a text on the main window's status line (prefix "###" + ARGB for a colour). */
    std::function<void (const juce::String& text, bool showNow)> showStatusMessage;

    /** True while a modal dialog blocks the user interface. */
    std::function<bool()> isBlockingModalComponentActive;

    /** True when an OSC target of that name is defined. */
    std::function<bool (const juce::String& name)> oscTargetExists;

    /** The names of the defined OSC targets, in definition order, without empty names. */
    std::function<juce::StringArray()> getOscTargetNames;

    /** Shows the application's bubble with the text where the mouse went down. */
    std::function<void (const juce::String& text, const juce::MouseEvent& event)> showBubbleMessage;

    /** Shows a slide-in message in the main window (the hints). */
    std::function<void (SlideInMessage&)> showSlideInMessage;

    /** How long a slide-in message takes to slide in, in milliseconds: 1000 for the
        first hint, 300 once one was shown. The slide-in panel reads it. */
    int slideInTimeMs = 1000;

    /** The services of the process. */
    static UIToolkitServices& get();
};
