/*
 * Keeps one process-wide registry of callbacks that subsystems plug in and the main window calls.
 * Commands are looked up by identifier, while the state-word sources form a list that is run in
 * full. The extension menu and the recent script each have a single slot, so a later registration
 * replaces the earlier one. Until something is registered, running does nothing and queries come
 * back empty.
 */
#include "mainwindow/MainWindowCommandTargets.h"

#include <map>

namespace
{
/** What the subsystems have registered: the commands' actions, the state-word and
    menu-item sources and the recent-script action. */
struct Registry
{
    std::map<int, MainWindowCommandTargets::Action> actions;
    std::vector<MainWindowCommandTargets::StateWordsSource> stateWordsSources;
    MainWindowCommandTargets::MenuItemsSource extensionItems;
    MainWindowCommandTargets::RecentScriptAction recentScriptAction;
};

Registry& registry()
{
    // Built on the first call, so a subsystem may register at any point of start-up, whatever the
    // initialisation order.
    static Registry r;
    return r;
}

std::map<int, MainWindowCommandTargets::Action>& actions()                      { return registry().actions; }
std::vector<MainWindowCommandTargets::StateWordsSource>& stateWordsSources()   { return registry().stateWordsSources; }
MainWindowCommandTargets::MenuItemsSource& extensionItems()                     { return registry().extensionItems; }
MainWindowCommandTargets::RecentScriptAction& recentScriptAction()             { return registry().recentScriptAction; }
} // namespace

void MainWindowCommandTargets::set (int commandID, Action action)
{
    // Empty actions are never stored, so run() can call whatever it finds without testing it.
    if (action)
        actions()[commandID] = std::move (action);
    else
        actions().erase (commandID);
}

bool MainWindowCommandTargets::has (int commandID)
{
    return actions().count (commandID) > 0;
}

bool MainWindowCommandTargets::run (int commandID)
{
    auto found = actions().find (commandID);
    if (found == actions().end())
        return false;

    // A copy: the action may replace itself.
    auto action = found->second;
    action();
    return true;
}

void MainWindowCommandTargets::addStateWordsSource (StateWordsSource source)
{
    // An empty source is dropped here because fillStateWords() calls each one unchecked.
    if (source)
        stateWordsSources().push_back (std::move (source));
}

void MainWindowCommandTargets::fillStateWords (MainWindowCommands::StateWords& words)
{
    // Sources run in registration order on the same words, so a later one can overwrite an earlier
    // one. A source must not register another from inside this loop, as growing the vector would
    // invalidate the iteration.
    for (auto& source : stateWordsSources())
        source (words);
}

void MainWindowCommandTargets::setExtensionMenuItemsSource (MenuItemsSource source)
{
    extensionItems() = std::move (source);
}

std::vector<MainWindowMenus::ActionItem> MainWindowCommandTargets::getExtensionMenuItems()
{
    return extensionItems() ? extensionItems()() : std::vector<MainWindowMenus::ActionItem>();
}

void MainWindowCommandTargets::setRecentScriptAction (RecentScriptAction action)
{
    recentScriptAction() = std::move (action);
}

void MainWindowCommandTargets::runRecentScript (int position)
{
    // Taken by value, so the action can replace itself while it runs.
    if (auto action = recentScriptAction())
        action (position);
}

void MainWindowCommandTargets::clear()
{
    actions().clear();
    stateWordsSources().clear();
    extensionItems() = nullptr;
    recentScriptAction() = nullptr;
}
