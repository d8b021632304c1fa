// The main window: construction, window state, title, renderer, full screen, the
// close button and the 50 ms tick. Start-up completion is in MainWindowStartup.cpp,
// the commands and menus in MainWindowCommandActions.cpp, the MIDI device poll in
// MainWindowMidiDevices.cpp.

#include "mainwindow/MainWindow.h"
#include "ui/WindowStateClamp.h"
#include "mainwindow/panes/SlideInMessageComponent.h"
#include "mainwindow/MainWindowServicesBridge.h"
#include "mainwindow/GigLoadProgressBox.h"

#include "base/AppProperties.h"
#include "base/KorvaneNotificationSystem.h"
#include "base/LifecycleTrace.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "mainwindow/MainPanel.h"
#include <typeinfo>
#include "mainwindow/MainWindowMessages.h"
#include "midi/MIDIMessageSender.h"
#include "pluginwindows/LatencyTesterWindow.h"
#include "pluginwindows/PluginWindow.h"
#include "midicontrol/KVKeyboardMacroManager.h"
#include "mididevice/KVAudioDeviceManager.h"
#include "scripthost/ScriptLogger.h"
#include "ui/ActivityIndicatorComponent.h"
#include "ui/KVTooltipWindow.h"
#include "ui/WindowPlacement.h"

namespace
{
// Set in construct() and cleared in the destructor. Being atomic, it can be read on other threads,
// but reading it does not keep the window alive.
std::atomic<MainWindow*> currentMainWindow { nullptr };

// Asks only for a store that already exists, so looking up an option never creates one. Null means
// no store, and callers then skip reading or writing.
KVOptionsFile* optionsFile()
{
    auto* store = AppProperties::getInstanceIfCreated();
    return store != nullptr ? store->getPropertiesFile() : nullptr;
}

// Writes an option only when it changes (the file then saves on its own schedule).
void storeOption (const char* key, const juce::var& value)
{
    if (auto* file = optionsFile())
    {
        // Held across the comparison and the write, so another thread using the same lock cannot
        // change the value in between.
        const juce::ScopedLock sl (file->getLock());
        // Values are compared as text, so a split position of 300 matches a stored "300". The
        // containsKey test gets a missing key written even when the new value is an empty string.
        if (! file->containsKey (key) || file->getValue (key) != value.toString())
            file->setValue (key, value);
    }
}
} // namespace

MainWindow* MainWindow::getCurrent() noexcept
{
    return currentMainWindow.load();
}

//==============================================================================
// The window used without an application answers every question with its default.
MainWindow::MainWindow (EngineContext& engineContext)
    : juce::DocumentWindow (applicationTitle, juce::Colour (0xffd3d3d3), juce::DocumentWindow::allButtons),
      ownHost (std::make_unique<MainWindowHost> (engineContext)),
      host (ownHost.get()),
      context (engineContext)
{
    LifecycleTrace::created ("MainWindow");
    construct();
}

MainWindow::MainWindow (MainWindowHost& h)
    : juce::DocumentWindow (applicationTitle, juce::Colour (0xffd3d3d3), juce::DocumentWindow::allButtons),
      host (&h),
      context (h.getContext())
{
    LifecycleTrace::created ("MainWindow");
    construct();
}

