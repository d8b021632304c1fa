/*
 * Lets the user try audio devices on a private device manager while the live one is closed, then
 * gives the hardware back. Showing the page runs takeOverDevice, the device panel edits
 * pendingSetup in place, and applySettings passes the resulting state on as XML. Change messages
 * from the private manager flow the other way, overwriting pendingSetup and refreshing the
 * controls. The two managers take turns: each hand-over closes one device before the other is
 * opened. The destructor completes the cycle, and tookOver tells it whether there is anything to
 * undo.
 */
#include "options/OptionsAudio.h"

#include "base/AppProperties.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/BackgroundRackspace.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "mididevice/AudioSettingsFiles.h"
#include "options/OptionsDialogServices.h"
#include "options/OptionsPageLook.h"
#include "ui/ColourHelpers.h"

namespace
{
// createStateXml can return null when no device was ever explicitly chosen, so the null test comes
// first.
bool isDeviceSetup (const juce::XmlElement* xml)
{
    return xml != nullptr && xml->hasTagName ("DEVICESETUP");
}

/** The rackspaces that play: the current one, the background and the global one. */
template <typename Fn>
void forEachPlayingRackspace (EngineContext& context, Fn&& fn)
{
    // The page also serves a context whose gig is not attached yet (no rackspace plays).
    if (auto* gig = context.findGig())
        gig->forEachPlayingRackspace (fn);
}

void warn (const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, OptionsAudio::applyErrorTitle, message);
}
} // namespace

OptionsAudio::OptionsAudio (EngineContext& engineContext)
    : context (engineContext),
      live (engineContext.getDeviceManager())
{
    setName ("Audio");
    applyButton.setName ("btnApply");
    applyButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff8b0000));
    saveButton.setTooltip ("Save the current audio interface configuration to a file.");
    loadButton.setTooltip ("Load a saved audio interface configuration from a file.");
    setSize (OptionsPageLook::pageWidth, OptionsPageLook::pageHeight);
}

OptionsAudio::~OptionsAudio()
{
    // A page that was never shown has not touched the live device or the rackspaces, so there is
    // nothing to give back.
    if (! tookOver)
        return;

    // Stop listening first, then drop the panel, which points at the page's manager, and only then
    // close the device, so that the hardware is free before the live manager reopens it.
    pageDeviceManager.removeChangeListener (this);
    devicePanel.reset();
    pageDeviceManager.closeAudioDevice();

    if (! context.state().shuttingDown.load())
    {
        // After a successful "Apply Settings" the live manager may already have a device open, and
        // restarting would bring back the previous one. The rackspaces are activated in either
        // case, once the device question is settled.
        if (live.getCurrentAudioDevice() == nullptr)
            live.restartLastAudioDevice();

        forEachPlayingRackspace (context, [] (RackSpace& r) { r.activate (false); });
    }
}

void OptionsAudio::visibilityChanged()
{
    // This callback also arrives when the page is hidden, hence the visibility test.
    if (isVisible() && ! tookOver)
        takeOverDevice();
}

