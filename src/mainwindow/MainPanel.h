#pragma once

#include "mainwindow/BottomPanelControls.h"
#include "mainwindow/FileDropImport.h"
#include "mainwindow/KVArrowButton.h"
#include "mainwindow/MainInfoPanel.h"
#include "mainwindow/SongDisplayComponent.h"
#include "mainwindow/SplitComponent.h"
#include "mainwindow/TopBarArtwork.h"
#include "mainwindow/panes/LeftPane.h"
#include "mainwindow/panes/RightPane.h"
#include "pluginwindows/WiringView.h"
#include "scriptsystem/ScriptWindowAccess.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <memory>

class ActivityIndicatorComponent;
class EngineContext;
class MainWindow;
class MainWindowHost;

/**
    The whole content of the main window: the top bar (view buttons, tuner, tempo
    area, transport, master trim, MIDI lamps, CPU load, panic), the working area split
    into the left pane and the right pane, the bottom area with the channel strips,
    the recorder controls, and the overlays (setlist view, tuner view, the
    audio-interface-disconnected notice).

    It is the hub the rest of the system asks to switch views (showRightPaneTab,
    setSetlistMode) and to show short status messages (addLogMessage).

    The left pane (LeftPane) shows the rackspace list, the widget palette in edit mode
    or the setlist panel in setlist mode; the right pane (RightPane) holds the views,
    the rackspace name, the override controls, the status line and panel edit mode.

    Views: panels (tab 0, the default), wiring (tab 1), log (tab 2), the setlist view
    (an overlay of the working area) and the tuner (an overlay of everything below the
    top bar). Panels and wiring are exclusive; showRightPaneTab leaves setlist and
    tuner mode. "lastMode" records the view: 2 panels, 3 wiring, 4 setlist.

    Status messages go to the right pane's status line (RightPane).

    Recorder: idle, scheduled (the timer counts down with "T-") or recording (the
    timer counts up); the record button, "MSG_REC", the timer reaching the scheduled
    time and the engine's own stop move it between them.

    Threads: addLogMessage from any thread (it posts to the message thread when
    needed); everything else on the message thread.
*/
class MainPanel : public juce::Component,
                  public juce::FileDragAndDropTarget,
                  public ScriptWindowAccess,
                  private juce::Timer,
                  private juce::Button::Listener
{
public:
    /** A panel without a window (tests and tools), on that engine: no lamps, no knob,
        no devices. */
    explicit MainPanel (EngineContext& context);

    /** The engine context the panel shows. */
    EngineContext& getContext() const noexcept   { return context; }

    /** The panel of a main window. */
    explicit MainPanel (MainWindow& owner);

    ~MainPanel() override;

    //==============================================================================
    // Views

    /** Switches the working area to panels (0), wiring (1) or log (2): slide-in hints
        close, tuner and setlist mode end, panel edit mode ends, the view buttons and
        "lastMode" follow (not for the log), the menus and commands refresh. */
    void showRightPaneTab (int tab);

    /** Enters or leaves the setlist view (nothing when it is already so). */
    void setSetlistMode (bool enabled);

    /** True while the setlist view shows. */
    bool isSetlistModeOn() const   { return setlistView->isVisible(); }

    /** The right pane's current tab (0 panels, 1 wiring, 2 log); -1 without a right pane. */
    int getRightPaneTabIndex() const   { return rightPane->getCurrentTab(); }
    int getRightPaneTab() const        { return rightPane->getCurrentTab(); }

    /** Selects a tab of the right pane without any of showRightPaneTab's other steps. */
    void setRightPaneTab (int tab);

    /** The setlist view; the setlist mode follows its visibility. */
    SongDisplayComponent& getSetlistView() noexcept   { return *setlistView; }

    /** The right pane's wiring view. */
    WiringView& getWiringView() noexcept   { return rightPane->getWiringView(); }

    /** The panes. */
    RightPane& getRightPane() noexcept   { return *rightPane; }
    LeftPane& getLeftPane() noexcept     { return *leftPane; }

    /** The right pane's panel edit mode. */
    bool isPanelEditMode() const noexcept   { return rightPane->isEditMode(); }

    /** Switches panel edit mode when there is a rackspace to edit (RightPane); the
        Edit button, the left pane's page and the menus follow. */
    void toggleEditMode();

    /** The left pane's global rackspace toggle. */
    bool isGlobalRackspaceToggleOn() const noexcept   { return globalRackspaceToggle; }
    void setGlobalRackspaceToggle (bool on)           { globalRackspaceToggle = on; }

    /** The front view's global rackspace panel area: whether it is offered and shows panels. */
    bool hasGlobalPanelArea() const noexcept         { return globalPanelAreaExists; }
    bool isGlobalPanelAreaShowing() const            { return rightPane->getFrontViewTab().isGlobalPanelShown(); }
    bool isGlobalPanelWanted() const                 { return rightPane->getFrontViewTab().isGlobalPanelWanted(); }
    void setGlobalPanelWanted (bool wanted)          { if (globalPanelAreaExists) rightPane->getFrontViewTab().setGlobalPanelWanted (wanted); }
    void setGlobalPanelArea (bool exists)            { globalPanelAreaExists = exists; }
    /** Shows the global rackspace's panels in that area, or hides them when shown. */
    void toggleGlobalRackspacePanels()               { if (globalPanelAreaExists) rightPane->getFrontViewTab().toggleGlobalRackspacePanels(); }

    /** The current-rackspace-name label at the top of the right pane ("Untitled"
        until set): its text is set without a change notification. */
    void setRackspaceNameText (const juce::String& text);
    juce::String getRackspaceNameText() const   { return rightPane->getRackspaceNameText(); }

    /** The main split between the left and the right pane. */
    SplitComponent& getSplit() noexcept   { return *split; }

    /** The tuner view's tuner mode: shown over the working area while on. */
    void setTunerMode (bool on);
    bool isTunerModeOn() const;

    /** Tuner mode as last asked for (it may still wait for a rackspace switch to end). */
    bool isTunerModeWanted() const;

    //==============================================================================
    // Status messages

    /** Queues a status message; with showNow it goes first and is shown at once,
        cutting short the message on display. Any thread. */
    void addLogMessage (const juce::String& text, bool showNow);

    /** What scripts show (ScriptWindowAccess, installed while the panel exists): a
        status message, and the text of the rackspace name label. */
    void showScriptStatusMessage (const juce::String& text, bool showNow) override  { addLogMessage (text, showNow); }
    void showScriptWindowTitle (const juce::String& title) override                 { setRackspaceNameText (title); }

    /** The views as scripts see and switch them (ScriptWindowAccess). */
    bool isScriptViewShowing (View view) const override;
    void showScriptView (View view, bool show) override;
    juce::DocumentWindow* getScriptLyricsWindow (bool create) override;
    juce::Component* getScriptWiringView() override   { return &getWiringView(); }

    /** The text on display now (without its colour prefix), empty when none. */
    juce::String getDisplayedMessage() const;

    /** The background of the message on display. */
    juce::Colour getDisplayedMessageBackground() const;

    /** The messages waiting behind the one on display, as given. */
    juce::StringArray getWaitingMessages() const;

    /** How long each message stays before the next one follows. */
    static constexpr int messageTimeMs = RightPane::messageTimeMs;

    //==============================================================================
    // Top bar read-outs

    /** Shows the master trim level (gain in dB) in the level label. */
    void updateMasterVolumeDisplay (float gainDb);
    juce::String getMasterVolumeText() const   { return lblMainDb.getText(); }

    /** The level text of a gain in dB: the number with up to six significant digits
        and "dB", "+" above 0, "-∞" below -90. */
    static juce::String formatMasterVolume (float gainDb);

    /** The label's background and text colours for a gain in dB. */
    static juce::Colour getMasterVolumeBackground (float gainDb);
    static juce::Colour getMasterVolumeTextColour (float gainDb);

    /** The master trim label (the level warning paints its background). */
    juce::Label& getMasterTrimLabel() noexcept   { return lblMainDb; }

    /** The tempo area (tempo, time signature, transpose, Link). */
    MainInfoPanel& getMainInfoPanel() noexcept   { return *pnlMainInfo; }

    /** The CPU read-out ("<n>%"). */
    void setCpuText (const juce::String& text)   { lblCPUUsage.setText (text, juce::dontSendNotification); }
    juce::String getCpuText() const              { return lblCPUUsage.getText(); }

    //==============================================================================
    // Bottom area

    /** The bottom panel's channel strips (BottomPanelControls). */
    void deleteChannelStrips()              { bottomControls->deleteChannelStrips(); }
    void rebuildChannelStrips()             { bottomControls->rebuildChannelStrips(); }
    bool hasChannelStrips() const noexcept  { return bottomControls->areStripsReady(); }
    BottomPanelControls& getBottomControls() noexcept   { return *bottomControls; }

    /** The rackspace the strips and the commands work on: the global rackspace while
        it is selected, else the current one (null for none). */
    RackSpace* getTargetRackspace() const;

    /** The bottom panel's collapsed state ("bottomCollapsed"). */
    bool isBottomCollapsed() const noexcept   { return bottomControls->isCollapsed(); }
    void setBottomCollapsed (bool collapsed);

    /** The peak levels of the strips, as the window's timer hands them over. */
    void updateMeters (const juce::Array<float>& outputLevels, const juce::Array<float>& inputLevels);

    /** Brings the record button and the collapse arrow to the front (without focus). */
    void bringBottomControlsToFront();

    /** Creates the hidden tuner view again, and brings the overlays to the front. */
    void recreateTunerView();
    void bringOverlaysToFront();

    //==============================================================================
    // Recorder

    /** Brings the recorder controls up to date (the reaction to "MSG_REC"). */
    void updateRecorderDisplay();

    /** The record button's action: stop a recording, disarm a scheduled start, or ask
        for the recording options. */
    void recordButtonPressed();

    /** Arms a scheduled start at that hour and minute (today, or tomorrow when the time
        has passed). */
    void scheduleRecording (int hour, int minute);

    /** The moment a recording scheduled for hour:minute starts, seen at now. */
    static juce::Time getScheduledStart (int hour, int minute, juce::Time now);

    /** The recorder's time text for a number of seconds (negative: "T-" and the
        absolute value): two-digit hours, minutes and seconds. */
    static juce::String formatRecorderTime (double seconds);

    bool isRecordingScheduled() const noexcept     { return recordingScheduled; }
    juce::int64 getRecordingStartTime() const noexcept   { return recordingStartTime; }
    juce::String getRecordTimeText() const         { return lblRecordTime.getText(); }
    juce::String getRecordInfoText() const         { return lblRecodInfo.getText(); }
    bool isRecordButtonOn() const                  { return btnStartStopRecording.getToggleState(); }

    /** One tick of the recorder timer. */
    void recorderTick();

    //==============================================================================
    // Audio interface

    /** Shows or removes the "Audio Interface Disconnected!" notice. */
    void setAudioInterfaceConnected (bool connected);
    bool isDisconnectedNoticeShowing() const   { return lblDisconnected.getParentComponent() == this; }

    //==============================================================================
    // Files dropped from the desktop (FileDropImport)

    bool isInterestedInFileDrag (const juce::StringArray& files) override   { return fileDrops->isInterestedInFileDrag (files); }
    void fileDragEnter (const juce::StringArray& files, int, int) override   { fileDrops->fileDragEnter (files); }
    void fileDragExit (const juce::StringArray&) override                    { fileDrops->fileDragExit(); }
    void filesDropped (const juce::StringArray& files, int x, int y) override { fileDrops->filesDropped (files, x, y); }

    FileDropImport& getFileDrops() noexcept   { return *fileDrops; }

    /** A colour darkened by a: red, green and blue times 1 / (1 + a), truncated. */
    static juce::Colour darkenedBy (juce::Colour c, float a);

    //==============================================================================
    /** Finds a child control by its component name (tests and screenshots). */
    juce::Component* findControl (const juce::String& name);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    /** The height of the top bar. */
    static constexpr int topBarHeight = 56;
    static constexpr int collapsedBottomHeight = 24;

private:
    void build();
    void subscribeToBus();
    void timerCallback() override;
    void buttonClicked (juce::Button*) override;
    void layoutTopBar();
    void layoutBottom();
    void bindChannelStrips();
    void refreshMenusAndCommands();
    void toggleTuner();
    void askForTunerMode (bool on);
    bool isPlayingOrStarting() const;
    void setLastMode (int mode);

    MainWindow* owner = nullptr;
    MainWindowHost* host = nullptr;
    std::unique_ptr<MainWindowHost> ownHost;
    EngineContext& context;
    std::unique_ptr<FileDropImport> fileDrops;

    int recorderTimerPeriod = 1000;
    juce::int64 recordingStartTime = 0;
    bool recordingScheduled = false;

    // The panes.
    std::unique_ptr<LeftPane> leftPane;
    std::unique_ptr<RightPane> rightPane;
    std::unique_ptr<SplitComponent> split;

    // Top bar.
    juce::Component pnlTop, pnlMain, pnlBottom, pnlMainVolume;
    std::unique_ptr<BottomPanelControls> bottomControls;
    std::unique_ptr<MainInfoPanel> pnlMainInfo;
    juce::Component pnlMidiClock, pnlMidiIn, pnlMidiOut;
    TopBarArtwork::IconButton btnFrontView { "btnFrontView", TopBarArtwork::Icon::panels, "Panels" };
    juce::TextButton btnEdit { "Edit" };
    TopBarArtwork::IconButton btnBackView { "btnBackView", TopBarArtwork::Icon::wiring, "Wiring" };
    TopBarArtwork::IconButton btnSetlistView { "btnSetlistView", TopBarArtwork::Icon::setlist, "Setlists" };
    TopBarArtwork::IconButton btnShowTuner { "btnShowTuner", TopBarArtwork::Icon::tuner };
    TopBarArtwork::IconButton btnPlay { "btnPlay", TopBarArtwork::Icon::play };
    TopBarArtwork::IconButton btnMetronomeOn { "btnMetronomeOn", TopBarArtwork::Icon::metronome };
    TopBarArtwork::IconButton btnExecutePanic { "btnExecutePanic", TopBarArtwork::Icon::panic };
    juce::Label lblMainTitle { "lblMainTitle", "TRIM" };
    juce::Label lblMainDb { "lblMainDb", "0.0dB" };
    juce::Label lblMidi { "new label", "MIDI" };
    juce::Label lblCPUUsageTitle { "lblCPUUsageTitle", "CPU:" };
    juce::Label lblCPUUsage { "lblCPUUsage", "0%" };

    // Bottom and recorder.
    KVArrowButton btnShrinkExpandBottomControls { "btnShrinkExpandBottomControls", 0.25f,
                                                  juce::Colours::whitesmoke.withAlpha (0.5f) };
    std::unique_ptr<ActivityIndicatorComponent> ledRecord;
    TopBarArtwork::IconButton btnStartStopRecording { "btnStartStopRecording", TopBarArtwork::Icon::record };
    juce::Label lblRecodInfo { "lblRecodInfo", "32ch / 24bit" };
    juce::Label lblRecordTime { "lblRecordTime", "Recorder" };

    // Overlays.
    std::unique_ptr<SongDisplayComponent> setlistView;
    juce::Label lblDisconnected { "lblDisconnected",
                                  "Audio Interface Disconnected!\n\nPlease reconnect your last interface or select a new interface from the options dialog." };

    bool globalRackspaceToggle = false, globalPanelAreaExists = true;

    friend class MainWindow;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MainPanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainPanel)
};

/** The main window's main panel, null while there is no main window. Message thread. */
MainPanel* getMainPanel();

/** Sends "MSG_UNDO_UNSUPPORTED" and shows a tab of the right pane (0 panels, 1 wiring,
    2 log). Message thread. */
void switchToRightPaneTab (int tab);
