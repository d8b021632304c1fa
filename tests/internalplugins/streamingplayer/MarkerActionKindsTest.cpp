// The marker action kinds carried out by the "ActionScheduler" thread on a gig of the
// test's engine, and the player in a rackspace on the manual audio device: its sound in
// the outputs and a marker that switches the rackspace and sends an OSC message.

#include "../../engine/EngineTestEnvironment.h"
#include "StreamingPlayerFixture.h"
#include "internalplugins/streamingplayer/actions/MarkerActionKinds.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "base/OptionKeys.h"
#include "base/StatusMessages.h"
#include "osc/OSCServer.h"
#include "OscDump.h"

#include <gtest/gtest.h>

namespace
{
    using Values = MarkerActionRegistry::Values;

    // A gig of three rackspaces, Intro (0), Verse (1) and Outro (2), with Intro selected and the
    // variations Soft and Loud added to Verse. The tests use these positions as plain numbers.
    struct ActionGig
    {
        ActionGig()
        {
            gig().addNewRackspace ("Intro", true);
            gig().addNewRackspace ("Verse", true);
            gig().addNewRackspace ("Outro", true);
            gig().getRackspace (1)->variations().addVariation ("Soft");
            gig().getRackspace (1)->variations().addVariation ("Loud");
            gig().switchToRackspace (0, -1, true, nullptr);
        }

        ~ActionGig()
        {
            // Runs while the environment and the registry still exist, as members are destroyed
            // after the destructor's body.
            gig().deleteAllRackspaces (true);
        }

        GigManager& gig()   { return *env.gig; }

        /** Runs one action of a kind and waits until the scheduler has done it. */
        void run (const juce::String& kind, Values values)
        {
            // A failed ASSERT leaves this function but not the test that called it, which goes on
            // to its own checks. Waiting for the scheduler is what lets a test read the gig right
            // after run().
            ASSERT_TRUE (registry.queue (kind, values, &env.context()));
            ASSERT_TRUE (registry.waitUntilIdle (3000));
        }

        // Declared before the registry and so destroyed after it: the context handed to queued
        // actions outlives the registry that runs them.
        kvtest::EngineTestEnvironment env;
        MarkerActionRegistry registry;
    };

    juce::String text (const char* t)   { return juce::String (t); }
}

TEST (MarkerActionKinds, GlobalSettingsFollowTheActionsAndADisabledActionDoesNothing)
{
    ActionGig g;

    g.run ("Set Global BPM", { { "bpm", text ("93.5") } });
    EXPECT_DOUBLE_EQ (g.gig().getGigTempo(), 93.5);
    // The tempo must still be 93.5 afterwards: a refused value is dropped, not clamped to a limit.
    g.run ("Set Global BPM", { { "bpm", text ("1000") } });   // refused by the gig
    EXPECT_DOUBLE_EQ (g.gig().getGigTempo(), 93.5);

    g.run ("Set Global Transpose", { { "transpose", text ("-5") } });
    EXPECT_EQ (g.gig().globalTranspose.load(), -5);

    g.run ("Metronome On/Off", { { "metronome", text ("1") } });
    EXPECT_TRUE (g.gig().isMetronomeActive());
    g.run ("Metronome On/Off", { { "metronome", text ("0") } });
    EXPECT_FALSE (g.gig().isMetronomeActive());

    // The actions above leave out "actionEnabled" and are carried out, so a missing entry counts
    // as enabled; the text "0" is what switches one off.
    g.run ("Set Global BPM", { { "actionEnabled", text ("0") }, { "bpm", text ("150") } });
    EXPECT_DOUBLE_EQ (g.gig().getGigTempo(), 93.5);
}

