// The application as its own process on a private JACK server with the dummy backend,
// driven over OSC by liblo's own tools as a performer's tablet would: oscsend sends the
// commands from this machine, oscdump is the remote client the replies go to. Lists come
// back as one bundle each, only to the configured client; a host not allowed is ignored
// and logged once; a port another program holds is reported and OSC switched off.

#include "../engine/GigFileBuilder.h"
#include "../osc/OSCPacketDecoderCorpus.h"
#include "../osc/OSCTestPeer.h"
#include "midi/MIDIMessageReceiver.h"
#include "midi/MIDIMessageSender.h"

#include "JackServer.h"
#include "OscDump.h"
#include "KorvaneProcess.h"
#include "TempFolder.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <thread>

namespace
{
struct OSCProcess : public ::testing::Test
{
    kvtest::JackServer jack;
    kvtest::TemporaryHome home { false };
    kvtest::TempFolder folder;
    juce::StringPairArray env = home.getEnvironment();
    kvtest::OscDump client;   // the remote client of the options
    int port = kvtest::OSCTestPeer().getPort();

    OSCProcess()   { env.set ("KV_DIALOG_ANSWER", "0"); }

    juce::File logFile() const       { return home.getLogFolder().getChildFile ("Korvane.log"); }
    juce::File optionsFile() const   { return home.getOptionsFolder().getChildFile ("Korvane.settings"); }

    void writeOptions (int listeningPort, bool enabled = true, const juce::String& extra = {}, int clientPort = -1)
    {
        if (clientPort < 0)
            clientPort = client.getPort();
        home.getOptionsFolder().createDirectory();
        optionsFile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>"
                                       "<VALUE name=\"OSCEnabled\" val=\"" + juce::String (enabled ? 1 : 0) + "\"/>"
                                       "<VALUE name=\"OSCRackspaceListeningPort\" val=\"" + juce::String (listeningPort) + "\"/>"
                                       "<VALUE name=\"OSCRemoteClientIPAddress\" val=\"127.0.0.1\"/>"
                                       "<VALUE name=\"OSCRemoteClientListeningPort\" val=\"" + juce::String (clientPort) + "\"/>"
                                       + extra + "</PROPERTIES>\n");
    }

    /** Three rackspaces, each with three variations named after it. */
    juce::File writeGig()
    {
        const auto file = folder.get().getChildFile ("Osc Show.gig");
        kvtest::GigFileBuilder builder;
        for (auto* name : { "One", "Two", "Three" })
        {
            auto* r = builder.addRackspace (name);
            r->variations().renameVariation (0, juce::String (name) + " A");
            r->variations().addVariation (juce::String (name) + " B");
            r->variations().addVariation (juce::String (name) + " C");
        }
        juce::String problem;
        EXPECT_TRUE (builder.save (file, problem)) << problem;
        return file;
    }

    /** oscsend: a message from this machine to the application's port. */
    void send (const juce::StringArray& addressTypesAndValues)
    {
        juce::StringArray args { "oscsend", "127.0.0.1", juce::String (port) };
        args.addArray (addressTypesAndValues);
        const auto result = ProcessLauncher::run (args, 10000);
        EXPECT_TRUE (result.started && result.exitCode == 0) << args.joinIntoString (" ") << ": " << result.output;
    }

    /** The variation list of the current rackspace, as the client hears it. */
    juce::String currentVariations()
    {
        send ({ "/Korvane/ListAllVariations" });
        return client.nextMessages().joinIntoString ("|");
    }

    /** What a switch to the rackspace sends: its panel state ("/ClearAll", the name part,
        transpose, tempo; these gigs' panels hold no widgets), the name part once: the
        variation the switch takes is no variation switch of its own. */
    static juce::String panelState (int index, const juce::String& rackspace, const juce::String& variation,
                                    int transpose = 0, const juce::String& bpm = "120.000000")
    {
        const auto name = "/RackspaceName s \"" + rackspace + " : " + variation + "\"|/RackspaceIndex i " + juce::String (index);
        return "/ClearAll|" + name + "|/CurrentGlobalTranspose i " + juce::String (transpose) + "|/CurrentBPM f " + bpm;
    }

    static juce::String variationsOf (const juce::String& rackspace)
    {
        return "/VariationListStart|/Variation s \"" + rackspace + " A\"|/Variation s \"" + rackspace + " B\"|/Variation s \""
               + rackspace + " C\"|/VariationListEnd";
    }

    void startAndWait (kvtest::KorvaneProcess& app, const juce::String& title)
    {
        const auto problem = kvtest::waitForStartup (app, logFile(), title);
        ASSERT_TRUE (problem.isEmpty()) << problem;

        // What the application tells the client once it runs ("/SetListChanged") is not
        // what these tests ask for.
        client.next (1500);
    }

    /** A MIDI In (OSC) block under the handle, sysex let through, wired to a MIDI Out
        (OSC) block that sends to the port: the MIDI In block's id, 0 when not built. */
    static juce::uint32 addOSCMidiInToOut (RackSpace& rackspace, const juce::String& handle, int port)
    {
        const auto in = kvtest::addOSCMidiIn (rackspace, handle);
        const auto out = (juce::uint32) rackspace.addPlugin (kvtest::oscBlockDescription ("MIDI Out"));
        auto* receiver = dynamic_cast<MIDIMessageReceiver*> (rackspace.getProcessorForNode (in));
        auto* sender = dynamic_cast<MIDIMessageSender*> (rackspace.getProcessorForNode (out));
        if (receiver == nullptr || sender == nullptr)
            return 0;

        receiver->setParameter (MIDIMessageReceiver::blockSysexParameter, 0.0f);
        sender->setOSCHostAndPort ("127.0.0.1", port);
        sender->mapAllToChannel = false;
        sender->resetOnSwitch = false;
        constexpr int midi = juce::AudioProcessorGraph::midiChannelIndex;
        return rackspace.addConnection (in, midi, out, midi) ? in : 0u;
    }

