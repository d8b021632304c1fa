/*
 * Lets the user choose the folder, channels, bit depth and MIDI option of a recording, either as
 * an options page or as a dialog that starts one. Edits go straight to the settings store, and the
 * two channel lists keep no selection of their own but read it back from there. A change of
 * folder, channels, bit depth or MIDI ends in updateSpaceEstimate(), which refreshes the size text
 * and decides whether "Start" is enabled. runDialog() builds the page in its dialog form and turns
 * the outcome into a start mode, with a time for a delayed start.
 */
#include "options/OptionsRecording.h"

#include "base/AppProperties.h"
#include "base/RecordBitDepth.h"
#include "base/DialogService.h"
#include "base/FileChooserService.h"
#include "base/OptionKeys.h"
#include "engine/EngineContext.h"
#include "ui/ColourHelpers.h"
#include "ui/DontShowAgain.h"
#include "ui/KVModalDialogWindow.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// Used both as combo box item ids and as the dialog's results. They must differ from 0, which
// runDialog() returns when nothing is to be started.
constexpr int startNowId = 2;
constexpr int delayedStartId = 3;

AppProperties& store()   { return getAppProperties(); }

// Rounded to one decimal; whole numbers without one.
juce::String oneDecimal (double x)
{
    // Adding 0.5 before the floor rounds halves up: 17.28 becomes 17.3, while 2.96 becomes 3 and
    // is then printed without a decimal.
    const double rounded = std::floor (x * 10.0 + 0.5) / 10.0;
    if (rounded == std::floor (rounded))
        return juce::String ((juce::int64) rounded);
    return juce::String (rounded, 1);
}

// Returns null for a component that isn't inside a recording page, which changed() relies on.
juce::Component* parentRecordingPage (juce::Component* c)
{
    return c != nullptr ? c->findParentComponentOfClass<OptionsRecording>() : nullptr;
}
} // namespace

//==============================================================================
OptionsRecording::RecordChannelSelector::RecordChannelSelector (EngineContext& context, bool isOutputs)
    : juce::ListBox (isOutputs ? "lbxOutputChannels" : "lbxInputChannels", nullptr), outputs (isOutputs)
{
    const int count = outputs ? context.getNumActiveOutputChannels() : context.getNumActiveInputChannels();
    juce::StringArray deviceNames;
    if (auto* device = context.getCurrentDevice())
        deviceNames = outputs ? device->getOutputChannelNames() : device->getInputChannelNames();

    // An index past the end of a StringArray gives an empty string, so rows without a device name
    // fall back to a numbered one: index 2 of the inputs becomes "Input 3".
    for (int n = 0; n < count; ++n)
        names.add (deviceNames[n].isNotEmpty() ? deviceNames[n] : juce::String (outputs ? "Output " : "Input ") + juce::String (n + 1));

    // Set only after the names are filled, because the list box asks its model for the number of
    // rows straight away.
    setModel (this);
    setOutlineThickness (1);
}

OptionsRecording::RecordChannelSelector::~RecordChannelSelector() = default;

int OptionsRecording::RecordChannelSelector::getNumRows()   { return names.size(); }

bool OptionsRecording::RecordChannelSelector::isChannelSelected (int row) const
{
    // The row is tested first, so a negative index never reaches the bit set.
    return row >= 0 && store().getRecordChannels (outputs)[row];
}

// The last row can't start a pair, as no row follows it. The stored bit alone isn't enough: with
// bits on rows 0 and 1, row 1 is already taken by the pair 0-1 and starts none.
bool OptionsRecording::RecordChannelSelector::startsPair (int row) const
{
    // A row starts a pair when its bit is set and it is not the second row of one.
    if (row < 0 || row >= names.size() - 1 || ! store().isRecordStereoPair (row, outputs))
        return false;
    return ! isSecondOfPair (row);
}

