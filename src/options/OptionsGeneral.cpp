/*
 * Builds the General page, fills its controls from the stored options in the constructor and
 * writes them back in the destructor. In between, the listener callbacks here change only what the
 * page shows, apart from starting an update check and showing a warning. The controls are
 * therefore the only place where unsaved choices live, including the sound paths, which are kept
 * as label text. Closing the page stores most options and passes the metronome and Link settings
 * to the gig if there is one; while the application shuts down, only the limit and four switches
 * are stored.
 */
#include "options/OptionsGeneral.h"

#include "base/AppProperties.h"
#include "base/FileChooserService.h"
#include "base/UpdateChecker.h"
#include "engine/BackgroundRackspace.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "options/OptionsDialogServices.h"
#include "options/OptionsPageLook.h"
#include "options/OptionsSwitchRow.h"
#include "ui/DontShowAgain.h"
#include "ui/IntLabelWithDialpad.h"
#include "ui/KVClickableLabel.h"
#include "ui/KVToggleSwitch.h"
#include "ui/TextValidators.h"

namespace
{
const juce::String beatTooltip ("Normal beat sound");
const juce::String accentTooltip ("Accented beat sound");
const juce::String lastGigTooltip ("Hold SHIFT key while starting to temporarily reverse this behavior");
const juce::String limitLabelTooltip ("Maximum number of simultaneously loaded rackspaces ");



// Writes one option and asks for a save straight away, so the many calls made at closing do not
// rely on a final save by the caller.
void storeBool (const char* key, bool value)
{
    getAppProperties().getPropertiesFile()->setValue (key, value);
    getAppProperties().saveSettingsIfNeeded();
}

void storeVar (const char* key, const juce::var& value)
{
    getAppProperties().getPropertiesFile()->setValue (key, value);
    getAppProperties().saveSettingsIfNeeded();
}
} // namespace

//==============================================================================
struct OptionsGeneral::Controls
{
    // The channel list is the only control that needs the engine context; the others are built
    // from the initialisers beside them.
    explicit Controls (EngineContext& context) : outputs (context) {}

    juce::Label startupHeading { "startupHeading", "Startup" };
    juce::Label advancedHeading { "advancedHeading", "Advanced" };
    juce::Label metronomeHeading { "metronomeHeading", "Metronome" };

    OptionsSwitchRow scan { "chkScanOnStartup", "labelScanOnStartup", "Scan for new/changed plugins on startup", lastGigTooltip };
    juce::Label openModeCaption { "openModeCaption", "Initial view" };
    juce::ComboBox openMode { "cbOpenMode" };
    OptionsSwitchRow reloadLastGig { "chkAutoLoadLastGIG", "labelReloadLastGig", "Reload the last gig on startup", lastGigTooltip };
    OptionsSwitchRow switchToLast { "chkAutoSwitchRackspace", "labelAndOpenToLastRackspace", "and open to the last active rackspace",
                             "After loading a gig, switch to the rackspace that was last in use. If disabled, switch to the first rackspace." };
    OptionsSwitchRow templateDialog { "chkOpenTemplateDialog", "labelOpenTemplateDialog", "Open template dialog at startup",
                               "Show the template selection dialog automatically when Korvane opens" };
    OptionsSwitchRow autoUpdate { "chkAutoUpdate", "labelCheckForUpdates", "Check for updates automatically",
                           "Check for new versions of Korvane during startup" };
    juce::TextButton checkNow { "Check Now" };
    juce::Label trimCaption { "trimCaption", "Master trim level on startup:" };
    juce::Slider trim { "sliderMasterVolumeOnStartup" };
    juce::Label trimValue { "lblMasterVolumeOnStartup", "0dB" };

