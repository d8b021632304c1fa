// Program changes in setlist mode on a real Globals with a private JACK server: MIDI
// from an injected input selects songs and parts, which switch rackspace and
// variation, apply or restore tempo and send their MIDI messages.
#include "GlobalsOnJack.h"

#include "../engine/EngineTestEnvironment.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "midi/MIDIMessageSender.h"
#include "midicontrol/MIDIControlListener.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "ui/ActivityIndicatorComponent.h"

#include <thread>

using namespace kvtest;

// Runs setlist mode against a live Globals: a test starts it, edits songs under a ModelLock, turns
// setlist mode on, then triggers the change by injected MIDI or by the gig's transport and
// transpose. Results that arrive later are polled with pumpUntil. Setlist mode is state on the
// shared Globals, so the fixture switches it off again even when an assertion ends a test early.
struct SetlistOnJack : GlobalsOnJack
{
    // Globals may not exist here, for instance when start() failed, hence the lookup that does not
    // create one.
    ~SetlistOnJack() override   { if (auto* globals = Globals::getInstanceIfExists()) globals->setSetlistMode (false); }

    // Delivers the message from a thread other than the test's, as a MIDI driver would. The join
    // means the input call has returned when send() does; work left for the message loop still
    // needs pumping, so callers poll for the effect.
    void send (const juce::MidiMessage& m)
    {
        std::thread sender ([&] { EXPECT_TRUE (midi->sendFromInput ("Keys", m)); });
        sender.join();
    }
};

