/*
 * Builds the display options page, fills it from the stored application properties and writes
 * changes back. Values are stored along two paths: the number fields, the tooltip switch and the
 * hippy switch store at once, while the other switches are only read and written when the page is
 * destroyed. Clicks arrive in buttonClicked, which handles just those controls that need an
 * immediate effect, a question or a reset. What the page needs from the main window, such as the
 * graphics engines, goes through OptionsDialogServices, whose functions may be empty and are
 * tested before each call.
 */
#include "options/OptionsDisplay.h"

#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/KorvaneNotificationSystem.h"
#include "base/NotificationNames.h"
#include "base/StatusMessages.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/PanelWidget.h"
#include "engine/RackSpace.h"
#include "options/OptionsDialogServices.h"
#include "options/OptionsPageLook.h"
#include "options/OptionsSwitchRow.h"
#include "ui/DontShowAgain.h"
#include "ui/IFontProperties.h"
#include "ui/IntLabelWithDialpad.h"
#include "ui/KVClickableLabel.h"
#include "ui/KVToggleSwitch.h"

namespace
{


// Used when the channel limit changes; without a broadcaster the message is dropped.
void sendOnGlobalsBus (const char* message)
{
    if (auto* broadcaster = KorvaneNotificationSystem::getGlobalsBroadcaster())
        broadcaster->sendActionMessage (message);
}

// Handed to setRange by each of the six number fields, so they share one character set.
const char* const numberCharacters = "-1234567890.:";
} // namespace

//==============================================================================
struct OptionsDisplay::Controls
{
    juce::Label generalHeading { "generalHeading", "General" };
    juce::Label namesHeading { "namesHeading", "Name Sizes" };
    juce::Label widgetsHeading { "widgetsHeading", "Widgets" };
    juce::Label miscHeading { "miscHeading", "Misc." };

    OptionsSwitchRow autoOpen { "tglAutoOpenPluginUI", "tglAutoOpenPluginUILabel", "Show plugin editor when inserted",
                         "Automatically open the plugin's user interface when a plugin is added to a rackspace" };
    OptionsSwitchRow onTop { "tglKeepPluginsOnTop", "tglKeepPluginsOnTopLabel", "Keep plugin windows on top",
                      "When enabled, plugin windows will stay on top of other windows" };
    OptionsSwitchRow hoverInfo { "chkShowPluginInfoOnMouseOver", "chkShowPluginInfoOnMouseOverLabel", "Show information on plugin hover",
                          "Show information about a plugin when the mouse moves over a plugin block",
                          "Display plugin information when mouse is over the plugin" };
    OptionsSwitchRow autoClose { "tglClosePluginsAutomatically", "tglClosePluginsAutomaticallyLabel", "Auto open/close plugin editors",
                          "Open and close plugins editors automatically as you switch from one rackspace to another" };
    juce::Label maxChannelsCaption { "maxChannelsCaption", "Maximum number of audio channels to display in blocks" };
    // The texts given to the number fields here are only starting values; the constructor replaces
    // them with the stored ones.
    KVTouchKeypad::IntLabelWithDialpad maxChannels { "sliderMaxChannels", "32" };
    OptionsSwitchRow dialpad { "cbUseDialpad", "cbUseDialpadLabel", "Touch-friendly number editing", "Uses a larger keypad for entering some values" };
    OptionsSwitchRow fullScreen { "tglAlwaysStartFullScreen", "tglAlwaysStartFullScreenLabel", "Always start in full screen mode",
                           "Korvane will open in full screen when enabled" };
    OptionsSwitchRow hideTooltips { "cbHideAllTooltips", "cbHideAllTooltipsLabel", "Hide all tooltips", "Enable this to hide all tooltips (including this one!)",
                             "Hides tips just like this one :-)" };
    juce::Label delayCaption { "delayCaption", "Show after" };
    KVTouchKeypad::IntLabelWithDialpad delay { "sliderTooltipDelay", "700" };
    juce::Label delayPostfix { "delayPostfix", "milliseconds" };
    // JUCE uses this text both as the caption and as the component name. The constructor later
    // changes the name with setName, which leaves the caption alone.
    juce::TextButton resetHints { "Show hints at startup" };

