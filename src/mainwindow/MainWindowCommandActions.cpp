// The main window's commands and menus: the state words, the command information,
// perform() with its pre-steps and gating, the actions the main window owns, and the
// menu bar model.

#include "mainwindow/MainWindow.h"
#include "mainwindow/panes/SlideInMessageComponent.h"

#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/FileChooserService.h"
#include "base/UserFolders.h"
#include "engine/RackspaceFileExport.h"
#include "engine/RackspaceFileImport.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/NewGigAndLoadErrors.h"
#include "engine/RackSpace.h"
#include "inspectors/QuickPluginSelector.h"
#include "midicontrol/MIDIControlListener.h"
#include "midicontrol/RigManagerWindow.h"
#include "widgets/RackView.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/MainWindowCommandTargets.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"
#include "mainwindow/MainWindowMenus.h"
#include "mainwindow/MainWindowMessages.h"
#include "pluginwindows/LatencyTesterWindow.h"
#include "plugins/PluginManagerWindow.h"
#include "pluginwindows/PluginWindow.h"
#include "scripthost/GigScript.h"
#include "scripthost/ScriptLogger.h"
#include "scripthost/KVScriptManager.h"
#include "script/vm/RuntimeEngine.h"
#include "ui/ApplicationUndoManager.h"
#include "ui/WindowPlacement.h"

namespace
{
using C = MainWindowCommands;


const char* const instanceQuestion =
    "Are you sure you want to delete this instance?\n\n"
    "IMPORTANT: Please make sure that the instance is NOT running or delete will fail.";

const char* const instanceNotDeleted =
    "Instance could not be deleted.\nIt is either already removed or there was a problem with file system.";

// Passed to the text field in createNewInstance as its permitted characters: letters, digits,
// underscore and dash. The typed name is still put to the host's isValidInstanceName afterwards,
// so a change to this set has to agree with that check.
const char* const instanceNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
} // namespace

//==============================================================================
// State words

MainWindowCommands::StateWords MainWindow::getCommandStateWords() const
{
    // Each group below is filled in when its source exists. Without a gig, a main panel or a
    // setlist collection the matching words keep the defaults of StateWords, so callers need no
    // null checks of their own.
    MainWindowCommands::StateWords w;
    auto* gig = context.findGig();

    if (gig != nullptr)
    {
        w.rackspace = gig->getCurrentRackspace (false) != nullptr;
        w.gigHasGlobalRackspace = gig->getGlobalRackspace() != nullptr;
        w.rackspaceCount = gig->getNumRackspaces();
    }

    if (mainPanel != nullptr)
    {
        w.globalSelected = mainPanel->isGlobalRackspaceToggleOn();
        w.setlistMode = mainPanel->isSetlistModeOn();
        w.editMode = mainPanel->isPanelEditMode();
        // The tab index alone does not decide this: setlist mode is separate from the tabs, so tab
        // 1 with setlist mode on counts as not showing the wiring. runWiringCommand makes the same
        // two tests before it acts, and the two places have to stay in step.
        w.wiringShowing = ! w.setlistMode && mainPanel->getRightPaneTabIndex() == 1;
    }

    // The cast gives null both when there is no setlist object and when it is of another type;
    // either way the setlist and song words keep their defaults.
    if (auto* setlists = dynamic_cast<SetlistCollection*> (context.findSetlists()))
    {
        auto* current = setlists->getSetlist (setlists->getCurrentSetlistIndex());
        w.setlist = current != nullptr;
        // Index 0 is the setlist of all songs. The word also needs that setlist to exist, so an
        // index of 0 with nothing behind it does not count.
        w.setlistIsAllSongs = w.setlist && setlists->getCurrentSetlistIndex() == 0;
        w.setlistSongCount = current != nullptr ? current->getNumSongs() : 0;

        // A song is looked up through the current setlist, so the song word is never set without
        // the setlist word. The snapshot word needs the whole chain of song, part and snapshot.
        if (auto* song = current != nullptr ? current->getCurrentSong() : nullptr)
        {
            w.song = true;
            auto* part = song->getCurrentSongPart();
            w.songPartHasSnapshot = part != nullptr && part->getSnapshot() != nullptr;
        }
    }

    // When there is no lyrics window the word keeps its default; a window that exists but is
    // hidden gives false.
    if (auto* lyrics = host->getLyricsWindow (false))
        w.lyricsWindow = lyrics->isVisible();

    // Both flags are needed: a stored wish to hide the plug-in manager counts once a customisation
    // has been loaded.
    if (auto* store = AppProperties::getInstanceIfCreated())
        w.pluginManagerHidden = store->customisationLoaded && store->hidePluginManager;

    // Having an action registered is the whole condition here, so the word turns true as soon as a
    // subsystem wires the reload command.
    w.extensionReload = MainWindowCommandTargets::has (C::reloadThirdPartyLibraries);

    // Script editors: told by the subsystem that owns them.
    MainWindowCommandTargets::fillStateWords (w);
    return w;
}

