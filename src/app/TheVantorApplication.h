#pragma once

#include "app/ApplicationLookAndFeelSettings.h"
#include "base/KVApplicationProperties.h"
#include "ui/DefaultLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ApplicationMainWindowHost;
class MainWindow;
class SingleInstanceChannel;
class XEventQueueWatch;

/**
    The process's JUCE application object.

    It reads the command line, sets up the options file, installs the crash reporter,
    has Globals build every shared service, creates the main window and starts the
    system with "MSG_PERFORM_SYSTEM_STARTUP". It receives the command lines of later
    starts of the default instance, decides whether a quit may go ahead, and tears the
    process down in a fixed order.

    Command line:
    - "-in=<name>" at the very start makes a named instance with its own options file
      (the name is 1 to 25 letters, digits, "_" or "-"; any other name is refused
      with an error and exit code 1);
    - "-firstTime" (a whole argument, only with "-in=") resets a new named instance;
    - "-nosave" (a whole argument) turns off every save question;
    - for the default instance, a first argument that does not start with "-" and
      names an existing file is the gig opened when start-up completes.

    A start of the default instance while another runs hands its command line to the
    running one over a private local socket (SingleInstanceChannel) and ends.

    On Linux the application also writes a log file (PlatformFolders::getLogFolder():
    "Korvane.log", or "Korvane.<name>.log" for a named instance).

    Threads: everything here runs on the message thread.
*/
class TheVantorApplication : public juce::JUCEApplication
{
public:
    TheVantorApplication();
    ~TheVantorApplication() override;

    /** The version shown on the splash screen and in crash reports. */
    static constexpr const char* versionString = "4.7";

    const juce::String getApplicationName() override      { return "Korvane4"; }
    const juce::String getApplicationVersion() override   { return versionString; }

    /** Always true as far as JUCE is concerned: JUCE's own single-instance check on
        Linux would end a second start silently, dropping its command line. The
        application keeps the default instance single itself (see isNamedInstanceStart()). */
    bool moreThanOneInstanceAllowed() override   { return true; }

    /** True exactly when the first argument (also when quoted) starts with "-in=": such starts may run
        beside others; every other start is one of the single default instance. */
    static bool isNamedInstanceStart (const juce::String& commandLine);

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    /** The common tear-down before the message loop ends: dismisses modal components,
        saves the main window's state, unloads the extensions, hides the main window,
        shuts Globals down and removes the crash reporter. Runs once. */
    void prepareForQuit();

    /** The command line as the application reads it. */
    struct CommandLineOptions
    {
        bool namedInstance = false;       ///< the command line starts with "-in="
        juce::String instanceName;        ///< the "-in=" name, or "settings"
        juce::String startupGigFile;      ///< the gig to open at start-up, or empty
        juce::String unopenableGigFile;   ///< a gig path given that is no regular file, or empty
        juce::String unopenableReason;    ///< why it cannot be opened
        bool noSave = false;              ///< "-nosave" is one of the arguments
        bool firstTime = false;           ///< "-firstTime" is one of the arguments

        /** Reads a command line (arguments separated by spaces, quoted when they hold
            spaces); relative gig paths are resolved against the current folder. */
        static CommandLineOptions parse (const juce::String& commandLine);
    };

    /** The running application object, or null. */
    static TheVantorApplication* getInstance() noexcept;

    /** The options file owner. */
    KVApplicationProperties& getApplicationProperties() noexcept   { return *applicationProperties; }

    /** All menu and keyboard commands. */
    juce::ApplicationCommandManager& getCommandManager() noexcept   { return *commandManager; }

    /** The main window, null before initialise() creates it. */
    MainWindow* getMainWindow() const noexcept   { return mainWindow.get(); }

    /** The command line given to initialise(), as read. */
    const CommandLineOptions& getCommandLineOptions() const noexcept   { return options; }

    /** True while the crash reporter is installed by this application. */
    bool isCrashReporterInstalled() const noexcept   { return crashReporterInstalled; }

    /** Turns a second start's command line into the one handed to the running
        instance: a relative path to an existing file becomes absolute. */
    static juce::String makeForwardableCommandLine (const juce::String& commandLine);

private:
    bool handOverToRunningInstance (const juce::String& commandLine);
    void startLogging();
    void applyFirstTimeReset();

    std::unique_ptr<KVApplicationProperties> applicationProperties;
    std::unique_ptr<juce::ApplicationCommandManager> commandManager;
    ApplicationLookAndFeelSettings lookAndFeelSettings;   // outlives the look-and-feel
    DefaultLookAndFeel lookAndFeel;
    bool crashReporterInstalled = false;
    std::unique_ptr<ApplicationMainWindowHost> mainWindowHost;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<XEventQueueWatch> xEventQueueWatch;

    bool initialised = false;
    bool quitPrepared = false;
    bool quitWaitingForLoad = false;
    CommandLineOptions options;
    std::unique_ptr<SingleInstanceChannel> instanceChannel;
    std::unique_ptr<juce::FileLogger> logger;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TheVantorApplication)
};

/** The options file owner of the running application. */
KVApplicationProperties& getApplicationProperties();

/** The command manager of the running application. */
juce::ApplicationCommandManager& getCommandManager();

/** The main window, or null before it exists (or without an application). */
MainWindow* getMainWindow();

/** True when the main window exists and its panel edit mode is on. */
bool isPanelEditMode();