    juce::Label rackspaceCaption { "rackspaceCaption", "Rackspace:" }, songCaption { "songCaption", "Song:" },
                variationCaption { "variationCaption", "Variation:" }, songPartCaption { "songPartCaption", "Song part:" };
    KVTouchKeypad::IntLabelWithDialpad rackspaceHeight { "sliderRackspaceTreeItemHeight", "24" },
                                       songHeight { "sliderSongTreeItemHeight", "24" },
                                       variationHeight { "sliderVariationTreeItemHeight", "24" },
                                       songPartHeight { "sliderSongPartTreeItemHeight", "24" };
    juce::TextButton resetHeights { "Reset to default" };

    OptionsSwitchRow parameterNumbers { "cbShowParameterNumbers", "cbShowParameterNumbersLabel", "Show parameter numbers in widget parameter selection list",
                                 "Prefix parameter names with their parameter numbers in the widget parameter mapping section\n" };
    OptionsSwitchRow widgetGroups { "tglAlwaysShowWidgetGroup", "tglAlwaysShowWidgetGroupLabel", "Always show Widget Link and Radio Group labels",
                             "Show linked widgets and radio group labels all the time, not just while in Edit mode" };
    OptionsSwitchRow lockedWidgets { "tglAlwaysShowLockedWidgets", "tglAlwaysShowLockedWidgetsLabel", "Always indicate locked widgets",
                              "Indicate which widgets are locked all the time, not just while in Edit mode" };
    // Belongs to lockedWidgets: its caption reads on from that one, and it is shown only while
    // that switch is on.
    OptionsSwitchRow excludeLabels { "tglExcludeLabels", "tglExcludeLabelsLabel", "but exclude labels", "Don't indicate that labels are locked" };
    OptionsSwitchRow localFonts { "tgAllowNonSystemFonts", "tgAllowNonSystemFontsLabel", "Allow use of local fonts",
                           "Allow the use of other fonts for labels, widget captions and the log window" };
    juce::TextButton resetFonts { "Reset widget fonts" };

    // One toggle with two labels in different colours, which an OptionsSwitchRow does not fit. It
    // is therefore not in switchRows(), and the constructor sets it up and links its labels
    // separately.
    KVToggleSwitch hippy { "cbHippyMode" };
    KVClickableLabel hippyLabel { "lblHippy", "Hippy" }, modeLabel { "lblMode", "mode" };
    juce::TextButton resetWarnings { "Reset all warnings" };
    juce::Label engineCaption { "engineCaption", "Graphics engine" };
    juce::ComboBox engines { "cbGraphicEngines" };

    // The constructor walks this list twice, to show the rows and to link captions to toggles. A
    // new switch has to be added here, and also needs a line in the constructor to load it and one
    // in the destructor to store it.
    std::vector<OptionsSwitchRow*> switchRows()
    {
        return { &autoOpen, &onTop, &hoverInfo, &autoClose, &dialpad, &fullScreen, &hideTooltips,
                 &parameterNumbers, &widgetGroups, &lockedWidgets, &excludeLabels, &localFonts };
    }

    // Used to give the number fields their font and add them to the page. Range, value and entry
    // handler are set one by one further down, so adding a field here is not enough.
    std::vector<KVTouchKeypad::IntLabelWithDialpad*> fields()
    {
        return { &maxChannels, &delay, &rackspaceHeight, &songHeight, &variationHeight, &songPartHeight };
    }
};