//==============================================================================
// Command target

juce::ApplicationCommandTarget* MainWindow::getNextCommandTarget()
{
    // A window on the desktop has no parent component, so the search normally ends with null and
    // JUCE goes on to the application object as the last target.
    return findFirstTargetParentComponent();
}

void MainWindow::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    MainWindowCommands::getAllCommands (commands);
}

void MainWindow::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    // Undescribed while shutting down or without a main panel.
    if (host->isShuttingDown() || context.state().shuttingDown.load() || mainPanel == nullptr)
        return;

    // The state words are gathered anew for each command asked about, so the enabled and ticked
    // states follow the gig and the view of that moment.
    MainWindowCommands::fillInfo (commandID, getCommandStateWords(), result);
}

// The result says whether the identifier belongs to this window's range, not whether anything ran.
// The false that runCommand gives for a refused command is dropped, so a zoom asked for during a
// gig load is used up here instead of moving on to another target.
bool MainWindow::perform (const InvocationInfo& info)
{
    if (! MainWindowCommands::isInRange (info.commandID))
        return false;

    runCommand (info.commandID);
    return true;
}

// Expects its caller to hold a CommandScope already, as runAsCommand and menuItemSelected do,
// because it may run the message loop.
void MainWindow::runPreSteps (bool slideHintsOut)
{
    // The loop runs for 50 ms when a chooser was dismissed, so that its closing can be processed.
    // Other commands may arrive during that time; the raised commandDepth turns them away.
    if (host->dismissTemplateChooser())
        runMessageLoopFor (50);

    // Both callers pass false for the hint command, which would otherwise slide out the kind of
    // message it is about to show.
    if (slideHintsOut)
        closeSlideInMessages();
}

namespace
{
/** Counts a running command; when the outermost one ends, the actions that waited for
    it are posted. */
struct CommandScope
{
    // Holds references to the window's own counter and list, so a scope must not outlive the
    // window. It is meant to be a local variable: the count is then given back on every way out,
    // early returns included.
    CommandScope (int& d, std::vector<std::function<void()>>& a) : depth (d), actions (a)   { ++depth; }

    ~CommandScope()
    {
        // The count goes down before the test. A scope that ends at depth 2 leaves 1 and posts
        // nothing; one that ends at depth 1 leaves 0 and hands over the waiting actions, if there
        // are any.
        if (--depth > 0 || actions.empty())
            return;

        // The exchange moves the list into the posted call and leaves an empty one behind. An
        // action that queues another while these run therefore adds to the new list and does not
        // disturb the loop. They run in the order in which they were queued.
        juce::MessageManager::callAsync ([waiting = std::exchange (actions, {})]
        {
            for (auto& action : waiting)
                action();
        });
    }

    int& depth;
    std::vector<std::function<void()>>& actions;
};
} // namespace

// With no command running the action has finished when this returns; otherwise it is still to
// come, so a caller must not rely on its effects straight away. Belongs on the message thread, as
// neither the counter nor the list is locked.
void MainWindow::runWhenCommandFinished (std::function<void()> action)
{
    // Calling an empty std::function throws, so an empty one is dropped here, before it can reach
    // the queue.
    if (action == nullptr)
        return;

    if (commandDepth == 0)
        action();
    else
        afterCommandActions.push_back (std::move (action));
}

// The result is true when the action was called, whatever it achieved. On false the action did not
// run, though the pre-steps may have.
bool MainWindow::runAsCommand (const std::function<void()>& action, const std::function<void()>& preSteps)
{
    // A command that pumps the message loop never lets a second one in.
    if (commandDepth > 0)
        return false;

    // Entered before the pre-steps because they may run the message loop. A command that the check
    // below refuses also ends this scope, so actions that queued up during its pre-steps are still
    // posted.
    const CommandScope running (commandDepth, afterCommandActions);

    if (preSteps != nullptr)
        preSteps();

    // Asked after the pre-steps, so the answers describe the state after their message loop, in
    // which a box may have opened or a load begun.
    if (host->isBlockingModalComponentActive() || isGigLoading() || host->isPluginScanInProgress())
        return false;

    action();
    return true;
}