    OptionsSwitchRow predictive { "tglDynamicLoading", "labelPredictiveLoading", "Predictive loading",
                           "Only load plugins needed for the next few rackspaces or songs" };
    KVClickableLabel limitLabel { "labelMaxLoadedRackspaces", "Limit to maximum of" };
    KVTouchKeypad::IntLabelWithDialpad limit { "sliderMaxDynamicRackspaces", "7" };
    juce::Label limitPostfix { "labelMaxLoadedRackspacesPostfix", "rackspaces" };
    OptionsSwitchRow link { "tglUseLinkToStartStop", "LabelSyncAbletonLink", "Sync Start/Stop with Ableton Link",
                     "Enable start/stop sync via Ableton Link" };
    OptionsSwitchRow autoAssign { "tglAutoAssignPCNumbers", "labelAutoAssign",
                           "Auto-assign a permanent PC number to new rackspaces (first variation)",
                           "Enable this option to auto-assign a new PC number to the first variation when creating a new rackspace" };
    OptionsSwitchRow quitWithoutSaving { "tglQuitWithoutSaving", "labelQuitWithoutSaving", "Quit without saving",
                                  "Quit without prompting you to save any changes`On tour - gotta get out fast!" };
    OptionsSwitchRow noErrorReports { "tglDoNotSendCrashReports", "lblDoNotSendCrashReports", "No error reports (restart KV to apply)",
                               "Do no attempt to catch and send errors to the Korvane development team (not recommended)" };

    OptionsSwitchRow metronome { "tglMetronome", "labelMetronomeOnOff", "On/Off", "Metronome on/off" };
    juce::Label volumeCaption { "volumeCaption", "Volume:" };
    juce::Slider volume { "sliderMetronomeVolume" };
    juce::Label beatCaption { "beatCaption", "Beat:" };
    // This label and accentSound hold the current choice as well as showing it. Whatever text they
    // carry when the page closes is turned back into a path by soundPathOf, so they must not be
    // given any other message.
    juce::Label beatSound { "lblBeatSound", {} };
    juce::TextButton loadBeat { "..." }, resetBeat { "Reset" };
    juce::Label accentCaption { "accentCaption", "Accent:" };
    juce::Label accentSound { "lblAccentSound", {} };
    juce::TextButton loadAccent { "..." }, resetAccent { "Reset" };
    juce::Label outputsCaption { "outputsCaption", "Metronome Outputs" };
    ChannelSelectorListBox outputs;

    // The constructor walks this list to show each row, to attach the page as listener and to link
    // label and switch. A new row has to be added here too, or it gets none of these.
    std::vector<OptionsSwitchRow*> switchRows()
    {
        return { &scan, &reloadLastGig, &switchToLast, &templateDialog, &autoUpdate, &predictive, &link,
                 &autoAssign, &quitWithoutSaving, &noErrorReports, &metronome };
    }
};

//==============================================================================
juce::String OptionsGeneral::formatTrimLevel (double sliderValue)
{
    // The slider runs in thousandths of full gain: 1000 gives 0dB, 750 gives -2.5dB and 500 gives
    // -6dB.
    const double gain = sliderValue / 1000.0;
    // The logarithm of zero is not finite, so a gain of zero or less is set to -100 directly,
    // which is also the floor for tiny gains.
    const double dB = gain > 0.0 ? juce::jmax (-100.0, 20.0 * std::log10 (gain)) : -100.0;
    // Rounds to one decimal with halves going up: for 750 the level is about -2.499, times ten
    // plus 0.5 is about -24.49, the floor is -25 and the result -2.5.
    const double rounded = std::floor (dB * 10.0 + 0.5) / 10.0;

    // On the slider only 0 gets here, since its smallest other step, 1, is -60dB. The text has
    // bytes outside ASCII, so it must go through fromUTF8; the plain char constructor of
    // juce::String takes ASCII only.
    if (rounded < -90.0)
        return juce::String::fromUTF8 ("-\xe2\x88\x9e");

    // Whole levels are shown without a decimal, so -6.0 reads "-6dB". The small tolerance absorbs
    // the error of working with tenths in binary.
    juce::String number = std::abs (rounded - std::round (rounded)) < 1.0e-9 ? juce::String ((int) std::round (rounded))
                                                                               : juce::String (rounded, 1);
    if (number == "-0")
        number = "0";
    return number + "dB";
}

