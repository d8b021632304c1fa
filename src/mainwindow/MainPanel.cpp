/*
 * Builds the contents of the main window and keeps its buttons, panes, channel strips, tuner,
 * recorder display and notices in step with the engine. Button clicks, messages from the Globals
 * bus and script view requests come together in a few switching methods, chiefly showRightPaneTab,
 * setSetlistMode and setTunerMode, which update the widgets and tell the rest of the program.
 * These methods share some state: globalRackspaceToggle picks the rackspace the strips show, the
 * visibility of setlistView doubles as the setlist mode flag, and recordingScheduled with
 * recordingStartTime drives the recorder clock. Order matters, because showRightPaneTab leaves
 * tuner, setlist and edit mode, so code that wants setlist mode calls it first and setSetlistMode
 * after. The activity lamps, the master trim knob and the tuner view are borrowed from the host
 * and detached again in the destructor.
 */
#include "mainwindow/MainPanel.h"
#include "mainwindow/UIStateQueries.h"

#include "inspectors/RacksAndVariations.h"
#include "ui/ApplicationUndoManager.h"
#include "base/OptionReads.h"

#include "base/AppProperties.h"
#include "base/KorvaneNotificationSystem.h"
#include "base/StatusMessages.h"
#include "engine/EngineContext.h"
#include "engine/ExtensionEvents.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "engine/RackSpacePreset.h"
#include "internalplugins/TunerView.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowCommands.h"
#include "mainwindow/MainWindowHost.h"
#include "mainwindow/MainWindowMessages.h"
#include "mainwindow/panes/SetlistPanel.h"
#include "mainwindow/panes/SlideInMessageComponent.h"
#include "setlist/SetlistCollection.h"
#include "setlist/SongPart.h"
#include "ui/UIToolkitServices.h"
#include "ui/ActivityIndicatorComponent.h"

#include <sstream>

