#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The script logger window: the lines that scripts, the script engine and the
    extensions write, one after another.

    This is the minimal form that the script editor subsystem will replace: a window
    with a list of lines kept under the list's own lock.

    Threads: addMessage from any thread; the window itself on the message thread.
*/
class ScriptLogger : public juce::DocumentWindow
{
public:
    ScriptLogger();
    ~ScriptLogger() override;

    /** Appends one line to the log list. */
    void addMessage (const juce::String& line);

    /** The log list of the window's content view. */
    class LogList
    {
    public:
        /** Removes every line. */
        void clear();

        /** Appends a line. */
        void add (const juce::String& line);

        /** A copy of the lines, oldest first. */
        juce::StringArray getLines() const;

    private:
        mutable juce::CriticalSection lock;
        juce::StringArray lines;
    };

    LogList& getLogList() noexcept   { return logList; }

    void closeButtonPressed() override   { setVisible (false); }

private:
    LogList logList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptLogger)
};

/** Makes a window visible, brings it to the front with keyboard focus and keeps it on
    the screen; posts itself to the message thread when called from another thread. */
void showAndBringToFront (juce::Component* window);
