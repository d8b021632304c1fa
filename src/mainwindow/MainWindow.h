#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MainPanel;

/**
    The main window of the application.

    This is the minimal form that the main window subsystem will replace. It is a
    real, visible window that:
    - completes the start-up when the "MSG_PERFORM_SYSTEM_STARTUP" notification is
      delivered (closes the splash screen, opens the pending start-up gig file, starts
      its timer and sets the start-up-complete flag);
    - holds the gig file to open once start-up completes;
    - saves its placement under "mainWindowState";
    - runs the application's quit path when its close button is pressed;
    - is the first target of the application's commands, of which it offers "Save"
      (Ctrl+S) so far;
    - shows a MainPanel as its content.

    There is one main window at a time; getMainWindow() finds it.

    Threads: message thread.
*/
class MainWindow : public juce::DocumentWindow,
                   public juce::ApplicationCommandTarget,
                   public juce::AsyncUpdater,
                   private juce::Timer
{
public:
    MainWindow();
    ~MainWindow() override;

    /** The gig file to open when start-up completes (empty for none). */
    void setPendingStartupGigFile (const juce::String& path)   { pendingStartupGigFile = path; }
    const juce::String& getPendingStartupGigFile() const noexcept   { return pendingStartupGigFile; }

    /** True once start-up has completed. */
    bool isStartupComplete() const noexcept   { return startupComplete; }

    /** Stores the window's placement under "mainWindowState". */
    void saveWindowState();

    /** The period of the window's timer in milliseconds. */
    int getTimerPeriod() const noexcept   { return timerPeriod; }

    /** The main panel (the window's content). */
    MainPanel* getMainPanel() const noexcept   { return mainPanel; }

    /** Stops and restarts the window's timer. */
    void stopMainTimer()     { stopTimer(); }
    void restartMainTimer()  { startTimer (timerPeriod); }
    bool isMainTimerRunning() const noexcept   { return isTimerRunning(); }

    /** Rebuilds the bottom panel's channel strips and restarts the timer. */
    void refreshBottomPanel();

    /** The main window that exists now, or null. */
    static MainWindow* getCurrent() noexcept;

    void closeButtonPressed() override;
    void activeWindowStatusChanged() override;

    /** The command identifiers the window offers. */
    enum CommandIDs
    {
        saveGigCommand = 0x30001
    };

    juce::ApplicationCommandTarget* getNextCommandTarget() override   { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    /** Saves the gig to its file (asking for one when it has none, and before
        overwriting a file of another version); the status line tells the outcome. */
    void saveGig();

    void handleAsyncUpdate() override {}

private:
    void performSystemStartup();
    void completeStartup();
    void timerCallback() override {}

    MainPanel* mainPanel = nullptr;   // owned as the content component
    juce::String pendingStartupGigFile;
    bool startupComplete = false;
    int timerPeriod = 50;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