// Accepts only odd whole numbers from 1 to 49: "7" passes, while "8", "0" and "51" are refused.
// The text is checked before it is converted, because getIntValue would read a number from the
// front of a text such as "7abc".
bool OptionsGeneral::isValidLimitEntry (const juce::String& text)
{
    if (! isSignedIntegerText (text))
        return false;

    const int v = text.trim().getIntValue();
    return v >= 1 && v <= 49 && (v % 2) != 0;
}

// Moves the limit by a step and keeps the result odd, as isValidLimitEntry demands.
int OptionsGeneral::stepLimit (int value, int step)
{
    int n = value + step;

    // When value and step are both odd or both even, their sum is even, so it is pushed one
    // further in the direction of the step. From 7, a step of 1 gives 8 and then 9; from 7, a step
    // of 2 gives 9 at once; from 9, a step of -1 gives 8 and then 7.
    if (((step % 2) == 0) == ((value % 2) == 0))
        n += step >= 0 ? 1 : -1;

    // Both ends are odd, so clamping cannot bring back an even number: from 49, a step of 1
    // reaches 51 and returns to 49. New bounds would have to be odd as well.
    return juce::jlimit (1, 49, n);
}

//==============================================================================
OptionsGeneral::OptionsGeneral (EngineContext& engineContext)
    : context (engineContext),
      controls (std::make_unique<Controls> (engineContext))
{
    auto& c = *controls;
    auto& store = getAppProperties();

    OptionsPageLook::showHeadings (*this, { &c.startupHeading, &c.advancedHeading, &c.metronomeHeading });

    for (auto* row : c.switchRows())
        row->show (*this, this);

    OptionsPageLook::styleCaption (c.openModeCaption, "Select the default view shown when Korvane opens");
    addAndMakeVisible (c.openModeCaption);
    // The ids start at 1 because a ComboBox uses 0 for no selection. The id is what gets stored,
    // so reordering these items would change the meaning of saved settings. The items must also be
    // added before the stored id is selected further down.
    c.openMode.addItemList ({ "Last viewed", "Panels view", "Wiring view", "Setlists view" }, 1);
    c.openMode.setTextWhenNothingSelected ("Select open mode");
    c.openMode.setTextWhenNoChoicesAvailable ("(no choices)");
    c.openMode.setEditableText (false);
    c.openMode.setJustificationType (juce::Justification::centredLeft);
    c.openMode.addListener (this);
    addAndMakeVisible (c.openMode);

    // The button was constructed with its caption; setName changes only the component name and
    // leaves the visible text alone.
    c.checkNow.setName ("btnCheckForUpdates");
    c.checkNow.setTooltip ("Check for updates manually");
    c.checkNow.addListener (this);
    addAndMakeVisible (c.checkNow);

    OptionsPageLook::styleCaption (c.trimCaption, "Set the default Master Trim value on KV startup`Watch your volume levels up there");
    addAndMakeVisible (c.trimCaption);
    c.trim.setSliderStyle (juce::Slider::LinearHorizontal);
    c.trim.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The range must be set before the value is loaded, because loading and storing scale by
    // getMaximum. formatTrimLevel divides by a fixed 1000, so a different maximum would have to be
    // changed there as well.
    c.trim.setRange (0.0, 1000.0, 1.0);
    c.trim.addListener (this);
    addAndMakeVisible (c.trim);
    OptionsPageLook::styleCaption (c.trimValue);
    addAndMakeVisible (c.trimValue);

    OptionsPageLook::styleCaption (c.limitLabel, limitLabelTooltip);
    addAndMakeVisible (c.limitLabel);
    addAndMakeVisible (c.limit);
    OptionsPageLook::styleCaption (c.limitPostfix, limitLabelTooltip);
    addAndMakeVisible (c.limitPostfix);

    OptionsPageLook::styleCaption (c.volumeCaption, "Adjust the metronome volume by dragging the slider");
    addAndMakeVisible (c.volumeCaption);
    c.volume.setSliderStyle (juce::Slider::LinearHorizontal);
    c.volume.setTextBoxStyle (juce::Slider::TextBoxRight, false, 42, 20);
    c.volume.setTextBoxIsEditable (true);
    // Whole steps, so the conversion to int when the page closes loses nothing.
    c.volume.setRange (0.0, 100.0, 1.0);
    c.volume.setWantsKeyboardFocus (false);
    c.volume.setTooltip ("Adjust metronome volume");
    c.volume.addListener (this);
    addAndMakeVisible (c.volume);

    OptionsPageLook::styleCaption (c.beatCaption);
    c.beatCaption.setJustificationType (juce::Justification::centredRight);
    OptionsPageLook::styleCaption (c.accentCaption);
    c.accentCaption.setJustificationType (juce::Justification::centredRight);
    OptionsPageLook::styleCaption (c.beatSound);
    OptionsPageLook::styleCaption (c.accentSound);
    for (auto* l : { &c.beatCaption, &c.beatSound, &c.accentCaption, &c.accentSound })
        addAndMakeVisible (*l);

    c.loadBeat.setName ("btnLoadBeatSound");
    c.loadBeat.setTooltip ("Click to load a custom sound for normal metronome beat");
    c.resetBeat.setName ("btnResetMetronomeNormalSound");
    c.resetBeat.setTooltip ("Revert the normal beat sound to Korvane's default");
    c.loadAccent.setName ("btnLoadAccentSound");
    c.loadAccent.setTooltip ("Click to load a custom sound for accented metronome beat");
    c.resetAccent.setName ("btnResetMetronomeAccentSound");
    c.resetAccent.setTooltip ("Revert the accented beat sound to Korvane's default");
    OptionsPageLook::showButtons (*this, { &c.loadBeat, &c.resetBeat, &c.loadAccent, &c.resetAccent }, this);

    OptionsPageLook::styleCaption (c.outputsCaption, "Control to which outputs the metronome will be sent");
    // The cast selects the overload that takes alpha from 0 to 255; a plain int would be ambiguous
    // between that one and the float version. 0x20 is 32 of 255, about 13 percent.
    c.outputsCaption.setColour (juce::Label::backgroundColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x20));
    addAndMakeVisible (c.outputsCaption);
    c.outputs.setName ("pnlMetronomeChannels");
    addAndMakeVisible (c.outputs);

    // Load the options.
    c.scan.toggle.setToggleState (store.getScanPluginsOnStart(), juce::dontSendNotification);
    c.templateDialog.toggle.setToggleState (store.getOpenTemplateDialog(), juce::dontSendNotification);
    c.reloadLastGig.toggle.setToggleState (store.getAutoLoadLastGIG(), juce::dontSendNotification);
    // The switch above is loaded without notification, so buttonClicked does not run and the
    // dependent rows have to be set by hand. The predictive loading limit is handled the same way
    // below.
    setLastGigOptionsVisible (c.reloadLastGig.toggle.getToggleState());
    // A stored id outside 1 to 4 matches no item; the box then shows its "Select open mode" text
    // and reports 0 when the page closes.
    c.openMode.setSelectedId (store.getOpenMode(), juce::dontSendNotification);
    c.switchToLast.toggle.setToggleState (store.getSwitchToLastRackspace(), juce::dontSendNotification);
    c.autoUpdate.toggle.setToggleState (store.getAutoUpdate(), juce::dontSendNotification);
    c.metronome.toggle.setToggleState (store.getMetronomeActive(), juce::dontSendNotification);

    // Loaded quietly: a box that opened its editor on every opening of the window would
    // take the keys (Escape among them) away from the window.
    c.volume.setValue ((double) store.getMetronomeVolume(), juce::dontSendNotification);

    showSound (c.beatSound, store.getMetronomeBeatFile(), beatTooltip);
    showSound (c.accentSound, store.getMetronomeAccentFile(), accentTooltip);

    // The option is stored as a fraction of the slider's range: 0.75 becomes 750, and storeAtClose
    // divides by the same maximum.
    c.trim.setValue (c.trim.getMaximum() * store.getStartupVol(), juce::dontSendNotification);
    // Called directly because the value was set without notification; otherwise the level beside
    // the slider would keep its initial "0dB" until the first drag.
    sliderValueChanged (&c.trim);

    auto& isDefault = OptionsDialogServices::get().isDefaultInstance;
    // The callback may be unset, in which case the update controls stay visible. They are hidden
    // only when it exists and answers false.
    if (isDefault && ! isDefault())
    {
        c.autoUpdate.toggle.setVisible (false);
        c.checkNow.setVisible (false);
    }

    // Comes after the instance check, so with a customisation loaded its allowAutoUpdate has the
    // last word on the update switch.
    if (store.customisationLoaded)
    {
        c.autoUpdate.toggle.setVisible (store.allowAutoUpdate);
        c.checkNow.setVisible (false);
        c.scan.toggle.setVisible (false);
    }

    c.link.toggle.setToggleState (store.getSyncStartStopLink(), juce::dontSendNotification);
    c.predictive.toggle.setToggleState (store.getDynamicLoading(), juce::dontSendNotification);
    setPredictiveLoadingLimitVisible (c.predictive.toggle.getToggleState());

    // The field's own checks are replaced by the page's two rules, one for typed text and one for
    // stepping. The bounds 1 and 49 stand in both functions and in setRange, and have to agree.
    c.limit.validator = [] (juce::String text, bool, int, int) { return isValidLimitEntry (text); };
    c.limit.stepFunction = [] (int value, int step) { return stepLimit (value, step); };
    c.limit.setRange (1.0, 49.0, "-1234567890.:");
    c.limit.setValue (store.getDynamicMaxRackspaces(), juce::dontSendNotification);
    c.limit.setFont (OptionsPageLook::captionFont());
    c.limit.setTooltip ("Maximum number of simultaneously loaded rackspaces. In Setlist mode this number may not be exact "
                        "and will always load all rackspaces needed for a song!");

    c.autoAssign.toggle.setToggleState (store.getAutoAssignPC(), juce::dontSendNotification);
    c.quitWithoutSaving.toggle.setToggleState (store.getNoPrompts(), juce::dontSendNotification);
    c.noErrorReports.toggle.setToggleState (store.getNoCrashRep(), juce::dontSendNotification);

    for (auto* row : c.switchRows())
        linkLabelToToggle (row->toggle, row->label);

    // setSize calls resized at once, and that touches nearly every control, so it stays at the
    // end, after the controls have been set up.
    setSize (OptionsPageLook::pageWidth, OptionsPageLook::pageHeight);
}