namespace
{
const juce::Colour panelBackground (0xff2a2a2a);
const juce::Colour messageTextColour (0xfff5f5f5);
const juce::Colour greyText (0xff808080);

// Each colour channel multiplied by the factor and truncated, alpha kept.
juce::Colour scaled (juce::Colour c, float factor)
{
    // The cast through int drops the fraction instead of rounding: 255 times 1 / 1.4 is 182.14 and
    // becomes 182. The factors used here are below 1, so the result stays within a byte.
    auto scale = [factor] (juce::uint8 v) { return (juce::uint8) (int) ((float) v * factor); };
    return juce::Colour (scale (c.getRed()), scale (c.getGreen()), scale (c.getBlue()), c.getAlpha());
}

// Darkened by a: every channel times 1 / (1 + a); brightened by a: 255 - (255 - c) / (1 + a).
juce::Colour darkenedBy (juce::Colour c, float a)
{
    return scaled (c, 1.0f / (1.0f + a));
}

juce::Colour brightenedBy (juce::Colour c, float a)
{
    // Shrinks the distance to 255 rather than scaling the value, so a black channel gets lighter
    // too: with a = 0.4, 0 becomes 255 - 182.14 = 72.86, cut to 72, while 255 stays 255.
    auto up = [a] (juce::uint8 v) { return (juce::uint8) (int) (255.0f - (255.0f - (float) v) / (1.0f + a)); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
}

const juce::Colour scheduledColour = darkenedBy (juce::Colour (0xffffff00), 0.4f);   // 0xffb6b600
// Works out as 0xffff4848: red is already full, and green and blue rise from 0 to 72.
const juce::Colour recordingColour = brightenedBy (juce::Colour (0xffff0000), 0.4f);

// Shared look of the small read-only texts. The border leaves one pixel at the left and right and
// none above or below, because some of these labels are only 10 to 12 pixels high and a vertical
// border would cut into the text.
void styleSmallLabel (juce::Label& label, float height, juce::Justification justification)
{
    label.setFont (juce::Font (height));
    label.setJustificationType (justification);
    label.setEditable (false);
    label.setBorderSize ({ 0, 1, 0, 1 });
}
} // namespace

//==============================================================================
MainPanel::MainPanel (EngineContext& engineContext)
    : ownHost (std::make_unique<MainWindowHost> (engineContext)),
      context (engineContext)
{
    // This constructor makes and owns its host; the other one borrows the host of the window. The
    // remaining code goes through the raw pointer and need not know which case applies, but it has
    // to test owner before using it.
    host = ownHost.get();
    build();
}

MainPanel::MainPanel (MainWindow& o)
    : owner (&o), host (&o.getHost()), context (o.getContext())
{
    build();

    // The hints slide in over the left pane of the main window.
    juce::Component::SafePointer<juce::Component> pane (leftPane.get());
    // The callback is stored in a process-wide service and can be called after the pane is gone,
    // hence the SafePointer instead of a plain one. The null test comes before m.icon.release(),
    // so a message that cannot be shown keeps its icon instead of leaking it.
    UIToolkitServices::get().showSlideInMessage = [pane] (UIToolkitServices::SlideInMessage& m)
    {
        if (pane == nullptr)
            return;

        showSlideInMessage (pane.getComponent(), m.title, m.message, m.icon.release(), m.next, m.switchChanged,
                            m.nextButtonText, m.switchText, m.switchState, UIToolkitServices::get().slideInTimeMs);
    };
}

MainPanel::~MainPanel()
{
    // Only the constructor that takes a MainWindow installs this callback, so a panel without an
    // owner must not clear one that belongs to another panel.
    if (owner != nullptr)
        UIToolkitServices::get().showSlideInMessage = nullptr;

    closeSlideInMessages();

    // Another panel may have registered itself since build() ran; clearing the instance without
    // this comparison would cut off that newer panel.
    if (ScriptWindowAccess::getInstance() == this)
        ScriptWindowAccess::setInstance (nullptr);

    stopTimer();

    // The subscriptions capture this and were made with this as their key, so they have to go
    // before the members they use are destroyed.
    if (auto* bus = host->getGlobalsBus())
        bus->unsubscribeAll (this);

    // The shared lamps, the knob and the tuner view belong to Globals.
    for (int i = 0; i < 3; ++i)
        if (auto* lamp = host->getActivityLamp (i); lamp != nullptr && lamp->getParentComponent() == this)
            removeChildComponent (lamp);
    // The parent is compared, as for the lamps and the tuner, because a newer panel may have
    // adopted the shared component in the meantime. Removing it is then no longer this panel's
    // business.
    if (auto* knob = host->getMasterTrimKnob(); knob != nullptr && knob->getParentComponent() == &pnlMainVolume)
        pnlMainVolume.removeChildComponent (knob);
    if (auto* tuner = host->getTunerView (false); tuner != nullptr && tuner->getParentComponent() == this)
        removeChildComponent (tuner);

    fileDrops.reset();
    // The split was given plain pointers to both panes, so it goes first. The right pane goes
    // before the left one because its onEditModeChanged callback reaches into leftPane.
    split.reset();
    rightPane.reset();
    leftPane.reset();
}

juce::Colour MainPanel::darkenedBy (juce::Colour c, float a)
{
    // The leading :: selects the file-local function. Without it the name would resolve to this
    // method and recurse without end.
    return ::darkenedBy (c, a);
}

// Common part of both constructors. Creation comes before the first setSize, since that call runs
// resized(), which uses the info panel, the record lamp, the bottom controls and the setlist view
// without null checks.
void MainPanel::build()
{
    fileDrops = std::make_unique<FileDropImport> (*this, *host, owner);
    ScriptWindowAccess::setInstance (this);
    setName ("MainPanel");

    // Status texts from any layer reach the current main window's line.
    setStatusLine ([] (const juce::String& text, bool showNow)
    {
        if (auto* panel = getMainPanel())
            panel->addLogMessage (text, showNow);
    });

    // Top bar: the background takes no clicks, so presses reach the panel.
    addAndMakeVisible (pnlTop);
    pnlTop.setName ("pnlTop");
    pnlTop.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (pnlBottom);
    pnlBottom.setName ("pnlBottom");
    bottomControls = std::make_unique<BottomPanelControls> (context);
    // Handed over as a function, not as a pointer, so the controls get the rackspace that is the
    // target at the moment they ask, whether global or current.
    bottomControls->targetRackspace = [this] { return getTargetRackspace(); };
    pnlBottom.addAndMakeVisible (*bottomControls);
    addAndMakeVisible (pnlMain);
    pnlMain.setName ("pnlMain");

    styleSmallLabel (lblCPUUsageTitle, 12.0f, juce::Justification::centredRight);
    lblCPUUsageTitle.setTooltip ("CPU Usage");
    lblCPUUsageTitle.setColour (juce::Label::backgroundColourId, panelBackground);
    addAndMakeVisible (lblCPUUsageTitle);

    styleSmallLabel (lblMidi, 12.0f, juce::Justification::centredRight);
    lblMidi.setTooltip ("MIDI In/Out Activity  Indicators");
    addAndMakeVisible (lblMidi);

    styleSmallLabel (lblCPUUsage, 12.0f, juce::Justification::centredLeft);
    lblCPUUsage.setTooltip ("Monitor CPU cycles used for audio processing");
    lblCPUUsage.setColour (juce::Label::backgroundColourId, panelBackground);
    addAndMakeVisible (lblCPUUsage);

    for (auto* placeholder : { &pnlMidiOut, &pnlMidiIn })
        addAndMakeVisible (placeholder);
    pnlMidiOut.setName ("pnlMidiOut");
    pnlMidiIn.setName ("pnlMidiIn");
    addAndMakeVisible (pnlMainVolume);
    pnlMainVolume.setName ("pnlMainVolume");

    for (auto* label : { &lblMainDb, &lblMainTitle })
    {
        styleSmallLabel (*label, 11.0f, juce::Justification::centred);
        label->setColour (juce::Label::backgroundColourId, panelBackground);
        label->setColour (juce::Label::textColourId, greyText);
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    }

    addAndMakeVisible (pnlMidiClock);
    pnlMidiClock.setName ("pnlMidiClock");

    styleSmallLabel (lblRecordTime, 15.0f, juce::Justification::centred);
    lblRecordTime.setColour (juce::Label::backgroundColourId, panelBackground);
    lblRecordTime.setColour (juce::Label::textColourId, greyText);
    addAndMakeVisible (lblRecordTime);

    ledRecord = std::make_unique<ActivityIndicatorComponent> (juce::Colours::red, juce::Colour (0xff333333), juce::Colours::red);
    ledRecord->setName ("ledRecord");
    ledRecord->outlineThickness = 1;
    ledRecord->fadeTimeMs = 500;
    addAndMakeVisible (*ledRecord);

    styleSmallLabel (lblRecodInfo, 12.0f, juce::Justification::centred);
    addAndMakeVisible (lblRecodInfo);

    pnlMainInfo = std::make_unique<MainInfoPanel> (context, host->getGlobalsBus());
    pnlMainInfo->setName ("pnlMainInfo");
    addAndMakeVisible (*pnlMainInfo);

    btnPlay.setTooltip ("Play/Stop");
    btnPlay.setOnColour (juce::Colour (0xff228b22));
    btnMetronomeOn.setTooltip ("Metronome On/Off");
    btnMetronomeOn.setOnColour (juce::Colour (0xff228b22));
    btnExecutePanic.setTooltip ("Panic button. \nSingle click - Reset MIDI. \nDouble click - Reset Audio Engine");
    btnShowTuner.setTooltip ("Show/Hide Tuner`Living In Harmony");
    btnShowTuner.setOnColour (darkenedBy (juce::Colour (0xff8b0000), 0.4f));

    btnSetlistView.setTooltip ("Switch to Setlist/Song View`Your songs, dude, don't forget your songs!");
    btnSetlistView.setOnColour (juce::Colour (0xffa85316));

    btnBackView.setTooltip ("Insert plugins and connect them together`Make those cool sounds");
    btnBackView.setOnColour (juce::Colour (0xff456090));
    // The wiring and panel buttons share radio group 1, so switching one on switches the other
    // off. The setlist button is outside the group, which is why setSetlistMode has to switch both
    // of these off by hand.
    btnBackView.setRadioGroupId (1);
    btnBackView.setClickingTogglesState (true);

    btnFrontView.setTooltip ("Access your panels and widgets`All those knobs, sliders, buttons 'n things");
    btnFrontView.setOnColour (juce::Colour (0xff006600));
    btnFrontView.setRadioGroupId (1);
    btnFrontView.setClickingTogglesState (true);
    btnFrontView.setConnectedEdgeFlags (juce::Button::ConnectedOnRight);

    btnEdit.setName ("btnEdit");
    btnEdit.setTooltip ("Edit panels and widgets");
    btnEdit.setConnectedEdges (juce::Button::ConnectedOnLeft);
    btnEdit.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x40ff0000));

    btnStartStopRecording.setTooltip ("Start/stop recording selected input and output channels`Last chance to capture that amazing lick you're about to play");
    btnStartStopRecording.setOnColour (juce::Colour (0xffff6f6f));

    for (juce::Button* b : std::initializer_list<juce::Button*> { &btnPlay, &btnMetronomeOn, &btnExecutePanic, &btnShowTuner,
                                                                  &btnSetlistView, &btnBackView, &btnFrontView, &btnEdit,
                                                                  &btnStartStopRecording })
    {
        addAndMakeVisible (b);
        b->addListener (this);
    }

    // The panes, side by side in the split.
    leftPane = std::make_unique<LeftPane> (context);
    leftPane->getRacksAndVariations().commandManager = host->getCommandManager();
    leftPane->getSetlistPanel().commandManager = host->getCommandManager();
    rightPane = std::make_unique<RightPane> (context);
    rightPane->isGlobalRackspaceSelected = [this] { return globalRackspaceToggle; };
    // Edit mode can be toggled from several places, and they all end in the right pane. This
    // callback is where the left page, the edit button and the menus follow, so toggleEditMode
    // itself has nothing else to update.
    rightPane->onEditModeChanged = [this] (bool on)
    {
        leftPane->setCurrentPage (on ? LeftPane::widgets : LeftPane::racksAndVariations);
        btnEdit.setToggleState (on, juce::dontSendNotification);
        refreshMenusAndCommands();
    };

    // The split arranges the panes but does not own them; leftPane and rightPane hold them and
    // must outlive it.
    split = std::make_unique<SplitComponent> (leftPane.get(), rightPane.get(), 4, 360);
    split->setName ("split");
    pnlMain.addAndMakeVisible (*split);

    recreateTunerView();

    btnFrontView.setToggleState (true, juce::dontSendNotification);
    if (auto* g = context.findGig())
        btnMetronomeOn.setToggleState (g->isMetronomeActive(), juce::dontSendNotification);

    // These two are only placeholders. They stay hidden, and layoutTopBar copies their bounds to
    // the shared lamps that are really seen.
    pnlMidiIn.setVisible (false);
    pnlMidiOut.setVisible (false);
    ledRecord->setVisible (false);
    lblRecodInfo.setVisible (false);

    // The callback starts the song search as an asynchronous command, so it runs after the click
    // handling of the view has returned.
    setlistView = std::make_unique<SongDisplayComponent> (context, host->getGlobalsBus(), [this]
    {
        if (auto* commands = host->getCommandManager())
            commands->invokeDirectly (MainWindowCommands::findSong, true);
    });
    setlistView->onLayoutChanged = [this] { resized(); };
    // Added without being made visible, which means the panel starts outside setlist mode, since
    // setSetlistMode reads the mode from this visibility.
    addChildComponent (*setlistView);

    // The notice is only styled here. It becomes a child when setAudioInterfaceConnected reports a
    // lost device and is taken out again when the device returns.
    lblDisconnected.setFont (juce::Font (24.0f));
    lblDisconnected.setJustificationType (juce::Justification::centred);
    lblDisconnected.setColour (juce::Label::backgroundColourId, juce::Colour (0xa0ff0000));
    lblDisconnected.setColour (juce::Label::textColourId, messageTextColour);

    btnShrinkExpandBottomControls.setTooltip ("Collapse/Expand bottom controls");
    btnShrinkExpandBottomControls.addListener (this);
    addAndMakeVisible (btnShrinkExpandBottomControls);


    // Triggers the first layout, so it has to stay below the creation of the components. The split
    // position is set afterwards, when the split already has a width to divide.
    setSize (1280, 1024);
    split->setSplitPosition (300);
    subscribeToBus();
    bottomControls->bindToRackspace (getTargetRackspace());

    // Adding a shared lamp or the knob here takes it away from a panel that had it before, as a
    // JUCE component has one parent at a time.
    for (int i = 0; i < 3; ++i)
        if (auto* lamp = host->getActivityLamp (i))
            addAndMakeVisible (lamp);
    if (auto* knob = host->getMasterTrimKnob())
        pnlMainVolume.addAndMakeVisible (knob);

    // A second layout is needed because the lamps and the knob were added after setSize; the knob
    // in particular gets bounds only once pnlMainVolume is its parent.
    resized();
    pnlMainInfo->toFront (false);
    lblMainTitle.setInterceptsMouseClicks (false, false);
    updateRecorderDisplay();
}

