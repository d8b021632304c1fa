/*
 * Binds the script commands to handlers that look up their target at the moment they run, so a
 * missing gig, song or script makes them do nothing or show a message. The commands that open an
 * editor ask one owner directly. Those that work inside an editor go through contextOwners and
 * contextEditor to a ScriptView. The scriptEditor state word uses the same search, so it is set
 * exactly when those commands would find a window.
 */
#include "app/ScriptEditorCommands.h"

#include "app/Globals.h"
#include "app/GlobalOperations.h"
#include "app/TheVantorApplication.h"
#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/KVOptionsFile.h"
#include "base/OptionKeys.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "mainwindow/MainWindowCommandTargets.h"
#include "scripthost/GigScript.h"
#include "scripthost/ScriptEditorWindow.h"
#include "scripthost/ScriptView.h"
#include "setlist/SetlistCollection.h"

namespace
{
using C = MainWindowCommands;

GigManager* gig()   { return getGigManager(); }

/** The global rackspace while it is selected, else the current rackspace. */
KVScriptManager* rackspaceOwner()
{
    auto* g = gig();
    if (g == nullptr)
        return nullptr;
    // With the global rackspace selected there is no fallback: if it does not exist the result is
    // null, not the current rackspace.
    if (isGlobalRackspaceSelected())
        return g->getGlobalRackspace() != nullptr ? &g->getGlobalRackspace()->getScriptOwner() : nullptr;
    auto* current = g->getCurrentRackspace (false);
    return current != nullptr ? &current->getScriptOwner() : nullptr;
}

Song* currentSong()
{
    auto* c = Globals::getInstanceIfExists() != nullptr ? getSetlistCollection() : nullptr;
    if (c == nullptr)
        return nullptr;

    // The lock covers the steps from the collection to the current setlist to its current song.
    const SetlistCollection::ModelLock lock (*c);
    auto* s = c->getCurrentSetlist();
    return s != nullptr ? s->getCurrentSong() : nullptr;
}

/** The owners whose editor the script menu acts on. */
std::vector<KVScriptManager*> contextOwners()
{
    std::vector<KVScriptManager*> owners;
    if (auto* r = rackspaceOwner())
        owners.push_back (r);
    // The song counts only in setlist mode; outside it, a visible song editor is not a target even
    // if there is a current song.
    if (auto* globals = Globals::getInstanceIfExists(); globals != nullptr && globals->isSetlistMode())
        if (auto* song = currentSong())
            owners.push_back (song);
    if (auto* script = getGigScript())
        owners.push_back (script);
    return owners;
}

/** The first open script editor window of the current script context. */
ScriptEditorWindow* contextEditor()
{
    const auto owners = contextOwners();

    // Owners are compared by address, and hidden windows are passed over. With two matching
    // windows the one at the lower index wins, whatever its owner's place in contextOwners().
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* w = dynamic_cast<ScriptEditorWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (w->isVisible() && std::find (owners.begin(), owners.end(), &w->getScriptManager()) != owners.end())
                return w;

    return nullptr;
}

void withContextView (const std::function<void (ScriptView&)>& fn)
{
    if (auto* w = contextEditor())
        fn (w->getScriptView());
}
} // namespace

void registerScriptEditorCommands()
{
    using T = MainWindowCommandTargets;

    T::set (C::rackspaceScriptEditor, []
    {
        if (auto* owner = rackspaceOwner())
            owner->showScriptEditor();
    });

    T::set (C::globalRackspaceScriptEditor, []
    {
        if (auto* g = gig(); g != nullptr && g->getGlobalRackspace() != nullptr)
            g->getGlobalRackspace()->getScriptOwner().showScriptEditor();
    });

    T::set (C::songScriptEditor, []
    {
        if (auto* song = currentSong())
            song->showScriptEditor();
        else
            DialogService::showMessage (DialogService::Icon::info, "No song selected",
                                        "A song must be selected before you can open its associated script editor.");
    });

    T::set (C::gigScriptEditor, []
    {
        if (auto* script = getGigScript())
            script->showScriptEditor();
    });

    T::set (C::scriptHelper, [] { withContextView ([] (ScriptView& v) { v.triggerEditorShortcut(); }); });
    T::set (C::saveScriptToFile, [] { withContextView ([] (ScriptView& v) { v.saveScriptToFile(); }); });
    T::set (C::openScriptFromFile, [] { withContextView ([] (ScriptView& v) { v.loadScriptFile(); }); });

    T::setRecentScriptAction ([] (int position)
    {
        withContextView ([position] (ScriptView& v)
        {
            // The list is rebuilt from the stored property on each call and limited to 10 entries,
            // so a usable position runs from 0 to 9 at most. Without a property store it stays
            // empty and no file is loaded.
            juce::RecentlyOpenedFilesList recent;
            recent.setMaxNumberOfItems (10);
            if (auto* store = AppProperties::getInstanceIfCreated())
                recent.restoreFromString (store->getPropertiesFile()->getValue (OptionKeys::recentScriptFiles));
            if (position >= 0 && position < recent.getNumFiles())
                v.loadScriptFile (recent.getFile (position));
        });
    });

    T::addStateWordsSource ([] (MainWindowCommands::StateWords& words)
    {
        words.scriptEditor = contextEditor() != nullptr;
    });
}