// Walks from row 0, two rows at a time over a pair and one otherwise. With pair bits on rows 0 and
// 1, row 1 is a second; for row 2 the walk steps from 0 to 2 and ends with false, so the bit on
// row 1 has no effect.
bool OptionsRecording::RecordChannelSelector::isSecondOfPair (int row) const
{
    // Pairs are read from the top: a row is a pair's second when the row above starts one.
    int r = 0;
    while (r < row)
    {
        if (r < names.size() - 1 && store().isRecordStereoPair (r, outputs))
        {
            if (r + 1 == row)
                return true;
            r += 2;
        }
        else
        {
            ++r;
        }
    }
    return false;
}

// Counts the shown rows only. Bits stored for channels beyond the current device are ignored, so
// they don't enter the space estimate.
int OptionsRecording::RecordChannelSelector::countSelected() const
{
    const auto bits = store().getRecordChannels (outputs);
    int n = 0;
    for (int row = 0; row < names.size(); ++row)
        n += bits[row] ? 1 : 0;
    return n;
}

// To be called after the store has been written, since both the repaint and the page's estimate
// read the selection from there.
void OptionsRecording::RecordChannelSelector::changed()
{
    repaint();
    if (auto* page = dynamic_cast<OptionsRecording*> (parentRecordingPage (this)))
        page->updateSpaceEstimate();
}

void OptionsRecording::RecordChannelSelector::setAllChannels (bool selected)
{
    // Starts from the stored bits and changes only the shown rows, so selections for higher
    // channels are kept.
    auto bits = store().getRecordChannels (outputs);
    for (int row = 0; row < names.size(); ++row)
        bits.setBit (row, selected);
    store().setRecordChannels (bits, outputs);
    changed();
}

// A pair is switched as a whole through its first row: both bits take the first row's new state. A
// click on the second row is ignored, which keeps the two from drifting apart.
void OptionsRecording::RecordChannelSelector::toggleChannel (int row)
{
    if (! juce::isPositiveAndBelow (row, names.size()) || isSecondOfPair (row))
        return;

    auto bits = store().getRecordChannels (outputs);
    const bool on = ! bits[row];
    bits.setBit (row, on);
    if (startsPair (row))
        bits.setBit (row + 1, on);
    store().setRecordChannels (bits, outputs);
    changed();
}

// Joins the row with the one below, or splits the pair it starts. The last row and the second row
// of a pair are refused with a warning.
void OptionsRecording::RecordChannelSelector::toggleStereoPair (int row)
{
    if (! juce::isPositiveAndBelow (row, names.size()))
        return;

    auto refuse = []
    {
        warnWithDontShowAgain (stereoWarningKey, "KV Warning", "To create a stereo pair, click on the first of two consecutive MONO channels.");
    };

    if (row == names.size() - 1 || isSecondOfPair (row))
        return refuse();

    if (startsPair (row))
    {
        // Splitting removes only the pair bit; both channels keep their selection and can be
        // switched separately from then on.
        store().setRecordStereoPair (row, false, outputs);
        return changed();
    }

    // The row below already leads a pair of its own. Joining it here would take it out of that
    // pair and leave its partner behind.
    if (startsPair (row + 1))
        return refuse();

    store().setRecordStereoPair (row, true, outputs);
    auto bits = store().getRecordChannels (outputs);
    // The second channel takes over the first one's state, so a new pair starts out either wholly
    // selected or wholly deselected.
    bits.setBit (row + 1, bits[row]);
    store().setRecordChannels (bits, outputs);
    changed();
}

// The left zone toggles the channel and the right zone the pairing; a click on the name between
// them does nothing. At a row height of 22 the left zone is x below 34, which covers the switch
// drawn from 2 to 32.
void OptionsRecording::RecordChannelSelector::clickRow (int row, int x)
{
    const int h = getRowHeight();
    if (x < juce::roundToInt (h * 0.75 * 1.8 + 4))
        toggleChannel (row);
    else if (x >= getVisibleRowWidth() - badgeWidth - 4)
        toggleStereoPair (row);
}

void OptionsRecording::RecordChannelSelector::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    clickRow (row, juce::roundToInt (e.position.x));
}

