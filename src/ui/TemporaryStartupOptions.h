#pragma once

#include "ui/MultiFieldQueryDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Five decisions of a start-up, taken from the options and, when the performer holds
    Shift as the main window begins its start-up work, changed for this start only in
    the dialog "Temporary Startup Options". The dialog never changes the options file
    (apart from the "Don't show this again" choices of its two warnings).

    The main window's start-up creates the record, calls choose() and then acts on it
    (scripting and system actions switched off for the run, the scan, the extensions,
    the last gig). The record lives as long as the main window.

    Threads: message thread.
*/
class TemporaryStartupOptions
{
public:
    TemporaryStartupOptions() = default;

    /** The dialog while it is open, null otherwise. */
    std::unique_ptr<MultiFieldQueryDialog> dialog;

    bool loadLastGig = true;            ///< open the last gig at start-up
    bool runScripts = true;             ///< compile and run scripts automatically
    bool loadExternalLibraries = true;  ///< load the extension libraries
    bool scanForNewPlugins = true;      ///< scan for new or updated plug-ins
    bool disableSystemActions = false;  ///< system actions do nothing for this run

    /** Fills the record from the options and, when Shift is held (read from the real
        modifier state), runs the dialog; returns when it is closed. */
    static void choose (TemporaryStartupOptions& record);

    /** The same with the Shift state given. */
    static void choose (TemporaryStartupOptions& record, bool shiftHeld);

    /** The dialog's title. */
    static constexpr const char* dialogTitle = "Temporary Startup Options";

private:
    void fillFromOptions();
    void runDialog();

    JUCE_DECLARE_NON_COPYABLE (TemporaryStartupOptions)
};
