#include "options/OptionsMIDIMappings.h"

#include "base/AppProperties.h"
#include "base/KorvaneNotificationSystem.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "base/OptionReads.h"
#include "base/RuntimeFlags.h"
#include "engine/EngineContext.h"
#include "midicontrol/MIDIControlListener.h"
#include "mididevice/KVAudioDeviceManager.h"

namespace
{
juce::PropertiesFile& file()   { return *getAppProperties().getPropertiesFile(); }

void storeAndSave (const char* key, const juce::var& value)
{
    file().setValue (key, value);
    getAppProperties().saveSettingsIfNeeded();
}

const char* const numberCharacters = "-1234567890.:";
} // namespace

OptionsMIDIMappings::OptionsMIDIMappings (EngineContext& engineContext)
    : context (engineContext),
      devices (dynamic_cast<KVAudioDeviceManager*> (&engineContext.getDeviceManager()))
{
    OptionsPageLook::showHeadings (*this, { &assignmentsHeading, &programHeading });

    assignments = std::make_unique<GlobalActionAssignments> (MIDIControlListener::find (context),
                                                             0, 10, "lbGlobalMidi",
                                                             [] (int) { return juce::String ("(not assigned yet)"); });
    addAndMakeVisible (*assignments);

    for (auto* row : switchRows())
        row->show (*this, this);

    deviceMode.addItem ("Accept Program Change Messages from any Device", 1);
    deviceMode.addItem ("Accept Program Change Messages from selected Devices Only", 2);
    deviceMode.setEditableText (false);
    deviceMode.setJustificationType (juce::Justification::centredLeft);
    deviceMode.setTextWhenNoChoicesAvailable ("(no choices)");
    deviceMode.addListener (this);
    addAndMakeVisible (deviceMode);

    deviceList = std::make_unique<MidiSelectorListBox> (this, true, devices != nullptr ? devices->getMidiInputDeviceNames()
                                                                                       : juce::StringArray());
    deviceList->setName ("lbMidiInputDeviceSelector");
    addAndMakeVisible (*deviceList);

    OptionsPageLook::styleCaption (toBank, "Assume all program changes are associated with the defined bank numbers");
    OptionsPageLook::styleCaption (msbLabel);
    OptionsPageLook::styleCaption (lsbLabel);
    OptionsPageLook::styleCaption (songSelectChannelLabel, "MIDI channel to use when converting song select messages");
    for (auto* l : { &toBank, &msbLabel, &lsbLabel, &songSelectChannelLabel })
        addAndMakeVisible (*l);

    bankMSB.setRange (0.0, 127.0, numberCharacters);
    bankLSB.setRange (0.0, 127.0, numberCharacters);
    channel.setRange (1.0, 16.0, numberCharacters);
    channel.setTooltip ("Channel number");
    songSelectChannel.setRange (1.0, 16.0, numberCharacters);
    for (auto* f : { &bankMSB, &bankLSB, &channel, &songSelectChannel })
    {
        f->setFont (OptionsPageLook::captionFont());
        addAndMakeVisible (*f);
    }

    bankMSB.onTextChange = [this] { bankChanged(); };
    bankLSB.onTextChange = [this] { bankChanged(); };
    channel.onTextChange = [this]
    {
        const int n = getLabelIntValue (&channel);
        RuntimeFlags::specificPCMidiChannelNumber = n;
        storeAndSave (OptionKeys::SpecificPCMIDIChannelNumber, n);
    };
    songSelectChannel.onTextChange = [this]
    {
        getAppProperties().setSongSelectToProgramChange (songSelect.toggle.getToggleState(), getLabelIntValue (&songSelectChannel));
    };

    for (auto* row : switchRows())
        linkLabelToToggle (row->toggle, row->label);

    setSize (OptionsPageLook::pageWidth, OptionsPageLook::pageHeight);
    deviceList->setEnabled (false);
    loadOptionValues();
}

OptionsMIDIMappings::~OptionsMIDIMappings()
{
    // The number fields' callbacks reach this page: none may run while it goes.
    for (auto* f : { &bankMSB, &bankLSB, &channel, &songSelectChannel })
        f->onTextChange = nullptr;
}

