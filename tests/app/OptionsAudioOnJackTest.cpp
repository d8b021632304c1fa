/*
 * Runs the options window against a live JACK device and checks who holds that device at each
 * moment. A fixture stores a 256-frame JACK set-up, starts the program and builds a rackspace
 * whose synth can be heard. The tests then open OptionsDialog in an inner scope, drive its Audio
 * page, and look again at the live device after the scope ends and settle() has run. Showing the
 * Audio page closes the live device and leaves the page with a device manager of its own. Closing
 * the window brings the live device back, with the old size unless applySettings() succeeded.
 */
#include "GlobalsOnJack.h"

#include "app/Globals.h"
#include "base/FileChooserService.h"
#include "engine/AudioCallbackHub.h"
#include "engine/BackgroundRackspace.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "midi/MIDIMessageReceiver.h"
#include "mididevice/KVJackAudioIODevice.h"
#include "options/ChannelSelectorListBox.h"
#include "options/OptionsAudio.h"
#include "options/OptionsDialog.h"

#include "Screenshot.h"
#include "../ui/UiTestSupport.h"

#include <jack/jack.h>

namespace
{
/** The options window's Audio page on a private JACK server, with a gig whose current
    rackspace plays a synth plug-in. */
struct OptionsAudioOnJack : public kvtest::GlobalsOnJack
{
    // The default of 256 is the baseline the tests compare against: a window closed without Apply
    // must return to it, and each edit picks another size (128, 512 or 1024) so that a change can
    // be told from no change.
    static juce::String jackState (int bufferSize = 256)
    {
        return "<?xml version=\"1.0\"?><DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\" "
               "audioInputDeviceName=\"system\" audioDeviceBufferSize=\"" + juce::String (bufferSize) + "\"/>";
    }

    // Returns null when the start, the switch of rackspace or the plug-in scan fails, so callers
    // must assert on the result before they use the gig.
    Globals* startWithSynth()
    {
        // Stored before start(), so that the program finds the JACK set-up when it comes up.
        options.setValue (OptionKeys::audioDeviceState, jackState());
        auto* g = start();
        if (g == nullptr)
            return nullptr;

        auto* gig = getGigManager();
        gig->addNewRackspace ("Synth", true);
        if (! gig->switchToRackspace (1, -1, false, nullptr))
            return nullptr;

        auto* rack = gig->getCurrentRackspace (false);
        juce::VSTPluginFormat vst;
        juce::OwnedArray<juce::PluginDescription> found;
        // A plug-in file that is missing or cannot be loaded leaves the list empty, and the
        // calling test then fails at its assertion instead of later for want of sound.
        vst.findAllTypesForFile (found, "/usr/lib/vst/Kars-vst.so");
        if (found.isEmpty())
            return nullptr;

        const auto synth = (juce::uint32) rack->addPlugin (*found[0]);
        // MIDI runs from the omni input to the synth, and the synth's channels 0 and 1 to the
        // audio output. synthSounds() needs this whole path, since it puts a note in at one end
        // and measures the level at the other.
        rack->addConnection (rack->getState().getOmniMidiInNodeId(), RackSpace::midiChannelIndex, synth, RackSpace::midiChannelIndex);
        rack->addConnection (synth, 0, rack->getState().getAudioOutputNodeId(), 0);
        rack->addConnection (synth, 1, rack->getState().getAudioOutputNodeId(), 1);
        return g;
    }

    /** Plays a note on the current rackspace; true when the output is heard. */
    static bool synthSounds()
    {
        auto* g = Globals::getInstanceIfExists();
        auto* rack = getGigManager()->getCurrentRackspace (false);
        if (g == nullptr || rack == nullptr || g->getCallbackHub() == nullptr)
            return false;

        // The cast gives null both for a node without a processor and for a processor of another
        // type, so one check covers the two cases.
        auto* omni = dynamic_cast<MIDIMessageReceiver*> (rack->getProcessorForNode (rack->getState().getOmniMidiInNodeId()));
        if (omni == nullptr)
            return false;

        omni->getCollector().addMessageToQueue (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 110));
        // Polls for up to 15 seconds while the note is held, and stops as soon as the overall
        // level passes 0.001. The note-off below is sent whether or not the note was heard, so
        // that it does not hang into a later call.
        const bool heard = pumpUntil ([g] { return g->getCallbackHub()->getOverallLevel (false) > 0.001f; }, 15000);
        omni->getCollector().addMessageToQueue (juce::MidiMessage::noteOff (1, 64));
        return heard;
    }