// Connects engine messages to the widgets. The pointer this is the key under which the destructor
// removes all of the subscriptions, so a new one should use the same key. Without a bus the panel
// is still built but does not follow engine changes.
void MainPanel::subscribeToBus()
{
    auto* bus = host->getGlobalsBus();
    if (bus == nullptr)
        return;

    namespace M = MainWindowMessages;
    bus->subscribe (M::rackSpaceModified, this, [this]
    {
        rightPane->updateRackspaceName (false);
        rightPane->getFrontViewTab().refresh();
    });
    bus->subscribe (M::presetChanged, this, [this] { rightPane->updateRackspaceName (false); });
    bus->subscribe (M::hideGlobalRackSpace, this, [this]
    {
        // The flag has to change before bindChannelStrips, which asks getTargetRackspace and would
        // otherwise bind the strips to the rackspace that is just being left. The show and switch
        // handlers keep the same order.
        globalRackspaceToggle = false;
        rightPane->updateRackspaceName (false);
        bindChannelStrips();
        juce::Logger::writeToLog ("Global rackspace hidden");
    });
    bus->subscribe (M::showGlobalRackSpace, this, [this]
    {
        globalRackspaceToggle = true;
        rightPane->updateRackspaceName (true);
        bindChannelStrips();
        juce::Logger::writeToLog ("Global rackspace shown");
    });
    bus->subscribe (M::rackSpaceSwitched, this, [this]
    {
        // Switching to another rackspace also ends the display of the global one, so the strips
        // bind to the current rackspace.
        globalRackspaceToggle = false;
        bindChannelStrips();
    });
    bus->subscribe (M::channelMutingChanged, this, [this] { bottomControls->updateMuteColours(); });
    bus->subscribe (M::songOrPartSwitched, this, [this] { rightPane->updateOverrideControls(); });
    bus->subscribe (M::songPartChanged, this, [this] { rightPane->updateOverrideControls(); });
    // Flips the button ahead of the real start or stop. The timePropertiesChanged handler then
    // sets it from the play head, which corrects a flip that did not match.
    bus->subscribe (M::aboutToStart, this, [this] { btnPlay.setToggleState (! btnPlay.getToggleState(), juce::dontSendNotification); });
    bus->subscribe (M::timePropertiesChanged, this, [this] { btnPlay.setToggleState (isPlayingOrStarting(), juce::dontSendNotification); });
    bus->subscribe (M::metronomeChanged, this, [this]
    {
        if (auto* g = context.findGig())
            btnMetronomeOn.setToggleState (g->isMetronomeActive(), juce::dontSendNotification);
    });
    bus->subscribe (M::toggleTunerView, this, [this] { toggleTuner(); });
    // Unlike the toggle message, the on and off messages name the state they want, so a repeated
    // one changes nothing.
    bus->subscribe (M::tunerViewOn, this, [this] { askForTunerMode (true); });
    bus->subscribe (M::tunerViewOff, this, [this] { askForTunerMode (false); });
    bus->subscribe (M::rec, this, [this] { updateRecorderDisplay(); });
    bus->subscribe (M::audioDeviceConnectionChanged, this, [this] { setAudioInterfaceConnected (host->isAudioDeviceConnected()); });
}