void OptionsRecording::RecordChannelSelector::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    // A list box may ask for rows beyond the last one to fill its area; these are left blank.
    if (! juce::isPositiveAndBelow (row, names.size()))
        return;

    const float h = (float) height;
    const int switchH = juce::roundToInt (h * 0.75f);
    const int switchW = juce::roundToInt (h * 0.75f * 1.8f);
    const int switchX = 2, switchY = (height - switchH) / 2;
    const auto text = findColour (juce::ListBox::textColourId);
    // The left edge has to match the test in clickRow(), or clicks on the badge would miss it.
    const juce::Rectangle<float> badge ((float) (width - badgeWidth - 4), 3.0f, (float) badgeWidth, h - 6.0f);
    const bool second = isSecondOfPair (row);

    if (second)
    {
        // Brackets joining this row to the pair's first row above.
        g.setColour (text.withAlpha (0.6f));
        const float cx = (float) switchX + (float) switchW * 0.5f;
        g.drawLine (cx, 0.0f, cx, h * 0.5f, 1.5f);
        g.drawLine (cx, h * 0.5f, cx + 8.0f, h * 0.5f, 1.5f);
        const float bx = badge.getCentreX();
        g.drawLine (bx, 0.0f, bx, h * 0.5f, 1.5f);
        g.drawLine (bx - 8.0f, h * 0.5f, bx, h * 0.5f, 1.5f);
    }
    else
    {
        // A temporary switch that is never added to the list. It only carries state and size for
        // the look-and-feel, so a click is handled by clickRow() and not by the switch.
        KVToggleSwitch look ({});
        look.setButtonText ({});
        look.setBounds (0, 0, switchW, switchH);
        look.setToggleState (isChannelSelected (row), juce::dontSendNotification);
        if (store().getHippyMode())
            look.onColour = makeRandomColour (150, 240);
        // Restores the shifted origin at the end of this block, so the name below is drawn in row
        // coordinates again.
        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (switchX, switchY);
        getLookAndFeel().drawToggleButton (g, look, false, false);
    }

    g.setColour (text);
    g.setFont (h * 0.6f);
    const int nameX = switchX + switchW + 8;
    // The name ends 4 pixels before the badge, and its width never goes below 0 in a narrow list.
    g.drawText (names[row], nameX, 0, juce::jmax (0, (int) badge.getX() - nameX - 4), height, juce::Justification::centredLeft, true);

    // A second row gets neither switch nor badge, as its state follows the row above.
    if (! second)
    {
        g.setFont (h * 0.55f);
        if (startsPair (row))
        {
            g.setColour (juce::Colour (0xff4682b4));
            g.fillRoundedRectangle (badge, 3.0f);
            g.setColour (juce::Colours::white);
            g.drawText ("STEREO", badge, juce::Justification::centred, false);
        }
        else
        {
            g.setColour (text.withAlpha (0.7f));
            g.drawRect (badge, 1.0f);
            g.drawText ("MONO", badge, juce::Justification::centred, false);
        }
    }
}

void OptionsRecording::RecordChannelSelector::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ListBox::backgroundColourId));
    if (names.isEmpty())
    {
        g.setColour (juce::Colour (0xff808080));
        g.setFont (13.0f);
        g.drawText ("No channels", getLocalBounds().removeFromTop (getHeight() / 2), juce::Justification::centred, false);
    }
}

