/*
 * Builds and lays out the audio device controls: device boxes, channel lists, sample rate, buffer
 * size and the device's own buttons. The device manager's change message leads to
 * updateAllControls, which creates, refills or removes controls to suit the current device and
 * then fits the panel's height. What the user picks goes into the pending set-up that the panel
 * and its channel lists share; a new device is applied through the OptionsAudio page at once,
 * other edits just mark the page as changed. Outside such a page nothing is laid out and box
 * changes are ignored.
 */
#include "options/AudioDeviceSettingsPanel.h"

#include "base/AppProperties.h"
#include "options/OptionsAudio.h"
#include "options/OptionsPageLook.h"
#include "ui/ColourHelpers.h"
#include "ui/KVColoredCheckbox.h"

namespace
{
constexpr int itemHeight = 24;

juce::Colour headingColour()
{
    if (auto* store = AppProperties::getInstanceIfCreated(); store != nullptr && store->getHippyMode())
        return makeRandomColour (150, 240);
    return OptionsPageLook::steelBlue;
}

const char* const channelTooltip = "Click a channel to enable or disable it.\nShift-click to enable or disable all channels";
} // namespace

//==============================================================================
AudioDeviceSettingsPanel::AudioDeviceSettingsPanel (juce::AudioIODeviceType& t, const SetupDetails& details)
    : type (t), setup (details)
{
    propertiesHeading = makeHeading ("Audio Properties");
    // JUCE wants a device type scanned before its names are read, which fillDeviceList does later.
    // No device control is made here: those come with the first updateAllControls.
    type.scanForDevices();
    setup.manager->addChangeListener (this);
}

AudioDeviceSettingsPanel::~AudioDeviceSettingsPanel()
{
    setup.manager->removeChangeListener (this);
}

std::unique_ptr<juce::Label> AudioDeviceSettingsPanel::makeHeading (const juce::String& text)
{
    auto heading = std::make_unique<juce::Label> (text, text);
    OptionsPageLook::styleHeading (*heading);
    addAndMakeVisible (*heading);
    return heading;
}

juce::Label* AudioDeviceSettingsPanel::attachLabel (std::unique_ptr<juce::Label>& label, juce::ComboBox& box, const juce::String& text)
{
    label = std::make_unique<juce::Label> (juce::String(), text);
    label->setFont (OptionsPageLook::captionFont());
    label->setJustificationType (juce::Justification::centredRight);
    // Attaching puts the label into the box's parent and keeps it at the box's left, so callers
    // neither add it nor give it bounds.
    label->attachToComponent (&box, true);
    return label.get();
}

OptionsAudio* AudioDeviceSettingsPanel::findPage() const
{
    return findParentComponentOfClass<OptionsAudio>();
}

juce::String AudioDeviceSettingsPanel::bufferSizeText (int size, double sampleRate)
{
    // A rate of 0 would divide by zero below, so 48000 stands in for it. 256 samples at 48000 Hz
    // take 256 * 1000 / 48000 = 5.33 ms, shown as "256 samples (5.3 ms)".
    const double rate = sampleRate > 0 ? sampleRate : 48000.0;
    return juce::String (size) + " samples (" + juce::String (size * 1000.0 / rate, 1) + " ms)";
}

//==============================================================================
void AudioDeviceSettingsPanel::fillDeviceList (juce::ComboBox& box, bool inputs)
{
    box.clear (juce::dontSendNotification);

    const auto names = type.getDeviceNames (inputs);
    // An item's id is the device's index plus one, since a combo box reserves id 0 for no
    // selection. Empty names are skipped without renumbering: A, an empty name and B give the ids
    // 1 and 3, so B's index plus one still finds it.
    for (int i = 0; i < names.size(); ++i)
        if (names[i].isNotEmpty())
            box.addItem (names[i], i + 1);

    // Id -1 stands for no device; comboBoxChanged turns a negative id into an empty device name.
    // updateAllControls selects the current device afterwards.
    box.addItem ("<< none >>", -1);
    box.setSelectedId (-1, juce::dontSendNotification);
}

