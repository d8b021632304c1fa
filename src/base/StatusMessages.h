#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/*
    Short notices without a dialog: texts for the main window's status message line,
    a label laid briefly over a component, and lines for the script logger window.

    A status text may start with a colour prefix, "###" and eight hexadecimal ARGB
    digits, which becomes the message's background and is not shown.
*/

/** The prefix of confirmations (dark green). */
constexpr const char* statusInfoPrefix = "###ff006000";

/** The prefix of errors (dark red). */
constexpr const char* statusErrorPrefix = "###ff600000";

/** Hands a text to the main window's status message line; with showNow it is shown at
    once, cutting short the message on display, otherwise after those before it. Any
    thread. Without a main window (no status line set) the text is dropped. */
void showStatusMessage (const juce::String& text, bool showNow);

/** A confirmation: showStatusMessage with the green prefix. Any thread. */
void showStatusInfo (const juce::String& text, bool showNow);

/** An error: showStatusMessage with the red prefix, shown at once. Any thread. */
void showStatusError (const juce::String& text);

/** Lays a label with the text over the whole parent and fades it out over fadeTimeMs
    (nothing is seen with a fade time of 0 or less or a parent that is not on screen).
    The font height is kept within 0.1 to 10000. Message thread only; other threads
    are refused. */
void showTransientLabel (const juce::String& text, juce::Component* parent,
                         juce::Colour backgroundColour, juce::Colour textColour,
                         int fadeTimeMs, float fontHeight);

/** The font height showTransientLabel uses for a requested height. */
float getTransientLabelFontHeight (float requestedHeight) noexcept;

/** Hands a line to the script logger window later, on the message thread; with
    showWindow the window is shown and brought to the front. Returns at once, from any
    thread. Lines are dropped during shut-down and while there is no logger window. */
void postScriptLogLine (const juce::String& text, bool showWindow);

/** Empties the script logger window later, on the message thread. Any thread. Posted
    lines and clears take effect in the order they were posted. */
void clearScriptLog();

/** Shows a text on the status message line (message thread): the main window's, which
    the application sets at start-up. */
using StatusLine = std::function<void (const juce::String& text, bool showNow)>;
void setStatusLine (StatusLine statusLine);

/** Adds a line to the script logger window (clear false) or empties it (clear true),
    on the message thread; the application sets it at start-up and drops what comes
    during shut-down. */
using ScriptLogSink = std::function<void (const juce::String& text, bool showWindow, bool clear)>;
void setScriptLog (ScriptLogSink scriptLog);