//==============================================================================
OptionsRecording::OptionsRecording (EngineContext& engineContext, bool optionsPage)
    : context (engineContext), isOptionsPage (optionsPage)
{
    // Without an open device, or with a rate of 0, the member keeps its initial value and the
    // estimate still has a rate to work with.
    if (context.getCurrentDevice() != nullptr && context.getSampleRate() > 0)
        sampleRate = context.getSampleRate();

    folderHeading.setTooltip ("Your recordings will be saved under this folder");
    channelsHeading.setTooltip ("Select the channels that you want to record");
    propertiesHeading.setTooltip ("Recording properties");
    OptionsPageLook::showHeadings (*this, { &folderHeading, &channelsHeading, &propertiesHeading });

    OptionsPageLook::styleCaption (folder, "Your recordings will be saved under this folder");
    OptionsPageLook::styleCaption (freeSpace, "Amount of free space at specified location");
    freeSpace.setColour (juce::Label::textColourId, juce::Colour (0xff808080));
    OptionsPageLook::styleCaption (inputsLabel);
    OptionsPageLook::styleCaption (outputsLabel);
    OptionsPageLook::styleCaption (bitDepthCaption, "Recording bit depth");
    OptionsPageLook::styleCaption (startModeCaption, "Set immediate or delayed recording");
    OptionsPageLook::styleCaption (startTimeCaption, "Time when recording should start");
    OptionsPageLook::styleCaption (colon);
    OptionsPageLook::styleCaption (spaceRequired);
    for (auto* l : { &folder, &freeSpace, &inputsLabel, &outputsLabel, &bitDepthCaption, &startModeCaption,
                     &startTimeCaption, &colon, &spaceRequired })
        addAndMakeVisible (*l);

    showFolder.setName ("btnShowFolder");
    showFolder.setTooltip ("Open the recordings folder");
    chooseFolder.setName ("btnRootRecordFolder");
    chooseFolder.setTooltip ("Select master folder for your recordings");
    clearInputs.setName ("btnClearAllInputs");
    clearInputs.setTooltip ("Deselect all input channels");
    selectInputs.setName ("btnSelectAllInputs");
    selectInputs.setTooltip ("Select all input channels");
    clearOutputs.setName ("btnClearAllOutputs");
    clearOutputs.setTooltip ("Deselect all output channels");
    selectOutputs.setName ("btnSelectAllOutputs");
    selectOutputs.setTooltip ("Select all output channels");
    for (auto* b : { &clearInputs, &clearOutputs })
        b->setConnectedEdges (juce::Button::ConnectedOnRight);
    for (auto* b : { &selectInputs, &selectOutputs })
        b->setConnectedEdges (juce::Button::ConnectedOnLeft);
    start.setName ("btnRecordNow");
    start.setTooltip ("Start recording");
    start.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff8f0303));
    OptionsPageLook::showButtons (*this, { &showFolder, &chooseFolder, &clearInputs, &selectInputs, &clearOutputs, &selectOutputs, &start }, this);

    // Both lists must exist before updateSpaceEstimate() and setSize() below, which use them
    // without a null test.
    inputs = std::make_unique<RecordChannelSelector> (context, false);
    outputs = std::make_unique<RecordChannelSelector> (context, true);
    addAndMakeVisible (*inputs);
    addAndMakeVisible (*outputs);

    recordMidi.toggle.addListener (this);
    addAndMakeVisible (recordMidi.toggle);
    addAndMakeVisible (recordMidi.label);

    for (auto* box : { &bitDepth, &startMode })
    {
        box->setTextWhenNoChoicesAvailable ("(no choices)");
        box->addListener (this);
        addAndMakeVisible (*box);
    }

    hours.setRange (0.0, 23.0, "-1234567890.:");
    hours.setTooltip ("Hours");
    minutes.setRange (0.0, 59.0, "-1234567890.:");
    minutes.setTooltip ("Minutes");
    addAndMakeVisible (hours);
    addAndMakeVisible (minutes);

    folder.setText (store().getRecordFolder(), juce::dontSendNotification);
    // addAndMakeVisible() has just shown the time fields, so hiding them has to come afterwards.
    // The same holds for the controls hidden on the options page below.
    setStartTimeVisible (false);
    recordMidi.toggle.setToggleState (store().getRecordMIDI(), juce::dontSendNotification);

    if (isOptionsPage)
    {
        for (juce::Component* c : { (juce::Component*) &startModeCaption, (juce::Component*) &startMode,
                                    (juce::Component*) &spaceRequired, (juce::Component*) &start })
            c->setVisible (false);
    }
    else
    {
        // runDialog() addresses these entries by position, 0 for immediate and 1 for delayed, so
        // their order matters as well as their ids.
        startMode.addItem ("Start immediately", startNowId);
        startMode.addItem ("Delayed start", delayedStartId);
        startMode.setSelectedId (startNowId, juce::dontSendNotification);
    }

    // The depth itself is the item id, so the "24bit" entry has id 24 and comboBoxChanged() can
    // store the selected id unchanged.
    for (int depth : juce::WavAudioFormat().getPossibleBitDepths())
        bitDepth.addItem (juce::String (depth) + "bit", depth);
    bitDepth.setSelectedId (store().getRecordBitDepth(), juce::dontSendNotification);

    // Reads the MIDI toggle and the channel lists, so it follows the lines that load them.
    updateSpaceEstimate();
    linkLabelToToggle (recordMidi.toggle, recordMidi.label);
    setSize (OptionsPageLook::pageWidth, OptionsPageLook::pageHeight);
}

