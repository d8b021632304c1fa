// The MIDI File Player in the running application on a private JACK server: a gig whose
// player holds a one-bar MIDI file and plays it into a MIDI Out block on the
// application's JACK MIDI output, started over OSC as a performer's controller would;
// jackd2's jack_midi_dump, connected to that output, must receive the four notes in
// order, a quarter note apart at the song's 120 BPM, within one block of the server.
// jack_midi_dump's frames (-a) count the cycles it was called for: a cycle that a client
// misses (the application's or the dump's; the server then reports a late cycle) moves
// every later note by a block in that count. The server runs with real-time scheduling
// where the machine grants it, as JACK runs on stage, and a play with a late cycle is
// played again.
// A performer also drops a .mid file on the block's editor from another program (the X
// drag-and-drop protocol, as a file manager drops), chooses its slot and presses play.

#include "JackLateCycles.h"
#include "KorvaneShowOnJack.h"
#include "Screenshot.h"
#include "../engine/GigFileBuilder.h"
#include "base/ProcessLauncher.h"
#include "engine/RackSpace.h"
#include "internalplugins/midifileplayer/MidiFilePlayerAudioProcessor.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <atomic>
#include <utility>
#include <iostream>

namespace
{
    /** The frame times and first bytes ("903c64") of jack_midi_dump -a's note-ons. */
    struct Dumped { juce::int64 frame; juce::String bytes; };

    std::vector<Dumped> noteOnsOf (const juce::String& output)
    {
        std::vector<Dumped> notes;

        for (auto line : juce::StringArray::fromLines (output))
        {
            // Note-offs come as note-ons of velocity 0.
            if (! line.contains ("note on") || line.trimEnd().endsWith ("velocity   0"))
                continue;

            const auto frame = line.upToFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
            auto bytes = line.fromFirstOccurrenceOf (":", false, false).upToFirstOccurrenceOf ("note", false, false);
            notes.push_back ({ frame, bytes.removeCharacters (" ") });
        }

        return notes;
    }
}


struct MidiFilePlayerProcess : public kvtest::KorvaneShowOnJack
{
    MidiFilePlayerProcess() : KorvaneShowOnJack ("Song Player Show", {}, 2, kvtest::JackServer::Scheduling::realtimeWhereAllowed) {}

