// The marker action kinds that reach into the gig's widgets, setlists, play head, lyrics
// window and MIDI devices, carried out by the "ActionScheduler" thread on a gig of the
// test's engine with its setlists: Set Widget Value and Caption (the current and the
// global rackspace), Switch to Song and Send Program Change in setlist mode, Playhead
// On/Off, Go to ChordPro Marker, and Send MIDI Message to a device and to a MIDI block
// by its handle.

#include "../../engine/EngineTestEnvironment.h"
#include "StreamingPlayerFixture.h"
#include "InjectedMidiBackend.h"
#include "TestLyricsSongLink.h"
#include "TestPaths.h"
#include "base/StatusMessages.h"
#include "chordpro/KVChordProWindow.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "internalplugins/streamingplayer/actions/MarkerActionKinds.h"
#include "midi/MIDIMessageSender.h"
#include "mididevice/KVAudioDeviceManager.h"
#include "scripthost/GigScript.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"

#include <gtest/gtest.h>

namespace
{
    using Values = MarkerActionRegistry::Values;

    /** Two rackspaces ("Intro" current, "Verse"), a global rackspace, and the gig's
        setlists with one setlist of two songs. */
    struct TargetGig
    {
        // "Intro" gets index 0 and "Verse" index 1, and index 0 is made current. The tests rely on
        // this when they take getRackspace (0) for the current rackspace.
        TargetGig()
        {
            env.attachGigParts (&setlists, &script);
            gig().recreateGlobalRackspace (2);
            gig().addNewRackspace ("Intro", true);
            gig().addNewRackspace ("Verse", true);
            gig().switchToRackspace (0, -1, true, nullptr);
        }

        // Members are destroyed in reverse order, the registry first and env last, so env outlives
        // the setlists and the script. Passing null detaches both before they go.
        ~TargetGig()
        {
            gig().deleteAllRackspaces (true);
            gig().deleteGlobalRackspace();
            env.attachGigParts (nullptr, nullptr);
        }

        GigManager& gig()   { return *env.gig; }

        /** Runs one action of a kind and waits until the scheduler has done it and the
            message thread has had its turn. */
        void run (const juce::String& kind, Values values)
        {
            // A failing ASSERT leaves only this helper, not the test that called it: the message
            // delivery is skipped, the failure is recorded and the test goes on.
            ASSERT_TRUE (registry.queue (kind, values, &env.context()));
            ASSERT_TRUE (registry.waitUntilIdle (3000));
            env.deliverMessages();
        }

        /** A knob with a handle on the rackspace's first panel. */
        VantorWidget& knob (RackSpace& rackspace, const juce::String& handle)
        {
            // The panel is created if the rackspace has none yet and is shared by later knobs. It
            // takes the widget over, so the returned reference holds only until the panel or the
            // widget is deleted.
            auto& panels = kvtest::panelsOf (rackspace);
            if (panels.getPanel (0) == nullptr)
                panels.addPanel (10, 0);
            auto* w = panels.getPanel (0)->addWidget (std::make_unique<VantorWidget> (&rackspace, VantorWidget::knob, 0));
            // EXPECT is used because an ASSERT returns without a value, which does not compile in
            // a function that returns a reference. A refused handle is reported and the knob is
            // still returned.
            EXPECT_TRUE (w->binding().setHandle (handle));
            return *w;
        }

        // The order matters: the setlists are built with env's context, so env has to come first.
        // The registry comes last and is therefore destroyed before the gig, the script and the
        // setlists that its actions work on.
        kvtest::EngineTestEnvironment env;
        GigScript script;
        SetlistCollection setlists { env.context(), "Song", "Setlist" };
        MarkerActionRegistry registry;
    };

    juce::String text (const char* t)   { return juce::String (t); }
}