OptionsRecording::~OptionsRecording() = default;

// On the options page the time fields stay hidden whatever is asked for.
void OptionsRecording::setStartTimeVisible (bool visible)
{
    for (juce::Component* c : { (juce::Component*) &startTimeCaption, (juce::Component*) &hours,
                                (juce::Component*) &colon, (juce::Component*) &minutes })
        c->setVisible (visible && ! isOptionsPage);
}

void OptionsRecording::showTwoDigits (KVTouchKeypad::IntLabelWithDialpad& field, int value)
{
    // Pads with a zero on the left, so 7 is shown as "07".
    field.setText (juce::String (value).paddedLeft ('0', 2), juce::dontSendNotification);
}

// Moves to the next quarter strictly after the given minute: 10:07 gives 10:15, and 10:15 gives
// 10:30. 23:50 first gives minute 60, which becomes 0:00 as the hour wraps round at 24.
void OptionsRecording::nextQuarterHour (int& hour, int& minute)
{
    minute = 15 * ((minute + 15) / 15);
    if (minute == 60)
    {
        minute = 0;
        hour = (hour + 1) % 24;
    }
}

juce::String OptionsRecording::estimateText (int depth, double rate, int channels, bool midi, juce::int64 freeGB, bool& tooLittle)
{
    tooLittle = false;
    juce::String text ("Space required: ");

    // Without audio channels there is no rate to work out, and tooLittle stays false however full
    // the disk is.
    if (channels <= 0)
        return text + (midi ? "MIDI only" : "0 MB (no channels selected)");

    const int bytes = usableRecordBitDepth (depth) / 8;
    // Decimal megabytes. For example, 3 bytes at 48000 Hz on 2 channels make 17.28 MB a minute,
    // shown as "17.3 MB/min". An hour takes 1036.8 MB, which is above 1000 and so shown as "1
    // GB/hr".
    const double perMinute = (double) bytes * rate * channels * 60.0 / 1000.0 / 1000.0;
    const double perHour = perMinute * 60.0;

    text << (perMinute > 1000.0 ? oneDecimal (perMinute / 1000.0) + " GB/min" : oneDecimal (perMinute) + " MB/min") << ", "
         << (perHour > 1000.0 ? oneDecimal (perHour / 1000.0) + " GB/hr" : oneDecimal (perHour) + " MB/hr");

    // Compares the unrounded need of one hour with whole free gigabytes: 1.0368 GB against 1 GB
    // free sets the warning.
    if (perHour / 1000.0 > (double) freeGB)
    {
        tooLittle = true;
        text << " (Less than 1Hr of space available!)";
    }
    return text;
}

void OptionsRecording::updateSpaceEstimate()
{
    const juce::File root (store().getRecordFolder());
    // Integer division drops the fraction, so 1.9 GB free counts as 1 and the warning comes early
    // rather than late.
    const auto freeGB = root.getBytesFreeOnVolume() / 1000000000;
    freeSpace.setText (juce::String (freeGB) + " GB available.", juce::dontSendNotification);

    const int channels = inputs->countSelected() + outputs->countSelected();
    const bool midi = recordMidi.toggle.getToggleState();
    // MIDI alone is enough to record. runDialog() also relies on this state when it is answered
    // without a screen.
    start.setEnabled (channels > 0 || midi);

    bool tooLittle = false;
    spaceRequired.setText (estimateText (store().getRecordBitDepth(), sampleRate, channels, midi, freeGB, tooLittle),
                           juce::dontSendNotification);
    // The normal colour is set again explicitly, because a red from an earlier estimate would
    // otherwise remain.
    spaceRequired.setColour (juce::Label::textColourId, tooLittle ? juce::Colour (0xffff0000).brighter (0.4f)
                                                                  : getLookAndFeel().findColour (juce::Label::textColourId));
}