// Saves the choices, then takes the controls down, and only then tells the gig about a changed
// predictive loading setting.
OptionsGeneral::~OptionsGeneral()
{
    auto& c = *controls;
    auto& store = getAppProperties();

    // During shutdown everything in storeAtClose is skipped, its option writes as well as its
    // calls into the gig and the background rackspace.
    if (! context.state().shuttingDown.load())
        storeAtClose();

    // Always, also while shutting down.
    const int limit = getLabelIntValue (&c.limit);
    const bool predictiveOn = c.predictive.toggle.getToggleState();
    auto* file = store.getPropertiesFile();
    // Must be worked out before the two options are written below, or stored and shown values
    // would always match. A missing key counts as 7 and off, so closing the page with 7 and off is
    // no change.
    const bool changed = file->getIntValue (OptionKeys::dynamicMaxRackspaces, 7) != limit
                          || file->getBoolValue (OptionKeys::dynamicLoading, false) != predictiveOn;

    storeVar (OptionKeys::dynamicMaxRackspaces, limit);
    storeBool (OptionKeys::dynamicLoading, predictiveOn);
    storeBool (OptionKeys::autoAssignPC, c.autoAssign.toggle.getToggleState());
    storeBool (OptionKeys::noPrompts, c.quitWithoutSaving.toggle.getToggleState());
    storeBool (OptionKeys::noCrashRep, c.noErrorReports.toggle.getToggleState());

    // Ends the life of everything c refers to. The code below may use only the values copied out
    // before, such as changed.
    controls.reset();

    // The new values are not passed along, so this has to follow the writes above. Without a gig
    // there is nothing to update, and the stored options are all that changes.
    if (changed)
        if (auto* g = context.findGig())
            g->updatePredictiveLoading();
}