// Shared end of both constructors; host and context are already set. The order matters: the panel
// must exist before its split is restored, and the progress box before the gig is given a pointer
// to it.
void MainWindow::construct()
{
    // 1. Timer, tooltips and the device lists.
    timerPeriod = 50;
    tooltipWindow = std::make_unique<KVTooltipWindow> (nullptr, 700);
    servicesBridge = std::make_unique<MainWindowServicesBridge> (*this);
    // Counted in ticks, not milliseconds: 1000 / 50 * 2 = 40 ticks, so the MIDI devices are looked
    // at every two seconds.
    midiPollPeriod = 1000 / timerPeriod * 2;

    // 2.
    setResizable (true, false);
    centreWithSize (getWidth(), getHeight());
    setUsingNativeTitleBar (true);

    // 3. The main panel, reachable through the window from everywhere.
    mainPanel = new MainPanel (*this);
    // Set after the panel is built: while the MainPanel constructor runs, getCurrent() does not
    // return this window yet.
    currentMainWindow = this;
    context.state().mainWindowExists = true;
    // The window owns the panel from here on and takes its size from it. mainPanel is only a
    // reference, and clearContentComponent() is what deletes the panel.
    setContentOwned (mainPanel, true);
    startupComplete = false;
    setResizeLimits (1024, 600, std::numeric_limits<int>::max(), std::numeric_limits<int>::max());

    // 4.-5. The placement and the split.
    if (auto* file = optionsFile())
    {
        const auto state = file->getValue (OptionKeys::mainWindowState);
        // Without a saved state the centred placement from step 2 stays.
        if (state.isNotEmpty())
            restoreWindowStateFromString (WindowStateClamp::clampToScreens (state));

        auto& split = mainPanel->getSplit();
        // The split's current position is the default, so a missing option leaves the split where
        // it is.
        split.setSplitPosition (file->getIntValue (OptionKeys::mainSplitterPos, split.getSplitPosition()));
    }

    // 6.
    setInitialTitle();
    // Shown only after the placement and title are set, so the window does not appear in one place
    // and then jump to another.
    setVisible (true);

    // 7. The script log window, also the gig's log; the gig loads' progress box.
    if (ScriptLogger::getCurrent() == nullptr)
        if (auto* gig = context.findGig())
            gig->scriptLoggerWindow = new ScriptLogger();

    loadProgressBox = std::make_unique<GigLoadProgressBox>();

    if (auto* gig = context.findGig())
        gig->setLoadProgress (loadProgressBox.get());

    // 8. The device lists, without announcements.
    midiPollCountdown = midiPollPeriod;
    refreshMidiDevices (false);
    // Matches the "0%" the CPU label starts with; timerCallback() writes the label only when the
    // average differs from this.
    lastCpuPercent = 0;

    // 9.
    subscribeToGlobalMessages();

    // 10. Keys, priority, menus and commands.
    if (auto* commands = host->getCommandManager())
    {
        // The window becomes a command target and its keys go through the shared key mappings. The
        // destructor takes back the first-target role and both key listeners, since the command
        // manager and the monitor are not owned here.
        commands->registerAllCommandsForTarget (this);
        commands->setFirstCommandTarget (this);
        addKeyListener (commands->getKeyMappings());

        // The program's keys work while the MIDI monitor has the focus.
        if (auto* monitor = host->getMidiMonitorWindow())
            monitor->addKeyListener (commands->getKeyMappings());
    }
    // Applies to the whole process, not just to this window.
    juce::Process::setPriority (juce::Process::HighPriority);
    // The window is its own menu model, so the menu bar holds a pointer back to it until the
    // destructor calls setMenuBar (nullptr).
    setMenuBar (this);

    // 11. A placement saved on a larger or another screen is brought back onto this one.
    setMainWindowForPlacement (this);
    keepWindowOnScreen (this, false);
    juce::Desktop::setScreenSaverEnabled (false);

    // 12. Ctrl held while the window opens starts with the platform's renderer.
    if (! juce::ModifierKeys::getCurrentModifiersRealtime().isCtrlDown())
    {
        if (auto* file = optionsFile())
        {
            // The option holds the engine's name, not its index. A name the list does not contain
            // gives -1 and leaves the current renderer in place.
            const int index = getRenderingEngines().indexOf (file->getValue (OptionKeys::renderingEngine));
            if (index >= 0 && index != getActiveRenderingEngine())
                setRenderingEngine (index);
        }
    }

    // 13. Full screen only once the window exists.
    if (auto* store = AppProperties::getInstanceIfCreated(); store != nullptr && store->getFullScreen())
    {
        // The call runs from the message loop, after the constructor has returned. If the window
        // is deleted before then, the weak reference is null and nothing happens.
        juce::WeakReference<MainWindow> self (this);
        juce::MessageManager::callAsync ([self] { if (auto* w = self.get()) w->toggleFullScreen(); });
    }

    // 14.
    if (auto* store = AppProperties::getInstanceIfCreated())
        tooltipWindow->setMillisecondsBeforeTipAppears (store->getTooltipDelay());
}

