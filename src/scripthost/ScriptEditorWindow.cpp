/*
 * Shows the script view in a desktop window whose tab 0 holds the live script, loaded from the
 * script manager's source. The close button only hides the window, so the text in it stays.
 * Position and size are written back to the manager on moves, resizes and hiding, and the
 * constructor restores them from there.
 */
#include "scripthost/ScriptEditorWindow.h"

#include "base/ApplicationFrame.h"
#include "scripthost/KVCodeEditorComponent.h"
#include "scripthost/KVScriptManager.h"
#include "scripthost/ScriptView.h"
#include "base/AppProperties.h"
#include "base/KVOptionsFile.h"
#include "base/KorvaneNotificationSystem.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "ui/MainWindowServices.h"
#include "ui/WindowPlacement.h"
#include "ui/WindowStateClamp.h"

ScriptEditorWindow::ScriptEditorWindow (KVScriptManager& owner)
    : juce::DocumentWindow ("Script Editor", juce::Colour (0xffd3d3d3), juce::DocumentWindow::closeButton, true),
      scriptManager (owner)
{
    scriptView = new ScriptView (&owner);
    // The window owns the view from here on; scriptView is just a pointer for access.
    setContentOwned (scriptView, true);

    setUsingNativeTitleBar (true);
    setResizable (true, false);
    setTopLeftPosition (10, 10);

    updateTitles();
    loadContent (owner.getSource());

    if (owner.scriptWindowState.isNotEmpty())
        restoreWindowStateFromString (WindowStateClamp::clampToScreens (owner.scriptWindowState));

    keepWindowOnScreen (this, true);

    // Lets the main window's command shortcuts work while this window has the keyboard focus. The
    // pointer is kept so that the destructor can remove the same listener.
    if (auto* mainWindow = MainWindowServices::getCurrent())
        if (auto* commands = mainWindow->getCommandManager())
            if ((keyListener = commands->getKeyMappings()) != nullptr)
                addKeyListener (keyListener);

    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
        bus->subscribe (NotificationNames::rackSpaceModified, this, [this] { updateTitles(); });
}

ScriptEditorWindow::~ScriptEditorWindow()
{
    // The subscribed callback captures this and uses scriptView, so it has to go before the
    // content is deleted below.
    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
        bus->unsubscribeAll (this);

    if (keyListener != nullptr)
        removeKeyListener (keyListener);

    clearContentComponent();
}

void ScriptEditorWindow::updateTitles()
{
    const auto title = titleFor (scriptManager.getScriptOwnerName());
    if (getName() != title)
    {
        setName (title);
        repaint();
    }

    // Tab 0 may be missing, so the count is checked before its name is read.
    auto& tabs = scriptView->getTabs();
    if (tabs.getNumTabs() > 0 && tabs.getTabNames()[0] != scriptView->getLiveTabName())
        tabs.setTabName (0, scriptView->getLiveTabName());
}

void ScriptEditorWindow::loadContent (const juce::String& text)
{
    if (auto* live = scriptView->getCodeEditor (0))
        live->loadContent (text);
}

juce::String ScriptEditorWindow::getContent() const
{
    auto* live = scriptView->getCodeEditor (0);
    return live != nullptr ? live->getDocument().getAllContent() : juce::String();
}

// Compares whole texts, so an edit that was typed and then undone does not count.
bool ScriptEditorWindow::hasUncompiledEdits() const
{
    return getContent() != scriptManager.getSource();
}

void ScriptEditorWindow::showEditor()
{
    setVisible (true);

    if (auto* store = AppProperties::getInstanceIfCreated())
        if (auto* file = store->getPropertiesFile();
            file != nullptr && file->getBoolValue (OptionKeys::Property_KVScript_CenterScriptEditorOverMousePosition, false))
            setCentrePosition (juce::Desktop::getMousePosition());

    // Centring on a mouse near a screen edge can push part of the window outside, so this comes
    // after it.
    keepWindowOnScreen (this, true);
    toFront (true);

    // The focus goes to the tab in front, which need not be the live script.
    if (auto* editor = scriptView->getCurrentCodeEditor())
        editor->grabKeyboardFocus();
}

void ScriptEditorWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();
    ApplicationFrame::windowActivationChanged (this);
}

void ScriptEditorWindow::closeButtonPressed()
{
    setVisible (false);
}

void ScriptEditorWindow::storeWindowState()
{
    scriptManager.scriptWindowState = getWindowStateAsString();
}

// Stores the state on hiding, since moved and resized ignore a hidden window.
void ScriptEditorWindow::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();
    if (! isVisible())
        storeWindowState();
}

// The visibility test here and in resized keeps the constructor's own placement, made while the
// window is still hidden, from overwriting the saved state before it is restored.
void ScriptEditorWindow::moved()
{
    juce::DocumentWindow::moved();
    if (isVisible())
        storeWindowState();
}

void ScriptEditorWindow::resized()
{
    juce::DocumentWindow::resized();
    if (isVisible())
        storeWindowState();
}