//==============================================================================
void MainPanel::paint (juce::Graphics& g)
{
    // Logo and bottom area are painted directly on the panel rather than by child components. The
    // saved graphics state confines the logo's shift of (4, 10) to the logo; otherwise the bottom
    // area would be filled in the wrong place.
    g.fillAll (panelBackground);
    g.setColour (juce::Colour (0x2cffffff));
    g.fillRect (0, topBarHeight - 1, getWidth(), 1);

    g.saveState();
    g.addTransform (juce::AffineTransform::translation (4.0f, 10.0f));
    TopBarArtwork::paintLogo (g);
    g.restoreState();

    // The bottom area behind the channel strips.
    g.setColour (juce::Colour (0xff222222));
    g.fillRect (pnlBottom.getBounds());
}

// Besides size changes, this is called whenever something the layout depends on changes: setlist
// mode, the collapsed bottom, the tuner, the notice or the rows of the setlist view. The layout
// must therefore depend on current state alone and give the same result when repeated.
void MainPanel::resized()
{
    layoutTopBar();
    layoutBottom();
}

// The view buttons sit at fixed positions from the left, the rest is measured from the right edge.
// At a width of 1280 the tuner button starts at 629 and the play button at 1003. The left group
// ends at 366, so the two groups are clear of each other from a width of 1017 upwards.
void MainPanel::layoutTopBar()
{
    const int W = getWidth();

    pnlTop.setBounds (0, 0, W, topBarHeight);
    btnFrontView.setBounds (50, 10, 86, 36);
    btnEdit.setBounds (136, 10, 40, 36);
    btnBackView.setBounds (179, 10, 92, 36);
    btnSetlistView.setBounds (274, 10, 92, 36);
    btnShowTuner.setBounds (W - 651, 10, 36, 36);
    // An expanded info panel keeps the size it has grown to and is only moved; setting the
    // collapsed size here would fold it at each layout.
    if (pnlMainInfo->isExpanded())
        pnlMainInfo->setTopLeftPosition (W - 608, 8);
    else
        pnlMainInfo->setBounds (W - 608, 8, MainInfoPanel::collapsedWidth, MainInfoPanel::collapsedHeight);
    btnPlay.setBounds (W - 277, 10, 36, 36);
    btnMetronomeOn.setBounds (W - 238, 10, 36, 36);
    lblMainTitle.setBounds (W - 195, 12, 42, 16);
    lblMainDb.setBounds (W - 195, 28, 42, 16);
    pnlMainVolume.setBounds (W - 153, 8, 42, 42);
    lblMidi.setBounds (W - 112, 12, 32, 12);
    pnlMidiClock.setBounds (W - 74, 12, 16, 2);
    pnlMidiIn.setBounds (W - 74, 14, 16, 4);
    pnlMidiOut.setBounds (W - 74, 19, 16, 4);
    lblCPUUsageTitle.setBounds (W - 109, 32, 32, 12);
    lblCPUUsage.setBounds (W - 80, 32, 34, 12);
    btnExecutePanic.setBounds (W - 40, 10, 36, 36);

    // The order has to match the lamp numbers of the host: lamp 0 takes the place of the clock, 1
    // that of MIDI in and 2 that of MIDI out.
    const juce::Component* placeholders[] = { &pnlMidiClock, &pnlMidiIn, &pnlMidiOut };
    for (int i = 0; i < 3; ++i)
        if (auto* lamp = host->getActivityLamp (i))
            lamp->setBounds (placeholders[i]->getBounds());

    if (auto* knob = host->getMasterTrimKnob(); knob != nullptr && knob->getParentComponent() == &pnlMainVolume)
        knob->setBounds (pnlMainVolume.getLocalBounds());
}

void MainPanel::layoutBottom()
{
    const int W = getWidth(), H = getHeight();

    // Bounds are set afresh on each call. The setlist branch below trims pnlMain, and starting
    // from the previous bounds would make the working area shrink further with each layout.
    pnlMain.setBounds (0, topBarHeight, W, H - 170);
    pnlBottom.setBounds (96, H - 114, W - 96, 116);
    ledRecord->setBounds (23, H - 96, 56, 6);
    btnStartStopRecording.setBounds (35, H - 86, 32, 32);
    lblRecodInfo.setBounds (8, H - 52, 80, 10);
    lblRecordTime.setBounds (8, H - 38, 80, 16);

    const bool bottomCollapsed = isBottomCollapsed();
    if (bottomCollapsed)
    {
        // The collapsed layout overrides the bounds set above. The panel is moved first, as the
        // recorder widgets take their y from its new top.
        pnlBottom.setBounds (96, H - collapsedBottomHeight, W - 103, collapsedBottomHeight);
        const int y = pnlBottom.getY();
        ledRecord->setBounds (4, y + 1, 20, 2);
        btnStartStopRecording.setBounds (4, y + 3, 20, 20);
        // Moved out of sight rather than hidden, because updateRecorderDisplay controls the
        // label's visibility. The next expanded layout puts it back at H - 52.
        lblRecodInfo.setTopLeftPosition (lblRecodInfo.getX(), -1000);
        lblRecordTime.setBounds (22, y + 6, 68, 12);
        pnlMain.setBounds (0, topBarHeight, W, H - topBarHeight - collapsedBottomHeight);
    }

    bottomControls->setBounds (pnlBottom.getLocalBounds());

    const auto bottom = pnlBottom.getBounds();
    setArrowButtonDirection (&btnShrinkExpandBottomControls, bottomCollapsed ? 0.75f : 0.25f);
    btnShrinkExpandBottomControls.setBounds (bottom.getX() + bottom.getWidth() / 2 - 20 / 2 + 4, bottom.getY() + 4, 20, 10);

    // Comes after the collapse branch because it needs the final height of pnlMain. With a panel
    // 1024 high and the bottom expanded, pnlMain is 854 high, so the view gets at most 427 pixels,
    // even if its rows ask for 500. The view is placed before pnlMain is trimmed, since it takes
    // its y from pnlMain.
    if (setlistView->isVisible())
    {
        // The setlist view sits at the top of the working area, which moves below it
        // by as much as its rows of part buttons need.
        const int height = juce::jmin (setlistView->getNeededHeight(), pnlMain.getHeight() / 2);
        setlistView->setBounds (0, pnlMain.getY(), pnlMain.getWidth(), height);
        pnlMain.setBounds (pnlMain.getBounds().withTrimmedTop (height));
    }

    // The tuner covers everything below the top bar, so the view buttons stay within reach. The
    // parent test leaves the view alone while another panel holds it.
    if (auto* tuner = host->getTunerView (false); tuner != nullptr && tuner->getParentComponent() == this)
        tuner->setBounds (0, topBarHeight, W, H - topBarHeight);

    if (isDisconnectedNoticeShowing())
        lblDisconnected.setBounds (getLocalBounds());
}