// The built-in table is asked first. The registered action runs when the table has no entry for
// the command or when its entry returns false, as rackspaceScriptEditor does once a rackspace is
// there to edit.
bool MainWindow::runCommand (int commandID)
{
    return runAsCommand ([this, commandID]
                         {
                             if (! runBuiltInCommand (commandID))
                                 MainWindowCommandTargets::run (commandID);
                         },
                         [this, commandID] { runPreSteps (commandID != C::showHint); });
}

namespace
{
// The wiring view's commands, while the wiring view is the page shown; otherwise the
// command goes on to the other targets (false).
bool runWiringCommand (MainPanel* panel, int commandID)
{
    // False here lets runEditCommand try the panels next: copy with tab 0 showing, or with setlist
    // mode on, leaves at this line.
    if (panel == nullptr || panel->getRightPaneTabIndex() != 1 || panel->isSetlistModeOn())
        return false;

    auto& view = panel->getWiringView();
    auto* canvas = view.getGraphPanel();

    switch (commandID)
    {
        case MainWindowCommands::zoomIn:          view.zoomIn(); break;
        case MainWindowCommands::zoomOut:         view.zoomOut(); break;
        case MainWindowCommands::zoomToFit:       view.zoomToSeeAll(); break;
        case MainWindowCommands::fitBlocksToView: view.fitBlocksToView(); break;
        case MainWindowCommands::copy:            canvas->copySelectionToClipboard (false); break;
        case MainWindowCommands::paste:           view.pasteClipboardIntoWiringView(); break;
        case MainWindowCommands::duplicate:       canvas->duplicateSelection(); break;
        case MainWindowCommands::selectAll:       view.selectAllBlocks(); break;
        // Leaving by default reports the command as not handled; the cases that break reach the
        // true below, even when there was nothing to copy or select.
        default:                                  return false;
    }

    return true;
}

// The clipboard commands on the panel view shown, while its panels are being edited.
bool runPanelEditCommand (MainPanel* panel, int commandID)
{
    // Outside edit mode the clipboard commands are declined, so they go on to whatever action is
    // registered for them.
    if (panel == nullptr || ! panel->isPanelEditMode())
        return false;

    auto* view = panel->getRightPane().getFrontView().getShownView();

    if (view == nullptr)
        return false;

    switch (commandID)
    {
        case MainWindowCommands::copy:      view->copySelectionToClipboard (false); break;
        case MainWindowCommands::paste:     view->pasteFromClipboard(); break;
        case MainWindowCommands::selectAll: view->selectAllWidgetsOfPanel(); break;

        case MainWindowCommands::duplicate:
        {
            // The performer's clipboard is left as it was.
            const auto kept = juce::SystemClipboard::getTextFromClipboard();
            // Duplicating is a copy followed by a paste through the system clipboard. The copy
            // overwrites the clipboard, so its text has to be read before this line.
            view->copySelectionToClipboard (true);
            view->pasteFromClipboard();
            // Put back after the paste, which still needs the copied widgets on the clipboard. If
            // the clipboard held "abc" before the command, it holds "abc" again afterwards.
            juce::SystemClipboard::copyTextToClipboard (kept);
            break;
        }

        default:
            return false;
    }

    return true;
}
} // namespace

namespace
{
/** The status line a wiring view command shows once it has run. */
const char* wiringCommandStatus (int commandID)
{
    // Null means no status line: copy, paste, duplicate and select all run without one.
    switch (commandID)
    {
        case MainWindowCommands::zoomIn:          return "Zoom In";
        case MainWindowCommands::zoomOut:         return "Zoom Out";
        case MainWindowCommands::zoomToFit:       return "Zoom To Fit";
        case MainWindowCommands::fitBlocksToView: return "Fit To Screen";
        default:                                  return nullptr;
    }
}
} // namespace

