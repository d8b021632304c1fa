/*
 * Runs the object behind Globals against a JACK device and checks that the gig keeps playing when
 * the device is restored, restarted, replaced, missing or back again. In each test start() brings
 * the object up, so options and MIDI ports it should find are set beforehand. Device state is then
 * read from the device manager and getLastDeviceSetup(), while audioFlows() shows that audio
 * callbacks really run. Counters watch messages, so settle() comes before their counts are read.
 */
#include "GlobalsOnJack.h"

#include "base/KorvaneNotificationSystem.h"
#include "engine/BackgroundRackspace.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "app/Globals.h"
#include "options/OptionsDialog.h"

namespace
{
struct AudioDevice : public kvtest::GlobalsOnJack
{
    using Counter = kvtest::GlobalsBusCounter;

    // The XML form in which juce::AudioDeviceManager keeps its state. It serves both as the stored
    // option and, once parsed, as the argument of applyAudioSettings().
    static juce::String jackState()
    {
        return "<?xml version=\"1.0\"?><DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\" audioInputDeviceName=\"system\"/>";
    }

    // True when the global play head moves on, that is audio flows through the background rackspace.
    static bool audioFlows()
    {
        // Compared for any change rather than for a larger value, so only movement matters. A play
        // head that stands still gives false once the 5000 ms limit has passed.
        const auto before = getGigManager()->playHead.getAdvanceCount();
        return pumpUntil ([before] { return getGigManager()->playHead.getAdvanceCount() != before; }, 5000);
    }
};
} // namespace

TEST_F (AudioDevice, TheSavedDeviceIsRestoredAndItsChannelsCounted)
{
    options.setValue (OptionKeys::audioDeviceState, jackState());
    auto* g = start();
    ASSERT_NE (g, nullptr);

    auto* device = g->getDeviceManager().getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (g->getDeviceManager().getCurrentAudioDeviceType(), "JACK");
    EXPECT_EQ (device->getName(), "system");
    EXPECT_EQ (g->getLastDeviceSetup().outputDeviceName, "system");
    EXPECT_TRUE (g->isDeviceConnected());
    EXPECT_TRUE (audioFlows());

    // The dummy server has two capture and two playback channels.
    g->setVirtualChannels (3, 1, false);
    // Device and virtual channels add up: 2 + 3 = 5 inputs here and 2 + 1 = 3 outputs below.
    EXPECT_EQ (g->getNumActiveInputChannels(), 2 + 3);
    EXPECT_EQ (g->getNumActiveOutputChannels(), 2 + 1);

    // Without an open device the last set-up counts.
    g->getDeviceManager().removeChangeListener (g);
    g->getDeviceManager().closeAudioDevice();
    // One channel is set where the device had two, so the expected 1 + 3 = 4 can only come from
    // the stored set-up; a count left over from the device would give 5.
    g->getLastDeviceSetup().inputChannels.clear();
    g->getLastDeviceSetup().inputChannels.setBit (0);
    EXPECT_EQ (g->getNumActiveInputChannels(), 1 + 3);
}

