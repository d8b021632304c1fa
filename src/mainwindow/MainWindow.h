#pragma once

#include "mainwindow/MainWindowCommands.h"
#include "mainwindow/MainWindowHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class EngineContext;
class GigManager;
class MainPanel;
class RackSpace;
class MainWindowServicesBridge;
class LatencyTesterWindow;
class GigLoadProgressBox;

/**
    The application's one document window: it carries the main panel, owns the menu
    bar model and the command table, completes the start-up, polls the MIDI devices
    and runs the 50 ms user-interface timer.

    Life: the application object creates it after Globals has been initialised, sets
    the command-line gig file and sends "MSG_PERFORM_SYSTEM_STARTUP"; the window then
    runs the start-up choices and the plug-in scan (or sends
    "MSG_PLUGIN_SCAN_FINISHED" itself) and, on that message, completeStartup(), which
    ends by starting the timer. At quit, saveWindowState() stores the placement, the
    split and the renderer and releases the panes; the window is deleted last.

    The application above this layer is reached through the MainWindowHost given at
    construction (a window made without one, in tests and tools, uses a host whose
    every answer is the harmless default); the engine through the host's engine
    context, which the window hands on to its panels.

    Commands: the 110 commands of MainWindowCommands. perform() runs the pre-steps
    (dismiss the template chooser, slide hints out) and the gating (nothing while a
    blocking modal box is open, a gig loads, plug-ins are scanned or another command
    is still running: a command that pumps the message loop never lets a second one
    in). The actions whose targets live in other subsystems are looked up in
    MainWindowCommandTargets: a subsystem wires its command with one call of
    MainWindowCommandTargets::set; until then the command does nothing.

    Menus: the eight menus ("Extensions" and "Actions" only when not empty), built
    fresh by MainWindowMenus each time one opens.

    Threads: everything on the message thread; the three MIDI clock actions installed
    by completeStartup run on MIDI input threads (see installMidiClockActions).
*/
class MainWindow : public juce::DocumentWindow,
                   public juce::MenuBarModel,
                   public juce::ApplicationCommandTarget,
                   private juce::Timer
{
public:
    /** A window without an application (tests and tools), on that engine. */
    explicit MainWindow (EngineContext& context);

    /** The application's window; the host outlives the window. */
    explicit MainWindow (MainWindowHost& host);

    ~MainWindow() override;

    //==============================================================================
    // Start-up

    /** The gig file to open when start-up completes (empty for none). */
    void setPendingStartupGigFile (const juce::String& path)   { commandLineGigFile = path; }
    const juce::String& getPendingStartupGigFile() const noexcept   { return commandLineGigFile; }

    /** True once start-up completion has run. */
    bool isStartupComplete() const noexcept   { return startupComplete; }

    /** The handler of "MSG_PERFORM_SYSTEM_STARTUP": the start-up choices, then the
        plug-in scan or "MSG_PLUGIN_SCAN_FINISHED" at once. */
    void performSystemStartup();

    /** The handler of "MSG_PLUGIN_SCAN_FINISHED": completes the start-up in its order
        (extensions, rackspace 0, MIDI control, greetings and warnings, the view, the
        gig, updates, the timer, the clock actions, the menus, OSC). Runs once. */
    void completeStartup();

    /** Replaces the gig: an empty one, or one from the template chooser. */
    void createNewGig (bool fromTemplate);

    /** Opens the latency tool, or brings the open one to the front. */
    void showLatencyTester();

    /** The open latency tool, or null. */
    LatencyTesterWindow* getLatencyTesterWindow() const noexcept   { return latencyTesterWindow.get(); }

    /** The start-up choices of this run (null before "MSG_PERFORM_SYSTEM_STARTUP"). */
    const MainWindowHost::StartupChoices* getStartupChoices() const noexcept   { return startupChoices.get(); }

    /** The longest time createNewGig waits for the wiring view to show a template's
        rackspace before it goes on with the next one. */
    static constexpr int templateRackspaceWaitMs = 2000;

    //==============================================================================
    // Window state

    /** Stores the placement, the split and the renderer, closes the windows that
        belong to the main window and releases the main panel (the application's quit
        preparation calls it before Globals shuts down). */
    void saveWindowState();

    /** Rebuilds the channel strips and restarts the timer (after a gig load and after
        audio device changes). */
    void refreshBottomPanel();

    /** Makes the window the desktop's full-screen (kiosk) component, or ends full
        screen when it already is. */
    void toggleFullScreen();

    /** The delay before the window's tooltips appear. */
    void setTooltipDelay (int milliseconds);

    /** The renderers offered: the native peer's engines (there is no OpenGL renderer). */
    juce::StringArray getRenderingEngines() const;
    int getActiveRenderingEngine() const;
    void setRenderingEngine (int index);

    /** Sets the window's name: the application's name, plus " (" + customisation name
        + ")" and " (" + instance name + ")" as they apply. */
    void setInitialTitle();

    /** The handler of "MSG_GIG_NAME_CHANGED": the gig's title plus the instance name. */
    void updateTitle();

    /** The window names of those rules (a default instance: empty or "settings"). */
    static juce::String composeTitle (const juce::String& baseTitle, const juce::String& customisationName,
                                      const juce::String& instanceName);

    /** The application's name, the window's first title. */
    static constexpr const char* applicationTitle = "Korvane4";

    //==============================================================================
    // The 50 ms tick

    /** The period of the window's timer in milliseconds. */
    int getTimerPeriod() const noexcept   { return timerPeriod; }
    void stopMainTimer()     { stopTimer(); }
    void restartMainTimer()  { startTimer (timerPeriod); }
    bool isMainTimerRunning() const noexcept   { return isTimerRunning(); }

    /** One tick of the timer: CPU read-out and level warning every 10 ticks, the meters
        every tick, the MIDI device poll every 40 ticks. */
    void timerCallback() override;

    /** The master gain at or below which the trim label flashes (about -24 dB). */
    static constexpr float masterLevelWarningGain = 0.0631f;

    /** The average CPU percentage shown last. */
    int getLastCpuPercent() const noexcept   { return lastCpuPercent; }

    //==============================================================================
    // MIDI devices

    /** One poll of the MIDI device lists (see the implementation for its steps). */
    void refreshMidiDevices (bool announce);

    const juce::StringArray& getKnownMidiInputs() const noexcept    { return knownMidiInputs; }
    const juce::StringArray& getKnownMidiOutputs() const noexcept   { return knownMidiOutputs; }

    /** Ticks between two device polls (2 seconds). */
    int getMidiPollPeriod() const noexcept   { return midiPollPeriod; }

    /** Installs the tempo, start/stop and tick actions into the device layer's MIDI
        clock hooks. The tempo and transport actions are posted to the message thread;
        the tick action counts under the audio-callback lock and only posts the lamp. */
    void installMidiClockActions();

    //==============================================================================
    // Main panel and host

    /** The main panel (the window's content); null after saveWindowState(). */
    MainPanel* getMainPanel() const noexcept   { return mainPanel; }

    MainWindowHost& getHost() const noexcept   { return *host; }

    /** The engine context (the host's). */
    EngineContext& getContext() const noexcept   { return context; }

    /** The main window that exists now, or null. */
    static MainWindow* getCurrent() noexcept;

    /** The state words the command rules read, as of now. */
    MainWindowCommands::StateWords getCommandStateWords() const;

    void closeButtonPressed() override;
    void minimisationStateChanged (bool isNowMinimised) override;
    void activeWindowStatusChanged() override;

    //==============================================================================
    // Menu bar
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;
    void menuBarActivated (bool) override {}

    /** The window's asynchronous update: soon after the call (calls in between
        coalesce), the menus are marked changed and the command manager is told that
        command states changed. Any thread. */
    void triggerAsyncUpdate()   { refresher.triggerAsyncUpdate(); }

    /** Runs a pending asynchronous update now. */
    void handleUpdateNowIfNeeded()   { refresher.handleUpdateNowIfNeeded(); }

    //==============================================================================
    // Commands
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    /** True when the command has something to do: the main window carries it out
        itself or a subsystem registered its action (MainWindowCommandTargets). A menu
        entry that is enabled without one does nothing. */
    static bool hasCommandAction (int commandID);

    /** The commands the main window carries out itself, by identifier. An action
        returns false to pass the command on to the action registered for it. */
    using BuiltInAction = bool (*) (MainWindow&, int commandID);
    static const std::map<int, BuiltInAction>& getBuiltInCommands();

    /** True while a command (or a menu entry) runs; a second one is then ignored. */
    bool isCommandRunning() const noexcept   { return commandDepth > 0; }

    /** Runs the action now when no command runs, else once the running command has
        ended (posted, so that nothing of the command is still on the stack). A command
        such as a song import runs the message loop while it works on the gig: closing,
        quitting and opening another gig wait this way instead of deleting the gig
        under it. */
    void runWhenCommandFinished (std::function<void()> action);

    /** Runs an action as a command runs: refused (false) while another command runs, a
        blocking modal box is open, a gig loads or plug-ins are scanned (preSteps run
        before that check); closing and quitting wait for its end. */
    bool runAsCommand (const std::function<void()>& action, const std::function<void()>& preSteps = {});

    /** Opens a gig file after the save question (a cancel keeps the gig). */
    void openGigFile (const juce::File& file);

    /** Saves the gig to its file (asking for one when it has none, and before
        overwriting a file of another version); the status line tells the outcome. */
    void saveGig();

    /** Opens a gig file the performer chooses, after the save question. */
    void openGig();

    /** Loads a gig file and reports a failure through the host. */
    void loadGigFile (const juce::File& file);

    /** Shows a right-pane tab (0 panels, 1 wiring, 2 log) after "MSG_UNDO_UNSUPPORTED". */
    void switchToRightPaneTab (int tab);

    /** "Cycle Views": panels and wiring in turn; from the setlist view to the panels. */
    void cycleViews();

    /** The view of the options "openMode" and "lastMode": 2 panels, 3 wiring, 4 setlist,
        0 for none. */
    static int getStartupViewMode (int openMode, int lastMode);

    /** The recent gig files (at most 10) of option "recentVantorFiles". */
    static juce::StringArray getRecentGigFiles();

    /** The greeting on the splash screen at the end of start-up (one of three). */
    static juce::StringArray getGreetings();

private:
    void construct();
    void subscribeToGlobalMessages();
    bool runCommand (int commandID);
    bool runBuiltInCommand (int commandID);
    static bool runEditCommand (MainWindow&, int commandID);
    void runPreSteps (bool slideHintsOut);
    void createNewInstance();
    void openNamedInstance (int index);
    void deleteNamedInstance (int index);
    void openRecentGig (int index);
    void closeActiveWindow();
    void updateMeters();
    void flashMasterLevelWarning();
    void leaveEditMode();
    /** Notes a gig change before start-up has finished and leaves edit mode; the gig
        to change, or null without one (then nothing else is done). */
    GigManager* beginGigChange();
    bool isGigLoading() const;
    void runMessageLoopFor (int milliseconds);
    void closeAllPluginWindows (const void* keptRackspace);
    void refreshMenusAndCommands();

    struct Refresher : public juce::AsyncUpdater
    {
        explicit Refresher (MainWindow& w) : window (w) {}
        void handleAsyncUpdate() override   { window.refreshMenusAndCommands(); }
        MainWindow& window;
    };

    std::unique_ptr<MainWindowHost> ownHost;   // a window without an application
    MainWindowHost* host = nullptr;
    EngineContext& context;
    MainPanel* mainPanel = nullptr;   // owned as the content component
    juce::String commandLineGigFile;
    bool startupComplete = false;
    bool closeWaitingForLoad = false;
    bool startupCompleting = false;
    std::unique_ptr<MainWindowHost::StartupChoices> startupChoices;
    juce::StringPairArray startupBoxes;   // title -> text, shown once start-up has completed
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<MainWindowServicesBridge> servicesBridge;   // what lower layers reach of this window
    std::unique_ptr<LatencyTesterWindow> latencyTesterWindow;
    std::unique_ptr<GigLoadProgressBox> loadProgressBox;   // the gig loads' progress, set on the gig manager
    juce::StringArray knownMidiInputs, knownMidiOutputs;
    int timerPeriod = 50;
    int midiPollPeriod = 40;
    int midiPollCountdown = 40;
    int lastCpuPercent = 0;
    int cpuAccumulator = 0;
    int cpuTickCountdown = 10;
    bool warningPhase = true;
    int commandDepth = 0;
    std::vector<std::function<void()>> afterCommandActions;
    bool closeWaitingForCommand = false;
    juce::Array<float> outputLevels, inputLevels;   // reused by every tick
    Refresher refresher { *this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (MainWindow)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