void AudioDeviceSettingsPanel::updateOutputsComboBox()
{
    // A type without separate inputs and outputs has this as its one device box, so it is needed
    // there even when no output channels are wanted.
    if (setup.maxNumOutputChannels > 0 || ! type.hasSeparateInputsAndOutputs())
    {
        if (outputDeviceDropDown == nullptr)
        {
            outputHeading = makeHeading (type.hasSeparateInputsAndOutputs() ? "Audio Out" : "Channel Selection");
            outputDeviceDropDown = std::make_unique<juce::ComboBox>();
            outputDeviceDropDown->setColour (juce::ComboBox::backgroundColourId, juce::Colour (0));
            outputDeviceDropDown->addListener (this);
            addAndMakeVisible (*outputDeviceDropDown);
            attachLabel (outputDeviceLabel, *outputDeviceDropDown,
                         type.hasSeparateInputsAndOutputs() ? "Output Device:" : "Device:");
        }

        fillDeviceList (*outputDeviceDropDown, false);
    }
}

void AudioDeviceSettingsPanel::updateInputsComboBox()
{
    if (setup.maxNumInputChannels > 0 && type.hasSeparateInputsAndOutputs())
    {
        if (inputDeviceDropDown == nullptr)
        {
            inputHeading = makeHeading ("Audio In");
            inputDeviceDropDown = std::make_unique<juce::ComboBox>();
            inputDeviceDropDown->setColour (juce::ComboBox::backgroundColourId, juce::Colour (0));
            inputDeviceDropDown->addListener (this);
            addAndMakeVisible (*inputDeviceDropDown);
            attachLabel (inputDeviceLabel, *inputDeviceDropDown, "Input Device:");
        }

        fillDeviceList (*inputDeviceDropDown, true);
    }
}

juce::ComboBox& AudioDeviceSettingsPanel::emptySettingList (std::unique_ptr<juce::ComboBox>& box, std::unique_ptr<juce::Label>& label,
                                                            const juce::String& text)
{
    if (box == nullptr)
    {
        box = std::make_unique<juce::ComboBox>();
        addAndMakeVisible (*box);
        attachLabel (label, *box, text);
    }
    else
    {
        box->clear();
        box->removeListener (this);
    }

    return *box;
}

void AudioDeviceSettingsPanel::updateSampleRateComboBox (juce::AudioIODevice* device)
{
    emptySettingList (sampleRateDropDown, sampleRateLabel, "Sample rate:");

    for (auto rate : device->getAvailableSampleRates())
    {
        // The rounded rate is also the item's id, which comboBoxChanged stores as the pending
        // rate. The current rate is rounded the same way below, so that its id matches.
        const int rounded = juce::roundToInt (rate);
        sampleRateDropDown->addItem (juce::String (rounded) + " Hz", rounded);
    }

    sampleRateDropDown->setSelectedId (juce::roundToInt (device->getCurrentSampleRate()), juce::dontSendNotification);
    sampleRateDropDown->addListener (this);
}

void AudioDeviceSettingsPanel::updateBufferSizeComboBox (juce::AudioIODevice* device)
{
    emptySettingList (bufferSizeDropDown, bufferSizeLabel, "Audio buffer size:");

    const double rate = device->getCurrentSampleRate();
    // The size itself is the item's id, read back by comboBoxChanged. The milliseconds follow the
    // device's current rate, not a pending one.
    for (auto size : device->getAvailableBufferSizes())
        bufferSizeDropDown->addItem (bufferSizeText (size, rate), size);

    bufferSizeDropDown->setSelectedId (device->getCurrentBufferSizeSamples(), juce::dontSendNotification);
    bufferSizeDropDown->addListener (this);
}

