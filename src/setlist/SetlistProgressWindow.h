#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The progress window of a long setlist command (exports, imports, synchronising
    program changes): a window made by the look-and-feel with the title, a line of text
    that names the item at work and a progress bar from 0 to 1, no buttons and no icon,
    kept on top and shown at once; it goes when the object goes.

    After each step the message loop runs for the time asked, so that the window
    repaints; callers hold no setlist lock while they step. A process without a display
    shows no window but keeps the count (and still lets the message loop run).

    Threads: message thread.
*/
class SetlistProgressWindow
{
public:
    /** onScreen false: the window is made but never put on the desktop (pictures). */
    explicit SetlistProgressWindow (const juce::String& title, bool onScreen = true);
    ~SetlistProgressWindow();

    /** Shows the text, moves the bar on by the step and runs the message loop for that
        many milliseconds. */
    void advance (const juce::String& itemText, double step, int messageLoopMilliseconds);

    double getProgress() const noexcept                 { return progress; }
    const juce::String& getText() const noexcept        { return text; }
    juce::AlertWindow* getWindow() const noexcept       { return window.get(); }

private:
    double progress = 0.0;
    juce::String text;
    std::unique_ptr<juce::AlertWindow> window;

    JUCE_DECLARE_NON_COPYABLE (SetlistProgressWindow)
};