//==============================================================================
OptionsDisplay::OptionsDisplay (EngineContext& engineContext)
    : context (engineContext),
      controls (std::make_unique<Controls>())
{
    // The controls already exist at this point because the initialiser list creates them;
    // resized() and paint() use them without a null check.
    auto& c = *controls;
    auto& store = getAppProperties();

    OptionsPageLook::showHeadings (*this, { &c.generalHeading, &c.namesHeading, &c.widgetsHeading, &c.miscHeading });

    // The page is passed both as the parent and as the listener, which is how clicks on the
    // toggles arrive in buttonClicked.
    for (auto* row : c.switchRows())
        row->show (*this, this);

    // The button has no text of its own, as the two labels beside it carry the words.
    c.hippy.setButtonText ({});
    c.hippy.addListener (this);
    addAndMakeVisible (c.hippy);
    const juce::String hippyTip ("Well, you'll either like it or you won't!");
    for (auto* l : { &c.hippyLabel, &c.modeLabel })
    {
        l->setFont (OptionsPageLook::captionFont());
        l->setTooltip (hippyTip);
        addAndMakeVisible (*l);
    }
    c.hippyLabel.setColour (juce::Label::textColourId, juce::Colour (0xff5f9ea0));
    c.modeLabel.setColour (juce::Label::textColourId, juce::Colour (0xffff7f50));

    OptionsPageLook::styleCaption (c.maxChannelsCaption, "Controls the maximum number of channels that can ever be displayed on a plugin block");
    OptionsPageLook::styleCaption (c.delayCaption);
    OptionsPageLook::styleCaption (c.delayPostfix, "Delay in milliseconds before a tooltip appears");
    OptionsPageLook::styleCaption (c.rackspaceCaption, "Controls the size of the rackspace names in the rackspace list");
    OptionsPageLook::styleCaption (c.songCaption, "Controls the size of the song names in the song list");
    OptionsPageLook::styleCaption (c.variationCaption, "Controls the size of the variation names in the rackspace list");
    OptionsPageLook::styleCaption (c.songPartCaption, "Controls the size of the song part names in the song list");
    OptionsPageLook::styleCaption (c.engineCaption, "Selecting a different engine may improve graphics performance on your system");
    for (auto* l : { &c.maxChannelsCaption, &c.delayCaption, &c.delayPostfix, &c.rackspaceCaption, &c.songCaption,
                     &c.variationCaption, &c.songPartCaption, &c.engineCaption })
        addAndMakeVisible (*l);

    // The fields copy their tooltips from the captions, so the captions have to be styled first.
    // The delay field gets a text of its own because its caption was given none.
    c.maxChannels.setTooltip (c.maxChannelsCaption.getTooltip());
    c.delay.setTooltip ("Tooltip delay in milliseconds");
    c.rackspaceHeight.setTooltip (c.rackspaceCaption.getTooltip());
    c.songHeight.setTooltip (c.songCaption.getTooltip());
    c.variationHeight.setTooltip (c.variationCaption.getTooltip());
    c.songPartHeight.setTooltip (c.songPartCaption.getTooltip());
    for (auto* f : c.fields())
    {
        f->setFont (OptionsPageLook::captionFont());
        addAndMakeVisible (*f);
    }

    c.resetHints.setName ("btnResetAllHints");
    c.resetHints.setTooltip ("Click to reenable the showing of hints at startup");
    c.resetHeights.setName ("btnResetItemHeights");
    c.resetHeights.setTooltip ("Click to reset all name sizes to default values");
    c.resetFonts.setName ("btnResetFonts");
    c.resetFonts.setTooltip ("Reset all widget labels back to the default system font");
    c.resetWarnings.setName ("btnResetAllWarnings");
    c.resetWarnings.setTooltip ("All hidden \"don't show again\" warnings will be visible again");
    OptionsPageLook::showButtons (*this, { &c.resetHints, &c.resetHeights, &c.resetFonts, &c.resetWarnings }, this);

    // 1. Switches, quietly.
    c.hoverInfo.toggle.setToggleState (store.getShowPluginInfoOnMouseOver(), juce::dontSendNotification);
    c.onTop.toggle.setToggleState (store.getKeepPluginWinOnTop(), juce::dontSendNotification);
    c.autoClose.toggle.setToggleState (store.getClosePluginsAutomatically(), juce::dontSendNotification);
    c.autoOpen.toggle.setToggleState (store.getAutoOpenPluginUI(), juce::dontSendNotification);
    c.widgetGroups.toggle.setToggleState (store.getAlwaysShowWidgetGroup(), juce::dontSendNotification);
    c.localFonts.toggle.setToggleState (store.getAllowNonSystemFonts(), juce::dontSendNotification);
    c.lockedWidgets.toggle.setToggleState (store.getAlwaysShowLockedWidgets(), juce::dontSendNotification);
    // Comes after the rows have been shown and after lockedWidgets has been loaded, since it
    // depends on that toggle's state.
    setExcludeLabelsVisible (c.lockedWidgets.toggle.getToggleState());
    c.excludeLabels.toggle.setToggleState (store.getExcludeLabelWidgetsFromLockIndication(), juce::dontSendNotification);

    // 2. Channels, parameter numbers, tooltips.
    c.maxChannels.setValue (store.getMaxChannelsDisplay(), juce::dontSendNotification);
    c.parameterNumbers.toggle.setToggleState (store.getShowParameterNumbers(), juce::dontSendNotification);
    c.hideTooltips.toggle.setToggleState (store.getDisableAllTooltips(), juce::dontSendNotification);
    c.delay.setValue (store.getTooltipDelay(), juce::dontSendNotification);
    c.delay.setRange (400.0, 4000.0, numberCharacters);
    // Captures nothing and looks up the store and the services when it runs. The value arrives as
    // a double and is cut to a whole number, so 700.9 becomes 700.
    c.delay.onValueEntered = [] (juce::String, double value)
    {
        getAppProperties().setTooltipDelay ((int) value);
        // The main window's tooltip window gets a value held within the limits: 5000 would arrive
        // as 4000, and 100 as 400.
        if (auto& set = OptionsDialogServices::get().setTooltipDelay)
            set (juce::jlimit (400, 4000, (int) value));
    };
    // Hides the delay controls at once if tooltips are already switched off in the store.
    updateTooltipDelayVisibility();

    // 3. Hippy mode and the keypad.
    c.hippy.setToggleState (store.getHippyMode(), juce::dontSendNotification);
    c.hippy.thumbColour = juce::Colour (0xffffc0cb);
    c.dialpad.toggle.setToggleState (store.getUseDialpadEditor(), juce::dontSendNotification);

    // 4. Graphics engines.
    c.engines.clear (juce::dontSendNotification);
    c.engines.setTextWhenNoChoicesAvailable ("(no choices)");
    auto& services = OptionsDialogServices::get();
    // Item ids start at 1 because a JUCE combo box reserves id 0 for "nothing selected". Without
    // the service the list stays empty and shows the text set above.
    if (services.getRenderingEngines)
        c.engines.addItemList (services.getRenderingEngines(), 1);
    // Works with the zero-based index, not the item id: active engine 0 selects the first item,
    // whose id is 1. The items have to be in the list before this.
    if (services.getActiveRenderingEngine)
        c.engines.setSelectedItemIndex (services.getActiveRenderingEngine(), juce::dontSendNotification);
    // Registered after the list has been filled and the active engine selected, so that setting up
    // cannot lead to the question in comboBoxChanged.
    c.engines.addListener (this);
    addAndMakeVisible (c.engines);

    // 5. Full screen and the channel field's range.
    c.fullScreen.toggle.setToggleState (store.getFullScreen(), juce::dontSendNotification);
    c.maxChannels.setRange (2.0, 256.0, numberCharacters);
    // Stores the new limit first and then announces the change, so a receiver that reads the
    // option finds the new value.
    c.maxChannels.onValueEntered = [] (juce::String, double value)
    {
        getAppProperties().setMaxChannelsDisplay ((int) value);
        sendOnGlobalsBus (NotificationNames::rackSpaceModified);
        // While the global rackspace is selected, a second message follows, and always after the
        // first. An empty function counts as not selected.
        if (auto& isGlobal = OptionsDialogServices::get().isGlobalRackspaceSelected; isGlobal && isGlobal())
            sendOnGlobalsBus (NotificationNames::showGlobalRackSpace);
    };

    // 6. Captions to switches; the name sizes.
    for (auto* row : c.switchRows())
        linkLabelToToggle (row->toggle, row->label);
    linkLabelToToggle (c.hippy, c.hippyLabel);
    linkLabelToToggle (c.hippy, c.modeLabel);

    // One row per name size: the field, its stored value and the setter to call on entry. Keeping
    // the setter as a member pointer lets one loop serve all four fields.
    struct NameSize { KVTouchKeypad::IntLabelWithDialpad* field; int value; void (AppProperties::*set) (int); };
    for (auto& n : { NameSize { &c.songHeight, store.getSongTreeHeight(), &AppProperties::setSongTreeHeight },
                     NameSize { &c.songPartHeight, store.getSongPartTreeHeight(), &AppProperties::setSongPartTreeHeight },
                     NameSize { &c.rackspaceHeight, store.getRackspaceTreeHeight(), &AppProperties::setRackspaceTreeHeight },
                     NameSize { &c.variationHeight, store.getVariationTreeHeight(), &AppProperties::setVariationTreeHeight } })
    {
        n.field->setValue (n.value, juce::dontSendNotification);
        n.field->setRange (12.0, 48.0, numberCharacters);
        // The setter is captured by value because the table row is gone once the loop ends, long
        // before the performer enters anything. The store is looked up afresh on each entry, and
        // the value is cut to a whole number: 24.7 is stored as 24.
        n.field->onValueEntered = [set = n.set] (juce::String, double value) { (getAppProperties().*set) ((int) value); };
    }

    // Triggers resized(), which lays out the controls, so it comes last, when they have all been
    // set up.
    setSize (OptionsPageLook::pageWidth, OptionsPageLook::pageHeight);
}

