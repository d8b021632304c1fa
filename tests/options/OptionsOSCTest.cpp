// The OSC page: the feedback-loop rule against every address of the machine, which
// options are stored at once and which when the window closes, and the list of hosts
// allowed to send.

#include "base/DialogService.h"
#include "base/RuntimeFlags.h"
#include "options/OptionsDialog.h"
#include "options/OptionsOSC.h"

#include "OptionsPageTestSupport.h"
#include "Screenshot.h"
#include "../ui/UiTestSupport.h"
#include "TestEngineContext.h"

#include <gtest/gtest.h>

using namespace optionstest;

TEST (OptionsOSC, AFeedbackLoopIsAnyOwnAddressOnTheListeningPort)
{
    const juce::StringArray own { "127.0.0.1", "192.168.1.10", "172.16.0.5" };

    struct Case
    {
        const char* remote;
        int remotePort, listeningPort;
        bool safe;
    };
    const Case cases[] {
        { "127.0.0.1", 54344, 54344, false },
        { " 127.0.0.1 ", 54344, 54344, false },
        { "127.0.0.2", 54344, 54344, false },     // the whole loopback range is this machine
        { "localhost", 54344, 54344, false },
        { "192.168.1.10", 54344, 54344, false },
        { "172.16.0.5", 54344, 54344, false },    // an own address outside 10.* and 19*
        { "127.0.0.1", 54341, 54344, true },      // other ports: never a loop
        { "192.168.1.20", 54344, 54344, true },   // another machine
        { "10.0.0.9", 54344, 54344, true },
    };
    for (auto& c : cases)
        EXPECT_EQ (OptionsOSC::isConfigurationSafe (c.remote, c.remotePort, c.listeningPort, own), c.safe) << c.remote;

    // What the page shows to configure a remote device with: every address but the loopback ones.
    EXPECT_EQ (OptionsOSC::getShownAddresses (own), juce::StringArray ({ "192.168.1.10", "172.16.0.5" }));
    EXPECT_TRUE (OptionsOSC::getShownAddresses ({ "127.0.0.1" }).isEmpty());

    // This machine's own addresses count, whatever they start with.
    for (auto& address : OptionsOSC::getLocalIPv4Addresses())
        EXPECT_FALSE (OptionsOSC::isConfigurationSafe (address, 9000, 9000, OptionsOSC::getLocalIPv4Addresses())) << address;
}

TEST (OptionsOSC, SwitchesAreStoredAtCloseButThePatchbayAtOnceAndALoopSwitchesOSCOff)
{
    kvtest::TestEngineContext engine;
    FreshOptions fresh;
    uitest::SystemLook look;
    DialogService::ScopedHandler boxes (0);

    options().setValue ("OSCRemoteClientIPAddress", "10.1.2.3");
    options().setValue ("OSCRemoteClientListeningPort", 54344);
    options().setValue ("OSCRemoteTargetName", "Tablet");

    {
        OptionsOSC page (engine.context());
        auto& enable = *find<juce::Button> (page, "chkOSCEnabled");
        auto& rx = *find<juce::Button> (page, "cbRxRackspacesAndSongs");
        EXPECT_FALSE (enable.getToggleState());
        EXPECT_TRUE (rx.getToggleState()) << "answering changes is on by default";
        EXPECT_EQ (find<juce::Label> (page, "edtRackspaceListeningPort")->getText(), "54344");
        EXPECT_EQ (find<juce::Label> (page, "labelOSCTargetName")->getText(), "Tablet");
        EXPECT_TRUE (boxes.getRequests().empty()) << "loading runs no check";

        // A click on the caption flips its switch; nothing is stored while open.
        find<KVClickableLabel> (page, "labelEnableOSC")->mouseDown (uitest::mouseAt (*find<KVClickableLabel> (page, "labelEnableOSC"), { 5, 5 }));
        EXPECT_TRUE (enable.getToggleState());
        rx.triggerClick();
        kvtest::pump (5);
        EXPECT_FALSE (options().containsKey ("OSCEnabled"));
        EXPECT_FALSE (options().containsKey ("OSCEnableRxRackspacesAndSongs"));

        // The patchbay switch is stored at once.
        find<juce::Button> (page, "cbShowMidiInOSCPatchbay")->triggerClick();
        kvtest::pump (5);
        EXPECT_EQ (options().getValue ("MidiInOSCPatchbayAllowed"), "1");

        // The remote client on this machine's listening port: a warning, OSC off and stored off.
        auto& remote = *find<KVTouchKeypad::LabelWithDialpad> (page, "edtRemoteIP");
        remote.applyKeypadEntry ("127.0.0.1", true);
        kvtest::pump (5);
        ASSERT_EQ (boxes.getRequests().size(), 1u);
        EXPECT_EQ (boxes.getRequests()[0].title, OptionsOSC::feedbackTitle);
        EXPECT_FALSE (enable.getToggleState());
        EXPECT_EQ (options().getValue ("OSCEnabled"), "0");
        EXPECT_EQ (find<juce::Label> (page, "labelOSCTargetName")->getText(), "Tablet") << "a refused edit keeps the target";

        // Another port ends the loop; a typed client is no named target any more.
        find<KVTouchKeypad::LabelWithDialpad> (page, "edtRemoteClientPort")->applyKeypadEntry ("9001", true);
        kvtest::pump (5);
        EXPECT_EQ (boxes.getRequests().size(), 1u);
        EXPECT_EQ (find<juce::Label> (page, "labelOSCTargetName")->getText(), "");

        enable.triggerClick();
        kvtest::pump (5);
        find<juce::TextEditor> (page, "edtAllowedSenders")->setText ("10.0.0.7, 10.0.0.8");
        kvtest::saveScreenshot (page, "options-osc-page");
    }

    EXPECT_EQ (boxes.getRequests().size(), 1u) << "no loop left at closing";
    EXPECT_EQ (options().getValue ("OSCEnabled"), "1");
    EXPECT_TRUE (RuntimeFlags::oscEnabled.load());
    EXPECT_EQ (options().getValue ("OSCEnableRxRackspacesAndSongs"), "0");
    EXPECT_EQ (options().getValue ("OSCRemoteClientIPAddress"), "127.0.0.1");
    EXPECT_EQ (options().getValue ("OSCRemoteClientListeningPort"), "9001");
    EXPECT_EQ (options().getValue ("OSCRackspaceListeningPort"), "54344");
    EXPECT_EQ (options().getValue ("OSCRemoteTargetName"), "");
    EXPECT_EQ (options().getValue ("OSCAllowedSenders"), "10.0.0.7, 10.0.0.8");

    // Closing with the loop in place warns once more and stores OSC off; an emptied
    // sender list leaves the choice to the remote client again.
    options().setValue ("OSCEnabled", true);
    options().setValue ("OSCRemoteClientListeningPort", 54344);
    {
        OptionsOSC page (engine.context());
        find<juce::TextEditor> (page, "edtAllowedSenders")->setText ({});
    }
    EXPECT_EQ (boxes.getRequests().size(), 2u);
    EXPECT_EQ (options().getValue ("OSCEnabled"), "0");
    EXPECT_FALSE (options().containsKey ("OSCAllowedSenders"));
    RuntimeFlags::oscEnabled = false;
}
