#pragma once

#include "options/OptionsSwitchRow.h"
#include "ui/IPAddressLabelWithDialpad.h"
#include "ui/IntLabelWithDialpad.h"

#include <juce_gui_basics/juce_gui_basics.h>

class EngineContext;

/**
    The "OSC" page of the options window: OSC on or off, the remote client that hears
    the system's feedback (address and port, or a named target), the port the system
    listens on, the hosts besides this machine that may send to it, the target list,
    and five further switches (Lemur format, MIDI In OSC patchbay, direct widget OSC,
    sending and answering rackspace and song changes).

    While the page exists the OSC server does not listen (it is disconnected when the
    page is built); when the page goes (the window closes) it stores what it shows and
    the server takes the new settings and listens again. Only the patchbay and the
    direct-OSC switches are stored at once.

    Feedback loop: a remote client on the listening port of this very machine would
    hear its own output; such a set-up is refused at each edit of the three fields and
    once more at closing (a warning, then OSC is switched off and stored off). "This
    machine" is every address the machine has, the whole loopback range included.

    Threads: message thread.
*/
class OptionsOSC : public juce::Component,
                   public juce::Button::Listener
{
public:
    explicit OptionsOSC (EngineContext& context);
    ~OptionsOSC() override;

    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Copies a named target's address and port into the remote fields (warning when
        the target is missing or its address is no dotted IPv4 address) and shows the
        name (red when it is not defined). */
    void applyOscTarget (const juce::String& name);
    void showTargetName (const juce::String& name);

    /** Runs the target list editor, then applies the current target again. */
    void manageOscTargets();

    /** True when a loop was found: then it warned, switched OSC off and stored that. */
    bool checkForFeedbackLoop();

    /** The feedback-loop rule on the page's fields. */
    bool isConfigurationSafe() const;

    /** The rule itself: unsafe when the ports are equal and the remote address is one
        of this machine's (any loopback address, "localhost", or one of ownAddresses). */
    static bool isConfigurationSafe (const juce::String& remoteAddress, int remotePort, int listeningPort,
                                     const juce::StringArray& ownAddresses);

    /** Every IPv4 address of this machine, as dotted text, in the platform's order. */
    static juce::StringArray getLocalIPv4Addresses();

    /** The addresses a remote device can reach the machine at: every one but the
        loopback ones. */
    static juce::StringArray getShownAddresses (const juce::StringArray& all);

    static constexpr const char* feedbackTitle = "Invalid OSC configuration";

private:
    EngineContext& context;
    juce::Label generalHeading { "new label", "General" };
    juce::Label advancedHeading { "new label", "Advanced" };
    juce::Label syncHeading { "new label", "Sync" };

    OptionsSwitchRow enable { "chkOSCEnabled", "labelEnableOSC", "Enable OSC",
                              "Control whether Korvane can send and receive OSC messages" };
    juce::Label remoteIPCaption { "new label", "Remote client IP address:" };
    KVTouchKeypad::IPAddressLabelWithDialpad remoteIP { "edtRemoteIP", "127.0.0.1" };
    juce::TextButton selectTarget { "Select..." };
    juce::Label targetName { "labelOSCTargetName", {} };
    juce::Label remotePortCaption { "new label", "Remote client port:" };
    KVTouchKeypad::IntLabelWithDialpad remotePort { "edtRemoteClientPort", "54341" };
    juce::Label ownAddressesCaption { "new label", "Korvane IP address:" };
    juce::Label ownAddresses { "labelIPAddresses", {} };
    juce::Label listeningPortCaption { "new label", "Korvane listening port:" };
    KVTouchKeypad::IntLabelWithDialpad listeningPort { "edtRackspaceListeningPort", "54344" };
    juce::Label allowedSendersCaption { "new label", "Allowed senders:" };
    juce::TextEditor allowedSenders { "edtAllowedSenders" };
    juce::TextButton editTargets { "Manage OSC Targets..." };

    OptionsSwitchRow lemur { "btnLemurStringFormatting", "labelUseLemur", "Use Lemur augmented OSC messages",
                             "Check this if your remote OSC device is running Lemur" };
    OptionsSwitchRow patchbay { "cbShowMidiInOSCPatchbay", "labelMidiInPatchbay", "Show MIDI In OSC Patchbay",
                                "See documentation for details of this advanced feature" };
    OptionsSwitchRow directOSC { "chkWidgetDirectOSCOut", "labelWidgetDirectOSCOut", "Show Direct Addressable OSC",
                                 "See documentation for details of this advanced feature" };
    OptionsSwitchRow txSync { "cbTxRackspacesAndSongs", "labelTxRandS", "Send rackspace or song changes (Tx)",
                              "Send messages to other KV instances to switch songs or rackspaces" };
    OptionsSwitchRow rxSync { "cbRxRackspacesAndSongs", "labelRxRandS", "Respond to incoming rackspace or song changes (Rx)",
                              "Respond to incoming requests to change a song or rackspace" };

    std::vector<OptionsSwitchRow*> switchRows()   { return { &enable, &lemur, &patchbay, &directOSC, &txSync, &rxSync }; }
    void onRemoteFieldChanged();
    void storeAtClose();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsOSC)
};
