// The main window's part of start-up: the start-up step, start-up completion, new
// gigs, the view switch every subsystem uses and the MIDI clock actions.

#include "mainwindow/MainWindow.h"
#include "base/OptionReads.h"

#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/UpdateChecker.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/MainWindowMessages.h"
#include "midicontrol/KVKeyboardMacroManager.h"
#include "mididevice/KVAudioDeviceManager.h"
#include "scripthost/GigScript.h"
#include "ui/ActivityIndicatorComponent.h"
#include "ui/ApplicationUndoManager.h"
#include "script/vm/KVTimers.h"


namespace
{
const char* const newInstanceMessage =
    "You just created a new instance of Korvane.\n"
    "You can open this instance from the main application File menu.\n\n"
    "This instance is a complete new environment.\n"
    "Please assign devices that can send MIDI Program Change messages into it\n"
    "along with other MIDI and OSC properties.\n\n"
    "IMPORTANT: Do not open the same instance twice.";

const char* const noPluginsMessage =
    "Korvane could not find any VST plugins in standard plugin folders. If your plugins are located elsewhere - "
    "please open the Plugin Manager (Windows->Plugin Manager), then click on the Manage button and set the VST "
    "folders.Once done - click on the Scan for new or updated plugins button.";

// The window takes commands while the start-up scan runs: a gig the performer opens
// or makes meanwhile is marked with this property and kept by start-up completion.
const juce::Identifier gigChangedBeforeStartup ("gigChangedBeforeStartup");

// Shows an information box once the message loop gets to it; the caller goes on.
void showMessageLater (const juce::String& title, const juce::String& message)
{
    juce::MessageManager::callAsync ([title, message]
    {
        DialogService::showMessage (DialogService::Icon::info, title, message);
    });
}

// Boxes asked for during start-up wait until it has completed: the gig load further
// on runs the message loop, and a box's own loop would hold the start-up there.
void postStartupBoxes (juce::StringPairArray& boxes)
{
    for (auto& title : boxes.getAllKeys())
        showMessageLater (title, boxes[title]);
    boxes.clear();
}
} // namespace

//==============================================================================
juce::StringArray MainWindow::getGreetings()
{
    return { "Break a leg!", "Gig with confidence!", "Own the stage!" };
}

int MainWindow::getStartupViewMode (int openMode, int lastMode)
{
    const int mode = openMode < 1 ? lastMode : (juce::jmin (openMode, 4) == 1 ? lastMode : juce::jmin (openMode, 4));
    return mode >= 2 && mode <= 4 ? mode : 0;
}

juce::StringArray MainWindow::getRecentGigFiles()
{
    juce::RecentlyOpenedFilesList recent;
    recent.setMaxNumberOfItems (10);
    if (auto* store = AppProperties::getInstanceIfCreated())
        recent.restoreFromString (store->getPropertiesFile()->getValue (OptionKeys::recentVantorFiles));

    juce::StringArray files;
    for (int i = 0; i < recent.getNumFiles(); ++i)
        files.add (recent.getFile (i).getFullPathName());
    return files;
}

//==============================================================================
void MainWindow::performSystemStartup()
{
    // 1.-3. The one-shot choices of this start.
    startupChoices = std::make_unique<MainWindowHost::StartupChoices>();
    host->chooseStartupOptions (*startupChoices);
    host->applyStartupChoices (*startupChoices);


    // 4.
    if (! startupChoices->scanPlugins)
    {
        context.broadcast (MainWindowMessages::pluginScanFinished);
        return;
    }

    // 5. The scan sends the message itself when it is done. It runs beside the
    // window: a plug-in that hangs while it is examined holds back only the gig,
    // which opens when the scan is done, never the performer.
    host->updateSplashScreenProgress ("Scanning for new or updated plugins.\nPlease wait...", 0.0, 0.0);

    juce::WeakReference<MainWindow> self (this);
    const bool started = host->startPluginScan ([self] (const juce::String& message, double)
    {
        if (auto* w = self.get(); w != nullptr && w->mainPanel != nullptr && ! w->startupComplete)
            w->mainPanel->addLogMessage (message.replace ("\n", " "), true);
    });

    if (! started)
    {
        context.broadcast (MainWindowMessages::pluginScanFinished);
        return;
    }

    host->updateSplashScreenProgress ("Scanning for new or updated plugins.\nThe gig opens when the scan is done.", 0.0, 1.0);
    juce::Logger::writeToLog ("Main window usable while the plug-in scan runs");
}

