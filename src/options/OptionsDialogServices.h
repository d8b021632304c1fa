#pragma once

#include <functional>

/**
    What the options window asks of the application above it. The application installs
    these at start-up and clears them at shut-down; each may be empty (tests, or before
    the main window exists), and the window then does without.

    Threads: message thread.
*/
struct OptionsDialogServices
{
    /** True while the main window shows the global rackspace. Empty: false. */
    std::function<bool()> isGlobalRackspaceSelected;

    /** Runs the "OSC Target List" dialog over the application's OSC targets. Empty: the
        OSC page offers no target editing. */
    std::function<void()> manageOSCTargets;

    /** The services of the process. */
    static OptionsDialogServices& get();
};
