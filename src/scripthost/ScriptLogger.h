#pragma once

#include "scripthost/ScriptLogView.h"
#include "script/vm/ScriptRuntimeLog.h"

/**
    The script log window "Log": scripts, the compiler and the script run time write
    lines into it. The main window creates the one logger, owns it and deletes it at
    shut-down; it is created hidden and shown when a writer asks for it.

    While it exists it is the current logger (getCurrent) and it listens to the script
    run time's log: posted lines are added on the message thread (and the window
    shown when asked), written lines are added at once on the writer's thread and the
    window is shown. Lines written while no logger exists are dropped.

    The window remembers its position and size in "scriptLoggerWindowState".

    Threads: message thread, except addMessage (any thread).
*/
class ScriptLogger : public juce::DocumentWindow,
                     private ScriptRuntimeLog::Listener
{
public:
    ScriptLogger();
    ~ScriptLogger() override;

    /** The logger while one exists, else nullptr. Message thread. */
    static ScriptLogger* getCurrent() noexcept;

    /** Appends the text (split at line feeds) to the log. Any thread. */
    void addMessage (const juce::String& text);

    /** Removes every line, as the Clear button does. */
    void clearLog();

    ScriptLogView& getLogView() noexcept            { return *logView; }

    void moved() override;
    void resized() override;
    void closeButtonPressed() override;

    /** The option key of the window's placement. */
    static const char* const windowStateKey;

private:
    void scriptLogLinePosted (const juce::String& text, bool showWindow) override;
    void scriptLogLineWritten (const juce::String& text) override;
    void storeWindowState();

    ScriptLogView* logView = nullptr;
    std::shared_ptr<std::atomic<bool>> alive;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptLogger)
};

/** Makes the window visible, brings it to the front with keyboard focus and keeps it on
    the screen; from any other thread than the message thread the three steps are
    posted there. */
void showAndBringToFront (juce::Component* window);
