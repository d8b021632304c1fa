/*
 * Forwards requests made through the MainWindowServices interface to the main window, its panel or
 * the JUCE desktop. The object registers itself as the current services when constructed and
 * withdraws when destroyed, and it holds the window by reference, so the window must outlive it.
 * The main panel is fetched anew for each request that needs it and may be absent: actions then do
 * nothing, and queries return false, null or an empty array.
 */
#include "mainwindow/MainWindowServicesBridge.h"
#include "mainwindow/UIStateQueries.h"

#include "inspectors/WidgetInspectorPanel.h"

#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/MainWindow.h"
#include "pluginwindows/GraphEditorPanel.h"
#include "pluginwindows/PluginComponent.h"
#include "pluginwindows/WiringView.h"

MainWindowServicesBridge::MainWindowServicesBridge (MainWindow& w)
    : window (w)
{
    setCurrent (this);
}

MainWindowServicesBridge::~MainWindowServicesBridge()
{
    clearCurrent (this);
}

void MainWindowServicesBridge::createNewGig (bool fromTemplate)
{
    window.createNewGig (fromTemplate);
}

void MainWindowServicesBridge::updatePropertiesPanel()
{
    if (auto* panel = window.getMainPanel())
        panel->getRightPane().getFrontViewTab().updatePropertiesPanel();
}

// The leading :: selects the free function. Without it the name would resolve to this method,
// which would call itself without end.
void MainWindowServicesBridge::switchToRightPaneTab (int tab)
{
    ::switchToRightPaneTab (tab);
}

void MainWindowServicesBridge::bringToFrontWithFocus()
{
    window.toFront (true);
}

void MainWindowServicesBridge::sendToBack()
{
    window.toBack();
}

void MainWindowServicesBridge::setFullScreen (bool shouldBeFullScreen)
{
    window.setFullScreen (shouldBeFullScreen);
}

void MainWindowServicesBridge::showSetlistView()
{
    if (auto* panel = window.getMainPanel())
        panel->setSetlistMode (true);
}

bool MainWindowServicesBridge::isPanelViewShowing()
{
    // Qualified for the same reason as in switchToRightPaneTab.
    return ::isPanelViewShowing();
}

bool MainWindowServicesBridge::isFullScreen()
{
    return window.isFullScreen();
}

// True only if this very window is the kiosk component, not if another component is.
bool MainWindowServicesBridge::isKioskMode()
{
    return juce::Desktop::getInstance().getKioskModeComponent() == &window;
}

// Acts only on a real change, so repeated calls are harmless, and switching off leaves another
// component's kiosk mode alone. The false argument tells JUCE not to allow menus and bars.
void MainWindowServicesBridge::setKioskMode (bool on)
{
    auto& desktop = juce::Desktop::getInstance();

    if (on && desktop.getKioskModeComponent() != &window)
        desktop.setKioskModeComponent (&window, false);
    else if (! on && desktop.getKioskModeComponent() == &window)
        desktop.setKioskModeComponent (nullptr, false);
}

// The pointer is borrowed from the panel: callers must not delete it or keep it beyond the panel's
// life.
juce::Viewport* MainWindowServicesBridge::getFrontPanelViewport()
{
    auto* panel = window.getMainPanel();
    return panel != nullptr ? &panel->getRightPane().getFrontView() : nullptr;
}

bool MainWindowServicesBridge::isPanelEditMode()
{
    auto* panel = window.getMainPanel();
    return panel != nullptr && panel->isPanelEditMode();
}

void MainWindowServicesBridge::toggleEditMode()
{
    if (auto* panel = window.getMainPanel())
        panel->toggleEditMode();
}

juce::Component* MainWindowServicesBridge::getWiringView()
{
    auto* panel = window.getMainPanel();
    return panel != nullptr ? &panel->getWiringView() : nullptr;
}

juce::Component* MainWindowServicesBridge::getWidgetInspectorPanel()
{
    auto* panel = window.getMainPanel();
    return panel != nullptr ? &panel->getRightPane().getFrontViewTab().getWidgetInspector() : nullptr;
}

// The inspector is asked only in edit mode, so a learn state outside it reads as false.
bool MainWindowServicesBridge::isWidgetInspectorLearningParameter()
{
    auto* panel = window.getMainPanel();
    return panel != nullptr && panel->isPanelEditMode()
           && panel->getRightPane().getFrontViewTab().getWidgetInspector().isParameterLearnActive();
}

juce::Array<juce::Component*> MainWindowServicesBridge::getSelectedWiringBlocks()
{
    auto* panel = window.getMainPanel();
    // Either the panel or its graph panel may be missing, and both cases end in an empty
    // selection.
    auto* canvas = panel != nullptr ? panel->getWiringView().getGraphPanel() : nullptr;
    juce::Array<juce::Component*> selected;

    if (canvas != nullptr)
        for (auto* block : canvas->getSelectedPluginComponents())
            selected.add (block);

    return selected;
}

// The update runs later from the message loop, and several requests made before then are merged
// into one.
void MainWindowServicesBridge::triggerMenuUpdate()
{
    window.triggerAsyncUpdate();
}

juce::ApplicationCommandManager* MainWindowServicesBridge::getCommandManager()
{
    return window.getHost().getCommandManager();
}