bool OptionsMIDIMappings::acceptsAnyDevice() const
{
    if (devices != nullptr)
    {
        const juce::ScopedLock sl (context.getMidiCallbackLock());
        return devices->acceptAnyProgramChange;
    }
    return OptionKeys::readBool (file(), OptionKeys::acceptAnyPCMessages);
}

void OptionsMIDIMappings::loadOptionValues()
{
    auto& f = file();
    variationsOnly.toggle.setToggleState (OptionKeys::readBool (f, OptionKeys::restrictMoveToVariations), juce::dontSendNotification);
    passUnused.toggle.setToggleState (OptionKeys::readBool (f, OptionKeys::passUnusedPCMessages), juce::dontSendNotification);
    zeroBased.toggle.setToggleState (OptionKeys::readBool (f, OptionKeys::zeroBasedPC), juce::dontSendNotification);
    bankRemap.toggle.setToggleState (OptionKeys::readBool (f, OptionKeys::IgnoreBankSwitchMessages), juce::dontSendNotification);
    oneChannel.toggle.setToggleState (OptionKeys::readBool (f, OptionKeys::UseSpecficMIDIChannelForPCMessages), juce::dontSendNotification);
    songSelect.toggle.setToggleState (OptionKeys::readBool (f, OptionKeys::songSelectToProgramChange), juce::dontSendNotification);

    deviceMode.setSelectedId (acceptsAnyDevice() ? 1 : 2, juce::sendNotificationSync);

    channel.setValue (OptionKeys::readInt (f, OptionKeys::SpecificPCMIDIChannelNumber), juce::dontSendNotification);
    int ssChannel = OptionKeys::readInt (f, OptionKeys::songSelectToProgramChangeMidiChannel);
    if (ssChannel < 1 || ssChannel > 16)
        ssChannel = 1;
    songSelectChannel.setValue (ssChannel, juce::dontSendNotification);
    const int bank = OptionKeys::readInt (f, OptionKeys::ProgramBankNumber);
    bankMSB.setValue ((bank >> 7) & 0x7f, juce::dontSendNotification);
    bankLSB.setValue (bank & 0x7f, juce::dontSendNotification);

    setBankRemapControlsVisible (bankRemap.toggle.getToggleState());
    channel.setVisible (oneChannel.toggle.getToggleState());
    songSelectChannel.setVisible (songSelect.toggle.getToggleState());
    songSelectChannelLabel.setVisible (songSelect.toggle.getToggleState());
}

void OptionsMIDIMappings::setBankRemapControlsVisible (bool visible)
{
    for (juce::Component* c : { (juce::Component*) &bankMSB, (juce::Component*) &bankLSB, (juce::Component*) &msbLabel,
                                (juce::Component*) &lsbLabel, (juce::Component*) &toBank })
        c->setVisible (visible);
}

void OptionsMIDIMappings::bankChanged()
{
    const int msb = juce::jlimit (0, 127, getLabelIntValue (&bankMSB));
    const int lsb = juce::jlimit (0, 127, getLabelIntValue (&bankLSB));
    getAppProperties().setProgramBankNumber (msb * 128 + lsb);
}

//==============================================================================
bool OptionsMIDIMappings::isMidiDeviceEnabled (const juce::String& deviceName, bool)
{
    if (acceptsAnyDevice())
        return true;

    if (devices == nullptr)
        return false;

    const juce::ScopedLock sl (context.getMidiCallbackLock());
    return devices->allowedProgramChangeDevices.contains (deviceName);
}

void OptionsMIDIMappings::setMidiDeviceEnabled (const juce::String& deviceName, bool)
{
    if (acceptsAnyDevice() || devices == nullptr)
    {
        getAppProperties().removeAllowedPCDevice (deviceName);
        return;
    }

    bool allowed;
    {
        const juce::ScopedLock sl (context.getMidiCallbackLock());
        allowed = devices->allowedProgramChangeDevices.contains (deviceName);
    }

    if (allowed)
    {
        getAppProperties().removeAllowedPCDevice (deviceName);
    }
    else
    {
        devices->addProgramChangeInput (deviceName);
        getAppProperties().saveAllowedPCDevices();
    }
}

