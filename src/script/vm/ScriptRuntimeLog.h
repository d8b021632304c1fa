#pragma once

#include <juce_core/juce_core.h>

/*
    Where the script run time sends what it reports: lines for the script log window
    (posted, or written at once as the gig document's writer does), entries for the
    script error log file, and text for the process's standard output.

    Error log entries are appended to "KVScriptErrors.log" in the user's documents
    folder. The script log window connects as a listener; tests listen to see exactly
    what a run reported. Without listeners, log lines are dropped (as they are when no
    log window exists); standard output text and error log entries are still written.

    Any thread may report; listeners are called on the reporting thread and must not
    block.
*/
class ScriptRuntimeLog
{
public:
    /** Receives the run time's reports. */
    struct Listener
    {
        virtual ~Listener() = default;

        /** A line for the script log window (postScriptLogLine); showWindow asks
            for the window to be brought to the front. */
        virtual void scriptLogLinePosted (const juce::String& text, bool showWindow)        { juce::ignoreUnused (text, showWindow); }

        /** A line written to the script log window at once, which is then shown
            (the gig document's writeToScriptLog). */
        virtual void scriptLogLineWritten (const juce::String& text)                        { juce::ignoreUnused (text); }

        /** An entry for the script error log file. */
        virtual void scriptErrorLogAppended (const juce::String& text)                      { juce::ignoreUnused (text); }

        /** Text written to standard output. */
        virtual void standardOutputWritten (const juce::String& text)                       { juce::ignoreUnused (text); }
    };

    static void addListener (Listener*);
    static void removeListener (Listener*);

    /** A line for the script log window, posted to the message thread by the window's
        listener. */
    static void postScriptLogLine (const juce::String& text, bool showWindow);

    /** A line appended to the script log window at once, showing the window. */
    static void writeToScriptLog (const juce::String& text);

    /** Appends an entry to the script error log file. */
    static void appendScriptErrorLog (const juce::String& text);

    /** Writes text to standard output as it is (no line end added). */
    static void writeToStandardOutput (const juce::String& text);
};