void MainWindow::completeStartup()
{
    if (startupComplete || startupCompleting)
        return;

    const juce::ScopedValueSetter<bool> completing (startupCompleting, true);
    auto* gig = context.findGig();

    if (startupChoices == nullptr)
    {
        startupChoices = std::make_unique<MainWindowHost::StartupChoices>();
        host->chooseStartupOptions (*startupChoices);
    }

    // 1.
    const auto greetings = getGreetings();
    host->updateSplashScreenProgress (greetings[juce::Random::getSystemRandom().nextInt (greetings.size())], 1.0, 3.0);

    // 2.
    host->initialiseExtensions (startupChoices->loadExtensions);

    // 3.
    if (gig != nullptr)
        gig->switchToRackspace (0, -1, true, nullptr);

    // 4. MIDI control works from here on.
    if (auto* devices = host->getDeviceManager())
        if (auto* listener = host->getMidiControlListener())
            devices->addMidiInputDeviceCallback ({}, listener);

    // 5.
    if (host->isFirstStartOfInstance())
        startupBoxes.set ("New instance created", newInstanceMessage);

    // 6.
    removeKeyListener (&KVKeyboardMacroManager::getInstance());
    addKeyListener (&KVKeyboardMacroManager::getInstance());

    // 7.
    if (host->noVstPluginsKnown())
        startupBoxes.set ("No plugins found", noPluginsMessage);

    // 8. The view the performer chose.
    if (auto* store = AppProperties::getInstanceIfCreated())
    {
        auto* file = store->getPropertiesFile();
        const int mode = getStartupViewMode (OptionKeys::readInt (*file, OptionKeys::openMode), OptionKeys::readInt (*file, OptionKeys::lastMode));

        if (mode == 2 || mode == 4)
            switchToRightPaneTab (0);
        else if (mode == 3)
            switchToRightPaneTab (1);

        if (mode == 4 && mainPanel != nullptr)
            mainPanel->setSetlistMode (true);
    }

    // 9. The gig: the command line's, else the last one, else a new one.
    const bool fromTemplate = AppProperties::getInstanceIfCreated() == nullptr
                                  || AppProperties::getInstanceIfCreated()->getOpenTemplateDialog();

    if (getProperties().contains (gigChangedBeforeStartup))
    {
        // The performer opened or made a gig while the scan ran: it stays.
        commandLineGigFile = {};
    }
    else if (commandLineGigFile.isNotEmpty())
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (commandLineGigFile);
        commandLineGigFile = {};

        if (file.existsAsFile())
            loadGigFile (file);
        else
            createNewGig (fromTemplate);
    }
    else if (! startupChoices->loadLastGig)
    {
        createNewGig (fromTemplate);
    }
    else
    {
        const auto recent = getRecentGigFiles();
        const juce::File last (recent[0]);

        if (recent.size() > 0 && last.exists())
            loadGigFile (last);
        else
            createNewGig (fromTemplate);
    }

    // 10. A hint, unless the performer turned them off.
    {
        juce::WeakReference<MainWindow> self (this);
        KVTimers::callLater (100, [self]
        {
            if (auto* w = self.get())
                w->host->showRandomHint (false);
        });
    }

    // 11. Update checks: the choice is kept, nothing is fetched.
    {
        auto& updates = UpdateChecker::getInstance();
        auto* store = AppProperties::getInstanceIfCreated();
        updates.setAutomaticCheckForUpdates (store == nullptr || store->getAutoUpdate());
        updates.setAppcastUrl (UpdateChecker::getDefaultAppcastUrl());
        updates.init();
    }

    // 12.
    startTimer (timerPeriod);
    startupComplete = true;

    // 13.
    installMidiClockActions();

    // 14.
    refreshMenusAndCommands();

    // 15.
    host->checkOscServer();

    context.broadcast (MainWindowMessages::rackSpaceSwitched);
    juce::Logger::writeToLog ("Start-up complete");
    postStartupBoxes (startupBoxes);
}