void AudioDeviceSettingsPanel::updateAllControls()
{
    updateOutputsComboBox();
    updateInputsComboBox();

    auto* device = setup.manager->getCurrentAudioDevice();

    if (outputDeviceDropDown != nullptr)
        outputDeviceDropDown->setSelectedId (type.getIndexOfDevice (device, false) + 1, juce::dontSendNotification);
    if (inputDeviceDropDown != nullptr)
        inputDeviceDropDown->setSelectedId (type.getIndexOfDevice (device, true) + 1, juce::dontSendNotification);

    showUIButton.reset();
    const bool hasPanel = device != nullptr && device->hasControlPanel();

    if (hasPanel)
    {
        showUIButton = std::make_unique<juce::TextButton> ("Control panel", "Open the device's own control panel");
        showUIButton->addListener (this);
        addAndMakeVisible (*showUIButton);

        if (resetDeviceButton == nullptr)
        {
            resetDeviceButton = std::make_unique<juce::TextButton> ("Reset device",
                "Reset the audio interface - sometimes needed after changing a device's properties in its custom control panel");
            resetDeviceButton->addListener (this);
            addAndMakeVisible (*resetDeviceButton);
        }
    }
    else
    {
        resetDeviceButton.reset();
    }

    if (device != nullptr)
    {
        // Makes a channel list with its caption, refreshes the one already there, or removes both
        // when not wanted. A list is wanted only where there is a choice: with a minimum of 2
        // outputs and a device that has 2, 2 < 2 is false and no list is shown.
        auto makeList = [&] (std::unique_ptr<ChannelSelectorListBox>& list, std::unique_ptr<juce::Label>& label,
                             bool wanted, ChannelSelectorListBox::BoxType kind, const char* noItems, const char* caption)
        {
            if (wanted)
            {
                if (list == nullptr)
                {
                    list = std::make_unique<ChannelSelectorListBox> (setup, kind, noItems);
                    addAndMakeVisible (*list);
                    label = std::make_unique<juce::Label> (juce::String(), caption);
                    label->setFont (OptionsPageLook::captionFont());
                    label->setJustificationType (juce::Justification::topRight);
                    label->setTooltip (channelTooltip);
                    label->attachToComponent (list.get(), true);
                }
                list->refresh();
            }
            else
            {
                label.reset();
                list.reset();
            }
        };

        makeList (outputChanList, outputChanLabel,
                  setup.maxNumOutputChannels > 0 && setup.minNumOutputChannels < device->getOutputChannelNames().size(),
                  ChannelSelectorListBox::audioOutputType, "(no audio output channels found)", "Active output channels:");
        makeList (inputChanList, inputChanLabel,
                  setup.maxNumInputChannels > 0 && setup.minNumInputChannels < device->getInputChannelNames().size(),
                  ChannelSelectorListBox::audioInputType, "(no audio input channels found)", "Active input channels:");

        updateSampleRateComboBox (device);
        updateBufferSizeComboBox (device);
    }
    else
    {
        // With no current device there are no rates or sizes to list. placeRow skips null boxes,
        // so no gap is left.
        sampleRateLabel.reset();
        bufferSizeLabel.reset();
        sampleRateDropDown.reset();
        bufferSizeDropDown.reset();

        if (outputDeviceDropDown != nullptr)
            outputDeviceDropDown->setSelectedId (-1, juce::dontSendNotification);
        if (inputDeviceDropDown != nullptr)
            inputDeviceDropDown->setSelectedId (-1, juce::dontSendNotification);
    }

    sendLookAndFeelChange();
    resized();

    int bottom = 0;
    for (auto* child : getChildren())
        if (child->isVisible())
            bottom = juce::jmax (bottom, child->getBottom());
    // The new height makes resized run once more, with the same result, because the layout depends
    // on the panel's width and not on its height.
    setSize (getWidth(), bottom + 4);
}

void AudioDeviceSettingsPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateAllControls();
}