// Writes the options that are skipped during shutdown and applies the metronome and Link settings
// to the open gig. It reads the controls, so the destructor calls it before releasing them.
void OptionsGeneral::storeAtClose()
{
    auto& c = *controls;
    auto& store = getAppProperties();

    storeBool (OptionKeys::scanPluginsOnStart, c.scan.toggle.getToggleState());
    storeBool (OptionKeys::openTemplateDialog, c.templateDialog.toggle.getToggleState());
    storeBool (OptionKeys::autoLoadLastGIG, c.reloadLastGig.toggle.getToggleState());

    // Reads back the reload option written just above, so the order matters. With reloading off,
    // this is stored as off even if its hidden switch is still on.
    store.setSwitchToLastRackspace (store.getPropertiesFile()->getBoolValue (OptionKeys::autoLoadLastGIG, true)
                                    && c.switchToLast.toggle.getToggleState());
    store.setAutoUpdate (c.autoUpdate.toggle.getToggleState());
    // Turns the slider back into a fraction, so 750 of 1000 is stored as 0.75.
    storeVar (OptionKeys::startupVol, c.trim.getValue() / c.trim.getMaximum());
    storeVar (OptionKeys::openMode, c.openMode.getSelectedId());

    auto* g = context.findGig();
    auto* background = g != nullptr ? g->getBackgroundRackspace() : nullptr;

    // The sounds are loaded and stored together, and only when there is a background rackspace to
    // load them into. An empty path stands for the built-in sound.
    if (background != nullptr)
    {
        const auto beat = soundPathOf (c.beatSound);
        background->loadMetronomeBeatSound (beat);
        store.setMetronomeBeatFile (beat);

        const auto accent = soundPathOf (c.accentSound);
        background->loadMetronomeAccentSound (accent);
        store.setMetronomeAccentFile (accent);
    }

    const bool metronomeOn = c.metronome.toggle.getToggleState();
    const int volume = (int) c.volume.getValue();

    // With a gig, both values are handed to it and not written here; the direct writes belong to
    // the case without one.
    if (g != nullptr)
    {
        g->setMetronomeActive (metronomeOn);
        g->setMetronomeVolume (volume);
    }
    else
    {
        // Without a gig the choices are still kept for the next start.
        storeBool (OptionKeys::metronomeActive, metronomeOn);
        storeVar (OptionKeys::metronomeVolume, volume);
    }

    // Unlike the metronome values, this one is stored whether or not a gig exists; the gig is told
    // in addition.
    storeBool (OptionKeys::syncStartStopLink, c.link.toggle.getToggleState());
    if (g != nullptr)
        g->setLinkStartStopSync (c.link.toggle.getToggleState());
}