//==============================================================================
void OptionsMIDIMappings::buttonClicked (juce::Button* button)
{
    auto& store = getAppProperties();

    if (button == &variationsOnly.toggle)
    {
        store.setRestrictMoveToVariations (button->getToggleState());
    }
    else if (button == &passUnused.toggle)
    {
        storeAndSave (OptionKeys::passUnusedPCMessages, button->getToggleState());
    }
    else if (button == &zeroBased.toggle)
    {
        storeAndSave (OptionKeys::zeroBasedPC, button->getToggleState());
        context.broadcast (NotificationNames::rackspaceLoadStateChanged);
    }
    else if (button == &bankRemap.toggle)
    {
        RuntimeFlags::ignoreBankSwitchMessages = button->getToggleState();
        storeAndSave (OptionKeys::IgnoreBankSwitchMessages, button->getToggleState());
        setBankRemapControlsVisible (button->getToggleState());
    }
    else if (button == &oneChannel.toggle)
    {
        RuntimeFlags::useSpecificMidiChannelForPCMessages = button->getToggleState();
        storeAndSave (OptionKeys::UseSpecficMIDIChannelForPCMessages, button->getToggleState());
        channel.setVisible (button->getToggleState());
    }
    else if (button == &songSelect.toggle)
    {
        store.setSongSelectToProgramChange (button->getToggleState(), getLabelIntValue (&songSelectChannel));
        songSelectChannel.setVisible (button->getToggleState());
        songSelectChannelLabel.setVisible (button->getToggleState());
    }
}

void OptionsMIDIMappings::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &deviceMode)
        return;

    const bool any = deviceMode.getSelectedItemIndex() == 0;
    if (any != acceptsAnyDevice())
        getAppProperties().setAcceptAnyPCMessages (any);
    deviceList->setEnabled (deviceMode.getSelectedId() == 2);
    deviceList->repaint();
}

void OptionsMIDIMappings::paint (juce::Graphics& g)
{
    OptionsPageLook::drawHeading (g, assignmentsHeading, 180, getWidth());
    OptionsPageLook::drawHeading (g, programHeading, 180, getWidth());
}

void OptionsMIDIMappings::resized()
{
    const int w = getWidth();
    assignmentsHeading.setBounds (16, 10, 200, 24);
    assignments->setBounds (16, 44, w - 80, 32 + 10 * 22 + 2);
    OptionsPageLook::placeSwitchLine (variationsOnly.toggle, variationsOnly.label, 24, 304, w - 48);

    programHeading.setBounds (16, 336, 200, 24);
    deviceMode.setBounds (24, 368, 420, 24);
    deviceList->setBounds (24, 398, w - 48, 4 * 22 + 2);

    int y = 494;
    OptionsPageLook::placeSwitchLine (passUnused.toggle, passUnused.label, 24, y, 300);
    OptionsPageLook::placeSwitchLine (zeroBased.toggle, zeroBased.label, 340, y, w - 340 - 16);
    y += 28;
    OptionsPageLook::placeSwitchLine (bankRemap.toggle, bankRemap.label, 24, y, 300);
    toBank.setBounds (330, y - 1, 60, 24);
    bankMSB.setBounds (392, y, 44, 22);
    msbLabel.setBounds (440, y - 1, 40, 24);
    bankLSB.setBounds (484, y, 44, 22);
    lsbLabel.setBounds (532, y - 1, 40, 24);
    y += 28;
    OptionsPageLook::placeSwitchLine (oneChannel.toggle, oneChannel.label, 24, y, 440);
    channel.setBounds (470, y, 44, 22);
    y += 28;
    OptionsPageLook::placeSwitchLine (songSelect.toggle, songSelect.label, 24, y, 220);
    songSelectChannelLabel.setBounds (250, y - 1, 150, 24);
    songSelectChannel.setBounds (400, y, 44, 22);
}
