#pragma once

#include "plugins/WiringView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>

/**
    The main window's content: the setlist view, the right pane with its tabs (0 the
    panel view, 1 the wiring view, 2 the log) with the current rackspace's name at its
    top, the status message line over the right pane, the master trim level text, the global rackspace toggle and panel area, and
    the bottom panel's channel strips.

    This is the minimal form that the main window subsystem will replace. What it
    already does as the system expects: the status message queue (addLogMessage) and
    the master level text; the views are plain components whose visibility and the
    tab index the UI state queries read.

    Status messages: a text that begins with "###" and eight hexadecimal digits is
    shown on that ARGB background without its first eleven characters; others on
    0xff2a2a2a. The text colour is 0xfff5f5f5. One message shows at a time: it fades
    out over 2000 ms and the next one follows.

    Threads: addLogMessage from any thread (it posts to the message thread when
    needed); everything else on the message thread.
*/
class MainPanel : public juce::Component,
                  private juce::Timer
{
public:
    MainPanel();
    ~MainPanel() override;

    //==============================================================================
    /** Queues a status message; with showNow it goes first and is shown at once,
        cutting short the message on display. */
    void addLogMessage (const juce::String& text, bool showNow);

    /** The text on display now (without its colour prefix), empty when none. */
    juce::String getDisplayedMessage() const;

    /** The background of the message on display. */
    juce::Colour getDisplayedMessageBackground() const;

    /** The messages waiting behind the one on display, as given. */
    juce::StringArray getWaitingMessages() const;

    /** How long each message stays before the next one follows. */
    static constexpr int messageTimeMs = 2000;

    //==============================================================================
    /** The setlist view; the setlist mode follows its visibility. */
    juce::Component& getSetlistView() noexcept   { return setlistView; }

    /** Shows or hides the setlist view. */
    void setSetlistMode (bool on);

    /** The right pane's wiring view. */
    WiringView& getWiringView() noexcept   { return wiringView; }

    /** The current-rackspace-name label at the top of the right pane ("Untitled"
        until set): its text is set without a change notification. */
    void setRackspaceNameText (const juce::String& text);
    juce::String getRackspaceNameText() const   { return rackspaceName.getText(); }

    /** The right pane's current tab: 0 panels, 1 wiring, 2 log. */
    int getRightPaneTab() const noexcept   { return rightPaneTab; }
    void setRightPaneTab (int tab);

    /** The left pane's global rackspace toggle. */
    bool isGlobalRackspaceToggleOn() const noexcept   { return globalRackspaceToggle; }
    void setGlobalRackspaceToggle (bool on)           { globalRackspaceToggle = on; }

    /** The front view's global rackspace panel area: whether it exists and shows panels. */
    bool hasGlobalPanelArea() const noexcept         { return globalPanelAreaExists; }
    bool isGlobalPanelAreaShowing() const noexcept   { return globalPanelsShown; }
    void setGlobalPanelArea (bool exists)            { globalPanelAreaExists = exists; }
    /** Shows the global rackspace's panels in that area, or hides them when shown. */
    void toggleGlobalRackspacePanels()               { globalPanelsShown = globalPanelAreaExists && ! globalPanelsShown; }

    /** Shows the master trim level (gain in dB) in the level label. */
    void updateMasterVolumeDisplay (float gainDb);
    juce::String getMasterVolumeText() const   { return masterLevel.getText(); }

    /** The bottom panel's channel strips. */
    void deleteChannelStrips()              { channelStripsBuilt = false; }
    void rebuildChannelStrips()             { channelStripsBuilt = true; }
    bool hasChannelStrips() const noexcept  { return channelStripsBuilt; }

    /** Creates the hidden tuner view again, and brings the overlays to the front. */
    void recreateTunerView();
    void bringOverlaysToFront();

    void resized() override;

private:
    void timerCallback() override;
    void showNext();
    void showMessage (const juce::String& text);

    juce::Component setlistView, rightPane;
    WiringView wiringView;
    juce::Label messageLabel { "lblMessage" };
    juce::Label masterLevel { "lblMasterLevel" };
    juce::Label rackspaceName { "lblRackspaceName", "Untitled" };
    std::deque<juce::String> waiting;
    juce::String displayed;
    juce::Colour displayedBackground;
    int rightPaneTab = 0;
    bool globalRackspaceToggle = false, globalPanelAreaExists = false, globalPanelsShown = false;
    bool channelStripsBuilt = true;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MainPanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainPanel)
};

/** The main window's main panel, null while there is no main window. Message thread. */
MainPanel* getMainPanel();

/** Sends "MSG_UNDO_UNSUPPORTED" and shows a tab of the right pane (0 panels, 1 wiring,
    2 log). Message thread. */
void switchToRightPaneTab (int tab);