    void closeAndWait (kvtest::KorvaneProcess& app, const juce::String& title)
    {
        EXPECT_EQ (kvtest::windowTool ({ "close", title, juce::String (app.getPid()) }).exitCode, 0);
        EXPECT_TRUE (app.waitForExit (30000));
    }
};
} // namespace

TEST_F (OSCProcess, CommandsSwitchAndListsComeBackAsOneBundleToTheClientOnly)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    writeOptions (port);
    const auto gig = writeGig();
    ASSERT_FALSE (HasFailure());

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    startAndWait (app, "Osc Show");
    ASSERT_FALSE (HasFailure());

    // The rackspace list: one bundle, to the configured client.
    send ({ "/Korvane/ListAllRackspaces" });
    const auto lists = client.next();
    ASSERT_EQ (lists.size(), 1u);
    EXPECT_EQ (lists[0].joinIntoString ("|"),
               "/RackspaceListStart|/RackspaceCount i 3|/Rackspace is 0 \"One\"|/Rackspace is 1 \"Two\"|"
               "/Rackspace is 2 \"Three\"|/RackspaceListEnd");

    // A sender as such hears nothing: replies only go to the client of the options.
    kvtest::OSCTestPeer tablet ("127.0.0.1");
    EXPECT_TRUE (tablet.send (port, "/Korvane/ListAllRackspaces", lo_message_new()));
    EXPECT_EQ (client.next().size(), 1u);
    EXPECT_TRUE (tablet.receive (300).empty());

    // Switching by name with a variation; a name no rackspace has changes nothing;
    // a float index is rounded (0.6 -> 1).
    // Each switch sends the new rackspace's panel state in its order.
    send ({ "/Korvane/SwitchToRack", "si", "Three", "2" });
    EXPECT_EQ (client.nextMessages().joinIntoString ("|"), panelState (2, "Three", "Three C"));
    EXPECT_EQ (currentVariations(), variationsOf ("Three"));
    send ({ "/Korvane/SwitchToRack", "si", "Nowhere", "0" });
    send ({ "/Korvane/SwitchToRack", "f", "0.6" });
    EXPECT_EQ (client.nextMessages().joinIntoString ("|"), panelState (1, "Two", "Two A"));
    EXPECT_EQ (currentVariations(), variationsOf ("Two"));

    // A variation switch sends only the name part, once.
    send ({ "/Korvane/SwitchToRack", "ii", "1", "2" });
    EXPECT_EQ (client.nextMessages().joinIntoString ("|"), "/RackspaceName s \"Two : Two C\"|/RackspaceIndex i 1");
    send ({ "/Korvane/ListAllVariations", "s", "One" });
    EXPECT_EQ (client.nextMessages().joinIntoString ("|"), variationsOf ("One"));

    // A parse failure changes nothing and answers nothing; a reply carries no prefix.
    send ({ "/SetGlobalTranspose", "f", "2.0" });
    send ({ "/GetGlobalTranspose" });
    EXPECT_EQ (client.nextMessages(), juce::StringArray ({ "/GlobalTranspose i 0" }));
    send ({ "/SetGlobalTranspose", "i", "-3" });
    send ({ "/GlobalRackspace/GetGlobalTranspose" });
    EXPECT_EQ (client.nextMessages(), juce::StringArray ({ "/CurrentGlobalTranspose i -3", "/GlobalTranspose i -3" }))
        << "the transpose applied is told without asking, then the answer";
    send ({ "/GetGlobalTranspose", "i", "1" });   // an argument: nothing
    EXPECT_TRUE (client.next (800).empty());

    // Tempo: numbers of both kinds; a value the tempo refuses leaves it.
    send ({ "/SetBPM", "i", "100" });
    send ({ "/AdjustBPM", "f", "2.5" });
    send ({ "/SetBPM", "f", "5000" });
    send ({ "/GetCurrentBPM" });
    EXPECT_EQ (client.nextMessages(), juce::StringArray ({ "/CurrentBPM f 100.000000", "/CurrentBPM f 102.500000",
                                                           "/CurrentBPM f 102.500000" }))
        << "each tempo set is told, then the answer";

    closeAndWait (app, "Osc Show");
    EXPECT_TRUE (app.getStdout().contains ("OSC parse exception caught")) << app.getStdout();
}