void MainWindow::setTooltipDelay (int milliseconds)
{
    if (tooltipWindow != nullptr)
        tooltipWindow->setMillisecondsBeforeTipAppears (milliseconds);
}

// Also runs after saveWindowState(), which has already deleted the script log and the panel. The
// null checks and the repeated clearing below make both orders work.
MainWindow::~MainWindow()
{
    // The gig still points at the progress box, so the pointer is withdrawn before the box is
    // deleted.
    if (auto* gig = context.findGig())
        gig->setLoadProgress (nullptr);

    loadProgressBox = nullptr;
    servicesBridge = nullptr;
    latencyTesterWindow = nullptr;
    // Cleared only while it is still this window, so a newer window that has registered itself
    // keeps the role.
    if (getMainWindowForPlacement() == this)
        setMainWindowForPlacement (nullptr);

    // The subscribed lambdas capture this window as a plain pointer; a message arriving after this
    // point must not reach them.
    if (auto* bus = host->getGlobalsBus())
        bus->unsubscribeAll (this);

    if (auto* commands = host->getCommandManager())
    {
        if (commands->getFirstCommandTarget (0) == this)
            commands->setFirstCommandTarget (nullptr);
        removeKeyListener (commands->getKeyMappings());

        if (auto* monitor = host->getMidiMonitorWindow())
            monitor->removeKeyListener (commands->getKeyMappings());
    }

    stopTimer();
    // Detaches the menu bar while the window is still a complete menu model.
    setMenuBar (nullptr);
    removeKeyListener (&KVKeyboardMacroManager::getInstance());
    juce::Desktop::setScreenSaverEnabled (true);

    if (auto* gig = context.findGig(); gig != nullptr && gig->scriptLoggerWindow != nullptr)
    {
        auto* logger = gig->scriptLoggerWindow;
        // Cleared before the delete, so nothing that runs during the logger's destruction can find
        // it through the gig.
        gig->scriptLoggerWindow = nullptr;
        delete logger;
    }

    MainWindow* self = this;
    // Clears the pointer only if it still names this window. If a second window was built before
    // this one is destroyed, getCurrent() keeps returning the second.
    currentMainWindow.compare_exchange_strong (self, nullptr);
    context.state().mainWindowExists = false;
    // Nulled before the panel is deleted, so the mainPanel checks in the other methods already
    // fail while its destructor runs.
    mainPanel = nullptr;
    clearContentComponent();
    startupChoices.reset();

    LifecycleTrace::deleted ("MainWindow");
}

// This window is the subscriber key for every entry, which lets the destructor remove them all
// with one unsubscribeAll. A host without a bus leaves the window without these reactions.
void MainWindow::subscribeToGlobalMessages()
{
    auto* bus = host->getGlobalsBus();
    if (bus == nullptr)
        return;

    namespace M = MainWindowMessages;
    bus->subscribe (M::performSystemStartup, this, [this] { performSystemStartup(); });
    bus->subscribe (M::pluginScanFinished, this, [this] { completeStartup(); });
    bus->subscribe (M::gigNameChanged, this, [this] { updateTitle(); });
    // Several of these messages in a row lead to one later asynchronous update, while the slide-in
    // messages close at once.
    bus->subscribe (M::showGlobalRackSpace, this, [this] { triggerAsyncUpdate(); closeSlideInMessages(); });
    bus->subscribe (M::hideGlobalRackSpace, this, [this] { triggerAsyncUpdate(); });
}

//==============================================================================
// Title