    // Asks the device manager each time, because the device goes away while the Audio page holds
    // it. Null is an expected answer here, which several tests check for.
    static juce::AudioIODevice* liveDevice()
    {
        return Globals::getInstance()->getDeviceManager().getCurrentAudioDevice();
    }

    // The dialog must have an OptionsAudio at that index: the result of the cast is dereferenced
    // without a check.
    static OptionsAudio& audioPage (OptionsDialog& d)
    {
        return *dynamic_cast<OptionsAudio*> (d.getPage (OptionsDialog::audioPageIndex));
    }

    // Returns void because the ASSERT macros need it. A failed ASSERT leaves only this helper, so
    // the calling test carries on with its next line.
    static void chooseBufferSize (OptionsAudio& page, int size)
    {
        auto* list = page.getDevicePanel()->getBufferSizeList();
        ASSERT_NE (list, nullptr);
        // The list uses the buffer size itself as the item id, so 512 is looked up as id 512. A
        // size that is not offered gives index -1 and fails here.
        ASSERT_GE (list->indexOfItemId (size), 0) << "offered: " << list->getNumItems();
        // The synchronous notification runs the page's change handler before the call returns,
        // which is why the pending set-up can be checked on the next line.
        list->setSelectedId (size, juce::sendNotificationSync);
        EXPECT_EQ (page.getPendingSetup().bufferSize, size);
    }
};
} // namespace

TEST_F (OptionsAudioOnJack, AnotherPageLeavesTheShowPlayingAndTheAudioPageTakesTheDeviceOnlyWhenShown)
{
    auto* g = startWithSynth();
    ASSERT_NE (g, nullptr);
    // The same pointer is used after both windows have closed, so the test also relies on the
    // rackspace surviving the loss and return of the device.
    auto* rack = getGigManager()->getCurrentRackspace (false);
    ASSERT_TRUE (synthSounds());

    {
        OptionsDialog d (Globals::getInstance()->getEngineContext());
        d.showPage (8);
        EXPECT_NE (liveDevice(), nullptr);
        EXPECT_TRUE (rack->isActive());
        EXPECT_FALSE (audioPage (d).hasTakenOverDevice());
        EXPECT_TRUE (synthSounds()) << "opening the options on another page does not silence the show";
    }
    settle();
    EXPECT_NE (liveDevice(), nullptr);
    EXPECT_TRUE (rack->isActive());

    {
        OptionsDialog d (Globals::getInstance()->getEngineContext());
        d.showPage (OptionsDialog::audioPageIndex);
        EXPECT_TRUE (audioPage (d).hasTakenOverDevice());
        EXPECT_EQ (liveDevice(), nullptr);
        EXPECT_FALSE (rack->isActive());
        EXPECT_FALSE (getGigManager()->getBackgroundRackspace()->isActive());

        // The JACK device offers powers of two; an edit waits for Apply.
        auto& page = audioPage (d);
        ASSERT_NE (page.getDevicePanel(), nullptr);
        // Moves the pending size from 256 to 128 and never applies it. The 256 expected after the
        // window closes shows that the edit was dropped.
        chooseBufferSize (page, 128);
        EXPECT_TRUE (page.getApplyButton().isVisible());
    }
    settle();

    // Closed without Apply: the device as it was, still playing.
    ASSERT_NE (liveDevice(), nullptr);
    EXPECT_EQ (liveDevice()->getCurrentBufferSizeSamples(), 256);
    EXPECT_TRUE (rack->isActive());
    EXPECT_TRUE (synthSounds());
}

TEST_F (OptionsAudioOnJack, ApplyRunsServerAndDeviceAtTheNewSizeWithTheSameRackspacePlaying)
{
    auto* g = startWithSynth();
    ASSERT_NE (g, nullptr);
    // Taken before the window opens, to prove that Apply comes back to the same rackspace and not
    // merely to some active one.
    const int current = getGigManager()->getCurrentRackspaceIndex();
    {
        OptionsDialog d (Globals::getInstance()->getEngineContext());
        d.showPage (OptionsDialog::audioPageIndex);
        auto& page = audioPage (d);
        ASSERT_NE (page.getDevicePanel(), nullptr);
        chooseBufferSize (page, 512);
        EXPECT_TRUE (page.applySettings());
    }
    settle();

    ASSERT_NE (liveDevice(), nullptr);
    EXPECT_EQ (liveDevice()->getTypeName(), "JACK");
    EXPECT_EQ (liveDevice()->getCurrentBufferSizeSamples(), 512) << "the server runs at the new size";
    // The size is checked in three places: the running device, the device manager's set-up and, at
    // the end, the stored option that jackState() filled with 256 at the start.
    EXPECT_EQ (g->getDeviceManager().getAudioDeviceSetup().bufferSize, 512);
    EXPECT_EQ (getGigManager()->getCurrentRackspaceIndex(), current);
    EXPECT_EQ (getGigManager()->getCurrentRackspace (false)->getName(), "Synth");
    EXPECT_TRUE (getGigManager()->getCurrentRackspace (false)->isActive());
    EXPECT_TRUE (synthSounds());
    EXPECT_TRUE (options.getValue (OptionKeys::audioDeviceState).contains ("audioDeviceBufferSize=\"512\"")) << options.getValue (OptionKeys::audioDeviceState);
}

