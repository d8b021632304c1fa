#pragma once

#include "mainwindow/panes/LogView.h"
#include "mainwindow/panes/FrontView.h"
#include "pluginwindows/WiringView.h"
#include "ui/KVButton.h"
#include "ui/KVClickableLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class EngineContext;
class RackSpace;
class SongPart;

/**
    The working area to the right of the main split. Three views in a tabbed holder
    without a visible tab bar: 0 "Layout" (the front view with the rackspace panels),
    1 "Diagram" (the wiring view), 2 "Log" (the log view). Above them a 24-pixel strip
    with the name of the rackspace and variation on display, the song-part override
    controls of setlist mode (lamp, capture, revert, "COMPARE") and the status line.

    Panel edit mode belongs to this pane: toggleEditMode is the only switch. It acts
    only when there is a rackspace to edit (the global one while the global rackspace
    is selected in the main panel, else the current one); otherwise it changes nothing
    but announces that undo does not apply.

    Status line: texts are shown one at a time for 2000 ms each, fading out, over the
    whole strip; the name returns after the last one. A text beginning with "###" is
    shown on the ARGB colour of the next eight characters (characters that are not hex
    digits are skipped, a shorter text reads what is there) without its first eleven
    characters. A text queued with showNow goes first and replaces the one on display.

    Threads: message thread (MainPanel::addLogMessage posts texts from other threads).
*/
class RightPane : public juce::Component,
                  private juce::Button::Listener,
                  private juce::Timer
{
public:
    explicit RightPane (EngineContext& context);
    ~RightPane() override;

    //==============================================================================
    /** Switches panel edit mode when there is a rackspace to edit (see above). */
    void toggleEditMode();
    bool isEditMode() const noexcept   { return editMode; }

    /** Where edit mode finds its rackspace and what follows a switch; the main panel
        sets these. Without them the current rackspace is edited and nothing follows. */
    std::function<bool()> isGlobalRackspaceSelected;
    std::function<void (bool editMode)> onEditModeChanged;

    //==============================================================================
    /** Shows or hides the lamp, capture, revert and "COMPARE" together. */
    void setOverrideControlsVisible (bool visible);

    /** Lights the lamp and shows revert and "COMPARE" while the current song part has
        a captured variation (revert only in setlist mode). */
    void updateOverrideControls();

    /** Shows the rackspace's name and " : " with its current variation's name; the
        global rackspace's name alone when showGlobal; nothing without a rackspace. */
    void updateRackspaceName (bool showGlobal);

    /** The name label's text (scripts set it too), set without notification. */
    void setRackspaceNameText (const juce::String& text);
    juce::String getRackspaceNameText() const   { return lblRackspaceName.getText(); }

    /** The text of the name label for a rackspace (empty for none). */
    static juce::String describeRackspace (const RackSpace* rackspace, bool isGlobal);

    //==============================================================================
    /** Puts a text on the status line (see above). */
    void queueStatusMessage (const juce::String& text, bool showNow);

    /** The text on display now without its colour prefix, empty when idle. */
    juce::String getDisplayedMessage() const   { return displayed; }
    juce::Colour getDisplayedMessageBackground() const   { return displayedBackground; }
    bool isShowingMessage() const   { return isTimerRunning(); }
    juce::StringArray getWaitingMessages() const   { return queue; }

    /** The background and the text shown for a status text. */
    static juce::Colour getMessageBackground (const juce::String& text);
    static juce::String getMessageText (const juce::String& text);

    static constexpr int messageTimeMs = 2000;
    static constexpr juce::uint32 plainMessageArgb = 0xff2a2a2a;

    //==============================================================================
    /** The views: 0 "Layout", 1 "Diagram", 2 "Log". */
    void setCurrentTab (int tab)   { tabs.setCurrentTabIndex (juce::jlimit (0, 2, tab)); }
    int getCurrentTab() const      { return tabs.getCurrentTabIndex(); }
    juce::String getCurrentTabName() const   { return tabs.getCurrentTabName(); }

    PanelViewport& getFrontView() noexcept     { return frontView.getFrontViewport(); }
    FrontView& getFrontViewTab() noexcept      { return frontView; }
    WiringView& getWiringView() noexcept       { return wiringView; }

    /** True once the wiring view shows the rackspace (a new gig waits for it). */
    bool wiringViewShows (const RackSpace* rackspace) const;

    /** Spreads the shown rackspace's blocks over the wiring view. */
    void fitWiringBlocksToView()               { wiringView.fitBlocksToView(); }
    LogView& getLogView() noexcept             { return logView; }

    /** Finds a control of the top strip by its component name. */
    juce::Component* findControl (const juce::String& name);

    void resized() override;

private:
    void buttonClicked (juce::Button*) override;
    void timerCallback() override;
    void showNextMessage();
    bool currentPartHasSnapshot() const;
    void comparePressed (bool down);

    /** The current song part (current setlist, its current song, that song's current
        part), null when any link is missing; hasSnapshot tells whether it has one. */
    SongPart* getCurrentSongPart (bool& hasSnapshot) const;

    juce::Component pnlTop;
    juce::ImageButton btnOverriden { "btnOverriden" };
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtRight };
    KVButton btnCaptureNow { "btnCaptureNow" };
    KVButton btnClearOverride { "btnClearOverride" };
    KVClickableLabel lblCompare { "lblCompare", "COMPARE" };
    KVClickableLabel lblRackspaceName { "lblRackspaceName", "Untitled" };

    EngineContext& context;
    FrontView frontView { context };
    WiringView wiringView { context };
    LogView logView;

    bool editMode = false;
    juce::StringArray queue;
    juce::String displayed;
    juce::Colour displayedBackground { plainMessageArgb };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RightPane)
};