TEST (MarkerActionTargets, WidgetValuesAndCaptionsByHandleInTheCurrentOrTheGlobalRackspace)
{
    TargetGig g;
    // Both rackspaces get a knob with the same handle, so a lookup that strays into the wrong
    // rackspace shows as a change of `other`.
    auto& lead = g.knob (*g.gig().getRackspace (0), "lead");
    auto& other = g.knob (*g.gig().getRackspace (1), "lead");
    auto& master = g.knob (*g.gig().getGlobalRackspace(), "master");
    // All three start at 0.1, a value that no action here asks for (75, 20 and 50 percent), so a
    // knob that still reads 0.1 was not set by one.
    lead.setValue (0.1f);
    other.setValue (0.1f);
    master.setValue (0.1f);

    // The value in percent; a handle only in the current rackspace, unless "global".
    g.run ("Set Widget Value", { { "handle", text ("lead") }, { "value", text ("75") } });
    EXPECT_NEAR (lead.getWidgetValue(), 0.75f, 1.0e-6f);
    EXPECT_NEAR (other.getWidgetValue(), 0.1f, 1.0e-6f) << "another rackspace's widget of the same handle";
    g.run ("Set Widget Value", { { "handle", text ("master") }, { "value", text ("20") } });
    EXPECT_NEAR (master.getWidgetValue(), 0.1f, 1.0e-6f) << "not in the current rackspace";
    g.run ("Set Widget Value", { { "global", text ("1") }, { "handle", text (" master ") }, { "value", text ("20") } });
    EXPECT_NEAR (master.getWidgetValue(), 0.2f, 1.0e-6f);

    // Unknown or empty handles and a disabled action change nothing.
    g.run ("Set Widget Value", { { "handle", text ("nobody") }, { "value", text ("50") } });
    g.run ("Set Widget Value", { { "handle", text ("") }, { "value", text ("50") } });
    // lead holds 0.75 from the first action. This one names it with 50 percent, so a reading of
    // 0.5 would mean that actionEnabled was not obeyed.
    g.run ("Set Widget Value", { { "actionEnabled", text ("0") }, { "handle", text ("lead") }, { "value", text ("50") } });
    EXPECT_NEAR (lead.getWidgetValue(), 0.75f, 1.0e-6f);

    // Captions are set on the message thread.
    g.run ("Set Widget Caption", { { "handle", text ("lead") }, { "caption", text ("Solo!") } });
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return lead.getCaption() == "Solo!"; })) << lead.getCaption();
    EXPECT_NE (other.getCaption(), "Solo!");
    g.run ("Set Widget Caption", { { "global", text ("1") }, { "handle", text ("master") }, { "caption", text ("Main") } });
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return master.getCaption() == "Main"; })) << master.getCaption();
    g.run ("Set Widget Caption", { { "actionEnabled", text ("0") }, { "handle", text ("lead") }, { "caption", text ("Off") } });
    EXPECT_EQ (lead.getCaption(), "Solo!");

    // A widget deleted before the message thread gets to its caption is left alone.
    ASSERT_TRUE (g.registry.queue ("Set Widget Caption", { { "handle", text ("lead") }, { "caption", text ("Late") } }, &g.env.context()));
    // Queueing and waiting are written out here because run() would also deliver the messages, and
    // the caption would be set before the panels are gone.
    ASSERT_TRUE (g.registry.waitUntilIdle (3000));
    // This deletes the knob as well, so `lead` must not be used from here on.
    kvtest::panelsOf (*g.gig().getRackspace (0)).deleteAllPanels();
    EXPECT_NO_FATAL_FAILURE (g.env.deliverMessages());
}