TEST (MarkerActionKinds, RackspaceActionsSwitchByNameAndStepWithinTheList)
{
    ActionGig g;

    g.run ("Switch to Rackspace", { { "r", text ("Verse") }, { "v", text ("Loud") } });
    EXPECT_EQ (g.gig().getCurrentRackspaceIndex(), 1);
    // The expected index is looked up by name, so the check does not depend on how many variations
    // the rackspace had before Soft and Loud were added.
    EXPECT_EQ (g.gig().getCurrentVariationIndex (), g.gig().getRackspace (1)->variations().getVariationIndexByName ("Loud"));

    // An unknown rackspace drops the whole action. The variation name does exist in the current
    // rackspace, but that does not matter.
    g.run ("Switch to Rackspace", { { "r", text ("Nowhere") }, { "v", text ("Loud") } });
    EXPECT_EQ (g.gig().getCurrentRackspaceIndex(), 1);

    // Loud was added right after Soft, so one step back from it must land on Soft.
    g.run ("Previous or Next", { { "option", text ("3") } });   // previous variation
    EXPECT_EQ (g.gig().getCurrentVariationIndex (), g.gig().getRackspace (1)->variations().getVariationIndexByName ("Soft"));
    g.run ("Previous or Next", { { "option", text ("0") } });   // next rackspace
    EXPECT_EQ (g.gig().getCurrentRackspaceIndex(), 2);
    // Stepping stops at the end of the list; wrapping round would give 0 here.
    g.run ("Previous or Next", { { "option", text ("0") } });   // already the last
    EXPECT_EQ (g.gig().getCurrentRackspaceIndex(), 2);
    // An option outside the known choices leaves the selection alone.
    g.run ("Previous or Next", { { "option", text ("-1") } });
    EXPECT_EQ (g.gig().getCurrentRackspaceIndex(), 2);

    // A program change to the system itself selects the rackspace of that number.
    g.gig().assignProgramChange (0, 0, 17, -1, true);
    // Program 17 was assigned to rackspace 0 just above, and the current one is 2, so reaching 0
    // shows that the message went through the gig's own program change table.
    g.run ("Send Program Change", { { "PC", text ("17") }, { "External", text ("0") }, { "Output", text ("") } });
    EXPECT_EQ (g.gig().getCurrentRackspaceIndex(), 0);

    // In setlist mode the rackspace switch is ignored.
    g.env.context().setSetlistMode (true);
    g.run ("Switch to Rackspace", { { "r", text ("Outro") }, { "v", text ("") } });
    // Switching the mode back at once cannot let the action through late, because run() returns
    // after the scheduler has finished it.
    g.env.context().setSetlistMode (false);
    EXPECT_EQ (g.gig().getCurrentRackspaceIndex(), 0);
}

TEST (MarkerActionKinds, MessagesReachTheStatusLineAndOSCPeersAndBadValuesAreRefused)
{
    ActionGig g;

    // Guards the list between the status line callback and the polling below, which may be on
    // different threads.
    std::mutex mutex;
    juce::StringArray shown;
    setStatusLine ([&] (const juce::String& t, bool) { const std::lock_guard<std::mutex> lock (mutex); shown.add (t); });
    g.run ("Display Message", { { "Display", text ("Chorus next") } });
    kvtest::pumpUntil ([&] { const std::lock_guard<std::mutex> lock (mutex); return ! shown.isEmpty(); }, 2000);
    // The callback holds references to the mutex and the list, so it must be removed before they
    // go out of scope.
    setStatusLine (nullptr);
    EXPECT_EQ (shown, juce::StringArray { "Chorus next" });

    kvtest::OscDump dump;
    g.env.options.setValue (OptionKeys::OSCEnabled, true);
    g.env.options.setValue (OptionKeys::OSCRackspaceListeningPort, 0);
    // Applied after both options are set, so the server starts with the values above.
    OSCServer::getInstance (g.env.context())->applySettings();
    // Three sends, of which one may arrive: the second is marked as having no valid address, and
    // the third names port 70000, above the highest port, 65535.
    g.run ("Send OSC Message", { { "validAddress", text ("1") }, { "edtOSCMessage", text ("/Lights/Scene 3 \"blue sky\"") },
                                 { "edtIPAddress", text ("127.0.0.1") }, { "edtPort", juce::String (dump.getPort()) } });
    g.run ("Send OSC Message", { { "validAddress", text ("0") }, { "edtOSCMessage", text ("Lights 4") },
                                 { "edtIPAddress", text ("127.0.0.1") }, { "edtPort", juce::String (dump.getPort()) } });
    g.run ("Send OSC Message", { { "validAddress", text ("1") }, { "edtOSCMessage", text ("/Lights 5") },
                                 { "edtIPAddress", text ("127.0.0.1") }, { "edtPort", text ("70000") } });
    // Waiting runs the message loop instead of blocking this thread, so work posted to it while
    // the dump waits is still done.
    dump.wait = [] (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); };
    const auto datagrams = dump.next();
    // Done before the assertions, since a failing ASSERT would return and leave the single server
    // instance to the tests that follow.
    OSCServer::deleteInstance();
    ASSERT_EQ (datagrams.size(), 1u);
    EXPECT_TRUE (datagrams[0][0].contains ("/Lights/Scene")) << datagrams[0][0];
    EXPECT_TRUE (datagrams[0][0].contains ("blue sky")) << datagrams[0][0];

    // A SysEx text from the gig is checked before it is sent; packed short messages unpack.
    juce::MidiMessage message;
    // "zz" is not hexadecimal, so nothing is built. The next text is accepted although its spaces
    // do not fall between all the bytes.
    EXPECT_FALSE (MarkerActionKinds::buildMidiMessage ({ { "isSysex", text ("1") }, { "long", text ("F0 zz F7") } }, message));
    ASSERT_TRUE (MarkerActionKinds::buildMidiMessage ({ { "isSysex", text ("1") }, { "long", text ("F043 10 4CF7") } }, message));
    EXPECT_EQ (juce::String::toHexString (message.getRawData(), message.getRawDataSize()), "f0 43 10 4c f7");
    // The message is packed with the status in the lowest byte and passed as decimal text,
    // 6569105. From the low end, 0x91 is note-on for channel 2, 0x3c is note 60 and 0x64 is
    // velocity 100.
    ASSERT_TRUE (MarkerActionKinds::buildMidiMessage ({ { "isSysex", text ("0") }, { "short", juce::String (0x643c91) } }, message));
    EXPECT_TRUE (message.isNoteOn());
    EXPECT_EQ (message.getChannel(), 2);
    EXPECT_EQ (message.getNoteNumber(), 60);
    EXPECT_EQ (message.getVelocity(), 100);
}