// Built once, on the first call, and shared by all windows. The lambdas capture nothing, which is
// what lets them convert to plain function pointers; the window comes in as an argument. In a map
// initialiser a repeated identifier keeps its first entry and the later one is silently ignored.
const std::map<int, MainWindow::BuiltInAction>& MainWindow::getBuiltInCommands()
{
    // The commands whose targets the main window holds itself. An action returns false
    // to let the command go on to the action registered for it elsewhere.
    static const std::map<int, BuiltInAction> actions
    {
        { C::openGig, [] (MainWindow& w, int) { w.openGig(); return true; } },
        { C::saveGig, [] (MainWindow& w, int) { w.saveGig(); return true; } },
        { C::saveGigAs, [] (MainWindow& w, int)
            {
                if (auto* gig = w.context.findGig())
                    gig->saveAsInteractive (true);
                // Asked for whatever became of the save, a cancel included. The update makes menus
                // and command states be read again, so a needless one does no more than that.
                w.triggerAsyncUpdate();
                return true;
            } },

        // Plug-in windows close first, then the save question, then the new gig.
        { C::newEmptyGig, [] (MainWindow& w, int) { ::newGigFromTemplate (w.context, false, w.host->isNoSave()); return true; } },
        { C::newGigFromTemplate, [] (MainWindow& w, int) { ::newGigFromTemplate (w.context, true, w.host->isNoSave()); return true; } },

        { C::createNewInstance, [] (MainWindow& w, int) { w.createNewInstance(); return true; } },

        // The same import as a rackspace file dropped on the window, the file chosen
        // first; while the global rackspace is selected the file replaces it.
        { C::importRackspace, [] (MainWindow& w, int)
            {
                if (auto* gig = w.context.findGig())
                    RackspaceFileImport::importChosenFile (*gig, w.mainPanel != nullptr && w.mainPanel->isGlobalRackspaceToggleOn());
                return true;
            } },

        { C::exportAllRackspaces, [] (MainWindow& w, int)
            {
                if (auto* gig = w.context.findGig())
                    RackspaceFileExport::exportAll (*gig);
                return true;
            } },

        // The edited rackspace: the global one while it is selected.
        { C::exportRackspace, [] (MainWindow& w, int)
            {
                if (auto* gig = w.context.findGig())
                    RackspaceFileExport::exportOne (w.mainPanel != nullptr && w.mainPanel->isGlobalRackspaceToggleOn()
                                                        ? static_cast<RackSpace*> (gig->getGlobalRackspace())
                                                        : gig->getCurrentRackspace (false));
                return true;
            } },

        { C::logWindow, [] (MainWindow& w, int)
            {
                if (auto* gig = w.context.findGig(); gig != nullptr && gig->scriptLoggerWindow != nullptr)
                    showAndBringToFront (gig->scriptLoggerWindow);
                return true;
            } },

        { C::rackspaceScriptEditor, [] (MainWindow& w, int)
            {
                auto* gig = w.context.findGig();
                // The global rackspace counts while its toggle is on, otherwise the current one;
                // without a main panel there is no toggle and the current rackspace is used.
                auto* r = w.mainPanel != nullptr && w.mainPanel->isGlobalRackspaceToggleOn() && gig != nullptr
                              ? gig->getGlobalRackspace() : (gig != nullptr ? gig->getCurrentRackspace (false) : nullptr);
                if (r == nullptr)
                {
                    // Posted instead of shown at once, so the box opens after the command has
                    // returned and does not keep commandDepth raised while it waits for an answer.
                    juce::MessageManager::callAsync ([]
                    {
                        DialogService::showMessage (DialogService::Icon::info, "No rackspace selected",
                                                    "A rackspace must be selected before you can open its associated script editor.");
                    });
                    // True ends the command here, so the registered script editor action is not
                    // run without a rackspace.
                    return true;
                }
                return false;   // the script editor opens it
            } },

        { C::globalMidiMonitor, [] (MainWindow& w, int) { bringWindowToFront (w.host->getMidiMonitorWindow()); return true; } },

        { C::rigManager, [] (MainWindow& w, int)
            {
                // Shown first, because the lines below look up the open instance to attach the
                // keys. JUCE adds the same key listener to a component once, so repeating the
                // command on an open window does not make keys act twice.
                RigManagerWindow::show (MIDIControlListener::hostOf (w.context));

                // The program's keys work while the Rig Manager has the focus.
                if (auto* window = RigManagerWindow::getInstance(); window != nullptr && w.host->getCommandManager() != nullptr)
                    window->addKeyListener (w.host->getCommandManager()->getKeyMappings());
                return true;
            } },

        { C::openContentFolders, [] (MainWindow&, int)
            {
                const juce::File folder (getDocumentsFolder());
                // A missing folder makes the command do nothing, but it still counts as handled.
                if (folder.isDirectory())
                    folder.startAsProcess();
                return true;
            } },

        { C::closeAllPluginWindows, [] (MainWindow& w, int)
            {
                // Null keeps no rackspace's windows. With Shift held, the selected rackspace is
                // passed on as the one to keep. The modifiers are read from the keyboard itself,
                // not from the last event, so Shift counts if it is down when the command runs.
                RackSpace* kept = nullptr;
                auto* gig = w.context.findGig();
                if (juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown() && gig != nullptr)
                    kept = w.mainPanel != nullptr && w.mainPanel->isGlobalRackspaceToggleOn() ? gig->getGlobalRackspace()
                                                                                               : gig->getCurrentRackspace (false);
                w.closeAllPluginWindows (kept);
                return true;
            } },

        { C::closeActivePluginWindow, [] (MainWindow&, int)
            {
                // The cast limits this to plug-in windows: with any other window active nothing
                // happens. closeWindow is the command that takes other document windows too.
                if (auto* window = dynamic_cast<PluginWindow*> (juce::TopLevelWindow::getActiveTopLevelWindow()))
                    window->closeButtonPressed();
                return true;
            } },

        { C::closeWindow, [] (MainWindow& w, int) { w.closeActiveWindow(); return true; } },
        { C::measureDeviceLatency, [] (MainWindow& w, int) { w.showLatencyTester(); return true; } },
        { C::recompileAllScripts, [] (MainWindow&, int) { GigManager::recompileAllScripts(); return true; } },
        { C::showHint, [] (MainWindow& w, int) { w.host->showRandomHint (true); return true; } },
        { C::panelsView, [] (MainWindow& w, int) { w.switchToRightPaneTab (0); return true; } },
        { C::wiringView, [] (MainWindow& w, int) { w.switchToRightPaneTab (1); return true; } },

        { C::setlistView, [] (MainWindow& w, int)
            {
                // The setlist is a mode of the main panel and has no tab index of its own, so the
                // pane goes to tab 0 first and the mode is switched on after that.
                w.switchToRightPaneTab (0);
                if (w.mainPanel != nullptr)
                    w.mainPanel->setSetlistMode (true);
                return true;
            } },

        { C::cycleViews, [] (MainWindow& w, int) { w.cycleViews(); return true; } },

        { C::tunerView, [] (MainWindow& w, int)
            {
                // Toggles from the mode that is wanted, which is asked separately from
                // isTunerModeOn, the state menuItemSelected reads.
                if (w.mainPanel != nullptr)
                    w.mainPanel->setTunerMode (! w.mainPanel->isTunerModeWanted());
                return true;
            } },

        { C::toggleWidgetEditMode, [] (MainWindow& w, int)
            {
                // Clearing the undo history and broadcasting the message come before the mode
                // changes, and happen on leaving edit mode as well as on entering it.
                clearUndoHistoryNow();
                w.context.broadcast (undoUnsupportedMessage);
                if (w.mainPanel != nullptr)
                {
                    // The panels are brought up before the toggle, so editing starts on a view
                    // that can be seen. From the wiring tab, for example, tab 0 is shown and then
                    // edit mode changes; with the panels already showing, the tab is left alone.
                    if (w.mainPanel->getRightPaneTabIndex() != 0 || w.mainPanel->isSetlistModeOn())
                        w.mainPanel->showRightPaneTab (0);
                    w.mainPanel->toggleEditMode();
                }
                return true;
            } },

        { C::toggleFullScreen, [] (MainWindow& w, int) { w.toggleFullScreen(); return true; } },

        { C::insertPlugin, [] (MainWindow& w, int)
            {
                w.switchToRightPaneTab (1);
                showQuickPluginFinder (w.context);
                return true;
            } },

        { C::undo, [] (MainWindow&, int) { ::undoLastAction(); return true; } },

        { C::zoomIn, runEditCommand }, { C::zoomOut, runEditCommand }, { C::zoomToFit, runEditCommand },
        { C::fitBlocksToView, runEditCommand }, { C::copy, runEditCommand }, { C::paste, runEditCommand },
        { C::duplicate, runEditCommand }, { C::selectAll, runEditCommand },
    };

    return actions;
}

