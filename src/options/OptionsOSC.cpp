/*
 * Shows and edits the OSC settings and guards against the system sending to itself. The
 * constructor fills the fields from the settings store, only then attaches the change callbacks,
 * and disconnects a running server. An edit of the remote address or of either port goes through
 * the feedback-loop check, and a named target is copied into the remote fields. Most values reach
 * the settings only when the page is destroyed: the destructor repeats the check, stores the
 * fields and has the server apply them, in that order, because each step relies on what the one
 * before it left.
 */
#include "options/OptionsOSC.h"

#include "base/AppProperties.h"
#include "base/OptionKeys.h"
#include "base/RegularExpressionManager.h"
#include "base/RuntimeFlags.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "options/OptionsDialogServices.h"
#include "osc/OSCServer.h"
#include "osc/WidgetOSCConnection.h"
#include "ui/MessageBoxes.h"
#include "ui/OscTargetStatus.h"
#include "ui/ProgramAndTargetQuestions.h"

namespace
{
const char* const portCharacters = "-1234567890.:";

// The pointer is dereferenced unchecked, so the settings file must exist before the page is built
// and until it is destroyed.
juce::PropertiesFile& file()   { return *getAppProperties().getPropertiesFile(); }

// Writes one switch to the settings file and, when a flag is given, to the atomic that mirrors it
// in memory. With a null flag only the file changes.
void storeBool (const char* key, bool value, std::atomic<bool>* runtimeFlag = nullptr)
{
    file().setValue (key, value);
    if (runtimeFlag != nullptr)
        *runtimeFlag = value;
    getAppProperties().saveSettingsIfNeeded();
}

void storeVar (const char* key, const juce::var& value)
{
    file().setValue (key, value);
    getAppProperties().saveSettingsIfNeeded();
}

bool isLoopbackAddress (const juce::String& address)
{
    return address.startsWith ("127.") || address.equalsIgnoreCase ("localhost");
}
} // namespace

//==============================================================================
juce::StringArray OptionsOSC::getLocalIPv4Addresses()
{
    juce::StringArray result;
    // The false argument leaves IPv6 addresses out. An address reported by two adapters is listed
    // once.
    for (auto& address : juce::IPAddress::getAllAddresses (false))
        result.addIfNotAlreadyThere (address.toString());
    return result;
}

// Keeps the given order and returns trimmed text. The full list still goes to the feedback-loop
// rule; only the displayed list is filtered.
juce::StringArray OptionsOSC::getShownAddresses (const juce::StringArray& all)
{
    juce::StringArray shown;
    for (auto& a : all)
        if (! isLoopbackAddress (a.trim()))
            shown.add (a.trim());
    return shown;
}

bool OptionsOSC::isConfigurationSafe (const juce::String& remoteAddress, int remotePort, int listeningPortNumber,
                                      const juce::StringArray& own)
{
    if (remotePort != listeningPortNumber)
        return true;

    const auto remote = remoteAddress.trim();
    if (isLoopbackAddress (remote) || remote == "0.0.0.0")
        return false;

    for (auto& a : own)
        if (a.trim() == remote)
            return false;

    return true;
}