void MainPanel::mouseDown (const juce::MouseEvent& e)
{
    // A press anywhere on the panel folds the tempo area back first.
    if (pnlMainInfo->getHeight() > topBarHeight)
        pnlMainInfo->toggleExpanded();

    // The logo toggles full screen.
    if (juce::Rectangle<int> (4, 10, TopBarArtwork::logoWidth, TopBarArtwork::logoHeight).contains (e.getPosition()))
        if (owner != nullptr)
            owner->toggleFullScreen();
}

// Searches depth first and returns the first child whose name or component ID matches, or null.
// The panel itself is not tested. With duplicate names, a match deep inside an earlier child wins
// over a later direct child, and toFront calls can change that order.
juce::Component* MainPanel::findControl (const juce::String& name)
{
    std::function<juce::Component* (juce::Component&)> search = [&] (juce::Component& parent) -> juce::Component*
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getName() == name || child->getComponentID() == name)
                return child;
            if (auto* found = search (*child))
                return found;
        }
        return nullptr;
    };
    return search (*this);
}

//==============================================================================
// Views

void MainPanel::setLastMode (int mode)
{
    // Remembers the view: 2 for panels, 3 for wiring, 4 for the setlist. Nothing is stored when
    // the application properties have not been created.
    if (auto* options = AppProperties::getInstanceIfCreated())
        options->getPropertiesFile()->setValue (OptionKeys::lastMode, mode);
}

void MainPanel::refreshMenusAndCommands()
{
    // Posted instead of done at once, so the several requests of one view switch, such as
    // showRightPaneTab together with setSetlistMode, end in one update.
    if (owner != nullptr)
        owner->triggerAsyncUpdate();
}

void MainPanel::setRightPaneTab (int tab)
{
    rightPane->setCurrentTab (tab);
}

// The way into a plain panel or wiring view: first everything that lies over the tabs or replaces
// them is closed, then the tab is changed. Because it ends setlist mode, calling it after
// setSetlistMode (true) would undo that call.
void MainPanel::showRightPaneTab (int tab)
{
    closeSlideInMessages();

    // The tuner goes away and setlist mode ends.
    if (auto* tuner = host->getTunerView (true))
    {
        if (tuner->getParentComponent() != this)
            recreateTunerView();
        setTunerMode (false);
    }

    setSetlistMode (false);

    // Edit mode ends before the tab changes, so the left pane is back on its racks page when the
    // new tab appears.
    if (isPanelEditMode())
        toggleEditMode();

    const int previous = rightPane->getCurrentTab();
    setRightPaneTab (tab);

    // Read back from the pane, so the log, the extensions and the buttons follow the tab that is
    // really shown and not the one asked for. Selecting the same tab again sends no extension
    // event.
    const int rightPaneTab = rightPane->getCurrentTab();
    if (rightPaneTab != previous)
    {
        juce::Logger::writeToLog (juce::String ("View: ") + (rightPaneTab == 0 ? "panels" : rightPaneTab == 1 ? "wiring" : "log"));

        if (auto* extensions = context.state().extensionEvents.load())
        {
            if (rightPaneTab == 0)
                extensions->switchedToPanelView();
            else if (rightPaneTab == 1)
                extensions->switchedToWiringView();
        }
    }

    if (rightPaneTab == 0)
    {
        btnFrontView.setToggleState (true, juce::dontSendNotification);
        btnBackView.setToggleState (false, juce::dontSendNotification);
        setLastMode (2);
    }
    else if (rightPaneTab == 1)
    {
        // Has to come after setSetlistMode (false), which may just have stored mode 2; for the
        // wiring view the 3 stored here must be the last word. Other tabs, such as the log, leave
        // the buttons and the stored mode as they are.
        btnFrontView.setToggleState (false, juce::dontSendNotification);
        btnBackView.setToggleState (true, juce::dontSendNotification);
        setLastMode (3);
    }

    refreshMenusAndCommands();
}

// Enters or leaves setlist mode. A call that asks for the present state returns at once, so the
// transpose, the song selection and the broadcasts happen only on a real change.
void MainPanel::setSetlistMode (bool enabled)
{
    if (enabled == setlistView->isVisible())
        return;

    auto* g = context.findGig();

    // The transpose belongs to the song, so it is cleared on leaving and would otherwise go on
    // affecting the plain rackspace view. On entry it is set again from the current song.
    if (! enabled && g != nullptr)
        g->setSongTranspose (0);

    // Must come before resized() below, because layoutBottom makes room for the view only when it
    // is visible.
    setlistView->setVisible (enabled);
    context.setSetlistMode (enabled);
    leftPane->setCurrentPage (enabled ? LeftPane::setlist : LeftPane::racksAndVariations);

    // Predictive loading reports to the page shown.
    if (enabled)
        leftPane->getSetlistPanel().updatePredictiveLoadingStatus (true);
    else
        leftPane->getRacksAndVariations().updatePredictiveLoadingStatus (true);

    rightPane->setOverrideControlsVisible (enabled);
    host->setlistModeChanged (enabled);
    juce::Logger::writeToLog (enabled ? "View: setlist" : "View: setlist closed");

    if (auto* extensions = context.state().extensionEvents.load())
        extensions->viewModeChanged (enabled ? 1 : 0);
    btnSetlistView.setToggleState (enabled, juce::dontSendNotification);
    resized();

    if (enabled)
    {
        // Neither the panel nor the wiring button describes the setlist view, so both go off. On
        // leaving, showRightPaneTab sets the right one again.
        btnFrontView.setToggleState (false, juce::dontSendNotification);
        btnBackView.setToggleState (false, juce::dontSendNotification);

        // Stores the widget values of the variation shown so far. This has to happen before
        // selectSong below, which moves on to the rackspace and variation of the song part.
        if (g != nullptr)
            if (auto* r = g->getCurrentRackspace (false))
                if (auto* variation = r->variations().getVariation (r->variations().getCurrentVariationIndex()))
                    variation->captureWidgetValues();

        // The current song sounds again: its transpose, and its current part re-selected,
        // which switches to that part's rackspace and variation.
        if (auto* setlists = dynamic_cast<SetlistCollection*> (context.findSetlists()))
            if (auto* setlist = setlists->getCurrentSetlist())
                if (auto* song = setlist->getCurrentSong())
                {
                    if (g != nullptr)
                        g->setSongTranspose (song->transpose);
                    setlist->selectSong (setlist->getCurrentSongIndex(), song->getCurrentPartIndex());
                }

        context.broadcast (MainWindowMessages::switchToSetlistView);
        setLastMode (4);

        // The setlist shows the rackspace of the song, so a global rackspace on display is closed.
        // The flag is not cleared here; the handlers in subscribeToBus do that and bind the strips
        // again.
        if (globalRackspaceToggle)
        {
            context.broadcast (MainWindowMessages::hideGlobalRackSpace);
            context.broadcast (MainWindowMessages::rackSpaceModified);
            context.broadcast (MainWindowMessages::rackSpaceSwitched);
        }
    }
    else
    {
        // Back to what the current song part selects, without its snapshot: its
        // rackspace and variation, the variation shown so far stored first.
        if (g != nullptr)
            if (auto* setlists = dynamic_cast<SetlistCollection*> (context.findSetlists()))
                if (auto* setlist = setlists->getCurrentSetlist())
                    if (auto* song = setlist->getCurrentSong())
                        if (auto* part = song->getPart (song->getCurrentPartIndex()))
                            g->switchToRackspace (part->rackspaceIndex, part->variationIndex, true, nullptr);

        context.broadcast (MainWindowMessages::switchToRackspaceView);
        setLastMode (2);
    }

    refreshMenusAndCommands();
}