//==============================================================================
void AudioDeviceSettingsPanel::comboBoxChanged (juce::ComboBox* box)
{
    auto* page = findPage();
    if (page == nullptr || box == nullptr)
        return;

    auto& pending = *setup.pending;

    if (box == outputDeviceDropDown.get() || box == inputDeviceDropDown.get())
    {
        // Both names are taken from the boxes whichever one changed, so the pending pair matches
        // what is shown.
        if (outputDeviceDropDown != nullptr)
            pending.outputDeviceName = outputDeviceDropDown->getSelectedId() < 0 ? juce::String() : outputDeviceDropDown->getText();
        if (inputDeviceDropDown != nullptr)
            pending.inputDeviceName = inputDeviceDropDown->getSelectedId() < 0 ? juce::String() : inputDeviceDropDown->getText();
        if (! type.hasSeparateInputsAndOutputs())
            pending.inputDeviceName = pending.outputDeviceName;

        // The channel bits were chosen for the previous device. With this flag set JUCE ignores
        // them and uses the new device's default channels.
        if (box == inputDeviceDropDown.get())
            pending.useDefaultInputChannels = true;
        else
            pending.useDefaultOutputChannels = true;

        page->applyPendingSetup();
        page->markChanged();
    }
    else if (box == sampleRateDropDown.get())
    {
        if (box->getSelectedId() > 0)
            pending.sampleRate = box->getSelectedId();
        page->markChanged();
    }
    else if (box == bufferSizeDropDown.get())
    {
        if (box->getSelectedId() > 0)
            pending.bufferSize = box->getSelectedId();
        page->markChanged();
    }
}

void AudioDeviceSettingsPanel::buttonClicked (juce::Button* button)
{
    auto* device = setup.manager->getCurrentAudioDevice();

    if (button == showUIButton.get() && device != nullptr)
    {
        // An empty modal component keeps the application's other windows from taking input while
        // the device's control panel is open. It is a local variable, so the modal state ends with
        // this block.
        juce::Component modalWindow;
        modalWindow.setOpaque (true);
        modalWindow.addToDesktop (0);
        modalWindow.enterModalState();

        if (device->showControlPanel())
        {
            setup.manager->closeAudioDevice();
            setup.manager->restartLastAudioDevice();
            if (auto* top = getTopLevelComponent())
                top->toFront (true);
        }
    }
    else if (button == resetDeviceButton.get())
    {
        // The close has to come first: restartLastAudioDevice does nothing while the manager has a
        // device. The manager keeps the last set-up through the close and opens the device from
        // it.
        setup.manager->closeAudioDevice();
        setup.manager->restartLastAudioDevice();
        if (auto* page = findPage())
            page->markChanged();
    }
}

//==============================================================================
void AudioDeviceSettingsPanel::resized()
{
    if (findPage() == nullptr)
        return;

    const int h = itemHeight;
    const int space = h / 4;
    // The left 42 percent holds the captions attached to the controls. At a panel width of 500 the
    // controls start at 210 and are 275 wide, which leaves 15 free at the right.
    const int left = juce::roundToInt (getWidth() * 0.42);
    const int width = juce::roundToInt (getWidth() * 0.55);
    const int band = 42;
    // Serves as a cursor: its y is where the next item goes, and the place functions below move it
    // down. A null control takes no room.
    juce::Rectangle<int> r (left, 0, width, 0);

    auto placeHeading = [&] (juce::Label* heading, int headingWidth = 120)
    {
        if (heading != nullptr)
        {
            heading->setBounds (8, r.getY() + band - h - 6, headingWidth, h);
            r.setY (r.getY() + band);
        }
    };
    auto placeRow = [&] (juce::Component* c)
    {
        if (c != nullptr)
        {
            c->setBounds (r.getX(), r.getY(), width, h);
            r.setY (r.getY() + h + space);
        }
    };
    auto placeList = [&] (ChannelSelectorListBox* list)
    {
        if (list != nullptr)
        {
            const int listHeight = list->getBestHeight (juce::jmax (2 * h, 132));
            list->setBounds (r.getX(), r.getY(), width, listHeight);
            r.setY (r.getY() + listHeight + space);
        }
    };

    if (type.hasSeparateInputsAndOutputs())
    {
        if (inputDeviceDropDown != nullptr)
        {
            placeHeading (inputHeading.get());
            placeRow (inputDeviceDropDown.get());
            placeList (inputChanList.get());
        }
        placeHeading (outputHeading.get());
        placeRow (outputDeviceDropDown.get());
        placeList (outputChanList.get());
    }
    else
    {
        // Here the device box comes first and the heading after it, since that heading reads
        // "Channel Selection" and introduces the two lists.
        r.setY (space);
        placeRow (outputDeviceDropDown.get());
        placeHeading (outputHeading.get(), 148);
        placeList (inputChanList.get());
        placeList (outputChanList.get());
    }

    placeHeading (propertiesHeading.get(), 140);
    placeRow (sampleRateDropDown.get());
    placeRow (bufferSizeDropDown.get());

    int x = r.getX();
    for (auto* b : { showUIButton.get(), resetDeviceButton.get() })
    {
        if (b != nullptr)
        {
            b->changeWidthToFitText (h);
            b->setTopLeftPosition (x, r.getY());
            x = b->getRight() + 8;
        }
    }
}

