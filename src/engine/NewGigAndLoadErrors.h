#pragma once

#include <juce_core/juce_core.h>

class EngineContext;

/*
    Starting a new gig and telling the performer about a gig that did not load.

    Every path that opens a gig file (the start-up gig, a file handed over by a second
    start, recent files, dropped files, templates) passes the loader's error text to
    reportGigLoadError, which says nothing when the load went well.

    Threads: message thread.
*/

/** The error text of a gig load that the performer cancelled from its progress box. */
constexpr const char* gigLoadCancelledError = "Gigfile loading was canceled by the user";

/** Closes every plug-in editor window (letting the message loop run for 500 ms so that
    it happens at once), asks whether to save the current gig unless skipSavePrompt
    (a cancelled or failed save stops here, with the gig untouched), then has the main
    window start a new gig: from the template chooser with fromTemplate, else an empty
    one. Called inside another command's message loop, it runs once that has ended. */
void newGigFromTemplate (EngineContext& context, bool fromTemplate, bool skipSavePrompt);

/** Shows a gig load error in a warning box without waiting for it: "Loading failed"
    naming the file (when given) and the error. Nothing for an empty error or
    "User cancelled". For a load cancelled by the user the box says "File loading
    canceled"; the gig keeps what the load built before the stop. */
void reportGigLoadError (EngineContext& context, const juce::String& fileName, const juce::String& error);

/** The message reportGigLoadError shows for a failed load. */
juce::String makeGigLoadErrorMessage (const juce::String& fileName, const juce::String& error);

/** The recent gig files of option "recentVantorFiles" (at most 10, the latest first),
    full paths. */
juce::StringArray getRecentGigFiles (const EngineContext& context);
