#pragma once

#include "mainwindow/MainWindowCommands.h"
#include "mainwindow/MainWindowMenus.h"

#include <functional>
#include <vector>

/**
    Where the subsystems that own a main-window command's target plug its action in.

    Every command of the main window is listed, named, keyed and enabled from the
    start (MainWindowCommands); the main window performs the ones whose targets it
    owns itself (gig files, views, full screen, instances, windows it holds). Every
    other command runs the action registered here under its identifier, and does
    nothing while none is registered. Wiring a command is one line in the subsystem
    that owns the target, made when that subsystem starts up:

    @code
    MainWindowCommandTargets::set (MainWindowCommands::newRackspace, [] { ... });
    @endcode

    The actions run on the message thread after the main window's pre-steps and
    gating (no command while a blocking modal box is open, a gig loads, plug-ins are
    scanned or another command runs).

    Commands that wait for their subsystem, by subsystem:
    - rackspaces and variations (new, delete, properties, duplicate, sort, program
      change numbering, show/hide the global rackspace): the rackspace list;
    - setlists, songs and song parts, the song script editor, lyrics and chords;
    - copy, paste, duplicate, select all and the zoom commands: the wiring view and
      the panel editing;
    - the plug-in manager, insert plug-in, close plug-in windows, latency tool;
    - the rig manager, MIDI assignments, plugins in use, quick jump, hints, about;
    - the script editors and script files;
    - the options pages and options export and import;
    - rackspace import and export; extension reloading.

    Threads: message thread.
*/
class MainWindowCommandTargets
{
public:
    using Action = std::function<void()>;

    /** Registers the action of a command (an empty action removes it). */
    static void set (int commandID, Action action);

    /** True when the command has an action. */
    static bool has (int commandID);

    /** Runs the command's action; false when it has none. */
    static bool run (int commandID);

    /** Targets that are not commands but menu entries of the main window. */
    enum Special : int
    {
        aboutBox = -1   ///< Help > "About Korvane..."
    };

    //==============================================================================
    /** What a subsystem adds to the state words the command rules read (songs and
        song parts, script editors). */
    using StateWordsSource = std::function<void (MainWindowCommands::StateWords&)>;

    /** Adds a source of state words (kept until clear()). */
    static void addStateWordsSource (StateWordsSource source);

    /** Lets every source fill in its words. */
    static void fillStateWords (MainWindowCommands::StateWords& words);

    /** The extensions' menu entries (the Extensions menu shows only when there are any). */
    using MenuItemsSource = std::function<std::vector<MainWindowMenus::ActionItem>()>;
    static void setExtensionMenuItemsSource (MenuItemsSource source);
    static std::vector<MainWindowMenus::ActionItem> getExtensionMenuItems();

    /** What opening the recent script file at a position does (the script editor). */
    using RecentScriptAction = std::function<void (int position)>;
    static void setRecentScriptAction (RecentScriptAction action);
    static void runRecentScript (int position);

    /** Removes every action and source (tests). */
    static void clear();
};