TEST_F (SetlistOnJack, AProgramChangeSelectsASongPartThatSwitchesAndSends)
{
    midi->setInputDevices ({ "Keys" });
    midi->setOutputDevices ({ "Synth", "Lights" });
    auto* g = start();
    ASSERT_NE (g, nullptr);
    auto* gig = getGigManager();
    auto* setlists = SetlistCollection::of (g->getEngineContext());
    ASSERT_NE (setlists, nullptr);

    // Indices 0 to 2 must exist, because the part below points at rackspace 2 and variation 1.
    while (gig->getNumRackspaces() < 3)
        gig->addNewRackspace ("R" + juce::String (gig->getNumRackspaces()), true);
    for (int i = 0; i < 3; ++i)
        while (gig->getRackspace (i)->variations().getNumVariations() < 3)
            gig->getRackspace (i)->variations().addVariation ("V");

    // A MIDI Out block on "Synth" in rackspace 2 under the handle "synth".
    auto* rack = gig->getRackspace (2);
    auto description = internalDescription ("MIDI Out");
    description.name = "MIDI Out (Synth)";
    description.descriptiveName = "Synth";
    const int out = rack->addPlugin (description);
    ASSERT_GT (out, 0);
    ASSERT_TRUE (rack->blockNames().setNodeHandleName ((juce::uint32) out, "synth"));

    // Starting at 0/0 makes the later arrival at 2/1 a real change.
    ASSERT_TRUE (gig->switchToRackspace (0, 0, false, nullptr));
    g->getDeviceManager().addMidiInputDeviceCallback ({}, &g->getMidiControlListener());
    settle();

    // Taken before any part overrides the tempo, as the value that must come back later.
    const float gigTempo = (float) gig->getCurrentTempo();
    Song* song = nullptr;

    {
        // The scope ends before any MIDI is sent, so the lock is not held while the sender
        // thread's message is handled.
        const SetlistCollection::ModelLock lock (*setlists);
        auto* all = setlists->getAllSongsList();
        song = all->addNewSong ("Opener");
        all->addNewSong ("Second");
        // Index 1 is the second part; this relies on a new song coming with at least two.
        auto* part = song->getPart (1);
        part->rackspaceIndex = 2;
        part->variationIndex = 1;
        part->overrideTime = true;
        part->bpm = 140.0f;
        part->sigNum = 3;
        part->sigDen = 4;
        juce::Array<TargetedMidiMessage> messages;
        // One target is an output device, the other the block handle set above. 0xB0 0x07 0x64 is
        // controller 7 at 100 on channel 1; 0x90 0x3C 0x40 is note 60 on at velocity 64.
        TargetedMidiMessage::parseList ("Lights: 0xB0 0x07 0x64, synth: 0x90 0x3C 0x40", messages, ",;");
        part->setMidiMessages (messages);
        // Song 0, part 1 answers to program 9, the number sent below.
        all->setProgramChange (0, 1, 9, 0, true);
    }

    if (auto* globals = Globals::getInstanceIfExists()) globals->setSetlistMode (true);
    send (juce::MidiMessage::programChange (1, 9));

    // Only the rackspace is waited for. The checks after it run at once, so variation, tempo,
    // signature and part index must be in place by the time the rackspace index changes.
    EXPECT_TRUE (pumpUntil ([&] { return gig->getCurrentRackspaceIndex() == 2; }));
    EXPECT_EQ (gig->getCurrentVariationIndex (), 1);
    EXPECT_NEAR (gig->getCurrentTempo(), 140.0, 0.01);
    EXPECT_EQ (gig->getCurrentTimeSigNumerator(), 3);
    EXPECT_EQ (setlists->getAllSongsList()->getCurrentSongPartIndex(), 1);

    EXPECT_TRUE (pumpUntil ([&] { return ! midi->getSentMessages ("Lights").empty() && ! midi->getSentMessages ("Synth").empty(); }));
    auto lights = midi->getSentMessages ("Lights");
    ASSERT_FALSE (lights.empty());
    EXPECT_TRUE (lights.front().isControllerOfType (7));
    // The last message is examined, so anything sent to this output earlier does not matter.
    auto synth = midi->getSentMessages ("Synth");
    ASSERT_FALSE (synth.empty());
    EXPECT_TRUE (synth.back().isNoteOn());

    // Program 1 has no assignment: song 1 at its first part, which restores the gig's tempo.
    send (juce::MidiMessage::programChange (1, 1));
    EXPECT_TRUE (pumpUntil ([&] { return setlists->getAllSongsList()->getCurrentSongIndex() == 1; }));
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (gig->getCurrentTempo() - gigTempo) < 0.01; }));
    // Unlike the tempo this is a literal: the gig has to start with 4 beats to the bar.
    EXPECT_EQ (gig->getCurrentTimeSigNumerator(), 4);

    // A part that sends its own program change to "Local KV Port": the program change
    // comes back on the same thread inside the selection and is not taken again, so
    // the loop-back never runs into its depth limit.
    g->getDeviceManager().setMidiInputEnabled ("Local KV Port", true);
    {
        const SetlistCollection::ModelLock lock (*setlists);
        juce::Array<TargetedMidiMessage> loop;
        // 0xC0 0x09 is program 9 on channel 1, the same change that selects this part, so taking
        // it again would select and send without end.
        TargetedMidiMessage::parseList ("Local KV Port: 0xC0 0x09", loop, ",;");
        song->getPart (1)->setMidiMessages (loop);
    }

    // The counter is compared with its value beforehand, not with zero.
    const int droppedBefore = g->getDeviceManager().getNumDroppedLoopBacks();
    send (juce::MidiMessage::programChange (1, 9));
    EXPECT_TRUE (pumpUntil ([&] { return setlists->getAllSongsList()->getCurrentSongIndex() == 0; }));
    // Gives a late loop-back time to be counted before the comparison.
    settle();
    EXPECT_EQ (g->getDeviceManager().getNumDroppedLoopBacks(), droppedBefore);
}