TEST_F (OSCProcess, OnlyThisMachineAndTheAllowedSendersAreServed)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    // The allowed senders default to the remote client's address (127.0.0.1 here).
    writeOptions (port);
    const auto gig = writeGig();

    kvtest::OSCTestPeer stranger ("127.0.0.2");
    ASSERT_TRUE (stranger.isBound());

    {
        kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
        startAndWait (app, "Osc Show");
        ASSERT_FALSE (HasFailure());

        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE (stranger.send (port, "/Korvane/ListAllRackspaces", lo_message_new()));
        auto* m = lo_message_new();
        lo_message_add_int32 (m, 2);
        EXPECT_TRUE (stranger.send (port, "/Korvane/SwitchToRack", m));
        EXPECT_TRUE (client.next (1000).empty());
        EXPECT_EQ (currentVariations(), variationsOf ("One")) << "127.0.0.1 is always served";

        closeAndWait (app, "Osc Show");
        const auto log = kvtest::logOfProcess (logFile(), app);
        EXPECT_EQ (log.indexOf ("127.0.0.2"), log.lastIndexOf ("127.0.0.2")) << log;
        EXPECT_TRUE (log.contains ("127.0.0.2")) << log;
    }

    for (auto* allowed : { "127.0.0.5, 127.0.0.2", "*" })
    {
        SCOPED_TRACE (allowed);
        writeOptions (port, true, "<VALUE name=\"OSCAllowedSenders\" val=\"" + juce::String (allowed) + "\"/>");
        kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
        startAndWait (app, "Osc Show");
        ASSERT_FALSE (HasFailure());

        auto* m = lo_message_new();
        lo_message_add_int32 (m, 2);
        EXPECT_TRUE (stranger.send (port, "/Korvane/SwitchToRack", m));
        EXPECT_EQ (client.nextMessages().joinIntoString ("|"), panelState (2, "Three", "Three A"));
        EXPECT_TRUE (stranger.send (port, "/Korvane/ListAllVariations", lo_message_new()));
        EXPECT_EQ (client.nextMessages().joinIntoString ("|"), variationsOf ("Three"));
        closeAndWait (app, "Osc Show");
    }
}

TEST_F (OSCProcess, NothingIsAnsweredWhileOSCIsOff)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    writeOptions (port, false);
    const auto gig = writeGig();

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    startAndWait (app, "Osc Show");
    ASSERT_FALSE (HasFailure());

    send ({ "/Korvane/ListAllRackspaces" });
    send ({ "/GetCurrentBPM" });
    EXPECT_TRUE (client.next (1500).empty());
    closeAndWait (app, "Osc Show");
}

TEST_F (OSCProcess, MalformedDatagramsFromThisMachineAreDroppedAndTheProgramStillAnswers)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    writeOptions (port);
    const auto gig = writeGig();

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    startAndWait (app, "Osc Show");
    ASSERT_FALSE (HasFailure());

    // The first of the corpus is the 24-byte message whose address is no UTF-8;
    // this machine is always served, over IPv4 and IPv6.
    const auto corpus = kvtest::OSCPacketDecoderCorpus::malformed();
    kvtest::OSCTestPeer local ("127.0.0.1");
    for (const auto& c : corpus)
        EXPECT_TRUE (local.sendBytes (port, c.bytes.data(), c.bytes.size())) << c.name;

    const int v6 = socket (AF_INET6, SOCK_DGRAM, 0);
    if (v6 >= 0)
    {
        sockaddr_in6 to {};
        to.sin6_family = AF_INET6;
        to.sin6_port = htons ((uint16_t) port);
        to.sin6_addr = in6addr_loopback;
        const auto& first = corpus.front().bytes;
        sendto (v6, first.data(), first.size(), 0, reinterpret_cast<sockaddr*> (&to), sizeof (to));
        close (v6);
    }

    EXPECT_EQ (currentVariations(), variationsOf ("One"));
    EXPECT_TRUE (app.isRunning());
    closeAndWait (app, "Osc Show");
    EXPECT_EQ (app.getExitCode(), 0);
}

TEST_F (OSCProcess, APortAnotherProgramHoldsIsReportedAndOSCSwitchedOff)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    kvtest::OSCTestPeer holder;
    writeOptions (holder.getPort());

    kvtest::KorvaneProcess app ({}, env);
    startAndWait (app, "Untitled");
    ASSERT_FALSE (HasFailure());

    EXPECT_TRUE (app.getStderr().contains ("Dialog: OSC Listening Failure: port number " + juce::String (holder.getPort())
                                           + ": Korvane could not open your selected port"))
        << app.getStderr();

    closeAndWait (app, "Untitled");
    auto options = juce::XmlDocument::parse (optionsFile());
    ASSERT_NE (options, nullptr);
    auto* enabled = options->getChildByAttribute ("name", "OSCEnabled");
    ASSERT_NE (enabled, nullptr);
    EXPECT_EQ (enabled->getStringAttribute ("val"), "0") << "the next start does not try again";
}