void OptionsAudio::takeOverDevice()
{
    if (tookOver)
        return;

    tookOver = true;
    // The state is captured while the live device is still open, and the rackspaces are
    // deactivated before that device closes under them.
    startState = live.createStateXml();

    forEachPlayingRackspace (context, [] (RackSpace& r) { r.deactivate (true, false); });
    live.closeAudioDevice();

    // Asks for up to 256 inputs and 256 outputs. The final true falls back to a default device
    // when there is no usable saved state or it fails to open.
    pageDeviceManager.initialise (256, 256, isDeviceSetup (startState.get()) ? startState.get() : nullptr, true);

    // With a single device type there is nothing to choose, so typeList, typeLabel and heading
    // stay null; code that uses them has to test for that.
    if (pageDeviceManager.getAvailableDeviceTypes().size() >= 2)
    {
        typeList = std::make_unique<juce::ComboBox>();
        // Item ids start at 1 because a ComboBox reserves 0 for "nothing selected". The index of a
        // type is therefore its id minus 1: the third type has id 3 and index 2.
        int id = 1;
        for (auto* t : pageDeviceManager.getAvailableDeviceTypes())
            typeList->addItem (t->getTypeName(), id++);
        addAndMakeVisible (*typeList);
        typeList->addListener (this);

        typeLabel = std::make_unique<juce::Label> (juce::String(), "Audio device type:");
        typeLabel->setFont (OptionsPageLook::captionFont());
        typeLabel->setJustificationType (juce::Justification::centredRight);
        typeLabel->attachToComponent (typeList.get(), true);

        heading = std::make_unique<juce::Label> ("heading", "Audio Device");
        OptionsPageLook::styleHeading (*heading);
        addAndMakeVisible (*heading);
    }

    OptionsPageLook::showButtons (*this, { &applyButton, &saveButton, &loadButton }, this);

    pendingSetup = pageDeviceManager.getAudioDeviceSetup();
    pageDeviceManager.addChangeListener (this);
    updateAllControls();

    // updateAllControls has just run markChanged, which may have shown the button although the
    // user has changed nothing yet. It comes back at once when the service reports that no audio
    // device is connected.
    applyButton.setVisible (false);
    if (auto& connected = OptionsDialogServices::get().isAudioDeviceConnected; connected && ! connected())
        markChanged();
}

void OptionsAudio::markChanged()
{
    applyButton.setVisible (pendingSetup.outputChannels.countNumberOfSetBits() > 0);
}

void OptionsAudio::applyPendingSetup()
{
    const auto current = pageDeviceManager.getAudioDeviceSetup();

    // Compared field by field so that an unchanged set-up does not reopen the device.
    const bool same = current.outputDeviceName == pendingSetup.outputDeviceName
                   && current.inputDeviceName == pendingSetup.inputDeviceName
                   && current.sampleRate == pendingSetup.sampleRate
                   && current.bufferSize == pendingSetup.bufferSize
                   && current.inputChannels == pendingSetup.inputChannels
                   && current.useDefaultInputChannels == pendingSetup.useDefaultInputChannels
                   && current.outputChannels == pendingSetup.outputChannels
                   && current.useDefaultOutputChannels == pendingSetup.useDefaultOutputChannels;
    if (same)
        return;

    // The true marks this as the user's explicit choice, which is what createStateXml records and
    // applySettings later hands over.
    const auto error = pageDeviceManager.setAudioDeviceSetup (pendingSetup, true);
    if (error.isNotEmpty())
        warn (error);
}

void OptionsAudio::updateAllControls()
{
    // setText selects the item with that name; without notification, so that comboBoxChanged does
    // not run and switch the type again.
    if (typeList != nullptr)
        typeList->setText (pageDeviceManager.getCurrentAudioDeviceType(), juce::dontSendNotification);

    // The panel is built for one device type, so it is replaced only when there is none or the
    // type has changed; otherwise the existing one stays.
    if (devicePanel == nullptr || pageDeviceManager.getCurrentAudioDeviceType() != panelType)
    {
        panelType = pageDeviceManager.getCurrentAudioDeviceType();
        devicePanel.reset();

        auto& types = pageDeviceManager.getAvailableDeviceTypes();
        // With no device open there may be no current type: the first one is shown.
        int index = typeList != nullptr ? typeList->getSelectedId() - 1 : 0;
        // No selection gives id 0 and index -1; this turns it into index 0 and selects id 1 to
        // match.
        if (index < 0)
        {
            index = 0;
            if (typeList != nullptr)
                typeList->setSelectedId (1, juce::dontSendNotification);
        }

        // Indexing outside the array yields null, so a system without device types simply gets no
        // panel.
        if (auto* type = types[index])
        {
            // The panel receives plain pointers to the page's manager and pendingSetup, so both
            // must outlive it, and its edits land directly in pendingSetup.
            AudioDeviceSettingsPanel::SetupDetails details;
            details.manager = &pageDeviceManager;
            details.pending = &pendingSetup;
            devicePanel = std::make_unique<AudioDeviceSettingsPanel> (*type, details);
            addAndMakeVisible (*devicePanel);
            devicePanel->setBounds (0, 0, getWidth(), 100);
            devicePanel->updateAllControls();
        }
    }

    markChanged();
    resized();
}

