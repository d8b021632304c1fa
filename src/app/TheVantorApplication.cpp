#include "app/TheVantorApplication.h"
#include "mainwindow/UIStateQueries.h"
#include "inspectors/AboutBox.h"
#include "inspectors/MidiAssignmentViewer.h"
#include "inspectors/PluginsInUseViewer.h"
#include "plugins/PluginManager.h"
#include "plugins/PluginManagerWindow.h"

#include "app/Globals.h"
#include "app/NamedInstances.h"
#include "app/SingleInstanceChannel.h"
#include "app/QuitSignalWatch.h"
#include "base/AppProperties.h"
#include "base/CrashReporter.h"
#include "base/DialogService.h"
#include "app/ApplicationMainWindowHost.h"
#include "app/OptionsExportImport.h"
#include "app/SetlistCommandActions.h"
#include "app/ScriptEditorCommands.h"
#include "base/NotificationNames.h"
#include "base/PlatformFolders.h"
#include "base/XmlFileReader.h"
#include "app/UIToolkitConnection.h"
#include "engine/GigManager.h"
#include "engine/NewGigAndLoadErrors.h"
#include "extensions/ExternalAPI.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowCommandTargets.h"
#include "options/OptionsDialog.h"
#include "ui/KVTemplateCategory.h"
#include "ui/XEventQueueWatch.h"

#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace
{
juce::File resolvePath (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path)
                                             : juce::File::getCurrentWorkingDirectory().getChildFile (path);
}
} // namespace

//==============================================================================
TheVantorApplication::CommandLineOptions TheVantorApplication::CommandLineOptions::parse (const juce::String& commandLine)
{
    CommandLineOptions o;
    const auto trimmed = commandLine.trim();
    const auto args = juce::StringArray::fromTokens (trimmed, true);

    // Whole arguments only: a file or folder name that merely contains "-nosave" or
    // "-firstTime" changes nothing.
    for (auto& arg : args)
    {
        o.noSave = o.noSave || arg == "-nosave";
        o.firstTime = o.firstTime || arg == "-firstTime";
    }

    // The first argument as given, also when the shell or the desktop quoted it
    // (a name with a space arrives as "-in=a b"). The name is everything after the
    // switch, checked later as a whole: "-in=a-in=b" is the name "a-in=b", refused.
    const auto first = args[0].unquoted();

    if (first.startsWith ("-in="))
    {
        o.namedInstance = true;
        o.instanceName = first.substring (4);
        return o;
    }

    o.instanceName = "settings";

    if (args.size() > 0 && ! args[0].startsWithChar ('-') && args[0].unquoted().isNotEmpty())
    {
        o.gigArgument = args[0].unquoted();
        const auto file = resolvePath (o.gigArgument);
        o.gigPath = file.getFullPathName();

        // Only a regular file opens as a gig: a folder, pipe or device is refused with
        // the reason, as is a path that leads nowhere.
        if (checkRegularFile (file, o.unopenableReason))
            o.startupGigFile = o.gigPath;
        else
            o.unopenableGigFile = o.gigArgument;
    }

    return o;
}

juce::String TheVantorApplication::CommandLineOptions::toHandOverCommandLine() const
{
    juce::StringArray args;

    if (gigPath.isNotEmpty())
        args.add (gigPath.containsAnyOf (" \t\r\n") ? gigPath.quoted() : gigPath);

    if (noSave)
        args.add ("-nosave");

    return args.joinIntoString (" ");
}

//==============================================================================
TheVantorApplication::TheVantorApplication()
    : applicationProperties (std::make_unique<KVApplicationProperties>()),
      commandManager (std::make_unique<juce::ApplicationCommandManager>())
{
}

TheVantorApplication::~TheVantorApplication()
{
    commandManager->setFirstCommandTarget (nullptr);
    MainWindowCommandTargets::clear();
    mainWindow.reset();

    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    commandManager.reset();
    applicationProperties.reset();
    instanceChannel.reset();

    if (logger != nullptr)
    {
        if (juce::Logger::getCurrentLogger() == logger.get())
            juce::Logger::setCurrentLogger (nullptr);
        logger.reset();
    }
}

TheVantorApplication* TheVantorApplication::getInstance() noexcept
{
    return dynamic_cast<TheVantorApplication*> (juce::JUCEApplicationBase::getInstance());
}