TEST_F (OSCProcess, SetlistSongAndWindowCommands)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    writeOptions (port);
    const auto gig = writeGig();

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    startAndWait (app, "Osc Show");
    ASSERT_FALSE (HasFailure());

    // Outside setlist mode the song commands do nothing, not even read their arguments.
    send ({ "/SelectSongByIndex", "s", "first" });
    send ({ "/Korvane/SelectSetList", "i", "0" });

    // Setlist names: the range asked for, empty names past the list; a range up to
    // 2^31 is cut to what one request may send.
    send ({ "/Korvane/GetSetLists", "ii", "0", "3" });
    EXPECT_EQ (client.nextMessages(), juce::StringArray ({ "/SetListsStart", "/SetListName0 s \"All Songs\"", "/SetListName1 s \"\"",
                                                           "/SetListName2 s \"\"", "/SetListsEnd" }));
    send ({ "/Korvane/GetSetLists", "ii", "0", "2147483647" });
    const auto capped = client.nextMessages();
    EXPECT_FALSE (capped.isEmpty());
    for (auto& m : capped)   // a burst of datagrams on loopback may lose some, never send more
        EXPECT_TRUE (! m.startsWith ("/SetListName") || m.fromFirstOccurrenceOf ("/SetListName", false, false).getIntValue() < 1024) << m;

    send ({ "/SetList/GetSongList" });
    EXPECT_EQ (client.nextMessages(), juce::StringArray ({ "/SongListStart s \"All Songs\"", "/SongListEnd" }));
    send ({ "/Song/GetSongParts" });
    const auto parts = client.next();
    ASSERT_EQ (parts.size(), 1u);
    EXPECT_EQ (parts[0], juce::StringArray ({ "/SongPartsStart", "/SongPartsEnd" }));

    // Status and widget lists; "/Refresh" 0 does nothing, "/Refresh" sends the current
    // and the global rackspace's widget lists, one bundle each.
    send ({ "/GetRecordStatus" });
    EXPECT_EQ (client.nextMessages(), juce::StringArray ({ "/RecordStatus i 0" }));
    send ({ "/RackSpace/ListOSCWidgets" });
    EXPECT_EQ (client.nextMessages(), juce::StringArray ({ "/WidgetListStart", "/WidgetListEnd" }));
    send ({ "/Refresh", "i", "0" });
    EXPECT_TRUE (client.next (800).empty());
    send ({ "/Refresh" });
    const auto refresh = client.next();
    ASSERT_GE (refresh.size(), 2u);
    EXPECT_EQ (refresh[0], juce::StringArray ({ "/WidgetListStart", "/WidgetListEnd" }));
    EXPECT_EQ (refresh[1], juce::StringArray ({ "/GlobalRackspace/WidgetListStart", "/GlobalRackspace/WidgetListEnd" }));
    juce::StringArray rest;
    for (size_t i = 2; i < refresh.size(); ++i)
        rest.addArray (refresh[i]);
    EXPECT_EQ (rest.joinIntoString ("|"), panelState (0, "One", "One A"))
        << "then the panel state";

    // The setlist view enters setlist mode: rackspace switches stop, a closed gate reads
    // no arguments, and the song commands read theirs (one parse failure).
    send ({ "/Actions/SetlistView" });
    EXPECT_EQ (client.nextMessages(), juce::StringArray ({ "/SwitchedToSetlistView" }));
    send ({ "/Korvane/SwitchToRack", "i", "2" });
    send ({ "/RackSpace/SetVariation", "s", "second" });
    send ({ "/SelectSongByIndex", "s", "first" });
    juce::Thread::sleep (300);
    EXPECT_EQ (currentVariations(), variationsOf ("One"));

    closeAndWait (app, "Osc Show");
    const auto out = app.getStdout();
    EXPECT_EQ (out.indexOf ("OSC parse exception caught"), out.lastIndexOf ("OSC parse exception caught")) << out;
    EXPECT_TRUE (out.contains ("OSC parse exception caught")) << out;
}

TEST_F (OSCProcess, AnOSCMidiOutBlockSendsItsActivationAndResetInOrder)
{
    // "Two" holds a MIDI Out (OSC) block on channel 2 that selects bank 2/3, program 5
    // and plays one extra note when the rackspace activates, and resets its channel when
    // it deactivates; it sends to an oscdump of its own.
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    writeOptions (port);
    kvtest::OscDump synth;

    const auto gig = folder.get().getChildFile ("Osc Midi Show.gig");
    {
        kvtest::GigFileBuilder builder;
        builder.addRackspace ("One");
        auto* two = builder.addRackspace ("Two");
        auto description = kvtest::internalDescription ("MIDI Out");
        description.descriptiveName = "OSC";
        description.name << " (OSC)";
        const int node = two->addPlugin (description);
        auto* block = dynamic_cast<MIDIMessageSender*> (two->getProcessorForNode ((juce::uint32) node));
        ASSERT_NE (block, nullptr);
        ASSERT_TRUE (block->isOSCBlock());
        block->setOSCHostAndPort ("127.0.0.1", synth.getPort());
        block->channelNumber = 2;
        block->sendBank = block->sendPC = true;
        block->bankMSB = 2;
        block->bankLSB = 3;
        block->pcToSend = 5;
        ASSERT_TRUE (TargetedMidiMessage::parseList ("OSC: 0x90 0x3C 0x64", block->extraMessages, ",;").isEmpty());
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    startAndWait (app, "Osc Midi Show");
    ASSERT_FALSE (HasFailure());

    const juce::StringArray activation { "/MidiOut/Midi iii 177 0 2", "/MidiOut/Midi iii 177 32 3",
                                         "/MidiOut/Midi ii 193 5", "/MidiOut/Midi iii 144 60 100" };
    const juce::StringArray reset { "/MidiOut/Midi iii 177 123 0", "/MidiOut/Midi iii 177 120 0",
                                    "/MidiOut/Midi iii 177 121 0", "/MidiOut/Midi iii 177 64 0",
                                    "/MidiOut/Midi iii 225 0 64" };
    EXPECT_TRUE (synth.next (500).empty()) << "nothing while the gig loads and \"One\" plays";

    send ({ "/Korvane/SwitchToRack", "i", "1" });
    EXPECT_EQ (synth.nextMessages(), activation);
    send ({ "/Korvane/SwitchToRack", "i", "0" });
    EXPECT_EQ (synth.nextMessages(), reset);
    send ({ "/Korvane/SwitchToRack", "i", "0" });
    EXPECT_TRUE (synth.next (800).empty()) << "no second reset without an activation";
    send ({ "/Korvane/SwitchToRack", "i", "1" });
    EXPECT_EQ (synth.nextMessages(), activation);

    closeAndWait (app, "Osc Midi Show");
}

TEST_F (OSCProcess, TheReceiveOptionGatesOnlyTheGatedSwitches)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    const auto gig = writeGig();

    for (const bool receive : { false, true })
    {
        SCOPED_TRACE (receive ? "receiving rackspaces and songs" : "not receiving rackspaces and songs");
        writeOptions (port, true, "<VALUE name=\"OSCEnableRxRackspacesAndSongs\" val=\"" + juce::String (receive ? 1 : 0) + "\"/>");
        kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
        startAndWait (app, "Osc Show");
        ASSERT_FALSE (HasFailure());

        // "/Korvane/SwitchToRackSpace" follows the option; "/Korvane/SwitchToRack" never does.
        send ({ "/Korvane/SwitchToRackSpace", "i", "2" });
        EXPECT_EQ (client.nextMessages (receive ? 3000 : 800).joinIntoString ("|"), receive ? panelState (2, "Three", "Three A") : "");
        EXPECT_EQ (currentVariations(), variationsOf (receive ? "Three" : "One"));
        send ({ "/Korvane/SwitchToRack", "i", "1" });
        EXPECT_EQ (client.nextMessages().joinIntoString ("|"), panelState (1, "Two", "Two A"));
        EXPECT_EQ (currentVariations(), variationsOf ("Two"));

        closeAndWait (app, "Osc Show");
    }
}