void MainPanel::toggleEditMode()
{
    rightPane->toggleEditMode();
}

void MainPanel::setRackspaceNameText (const juce::String& text)
{
    rightPane->setRackspaceNameText (text);
}

//==============================================================================
// Tuner

void MainPanel::recreateTunerView()
{
    // The process-wide tuner view: always on top, hidden, a child of this panel.
    if (auto* tuner = host->getTunerView (true))
    {
        tuner->setAlwaysOnTop (true);
        // Normally hidden, but a view that is already in tuner mode when this panel adopts it
        // stays visible. addChildComponent leaves the visibility as set here.
        tuner->setVisible (tuner->isTunerMode());
        addChildComponent (tuner);

        // The tuner view is shared and can outlive this panel, so both callbacks check a
        // SafePointer before touching it. Assigning onTunerModeChanged also replaces the callback
        // of a panel that held the view earlier.
        juce::Component::SafePointer<MainPanel> self (this);

        // The view leaves tuner mode by itself on any key or click.
        tuner->onTunerModeChanged = [self] (bool on)
        {
            if (self != nullptr)
                self->btnShowTuner.setToggleState (on, juce::dontSendNotification);
        };

        // Delayed on purpose: build() calls this method before the setlist view exists, and a
        // direct resized() would reach into it.
        juce::MessageManager::callAsync ([self] { if (self != nullptr) self->resized(); });
    }
}

void MainPanel::setTunerMode (bool on)
{
    auto* tuner = host->getTunerView (true);
    if (tuner == nullptr)
        return;

    // Another panel may hold the shared view, in which case it is adopted before being shown.
    // Otherwise it would appear in the wrong window and layoutBottom would skip it.
    if (tuner->getParentComponent() != this)
        recreateTunerView();

    tuner->setTunerMode (on);
    tuner->setVisible (on);
    if (on)
        tuner->toFront (false);
    btnShowTuner.setToggleState (on, juce::dontSendNotification);
    resized();
}

// Tells the mode the tuner is in now, while isTunerModeWanted tells what was last asked for. The
// two differ while a change is still waiting.
bool MainPanel::isTunerModeOn() const
{
    auto* tuner = host->getTunerView (false);
    return tuner != nullptr && tuner->isTunerMode();
}

bool MainPanel::isTunerModeWanted() const
{
    auto* tuner = host->getTunerView (false);
    return tuner != nullptr && tuner->isTunerModeWanted();
}

void MainPanel::toggleTuner()
{
    // Without an open audio device the toggle is ignored in both directions. askForTunerMode
    // differs here: it still lets the tuner be switched off.
    if (! host->isAudioDeviceOpen())
        return;

    // A toggle inverts what was last asked for, also while that still waits for a switch.
    setTunerMode (! isTunerModeWanted());
}

void MainPanel::askForTunerMode (bool on)
{
    if (on == isTunerModeWanted() || (on && ! host->isAudioDeviceOpen()))
        return;

    setTunerMode (on);
}

//==============================================================================
bool MainPanel::isScriptViewShowing (View view) const
{
    switch (view)
    {
        case View::panels:        return ::isPanelViewShowing();
        case View::wiring:        return ::isWiringViewShowing();
        case View::setlist:       return ::isSetlistViewShowing();
        case View::globalPanels:  return isGlobalPanelAreaShowing();
        case View::tuner:         return isTunerModeOn();
    }

    return false;
}

// Panels, wiring and setlist are switched to whatever the value of show, since one of them is left
// by choosing another; only the global panels and the tuner can be switched off. Apart from the
// tuner, the undo history is cleared before the view changes.
void MainPanel::showScriptView (View view, bool show)
{
    switch (view)
    {
        case View::panels:
        case View::wiring:
            clearUndoHistoryNow();
            context.broadcast (undoUnsupportedMessage);
            showRightPaneTab (view == View::wiring ? 1 : 0);
            break;

        case View::setlist:
            clearUndoHistoryNow();
            context.broadcast (undoUnsupportedMessage);
            // First to the panels, which also leaves the wiring tab, then into setlist mode. If
            // the setlist is already showing, it is left and entered again, so the current song
            // part is selected anew.
            showRightPaneTab (0);
            setSetlistMode (true);
            break;

        case View::globalPanels:
            clearUndoHistoryNow();
            context.broadcast (undoUnsupportedMessage);

            // The call below flips the area, so it must run only if the wanted state differs from
            // the present one. Showing also needs a global rackspace when a gig is loaded, while
            // hiding does not.
            if (globalPanelAreaExists && isGlobalPanelAreaShowing() != show
                && (! show || context.findGig() == nullptr
                    || context.findGig()->getGlobalRackspace() != nullptr))
                toggleGlobalRackspacePanels();
            break;

        case View::tuner:
            setTunerMode (show);
            break;
    }
}

juce::DocumentWindow* MainPanel::getScriptLyricsWindow (bool create)
{
    return host->getLyricsWindow (create);
}

void MainPanel::bringOverlaysToFront()
{
    if (isDisconnectedNoticeShowing())
        lblDisconnected.toFront (false);
}

//==============================================================================
// Buttons

bool MainPanel::isPlayingOrStarting() const
{
    auto* g = context.findGig();
    // A start that is still pending counts as playing, so a second press on the button calls the
    // start off instead of asking for it again.
    return g != nullptr && (g->playHead.isPlaying() || g->playHead.isStartPending());
}