void OptionsRecording::buttonClicked (juce::Button* b)
{
    if (b == &showFolder)
    {
        const juce::File root (store().getRecordFolder());
        // Nothing is opened when the stored folder doesn't exist.
        if (root.isDirectory())
            root.revealToUser();
    }
    else if (b == &chooseFolder)
    {
        const FileChooserService::Request request { FileChooserService::Mode::openFolder, "Please select the root folder for your recordings...",
                                                    juce::File (store().getRecordFolder()), "*", true, false };
        const auto chosen = FileChooserService::choose (request);
        // An empty result or a path that isn't a directory leaves the stored folder and the label
        // unchanged.
        if (chosen != juce::File() && chosen.isDirectory())
        {
            folder.setText (chosen.getFullPathName(), juce::dontSendNotification);
            store().setRecordFolder (chosen.getFullPathName());
            // The new folder may lie on another volume, so the free space has to be read again.
            updateSpaceEstimate();
        }
    }
    else if (b == &clearInputs || b == &selectInputs)
        inputs->setAllChannels (b == &selectInputs);
    else if (b == &clearOutputs || b == &selectOutputs)
        outputs->setAllChannels (b == &selectOutputs);
    else if (b == &recordMidi.toggle)
    {
        store().getPropertiesFile()->setValue (OptionKeys::recordMIDI, recordMidi.toggle.getToggleState());
        store().saveSettingsIfNeeded();
        updateSpaceEstimate();
    }
    else if (b == &start)
    {
        // The selected start mode becomes the result that runDialog() receives. Outside a dialog
        // window there is nothing to close and the click has no effect.
        if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
            dialog->exitModalState (startMode.getSelectedId());
    }
}

void OptionsRecording::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &bitDepth)
    {
        // The estimate takes the depth from the store and not from the box, so the value is
        // written before the update.
        store().getPropertiesFile()->setValue (OptionKeys::recordBitDepth, bitDepth.getSelectedId());
        store().saveSettingsIfNeeded();
        updateSpaceEstimate();
    }
    else if (box == &startMode)
    {
        const bool delayed = startMode.getSelectedId() != startNowId;
        setStartTimeVisible (delayed);
        // Every change to the delayed mode proposes the next quarter hour from the current time
        // and replaces a time entered before.
        if (delayed)
        {
            const auto now = juce::Time::getCurrentTime();
            int h = now.getHours(), m = now.getMinutes();
            nextQuarterHour (h, m);
            showTwoDigits (hours, h);
            showTwoDigits (minutes, m);
        }
    }
}

void OptionsRecording::paint (juce::Graphics& g)
{
    // Drawn by the page so that each bar lies beneath its heading label.
    OptionsPageLook::drawHeading (g, folderHeading, 140, getWidth());
    OptionsPageLook::drawHeading (g, channelsHeading, 146, getWidth());
    OptionsPageLook::drawHeading (g, propertiesHeading, 96, getWidth());
}