// Tries the targets in a fixed order: plug-in manager window, wiring view, panel being edited. The
// first that takes the command ends the search, so copy with the plug-in manager active does not
// reach the wiring view even if that is showing. False from all of them leaves the command to its
// registered action.
bool MainWindow::runEditCommand (MainWindow& w, int commandID)
{
    // Copy in the plug-in manager's window copies its selected plug-ins, and nothing else.
    if (commandID == C::copy)
        if (auto* manager = dynamic_cast<PluginManagerWindow*> (juce::TopLevelWindow::getActiveTopLevelWindow()))
        {
            manager->getContent().copySelectionToClipboard();
            return true;
        }

    if (runWiringCommand (w.mainPanel, commandID))
    {
        if (auto* status = wiringCommandStatus (commandID); status != nullptr && w.mainPanel != nullptr)
            w.mainPanel->addLogMessage (status, true);
        return true;
    }

    return runPanelEditCommand (w.mainPanel, commandID);
}

bool MainWindow::runBuiltInCommand (int commandID)
{
    const auto& actions = getBuiltInCommands();
    auto found = actions.find (commandID);
    // False has two sources, no entry in the table or an entry that passed the command on, and
    // runCommand treats them alike. The end test has to come first, since the end iterator must
    // not be dereferenced.
    return found != actions.end() && found->second (*this, commandID);
}