// Handles the clicks of all buttons the panel listens to. The view buttons go through
// showRightPaneTab, so a click and a script request leave the same modes.
void MainPanel::buttonClicked (juce::Button* button)
{
    if (button == &btnSetlistView)
    {
        showRightPaneTab (0);
        setSetlistMode (true);
    }
    else if (button == &btnFrontView)
    {
        showRightPaneTab (0);
    }
    else if (button == &btnBackView)
    {
        if (isPanelEditMode())
            toggleEditMode();
        showRightPaneTab (1);
    }
    else if (button == &btnEdit)
    {
        // Panels are brought up first only if they are not showing. Doing it each time would break
        // switching edit mode off: showRightPaneTab would end it and the toggle below would start
        // it again.
        if (setlistView->isVisible() || rightPane->getCurrentTab() != 0)
            showRightPaneTab (0);
        toggleEditMode();
    }
    else if (button == &btnShrinkExpandBottomControls)
    {
        setBottomCollapsed (! isBottomCollapsed());
    }
    else if (button == &btnPlay)
    {
        const bool play = ! isPlayingOrStarting();
        btnPlay.setToggleState (play, juce::dontSendNotification);
        if (auto* g = context.findGig())
            g->setPlaying (play, false);
    }
    else if (button == &btnMetronomeOn)
    {
        // A click with shift held opens the options and leaves the metronome alone. Otherwise the
        // button takes its state from the gig after the change, not from the click.
        if (juce::ModifierKeys::currentModifiers.isShiftDown())
        {
            host->showOptionsDialog();
        }
        else if (auto* g = context.findGig())
        {
            g->setMetronomeActive (! g->isMetronomeActive());
            btnMetronomeOn.setToggleState (g->isMetronomeActive(), juce::dontSendNotification);
        }
    }
    else if (button == &btnExecutePanic)
    {
        if (auto* g = context.findGig())
            g->panic();
    }
    else if (button == &btnShowTuner)
    {
        toggleTuner();
    }
    else if (button == &btnStartStopRecording)
    {
        recordButtonPressed();
    }
}

void MainPanel::setBottomCollapsed (bool collapsed)
{
    bottomControls->setCollapsed (collapsed);
    // layoutBottom works out its bounds from the collapsed state, so the state is set first. The
    // repaint is needed because paint() fills the area behind pnlBottom itself.
    resized();
    repaint();
}

// Outputs come first and inputs second. Both have the same type, so swapped arguments would
// compile and show the levels on the wrong strips.
void MainPanel::updateMeters (const juce::Array<float>& outputLevels, const juce::Array<float>& inputLevels)
{
    bottomControls->updateInputMeters (inputLevels);
    bottomControls->updateOutputMeters (outputLevels);
}

// The rackspace that the channel strips act on, or null without a gig. If the global one is
// selected but the gig has none, the current rackspace is used instead.
RackSpace* MainPanel::getTargetRackspace() const
{
    auto* g = context.findGig();
    if (g == nullptr)
        return nullptr;

    if (globalRackspaceToggle && g->getGlobalRackspace() != nullptr)
        return g->getGlobalRackspace();

    return g->getCurrentRackspace (false);
}

// Callers set globalRackspaceToggle first, since the binding depends on it. The mute colours are
// refreshed after the binding so that they match the new rackspace.
void MainPanel::bindChannelStrips()
{
    // The panels and the strips show the rackspace the moment it is switched.
    rightPane->getFrontViewTab().refresh();
    bottomControls->bindToRackspace (getTargetRackspace());
    bottomControls->updateMuteColours();
}

void MainPanel::bringBottomControlsToFront()
{
    btnStartStopRecording.toFront (false);
    btnShrinkExpandBottomControls.toFront (false);
}

// Repeated reports of the same state do nothing, so the notice is added and removed once per
// change.
void MainPanel::setAudioInterfaceConnected (bool connected)
{
    if (connected && isDisconnectedNoticeShowing())
    {
        lblDisconnected.setVisible (false);
        removeChildComponent (&lblDisconnected);
    }
    else if (! connected && ! isDisconnectedNoticeShowing())
    {
        addAndMakeVisible (lblDisconnected);
        lblDisconnected.toFront (false);
        // Has to follow the adding of the notice, because layoutBottom gives it the full size of
        // the panel only while it is showing.
        resized();
    }
}

//==============================================================================
// Master level

juce::String MainPanel::formatMasterVolume (float gainDb)
{
    // Below -90 dB the level is shown as minus infinity; exactly -90 still gives "-90dB".
    if (gainDb < -90.0f)
        return juce::String (juce::CharPointer_UTF8 ("-\xe2\x88\x9e"));

    // A default stream writes up to six significant digits and no trailing zeros: -6.5 becomes
    // "-6.5dB", 3 becomes "+3dB" and 0 becomes "0dB", without a sign.
    std::ostringstream stream;
    stream << gainDb;
    const auto number = juce::String (stream.str()) + "dB";
    return gainDb > 0.0f ? "+" + number : number;
}

juce::Colour MainPanel::getMasterVolumeBackground (float gainDb)
{
    // The colour tells the range at a glance: a darkened blue, 0xff325c80, below 0 dB, dark red
    // above it and a dark grey, 0xff333333, at exactly 0.
    if (gainDb < 0.0f)
        return scaled (juce::Colour (0xff4682b4), 0.71428573f);
    if (gainDb > 0.0f)
        return juce::Colour (0xff8b0000);
    return scaled (juce::Colour (0xff555555), 0.6060606f);
}

juce::Colour MainPanel::getMasterVolumeTextColour (float gainDb)
{
    // Only exactly 0 dB gets the quiet grey text, which goes with the grey background for the same
    // value.
    return gainDb == 0.0f ? greyText : messageTextColour;
}

void MainPanel::updateMasterVolumeDisplay (float gainDb)
{
    lblMainDb.setColour (juce::Label::backgroundColourId, getMasterVolumeBackground (gainDb));
    lblMainDb.setColour (juce::Label::textColourId, getMasterVolumeTextColour (gainDb));
    lblMainDb.setText (formatMasterVolume (gainDb), juce::dontSendNotification);
}

//==============================================================================
// Status messages

void MainPanel::addLogMessage (const juce::String& text, bool showNow)
{
    // Status texts can come from any thread, but the pane may only be touched on the message
    // thread. Such a call posts itself there with its own copy of the text; if the panel is gone
    // by then, the weak reference yields null and the text is dropped.
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        juce::WeakReference<MainPanel> self (this);
        juce::MessageManager::callAsync ([self, text, showNow]
                                         {
                                             if (auto* panel = self.get())
                                                 panel->addLogMessage (text, showNow);
                                         });
        return;
    }

    rightPane->queueStatusMessage (text, showNow);
}

juce::String MainPanel::getDisplayedMessage() const         { return rightPane->getDisplayedMessage(); }
juce::Colour MainPanel::getDisplayedMessageBackground() const { return rightPane->getDisplayedMessageBackground(); }

juce::StringArray MainPanel::getWaitingMessages() const
{
    return rightPane->getWaitingMessages();
}

//==============================================================================
// Recorder