void OptionsRecording::resized()
{
    const int w = getWidth();
    folderHeading.setBounds (16, 10, 160, 24);
    chooseFolder.setBounds (24, 44, 32, 24);
    showFolder.setBounds (60, 44, 56, 24);
    folder.setBounds (124, 44, w - 124 - 8, 24);
    freeSpace.setBounds (124, 68, 300, 20);

    channelsHeading.setBounds (16, 100, 160, 24);
    // Splits the width into two columns with 16 pixels between them. At 680 each half is 308: the
    // inputs span 24 to 332 and the outputs start at 348.
    const int half = (w - 48 - 16) / 2;
    const int outX = 24 + half + 16;
    inputsLabel.setBounds (24, 134, 80, 24);
    // The two buttons touch at 24 + half - 80, which suits the joined edges set in the
    // constructor.
    clearInputs.setBounds (24 + half - 160, 134, 80, 24);
    selectInputs.setBounds (24 + half - 80, 134, 80, 24);
    outputsLabel.setBounds (outX, 134, 80, 24);
    clearOutputs.setBounds (w - 24 - 160, 134, 80, 24);
    selectOutputs.setBounds (w - 24 - 80, 134, 80, 24);
    inputs->setBounds (24, 164, half, 260);
    outputs->setBounds (outX, 164, w - outX - 8, 260);
    OptionsPageLook::placeSwitchLine (recordMidi.toggle, recordMidi.label, 24, 434, 300);

    propertiesHeading.setBounds (16, 470, 160, 24);
    bitDepthCaption.setBounds (24, 504, 80, 24);
    bitDepth.setBounds (108, 504, 90, 24);
    startModeCaption.setBounds (220, 504, 130, 24);
    startMode.setBounds (352, 504, 150, 24);
    startTimeCaption.setBounds (220, 536, 80, 24);
    hours.setBounds (304, 536, 36, 24);
    colon.setBounds (340, 536, 12, 24);
    minutes.setBounds (352, 536, 36, 24);
    spaceRequired.setBounds (24, 570, w - 24 - 110, 24);
    start.setBounds (w - 100, 570, 84, 28);
}

//==============================================================================
int OptionsRecording::runDialog (EngineContext& context, juce::Component* anchor, int& hour, int& minute)
{
    // Built in both cases, as the answer without a screen also takes its texts and the state of
    // "Start" from the page.
    OptionsRecording page (context, false);

    // Without a screen (a test handler, KV_DIALOG_ANSWER) the page is answered in its
    // own form: the start mode, the start time and "Start" (closing it starts nothing).
    {
        auto now = juce::Time::getCurrentTime();
        int h = now.getHours(), m = now.getMinutes();
        // The same proposal that the page makes when the delayed mode is chosen.
        nextQuarterHour (h, m);

        using Field = DialogService::Field;
        DialogService::Request request { DialogService::Icon::none, "Recording Options", page.spaceRequired.getText(), { "Start" } };

        Field mode;
        mode.kind = Field::Kind::comboBox;
        mode.label = page.startModeCaption.getText();
        mode.items = { page.startMode.getItemText (0), page.startMode.getItemText (1) };
        mode.text = page.startMode.getText();
        request.fields.push_back (mode);
        request.fields.push_back (Field::makeText (page.startTimeCaption.getText() + " " + page.hours.getTooltip(),
                                                   juce::String (h).paddedLeft ('0', 2), 2, "0123456789"));
        request.fields.push_back (Field::makeText (page.startTimeCaption.getText() + " " + page.minutes.getTooltip(),
                                                   juce::String (m).paddedLeft ('0', 2), 2, "0123456789"));

        if (const auto answer = DialogService::answerWithoutScreen (request))
        {
            // "Start" does nothing while the page keeps it disabled (nothing to record).
            if (*answer != 0 || ! page.start.isEnabled())
                return 0;

            // The mode is recognised by its item text, so any other text counts as an immediate
            // start. The caller's hour and minute are then left untouched.
            if (request.fields[0].text != page.startMode.getItemText (1))
                return startNowId;

            // Out-of-range answers are limited rather than refused: hour 30 becomes 23 and minute
            // 75 becomes 59. Text without a number gives 0.
            hour = juce::jlimit (0, 23, request.fields[1].text.getIntValue());
            minute = juce::jlimit (0, 59, request.fields[2].text.getIntValue());
            return delayedStartId;
        }
    }

    // The page lives on this function's stack, so its time fields can still be read after the
    // modal loop has ended.
    const int result = KVModalDialogWindow::runModally (page, "Recording Options", anchor, 0);
    if (result == delayedStartId)
    {
        hour = getLabelIntValue (&page.hours);
        minute = getLabelIntValue (&page.minutes);
    }
    // Any other result, such as that of a closed window, is reported as 0, so callers see only 0
    // or one of the two start modes.
    return result == startNowId || result == delayedStartId ? result : 0;
}