TEST (MarkerActionTargets, SwitchToSongAndProgramChangesInSetlistModeAndPlayheadOnOff)
{
    TargetGig g;
    auto* setlist = g.setlists.addSetlist ("Friday");
    ASSERT_NE (setlist, nullptr);
    auto* opener = setlist->addNewSong ("Opener");
    auto* ballad = setlist->addNewSong ("Ballad");
    ASSERT_NE (opener, nullptr);
    ASSERT_NE (ballad, nullptr);
    ballad->addPart ("Verse");
    ballad->addPart ("Chorus");
    // The new setlist is the last one, so its index comes from the count. That holds whether or
    // not the collection already had a setlist.
    ASSERT_TRUE (g.setlists.selectSetlist (g.setlists.getNumSetlists() - 1));
    ASSERT_TRUE (setlist->selectSong (0, 0));

    // Outside setlist mode the action is ignored.
    g.run ("Switch to Song", { { "s", text ("Ballad") }, { "p", text ("Chorus") } });
    EXPECT_EQ (setlist->getCurrentSongIndex(), 0);

    g.env.context().setSetlistMode (true);
    g.run ("Switch to Song", { { "s", text ("Ballad") }, { "p", text ("Chorus") } });
    EXPECT_EQ (setlist->getCurrentSongIndex(), 1);
    // The part is compared through its name, so the test does not depend on the parts a new song
    // may begin with.
    EXPECT_EQ (ballad->getCurrentPartIndex(), ballad->getPartIndexByName ("Chorus"));
    g.run ("Switch to Song", { { "s", text ("Encore") }, { "p", text ("") } });
    EXPECT_EQ (setlist->getCurrentSongIndex(), 1) << "no such song";
    g.run ("Switch to Song", { { "actionEnabled", text ("0") }, { "s", text ("Opener") }, { "p", text ("") } });
    EXPECT_EQ (setlist->getCurrentSongIndex(), 1);
    g.run ("Switch to Song", { { "s", text ("Opener") }, { "p", text ("") } });
    EXPECT_EQ (setlist->getCurrentSongIndex(), 0);

    // In setlist mode a program change to the system itself selects the song part of
    // that number in the current setlist.
    setlist->setProgramChange (1, ballad->getPartIndexByName ("Verse"), 23, 0, true);
    // The setlist was left on Opener, and Ballad's part was last set to Chorus. Number 23 was
    // given to song index 1 and its part Verse, so song and part both have to change for the
    // checks below to pass.
    g.run ("Send Program Change", { { "PC", text ("23") }, { "External", text ("0") }, { "Output", text ("") } });
    EXPECT_EQ (setlist->getCurrentSongIndex(), 1);
    EXPECT_EQ (ballad->getCurrentPartIndex(), ballad->getPartIndexByName ("Verse"));
    g.env.context().setSetlistMode (false);

    // The global play head.
    auto& head = g.gig().playHead;
    g.run ("Playhead On/Off", { { "playhead", text ("1") } });
    // A pending start counts as on, because the play head need not have begun to play by the time
    // the action is done. Off requires that neither state holds.
    EXPECT_TRUE (head.isPlaying() || head.isStartPending());
    g.run ("Playhead On/Off", { { "playhead", text ("0") } });
    EXPECT_FALSE (head.isPlaying() || head.isStartPending());
    g.run ("Playhead On/Off", { { "actionEnabled", text ("0") }, { "playhead", text ("1") } });
    EXPECT_FALSE (head.isPlaying() || head.isStartPending());
}

TEST (MarkerActionTargets, GoToChordProMarkerMovesOnlyAShownLyricsWindowToTheLowerCasedMarker)
{
    // Sets the static path of the page host program and resets it in the destructor, which also
    // runs when an ASSERT leaves the test early. Being declared first, it is destroyed last, after
    // the lyrics window.
    struct PageHost
    {
        PageHost()    { KVChordProBrowser::pageHostProgram = juce::File (kvtest::toolsDir()).getChildFile ("kvpagehost"); }
        ~PageHost()   { KVChordProBrowser::pageHostProgram = juce::File(); }
    } pageHost;

    TargetGig g;
    kvtest::TestLyricsSongLink songLink;
    KVChordProWindow window (songLink);
    auto lastAddress = [&] { return window.getViewer().browser->getLastURL(); };

    // Hidden: nothing moves.
    g.run ("Go to ChordPro Marker", { { "marker", text ("Chorus") } });
    EXPECT_EQ (lastAddress(), "");

    window.setVisible (true);
    window.getViewer().renderPage();
    g.run ("Go to ChordPro Marker", { { "marker", text (" CHORUS ") } });
    // The marker is trimmed and lower-cased before it goes into the address, so " CHORUS " leads
    // to the same place as "chorus". The address is polled because it may change some time after
    // the action is done.
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return lastAddress().endsWith ("#Marker_Y2hvcnVz"); })) << lastAddress();   // "chorus"

    g.run ("Go to ChordPro Marker", { { "marker", text ("Bridge") } });
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return lastAddress().endsWith ("#Marker_YnJpZGdl"); })) << lastAddress();   // "bridge"
    const auto before = lastAddress();
    g.run ("Go to ChordPro Marker", { { "marker", text ("  ") } });
    g.run ("Go to ChordPro Marker", { { "actionEnabled", text ("0") }, { "marker", text ("Chorus") } });
    // No change is expected, so there is no condition to wait for. Messages are pumped for a fixed
    // time instead, which gives an unwanted move the chance to show.
    kvtest::pump (50);
    EXPECT_EQ (lastAddress(), before);
}