    /** One rackspace: the player (handle "songs") with one bar of four quarter notes
        at 120 BPM in slot 0 (with preload; else nothing loaded), its MIDI into a MIDI
        Out block on "JACK MIDI Out 1"; the rackspace's script opens the player's editor
        on the OSC message "/open". */
    void writeShow (bool preload = true)
    {
        {
            juce::MidiMessageSequence track;
            track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
            const int notes[] = { 60, 62, 64, 65 };

            for (int i = 0; i < 4; ++i)
            {
                track.addEvent (juce::MidiMessage::noteOn (1, notes[i], (juce::uint8) 100), 480.0 * i);
                track.addEvent (juce::MidiMessage::noteOff (1, notes[i]), 480.0 * i + 240);
            }

            juce::MidiFile file;
            file.setTicksPerQuarterNote (480);
            file.addTrack (track);
            juce::FileOutputStream out (song);
            ASSERT_TRUE (out.openedOk());
            file.writeTo (out, 1);
        }

        kvtest::GigFileBuilder builder;
        auto* rack = builder.addRackspace ("Songs");
        const auto player = (juce::uint32) rack->addPlugin (kvtest::internalDescription ("MIDI File Player"));
        auto description = kvtest::internalDescription ("MIDI Out");
        description.name = "MIDI Out (JACK MIDI Out 1)";
        description.descriptiveName = "JACK MIDI Out 1";
        const auto out = (juce::uint32) rack->addPlugin (description);
        ASSERT_GT (player, 0u);
        ASSERT_GT (out, 0u);
        ASSERT_TRUE (rack->setNodeHandleName (player, "songs"));
        rack->setNodeOSCEnabled (player, "songs", true);
        ASSERT_TRUE (rack->addConnection (player, RackSpace::midiChannelIndex, out, RackSpace::midiChannelIndex));

        auto* p = dynamic_cast<MidiFilePlayerAudioProcessor*> (rack->getProcessorForNode (player));
        ASSERT_NE (p, nullptr);
        if (preload)
        {
            ASSERT_EQ (p->loadMidiFileIntoSlot (song.getFullPathName(), nullptr, 0), 0);
        }

        rack->setNodeKVScriptEnabled (player, true);
        rack->getScriptOwner().setSource ("var songs : PluginBlock\n"
                         "On OSCMessageReceived(r : OSCMessage) Matching \"/open\"\n"
                         "  OpenPlugin(songs)\n"
                         "End\n");

        builder.placeBlocksAsTheWiringViewDoes();
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    /** jack_midi_dump as "songdump", connected to the program's first JACK MIDI output,
        writing each line as it receives it into dump.txt. */
    bool startDump (juce::ChildProcess& dump)
    {
        if (! dump.start (juce::StringArray { "sh", "-c", "exec stdbuf -oL jack_midi_dump -a songdump > '" + dumped.getFullPathName() + "'" }))
            return false;

        return kvtest::pumpUntil ([]
        {
            return ProcessLauncher::run ({ "jack_connect", "KorvaneMIDI:out_1", "songdump:input" }, 5000).exitCode == 0;
        }, 15000);
    }

    juce::File song = folder.get().getChildFile ("one bar.mid");
    juce::File dumped = folder.get().getChildFile ("dump.txt");
};

TEST_F (MidiFilePlayerProcess, OneBarPlaysIntoJackMidiInOrderAtTheSongsTempo)
{
    writeShow();
    ASSERT_FALSE (HasFailure());
    auto app = start ({ "-nosave" });
    ASSERT_NE (app, nullptr);

    // The dump writes each line as it receives it into a file the test reads.
    juce::ChildProcess dump;
    ASSERT_TRUE (startDump (dump)) << "the application's JACK MIDI output or the dump never appeared";
    kvtest::JackLateCycles late;
    ASSERT_TRUE (late.isWatching()) << "no JACK client could watch the server's late cycles";

    // A quarter note at 120 BPM is 24000 frames at 48 kHz. The player puts each note at
    // its own sample of the audio block that reaches it, and the MIDI Out block hands it
    // to the JACK MIDI port with that frame, so each gap, the first of the play included,
    // keeps the song's spacing within one block of the server's 256 frames. That holds
    // in the frames the dump counts only while no client misses a cycle: a play the
    // server reports a late cycle in says nothing and is played again (on a machine
    // whose every core is busy, most plays meet one), until the one limit of a wait;
    // the first play without one is held to it.
    juce::StringArray plays;
    bool held = false;
    const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;

    for (int play = 1; ! held && ! HasFailure() && juce::Time::getMillisecondCounter() < giveUpAt; ++play)
    {
        const auto lateBefore = late.get();
        const auto from = dumped.loadFileAsString().length();
        const auto sent = ProcessLauncher::run ({ "oscsend", "127.0.0.1", juce::String (port), "/songs/SetParam", "if",
                                                  juce::String (MidiFilePlayerAudioProcessor::playParameter), "1" }, 10000);
        ASSERT_EQ (sent.exitCode, 0) << sent.output;

        // The bar lasts 2 s; the dump prints as it receives. The player stops at the
        // bar's end, ready for the next play.
        juce::String output;
        kvtest::pumpUntil ([&]
        {
            output = dumped.loadFileAsString().substring (from);
            return noteOnsOf (output).size() >= 4;
        }, 15000);
        EXPECT_TRUE (kvtest::waitUntil ([&] { return parameter ("songs", MidiFilePlayerAudioProcessor::playParameter) < 0.5f; }))
            << "the player did not stop at the end of its bar";

        const auto notes = noteOnsOf (output);
        const auto lateCycles = late.get() - lateBefore;
        juce::String gaps;
        for (size_t i = 1; i < notes.size(); ++i)
            gaps << (notes[i].frame - notes[i - 1].frame) << " ";
        plays.add ("play " + juce::String (play) + ": " + juce::String (lateCycles) + " late cycles, gaps " + gaps.trim());

        if (lateCycles > 0)
            continue;

        held = true;
        RecordProperty ("dump", output.toStdString());
        ASSERT_EQ (notes.size(), 4u) << output << "\nlog:\n" << log().getLastCharacters (3000);
        EXPECT_EQ (notes[0].bytes, "903c64");
        EXPECT_EQ (notes[1].bytes, "903e64");
        EXPECT_EQ (notes[2].bytes, "904064");
        EXPECT_EQ (notes[3].bytes, "904164");

        for (size_t i = 1; i < notes.size(); ++i)
            EXPECT_NEAR ((double) (notes[i].frame - notes[i - 1].frame), 24000.0, 256.0) << "gaps " << gaps << "\n" << output;
    }
    dump.kill();

    RecordProperty ("plays", plays.joinIntoString ("; ").toStdString());
    RecordProperty ("realtime", jack.isRealtime() ? "yes" : "no");
    EXPECT_TRUE (held) << "the server reported late cycles in every play (its scheduling is "
                       << (jack.isRealtime() ? "real-time" : "ordinary") << "):\n" << plays.joinIntoString ("\n");
    std::cout << plays.joinIntoString ("\n") << std::endl;

    quit (*app);
}

TEST_F (MidiFilePlayerProcess, AFileDroppedOnTheEditorIsChosenAndPlayed)
{
    writeShow (false);
    ASSERT_FALSE (HasFailure());
    auto app = start ({ "-nosave" });
    ASSERT_NE (app, nullptr);
    const auto pid = juce::String (app->getPid());

    // The player's editor, opened by the rackspace's script; the editor lies below the
    // window's 48-pixel strip.
    const juce::String editorTitle ("Songs : MIDI File Player*");
    ASSERT_TRUE (kvtest::waitUntil ([&]
    {
        ProcessLauncher::run ({ "oscsend", "127.0.0.1", juce::String (port), "/open" }, 10000);
        return kvtest::windowTool ({ "wait", editorTitle, "2000", pid }).exitCode == 0;
    })) << kvtest::logOfProcess (logFile(), *app);
    constexpr int top = 48;
    const auto rowAt = juce::Point<int> (16 + 120, top + 184 + 8);
    const auto playAt = juce::Point<int> (800 - 136 + 4 + 21, top + 8 + 2 + 21);

    // The file dropped on the song list goes to the first free slot, and its row then
    // shows the song.
    ASSERT_TRUE (kvtest::waitUntil ([&] { return kvtest::windowTool ({ "shown", editorTitle, pid }).output.trim() != "0"; }));
    const auto editor = kvtest::windowGeometry (editorTitle, *app);
    ASSERT_FALSE (editor.isEmpty());
    const auto row = juce::Rectangle<int> (editor.getX() + 16, editor.getY() + top + 184, 240, 16);
    const auto emptyRow = kvtest::displayFingerprint (row);
    const auto dropped = kvtest::runTool ("kvxwin", { "xdnd-drop", editorTitle, "150", juce::String (top + 260), pid, song.getFullPathName() });
    ASSERT_EQ (dropped.exitCode, 0) << dropped.output;
    EXPECT_TRUE (kvtest::waitForDisplayChange (row, emptyRow)) << "the dropped song's row never showed";

    // Its row (the list's first, at the list's top left) chosen, then the play button
    // (the transport panel's first, at the editor's top right). The library hands a drop
    // to the editor on a later turn of the message loop than the one that took it, and a
    // play pressed before the song is there has nothing to play: the row and the button
    // are pressed again while the player does not play.
    juce::ChildProcess dump;
    ASSERT_TRUE (startDump (dump));
    kvtest::JackLateCycles late;
    ASSERT_TRUE (late.isWatching()) << "no JACK client could watch the server's late cycles";
    auto lateBefore = late.get();
    bool screenshotTaken = false;
    EXPECT_TRUE (kvtest::retryUntil ([&] { return parameter ("songs", MidiFilePlayerAudioProcessor::playParameter) >= 0.5f; }, [&]
    {
        kvtest::windowTool ({ "click", editorTitle, juce::String (rowAt.x), juce::String (rowAt.y), pid });
        if (! std::exchange (screenshotTaken, true))
            kvtest::rootScreenshot ("midifileplayer-process-dropped");
        kvtest::windowTool ({ "click", editorTitle, juce::String (playAt.x), juce::String (playAt.y), pid });
    }, 3000)) << "the play button did not start the player\nlog:\n" << log().getLastCharacters (3000);

    // The bar's four notes reach the dump, unless the server drops what the program
    // wrote into a cycle that ran late (a loaded machine meets such cycles): a play the
    // server reported a late cycle in is played again from the start once the player
    // has stopped at the bar's end, until the one limit; the first play whose notes all
    // came is held to them.
    juce::String output;
    const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;

    for (;;)
    {
        const auto from = dumped.loadFileAsString().length();
        kvtest::pumpUntil ([&]
        {
            output = dumped.loadFileAsString().substring (from);
            return noteOnsOf (output).size() >= 4;
        }, 15000);
        if (noteOnsOf (output).size() >= 4 || late.get() == lateBefore || juce::Time::getMillisecondCounter() > giveUpAt)
            break;

        ASSERT_TRUE (kvtest::waitUntil ([&] { return parameter ("songs", MidiFilePlayerAudioProcessor::playParameter) < 0.5f; }))
            << "the player did not stop at the end of its bar";
        lateBefore = late.get();
        const auto sent = ProcessLauncher::run ({ "oscsend", "127.0.0.1", juce::String (port), "/songs/SetParam", "if",
                                                  juce::String (MidiFilePlayerAudioProcessor::playParameter), "1" }, 10000);
        ASSERT_EQ (sent.exitCode, 0) << sent.output;
    }
    kvtest::rootScreenshot ("midifileplayer-process-playing");
    dump.kill();

    const auto notes = noteOnsOf (output);
    ASSERT_GE (notes.size(), 4u) << output << "\nlog:\n" << log().getLastCharacters (3000);
    EXPECT_EQ (notes[0].bytes, "903c64");
    EXPECT_EQ (notes[3].bytes, "904164");

    quit (*app);
}