bool TheVantorApplication::isNamedInstanceStart (const juce::String& commandLine)
{
    return CommandLineOptions::parse (commandLine).namedInstance;
}

//==============================================================================
bool TheVantorApplication::handOverToRunningInstance (const juce::String& commandLine)
{
    instanceChannel = std::make_unique<SingleInstanceChannel>();
    juce::String error;

    const auto outcome = instanceChannel->start (commandLine,
                                                 [this] (const juce::String& other) { anotherInstanceStarted (other); },
                                                 error);

    if (outcome == SingleInstanceChannel::Outcome::handedOver)
    {
        instanceChannel.reset();
        return true;
    }

    if (outcome == SingleInstanceChannel::Outcome::failed)
    {
        // Korvane still runs; later starts simply open windows of their own.
        std::cerr << "Korvane: second starts cannot be handed to this instance: " << error << std::endl;
        instanceChannel.reset();
    }

    return false;
}

void TheVantorApplication::startLogging()
{
    const auto name = options.namedInstance ? "Korvane." + options.instanceName + ".log" : juce::String ("Korvane.log");
    const auto file = PlatformFolders::getLogFolder().getChildFile (name);
    file.getParentDirectory().createDirectory();

    logger = std::make_unique<juce::FileLogger> (file, "Korvane " + getApplicationVersion() + " started (process "
                                                       + juce::String ((int) ::getpid()) + ")",
                                                 512 * 1024);
    juce::Logger::setCurrentLogger (logger.get());
}

