#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/**
    The main window's menus, built fresh each time one opens.

    Almost every entry is a command of MainWindowCommands (its name, key press and
    enabled state come from the command manager). The others carry an identifier of
    their own range, which MainWindow::menuItemSelected handles:

    | identifiers | entries |
    |---|---|
    | 100..199 | the recent gig files (100 + position) |
    | 201..300 | "Open Existing Instance" (201 + position, at most 100 instances) |
    | 301..400 | "Delete Existing Instance" (301 + position) |
    | 500..599 | the recent script files (500 + position) |

    The Help entries, the gig script's menu actions and the extensions' entries carry
    their own actions.

    Threads: message thread.
*/
class MainWindowMenus
{
public:
    static constexpr int recentGigBase = 100;
    static constexpr int openInstanceBase = 201;
    static constexpr int deleteInstanceBase = 301;
    static constexpr int recentScriptBase = 500;
    static constexpr int maxInstances = 100;
    static constexpr int maxRecentFiles = 10;
    static constexpr int quitCommand = 0x1001;   // juce::StandardApplicationCommandIDs::quit

    /** One entry of the Actions or Extensions menu. */
    struct ActionItem
    {
        juce::String text;
        std::function<void()> action;
        juce::String group;   ///< entries of one group share a sub-menu of that name (empty: none)
    };

    /** What the menus show, as of the moment one opens. */
    struct Context
    {
        juce::ApplicationCommandManager* commandManager = nullptr;
        juce::String instanceName;            ///< empty or "settings" for the default instance
        juce::StringArray namedInstances;
        juce::StringArray recentGigFiles;
        juce::StringArray recentScriptFiles;
        bool scriptEditorExists = false;      ///< of the current script context
        bool setlistViewShowing = false;
        bool shiftHeld = false;
        bool lyricsWindowVisible = false;
        bool rightPaneExists = false;
        bool editMode = false;
        bool wiringShowing = false;
        std::vector<ActionItem> actionItems;      ///< the gig script's menu actions
        std::vector<ActionItem> extensionItems;   ///< the extensions' entries
        std::function<void (const juce::String& location)> openHelpLocation;
        std::function<void()> showAbout;
    };

    /** The menu names: "File", "Edit", "View", "Options", "Extensions", "Actions",
        "Window", "Help", without "Extensions" and "Actions" when they have no entries
        (all eight while the application shuts down). */
    static juce::StringArray getMenuBarNames (bool hasExtensionItems, bool hasActionItems, bool shuttingDown);

    /** The menu of that name (an empty menu for an unknown name). */
    static juce::PopupMenu buildMenu (const juce::String& menuName, const Context& context);

    /** True for the default instance's name. */
    static bool isDefaultInstance (const juce::String& instanceName);

    /** The Help entries' location keys, in menu order. */
    static juce::StringArray getHelpLocations();

private:
    static juce::PopupMenu buildFileMenu (const Context&);
    static juce::PopupMenu buildEditMenu (const Context&);
    static juce::PopupMenu buildViewMenu (const Context&);
    static juce::PopupMenu buildOptionsMenu (const Context&);
    static juce::PopupMenu buildWindowMenu (const Context&);
    static juce::PopupMenu buildHelpMenu (const Context&);
    static juce::PopupMenu buildActionMenu (const std::vector<ActionItem>&);
};
