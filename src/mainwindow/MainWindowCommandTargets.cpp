#include "mainwindow/MainWindowCommandTargets.h"

#include <map>

namespace
{
std::map<int, MainWindowCommandTargets::Action>& actions()
{
    static std::map<int, MainWindowCommandTargets::Action> table;
    return table;
}

std::vector<MainWindowCommandTargets::StateWordsSource>& stateWordsSources()
{
    static std::vector<MainWindowCommandTargets::StateWordsSource> sources;
    return sources;
}

MainWindowCommandTargets::MenuItemsSource& extensionItems()
{
    static MainWindowCommandTargets::MenuItemsSource source;
    return source;
}

std::function<void (int)>& recentScriptAction()
{
    static std::function<void (int)> action;
    return action;
}
} // namespace

void MainWindowCommandTargets::set (int commandID, Action action)
{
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
    if (source)
        stateWordsSources().push_back (std::move (source));
}

void MainWindowCommandTargets::fillStateWords (MainWindowCommands::StateWords& words)
{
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

void MainWindowCommandTargets::setRecentScriptAction (std::function<void (int)> action)
{
    recentScriptAction() = std::move (action);
}

void MainWindowCommandTargets::runRecentScript (int position)
{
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