juce::Time MainPanel::getScheduledStart (int hour, int minute, juce::Time now)
{
    // Takes today's date with the chosen time at zero seconds. At 22:15:30 a choice of 23:00 means
    // today, while 21:00 and also 22:15 have already passed and move on by 24 hours.
    juce::Time start (now.getYear(), now.getMonth(), now.getDayOfMonth(), hour, minute, 0, 0, true);
    if (start < now)
        start = juce::Time (start.toMilliseconds() + 86400000LL);
    return start;
}

// Negative seconds are the time left until a scheduled start and get the prefix "T-". The value is
// rounded to whole seconds: -3725.4 becomes 3725, that is 1 hour, 2 minutes and 5 seconds, shown
// as "T-01:02:05".
juce::String MainPanel::formatRecorderTime (double seconds)
{
    const bool pending = seconds < 0.0;
    const auto total = (juce::int64) std::llround (std::abs (seconds));
    const auto hours = total / 3600, minutes = (total / 60) % 60, secs = total % 60;

    auto two = [] (juce::int64 v) { return juce::String (v).paddedLeft ('0', 2); };
    return (pending ? "T-" : "") + two (hours) + ":" + two (minutes) + ":" + two (secs);
}

// One button with three meanings, tested in this order: stop a running recording, cancel a
// scheduled one, or ask for the options of a new one.
void MainPanel::recordButtonPressed()
{
    if (host->isRecording())
    {
        host->stopRecording();
        return;
    }

    if (recordingScheduled)
    {
        stopTimer();
        // Cleared before the broadcast, so that whoever reacts to it, this panel included, already
        // sees the schedule as cancelled.
        recordingScheduled = false;
        context.broadcast (MainWindowMessages::rec);
        updateRecorderDisplay();
        return;
    }

    // Keeps the options from opening on top of another modal dialog. It comes after the two cases
    // above, so a recording can still be stopped or cancelled while such a dialog is open.
    if (host->isBlockingModalComponentActive())
        return;

    int hour = 0, minute = 0;
    // Result 2 records at once and 3 waits for the hour and minute filled in by the dialog; any
    // other result changes nothing.
    const int result = host->runRecordingOptions (hour, minute);

    if (result == 2)
        host->startRecording();
    else if (result == 3)
        scheduleRecording (hour, minute);

    updateRecorderDisplay();
}

void MainPanel::scheduleRecording (int hour, int minute)
{
    // Kept in milliseconds, like the clock that recorderTick compares it with. The flag must be
    // set before updateRecorderDisplay runs, which would otherwise replace this start time with
    // the present.
    recordingStartTime = getScheduledStart (hour, minute, juce::Time::getCurrentTime()).toMilliseconds();
    recordingScheduled = true;
    juce::Logger::writeToLog ("Recording scheduled for " + juce::Time (recordingStartTime).formatted ("%H:%M"));
    context.broadcast (MainWindowMessages::rec);
    updateRecorderDisplay();
}

// Brings button, lamp, labels and timer in line with one of three states: idle, waiting for a
// scheduled start, or recording.
void MainPanel::updateRecorderDisplay()
{
    const bool recording = host->isRecording();
    const bool on = recording || recordingScheduled;

    btnStartStopRecording.setToggleState (on, juce::dontSendNotification);
    // Unless a start is scheduled, the clock counts from this call, so a call during a recording
    // sets it back to zero. The 200 ms keep the first reading slightly positive: 0.2 seconds
    // rounds to "00:00:00" and has no "T-" prefix.
    if (! recordingScheduled)
        recordingStartTime = juce::Time::currentTimeMillis() - 200;

    ledRecord->setVisible (on);
    lblRecodInfo.setVisible (on);

    if (! on)
    {
        lblRecordTime.setText ("Recorder", juce::dontSendNotification);
        lblRecordTime.setColour (juce::Label::textColourId, greyText);
        recordingScheduled = false;
        stopTimer();
        ledRecord->repaint();
        return;
    }

    lblRecordTime.setText ("00:00:00", juce::dontSendNotification);
    const auto colour = recordingScheduled ? scheduledColour : recordingColour;
    ledRecord->onColour = recordingScheduled ? scheduledColour : juce::Colours::red;
    lblRecordTime.setColour (juce::Label::textColourId, colour);
    lblRecodInfo.setColour (juce::Label::textColourId, colour);

    int bits = 16;
    if (auto* options = AppProperties::getInstanceIfCreated())
        bits = options->getRecordBitDepth();
    lblRecodInfo.setText (juce::String (host->getNumRecordedChannels()) + "ch / " + juce::String (bits) + "bit",
                          juce::dontSendNotification);

    if (! ledRecord->isLit())
        ledRecord->trigger (true);
    startTimer (recorderTimerPeriod);
    // Draws the first reading now instead of after one timer period. If a scheduled time has
    // already been reached, this call starts the recording.
    recorderTick();
}

void MainPanel::recorderTick()
{
    // Negative while waiting: 60 seconds before the start it is -60, shown as "T-00:01:00". Once
    // recording it is the elapsed time.
    const double seconds = (double) (juce::Time::currentTimeMillis() - recordingStartTime) / 1000.0;

    if (seconds >= 0.0 && recordingScheduled)
    {
        // Cleared before startRecording so that the next tick does not start again and a display
        // refresh set off by the start sees a running recording, not a schedule.
        recordingScheduled = false;
        lblRecordTime.setColour (juce::Label::textColourId, recordingColour);
        lblRecodInfo.setColour (juce::Label::textColourId, recordingColour);
        host->startRecording();
    }

    lblRecordTime.setText (formatRecorderTime (seconds), juce::dontSendNotification);
    // Evaluated again because the flag may have changed a few lines above. The lamp is triggered
    // only after it has gone dark, which makes it pulse for as long as the timer runs.
    ledRecord->onColour = recordingScheduled ? scheduledColour : juce::Colours::red;
    if (! ledRecord->isLit())
        ledRecord->trigger (true);
}

void MainPanel::timerCallback()
{
    recorderTick();
}

//==============================================================================
MainPanel* getMainPanel()
{
    // The application's one main window, or one made on its own (tests, tools).
    auto* window = MainWindow::getCurrent();
    // Null while there is no main window, so callers have to check the result, as the status line
    // callback in build() does.
    return window != nullptr ? window->getMainPanel() : nullptr;
}

// Lets code that holds no reference to the window change the tab. If there is no window, the tab
// number is not used and only the undo message goes out.
void switchToRightPaneTab (int tab)
{
    if (auto* window = MainWindow::getCurrent())
    {
        window->switchToRightPaneTab (tab);
        return;
    }

    // Without a main window there is no engine context to hand it to: the Globals bus.
    sendUndoUnsupported (KorvaneNotificationSystem::getGlobalsBroadcaster());
}