//==============================================================================
void OptionsGeneral::showSound (juce::Label& label, const juce::String& path, const juce::String& ownTooltip)
{
    // Clears the red left by an earlier missing file before anything else, since the same label is
    // reused when the user resets the sound.
    label.setColour (juce::Label::textColourId, findColour (juce::Label::textColourId));

    if (path.isEmpty())
    {
        label.setText (builtInSoundText, juce::dontSendNotification);
        label.setTooltip (ownTooltip);
        return;
    }

    label.setText (path, juce::dontSendNotification);
    label.setTooltip (ownTooltip);

    // The absolute path test comes first, because juce::File expects a full path and asserts in
    // debug builds on a relative one. A missing file keeps its path as the label's text, so
    // closing the page does not replace the choice with the built-in sound.
    if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
    {
        label.setColour (juce::Label::textColourId, juce::Colours::red.brighter (0.4f));
        label.setTooltip (missingSoundTooltip);
    }
}

// The reverse of showSound: the built-in text becomes an empty path, and any other text is
// returned unchanged, including the path of a file that is missing.
juce::String OptionsGeneral::soundPathOf (const juce::Label& label) const
{
    const auto text = label.getText();
    return text == builtInSoundText ? juce::String() : text;
}

// Lets the user pick a sound file and puts its path in the label; nothing is stored until the page
// closes. The label is written after the chooser returns, so the page has to stay alive for the
// whole call.
void OptionsGeneral::chooseSound (juce::Label& label, const char* optionKey, const juce::String& ownTooltip)
{
    FileChooserService::Request request;
    request.mode = FileChooserService::Mode::openFile;
    request.title = "Please select the audio file you want to use...";
    const auto stored = getAppProperties().getPropertiesFile()->getValue (optionKey);
    // The chooser starts from the stored option, not from the label. An empty or relative entry is
    // passed over and the request keeps its default location.
    if (juce::File::isAbsolutePath (stored))
        request.initialLocation = juce::File (stored);
    request.patterns = "*.wav;*.aiff;*.aif;*.mp3;*.ogg;*.flac";
    request.setsChooserShowingFlag = true;

    const auto chosen = FileChooserService::choose (request);

    // Cancelling gives an empty File, which leaves the previous choice in place, as does a file
    // that is missing or has no content.
    if (chosen != juce::File() && chosen.existsAsFile() && chosen.getSize() > 0)
    {
        label.setText (chosen.getFullPathName(), juce::dontSendNotification);
        label.setTooltip (ownTooltip);
        // The label may still be red from a missing file; the new one was just found to exist, so
        // the normal colour returns.
        label.setColour (juce::Label::textColourId, findColour (juce::Label::textColourId));
    }
}