// Stores the state of the switches as the page goes. For those without a store call in
// buttonClicked, such as autoOpen or fullScreen, this is the only place where a change is kept;
// until then the store holds the old value. The channel limit and the name sizes are missing here
// because their entry handlers have already stored them.
OptionsDisplay::~OptionsDisplay()
{
    auto& c = *controls;
    auto& store = getAppProperties();
    auto* file = store.getPropertiesFile();

    // Saves after each key rather than once at the end, so a value already written does not depend
    // on the steps that follow.
    auto write = [&] (const char* key, bool value)
    {
        file->setValue (key, value);
        store.saveSettingsIfNeeded();
    };

    write (OptionKeys::showPluginInfoOnMouseOver, c.hoverInfo.toggle.getToggleState());
    write (OptionKeys::keepPluginWinOnTop, c.onTop.toggle.getToggleState());
    write (OptionKeys::closePluginsAutomatically, c.autoClose.toggle.getToggleState());
    write (OptionKeys::autoOpenPluginUI, c.autoOpen.toggle.getToggleState());
    store.setAlwaysShowWidgetAndRadioGroup (c.widgetGroups.toggle.getToggleState());
    write (OptionKeys::allowNonSystemFonts, c.localFonts.toggle.getToggleState());
    write (OptionKeys::alwaysShowLockedWidgets, c.lockedWidgets.toggle.getToggleState());
    // Stored even while the switch is hidden, so its setting is kept when lockedWidgets is off and
    // is back when that is turned on again.
    write (OptionKeys::excludeLabelWidgetsFromLockIndication, c.excludeLabels.toggle.getToggleState());
    write (OptionKeys::showParameterNumbers, c.parameterNumbers.toggle.getToggleState());
    store.setDisableAllTooltips (c.hideTooltips.toggle.getToggleState());
    // Taken from the field's text, not from a value kept on the side: "700" gives 700.
    store.setTooltipDelay (c.delay.getText().getIntValue());
    store.setHippyMode (c.hippy.getToggleState());
    write (OptionKeys::UseDialpadEditor, c.dialpad.toggle.getToggleState());
    write (OptionKeys::fullScreen, c.fullScreen.toggle.getToggleState());

    // Comes last, since the lines above still read the controls.
    controls.reset();
}