TEST_F (OptionsAudioOnJack, TheDeviceFollowsAChangeOfTheServersSize)
{
    auto* g = startWithSynth();
    ASSERT_NE (g, nullptr);
    // The pointer is kept across the size change, so this test depends on the device restarting in
    // place rather than being replaced by a new object.
    auto* device = dynamic_cast<KVJackAudioIODevice*> (liveDevice());
    ASSERT_NE (device, nullptr) << "the live JACK device is the system's own";
    EXPECT_EQ (device->getAvailableBufferSizes(), KVJackAudioIODevice::getOfferedBufferSizes (256));

    // Someone else changes the server's buffer size.
    jack_status_t status {};
    // With JackNoStartServer the call fails if no server is running, instead of launching another
    // one that the device under test would not be connected to.
    auto* other = jack_client_open ("kvtest size changer", JackNoStartServer, &status);
    ASSERT_NE (other, nullptr);
    // The buffer size belongs to the server and not to the client, so 1024 stays in force after
    // this client closes.
    EXPECT_EQ (jack_set_buffer_size (other, 1024), 0);
    jack_client_close (other);

    // The change reaches the device asynchronously, so the test waits for its restart counter
    // before reading any sizes.
    EXPECT_TRUE (pumpUntil ([device] { return device->getNumSizeRestarts() > 0; }));
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), 1024);
    EXPECT_EQ (g->getDeviceManager().getAudioDeviceSetup().bufferSize, 1024);
    EXPECT_TRUE (synthSounds()) << "the rackspace players were prepared for the new size";
}

TEST_F (OptionsAudioOnJack, SaveAndLoadAudioConfigurationRoundTrip)
{
    auto* g = startWithSynth();
    ASSERT_NE (g, nullptr);
    const auto file = temp / "stage.kvaudiosettings";
    int infoBoxes = 0;
    // Answers each dialog request with 0 and counts it, so no box waits for a user. The count is
    // checked at the end.
    answer = [&] (const DialogService::Request&) { ++infoBoxes; return 0; };

    {
        OptionsDialog d (Globals::getInstance()->getEngineContext());
        d.showPage (OptionsDialog::audioPageIndex);
        auto& page = audioPage (d);

        FileChooserService::ScopedHandler chooser ([&] (const FileChooserService::Request&) { return std::optional<juce::File> (file); });
        // triggerClick() only posts the click; settle() must run the message loop before the file
        // can exist.
        page.getSaveButton().triggerClick();
        settle();
        ASSERT_TRUE (file.existsAsFile());
        auto saved = juce::parseXML (file);
        ASSERT_NE (saved, nullptr);
        EXPECT_TRUE (saved->hasTagName ("DEVICESETUP"));
        EXPECT_EQ (saved->getStringAttribute ("deviceType"), "JACK");

        // Another set-up in the file: loading replaces the page's and offers Apply.
        saved->setAttribute ("audioDeviceBufferSize", 1024);
        ASSERT_TRUE (file.replaceWithText (saved->toString()));
        // Hidden by hand first, so that finding it visible afterwards can only be the work of the
        // load.
        page.getApplyButton().setVisible (false);
        page.getLoadButton().triggerClick();
        settle();
        EXPECT_TRUE (page.getApplyButton().isVisible());
        EXPECT_EQ (page.getPageDeviceManager().getAudioDeviceSetup().bufferSize, 1024);
        EXPECT_EQ (page.getPendingSetup().bufferSize, 1024);

        // A file that is not a set-up changes nothing.
        const auto other = temp / "other.kvaudiosettings";
        // Well-formed XML with the wrong root tag: it parses, so it has to be turned down for not
        // being a DEVICESETUP.
        other.replaceWithText ("<GIG/>");
        FileChooserService::ScopedHandler chooser2 ([&] (const FileChooserService::Request&) { return std::optional<juce::File> (other); });
        page.getLoadButton().triggerClick();
        settle();
        // Still 1024 from the good load, not the 256 of the start: a rejected file leaves the
        // earlier load in place.
        EXPECT_EQ (page.getPageDeviceManager().getAudioDeviceSetup().bufferSize, 1024);
    }
    settle();
    EXPECT_GE (infoBoxes, 2);
    ASSERT_NE (liveDevice(), nullptr) << "closed without Apply: the live device is back";
    EXPECT_EQ (liveDevice()->getCurrentBufferSizeSamples(), 256);
}