// Shows exactly one of two rows that resized puts in the same place: opening the last rackspace
// makes sense only when the last gig is reloaded, and the template dialog takes its spot
// otherwise.
void OptionsGeneral::setLastGigOptionsVisible (bool reloadLastGig)
{
    controls->switchToLast.setVisible (reloadLastGig);
    controls->templateDialog.setVisible (! reloadLastGig);
}

void OptionsGeneral::setPredictiveLoadingLimitVisible (bool on)
{
    controls->limitLabel.setVisible (on);
    controls->limit.setVisible (on);
    controls->limitPostfix.setVisible (on);
}

// Handles only the controls with an immediate effect on the page. The remaining switches also
// report here but fall through, as their state is read when the page closes.
void OptionsGeneral::buttonClicked (juce::Button* b)
{
    auto& c = *controls;

    if (b == &c.reloadLastGig.toggle)
        setLastGigOptionsVisible (b->getToggleState());
    else if (b == &c.checkNow)
        UpdateChecker::getInstance().checkNow();
    else if (b == &c.loadBeat)
        chooseSound (c.beatSound, OptionKeys::metronomeBeatFile, beatTooltip);
    else if (b == &c.loadAccent)
        chooseSound (c.accentSound, OptionKeys::metronomeAccentFile, accentTooltip);
    else if (b == &c.resetBeat)
        showSound (c.beatSound, {}, beatTooltip);
    else if (b == &c.resetAccent)
        showSound (c.accentSound, {}, accentTooltip);
    else if (b == &c.predictive.toggle)
    {
        // The warning appears only when the option is switched on. The limit fields below follow
        // the switch in both directions.
        if (b->getToggleState())
            warnWithDontShowAgain ("EnablingPredictiveLoading", "Predictive loading",
                                   "Predictive loading reduces RAM and CPU requirements by loading only the selected rackspace "
                                   "and a small number of rackspaces before and after the selected rackspace. Please refer to "
                                   "the documentation for a detailed explanation and to determine whether it is appropriate for "
                                   "your particular usage.");
        setPredictiveLoadingLimitVisible (b->getToggleState());
    }
}