//==============================================================================
void OptionsDisplay::setExcludeLabelsVisible (bool visible)
{
    // Changes only what is seen; the toggle keeps its state.
    controls->excludeLabels.setVisible (visible);
}

void OptionsDisplay::updateTooltipDelayVisibility()
{
    // Reads the stored option, not the toggle, so a caller has to store a change before calling
    // this. With nothing stored yet, the default false leaves the delay controls visible.
    const bool hidden = getAppProperties().getPropertiesFile()->getBoolValue (OptionKeys::disableAllTooktips, false);
    controls->delayCaption.setVisible (! hidden);
    controls->delay.setVisible (! hidden);
    controls->delayPostfix.setVisible (! hidden);
}

void OptionsDisplay::resetAllWidgetFonts()
{
    // Without a gig there are no widgets to reset, and the confirmed click has no effect.
    auto* gig = context.findGig();
    if (gig == nullptr)
        return;

    gig->forEachRackspace ([] (RackSpace* rackspace)
    {
        rackspace->widgets().forEachWidget ([] (PanelWidget* widget)
        {
            // Widgets that do not offer font properties fail the cast and are passed over.
            if (auto* font = dynamic_cast<IFontProperties*> (widget))
                font->resetToDefaultFont();
            return false;
        });
        return false;
    });
}