juce::String MainWindow::composeTitle (const juce::String& baseTitle, const juce::String& customisationName,
                                       const juce::String& instanceName)
{
    // Base "Live", customisation "Studio" and instance "B" give "Live (Studio) (B)". Empty parts
    // add nothing, and neither does the instance name "settings", so "Live" with only that stays
    // "Live".
    auto title = baseTitle;
    if (customisationName.isNotEmpty())
        title << " (" << customisationName << ")";
    if (instanceName.isNotEmpty() && instanceName != "settings")
        title << " (" << instanceName << ")";
    return title;
}

void MainWindow::setInitialTitle()
{
    juce::String customisation;
    if (auto* store = AppProperties::getInstanceIfCreated(); store != nullptr && store->customisationLoaded)
        customisation = store->customDisplayName;

    const auto title = composeTitle (applicationTitle, customisation, host->getInstanceName());
    // The constructor already passed applicationTitle as the name, so this acts only when a
    // customisation or an instance name adds to it.
    if (title != getName())
        setName (title);
}

void MainWindow::updateTitle()
{
    // Replaces the start-up title by the gig's document title; the customisation name is left out
    // from then on. "Untitled" stands only when there is no gig.
    juce::String base = "Untitled";
    if (auto* gig = context.findGig())
        base = gig->getDocumentTitle();

    setName (composeTitle (base, {}, host->getInstanceName()));
}

//==============================================================================
// Window state

void MainWindow::saveWindowState()
{
    // Stopped first because the message loop may run below, and a tick would then poll levels and
    // devices in the middle of the teardown.
    stopTimer();
    host->clearWindowHook();

    // The clock actions reach this window's lamp and the gig: they end here.
    if (auto* devices = host->getDeviceManager())
        devices->setMidiClockActions ({}, {}, {});

    startupChoices.reset();
    // Runs pending messages for 50 ms, only if a chooser was dismissed, so that its closing is
    // dealt with before the panel goes.
    if (host->dismissTemplateChooser())
        runMessageLoopFor (50);

    if (mainPanel != nullptr)
    {
        // Must come before clearContentComponent(), as the split belongs to the panel. On a second
        // call the panel is null and the stored values stay untouched.
        storeOption (OptionKeys::mainWindowState, getWindowStateAsString());
        storeOption (OptionKeys::mainSplitterPos, mainPanel->getSplit().getSplitPosition());
        // Saved by name, as construct() looks it up. Without a native window the list is empty and
        // the index yields an empty string.
        storeOption (OptionKeys::renderingEngine, getRenderingEngines()[getActiveRenderingEngine()]);
    }

    if (auto* lyrics = host->getLyricsWindow (false); lyrics != nullptr && lyrics->isVisible())
        lyrics->setVisible (false);

    // Null matches no rackspace, so the plugin windows of all of them close.
    closeAllPluginWindows (nullptr);

    if (auto* gig = context.findGig(); gig != nullptr && gig->scriptLoggerWindow != nullptr)
    {
        auto* logger = gig->scriptLoggerWindow;
        gig->scriptLoggerWindow = nullptr;
        delete logger;
    }

    mainPanel = nullptr;
    clearContentComponent();

    if (auto* file = optionsFile())
    {
        const juce::ScopedLock sl (file->getLock());
        // storeOption() leaves saving to the file's own schedule; here pending changes are written
        // at once.
        if (file->needsToBeSaved())
            file->saveIfNeeded();
    }
}

void MainWindow::refreshBottomPanel()
{
    if (mainPanel != nullptr)
    {
        mainPanel->rebuildChannelStrips();
        // Comes after the rebuild, so that newly added strips do not end up above the record
        // button and the arrow.
        mainPanel->bringBottomControlsToFront();
    }
    restartMainTimer();
}

void MainWindow::minimisationStateChanged (bool isNowMinimised)
{
    // Restoring can leave the size unchanged, in which case JUCE sends no resized() of its own;
    // the explicit call lays the panel out again.
    if (! isNowMinimised && mainPanel != nullptr)
        mainPanel->resized();
}

void MainWindow::activeWindowStatusChanged()
{
    host->windowActivationChanged (this);
}