bool MainWindow::hasCommandAction (int commandID)
{
    // Asks whether an entry exists and runs nothing. It reads no window state, so the answer does
    // not depend on the gig or view.
    return getBuiltInCommands().count (commandID) > 0 || MainWindowCommandTargets::has (commandID);
}

//==============================================================================
// Gig files

void MainWindow::saveGig()
{
    auto* gig = context.findGig();
    if (gig == nullptr)
        return;

    // A gig that has never been saved has no file, so there is nothing to overwrite and the
    // question is skipped.
    if (gig->getFile() != juce::File() && gig->loadedFileVersion != RackSpace::documentVersion)
    {
        // The answer is the index of the button: 0 is "OK". Anything else leaves before the file
        // is touched.
        if (DialogService::show ({ DialogService::Icon::question, "Are you sure?",
                                   "You are about to overwrite a file that has been created with a different version of Korvane.\n\n Are you sure?",
                                   { "OK", "Cancel" } }) != 0)
            return;
    }

    // The first argument lets the save ask for a file when the gig has none; the second turns off
    // the document's own failure message, as this method reports failures itself. A save that the
    // performer cancels matches neither branch below and ends without a message.
    const auto result = gig->save (true, false);

    if (result == juce::FileBasedDocument::savedOk)
    {
        if (mainPanel != nullptr)
            mainPanel->addLogMessage ("###ff006000Gig file saved", true);
        updateTitle();
        triggerAsyncUpdate();
    }
    else if (result == juce::FileBasedDocument::failedToWriteToFile)
    {
        // The reason, in the system's words, on screen and in the log (the gig
        // manager logged it already).
        const auto reason = gig->getLastSaveError();

        // With the reason "Disk full" the line ends in "was not saved: Disk full"; with an empty
        // reason the colon is left out too.
        if (mainPanel != nullptr)
            mainPanel->addLogMessage ("###ff600000Gig file was not saved" + (reason.isNotEmpty() ? ": " + reason : juce::String()), true);

        DialogService::showMessage (DialogService::Icon::warning, "Gig file was not saved",
                                    reason.isNotEmpty() ? reason : juce::String ("The gig file could not be written."));
    }
}

void MainWindow::openGig()
{
    auto* gig = context.findGig();
    if (gig == nullptr)
        return;

    // The document also answers savedOk when nothing had changed or the performer chose not to
    // save. Any other answer is a cancel or a failed write, and the current gig stays open.
    if (! host->isNoSave() && gig->saveIfNeededAndUserAgrees() != juce::FileBasedDocument::savedOk)
        return;

    // Comes after the save question, so cancelling there leaves edit mode as it was. Cancelling
    // the file chooser below does not bring it back.
    leaveEditMode();

    FileChooserService::Request request;
    request.title = "Open Gig";
    request.initialLocation = gig->getLastDocumentOpened();
    request.patterns = "*.gig";
    request.setsChooserShowingFlag = true;

    const auto chosen = FileChooserService::choose (request);
    // An empty file means that the chooser was cancelled; the gig is then kept.
    if (chosen != juce::File())
        loadGigFile (chosen);

    // Sent after a cancelled chooser as well, so receivers cannot take it as proof that another
    // gig was loaded.
    context.broadcast (MainWindowMessages::rackSpaceModified);
}

void MainWindow::openRecentGig (int index)
{
    const auto files = getRecentGigFiles();
    // The list is read again when the entry is chosen and may be shorter than when the menu was
    // built. An index past its end is ignored: with 4 files, 0 to 3 open one and 4 does nothing.
    if (juce::isPositiveAndBelow (index, files.size()))
        openGigFile (juce::File (files[index]));
}

void MainWindow::openGigFile (const juce::File& file)
{
    auto* gig = context.findGig();
    if (gig == nullptr)
        return;

    // The same condition as in openGig, needed here because recent files come straight to this
    // method without passing through that one.
    if (! host->isNoSave() && gig->saveIfNeededAndUserAgrees() != juce::FileBasedDocument::savedOk)
        return;

    loadGigFile (file);
    triggerAsyncUpdate();
}

//==============================================================================
// Named instances