TEST_F (SetlistOnJack, ASongsProgramChangeGoesToTheSongOutputAndLightsTheMidiOutLamp)
{
    midi->setInputDevices ({ "Keys" });
    midi->setOutputDevices ({ "Synth" });
    // Both options are set before start(), so they are in place for anything that reads them at
    // start-up.
    options.setValue ("songMidiOutDev", "Synth");
    options.setValue ("songMidiOutCh", 2);
    auto* g = start();
    ASSERT_NE (g, nullptr);
    auto* setlists = SetlistCollection::of (g->getEngineContext());
    ASSERT_NE (setlists, nullptr);
    g->getDeviceManager().addMidiInputDeviceCallback ({}, &g->getMidiControlListener());

    {
        const SetlistCollection::ModelLock lock (*setlists);
        auto* all = setlists->getAllSongsList();
        all->addNewSong ("Opener");
        auto* song = all->addNewSong ("Ballad");
        song->sendPC = true;
        song->pcToSend = 5;
        // 130 does not fit in one 7-bit value: 130 = 1 * 128 + 2, so controller 0 carries 1 and
        // controller 32 carries 2.
        song->bankToSend = 130;
        // Incoming program 7 differs from the outgoing 5, so an echoed input could not pass for
        // the song's own program.
        all->setProgramChange (1, 0, 7, 0, true);
    }
    settle();

    auto* lamp = g->getMidiOutLamp();
    ASSERT_NE (lamp, nullptr);
    // A lamp still lit from start-up would make the check below pass for the wrong reason.
    EXPECT_TRUE (pumpUntil ([&] { return ! lamp->isLit(); }));

    if (auto* globals = Globals::getInstanceIfExists()) globals->setSetlistMode (true);
    send (juce::MidiMessage::programChange (1, 7));

    // The song's bank and program go out on channel 2, and the lamp is lit for them.
    bool lit = false;
    // The lamp may go dark before the third message is seen, so lit keeps its value once true.
    EXPECT_TRUE (pumpUntil ([&] { lit = lit || lamp->isLit(); return lit && midi->getSentMessages ("Synth").size() >= 3; }))
        << "lit: " << (int) lit << ", sent: " << (int) midi->getSentMessages ("Synth").size();
    const auto sent = midi->getSentMessages ("Synth");
    // Exactly three, in the order bank high, bank low, program: a receiver applies the bank with
    // the program change that follows it.
    ASSERT_EQ (sent.size(), 3u);
    EXPECT_TRUE (sent[0].isController() && sent[0].getControllerNumber() == 0 && sent[0].getControllerValue() == 1 && sent[0].getChannel() == 2);
    EXPECT_TRUE (sent[1].isController() && sent[1].getControllerNumber() == 32 && sent[1].getControllerValue() == 2);
    EXPECT_TRUE (sent[2].isProgramChange() && sent[2].getProgramChangeNumber() == 5 && sent[2].getChannel() == 2);
    EXPECT_TRUE (pumpUntil ([&] { return ! lamp->isLit(); })) << "and goes dark again";
}

TEST_F (SetlistOnJack, TheCurrentSongsScriptHearsBeatsThePlayHeadAndTransposeInSetlistMode)
{
    auto* g = start();
    ASSERT_NE (g, nullptr);
    auto* gig = &g->getEngineContext().getGig();
    auto* setlists = SetlistCollection::of (g->getEngineContext());
    ASSERT_NE (setlists, nullptr);
    ScriptCallbackJournal journal;

    Song* song = nullptr;
    {
        const SetlistCollection::ModelLock lock (*setlists);
        song = setlists->getCurrentSetlist()->addNewSong ("Opener");
        // Three distinct non-zero callback numbers; the test reads the journal's lines rather than
        // any effect of a script.
        song->beatChangedCallback = 1;
        song->playheadCallback = 2;
        song->globalTransposeCallback = 3;
    }
    // Index 0 is "Opener" only if the current setlist was empty before.
    ASSERT_TRUE (setlists->getCurrentSetlist()->selectSong (0, 0));
    g->setSetlistMode (true);
    settle();

    // Keeps only lines with this song's prefix, so callbacks of other scripts cannot satisfy or
    // spoil a check.
    auto songLines = [&journal]
    {
        juce::StringArray lines;
        for (auto& line : journal.getQueued())
            if (line.startsWith ("Opener: "))
                lines.add (line);
        return lines;
    };
    // The search is case-sensitive, so the words must be spelled as the journal writes them.
    auto heard = [&songLines] (const juce::String& what)
    {
        for (auto& line : songLines())
            if (line.contains (what))
                return true;
        return false;
    };

    gig->setPlaying (true, false);
    gig->globalTranspose = 2;
    gig->updateTranspose();

    // The beat needs the transport to run, so it is polled. The two checks after it do not wait:
    // their lines must be queued by the time the first beat is.
    EXPECT_TRUE (pumpUntil ([&] { gig->waitForBeatCallbacks (100); return heard ("beatchanged"); }));
    EXPECT_TRUE (heard ("Playhead")) << songLines().joinIntoString ("\n");
    EXPECT_TRUE (heard ("GlobalTranspose")) << songLines().joinIntoString ("\n");

    // Out of setlist mode the song hears nothing more.
    gig->setPlaying (false, false);
    g->setSetlistMode (false);
    // Cleared after stopping and leaving the mode, so lines queued by those two steps are not
    // counted.
    journal.clear();
    gig->setPlaying (true, false);
    gig->updateTranspose();
    settle();
    // Absence gives no sign to wait for, so pending beat callbacks get time to finish before the
    // journal is read.
    gig->waitForBeatCallbacks (1000);
    EXPECT_TRUE (songLines().isEmpty()) << songLines().joinIntoString ("\n");

    // Leaves the transport stopped and the transpose at 0 before the fixture is torn down.
    gig->setPlaying (false, false);
    gig->globalTranspose = 0;
    gig->updateTranspose();
}
