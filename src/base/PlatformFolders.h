#pragma once

#include <juce_core/juce_core.h>

/**
    Where Korvane keeps its files on Linux.

    | what                                   | folder                                                   |
    |----------------------------------------|----------------------------------------------------------|
    | options files, crash reports           | $XDG_CONFIG_HOME/Korvane (default ~/.config/Korvane)     |
    | the user's documents                   | XDG_DOCUMENTS_DIR from user-dirs.dirs (default ~/Documents) |
    | common data (extensions, templates)    | $XDG_DATA_HOME/Korvane (default ~/.local/share/Korvane)  |
    | logs                                   | $XDG_STATE_HOME/Korvane (default ~/.local/state/Korvane) |
    | the single-instance socket             | $XDG_RUNTIME_DIR when usable, else the options folder    |

    The options folder holds "Korvane.settings" for the default instance and
    "Korvane.<name>" for each named instance. The user's content lives in the "Korvane"
    folder inside the user's documents (see UserFolders). The common data folder is a
    per-user folder: nothing is ever written outside the user's home.

    XDG variables are honoured only when they hold an absolute path; HOME is read from
    the environment (falling back to the password database), so tests that point HOME
    and the XDG variables at a temporary folder never touch the real user's files.

    These functions only compute paths; none creates a folder. Any thread may call them.
*/
struct PlatformFolders
{
    /** The user's home folder. */
    static juce::File getHomeFolder();

    /** $XDG_CONFIG_HOME or ~/.config. */
    static juce::File getConfigHome();

    /** The folder of the options files: the config home + "Korvane". */
    static juce::File getOptionsFolder();

    /** The user's documents folder (XDG_DOCUMENTS_DIR, else ~/Documents). */
    static juce::File getUserDocumentsFolder();

    /** Stands for the documents folder shared by all users: $XDG_DATA_HOME or
        ~/.local/share (Korvane never writes to a system-wide folder). */
    static juce::File getCommonDocumentsFolder();

    /** The folder of the log files: $XDG_STATE_HOME/Korvane or ~/.local/state/Korvane. */
    static juce::File getLogFolder();

    /** The folder for sockets and other run-time files: $XDG_RUNTIME_DIR when it is an
        existing folder owned by the user and closed to others, else the options folder. */
    static juce::File getRuntimeFolder();

    /** The folder that contains the running executable. */
    static juce::File getExecutableFolder();
};
