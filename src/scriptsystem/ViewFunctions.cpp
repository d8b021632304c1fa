#include "scriptsystem/SystemFunctionFamilies.h"
#include "scriptsystem/ScriptTargets.h"
#include "scriptsystem/ScriptWindowAccess.h"
#include "script/vm/ScriptCallbackScheduler.h"
#include "base/KorvaneNotificationSystem.h"
#include "base/NotificationNames.h"
#include "midicontrol/GlobalNavigation.h"
#include "midicontrol/MIDIControlListener.h"
#include "midicontrol/RigManagerWindow.h"
#include "ui/MainWindowShortcuts.h"
#include <juce_gui_basics/juce_gui_basics.h>

/*
    The main window's views as the performer switches them, the song-part snapshots,
    the tuner, the global rackspace's panels, scrolling the front panels and the rig
    manager window. The reads look at the views as they are on the script's thread;
    every change is posted to the message thread, where the main window is looked up
    again (none by then: nothing happens), so a read right after a switch still sees
    the view before it. A switch holds the script callbacks that follow it until the
    message thread has made it: the next callback (a control surface's next message,
    say) sees the view it switched to, and so, for instance, a song function there is
    not refused as outside setlist mode.
*/
namespace
{
    using Table = SystemFunctionCatalogue::ImplementationTable;
    using G = SystemFunctionCatalogue::Group;
    using View = ScriptWindowAccess::View;

    bool isShowing (View view)
    {
        auto* access = ScriptWindowAccess::getInstance();
        return access != nullptr && access->isScriptViewShowing (view);
    }

    /** Ends the scheduler's posted-change hold when the posted job has run or has been
        dropped unrun (a message loop that ends): a held callback never waits for good. */
    struct PostedChangeHold
    {
        PostedChangeHold()
        {
            if (auto* scheduler = ScriptCallbackScheduler::getInstance())
                scheduler->beginPostedChangeHold();
        }

        ~PostedChangeHold()
        {
            if (auto* scheduler = ScriptCallbackScheduler::getInstance())
                scheduler->endPostedChangeHold();
        }

        JUCE_DECLARE_NON_COPYABLE (PostedChangeHold)
    };

    /** Posts the job when there is a main window now; it runs with the one there is then.
        A view switch holds the callbacks after it until the job has run. */
    void postToWindow (std::function<void (ScriptWindowAccess&)> job, bool holdLaterCallbacks)
    {
        if (ScriptWindowAccess::getInstance() == nullptr)
            return;

        auto hold = holdLaterCallbacks ? std::make_shared<PostedChangeHold>() : nullptr;

        juce::MessageManager::callAsync ([job = std::move (job), hold]
        {
            if (auto* access = ScriptWindowAccess::getInstance())
                job (*access);
        });
    }

    void addViewSwitch (Table& t, const char* name, View view)
    {
        t[{ G::actionsAndWiring, name }] = [view] (RuntimeEngine&)
        {
            postToWindow ([view] (ScriptWindowAccess& w) { w.showScriptView (view, true); }, true);
        };
    }

    void addViewRead (Table& t, const char* name, View view)
    {
        t[{ G::actionsAndWiring, name }] = [view] (RuntimeEngine& e) { e.pushInt (isShowing (view) ? 1 : 0); };
    }

    /** Posts the action with the calling script's engine context (none: nothing). */
    void addPosted (Table& t, G group, const char* name, void (*action) (EngineContext&))
    {
        t[{ group, name }] = [action] (RuntimeEngine& e)
        {
            if (auto* context = ScriptTargets::contextOf (e))
                juce::MessageManager::callAsync ([action, context] { action (*context); });
        };
    }
}

void SystemFunctionFamilies::addViewFunctions (Table& t)
{
    // The snapshot operations check the setlist mode themselves.
    addPosted (t, G::actionsAndWiring, "TakeSongPartSnapshot", takeSongPartSnapshot);
    addPosted (t, G::actionsAndWiring, "ClearSongPartSnapshot", cancelSongPartSnapshot);
    addPosted (t, G::actionsAndWiring, "PushSnapshotToVariation", pushSongPartSnapshot);

    addViewSwitch (t, "SwitchToPanelView", View::panels);
    addViewSwitch (t, "SwitchToWiringView", View::wiring);
    addViewSwitch (t, "SwitchToSetlistView", View::setlist);
    addViewRead (t, "InPanelView", View::panels);
    addViewRead (t, "InWiringView", View::wiring);
    addViewRead (t, "InSetlistView", View::setlist);
    addViewRead (t, "GlobalRackspaceVisible", View::globalPanels);
    addViewRead (t, "InTunerView", View::tuner);

    t[{ G::actionsAndWiring, "ShowGlobalRackspace" }] = [] (RuntimeEngine& e)
    {
        const bool show = e.popInt() > 0;
        postToWindow ([show] (ScriptWindowAccess& w) { w.showScriptView (View::globalPanels, show); }, true);
    };

    // The main panel hears the toggle on the "Globals" bus, as from its tuner button.
    t[{ G::actionsAndWiring, "ToggleTunerVisible" }] = [] (RuntimeEngine&)
    {
        if (auto* broadcaster = KorvaneNotificationSystem::getGlobalsBroadcaster())
            broadcaster->sendActionMessage (NotificationNames::toggleTunerView);
    };

    t[{ G::system, "ScrollFrontPanel" }] = [] (RuntimeEngine& e)
    {
        scrollFrontPanelAsync (e.popDouble());
    };

    t[{ G::system, "ShowRigManager" }] = [] (RuntimeEngine& e)
    {
        const bool show = e.popInt() > 0;

        auto* context = ScriptTargets::contextOf (e);

        juce::MessageManager::callAsync ([show, context]
        {
            if (! show)
                closeRigManagerWindow();
            else if (context != nullptr)
                RigManagerWindow::show (MIDIControlListener::hostOf (*context));
        });
    };
}