TEST_F (OptionsAudioOnJack, ScreenshotsOfTheAudioAndGeneralPagesOnJack)
{
    ASSERT_NE (startWithSynth(), nullptr);
    uitest::SystemLook look;

    {
        OptionsDialog d (Globals::getInstance()->getEngineContext());
        d.setSize (680, OptionsDialog::openHeight);
        d.showPage (0);
        pump (50);
        // The metronome outputs are the JACK device's active outputs.
        ChannelSelectorListBox* outputs = nullptr;
        // Searches the page's direct children by component name. A renamed or more deeply nested
        // panel leaves the pointer null and fails the assertion below.
        for (auto* child : d.getPage (0)->getChildren())
            if (child->getName() == "pnlMetronomeChannels")
                outputs = dynamic_cast<ChannelSelectorListBox*> (child);
        ASSERT_NE (outputs, nullptr);
        // Has to come before the Audio page is shown, while liveDevice() is not null. Each set bit
        // among the active outputs should give one entry.
        EXPECT_EQ (outputs->getEntries().size(), liveDevice()->getActiveOutputChannels().countNumberOfSetBits());
        EXPECT_TRUE (kvtest::saveScreenshot (d, "options-general-jack").existsAsFile());

        d.showPage (OptionsDialog::audioPageIndex);
        pump (200);
        EXPECT_TRUE (kvtest::saveScreenshot (d, "options-audio-jack").existsAsFile());

        // "<< none >>" for the output, then for the input: the page's device is closed
        // step by step, each list showing "none" for the side that is not open.
        auto& page = audioPage (d);
        auto* panel = page.getDevicePanel();
        ASSERT_NE (panel->getOutputDeviceList(), nullptr);
        panel->getOutputDeviceList()->setSelectedId (-1, juce::sendNotificationSync);
        pump (50);
        // Fetched again after the change, so the checks read the panel the page has now.
        panel = page.getDevicePanel();
        ASSERT_NE (page.getPageDeviceManager().getCurrentAudioDevice(), nullptr) << "the input is still open";
        // Accepts both 0, which a ComboBox reports when nothing is selected, and the -1 that was
        // just chosen.
        EXPECT_LE (panel->getOutputDeviceList()->getSelectedId(), 0) << "the output list shows no device";
        EXPECT_TRUE (panel->getOutputDeviceList()->getText().isEmpty());
        ASSERT_NE (panel->getInputDeviceList(), nullptr);
        EXPECT_GT (panel->getInputDeviceList()->getSelectedId(), 0);

        panel->getInputDeviceList()->setSelectedId (-1, juce::sendNotificationSync);
        pump (200);
        EXPECT_EQ (page.getPageDeviceManager().getCurrentAudioDevice(), nullptr);
        EXPECT_TRUE (kvtest::saveScreenshot (d, "options-audio-no-device").existsAsFile());

        // Apply with no device refuses and the window stays: the live device stays closed.
        EXPECT_FALSE (page.applySettings());
        EXPECT_EQ (liveDevice(), nullptr);
        pump (50);
        juce::AlertWindow* warning = nullptr;
        // The warning is a top-level window of its own, so it is looked for among the desktop's
        // components rather than inside the dialog.
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
                warning = box;
        ASSERT_NE (warning, nullptr);
        EXPECT_EQ (warning->getName(), OptionsAudio::applyErrorTitle);
        // The warning is dismissed and the messages pumped while the dialog still exists, so no
        // modal box is left over when the scope destroys it.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pump (50);
    }
    settle();

    // Closed without Apply: the show has its device back.
    ASSERT_NE (liveDevice(), nullptr);
    EXPECT_TRUE (synthSounds());
}