void AudioDeviceSettingsPanel::paint (juce::Graphics& g)
{
    // The panel paints this beneath the heading labels, which are its children. The colour is
    // asked for twice, so in hippy mode the line and the bar are coloured independently.
    auto drawHeading = [&] (juce::Label* heading, int barWidth)
    {
        if (heading == nullptr)
            return;
        const auto b = heading->getBounds();
        g.setColour (headingColour());
        g.fillRect (0, b.getBottom() - 1, getWidth(), 1);
        g.setColour (headingColour());
        g.fillRoundedRectangle ((float) b.getX() - 4.0f, (float) b.getCentreY() - 10.0f, (float) barWidth, 20.0f, 2.0f);
    };

    drawHeading (inputHeading.get(), 80);
    drawHeading (outputHeading.get(), inputHeading != nullptr ? 90 : 136);
    drawHeading (propertiesHeading.get(), 132);
}

//==============================================================================
using ChannelList = AudioDeviceSettingsPanel::ChannelSelectorListBox;

ChannelList::ChannelSelectorListBox (const SetupDetails& details, BoxType t, const juce::String& noItemsText)
    : juce::ListBox ({}, nullptr), setup (details), type (t), noItemsMessage (noItemsText)
{
    // The list is its own model and getNumRows reads items, so the names are fetched before the
    // model is set.
    refresh();
    setModel (this);
    setOutlineThickness (1);
    setRowHeight (22);
}

ChannelList::~ChannelSelectorListBox() = default;

void ChannelList::refresh()
{
    items.clear();

    // The names come from the manager's current device, but the ticks come from the pending
    // set-up, so a choice not yet applied shows at once. Without a device the list is empty and
    // paint shows the message.
    if (auto* device = setup.manager->getCurrentAudioDevice())
        items = type == audioInputType ? device->getInputChannelNames() : device->getOutputChannelNames();

    updateContent();
    repaint();
}

int ChannelList::getNumRows()   { return items.size(); }

int ChannelList::getBestHeight (int maxHeight)
{
    // At a maxHeight of 132 and rows of 22, 8 channels give 6 rows and a height of 6 * 22 + 2 =
    // 134: the outline comes on top of the maximum. An empty list still gets 2 rows, 46 high.
    const int rows = juce::jlimit (2, juce::jmax (2, maxHeight / getRowHeight()), getNumRows());
    return rows * getRowHeight() + getOutlineThickness() * 2;
}

juce::BigInteger& ChannelList::bits() const
{
    return type == audioInputType ? setup.pending->inputChannels : setup.pending->outputChannels;
}

bool& ChannelList::useDefault() const
{
    return type == audioInputType ? setup.pending->useDefaultInputChannels : setup.pending->useDefaultOutputChannels;
}

bool ChannelList::isChannelActive (int row) const   { return bits()[row]; }