void TheVantorApplication::initialise (const juce::String& commandLine)
{
    connectUIToolkit();
    options = CommandLineOptions::parse (commandLine);

    // A second start of the default instance hands its command line over and ends.
    if (! options.namedInstance && handOverToRunningInstance (options.toHandOverCommandLine()))
    {
        std::cout << "Korvane is already running; the command line was handed to it." << std::endl;
        setApplicationReturnValue (0);
        quit();
        return;
    }

    // Everything from here on shows windows, boxes included: without a display the first
    // of them would bring the program down, so say why it cannot start instead.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::cerr << "Korvane cannot start: no display could be opened (DISPLAY is \""
                  << juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}) << "\")." << std::endl;
        setApplicationReturnValue (1);
        quit();
        return;
    }

    if (options.namedInstance && ! isValidInstanceName (options.instanceName))
    {
        DialogService::show ({ DialogService::Icon::warning, "Error",
                               "\"" + options.instanceName + "\" is not a valid instance name.\n"
                               "Only alphanumeric characters, underscore and dash are allowed (at most 25 characters).",
                               { "OK" } });
        setApplicationReturnValue (1);
        quit();
        return;
    }

    startLogging();
    juce::Logger::writeToLog ("Command line: " + commandLine);

    applicationProperties->setStorageParameters (KVApplicationProperties::createStorageParameters (options.instanceName));
    auto& store = getAppProperties();
    store.setPropertiesFile (applicationProperties->getUserSettings());
    juce::Logger::writeToLog ("Options file: " + applicationProperties->getSettingsFile().getFullPathName());

    lookAndFeel.setSettings (&lookAndFeelSettings);
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i))
            c->sendLookAndFeelChange();

    crashReporterInstalled = false;
    if (! store.getNoCrashRep())
    {
        juce::String error;
        if (CrashReporter::install (applicationProperties->getSettingsFile().getParentDirectory(), "Korvane 4",
                                    getApplicationVersion(), error))
            crashReporterInstalled = true;
        else
            std::cout << error << std::endl;
    }

    auto* globals = Globals::getInstance();
    globals->initialise();
    initialised = true;

    if (installBuiltInTemplateCatalogue (getTemplateCatalogueFile()))
        juce::Logger::writeToLog ("Gig templates installed: " + getTemplateCatalogueFile());

    if (options.noSave)
        globals->setNoSave (true);

    if (options.namedInstance && options.instanceName != "settings")
    {
        globals->setInstanceName (options.instanceName);
        store.setAutoUpdate (false);

        if (options.firstTime)
            applyFirstTimeReset();
    }

    commandManager->registerAllCommandsForTarget (this);
    mainWindowHost = std::make_unique<ApplicationMainWindowHost> (globals->getEngineContext());
    mainWindow = std::make_unique<MainWindow> (*mainWindowHost);
    mainWindow->triggerAsyncUpdate();
    xEventQueueWatch = std::make_unique<XEventQueueWatch>();
    quitSignalWatch = std::make_unique<QuitSignalWatch> ([this] (int signalNumber) { quitAtSystemRequest (signalNumber); });

    // Window > Plugin Manager.
    MainWindowCommandTargets::set (MainWindowCommands::pluginManager, [this]
    {
        if (auto* g = Globals::getInstance(); g != nullptr && g->getPluginManager() != nullptr)
        {
            g->getPluginManager()->showWindow();

            // The program's keys work while the manager has the focus.
            if (auto* window = g->getPluginManager()->getWindow(); window != nullptr && commandManager != nullptr)
                window->addKeyListener (commandManager->getKeyMappings());
        }
    });

    // Window > Plugins in Use.
    MainWindowCommandTargets::set (MainWindowCommands::pluginsInUse, [this] { PluginsInUseViewer::show (mainWindow->getContext(), mainWindow.get()); });

    // Window > MIDI Assignments.
    MainWindowCommandTargets::set (MainWindowCommands::midiAssignments, [this]
    {
        if (auto* g = Globals::getInstanceIfExists())
            MidiAssignmentViewer::show (mainWindow.get(), g->getMidiControlListener());
    });

    // Help > About.
    MainWindowCommandTargets::set (MainWindowCommandTargets::aboutBox, [this] { AboutBox::show (getApplicationVersion()); });

    // Options > Export/Import All Options.
    MainWindowCommandTargets::set (MainWindowCommands::exportAllOptions, [] { exportOptions(); });
    MainWindowCommandTargets::set (MainWindowCommands::importAllOptions, [] { importOptions (getAppProperties()); });

    // Options > Reload Third Party Libraries and the Extensions menu.
    MainWindowCommandTargets::set (MainWindowCommands::reloadThirdPartyLibraries, []
    {
        if (ExternalAPI::getInstanceIfExists() != nullptr)
            ExternalAPI::reloadLibrariesAsync (true);
    });
    MainWindowCommandTargets::setExtensionMenuItemsSource ([]
    {
        std::vector<MainWindowMenus::ActionItem> items;
        if (auto* extensions = ExternalAPI::getInstanceIfExists())
            for (auto& entry : extensions->getMenuEntries())
                items.push_back ({ entry.text, entry.action, entry.library });
        return items;
    });
    registerSetlistCommandActions();
    registerScriptEditorCommands();

    // Options > one command per page of the options window.
    const std::pair<int, int> optionPages[]
    {
        { MainWindowCommands::generalOptions, 0 },    { MainWindowCommands::displayOptions, 1 },
        { MainWindowCommands::audioSetup, 2 },        { MainWindowCommands::globalMidiOptions, 3 },
        { MainWindowCommands::setlistOptions, 4 },    { MainWindowCommands::recordingOptions, 5 },
        { MainWindowCommands::midiPortsOptions, 6 },  { MainWindowCommands::oscSetup, 7 },
        { MainWindowCommands::scriptingOptions, 8 },  { MainWindowCommands::extensionsOptions, 9 },
        { MainWindowCommands::locationsOptions, 10 }, { MainWindowCommands::tapTempoOptions, 11 },
    };
    for (auto [command, page] : optionPages)
        MainWindowCommandTargets::set (command, [this, page = page] { showOptionsDialog (mainWindow->getContext(), mainWindow.get(), page); });

    mainWindow->setPendingStartupGigFile (options.startupGigFile);

    if (options.unopenableGigFile.isNotEmpty())
    {
        juce::Logger::writeToLog ("Gig file not opened: " + options.unopenableGigFile.quoted() + ": " + options.unopenableReason);
        if (auto* g = Globals::getInstanceIfExists())
            reportGigLoadError (g->getEngineContext(), options.unopenableGigFile, options.unopenableReason);
    }

    const auto startupVol = (float) store.getStartupVol();
    setMasterVolume (Globals::gainToTrimPosition (startupVol), false);

    globals->getBroadcaster().sendActionMessage (NotificationNames::performSystemStartup);
}