// The manager's actual set-up replaces pendingSetup, including edits that were not applied yet.
void OptionsAudio::changeListenerCallback (juce::ChangeBroadcaster*)
{
    pendingSetup = pageDeviceManager.getAudioDeviceSetup();
    updateAllControls();
}

void OptionsAudio::comboBoxChanged (juce::ComboBox* box)
{
    if (box != typeList.get())
        return;

    if (auto* type = pageDeviceManager.getAvailableDeviceTypes()[typeList->getSelectedId() - 1])
    {
        // The panel refers to the old type, so it goes before the switch; its absence then makes
        // updateAllControls build a new one.
        devicePanel.reset();
        pageDeviceManager.setCurrentAudioDeviceType (type->getTypeName(), true);
        updateAllControls();
    }
}

bool OptionsAudio::applySettings()
{
    auto* device = pageDeviceManager.getCurrentAudioDevice();

    // Tested before anything changes, so a refusal leaves the dialog open and the page's device
    // running.
    if (device == nullptr || device->getOutputChannelNames().isEmpty())
    {
        warn ("Selected device has no output channels!");
        return false;
    }

    applyPendingSetup();

    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->setVisible (false);

    // Take the state before closing, and close before the live side opens, since some drivers let
    // just one client hold the device.
    auto state = pageDeviceManager.createStateXml();
    pageDeviceManager.closeAudioDevice();

    if (auto& apply = OptionsDialogServices::get().applyAudioSettings)
        apply (state.get());
    else
        live.initialise (256, 256, state.get(), true);

    return true;
}

void OptionsAudio::buttonClicked (juce::Button* button)
{
    if (button == &applyButton)
    {
        applySettings();
    }
    else if (button == &saveButton)
    {
        saveAudioSettingsFile (&pageDeviceManager);
    }
    else if (button == &loadButton)
    {
        if (loadAudioSettingsFile (&pageDeviceManager))
        {
            updateAllControls();
            // Shown whatever markChanged decided; applySettings makes its own check for output
            // channels.
            applyButton.setVisible (true);
        }
    }
}

// Stacks the parts downwards, skipping those that do not exist. At a width of 500 the controls
// start at 210 and are 275 wide; each file button gets 275 / 2 - 4 = 133, so the second starts at
// 351. With a type list the panel begins at y = 32 + 24 + 6 = 62, without one at 0.
void OptionsAudio::resized()
{
    const int h = itemHeight;
    const int left = juce::roundToInt (getWidth() * 0.42);
    const int width = juce::roundToInt (getWidth() * 0.55);
    int y = 0;

    if (heading != nullptr)
        heading->setBounds (8, 4, 136, h);

    if (typeList != nullptr)
    {
        y = h + 8;
        typeList->setBounds (left, y, width, h);
        y += h + h / 4;
    }

    if (devicePanel != nullptr)
    {
        devicePanel->setBounds (0, y, getWidth(), devicePanel->getHeight());
        // setBounds calls resized only when the size changes, so the panel is told explicitly. Its
        // bottom is read afterwards, in case its height changed.
        devicePanel->resized();
        y = devicePanel->getBottom() + h / 4;
    }

    applyButton.setBounds (left, y, width, h);
    y += h + h / 4;
    const int half = width / 2 - 4;
    saveButton.setBounds (left, y, half, 24);
    loadButton.setBounds (left + half + 8, y, half, 24);
}

void OptionsAudio::paint (juce::Graphics& g)
{
    // The heading exists only after the take-over and with at least two device types.
    if (heading != nullptr)
        OptionsPageLook::drawHeading (g, *heading, 120, getWidth());
}