//==============================================================================
void MainWindow::loadGigFile (const juce::File& file)
{
    auto* gig = beginGigChange();
    if (gig == nullptr)
        return;

    // While Shift is down the load offers to stop before each rackspace.
    const auto result = gig->openGigFile (file);

    if (result.failed())
    {
        juce::Logger::writeToLog ("Gig file not opened: " + result.getErrorMessage());
        host->reportGigLoadError (file.getFullPathName(), result.getErrorMessage());
    }
    else
    {
        juce::Logger::writeToLog ("Gig file opened: " + file.getFullPathName());
    }

    // The title follows the gig whatever way the load went.
    updateTitle();
    refreshBottomPanel();
    triggerAsyncUpdate();
}

void MainWindow::leaveEditMode()
{
    if (mainPanel != nullptr && mainPanel->isPanelEditMode())
        mainPanel->toggleEditMode();
}

GigManager* MainWindow::beginGigChange()
{
    if (! startupComplete && ! startupCompleting)
        getProperties().set (gigChangedBeforeStartup, true);

    auto* gig = context.findGig();
    if (gig != nullptr)
        leaveEditMode();

    return gig;
}

void MainWindow::createNewGig (bool fromTemplate)
{
    // 1.
    auto* gig = beginGigChange();
    if (gig == nullptr)
        return;

    auto emptyGig = [&]
    {
        if (auto* script = context.findGigScript())
            script->clearScript();
        gig->newEmptyGig();
    };

    if (! fromTemplate)
    {
        // 2.
        emptyGig();
    }
    else
    {
        // 3.
        std::unique_ptr<juce::XmlElement> templateGig;
        const auto choice = host->chooseGigTemplate (templateGig);

        if (choice == MainWindowHost::TemplateChoice::templateGig && templateGig != nullptr)
        {
            if (auto* script = context.findGigScript())
                script->clearScript();
            host->rebuildChannelStrips();

            std::unique_ptr<juce::Label> loading;
            if (mainPanel != nullptr)
            {
                loading = std::make_unique<juce::Label> ("lblTemp", "Loading template...");
                loading->setJustificationType (juce::Justification::centred);
                loading->setColour (juce::Label::backgroundColourId, juce::Colour (0xff2a2a2a));
                loading->setColour (juce::Label::textColourId, juce::Colour (0xfff5f5f5));
                loading->setBounds (0, MainPanel::topBarHeight, mainPanel->getWidth(), mainPanel->getHeight() - MainPanel::topBarHeight);
                mainPanel->addAndMakeVisible (*loading);
                runMessageLoopFor (50);
            }

            gig->loadFromXml (*templateGig, false);
            host->checkOscServer();
            context.broadcast (MainWindowMessages::gigNameChanged);
            gig->setFile ({});

            // Each rackspace is shown once in the wiring view and fitted to it; the wait
            // for the view is bounded, so a view that never shows a rackspace cannot
            // hold the new gig up.
            for (int i = 0; i < gig->getNumRackspaces(); ++i)
            {
                gig->switchToRackspace (i, -1, true, nullptr);
                auto* rackspace = gig->getRackspace (i);

                if (mainPanel != nullptr)
                {
                    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) templateRackspaceWaitMs;
                    while (mainPanel != nullptr && ! mainPanel->getRightPane().wiringViewShows (rackspace)
                           && juce::Time::getMillisecondCounter() < deadline)
                        runMessageLoopFor (10);

                    if (mainPanel != nullptr)
                        mainPanel->getRightPane().fitWiringBlocksToView();
                }
            }

            gig->switchToRackspace (0, -1, true, nullptr);

            juce::StringArray names;
            for (int i = 0; i < gig->getNumRackspaces(); ++i)
                if (auto* rackspace = gig->getRackspace (i))
                    names.add (rackspace->getName());
            juce::Logger::writeToLog ("Gig template opened, rackspaces: " + names.joinIntoString (", "));

            if (loading != nullptr && mainPanel != nullptr)
                mainPanel->removeChildComponent (loading.get());
        }
        else if (choice == MainWindowHost::TemplateChoice::openExisting)
        {
            if (auto* script = context.findGigScript())
                script->clearScript();
            openGig();
        }
        else if (choice == MainWindowHost::TemplateChoice::nothing)
        {
            context.broadcast (MainWindowMessages::rackSpaceModified);
        }
        else
        {
            emptyGig();
        }
    }

    // 4.
    if (gig->hasChangedSinceSaved())
        gig->setChangedFlag (false);

    updateTitle();
    refreshBottomPanel();
    triggerAsyncUpdate();
}