void TheVantorApplication::applyFirstTimeReset()
{
    auto* globals = Globals::getInstance();
    auto& store = getAppProperties();
    auto* file = store.getPropertiesFile();

    globals->setFirstTime (true);
    store.setOSCRemoteClientListeningPort (store.getOSCRemoteClientListeningPort() + 1);

    for (int action : AppProperties::getGlobalActionOrder())
        store.clearGlobalActionMidiAssignment (action);

    store.clearEnabledExtensionLibraries();
    store.setAcceptAnyPCMessages (false);

    {
        const juce::ScopedLock sl (globals->getDeviceManager().getMidiCallbackLock());
        globals->getDeviceManager().allowedProgramChangeDevices.clear();
    }
    juce::XmlElement noDevices ("ALLOWED_MIDI_PC_DEV");
    file->setValue (OptionKeys::acceptPCFrom, &noDevices);

    for (auto* key : { OptionKeys::mainWindowState, OptionKeys::mainSplitterPos, OptionKeys::listWindowPos, OptionKeys::recentVantorFiles })
        file->removeValue (key);

    store.saveSettingsIfNeeded();
}

//==============================================================================
void TheVantorApplication::anotherInstanceStarted (const juce::String& otherCommandLine)
{
    if (options.namedInstance)
        return;

    // Read by the parser of the first start: the gig path and the switches, never the
    // whole line taken for a path.
    const auto other = CommandLineOptions::parse (otherCommandLine);

    if (other.namedInstance || other.gigArgument.isEmpty())
        return;

    // A second start hands its path over made absolute; a relative one would be read
    // against this instance's folder, which is not where that start ran.
    if (! juce::File::isAbsolutePath (other.gigArgument))
    {
        juce::Logger::writeToLog ("Another start's gig path is not absolute, not opened: " + other.gigArgument.quoted());
        return;
    }

    const juce::File file (other.gigPath);
    juce::Logger::writeToLog ("Another start asked to open " + file.getFullPathName());

    if (other.startupGigFile.isEmpty())
    {
        juce::Logger::writeToLog ("Gig file not opened: " + other.unopenableGigFile.quoted() + ": " + other.unopenableReason);
        if (auto* g = Globals::getInstanceIfExists())
            reportGigLoadError (g->getEngineContext(), other.unopenableGigFile, other.unopenableReason);
        return;
    }

    if (mainWindow == nullptr)
        return;

    if (! mainWindow->isStartupComplete() || isBlockingModalComponentActive())
    {
        mainWindow->setPendingStartupGigFile (file.getFullPathName());
        return;
    }

    auto* gig = getGigManager();
    if (gig == nullptr)
        return;

    // A gig still loading is not replaced under its load: the other start's gig opens after it.
    if (gig->isLoadInProgress())
    {
        gig->runWhenLoadFinished ([this, otherCommandLine] { anotherInstanceStarted (otherCommandLine); });
        return;
    }

    // Nor under a command that runs the message loop while it works on the gig (a song import).
    if (mainWindow->isCommandRunning())
    {
        mainWindow->runWhenCommandFinished ([this, otherCommandLine] { anotherInstanceStarted (otherCommandLine); });
        return;
    }

    if (! Globals::getInstance()->isNoSave() && gig->askToSaveChanges() != 0)
        return;

    // The window reports a load that fails.
    mainWindow->loadGigFile (file);
}

void TheVantorApplication::systemRequestedQuit()
{
    if (! initialised)
    {
        quit();
        return;
    }

    if (isBlockingModalComponentActive())
    {
        // A quit the system asked for dismisses the boxes and comes back once their
        // loops have ended: the program must not be taken apart under a box's caller.
        if (quitWithoutQuestions)
        {
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            juce::Timer::callAfterDelay (50, [this] { systemRequestedQuit(); });
        }
        return;
    }

    auto* globals = Globals::getInstanceIfExists();
    auto* gig = getGigManager();

    // Quitting while a gig loads, or while a command (a song import) runs the message
    // loop working on the gig, would delete the gig under it: the request is answered
    // once that has ended.
    const bool loading = gig != nullptr && gig->isLoadInProgress();

    if (loading || (mainWindow != nullptr && mainWindow->isCommandRunning()))
    {
        if (! quitWaitingForLoad)
        {
            quitWaitingForLoad = true;
            juce::Logger::writeToLog (loading ? "Quitting waits until the gig has loaded" : "Quitting waits until the running command has ended");
            auto again = [this]
            {
                quitWaitingForLoad = false;
                systemRequestedQuit();
            };

            if (loading)
                gig->runWhenLoadFinished (again);
            else
                mainWindow->runWhenCommandFinished (again);
        }
        return;
    }

    if (gig != nullptr)
        gig->hideAllScriptEditors();

    if (gig != nullptr && globals != nullptr && ! globals->isNoSave() && ! quitWithoutQuestions && gig->askToSaveChanges() != 0)
        return;

    prepareForQuit();
    endMessageLoop();
}