// Handles only the clicks that need something at once. A switch with no branch here matches
// nothing and falls through; its state is picked up by the destructor.
void OptionsDisplay::buttonClicked (juce::Button* b)
{
    auto& c = *controls;
    auto& store = getAppProperties();

    if (b == &c.onTop.toggle)
    {
        // Asks only when the switch goes on; turning it off needs no consent. Any answer other
        // than 0, the position of "OK", counts as a refusal and puts the switch back. This is done
        // quietly, so that buttonClicked does not run again. Nothing is stored here: the
        // destructor writes whatever state the switch ends up with.
        if (b->getToggleState()
             && DialogService::show ({ DialogService::Icon::question, "Are you sure?",
                                       "'Always On Top' may cause some plugin dialog windows to be inaccessible and may prevent "
                                       "Korvane from responding.\nAre you sure you want to enable 'Always On Top'?",
                                       { "OK", "Cancel" } }) != 0)
            b->setToggleState (false, juce::dontSendNotification);
    }
    else if (b == &c.hideTooltips.toggle)
    {
        // The order matters: updateTooltipDelayVisibility reads the stored option, so storing
        // comes first.
        store.setDisableAllTooltips (b->getToggleState());
        updateTooltipDelayVisibility();
    }
    else if (b == &c.hippy)
    {
        store.setHippyMode (b->getToggleState());
        repaint();
    }
    else if (b == &c.resetWarnings)
    {
        // Works by key prefix, so this page needs no list of the individual warnings. The hints
        // below use a prefix of their own, which keeps the two resets apart.
        removeOptionsWithPrefix (OptionKeys::DontShowWarningAgain_);
        showStatusInfo ("All warnings reenabled.", true);
    }
    else if (b == &c.resetHints)
    {
        removeOptionsWithPrefix (OptionKeys::DontShowHintAgain_);
        showStatusInfo ("All hints reenabled.", true);
    }
    else if (b == &c.resetHeights)
    {
        // The fields are changed without notification, so the four setters below store the new
        // size themselves. 24 lies within the 12 to 48 that the fields accept.
        for (auto* f : { &c.rackspaceHeight, &c.variationHeight, &c.songHeight, &c.songPartHeight })
            f->setValue (24, juce::dontSendNotification);
        store.setRackspaceTreeHeight (24);
        store.setVariationTreeHeight (24);
        store.setSongTreeHeight (24);
        store.setSongPartTreeHeight (24);
    }
    else if (b == &c.resetFonts)
    {
        // Asks first, because the reset reaches the widgets of the whole gig and not just one
        // rackspace; only answer 0, "OK", goes ahead.
        if (DialogService::show ({ DialogService::Icon::question, "Are you sure?",
                                   "Are you sure you want to reset all widget labels back to the default system font?",
                                   { "OK", "Cancel" } }) == 0)
            resetAllWidgetFonts();
    }
    else if (b == &c.lockedWidgets.toggle)
    {
        // Shows or hides the dependent switch straight away; the value of lockedWidgets itself is
        // stored by the destructor.
        setExcludeLabelsVisible (b->getToggleState());
    }
}

// By the time this runs the box already shows the new choice, while the engine in use is still the
// old one. The question decides which of the two gives way: "OK" switches the engine, and any
// other answer turns the box back.
void OptionsDisplay::comboBoxChanged (juce::ComboBox* box)
{
    auto& c = *controls;
    if (box != &c.engines)
        return;

    auto& services = OptionsDialogServices::get();

    const int answer = DialogService::show ({ DialogService::Icon::question, "Are you sure?",
        "Using a different graphics rendering engine may speed up the user interface.\nHowever, if your system does not "
        "fully support the selected engine, KV could crash or you may see a black screen.\nIf this happens - you can "
        "restart KV while holding the CTRL key down to revert to the default graphics engine.\n\nAre you sure you want "
        "to switch to the selected graphics engine?", { "OK", "Cancel" } });

    if (answer == 0)
    {
        // Passes the zero-based position in the list, the same numbering that
        // getActiveRenderingEngine uses.
        if (services.setRenderingEngine)
            services.setRenderingEngine (c.engines.getSelectedItemIndex());
    }
    else if (services.getActiveRenderingEngine)
    {
        // Set quietly, as a notification would bring up the question again. Without this service
        // there is nothing to go back to, and the box keeps showing the refused choice.
        c.engines.setSelectedItemIndex (services.getActiveRenderingEngine(), juce::dontSendNotification);
    }
}

//==============================================================================
void OptionsDisplay::paint (juce::Graphics& g)
{
    auto& c = *controls;
    // The same four headings that the constructor passes to showHeadings; a new section needs
    // adding in both places.
    for (auto* heading : { &c.generalHeading, &c.namesHeading, &c.widgetsHeading, &c.miscHeading })
        OptionsPageLook::drawHeading (g, *heading, 100, getWidth());
}