//==============================================================================
void MainWindow::switchToRightPaneTab (int tab)
{
    clearUndoHistoryNow();
    context.broadcast (undoUnsupportedMessage);

    if (mainPanel != nullptr)
        mainPanel->showRightPaneTab (tab);
}

void MainWindow::cycleViews()
{
    clearUndoHistoryNow();
    context.broadcast (undoUnsupportedMessage);

    if (mainPanel == nullptr)
        return;

    if (mainPanel->isSetlistModeOn() || mainPanel->getRightPaneTabIndex() != 0)
        mainPanel->showRightPaneTab (0);
    else
        mainPanel->showRightPaneTab (1);
}

//==============================================================================
// MIDI clock

void MainWindow::installMidiClockActions()
{
    auto* devices = host->getDeviceManager();
    if (devices == nullptr)
        return;

    // The context outlives the window and the device layer's actions.
    auto* engine = &context;

    // Tempo and transport reach the gig on the message thread: the MIDI thread holds
    // the MIDI-callback lock and must not wait for anything the message thread holds.
    auto tempo = [engine] (float bpm)
    {
        juce::MessageManager::callAsync ([engine, bpm]
        {
            auto* gig = engine->findGig();
            if (gig == nullptr)
                return;

            auto* rackspace = gig->getCurrentRackspace (false);
            if (rackspace == nullptr || ! rackspace->getSettings().syncClock || gig->isLinkEnabled())
                return;

            gig->setTempo (bpm, false);
            if (bpm >= 20.0f && bpm <= 640.0f)
                rackspace->getSettings().bpm = bpm;
        });
    };

    auto transport = [engine] (bool playing)
    {
        juce::MessageManager::callAsync ([engine, playing]
        {
            if (auto* gig = engine->findGig())
                gig->setPlaying (playing, false);
        });
    };

    // Every clock message: counted under the MIDI-callback lock, which also guards the
    // clock-following flag (the device layer already holds it when it calls; the lock
    // is recursive). Once a beat the clock lamp lights through its asynchronous update.
    auto* lamp = host->getActivityLamp (0);
    auto tick = [engine, lamp]
    {
        auto* gig = engine->findGig();
        if (gig == nullptr || ! gig->playHead.midiClockSync.load())
            return;

        juce::uint64 ticks = 0;
        {
            const juce::ScopedLock sl (engine->getMidiCallbackLock());
            gig->playHead.midiClockTick();
            ticks = gig->playHead.getMidiClockTicks();
        }

        if (lamp != nullptr && ticks % 24 == 0)
            lamp->trigger (false);
    };

    devices->setMidiClockActions (tempo, transport, tick);
}