void MainWindow::toggleFullScreen()
{
    auto& desktop = juce::Desktop::getInstance();
    // Compares with this window, not with null: if another component is in kiosk mode, this window
    // takes its place.
    if (desktop.getKioskModeComponent() == this)
        desktop.setKioskModeComponent (nullptr, false);
    else
        desktop.setKioskModeComponent (this, false);
}

//==============================================================================
// Renderer

juce::StringArray MainWindow::getRenderingEngines() const
{
    // Stays empty while the window has no native peer, which makes setRenderingEngine() refuse
    // every index.
    juce::StringArray engines;
    // Korvane offers no OpenGL renderer: the window system's own drawing only.
    if (auto* peer = getPeer())
        engines = peer->getAvailableRenderingEngines();
    return engines;
}

int MainWindow::getActiveRenderingEngine() const
{
    if (auto* peer = getPeer())
        return peer->getCurrentRenderingEngine();
    return 0;
}

void MainWindow::setRenderingEngine (int index)
{
    const auto engines = getRenderingEngines();
    // Rejects negative indices as well as those past the end: with two engines only 0 and 1 pass.
    if (! juce::isPositiveAndBelow (index, engines.size()))
        return;

    if (mainPanel != nullptr)
        mainPanel->addLogMessage (engines[index], false);

    if (auto* peer = getPeer())
        peer->setCurrentRenderingEngine (index);
}

//==============================================================================
// Close button

void MainWindow::closeButtonPressed()
{
    // Like the application's own quit request: never while a dialog waits for an answer.
    if (host->isBlockingModalComponentActive())
    {
        // Said in the log, so that a close that seems lost can be told from one refused.
        juce::StringArray open;
        auto* modal = juce::ModalComponentManager::getInstance();
        // An unnamed dialog is listed by its C++ type name, so each open one leaves a trace in the
        // log.
        for (int i = 0; i < modal->getNumModalComponents(); ++i)
            if (auto* c = modal->getModalComponent (i))
                open.add (c->getName().isNotEmpty() ? c->getName() : juce::String (typeid (*c).name()));
        juce::Logger::writeToLog ("Close ignored while a dialog is open: " + open.joinIntoString (", "));
        // This request is dropped, not postponed: unlike the two waits below, nothing tries again
        // when the dialog closes.
        return;
    }

    // A command that runs the message loop (a song import, an export) is still working
    // on the gig: the window closes once it has ended.
    if (isCommandRunning())
    {
        // The flag lets repeated presses during one command register a single callback, so the
        // close is not tried several times afterwards.
        if (! closeWaitingForCommand)
        {
            closeWaitingForCommand = true;
            juce::Logger::writeToLog ("Closing waits until the running command has ended");
            runWhenCommandFinished ([self = juce::Component::SafePointer<MainWindow> (this)]
            {
                if (self != nullptr)
                {
                    // Reset before the retry, because that pass starts again from the top and may
                    // have to wait once more, for another command or for a load.
                    self->closeWaitingForCommand = false;
                    self->closeButtonPressed();
                }
            });
        }
        return;
    }

    auto* gig = context.findGig();

    // A gig still loading runs the message loop between its rackspaces: closing now
    // would delete them under the load. The window closes once the load has ended.
    if (gig != nullptr && gig->isLoadInProgress())
    {
        // Has its own flag, because a close that has waited for a command can go on to wait for a
        // load.
        if (! closeWaitingForLoad)
        {
            closeWaitingForLoad = true;
            juce::Logger::writeToLog ("Closing waits until the gig has loaded");
            gig->runWhenLoadFinished ([self = juce::Component::SafePointer<MainWindow> (this)]
            {
                if (self != nullptr)
                {
                    self->closeWaitingForLoad = false;
                    self->closeButtonPressed();
                }
            });
        }
        return;
    }

    if (gig != nullptr)
        gig->hideAllScriptEditors();

    if (gig != nullptr && ! host->isNoSave())
    {
        // JUCE also returns savedOk when nothing has changed or the user chose to discard the
        // changes. A cancelled or failed save gives another result and keeps the window open.
        const auto result = gig->saveIfNeededAndUserAgrees();
        if (result != juce::FileBasedDocument::savedOk)
        {
            juce::Logger::writeToLog ("Close cancelled: the gig was not saved");
            return;
        }
    }

    juce::Logger::writeToLog ("Main window closed: quitting");
    host->quitApplication();
}