void MainWindow::createNewInstance()
{
    DialogService::Request request { DialogService::Icon::question, "Create new Instance",
                                     "Please type in a name for the new instance.\nOnly alphanumeric characters, underscore and dash are allowed.",
                                     { "OK", "Cancel" } };
    request.fields.push_back (DialogService::Field::makeText ({}, {}, 25, instanceNameCharacters));

    // The dialog writes the typed text back into the request, which is why the request is not
    // const and its first field is read afterwards.
    if (DialogService::showAndEdit (request) != 0)
        return;

    // The name reaches a file name and a command line: only a well-formed one goes on.
    const auto name = request.fields.front().text.trim();
    // The test stops at an invalid name, so launchInstance is not called with one. A rejected name
    // and a failed launch end in the same message. The flag is true for a new name here and false
    // in openNamedInstance, which starts a listed one.
    if (! host->isValidInstanceName (name) || ! host->launchInstance (name, true))
    {
        DialogService::showMessage (DialogService::Icon::warning, "Error", "Could not create instance with that name!");
        return;
    }

    triggerAsyncUpdate();
}

void MainWindow::openNamedInstance (int index)
{
    const auto instances = host->listNamedInstances();
    if (juce::isPositiveAndBelow (index, instances.size()))
        host->launchInstance (instances[index], false);
}

void MainWindow::deleteNamedInstance (int index)
{
    if (DialogService::show ({ DialogService::Icon::question, "Please confirm.", instanceQuestion, { "OK", "Cancel" } }) != 0)
        return;

    const auto instances = host->listNamedInstances();
    // The list is read after the performer has confirmed, so the index is checked against the
    // instances present at that moment. An index out of range and a failed deletion share one
    // message, whose text covers both.
    if (! juce::isPositiveAndBelow (index, instances.size()) || ! host->deleteInstance (instances[index]))
        DialogService::showMessage (DialogService::Icon::warning, "Error", instanceNotDeleted);

    // Also done after a failure, since the instance may be gone already and the menus then need to
    // be read again.
    triggerAsyncUpdate();
}

//==============================================================================
void MainWindow::closeActiveWindow()
{
    // Null when no window is active and when the active one is not a document window, since the
    // close button handler used below belongs to that class.
    auto* active = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getActiveTopLevelWindow());
    if (active == nullptr)
        return;

    // The main window is turned away with a status line, so this command cannot start closing the
    // application.
    if (active == this)
    {
        if (mainPanel != nullptr)
            mainPanel->addLogMessage ("###ff600000The main window cannot be closed this way.", true);
        return;
    }

    // A virtual call: the window reacts as it would to a click on its own close button, including
    // any question it asks.
    active->closeButtonPressed();
}

//==============================================================================
// Menu bar

juce::StringArray MainWindow::getMenuBarNames()
{
    // Stays false without a gig script or with one that marks no actions, and the "Actions" menu
    // is then left out.
    bool hasActions = false;
    if (auto* script = context.findGigScript())
        hasActions = script->markedKeystrokes.size() > 0;

    return MainWindowMenus::getMenuBarNames (MainWindowCommandTargets::getExtensionMenuItems().size() > 0, hasActions,
                                             host->isShuttingDown());
}

juce::PopupMenu MainWindow::getMenuForIndex (int, const juce::String& menuName)
{
    if (mainPanel == nullptr || host->isShuttingDown())
        return {};

    // This local hides the window's member of the same name, so the engine context has to be
    // written as this->context further down.
    MainWindowMenus::Context context;
    context.commandManager = host->getCommandManager();
    context.instanceName = host->getInstanceName();
    context.namedInstances = host->listNamedInstances();
    context.recentGigFiles = getRecentGigFiles();

    if (auto* store = AppProperties::getInstanceIfCreated())
    {
        // The limit is set before the stored text is restored because restoring trims the list to
        // the limit in force; set afterwards, it could not bring back entries already cut.
        juce::RecentlyOpenedFilesList scripts;
        scripts.setMaxNumberOfItems (MainWindowMenus::maxRecentFiles);
        scripts.restoreFromString (store->getPropertiesFile()->getValue (OptionKeys::recentScriptFiles));
        for (int i = 0; i < scripts.getNumFiles(); ++i)
            context.recentScriptFiles.add (scripts.getFile (i).getFullPathName());
    }

    const auto words = getCommandStateWords();
    context.scriptEditorExists = words.scriptEditor;
    context.setlistViewShowing = mainPanel->isSetlistModeOn();
    // Sampled once, while the menu is being built; pressing or releasing Shift with the menu open
    // does not change its entries.
    context.shiftHeld = juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown();
    context.lyricsWindowVisible = words.lyricsWindow;
    context.rightPaneExists = true;
    context.editMode = mainPanel->isPanelEditMode();
    context.wiringShowing = words.wiringShowing;
    context.extensionItems = MainWindowCommandTargets::getExtensionMenuItems();

    if (auto* script = this->context.findGigScript())
    {
        // The gig script's menu actions, in the order of their code addresses.
        juce::Array<int> addresses;
        for (juce::HashMap<int, juce::String>::Iterator i (script->markedKeystrokes); i.next();)
            addresses.add (i.getKey());
        // A hash map yields its keys in no useful order, so they are sorted to keep the entries in
        // place from one opening to the next: addresses met as 40, 8, 24 are listed as 8, 24, 40.
        addresses.sort();

        for (int address : addresses)
        {
            // The entry keeps the engine context and the address, not the script. The script is
            // looked up again when the entry is chosen, so if it has gone by then the entry does
            // nothing instead of using a dangling pointer.
            context.actionItems.push_back ({ script->markedKeystrokes[address], [engine = &this->context, address]
            {
                if (auto* s = engine->findGigScript())
                    s->getRuntimeEngine().executeAsync (address);
            }, {} });
        }
    }

    // Copied to a local so that the lambda below holds the host, which outlives the window, and
    // not the window itself. A location of "menus" is sent as "cmd=goto" and "location=menus".
    auto* h = host;
    context.openHelpLocation = [h] (const juce::String& location) { h->openWebLink ({ "cmd=goto", "location=" + location }); };
    context.showAbout = [] { MainWindowCommandTargets::run (MainWindowCommandTargets::aboutBox); };

    return MainWindowMenus::buildMenu (menuName, context);
}