TEST (MarkerActionTargets, SendMidiMessageReachesADeviceOrTheMidiBlockOfAHandle)
{
    TargetGig g;
    auto midi = std::make_shared<kvtest::InjectedMidiBackend>();
    midi->setOutputDevices ({ "Synth" });
    KVAudioDeviceManager devices;
    devices.setMidiBackend (midi);
    std::shared_ptr<KVMidiOutput> synth = devices.openMidiOutput (0);
    ASSERT_NE (synth, nullptr);
    // The lookup is static and captures the local `synth` by reference, so it has to be cleared
    // before that variable goes; the last line of the test does this. For a name other than
    // "Synth" it returns an empty pointer.
    MIDIMessageSender::setOutputLookup ([&] (const juce::String& name) { return name == "Synth" ? synth : std::shared_ptr<KVMidiOutput>(); });

    // Gives the messages sent to "Synth" so far as hex, with no spaces within a message and one
    // between messages. Reading does not empty the list, so later checks still see the first
    // messages.
    auto sent = [&]
    {
        juce::StringArray all;
        for (auto& m : midi->getSentMessages ("Synth"))
            all.add (juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0));
        return all.joinIntoString (" ");
    };

    // A device by name: a packed short message (status byte lowest), a SysEx text.
    g.run ("Send MIDI Message", { { "output", text ("Synth") }, { "isSysex", text ("0") }, { "short", juce::String (0x643c91) } });
    g.run ("Send MIDI Message", { { "output", text ("Synth") }, { "isSysex", text ("1") }, { "long", text ("F0 43 10 4C F7") } });
    // juce::String (0x643c91) passes the decimal text "6569105". Its lowest byte 91 goes out first
    // as the status (note on, channel 2), then 3c (note 60) and 64 (velocity 100), giving 913c64.
    // The SysEx text is sent as the bytes it spells, F0 and F7 included.
    EXPECT_EQ (sent(), "913c64 f043104cf7");

    // Refused: a SysEx text that is not one, a data byte as status, no output, an unknown
    // output, a disabled action.
    g.run ("Send MIDI Message", { { "output", text ("Synth") }, { "isSysex", text ("1") }, { "long", text ("F0 zz F7") } });
    // 0x40 has its top bit clear, while MIDI status bytes start at 0x80, so the lowest byte here
    // cannot open a message.
    g.run ("Send MIDI Message", { { "output", text ("Synth") }, { "isSysex", text ("0") }, { "short", juce::String (0x40) } });
    g.run ("Send MIDI Message", { { "output", text ("") }, { "isSysex", text ("0") }, { "short", juce::String (0x643c91) } });
    g.run ("Send MIDI Message", { { "output", text ("Elsewhere") }, { "isSysex", text ("0") }, { "short", juce::String (0x643c91) } });
    g.run ("Send MIDI Message", { { "actionEnabled", text ("0") }, { "output", text ("Synth") }, { "isSysex", text ("0") }, { "short", juce::String (0x643c91) } });
    EXPECT_EQ (sent(), "913c64 f043104cf7");

    // A MIDI Out block of the current rackspace by its handle sends through its own
    // queue (re-channelled to its channel 1, as it moves every message it sends).
    auto& rack = *g.gig().getRackspace (0);
    auto description = kvtest::internalDescription ("MIDI Out");
    description.name = "MIDI Out (Synth)";
    description.descriptiveName = "Synth";
    const auto out = (juce::uint32) rack.addPlugin (description);
    ASSERT_GT (out, 0u);
    // The output lookup installed above returns nothing for "keys", so the action has to find the
    // block through this handle.
    ASSERT_TRUE (rack.blockNames().setNodeHandleName (out, "keys"));
    auto* sender = dynamic_cast<MIDIMessageSender*> (rack.getProcessorForNode (out));
    ASSERT_NE (sender, nullptr);
    g.run ("Send MIDI Message", { { "output", text ("keys") }, { "isSysex", text ("0") }, { "short", juce::String (0x7f07b4) } });
    // The action hands the message to the block's queue, so the test waits for the queue before it
    // looks at what the backend received.
    EXPECT_TRUE (sender->getSendQueue().waitUntilSent (5000));
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return sent().endsWith ("b4077f"); })) << sent();

    // The handle is looked up in the global rackspace with "global".
    g.run ("Send MIDI Message", { { "global", text ("1") }, { "output", text ("keys") }, { "isSysex", text ("0") }, { "short", juce::String (0x0107b4) } });
    EXPECT_TRUE (sender->getSendQueue().waitUntilSent (5000));
    EXPECT_FALSE (sent().contains ("b40701")) << "no block of that handle in the global rackspace: " << sent();

    // The gig was declared first and is destroyed last, after the synth and the device manager.
    // The block is removed here so that it goes while they still exist.
    rack.removePlugin (out, true);
    MIDIMessageSender::setOutputLookup (nullptr);
}