//==============================================================================
OptionsOSC::OptionsOSC (EngineContext& engineContext)
    : context (engineContext)
{
    auto& store = getAppProperties();

    OptionsPageLook::showHeadings (*this, { &generalHeading, &advancedHeading, &syncHeading });

    for (auto* row : switchRows())
        row->show (*this, this);

    // The caption style aligns text to the left, so the right alignment has to be set after it.
    auto caption = [this] (juce::Label& label, const juce::String& tooltip)
    {
        OptionsPageLook::styleCaption (label, tooltip);
        label.setJustificationType (juce::Justification::centredRight);
        addAndMakeVisible (label);
    };
    caption (remoteIPCaption, "The IP address of your remote OSC device to which you want to send messages");
    caption (remotePortCaption, "The port of your remote OSC device to which you want to send messages");
    caption (ownAddressesCaption, "Configure your remote device to use this IP address to connect to Korvane");
    caption (listeningPortCaption, "Configure your remote device to use this port (which you can change) to connect to Korvane");
    caption (allowedSendersCaption, "Hosts besides this machine that may send OSC to Korvane");

    // The three dialpad fields are set up through their common base class, although one holds an
    // address and two hold numbers.
    for (auto* field : std::initializer_list<KVTouchKeypad::LabelWithDialpad*> { &remoteIP, &remotePort, &listeningPort })
    {
        field->setFont (OptionsPageLook::captionFont());
        addAndMakeVisible (*field);
    }
    remoteIP.setTooltip (remoteIPCaption.getTooltip());
    remotePort.setTooltip (remotePortCaption.getTooltip());
    listeningPort.setTooltip (listeningPortCaption.getTooltip());
    remotePort.setRange (1.0, 65535.0, portCharacters);
    listeningPort.setRange (1.0, 65535.0, portCharacters);

    selectTarget.setName ("btnSelectOSCTarget");
    selectTarget.setTooltip ("Select a new OSC target");
    editTargets.setName ("btnEditOSCTargets");
    editTargets.setTooltip ("Edit the list of OSC targets");
    OptionsPageLook::showButtons (*this, { &selectTarget, &editTargets }, this);

    OptionsPageLook::styleCaption (targetName, "Current OSC target name");
    addAndMakeVisible (targetName);

    OptionsPageLook::styleCaption (ownAddresses, ownAddressesCaption.getTooltip());
    // Set after styleCaption, which would otherwise put the text back to centred left.
    ownAddresses.setJustificationType (juce::Justification::bottomLeft);
    ownAddresses.setEditable (false);
    addAndMakeVisible (ownAddresses);

    allowedSenders.setTooltip ("Addresses of the hosts besides this machine that may send OSC to Korvane, separated by "
                               "commas or spaces; * lets every host in. Empty: only the remote client");
    allowedSenders.setTextToShowWhenEmpty ("(the remote client only)", juce::Colour (0xff808080));
    allowedSenders.setFont (OptionsPageLook::captionFont());
    addAndMakeVisible (allowedSenders);

    // Load the options; the fields' change callbacks are installed afterwards, so that
    // loading runs no feedback-loop check.
    enable.toggle.setToggleState (store.getOSCEnabled(), juce::dontSendNotification);
    txSync.toggle.setToggleState (store.getOSCEnableTxRackspacesAndSongs(), juce::dontSendNotification);
    rxSync.toggle.setToggleState (store.getOSCEnableRxRackspacesAndSongs(), juce::dontSendNotification);
    patchbay.toggle.setToggleState (store.getMidiInOSCPatchbayAllowed(), juce::dontSendNotification);
    directOSC.toggle.setToggleState (store.getWidgetDirectOSCAllowed(), juce::dontSendNotification);
    remoteIP.setValue (store.getOSCRemoteClientIPAddress(), juce::dontSendNotification);
    remotePort.setValue (store.getOSCRemoteClientListeningPort(), juce::dontSendNotification);
    showTargetName (store.getOSCRemoteTargetName());
    listeningPort.setValue (store.getOSCRackspaceListeningPort(), juce::dontSendNotification);
    lemur.toggle.setToggleState (store.getOSCRemoteClientIsLemur(), juce::dontSendNotification);
    // A missing option leaves the editor empty, so its grey hint shows. The false argument keeps
    // setText from sending a change message.
    if (file().containsKey (OptionKeys::OSCAllowedSenders))
        allowedSenders.setText (file().getValue (OptionKeys::OSCAllowedSenders), false);

    ownAddresses.setText (getShownAddresses (getLocalIPv4Addresses()).joinIntoString (", "), juce::dontSendNotification);

    for (auto* row : switchRows())
        linkLabelToToggle (row->toggle, row->label);

    // Both remote fields share a handler that also clears the target name, since an edited address
    // or port no longer stands for that target. The listening port is no part of a target, so
    // editing it only runs the check.
    remoteIP.onTextChange = [this] { onRemoteFieldChanged(); };
    remotePort.onTextChange = [this] { onRemoteFieldChanged(); };
    listeningPort.onTextChange = [this] { checkForFeedbackLoop(); };

    // Triggers resized(), so it comes after the child components have been set up.
    setSize (OptionsPageLook::pageWidth, OptionsPageLook::pageHeight);

    // Nothing incoming is handled while the settings are being edited.
    if (auto* server = OSCServer::getInstanceIfExists())
        server->disconnect();
}

// The check comes first because it may switch the enable toggle off, and storeAtClose() writes
// that toggle. The server is called last so that the new values are already stored when it applies
// them. No server is created here if none exists.
OptionsOSC::~OptionsOSC()
{
    checkForFeedbackLoop();
    storeAtClose();

    if (auto* server = OSCServer::getInstanceIfExists())
    {
        server->applySettings();
        server->checkListening();
    }
}