TEST_F (OSCProcess, OneDatagramRunsOnTheReceiveThreadFirstThenInOrderOnTheMessageThread)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    writeOptions (port);
    const auto gig = writeGig();

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    startAndWait (app, "Osc Show");
    ASSERT_FALSE (HasFailure());

    // One bundle with a bundle inside: the message-thread commands run depth first in
    // the bundle's order; the rackspace switch at its end is a receive-thread command,
    // so it has run before any of them, and the variation list already shows "Three".
    auto message = [] (std::initializer_list<int> ints)
    {
        auto* m = lo_message_new();
        for (auto i : ints)
            lo_message_add_int32 (m, i);
        return m;
    };
    auto* inner = lo_bundle_new (LO_TT_IMMEDIATE);
    lo_bundle_add_message (inner, "/SetGlobalTranspose", message ({ 2 }));
    lo_bundle_add_message (inner, "/GetGlobalTranspose", message ({}));
    auto* outer = lo_bundle_new (LO_TT_IMMEDIATE);
    lo_bundle_add_message (outer, "/SetGlobalTranspose", message ({ 1 }));
    lo_bundle_add_bundle (outer, inner);
    lo_bundle_add_message (outer, "/SetGlobalTranspose", message ({ 3 }));
    lo_bundle_add_message (outer, "/GetGlobalTranspose", message ({}));
    lo_bundle_add_message (outer, "/Korvane/ListAllVariations", message ({}));
    lo_bundle_add_message (outer, "/Korvane/SwitchToRack", message ({ 2 }));

    size_t size = 0;
    void* bytes = lo_bundle_serialise (outer, nullptr, &size);
    kvtest::OSCTestPeer tablet;
    EXPECT_TRUE (tablet.sendBytes (port, bytes, size));
    free (bytes);
    lo_bundle_free_recursive (outer);

    // The switch's panel state was posted before the message-thread commands; each
    // transpose applied is announced as it is applied, before the answer that asks for it.
    EXPECT_EQ (client.nextMessages().joinIntoString ("|"),
               panelState (2, "Three", "Three A") + "|/CurrentGlobalTranspose i 1|/CurrentGlobalTranspose i 2|/GlobalTranspose i 2"
                   "|/CurrentGlobalTranspose i 3|/GlobalTranspose i 3|" + variationsOf ("Three"));

    // Addresses are matched exactly: another case, a pattern or a shorter address
    // reaches no command.
    for (auto* near : { "/korvane/listallrackspaces", "/Korvane/ListAll*", "/Korvane/ListAllRackspace", "/Korvane" })
    {
        send ({ near });
        EXPECT_EQ (client.nextMessages (600).joinIntoString ("|"), "") << near;
    }

    // The global rackspace answers behind its prefix; the current rackspace as well
    // without it; a prefix on a command the global rackspace does not have, nothing.
    send ({ "/GlobalRackspace/Korvane/ListAllVariations" });
    EXPECT_EQ (client.nextMessages().joinIntoString ("|"), variationsOf ("Three"));
    send ({ "/GlobalRackspace/NoSuchCommand" });
    EXPECT_EQ (client.nextMessages (800).joinIntoString ("|"), "");

    closeAndWait (app, "Osc Show");
}