void OptionsDisplay::resized()
{
    auto& c = *controls;
    const int w = getWidth();
    // Two columns with fixed starts, at 24 and 340. Rows have fixed heights too, so only widths
    // that use w follow the size of the page: at a width of 800, a right-hand switch line gets 800
    // - 340 - 12 = 448.
    const int x = 24;
    const int col = 340;

    c.generalHeading.setBounds (8, 6, 120, 24);
    // A left-hand line is 340 - 24 - 8 = 308 wide, which stops it 8 short of the right column.
    OptionsPageLook::placeSwitchLine (c.autoOpen.toggle, c.autoOpen.label, x, 38, col - x - 8);
    OptionsPageLook::placeSwitchLine (c.onTop.toggle, c.onTop.label, col, 38, w - col - 12);
    OptionsPageLook::placeSwitchLine (c.hoverInfo.toggle, c.hoverInfo.label, x, 66, col - x - 8);
    OptionsPageLook::placeSwitchLine (c.autoClose.toggle, c.autoClose.label, col, 66, w - col - 12);
    c.maxChannelsCaption.setBounds (x, 94, 380, 24);
    c.maxChannels.setBounds (x + 384, 94, 48, 24);
    OptionsPageLook::placeSwitchLine (c.dialpad.toggle, c.dialpad.label, x, 124, col - x - 8);
    OptionsPageLook::placeSwitchLine (c.fullScreen.toggle, c.fullScreen.label, col, 124, w - col - 12);
    // Shares its row with the three delay controls to its right; they disappear while tooltips are
    // off, and the layout leaves their place empty.
    OptionsPageLook::placeSwitchLine (c.hideTooltips.toggle, c.hideTooltips.label, x, 152, 200);
    c.delayCaption.setBounds (col, 151, 76, 24);
    c.delay.setBounds (col + 78, 151, 48, 24);
    c.delayPostfix.setBounds (col + 130, 151, 100, 24);
    c.resetHints.setBounds (x, 182, 170, 22);

    c.namesHeading.setBounds (8, 216, 120, 24);
    c.rackspaceCaption.setBounds (x, 248, 90, 24);
    c.rackspaceHeight.setBounds (x + 94, 248, 40, 24);
    // The second pair of name sizes starts 100 left of the column: the caption runs from 240 to
    // 330 and the field from 334 to 374.
    c.songCaption.setBounds (col - 100, 248, 90, 24);
    c.songHeight.setBounds (col - 6, 248, 40, 24);
    // Placed from the right edge: 152 less 140 of width leaves a margin of 12.
    c.resetHeights.setBounds (w - 152, 249, 140, 22);
    c.variationCaption.setBounds (x, 276, 90, 24);
    c.variationHeight.setBounds (x + 94, 276, 40, 24);
    c.songPartCaption.setBounds (col - 100, 276, 90, 24);
    c.songPartHeight.setBounds (col - 6, 276, 40, 24);

    c.widgetsHeading.setBounds (8, 312, 120, 24);
    // The two long captions take the full width, less a margin of 24 on both sides.
    OptionsPageLook::placeSwitchLine (c.parameterNumbers.toggle, c.parameterNumbers.label, x, 344, w - 2 * x);
    OptionsPageLook::placeSwitchLine (c.widgetGroups.toggle, c.widgetGroups.label, x, 372, w - 2 * x);
    OptionsPageLook::placeSwitchLine (c.lockedWidgets.toggle, c.lockedWidgets.label, x, 400, col - x - 8);
    // On the same row as lockedWidgets, so the two captions read as one sentence.
    OptionsPageLook::placeSwitchLine (c.excludeLabels.toggle, c.excludeLabels.label, col, 400, w - col - 12);
    OptionsPageLook::placeSwitchLine (c.localFonts.toggle, c.localFonts.label, x, 428, col - x - 8);
    c.resetFonts.setBounds (col, 429, 160, 22);

    c.miscHeading.setBounds (8, 464, 120, 24);
    c.hippy.setBounds (x, 496, 40, 22);
    c.hippyLabel.setBounds (x + 48, 495, 44, 24);
    c.modeLabel.setBounds (x + 90, 495, 60, 24);
    c.resetWarnings.setBounds (col, 497, 160, 22);
    c.engineCaption.setBounds (x, 530, 130, 24);
    // The lowest row, ending at 530 + 24 = 554. OptionsDialog leaves 611 for its pages at the
    // opening height, so a row added below has little room.
    c.engines.setBounds (x + 134, 530, 240, 24);
}