void TheVantorApplication::quitAtSystemRequest (int signalNumber)
{
    juce::Logger::writeToLog ("Quitting at the system's request (signal " + juce::String (signalNumber) + ")");

    // Whatever the quit still waits for (a gig loading, a box), the JACK server must not
    // wait on this program's clients meanwhile.
    if (auto* globals = Globals::getInstanceIfExists())
        globals->leaveAudioServer();

    if (quitPrepared)
        return;

    quitWithoutQuestions = true;
    systemRequestedQuit();
}

void TheVantorApplication::endMessageLoop()
{
    quit();

    if (loopWakePipe[0] < 0)
    {
        if (::pipe2 (loopWakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;

        juce::LinuxEventLoop::registerFdCallback (loopWakePipe[0], [] (int fd)
        {
            char bytes[16];
            while (::read (fd, bytes, sizeof (bytes)) > 0) {}
        });
    }

    const char wake = 1;
    [[maybe_unused]] const auto written = ::write (loopWakePipe[1], &wake, 1);
}

void TheVantorApplication::prepareForQuit()
{
    if (quitPrepared || ! initialised)
        return;
    quitPrepared = true;

    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();

    if (mainWindow != nullptr)
        mainWindow->saveWindowState();

    if (auto* globals = Globals::getInstanceIfExists())
    {
        // Every library hears OnClose and is closed once no thread is inside it; the
        // manager goes under the MIDI-callback lock.
        juce::ignoreUnused (globals);
        ExternalAPI::shutdown();
    }

    // The main window goes before the engine it shows: while it is deleted it still
    // reads the gig and the engine context, which Globals' shut-down deletes.
    if (mainWindow != nullptr)
    {
        mainWindow->setVisible (false);
        commandManager->setFirstCommandTarget (nullptr);
        MainWindowCommandTargets::clear();
        mainWindow.reset();
    }

    Globals::shutdown();

    if (crashReporterInstalled)
    {
        CrashReporter::uninstall();
        crashReporterInstalled = false;
    }

    if (! applicationProperties->saveIfNeeded())
        std::cerr << "Korvane: the options could not be saved (see the log)." << std::endl;

    juce::Logger::writeToLog ("Korvane shut down");
}

void TheVantorApplication::shutdown()
{
    if (loopWakePipe[0] >= 0)
    {
        juce::LinuxEventLoop::unregisterFdCallback (loopWakePipe[0]);
        for (auto& fd : loopWakePipe)
        {
            ::close (fd);
            fd = -1;
        }
    }

    quitSignalWatch.reset();
    commandManager->setFirstCommandTarget (nullptr);
    MainWindowCommandTargets::clear();
    xEventQueueWatch.reset();
    mainWindow.reset();
    disconnectUIToolkit();
}

//==============================================================================
KVApplicationProperties& getApplicationProperties()
{
    auto* app = TheVantorApplication::getInstance();
    jassert (app != nullptr);
    return app->getApplicationProperties();
}

juce::ApplicationCommandManager& getCommandManager()
{
    auto* app = TheVantorApplication::getInstance();
    jassert (app != nullptr);
    return app->getCommandManager();
}

MainWindow* getMainWindow()
{
    // The application owns the one main window; without an application (tests, tools)
    // a main window made on its own is found all the same.
    if (auto* app = TheVantorApplication::getInstance())
        return app->getMainWindow();
    return MainWindow::getCurrent();
}

bool isPanelEditMode()
{
    auto* window = getMainWindow();
    auto* panel = window != nullptr ? window->getMainPanel() : nullptr;
    return panel != nullptr && panel->isPanelEditMode();
}
