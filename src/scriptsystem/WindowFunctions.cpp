#include "scriptsystem/SystemFunctionFamilies.h"
#include "scriptsystem/ScriptWindowAccess.h"
#include "ui/MainWindowShortcuts.h"
#include <juce_gui_basics/juce_gui_basics.h>

/*
    The main window from a script: shown, hidden, raised, lowered, minimised, in kiosk
    or full-screen mode, and its state as text. Every change is posted to the message
    thread, where the window is looked up again (a window gone by then is left alone);
    the reads report the state before any change still waiting.
*/
namespace
{
    using Table = SystemFunctionCatalogue::ImplementationTable;
    using G = SystemFunctionCatalogue::Group;

    juce::ResizableWindow* mainWindow()     { return ScriptWindowAccess::findMainWindow(); }

    /** Posts the change when there is a main window now; it runs with the main window
        there is then. */
    void postToMainWindow (std::function<void (juce::ResizableWindow&)> change)
    {
        if (mainWindow() == nullptr)
            return;

        juce::MessageManager::callAsync ([change = std::move (change)]
        {
            if (auto* window = mainWindow())
                change (*window);
        });
    }
}

void SystemFunctionFamilies::addWindowFunctions (Table& t)
{
    t[{ G::windows, "GetKVWindowVisible" }] = [] (RuntimeEngine& e)
    {
        auto* window = mainWindow();
        e.pushInt (window != nullptr && window->isVisible() ? 1 : 0);
    };

    t[{ G::windows, "KVWindowVisible" }] = [] (RuntimeEngine& e)
    {
        const bool visible = e.popInt() > 0;
        postToMainWindow ([visible] (juce::ResizableWindow& w) { w.setVisible (visible); });
    };

    t[{ G::windows, "KVWindowToFront" }] = [] (RuntimeEngine&)
    {
        bringMainWindowToFrontAsync();
    };

    t[{ G::windows, "KVWindowToBack" }] = [] (RuntimeEngine&)
    {
        postToMainWindow ([] (juce::ResizableWindow& w) { w.toBack(); });
    };

    t[{ G::windows, "MinimizeOrRestoreKVWindow" }] = [] (RuntimeEngine& e)
    {
        const bool minimise = e.popInt() > 0;
        postToMainWindow ([minimise] (juce::ResizableWindow& w) { w.setMinimised (minimise); });
    };

    t[{ G::windows, "GetKVWindowKioskMode" }] = [] (RuntimeEngine& e)
    {
        auto* window = mainWindow();
        e.pushInt (window != nullptr && juce::Desktop::getInstance().getKioskModeComponent() == window ? 1 : 0);
    };

    t[{ G::windows, "SetKVWindowKioskMode" }] = [] (RuntimeEngine& e)
    {
        const bool kiosk = e.popInt() > 0;

        juce::MessageManager::callAsync ([kiosk]
        {
            auto* window = mainWindow();

            if (kiosk && window != nullptr)
                juce::Desktop::getInstance().setKioskModeComponent (window);
            else if (! kiosk)
                juce::Desktop::getInstance().setKioskModeComponent (nullptr);
        });
    };

    t[{ G::windows, "SetKVWindowFullScreen" }] = [] (RuntimeEngine& e)
    {
        const bool fullScreen = e.popInt() > 0;
        postToMainWindow ([fullScreen] (juce::ResizableWindow& w) { w.setFullScreen (fullScreen); });
    };

    t[{ G::windows, "GetKVWindowState" }] = [] (RuntimeEngine& e)
    {
        auto* window = mainWindow();
        e.pushString (window != nullptr ? window->getWindowStateAsString() : juce::String());
    };

    t[{ G::windows, "SetKVWindowState" }] = [] (RuntimeEngine& e)
    {
        const auto state = e.popString();
        postToMainWindow ([state] (juce::ResizableWindow& w) { w.restoreWindowStateFromString (state); });
    };
}