void ChannelList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // JUCE may ask for rows beyond the end of the list, so the number is checked before items is
    // read.
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    if (selected)
        g.fillAll (findColour (juce::TextEditor::highlightColourId).withMultipliedAlpha (0.3f));

    const bool active = isChannelActive (row);
    // The tick box ends where the text starts. In a row 22 high the box is 16.5 wide and runs from
    // 10.5 to 27, the same limit that listBoxItemClicked tests (22 + 5).
    const int x = height;
    const float box = (float) height * 0.75f;

    // Not added to a parent: it just carries the tick colour to the look-and-feel's drawing call.
    KVColoredCheckbox tick;
    if (auto* store = AppProperties::getInstanceIfCreated(); store != nullptr && store->getHippyMode())
        tick.tickColour = makeRandomColour (150, 240);
    getLookAndFeel().drawTickBox (g, tick, (float) x + 5.0f - box, ((float) height - box) * 0.5f, box, box, active, true, true, false);

    g.setFont ((float) height * 0.6f);
    g.setColour (findColour (juce::ListBox::textColourId, true).withMultipliedAlpha (active ? 1.0f : 0.6f));
    g.drawText (items[row], x + 5, 0, width - x - 7, height, juce::Justification::centredLeft, true);
}

void ChannelList::paint (juce::Graphics& g)
{
    juce::ListBox::paint (g);

    if (items.isEmpty())
    {
        g.setColour (juce::Colour (0xff808080));
        g.setFont (13.0f);
        g.drawText (noItemsMessage, 0, 0, getWidth(), getHeight() / 2, juce::Justification::centred, true);
    }
}

void ChannelList::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    selectRow (row);

    // A single click further right, on the channel's name, selects the row without changing the
    // channel.
    if (e.x < getRowHeight() + 5)
        clickTickBox (row, e.mods.isShiftDown());
}

void ChannelList::clickTickBox (int row, bool shiftDown)
{
    if (! shiftDown)
    {
        flipEnablement (row);
        return;
    }

    // Read once before the loop, because the loop changes the clicked row's bit too and a later
    // look would reverse the direction midway. Shift-clicking an active channel turns the whole
    // list off, an inactive one turns it on.
    const bool turnOff = isChannelActive (row);
    for (int i = 0; i < items.size(); ++i)
        bits().setBit (i, ! turnOff);

    // A Shift-click is an explicit choice of channels as much as a single click is.
    useDefault() = false;
    edited();
}

void ChannelList::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)   { flipEnablement (row); }
void ChannelList::returnKeyPressed (int row)                                    { flipEnablement (row); }

void ChannelList::flipEnablement (int row)
{
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    // While this flag is set JUCE uses the device's default channels and ignores the bits, so the
    // edit would have no effect.
    useDefault() = false;
    if (type == audioInputType)
        flipBit (bits(), row, setup.minNumInputChannels, setup.maxNumInputChannels);
    else
        flipBit (bits(), row, setup.minNumOutputChannels, setup.maxNumOutputChannels);
    edited();
}

void ChannelList::edited()
{
    if (auto* page = findParentComponentOfClass<OptionsAudio>())
        page->markChanged();
    repaint();
}

void ChannelList::flipBit (juce::BigInteger& chans, int index, int minNumber, int maxNumber)
{
    const int numActive = chans.countNumberOfSetBits();

    if (chans[index])
    {
        // With a minimum of 1, a click on the last active channel leaves it on.
        if (numActive > minNumber)
            chans.setBit (index, false);
    }
    else
    {
        if (numActive >= maxNumber)
        {
            // Makes room by dropping one active channel. With a maximum of 2 and channels 0 and 1
            // active, choosing 3 drops 0 and leaves 1 and 3; with 2 and 3 active, choosing 0 drops
            // the highest and leaves 0 and 2.
            const int firstActive = chans.findNextSetBit (0);
            chans.setBit (index > firstActive ? firstActive : chans.getHighestBit(), false);
        }
        chans.setBit (index, true);
    }
}