TEST_F (AudioDevice, RestartingReopensTheDeviceAndPlaysOn)
{
    auto* g = start();
    ASSERT_NE (g, nullptr);
    // The name is copied because the restart may replace the device object, which would leave a
    // kept pointer dangling.
    const auto deviceName = g->getDeviceManager().getCurrentAudioDevice()->getName();
    Counter switched ("MSG_RACK_SPACE_SWITCHED");

    g->restartAudioSystem();

    // A flag left set would turn away every later restart, as the second half of this test shows.
    EXPECT_FALSE (audioRestartInProgress.load());
    ASSERT_NE (g->getDeviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (g->getDeviceManager().getCurrentAudioDevice()->getName(), deviceName);
    EXPECT_TRUE (getGigManager()->getBackgroundRackspace()->isActive());
    EXPECT_TRUE (getGigManager()->getGlobalRackspace()->isActive());
    EXPECT_TRUE (audioFlows());
    settle();
    EXPECT_EQ (switched.count, 1);

    // A second request while one runs does nothing; nor does one without a device.
    audioRestartInProgress = true;
    g->restartAudioSystem();
    // The refused call leaves the flag alone, so the test clears it. Otherwise the next call would
    // be refused for the flag and not for the missing device.
    audioRestartInProgress = false;

    g->getDeviceManager().removeChangeListener (g);
    g->getDeviceManager().closeAudioDevice();
    g->restartAudioSystem();
    EXPECT_EQ (g->getDeviceManager().getCurrentAudioDevice(), nullptr);

    settle();
    EXPECT_EQ (switched.count, 1);
}

TEST_F (AudioDevice, NewSettingsRebuildTheGigAroundTheDevice)
{
    // The port is listed before start(), which opens it once; applying the settings opens it
    // again, hence the count of 2 further down.
    midi->setOutputDevices ({ "Synth" });
    auto* g = start();
    ASSERT_NE (g, nullptr);

    auto* gig = getGigManager();
    gig->addNewRackspace ("Strings", true);
    gig->addNewRackspace ("Brass", true);
    // Index 2 is "Brass": the gig starts with "First Rack Space" at 0, and "Strings" took 1.
    ASSERT_TRUE (gig->switchToRackspace (2, -1, false, nullptr));
    // Only the output count changes, to 4, so that the 0 expected after the new settings is a
    // visible reset.
    g->setVirtualChannels (g->getVirtualInputChannels(), 4, g->isRoutingVirtualOutputs());
    // Held weakly: the new global rackspace may be given the old one's address.
    const juce::WeakReference<RackSpace> oldGlobal (gig->getGlobalRackspace());

    auto setup = juce::parseXML (jackState());
    g->applyAudioSettings (setup.get());

    ASSERT_NE (g->getDeviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (g->getDeviceManager().getCurrentAudioDeviceType(), "JACK");
    EXPECT_EQ (g->getLastDeviceSetup().outputDeviceName, "system");
    EXPECT_EQ (g->getVirtualOutputChannels(), 0);

    ASSERT_EQ (gig->getNumRackspaces(), 3);
    EXPECT_EQ (gig->getRackspace (0)->getName(), "First Rack Space");
    EXPECT_EQ (gig->getRackspace (2)->getName(), "Brass");
    EXPECT_EQ (gig->getCurrentRackspaceIndex(), 2);
    EXPECT_TRUE (gig->getRackspace (2)->isActive());
    EXPECT_EQ (oldGlobal.get(), nullptr) << "the global rackspace is made afresh";
    EXPECT_TRUE (gig->getGlobalRackspace()->isActive());
    EXPECT_TRUE (audioFlows());

    EXPECT_EQ (midi->getNumTimesOpened ("Synth"), 2) << "the MIDI outputs are opened afresh";
    EXPECT_NE (g->getMidiOutputDevice ("Synth"), nullptr);

    // Another element, or none, means the default device.
    juce::XmlElement other ("SOMETHING_ELSE");
    g->applyAudioSettings (&other);
    EXPECT_NE (g->getDeviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (gig->getNumRackspaces(), 3);
}

TEST_F (AudioDevice, NewSettingsNamingAMissingDeviceFallBackToADeviceThatPlays)
{
    auto* g = start();
    ASSERT_NE (g, nullptr);
    auto* gig = getGigManager();
    gig->addNewRackspace ("Keys", true);
    // A rackspace other than the first is chosen, so a rebuild that fell back to index 0 would
    // show.
    ASSERT_TRUE (gig->switchToRackspace (1, -1, false, nullptr));

    auto missing = juce::parseXML ("<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"Unplugged Interface\" "
                                   "audioInputDeviceName=\"Unplugged Interface\"/>");
    g->applyAudioSettings (missing.get());

    auto* device = g->getDeviceManager().getCurrentAudioDevice();
    ASSERT_NE (device, nullptr) << "the gig must go on playing on some device";
    EXPECT_NE (device->getName(), "Unplugged Interface");
    // The stored set-up must name the device really opened. With the unplugged name still there,
    // followAudioDevice() would take the device for missing.
    EXPECT_EQ (g->getLastDeviceSetup().outputDeviceName, device->getName());
    EXPECT_EQ (gig->getNumRackspaces(), 2);
    EXPECT_EQ (gig->getCurrentRackspaceIndex(), 1);
    EXPECT_TRUE (audioFlows());
}

TEST_F (AudioDevice, AGigThatCannotBeRestoredIsKeptInAFile)
{
    ASSERT_NE (start(), nullptr);
    std::vector<DialogService::Request> boxes;
    // Collects each dialog request and answers 0 at once, so no box waits for a user.
    answer = [&boxes] (const DialogService::Request& r) { boxes.push_back (r); return 0; };

    juce::XmlElement gig ("VANTOR");
    gig.createNewChildElement ("RACKSPACE")->setAttribute ("name", "Only copy");

    const auto kept = Globals::keepGigThatCouldNotBeRestored (gig);
    ASSERT_TRUE (kept.existsAsFile());
    auto reread = juce::parseXML (kept);
    ASSERT_NE (reread, nullptr);
    // With false, the order of attributes must match as well.
    EXPECT_TRUE (reread->isEquivalentTo (&gig, false));

    settle();
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].title, "Gig not restored");
    EXPECT_TRUE (boxes[0].message.contains (kept.getFullPathName()));

    // A second one never overwrites the first.
    const auto second = Globals::keepGigThatCouldNotBeRestored (gig);
    EXPECT_NE (second, kept);
    EXPECT_TRUE (kept.existsAsFile());
    settle();
    kept.deleteFile();
    second.deleteFile();
}

TEST_F (AudioDevice, TheDeviceFollowUpMarksAMissingDeviceAndReconnectsAReturningOne)
{
    auto* g = start();
    ASSERT_NE (g, nullptr);
    g->getDeviceManager().removeChangeListener (g);   // the test calls the follow-up itself
    Counter changed ("MSG_AUDIO_DEVICE_CONNECTION_CHANGED");

    // While the options dialog is open, device changes are left to it.
    {
        juce::DialogWindow dialog ("Options", juce::Colours::grey, true);
        dialog.setContentOwned (new OptionsDialog (Globals::getInstance()->getEngineContext()), true);
        dialog.setVisible (true);
        dialog.enterModalState (false);
        const auto saved = g->getLastDeviceSetup();
        // An unlisted name would mark the device as missing if the callback acted on it, so a
        // count of 0 proves that it held back. The set-up is put back before the dialog closes.
        g->getLastDeviceSetup().outputDeviceName = "Gone Interface";
        g->changeListenerCallback (&g->getDeviceManager());
        g->getLastDeviceSetup() = saved;
        dialog.exitModalState (0);
    }
    settle();
    EXPECT_EQ (changed.count, 0);
    EXPECT_TRUE (g->isDeviceConnected());

    // The chosen device is no longer listed.
    const auto saved = g->getLastDeviceSetup();
    // Only the stored name changes while the real device stays open, which stands in for
    // unplugging it.
    g->getLastDeviceSetup().outputDeviceName = "Gone Interface";
    g->followAudioDevice();
    EXPECT_FALSE (g->isDeviceConnected());
    settle();
    EXPECT_EQ (changed.count, 1);

    // It is listed again and plays: it is reconnected.
    g->getLastDeviceSetup() = saved;
    g->followAudioDevice();
    EXPECT_TRUE (g->isDeviceConnected());
    ASSERT_NE (g->getDeviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE (getGigManager()->getBackgroundRackspace()->isActive());
    EXPECT_TRUE (audioFlows());
    settle();
    // One message for the loss and one for the return make 2.
    EXPECT_EQ (changed.count, 2);

    // Connected and playing: nothing to tell.
    g->followAudioDevice();
    // A repeated call in an unchanged state must stay silent, so the count remains 2.
    settle();
    EXPECT_EQ (changed.count, 2);
}