//==============================================================================
// The 50 ms tick

void MainWindow::timerCallback()
{
    // 1. CPU load, averaged over ten ticks.
    const double usage = juce::jlimit (0.0, 1.0, host->getCpuUsage());
    // Each tick adds a whole percentage, truncated: a usage of 0.256 adds 25, and ten such ticks
    // give 250 / 10 = 25.
    cpuAccumulator += (int) (usage * 100.0);

    if (--cpuTickCountdown <= 0)
    {
        // Ten ticks of 50 ms make half a second, which is also the blink rate of the level
        // warning.
        cpuTickCountdown = 10;
        const int average = cpuAccumulator / 10;
        cpuAccumulator = 0;

        flashMasterLevelWarning();

        // lastCpuPercent changes only together with the label, so a value that could not be shown
        // for want of a panel still counts as new.
        if (average != lastCpuPercent && mainPanel != nullptr)
        {
            mainPanel->setCpuText (juce::String (average) + "%");
            lastCpuPercent = average;
        }
    }

    // 2. Meters, and the MIDI-out lamp for what the MIDI Out blocks sent.
    updateMeters();

    if (MIDIMessageSender::takeSentSinceLastLook())
        if (auto* lamp = host->getActivityLamp (2))
            lamp->trigger (false);

    // 3. MIDI devices.
    if (--midiPollCountdown <= 0)
    {
        refreshMidiDevices (true);
        midiPollCountdown = midiPollPeriod;
    }
}

void MainWindow::flashMasterLevelWarning()
{
    if (mainPanel == nullptr)
        return;

    // The warning is for a low trim: it blinks at or below masterLevelWarningGain. Above that, or
    // while a gig loads, neither the colour nor the phase is touched.
    if (host->getMasterGain() > masterLevelWarningGain || isGigLoading())
        return;

    // Steel blue is (70, 130, 180); times 0.71428573 and truncated, that gives 50, 92 and 128. The
    // factor is 1 / (1 + 0.4), the form MainPanel::darkenedBy uses.
    static const juce::Colour calm (50, 92, 128);   // steel blue darkened by 0.71428573
    auto& label = mainPanel->getMasterTrimLabel();
    // Red and calm take turns at each call, so a full blink lasts one second.
    label.setColour (juce::Label::backgroundColourId, warningPhase ? juce::Colour (0xff8b0000) : calm);
    warningPhase = ! warningPhase;
}

void MainWindow::updateMeters()
{
    if (mainPanel == nullptr)
        return;

    // Both arrays are members and are reused from tick to tick; true asks for the outputs, false
    // for the inputs.
    host->getChannelLevels (true, outputLevels);
    host->getChannelLevels (false, inputLevels);
    mainPanel->updateMeters (outputLevels, inputLevels);
}

void MainWindow::refreshMenusAndCommands()
{
    menuItemsChanged();
    if (auto* commands = host->getCommandManager())
        commands->commandStatusChanged();
}

// keptRackspace is only compared by address and never dereferenced, so any pointer, null included,
// is acceptable.
void MainWindow::closeAllPluginWindows (const void* keptRackspace)
{
    auto* gig = context.findGig();
    if (gig == nullptr)
        return;

    gig->forEachRackspace ([keptRackspace] (RackSpace* rackspace)
    {
        if (rackspace != keptRackspace)
            PluginWindow::closeAllWindowsOf (rackspace);
        return false;
    });
}

bool MainWindow::isGigLoading() const
{
    return context.isLoadingGig();
}

void MainWindow::runMessageLoopFor (int milliseconds)
{
    // Does nothing on other threads, as only the message thread may dispatch. Timers, clicks and
    // asynchronous calls can run inside this loop, so callers must not assume that state is
    // unchanged afterwards.
    if (juce::MessageManager::existsAndIsCurrentThread())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
