#include "mainwindow/MainWindow.h"
#include "ui/WindowPlacement.h"
#include "engine/RackSpace.h"
#include "app/StatusMessages.h"
#include "base/DialogService.h"

#include "base/AppProperties.h"
#include "app/Globals.h"
#include "app/KVSplashScreen.h"
#include "base/KorvaneNotificationSystem.h"
#include "base/LifecycleTrace.h"
#include "app/TheVantorApplication.h"
#include "engine/GigManager.h"
#include "mainwindow/MainPanel.h"
#include "midicontrol/KVKeyboardMacroManager.h"

namespace
{
std::atomic<MainWindow*> currentMainWindow { nullptr };
}

MainWindow* MainWindow::getCurrent() noexcept
{
    return currentMainWindow.load();
}

MainWindow::MainWindow()
    : juce::DocumentWindow ("Korvane", juce::Colour (0xff2a2a2a), juce::DocumentWindow::allButtons)
{
    LifecycleTrace::created ("MainWindow");

    auto& options = getAppProperties();
    if (options.customisationLoaded)
        setName (getName() + " (" + options.customDisplayName + ")");

    setUsingNativeTitleBar (true);
    setResizable (true, true);

    mainPanel = new MainPanel();
    setContentOwned (mainPanel, false);

    const auto state = options.getPropertiesFile()->getValue (OptionKeys::mainWindowState);
    if (state.isEmpty() || ! restoreWindowStateFromString (state))
        centreWithSize (1024, 700);

    // A placement saved on a larger or another screen is brought back onto this one.
    setMainWindowForPlacement (this);
    keepWindowOnScreen (this, false);

    // Keystroke macros (the gig script's keystroke callbacks among them).
    addKeyListener (&KVKeyboardMacroManager::getInstance());

    setVisible (true);

    if (auto* bus = getGlobalsNotificationSystem())
        bus->subscribe ("MSG_PERFORM_SYSTEM_STARTUP", this, [this] { performSystemStartup(); });

    currentMainWindow = this;
}

MainWindow::~MainWindow()
{
    if (getMainWindowForPlacement() == this)
        setMainWindowForPlacement (nullptr);

    MainWindow* self = this;
    currentMainWindow.compare_exchange_strong (self, nullptr);
    removeKeyListener (&KVKeyboardMacroManager::getInstance());
    stopTimer();
    mainPanel = nullptr;
    clearContentComponent();

    // The main window outlives the "Globals" bus.
    if (auto* bus = getGlobalsNotificationSystem())
        bus->unsubscribeAll (this);

    LifecycleTrace::deleted ("MainWindow");
}

void MainWindow::performSystemStartup()
{
    if (startupComplete)
        return;

    // There is no plug-in scan to wait for yet, so start-up completes at once.
    completeStartup();
}

void MainWindow::completeStartup()
{
    updateSplashScreenProgress ("Own the stage!", 1.0, 3);

    startupComplete = true;

    if (pendingStartupGigFile.isNotEmpty())
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (pendingStartupGigFile);
        pendingStartupGigFile = {};

        if (auto* gig = getGigManager())
        {
            const auto result = gig->openGigFile (file);
            if (result.failed())
                juce::Logger::writeToLog ("Gig file not opened: " + result.getErrorMessage());
            else
                juce::Logger::writeToLog ("Gig file opened: " + file.getFullPathName());
        }
    }

    startTimer (timerPeriod);
    juce::Logger::writeToLog ("Start-up complete");
}

void MainWindow::saveWindowState()
{
    getAppProperties().getPropertiesFile()->setValue (OptionKeys::mainWindowState, getWindowStateAsString());
}

void MainWindow::refreshBottomPanel()
{
    if (mainPanel != nullptr)
        mainPanel->rebuildChannelStrips();
    restartMainTimer();
}

void MainWindow::closeButtonPressed()
{
    if (auto* app = TheVantorApplication::getInstance())
        app->systemRequestedQuit();
}

void MainWindow::activeWindowStatusChanged()
{
    if (windowActivationHook)
        windowActivationHook (this);
}

//==============================================================================
void MainWindow::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.add (saveGigCommand);
}

void MainWindow::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    // Undescribed while shutting down or without a main panel.
    if (shuttingDown.load() || mainPanel == nullptr)
        return;

    if (commandID == saveGigCommand)
    {
        result.setInfo ("Save", "Saves the current Gig to a file", "General", 0);
        result.addDefaultKeypress ('s', juce::ModifierKeys::ctrlModifier);
    }
}

bool MainWindow::perform (const InvocationInfo& info)
{
    if (info.commandID == saveGigCommand)
    {
        saveGig();
        return true;
    }

    return false;
}

void MainWindow::saveGig()
{
    auto* gig = getGigManager();

    if (gig == nullptr)
        return;

    if (gig->getFile() != juce::File() && gig->loadedFileVersion != RackSpace::documentVersion)
    {
        if (DialogService::show ({ DialogService::Icon::question, "Are you sure?",
                                   "You are about to overwrite a file that has been created with a different version of Korvane.\n\n Are you sure?",
                                   { "OK", "Cancel" } }) != 0)
            return;
    }

    const auto result = gig->save (true, false);

    if (result == juce::FileBasedDocument::savedOk)
        showStatusInfo ("Gig file saved", true);
    else if (result == juce::FileBasedDocument::failedToWriteToFile)
        showStatusError ("Gig file was not saved");
}