TEST (MarkerActionTargets, ANameTheGigDoesNotHaveIsLoggedWithTheAction)
{
    // Acts as the current JUCE logger while it lives and then puts the previous one back. It is
    // declared before the gig, so it is still there while the registry is destroyed.
    struct Lines : juce::Logger
    {
        Lines() : previous (juce::Logger::getCurrentLogger())   { juce::Logger::setCurrentLogger (this); }
        ~Lines() override                                       { juce::Logger::setCurrentLogger (previous); }
        void logMessage (const juce::String& message) override
        {
            // Actions can log from the scheduler's thread while the test reads from its own, so
            // both methods take the lock.
            const std::lock_guard<std::mutex> lock (mutex);
            lines.add (message);
        }
        // Copies and empties the store under one lock, so each call gives only what was logged
        // since the last one.
        juce::StringArray taken()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            auto all = lines;
            lines.clear();
            return all;
        }
        juce::Logger* previous;
        std::mutex mutex;
        juce::StringArray lines;
    } log;

    TargetGig g;
    auto* setlist = g.setlists.addSetlist ("Friday");
    setlist->addNewSong ("Ballad");
    ASSERT_TRUE (g.setlists.selectSetlist (g.setlists.getNumSetlists() - 1));

    struct Case { const char* kind; Values values; juce::String logged; };
    // The cases run in this order on one gig, and the last one switches to "Intro", so the part
    // after the loop starts from rackspace index 0. The short message 9452 is 0x24ec; its lowest
    // byte ec is a valid status, so what gets reported is the target and not the message.
    const Case cases[] {
        { "Switch to Rackspace", { { "r", text ("Outro") }, { "v", text ("") } }, "Marker action \"Switch to Rackspace\": no rackspace \"Outro\" in the gig" },
        { "Switch to Rackspace", { { "r", text ("[none]") }, { "v", text ("[none]") } }, "Marker action \"Switch to Rackspace\": no rackspace chosen" },
        { "Switch to Rackspace", { { "r", text ("Verse") }, { "v", text ("Wild") } },
          "Marker action \"Switch to Rackspace\": no variation \"Wild\" in the rackspace \"Verse\"" },
        { "Set Widget Value", { { "handle", text ("gone") }, { "value", text ("5") } }, "Marker action \"Set Widget Value\": no widget \"gone\" in the current rackspace" },
        { "Set Widget Caption", { { "global", text ("1") }, { "handle", text ("gone") } }, "Marker action \"Set Widget Caption\": no widget \"gone\" in the global rackspace" },
        { "Send MIDI Message", { { "output", text ("Gone Synth") }, { "isSysex", text ("0") }, { "short", text ("9452") } },
          "Marker action \"Send MIDI Message\": no MIDI target \"Gone Synth\" (no open MIDI output and no MIDI block with that handle)" },
        { "Send MIDI Message", { { "output", text ("") }, { "isSysex", text ("0") }, { "short", text ("9452") } }, "Marker action \"Send MIDI Message\": no MIDI target chosen" },
        { "Send Program Change", { { "External", text ("1") }, { "Output", text ("Gone Synth") }, { "PC", text ("3") } },
          "Marker action \"Send Program Change\": no MIDI target \"Gone Synth\" (no open MIDI output and no MIDI block with that handle)" },
        // Names the gig has are not reported.
        { "Send MIDI Message", { { "output", text (KVAudioDeviceManager::localPortName) }, { "isSysex", text ("0") }, { "short", text ("9452") } }, "" },
        { "Switch to Rackspace", { { "r", text ("Intro") }, { "v", text ("") } }, "" },
    };

    for (auto& c : cases)
    {
        g.run (c.kind, c.values);
        const auto lines = log.taken();
        juce::StringArray reports;

        for (auto& line : lines)
            if (line.startsWith ("Marker action"))
                reports.add (line);

        // Joining the reports makes an unexpected extra report fail as well as a missing one.
        EXPECT_EQ (reports.joinIntoString ("\n"), c.logged) << c.kind;
    }

    // The main window's message line shows the reports too, and the switches that
    // setlist mode rules out.
    juce::StringArray shown;
    setStatusLine ([&shown] (const juce::String& line, bool) { shown.add (line); });
    g.run ("Switch to Rackspace", { { "r", text ("Outro") }, { "v", text ("") } });
    g.run ("Switch to Song", { { "s", text ("Ballad") }, { "p", text ("") } });
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return shown.size() >= 2; })) << shown.joinIntoString ("\n");
    // A name that is not found is shown with the error prefix, a switch ruled out by the mode
    // without it. Setlist mode is still off here, so it is the song switch that is ignored.
    EXPECT_EQ (shown.joinIntoString ("\n"), juce::String (statusErrorPrefix) + "Marker action \"Switch to Rackspace\": no rackspace \"Outro\" in the gig\n"
                                           "Action: Switch To Song ignored");
    g.env.context().setSetlistMode (true);
    g.run ("Switch to Rackspace", { { "r", text ("Verse") }, { "v", text ("") } });
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return shown.size() >= 3; })) << shown.joinIntoString ("\n");
    EXPECT_EQ (shown[2], "Action: Switch To Rackspace ignored");
    // "Verse" exists in the gig, so staying at index 0 shows that the mode stopped the switch and
    // not an unknown name.
    EXPECT_EQ (g.gig().getCurrentRackspaceIndex(), 0);
    // The callback writes into the local `shown`, so it has to be removed before that list goes
    // away.
    setStatusLine (nullptr);
    // Drops the lines logged so far, so `songs` holds only what is logged from here on.
    log.taken();

    // In setlist mode the song is looked for in the current setlist.
    g.run ("Switch to Song", { { "s", text ("Finale") }, { "p", text ("") } });
    g.run ("Switch to Song", { { "s", text ("Ballad") }, { "p", text ("Bridge") } });
    const auto songs = log.taken();
    EXPECT_TRUE (songs.contains ("Marker action \"Switch to Song\": no song \"Finale\" in the setlist \"Friday\"")) << songs.joinIntoString ("\n");
    EXPECT_TRUE (songs.contains ("Marker action \"Switch to Song\": no part \"Bridge\" in the song \"Ballad\"")) << songs.joinIntoString ("\n");
    g.env.context().setSetlistMode (false);
}