// Writes what the fields show, whether or not it was edited. The switches that pass a RuntimeFlags
// member also change the running state at once; the patchbay and Lemur switches go to the file
// only.
void OptionsOSC::storeAtClose()
{
    storeBool (OptionKeys::OSCEnabled, enable.toggle.getToggleState(), &RuntimeFlags::oscEnabled);
    storeBool (OptionKeys::OSCEnableTxRackspacesAndSongs, txSync.toggle.getToggleState(), &RuntimeFlags::oscEnableTxRackspacesAndSongs);
    storeBool (OptionKeys::OSCEnableRxRackspacesAndSongs, rxSync.toggle.getToggleState(), &RuntimeFlags::oscEnableRxRackspacesAndSongs);
    storeBool (OptionKeys::MidiInOSCPatchbayAllowed, patchbay.toggle.getToggleState());
    storeBool (OptionKeys::WidgetDirectOSCAllowed, directOSC.toggle.getToggleState(), &RuntimeFlags::widgetDirectOSCAllowed);
    storeVar (OptionKeys::OSCRemoteClientIPAddress, getLabelText (&remoteIP).trim());
    // Ports are stored as numbers. getIntValue() yields 0 for text that doesn't start with a
    // number, so an empty field is stored as 0.
    storeVar (OptionKeys::OSCRemoteClientListeningPort, getLabelText (&remotePort).getIntValue());
    storeVar (OptionKeys::OSCRemoteTargetName, targetName.getText());
    storeVar (OptionKeys::OSCRackspaceListeningPort, getLabelText (&listeningPort).getIntValue());
    storeBool (OptionKeys::OSCRemoteClientIsLemur, lemur.toggle.getToggleState());

    // An empty list leaves the choice to the remote client (the option is removed).
    const auto senders = allowedSenders.getText().trim();
    if (senders.isEmpty())
        file().removeValue (OptionKeys::OSCAllowedSenders);
    else
        file().setValue (OptionKeys::OSCAllowedSenders, senders);
    getAppProperties().saveSettingsIfNeeded();
}

//==============================================================================
bool OptionsOSC::isConfigurationSafe() const
{
    // Uses the text now in the fields, not the stored options, and asks for the machine's
    // addresses afresh, so a network change while the page is open is taken into account.
    return isConfigurationSafe (getLabelText (&remoteIP), getLabelText (&remotePort).getIntValue(),
                                getLabelText (&listeningPort).getIntValue(), getLocalIPv4Addresses());
}

// Runs whether or not OSC is switched on. Correcting the fields later doesn't switch OSC on again;
// the user has to do that.
bool OptionsOSC::checkForFeedbackLoop()
{
    if (isConfigurationSafe())
        return false;

    showWarningBox (feedbackTitle, "The chosen IP address and/or port settings will cause a feedback loop.\n\nOSC will be disabled.", false);
    // Changed without a notification, as the new state is stored directly on the next line rather
    // than at closing.
    enable.toggle.setToggleState (false, juce::dontSendNotification);
    getAppProperties().setOSCEnabled (false);
    return true;
}

// The name is cleared only when the check passes. After a warning the label keeps the text it had.
void OptionsOSC::onRemoteFieldChanged()
{
    if (! checkForFeedbackLoop())
        showOscTargetStatusInLabel ({}, &targetName);
}

void OptionsOSC::showTargetName (const juce::String& name)
{
    showOscTargetStatusInLabel (name, &targetName);
}

// An empty name skips the lookup and just clears the shown name. When the lookup or the address
// test fails, the remote fields keep their values but the name is still shown.
void OptionsOSC::applyOscTarget (const juce::String& name)
{
    const auto trimmed = name.trim();

    if (trimmed.isNotEmpty())
    {
        juce::String address;
        int port = 0;

        if (WidgetOSCConnection::getInstance().lookUpTarget (trimmed, address, port))
        {
            // Tests the shape only, four groups of digits with dots between them; the size of each
            // number is not checked. A host name such as "localhost" fails here.
            if (matchesRegularExpression (address.trim(), "^(\\d+\\.\\d+\\.\\d+\\.\\d+)$"))
            {
                // The address is set silently and the port with a synchronous notification, so the
                // loop check sees both new values together and never a new address beside an old
                // port.
                remoteIP.setValue (address.trim(), juce::dontSendNotification);
                remotePort.setValue (port, juce::sendNotificationSync);
            }
            else
            {
                showWarningBox ("Invalid address or port", "Please check the definition for this target.", true);
            }
        }
        else
        {
            showWarningBox ("Not found", "A referenced target name '" + trimmed + "' no longer exists.", true);
        }
    }

    // Must stay last: the notification from the port field can run onRemoteFieldChanged(), which
    // clears the name label. This line puts the name back.
    showTargetName (trimmed);
}