TEST (MarkerActionKinds, AFailingOrUnknownActionNeverStopsTheScheduler)
{
    kvtest::RecordingActions actions;
    // Replaces the handler of a known kind with one that throws.
    actions.registry.registerKind ("Set Global BPM", [] (EngineContext*, Values&) { throw std::runtime_error ("broken"); });

    EXPECT_FALSE (actions.registry.queue ("Launch Rockets", {}, nullptr));
    // Still true: queueing checks the kind, and the exception comes later, when the scheduler runs
    // the action. The message queued behind it shows that the thread carried on.
    EXPECT_TRUE (actions.registry.queue ("Set Global BPM", {}, nullptr));
    EXPECT_TRUE (actions.registry.queue ("Display Message", { { "Display", text ("after") } }, nullptr));
    EXPECT_EQ (actions.taken(), (std::vector<juce::String> { "Display Message:after" }));
    // The count and the first name are fixed here, so a kind added to or removed from the list has
    // to be followed by this test.
    EXPECT_EQ (MarkerActionRegistry::getKindNames().size(), 14);
    EXPECT_EQ (MarkerActionRegistry::getKindNames()[0], "Display Message");
}

TEST (StreamingPlayerInAGig, PlaysIntoTheOutputsAndAMarkerSwitchesTheRackspace)
{
    ActionGig g;
    kvtest::TempFolder folder;
    const auto file = folder / "backing.wav";
    // Half a second of constant signal with a different level on each side, so one sample per
    // channel is enough to tell the file from silence and left from right.
    ASSERT_TRUE (kvtest::writeWavFile (file, 48000.0, 2, 24000, kvtest::constant ({ 0.25f, -0.5f })));

    auto& gig = g.gig();
    auto* rackspace = gig.getRackspace (0);
    const auto block = (juce::uint32) rackspace->addPlugin (kvtest::internalDescription ("Streaming Audio File Player"));
    ASSERT_NE (block, 0u);
    rackspace->addConnection (block, 0, rackspace->getState().getAudioOutputNodeId(), 0);
    rackspace->addConnection (block, 1, rackspace->getState().getAudioOutputNodeId(), 1);
    auto* player = dynamic_cast<StreamingAudioFilePlayerProcessor*> (rackspace->getProcessorForNode (block));
    ASSERT_NE (player, nullptr);
    // Set before the track is added, so cache files go to the test's own folder.
    player->getTrackList().cacheFolderSource = [&folder] { return folder.get(); };
    ASSERT_TRUE (player->getTrackList().addTrack (file.getFullPathName()));
    // A quarter of a second in, 12,000 samples or about 23.4 blocks of 512, which leaves as much
    // of the file after the marker as before it.
    auto* marker = player->getTrackList().getCurrentTrack()->addMarker (0.25f, Marker::cueMarker, 0xffff0000, "Outro");
    marker->actions.addAction ("Switch to Rackspace", { { "r", text ("Outro") }, { "v", text ("") } });
    gig.switchToRackspace (0, -1, true, nullptr);
    g.env.deliverMessages();

    player->setParameterByIndex (StreamingAudioFilePlayerProcessor::playParameter, 1.0f);
    int loud = 0, blocks = 0;

    // Ends when the marker has switched the rackspace. The cap of 400 blocks, about 4.3 seconds of
    // sound, keeps a marker that never fires from hanging the test.
    while (gig.getCurrentRackspaceIndex() == 0 && blocks < 400)
    {
        // Blocks are rendered faster than real time, so the reader must first have 512 samples
        // ready; otherwise the count of loud blocks would depend on the disk.
        player->waitForReadAhead (512);
        ASSERT_TRUE (g.env.process (512));
        const auto& out = g.env.device().getLastOutput();

        if (std::abs (out.getSample (0, 100) - 0.25f) < 1.0e-3f && std::abs (out.getSample (1, 100) + 0.5f) < 1.0e-3f)
            ++loud;

        ++blocks;
        // The action is carried out away from the audio callback. Letting the worker and the
        // messages catch up after each block keeps the block count close to the marker's position.
        player->waitForWorker();
        g.env.deliverMessages();
    }

    EXPECT_EQ (gig.getCurrentRackspaceIndex(), 2);
    EXPECT_GE (loud, 20);                 // the file in the outputs, at its level
    // Accepts 0.10 to 0.40 seconds. A switch in the 24th block gives 24 * 512 / 48000 = 0.256,
    // which leaves room for an action that takes effect some blocks late.
    EXPECT_NEAR (blocks * 512 / 48000.0, 0.25, 0.15);
}