// The trim slider updates its level text. The volume slider opens its text box for typing, but
// only while it is on screen and no mouse button is down, so dragging does not start an edit. The
// box is found as the Label among the slider's children.
void OptionsGeneral::sliderValueChanged (juce::Slider* s)
{
    auto& c = *controls;

    if (s == &c.trim)
        c.trimValue.setText (formatTrimLevel (c.trim.getValue()), juce::dontSendNotification);
    else if (s == &c.volume && s->isShowing() && ! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        for (auto* child : s->getChildren())
            if (auto* box = dynamic_cast<juce::Label*> (child))
                box->showEditor();
}

// Required by the listener interface; the selected view is simply read when the page closes.
void OptionsGeneral::comboBoxChanged (juce::ComboBox*) {}

//==============================================================================
void OptionsGeneral::paint (juce::Graphics& g)
{
    auto& c = *controls;
    for (auto* heading : { &c.startupHeading, &c.advancedHeading, &c.metronomeHeading })
        OptionsPageLook::drawHeading (g, *heading, 100, getWidth());
}

void OptionsGeneral::resized()
{
    auto& c = *controls;
    const int w = getWidth();
    const int x = 24;
    const int right = 340;

    c.startupHeading.setBounds (8, 6, 120, 24);
    OptionsPageLook::placeSwitchLine (c.scan.toggle, c.scan.label, x, 38, w - 2 * x);
    c.openModeCaption.setBounds (x, 68, 100, 24);
    c.openMode.setBounds (x + 104, 68, 200, 24);
    OptionsPageLook::placeSwitchLine (c.reloadLastGig.toggle, c.reloadLastGig.label, x, 100, right - x - 8);
    OptionsPageLook::placeSwitchLine (c.switchToLast.toggle, c.switchToLast.label, right, 100, w - right - 12);
    // These two lines copy the bounds of switchToLast and so must follow its placement. The
    // overlap is intended, as only one of the two rows is visible at a time.
    c.templateDialog.toggle.setBounds (c.switchToLast.toggle.getBounds());
    c.templateDialog.label.setBounds (c.switchToLast.label.getBounds());
    OptionsPageLook::placeSwitchLine (c.autoUpdate.toggle, c.autoUpdate.label, x, 130, right - x - 8);
    c.checkNow.setBounds (right, 130, 100, 22);
    c.trimCaption.setBounds (x, 160, 200, 24);
    // The width leaves 84 at the right: the slider ends 4 before the level text, which starts at w
    // - 80.
    c.trim.setBounds (x + 204, 160, w - x - 204 - 84, 24);
    c.trimValue.setBounds (w - 80, 160, 68, 24);

    c.advancedHeading.setBounds (8, 196, 120, 24);
    OptionsPageLook::placeSwitchLine (c.predictive.toggle, c.predictive.label, x, 228, right - x - 8);
    c.limitLabel.setBounds (right, 227, 130, 24);
    c.limit.setBounds (right + 132, 227, 40, 24);
    c.limitPostfix.setBounds (right + 176, 227, 100, 24);
    OptionsPageLook::placeSwitchLine (c.link.toggle, c.link.label, x, 258, w - 2 * x);
    OptionsPageLook::placeSwitchLine (c.autoAssign.toggle, c.autoAssign.label, x, 288, w - 2 * x);
    OptionsPageLook::placeSwitchLine (c.quitWithoutSaving.toggle, c.quitWithoutSaving.label, x, 318, right - x - 8);
    OptionsPageLook::placeSwitchLine (c.noErrorReports.toggle, c.noErrorReports.label, right, 318, w - right - 12);

    c.metronomeHeading.setBounds (8, 354, 120, 24);
    OptionsPageLook::placeSwitchLine (c.metronome.toggle, c.metronome.label, x, 386, 100);
    c.volumeCaption.setBounds (200, 385, 60, 24);
    c.volume.setBounds (264, 385, w - 264 - 12, 24);
    c.beatCaption.setBounds (x, 414, 60, 24);
    // The path takes the space left by the two buttons: it ends at w - 150, 6 before the load
    // button, and the accent line below uses the same columns.
    c.beatSound.setBounds (x + 64, 414, w - x - 64 - 150, 24);
    c.loadBeat.setBounds (w - 144, 415, 40, 22);
    c.resetBeat.setBounds (w - 98, 415, 86, 22);
    c.accentCaption.setBounds (x, 442, 60, 24);
    c.accentSound.setBounds (x + 64, 442, w - x - 64 - 150, 24);
    c.loadAccent.setBounds (w - 144, 443, 40, 22);
    c.resetAccent.setBounds (w - 98, 443, 86, 22);
    c.outputsCaption.setBounds (x, 472, w - x - 12, 20);
    c.outputs.setBounds (x, 490, w - x - 12, 120 - 4);
}