// Carries out the entries that have no command of their own: recent gigs, named instances and
// recent scripts. An identifier outside those ranges gets the pre-steps and the tuner step here
// and nothing more.
void MainWindow::menuItemSelected (int menuItemID, int)
{
    if (commandDepth > 0)
        return;

    // Held until the method returns, so while a save question or an instance dialog is open other
    // commands are refused and actions given to runWhenCommandFinished wait.
    const CommandScope running (commandDepth, afterCommandActions);

    // 1.-2.
    runPreSteps (menuItemID != C::showHint);

    // 3.
    if (host->isBlockingModalComponentActive() || host->isShuttingDown() || isGigLoading())
        return;

    // 4. Any entry but the tuner's leaves tuner mode.
    if (menuItemID != C::tunerView && mainPanel != nullptr && mainPanel->isTunerModeOn())
        mainPanel->setTunerMode (false);

    // An entry's identifier is its range's base plus a zero-based index, so recentGigBase + 3
    // opens the fourth recent gig. The first matching range wins, so the bases must lie far enough
    // apart for the ranges not to overlap. The gig range is wider than the list of at most 10
    // files; openRecentGig ignores the surplus.
    if (menuItemID >= MainWindowMenus::recentGigBase && menuItemID < MainWindowMenus::recentGigBase + 100)
        openRecentGig (menuItemID - MainWindowMenus::recentGigBase);
    else if (menuItemID >= MainWindowMenus::openInstanceBase && menuItemID < MainWindowMenus::openInstanceBase + MainWindowMenus::maxInstances)
        openNamedInstance (menuItemID - MainWindowMenus::openInstanceBase);
    else if (menuItemID >= MainWindowMenus::deleteInstanceBase && menuItemID < MainWindowMenus::deleteInstanceBase + MainWindowMenus::maxInstances)
        deleteNamedInstance (menuItemID - MainWindowMenus::deleteInstanceBase);
    else if (menuItemID >= MainWindowMenus::recentScriptBase && menuItemID < MainWindowMenus::recentScriptBase + 100)
        MainWindowCommandTargets::runRecentScript (menuItemID - MainWindowMenus::recentScriptBase);
}

void MainWindow::showLatencyTester()
{
    // One window is kept and reused: while it exists, another call goes straight to showing it and
    // bringing it to the front.
    if (latencyTesterWindow == nullptr)
    {
        auto* commands = host->getCommandManager();
        // The close callback posts its work, which may run after the main window has been deleted.
        // The safe pointer is null by then and the reset is skipped.
        juce::Component::SafePointer<MainWindow> self (this);
        latencyTesterWindow = std::make_unique<LatencyTesterWindow> (
            context, commands != nullptr ? commands->getKeyMappings() : nullptr,
            [self]
            {
                // The window's own button: it is deleted once its click has returned.
                juce::MessageManager::callAsync ([self] { if (self != nullptr) self->latencyTesterWindow.reset(); });
            });
    }

    latencyTesterWindow->setVisible (true);
    latencyTesterWindow->toFront (true);
}