TEST_F (OSCProcess, WhatArrivesWhileTheGigIsSavedIsNeitherHandledNorAnswered)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    // The remote client is a peer of the test that counts the replies as they come.
    kvtest::OSCTestPeer replies;
    writeOptions (port, true, {}, replies.getPort());

    // Enough rackspaces that writing the gig takes some milliseconds, many requests' worth
    // (each one loads in about 130 ms at start-up: no more than that).
    const auto gig = folder.get().getChildFile ("Big Show.gig");
    {
        kvtest::GigFileBuilder builder;
        for (int r = 0; r < 40; ++r)
        {
            auto* rack = builder.addRackspace ("Rack " + juce::String (r));
            for (int v = 0; v < 4; ++v)
                rack->variations().addVariation ("Variation " + juce::String (v));
        }
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    kvtest::KorvaneProcess app ({ gig.getFullPathName() }, env);
    const auto problem = kvtest::waitForStartup (app, logFile(), "Big Show");
    ASSERT_TRUE (problem.isEmpty()) << problem;
    while (! replies.receive (1000).empty()) {}   // the first rackspace's panel state

    // A tablet asks for the tempo every half millisecond; every request answered
    // brings one "/CurrentBPM".
    std::atomic<bool> stop { false };
    std::atomic<int> requests { 0 }, answers { 0 };
    std::thread reader ([&]
    {
        while (! stop.load())
            for (auto& m : replies.receive (20))
                answers += m.getAddressPattern().toString() == "/CurrentBPM" ? 1 : 0;
    });
    // For the time given, and on a loaded machine (where each pause lasts longer) until
    // at least the number of requests given have gone out.
    auto flood = [&] (int milliseconds, int atLeast)
    {
        kvtest::OSCTestPeer tablet;
        const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        for (int sent = 0; sent < atLeast || juce::Time::getMillisecondCounter() < until; ++sent)
        {
            tablet.send (port, "/GetCurrentBPM", lo_message_new());
            ++requests;
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    };
    auto settled = [&]
    {
        // Until the answers stop coming.
        for (int last = -1; last != answers.load();)
        {
            last = answers.load();
            juce::Thread::sleep (300);
        }
    };

    // Without a save every request is answered.
    flood (1000, 600);
    settled();
    const int requestsBefore = requests.load(), answersBefore = answers.load();
    EXPECT_GT (requestsBefore, 500);
    EXPECT_EQ (answersBefore, requestsBefore);

    // Ctrl+S while the tablet goes on: the requests that arrive while the gig is being
    // written are dropped, not answered once it is written.
    gig.setLastModificationTime (juce::Time (2020, 0, 1, 0, 0));
    const auto before = gig.getLastModificationTime();
    std::thread tablet (flood, 3000, 0);
    juce::Thread::sleep (500);
    kvtest::windowTool ({ "key", "Big Show", "ctrl+s", juce::String (app.getPid()) });
    tablet.join();
    settled();
    stop = true;
    reader.join();

    EXPECT_NE (gig.getLastModificationTime(), before) << "Ctrl+S did not save the gig";
    const int requestsDuring = requests.load() - requestsBefore, answersDuring = answers.load() - answersBefore;
    RecordProperty ("droppedWhileSaving", requestsDuring - answersDuring);
    std::cout << "requests while saving: " << requestsDuring << ", answered: " << answersDuring << std::endl;
    EXPECT_LT (answersDuring, requestsDuring) << "nothing was dropped while the gig was written";
    EXPECT_GT (answersDuring, requestsDuring / 2) << "answers stopped for longer than the save";

    closeAndWait (app, "Big Show");
}

TEST_F (OSCProcess, AnOSCMidiInBlockAnswersItsCommandsAndForwardsOverItsPatchbay)
{
    // "One": a MIDI In (OSC) block under the handle "midi_osc" wired to a MIDI Out (OSC)
    // block that sends to one oscdump, and to a second MIDI In block that merges it and
    // sends everything over its OSC patchbay to another oscdump.
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    writeOptions (port);
    kvtest::OscDump synth, patchbay;

    const auto gig = folder.get().getChildFile ("Osc Midi In Show.gig");
    {
        kvtest::GigFileBuilder builder;
        auto* one = builder.addRackspace ("One");

        const auto in = addOSCMidiInToOut (*one, "midi_osc", synth.getPort());
        ASSERT_NE (in, 0u);

        const auto merged = (juce::uint32) one->addPlugin (kvtest::oscBlockDescription ("MIDI In"));
        auto* patched = dynamic_cast<MIDIMessageReceiver*> (one->getProcessorForNode (merged));
        ASSERT_NE (patched, nullptr);
        patched->setMidiMergeEnabled (true);
        patched->setParameter (MIDIMessageReceiver::blockSysexParameter, 0.0f);
        patched->setOSCAddress ("/patch/Midi");
        patched->setOSCTarget ("127.0.0.1", patchbay.getPort());
        patched->oscPatchbayEnabled = true;

        constexpr int midi = juce::AudioProcessorGraph::midiChannelIndex;
        ASSERT_TRUE (one->addConnection (in, midi, merged, midi));
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    startAndWait (app, "Osc Midi In Show");
    ASSERT_FALSE (HasFailure());
    synth.next (300);
    patchbay.next (300);

    struct Case
    {
        juce::StringArray command;
        const char* heard;   // as the MIDI Out block sends it; "" for nothing
    };
    const Case cases[] = {
        { { "/midi_osc/NoteOn", "iii", "60", "100", "0" }, "/MidiOut/Midi iii 144 60 100" },   // channel 0 is 1
        { { "/midi_osc/NoteOff", "iii", "60", "0", "1" }, "/MidiOut/Midi iii 128 60 0" },
        { { "/midi_osc/NoteOn", "iii", "62", "200", "17" }, "/MidiOut/Midi iii 159 62 127" },  // 16; velocity 127
        { { "/midi_osc/NoteOff", "iii", "62", "0", "16" }, "/MidiOut/Midi iii 143 62 0" },
        { { "/midi_osc/Midi", "iii", "176", "7", "90" }, "/MidiOut/Midi iii 176 7 90" },
        { { "/midi_osc/CC", "iii", "1", "300", "2" }, "/MidiOut/Midi iii 177 1 44" },
        { { "/midi_osc/PP", "iii", "60", "33", "1" }, "/MidiOut/Midi iii 160 60 33" },
        { { "/midi_osc/PB", "ii", "16383", "1" }, "/MidiOut/Midi iii 224 127 127" },
        { { "/midi_osc/AT", "ii", "99", "3" }, "/MidiOut/Midi ii 210 99" },
        { { "/midi_osc/Midi", "i", "248" }, "" },                        // not a channel message
        { { "/midi_osc/CC", "ifi", "1", "0.5", "1" }, "" },              // a float where an int belongs
    };

    for (auto& c : cases)
    {
        send (c.command);
        const auto heard = synth.nextMessages (juce::String (c.heard).isEmpty() ? 600 : 5000);
        EXPECT_EQ (heard.joinIntoString ("|"), c.heard) << c.command.joinIntoString (" ");
        if (juce::String (c.heard).isNotEmpty())
        {
            auto forwarded = juce::String (c.heard).replace ("/MidiOut/Midi", "/patch/Midi");
            EXPECT_EQ (patchbay.nextMessages().joinIntoString ("|"), forwarded) << "over the patchbay";
        }
    }

    // "/Note" ends its note after the duration.
    // The duration is well past the dump's quiet time, so the note-off comes on its own.
    send ({ "/midi_osc/Note", "iiii", "64", "90", "1", "2000" });
    EXPECT_EQ (synth.nextMessages().joinIntoString ("|"), "/MidiOut/Midi iii 144 64 90");
    EXPECT_EQ (synth.nextMessages().joinIntoString ("|"), "/MidiOut/Midi iii 144 64 0");
    EXPECT_EQ (patchbay.nextMessages().joinIntoString ("|"), "/patch/Midi iii 144 64 90|/patch/Midi iii 144 64 0");

    // Sysex text from the network: what is not F0, data bytes, F7 is dropped.
    // (The MIDI Out block's OSC form carries a message of up to three bytes.)
    send ({ "/midi_osc/SysEx", "s", "F0 7E 80 F7" });
    send ({ "/midi_osc/SysEx", "s", "not sysex" });
    send ({ "/midi_osc/SysEx", "i", "5" });
    EXPECT_TRUE (synth.next (800).empty());
    EXPECT_TRUE (patchbay.next (200).empty());
    send ({ "/midi_osc/SysEx", "s", "F0 01 F7" });
    EXPECT_EQ (patchbay.nextMessages().joinIntoString ("|"), "/patch/Midi iii 240 1 247");

    closeAndWait (app, "Osc Midi In Show");
}

TEST_F (OSCProcess, ARemovedGlobalRackspaceBlockNoLongerAnswers)
{
    // The global rackspace holds a MIDI In (OSC) block under the handle "gin" wired to a
    // MIDI Out (OSC) block that sends to an oscdump. The performer removes them in the
    // wiring view (the global rackspace shown, every block selected, Delete): the
    // block's commands then reach nothing, and the program runs on and answers others.
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    writeOptions (port);
    kvtest::OscDump synth;

    const juce::String title = "Global Midi In Show";
    const auto gig = folder.get().getChildFile (title + ".gig");
    auto globalHandles = [&gig]
    {
        juce::StringArray handles;
        if (auto xml = juce::parseXML (gig))
            if (auto* global = xml->getChildByName ("GLOBALRACKSPACE"))
                for (auto* p : global->getChildWithTagNameIterator ("PROCESSOR"))
                    if (p->hasAttribute ("prop_str_nodeHandleName"))
                        handles.add (p->getStringAttribute ("prop_str_nodeHandleName"));
        handles.removeEmptyStrings();
        return handles;
    };
    {
        kvtest::GigFileBuilder builder;
        builder.addRackspace ("One");
        auto* global = builder.gig().getGlobalRackspace();
        ASSERT_NE (global, nullptr);

        ASSERT_NE (addOSCMidiInToOut (*global, "gin", synth.getPort()), 0u);

        // Every block of the global rackspace down the left edge of the view, so that
        // the middle of the view is empty canvas.
        int row = 0;
        for (auto* node : global->getGraph()->getNodes())
        {
            node->properties.set ("x", 120 / 4096.0);
            node->properties.set ("y", (60 + 110 * row++) / 4096.0);
        }
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }
    ASSERT_EQ (globalHandles(), juce::StringArray ({ "gin" }));

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    startAndWait (app, title);
    ASSERT_FALSE (HasFailure());
    synth.next (300);

    send ({ "/GlobalRackspace/gin/NoteOn", "iii", "60", "100", "1" });
    EXPECT_EQ (synth.nextMessages().joinIntoString ("|"), "/MidiOut/Midi iii 144 60 100");
    send ({ "/GlobalRackspace/gin/SysEx", "s", "F0 01 F7" });
    EXPECT_EQ (synth.nextMessages().joinIntoString ("|"), "/MidiOut/Midi iii 240 1 247");

    // The wiring view of the global rackspace, a click on its empty middle, Select All
    // (the audio blocks are not selected; the inter-rackspace blocks are not removed),
    // Delete, and "OK" to the question; then the gig saved.
    const auto pid = juce::String (app.getPid());
    auto key = [&] (const juce::String& keys) { return kvtest::windowTool ({ "key", title, keys, pid }).exitCode; };
    auto logged = [&] (const juce::String& line) { return kvtest::logOfProcess (logFile(), app).contains (line); };
    auto pressUntil = [&] (const juce::String& keys, const juce::String& line)
    {
        return kvtest::waitUntil ([&]
        {
            key (keys);
            return kvtest::holdsWithin ([&] { return logged (line); }, 3000);
        });
    };
    ASSERT_TRUE (pressUntil ("ctrl+t", "View: wiring")) << kvtest::logOfProcess (logFile(), app);
    ASSERT_TRUE (pressUntil ("ctrl+g", "Global rackspace shown")) << kvtest::logOfProcess (logFile(), app);

    // (A click's place is given in the window.)
    const auto words = juce::StringArray::fromTokens (kvtest::windowTool ({ "geometry", title, pid }).output.trim(), " ", {});
    ASSERT_EQ (words.size(), 4) << words.joinIntoString (" ");
    const juce::Point<int> middle (words[2].getIntValue() * 55 / 100, words[3].getIntValue() * 35 / 100);

    ASSERT_TRUE (kvtest::waitUntil ([&]
    {
        kvtest::windowTool ({ "click", title, juce::String (middle.x), juce::String (middle.y), pid });
        key ("ctrl+a");
        key ("Delete");
        gig.setLastModificationTime (juce::Time (2020, 0, 1, 0, 0));
        const auto before = gig.getLastModificationTime();
        key ("ctrl+s");
        return kvtest::holdsWithin ([&] { return gig.getLastModificationTime() != before && ! globalHandles().contains ("gin"); }, 4000);
    })) << globalHandles().joinIntoString (" ");
    kvtest::rootScreenshot ("osc-process-global-block-removed");
    ASSERT_TRUE (app.isRunning()) << app.getStderr();
    synth.next (500);   // whatever the removed blocks sent as they went

    // Its commands reach nothing now, on either thread's table.
    send ({ "/GlobalRackspace/gin/NoteOn", "iii", "62", "100", "1" });
    send ({ "/GlobalRackspace/gin/Midi", "iii", "176", "7", "90" });
    send ({ "/GlobalRackspace/gin/SysEx", "s", "F0 02 F7" });
    send ({ "/gin/NoteOn", "iii", "64", "100", "1" });
    EXPECT_TRUE (synth.next (1500).empty());

    // The program runs on and answers the global rackspace's other commands.
    send ({ "/GlobalRackspace/Korvane/ListAllRackspaces" });
    EXPECT_EQ (client.nextMessages().joinIntoString ("|"), "/RackspaceListStart|/RackspaceCount i 1|/Rackspace is 0 \"One\"|/RackspaceListEnd");
    EXPECT_TRUE (app.isRunning());
    EXPECT_FALSE (app.getStderr().contains ("AddressSanitizer")) << app.getStderr();

    closeAndWait (app, title);
    EXPECT_EQ (app.getExitCode(), 0) << app.getStderr();
}

TEST_F (OSCProcess, TheClientHearsOfSongsTempoAndTransposeWithoutAsking)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    writeOptions (port);

    // Two songs: "Intro" (parts "Verse", "Chorus") and "Ballad" (by "The Band", in D minor,
    // transposed by 2, 96 BPM in 3/4).
    const auto gig = folder.get().getChildFile ("Osc Songs.gig");
    {
        kvtest::GigFileBuilder builder;
        for (auto* name : { "One", "Two" })
            builder.addRackspace (name);
        builder.addSong ("Intro", { "Verse", "Chorus" });
        auto* ballad = builder.addSong ("Ballad", { "Only" });
        ballad->artist = "The Band";
        ballad->rootNote = 2;
        ballad->usesMinorKey = true;
        ballad->transpose = 2;
        ballad->bpm = 96.0f;
        ballad->sigNum = 3;
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    startAndWait (app, "Osc Songs");
    ASSERT_FALSE (HasFailure());

    // The tempo and the transpose, however they are set, come back to the client.
    send ({ "/SetBPM", "f", "98" });
    EXPECT_TRUE (client.nextMessages().contains ("/CurrentBPM f 98.000000"));
    send ({ "/SetGlobalTranspose", "i", "3" });
    EXPECT_TRUE (client.nextMessages().contains ("/CurrentGlobalTranspose i 3"));

    // Selecting a song in the setlist view: its information, its parts, the part
    // selected and its neighbours; its transpose goes out as the song transpose.
    send ({ "/Actions/SetlistView" });
    client.nextMessages();
    send ({ "/SelectSongByIndex", "ii", "1", "0" });
    const auto selected = client.nextMessages();
    const juce::String key = Song::getKeyName (2) + " Minor";
    for (auto* expected : { "/CurrentSongName s \"Ballad\"", "/CurrentSongIndex i 1", "/SongPartsStart", "/SongPart0Name s \"Only\"",
                            "/SongPartsEnd", "/SelectSongPart i 0", "/SelectedSongPartName s \"Only\"", "/NextSongName s \"\"",
                            "/PrevSongName s \"Intro\"", "/CurrentSongTranspose i 2" })
        EXPECT_TRUE (selected.contains (expected)) << expected << " in " << selected.joinIntoString ("|");
    EXPECT_TRUE (selected.contains ("/CurrentSongInfo ssifii \"The Band\" \"" + key + "\" 2 96.000000 3 4"))
        << selected.joinIntoString ("|");
    EXPECT_LT (selected.indexOf ("/CurrentSongName s \"Ballad\""), selected.indexOf ("/NextSongName s \"\""))
        << "the song first, then its neighbours";

    // The gig's global transpose goes out alone, however the song transposes; the sum
    // is what "/GetGlobalTranspose" answers.
    for (auto& line : selected)
        EXPECT_FALSE (line.startsWith ("/CurrentGlobalTranspose") && line != "/CurrentGlobalTranspose i 3") << line;
    send ({ "/SetGlobalTranspose", "i", "-1" });
    send ({ "/GetGlobalTranspose" });
    EXPECT_EQ (client.nextMessages(), juce::StringArray ({ "/CurrentGlobalTranspose i -1", "/GlobalTranspose i 1" }));

    // A snapshot of the part overrides the rackspace; clearing it gives the rackspace back.
    send ({ "/SongPart/TakeSnapshot" });
    EXPECT_TRUE (client.nextMessages().contains ("/PartOverridesRackspace i 1"));
    send ({ "/SongPart/ClearSnapshot" });
    EXPECT_TRUE (client.nextMessages().contains ("/PartOverridesRackspace i 0"));

    // "/Refresh" in the setlist view begins with the current song.
    send ({ "/Refresh" });
    const auto refresh = client.nextMessages();
    ASSERT_FALSE (refresh.isEmpty());
    EXPECT_EQ (refresh[0], "/CurrentSongName s \"Ballad\"") << refresh.joinIntoString ("|");
    EXPECT_TRUE (refresh.contains ("/PrevSongName s \"Intro\""));

    closeAndWait (app, "Osc Songs");
}
