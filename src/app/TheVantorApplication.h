#pragma once

#include "app/ApplicationLookAndFeelSettings.h"
#include "base/KVApplicationProperties.h"
#include "ui/DefaultLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ApplicationMainWindowHost;
class MainWindow;
class QuitSignalWatch;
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

    A start of the default instance while another runs reads its command line as the
    first start does and hands what it read to the running one over a private local
    socket (SingleInstanceChannel), as a command line in the same form with the gig path
    made absolute, and ends. The running instance reads that line with the same parser:
    it opens the gig (after its own save question), or shows the "Loading failed" box
    for a path that is no regular file. A second start's "-nosave" does not change the
    running instance's save questions: they guard the gig it has open.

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

    /** Ends the message loop (JUCE's quit()) so that it surely ends: JUCE's Linux loop
        checks for the quit only after a pass it counts as having dispatched something,
        and a pass whose callbacks ran nested loops (a gig load, the waits of the
        shut-down) can count as empty although the quit message was handled inside it;
        the loop would then sleep until some other event came, with the program shut
        down but its process still there. A pipe of the application's own, written
        after the quit message, wakes it once more. */
    void endMessageLoop();

    /** The command line as the application reads it. */
    struct CommandLineOptions
    {
        bool namedInstance = false;       ///< the command line starts with "-in="
        juce::String instanceName;        ///< the "-in=" name, or "settings"
        juce::String gigArgument;         ///< the gig path as given (the first argument), or empty
        juce::String gigPath;             ///< that path made absolute against the current folder, or empty
        juce::String startupGigFile;      ///< the gig to open at start-up, or empty
        juce::String unopenableGigFile;   ///< a gig path given that is no regular file, or empty
        juce::String unopenableReason;    ///< why it cannot be opened
        bool noSave = false;              ///< "-nosave" is one of the arguments
        bool firstTime = false;           ///< "-firstTime" is one of the arguments

        /** Reads a command line (arguments separated by spaces, quoted when they hold
            spaces); relative gig paths are resolved against the current folder. */
        static CommandLineOptions parse (const juce::String& commandLine);

        /** The command line a second start of the default instance hands to the running
            one: the gig path absolute (quoted when it holds a space) and "-nosave" when
            given; parse() reads it back to the same gig path and switches, whatever
            folder the running instance is in. */
        juce::String toHandOverCommandLine() const;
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

private:
    bool handOverToRunningInstance (const juce::String& commandLine);

    /** The system asked the program to end (SIGTERM, SIGINT): it leaves the JACK graph at
        once, then quits as systemRequestedQuit does, without a save question (nobody is
        there to answer it) and once open boxes have been dismissed. */
    void quitAtSystemRequest (int signalNumber);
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
    bool quitWithoutQuestions = false;   // set by a quit the system asked for
    std::unique_ptr<QuitSignalWatch> quitSignalWatch;
    CommandLineOptions options;
    std::unique_ptr<SingleInstanceChannel> instanceChannel;
    std::unique_ptr<juce::FileLogger> logger;
    int loopWakePipe[2] = { -1, -1 };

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