void OptionsOSC::manageOscTargets()
{
    auto& manage = OptionsDialogServices::get().manageOSCTargets;
    // The editor is a replaceable callback; while none is installed the button does nothing.
    if (! manage)
        return;

    if (manage())
    {
        if (auto* gig = context.findGig())
            gig->refreshOscTargetsInAllRackspaces();
        // Applied again because the edit may have changed the target's address or port. If the
        // target was deleted, this call shows the "Not found" warning.
        applyOscTarget (targetName.getText().trim());
    }
}

//==============================================================================
void OptionsOSC::buttonClicked (juce::Button* button)
{
    // Only the patchbay and direct-OSC switches act here. The other switches have no branch and
    // are read when the page closes.
    if (button == &patchbay.toggle)
    {
        // Stored before the refresh, so the rackspaces are refreshed with the new setting already
        // in place.
        getAppProperties().setMidiInOSCPatchbayAllowed (patchbay.toggle.getToggleState());
        if (auto* gig = context.findGig())
            gig->refreshOscTargetsInAllRackspaces();
    }
    else if (button == &directOSC.toggle)
    {
        getAppProperties().setWidgetDirectOSCAllowed (directOSC.toggle.getToggleState());
    }
    else if (button == &editTargets)
    {
        manageOscTargets();
    }
    else if (button == &selectTarget)
    {
        juce::String name;
        // Fields and name stay as they are when the chooser returns false or hands back a blank
        // name.
        if (chooseOscTarget (name, true) && name.trim().isNotEmpty())
            applyOscTarget (name);
    }
}

void OptionsOSC::paint (juce::Graphics& g)
{
    // The bars belong to the page and not to the labels: JUCE paints a parent before its children,
    // so the heading text lands on top of its bar.
    OptionsPageLook::drawHeading (g, generalHeading, 76, getWidth());
    OptionsPageLook::drawHeading (g, advancedHeading, 84, getWidth());
    OptionsPageLook::drawHeading (g, syncHeading, 56, getWidth());
}

void OptionsOSC::resized()
{
    const int w = getWidth();
    constexpr int captionWidth = 190, fieldX = 216;

    generalHeading.setBounds (16, 10, 160, 24);
    OptionsPageLook::placeSwitchLine (enable.toggle, enable.label, 24, 46, 300);

    auto row = [&] (juce::Label& caption, int y) { caption.setBounds (16, y, captionWidth, 24); };
    row (remoteIPCaption, 80);
    remoteIP.setBounds (fieldX, 80, 140, 24);
    selectTarget.setBounds (fieldX + 152, 80, 90, 24);
    // The name takes what is left beside the button: at a page width of 680 it starts at 466 and
    // is 198 wide.
    targetName.setBounds (fieldX + 250, 80, w - (fieldX + 250) - 16, 24);
    row (remotePortCaption, 112);
    remotePort.setBounds (fieldX, 112, 80, 24);
    row (ownAddressesCaption, 144);
    ownAddresses.setBounds (fieldX, 144, w - fieldX - 6, 24);
    row (listeningPortCaption, 176);
    listeningPort.setBounds (fieldX, 176, 80, 24);
    row (allowedSendersCaption, 208);
    allowedSenders.setBounds (fieldX, 208, w - fieldX - 16, 24);
    editTargets.setBounds (fieldX, 244, 180, 24);

    advancedHeading.setBounds (16, 290, 160, 24);
    OptionsPageLook::placeSwitchLine (lemur.toggle, lemur.label, 24, 326, w - 48);
    OptionsPageLook::placeSwitchLine (patchbay.toggle, patchbay.label, 24, 358, w - 48);
    OptionsPageLook::placeSwitchLine (directOSC.toggle, directOSC.label, 24, 390, w - 48);

    syncHeading.setBounds (16, 436, 160, 24);
    OptionsPageLook::placeSwitchLine (txSync.toggle, txSync.label, 24, 472, w - 48);
    OptionsPageLook::placeSwitchLine (rxSync.toggle, rxSync.label, 24, 504, w - 48);
}
