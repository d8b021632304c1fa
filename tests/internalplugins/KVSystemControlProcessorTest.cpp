// The system actions block: its parameter table against the gig's play head (tempo,
// transpose, master trim, program change, triggers and their nudges), refusals in
// learn mode and after the start-up choice, the beat engine with its MIDI notes against
// a play head, the safety of posted work after the block is gone, and its editor.
#include "../engine/EngineTestEnvironment.h"
#include "internalplugins/KVSystemControlEditor.h"
#include "internalplugins/KVSystemControlProcessor.h"
#include "internalplugins/MixerLaws.h"
#include "MessagePump.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <thread>

using namespace kvtest;

namespace
{
    using S = KVSystemControlProcessor;

    // Collects the reports of all parameters in the order they come. There is no lock, so a test
    // that listens has to change parameters and pump messages on one thread.
    struct ReportedChanges : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override   { changes.push_back ({ index, value }); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        // Picks out one parameter's values in order of arrival, so a whole sequence can be
        // compared even when reports of other parameters lie in between.
        std::vector<float> of (int index) const
        {
            std::vector<float> v;
            for (auto& c : changes)
                if (c.first == index)
                    v.push_back (c.second);
            return v;
        }

        std::vector<std::pair<int, float>> changes;
    };

    /** A system actions block in a rackspace of the test's gig. */
    struct Fixture
    {
        // The block is created by the rackspace from its description, as a plug-in in a gig would
        // be, so it is connected to the environment's gig and play head. Tests that need neither
        // construct an S directly.
        Fixture() : rack (env.context(), "Actions")
        {
            node = (juce::uint32) rack.addPlugin (internalDescription ("System Actions"));
            block = dynamic_cast<S*> (rack.getProcessorForNode (node));
        }

        // The order of these members matters: the rackspace is built from the environment's
        // context, so the environment must come first and be destroyed last.
        EngineTestEnvironment env;
        RackSpace rack;
        juce::uint32 node = 0;
        // Points to the processor inside the rackspace's node and owns nothing. It is null if the
        // node holds no block of this type.
        S* block = nullptr;
    };

    /** A play head a test moves by hand. */
    struct HandPlayHead : public juce::AudioPlayHead
    {
        // Asked for anew whenever the block wants a position, so a change to the fields shows up
        // in the next processed block and not before.
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (playing);
            info.setPpqPosition (ppq);
            info.setBpm (bpm);
            info.setTimeSignature (TimeSignature { numerator, 4 });
            return info;
        }

        bool playing = false;
        // The position counts quarter notes, and with a denominator fixed at 4 one unit is one
        // beat.
        double ppq = 0.0, bpm = 120.0;
        int numerator = 4;
    };

    // The block works without audio, so the buffer has no channels at all. Running it does not
    // move the play head; a test does that between calls.
    juce::MidiBuffer runBlock (S& block)
    {
        juce::AudioBuffer<float> audio (0, 64);
        juce::MidiBuffer midi;
        block.processBlock (audio, midi);
        return midi;
    }

    /** A value whose truncation after x 127 gives n exactly. */
    float noteValue (int n)   { return ((float) n + 0.5f) / 127.0f; }
}

TEST (SystemActions, HasItsNamesSetsAndDescription)
{
    S block;
    EXPECT_EQ (block.getName(), "System Actions");
    EXPECT_FALSE (block.bypassable);
    // Stops the test on a wrong count, because the names below are looked up by index up to 86.
    ASSERT_EQ (block.getParameters().size(), 87);

    // The part selectors are consecutive: number n sits at 43 + n, so 3 is at 46 and 24 at 67.
    // Spot checks at both ends reveal an entry inserted or dropped in between.
    const std::pair<int, const char*> names[] = {
        { 0, "Play" }, { 3, "GlobalBPM" }, { 9, "MasterTrim" }, { 20, "ProgramChange" }, { 23, "BeatMode" },
        { 43, "SelectPartOrVar" }, { 44, "SelectPartOrVar1" }, { 46, "SelectPartOrVar3" }, { 67, "SelectPartOrVar24" },
        { 68, "SongKey" }, { 80, "CurrentBarAndBeat" }, { 83, "SetGlobalTranpose" }, { 86, "GetGlobalBPM" },
    };
    for (auto& [index, name] : names)
        EXPECT_EQ (block.getParameters()[index]->getName (100), name);

    for (int i : { 0, 1, 2, 3, 6, 9, 10, 11, 13, 73, 74 })
        EXPECT_TRUE (S::isEchoParameter (i)) << i;
    // Index 33 is the opposite of index 3: it is no echo parameter but wants its updates
    // unthrottled, while 3 echoes and accepts throttling.
    EXPECT_FALSE (S::isEchoParameter (33));
    EXPECT_TRUE (block.wantsUnthrottledParameterUpdates (33));
    EXPECT_FALSE (block.wantsUnthrottledParameterUpdates (3));
    EXPECT_TRUE (block.isWidgetDrivenParameter (20));
    EXPECT_TRUE (block.isWidgetDrivenParameter (82));
    EXPECT_FALSE (block.isWidgetDrivenParameter (3));

    juce::PluginDescription d;
    block.fillInPluginDescription (d);
    EXPECT_EQ (d.category, "System and Miscellaneous");
    EXPECT_EQ (d.uniqueId, 4245628);
    EXPECT_EQ (d.fileOrIdentifier, "4245628");

    juce::MemoryBlock state;
    block.getStateInformation (state);
    EXPECT_EQ (state.getSize(), 0u) << "the block keeps no state";
}

TEST (SystemActions, ParameterTableDrivesTheGigAndItsPlayHead)
{
    Fixture f;
    ASSERT_NE (f.block, nullptr);
    auto& gig = *f.env.gig;
    auto& block = *f.block;

    struct Tempo { float value; double bpm; };
    // The tempo is 20 + 620 x value, so 0.5 gives 330 and 100/620 gives 120. That last fraction
    // has no exact float, yet the tempo has to come out as 120 to double precision.
    for (auto& t : { Tempo { 0.0f, 20.0 }, Tempo { 1.0f, 640.0 }, Tempo { 0.5f, 330.0 }, Tempo { 100.0f / 620.0f, 120.0 } })
    {
        block.setParameterValue (S::globalBPM, t.value);
        EXPECT_DOUBLE_EQ (gig.getCurrentTempo(), t.bpm) << t.value;
        EXPECT_DOUBLE_EQ (gig.getGigTempo(), t.bpm) << "stored as the gig's tempo";
    }

    EXPECT_EQ (block.getParameters()[S::globalBPM]->getCurrentValueAsText(), "120.00");
    // The getter reads the tempo back through the inverse, (120 - 20) / 620, although it was set
    // through another parameter.
    EXPECT_NEAR (block.getParameterValue (S::getGlobalBPM), 100.0f / 620.0f, 1e-6f);
    // Up and down are triggers that move the tempo by one beat per minute, whatever value above
    // the threshold is sent.
    block.setParameterValue (S::globalBPMUp, 1.0f);
    EXPECT_DOUBLE_EQ (gig.getCurrentTempo(), 121.0);
    block.setParameterValue (S::globalBPMDown, 0.5f);
    block.setParameterValue (S::globalBPMDown, 0.4f);
    EXPECT_DOUBLE_EQ (gig.getCurrentTempo(), 120.0) << "0.5 fires a trigger of the first kind, 0.4 does not";
    block.setParameterValue (S::setGlobalBPM, 1.0f);
    block.setParameterValue (S::globalBPMUp, 1.0f);
    EXPECT_DOUBLE_EQ (gig.getCurrentTempo(), 640.0) << "no step beyond 640";
    EXPECT_EQ (block.getParameters()[S::setGlobalBPM]->getCurrentValueAsText(), "Set BPM Only");

    // Transpose.
    block.setParameterValue (S::globalTranspose, 0.5f);
    EXPECT_EQ (gig.globalTranspose.load(), 0);
    // The transposition is 96 x value - 48: the middle is 0, the bottom -48, and 95/96 gives 47,
    // one step below the top.
    block.setParameterValue (S::globalTranspose, 0.0f);
    EXPECT_EQ (gig.globalTranspose.load(), -48);
    block.setParameterValue (S::globalTranspose, 95.0f / 96.0f);
    EXPECT_EQ (gig.globalTranspose.load(), 47);
    block.setParameterValue (S::globalTransposeUp, 1.0f);
    EXPECT_EQ (gig.globalTranspose.load(), 48);
    // Already at 48, a further step up is held there.
    block.setParameterValue (S::globalTransposeUp, 1.0f);
    EXPECT_EQ (gig.globalTranspose.load(), 48);
    EXPECT_EQ (block.getParameters()[S::getGlobalTranspose]->getCurrentValueAsText(), "48");

    // Program change 0.5 is program 64.
    block.setParameterValue (S::programChange, 0.5f);
    // 0.5 x 127 is 63.5 and is rounded to 64, unlike the beat notes below, which are truncated.
    EXPECT_EQ (f.env.context().state().lastProgramChangeNumber.load(), 64);
    EXPECT_EQ (block.getParameters()[S::programChange]->getCurrentValueAsText(), "64");
    // What is read back is the program as a fraction, 64/127 or about 0.504, and not the 0.5 that
    // was set.
    EXPECT_NEAR (block.getParameterValue (S::programChange), 64.0f / 127.0f, 1e-6f);

    // Play and stop on the global play head; exactly 0.5 starts it.
    block.setParameterValue (S::play, 0.5f);
    // A start may still be pending straight after the call, so either state counts as started.
    EXPECT_TRUE (gig.playHead.isPlaying() || gig.playHead.isStartPending());
    // Play and stop read back the transport's state and not the value last sent: 0.5 went in and 1
    // comes out, with stop as its opposite.
    EXPECT_EQ (block.getParameterValue (S::play), 1.0f);
    EXPECT_EQ (block.getParameterValue (S::stop), 0.0f);
    EXPECT_EQ (block.getParameters()[S::playStop]->getCurrentValueAsText(), "Playing");
    block.setParameterValue (S::stop, 1.0f);
    EXPECT_FALSE (gig.playHead.isPlaying() || gig.playHead.isStartPending());
    EXPECT_EQ (block.getParameterValue (S::stop), 1.0f);

    // The beat notes.
    block.setParameterValue (S::midiBeatNoteNumber, 1.0f);
    block.setParameterValue (S::midiBeatNoteVelocity, 0.0f);
    EXPECT_EQ (block.getBeatNoteOn().getNoteNumber(), 127);
    // A velocity of 0 is raised to 1, since in MIDI a note-on with velocity 0 means note-off and
    // the beat would be silent.
    EXPECT_EQ (block.getBeatNoteOn().getVelocity(), 1);
    EXPECT_EQ (block.getParameters()[S::midiBeatNoteNumber]->getCurrentValueAsText(), "G8");
    // noteValue gives 60.5 / 127, which is truncated to 60. Octaves are counted so that 60 is C3,
    // which makes 127 G8.
    block.setParameterValue (S::midiBeatNoteNumber, noteValue (60));
    EXPECT_EQ (block.getParameters()[S::midiBeatNoteNumber]->getCurrentValueAsText(), "C3");
    // The mode is stored as a fraction of 17, so 4/17 selects mode 4.
    block.setParameterValue (S::beatMode, 4.0f / 17.0f);
    EXPECT_EQ (block.getParameters()[S::beatMode]->getCurrentValueAsText(), "Count 4 beats");

    // The rackspace texts: none is current in this gig.
    EXPECT_EQ (block.getParameters()[S::songName]->getCurrentValueAsText(), "(Not setlist mode)");
}

// Setting turns the value into a gain and reading turns the gain back, so the two curves must be
// inverses over the whole range, including both ends.
TEST (SystemActions, MasterTrimReadsBackWhatItSet)
{
    Fixture f;
    auto& block = *f.block;

    for (float v : { 0.0f, 0.1f, 0.25f, 0.5f, 0.73f, 0.9f, 1.0f })
    {
        block.setParameterValue (S::masterTrim, v);
        EXPECT_NEAR (block.getParameterValue (S::masterTrim), v, 1e-4f) << v;
    }

    block.setParameterValue (S::masterTrim, 1.0f);
    EXPECT_NEAR (f.env.context().state().masterGain.load(), 1.0f, 0.01f) << "the top of the trim is about unity";
    EXPECT_TRUE (block.getParameters()[S::masterTrim]->getCurrentValueAsText().endsWith ("dB"));

    // A gain above the trim's reach reads as the top, never above it.
    f.env.context().setMasterGain (MixerLaws::maxGain());
    // The master gain can be set from elsewhere to about 1.995, beyond the trim's unity. The value
    // read must still stay within the 0 to 1 of a parameter.
    EXPECT_FLOAT_EQ (block.getParameterValue (S::masterTrim), 1.0f);
}

TEST (SystemActions, TriggersFireAboveTheirThresholdAndNudgeTheirWidgets)
{
    Fixture f;
    auto& block = *f.block;
    ReportedChanges reported;
    block.addListener (&reported);

    // "Next" is a trigger of the second kind: 0.5 does nothing; every setting is
    // followed by a nudge and the reported value.
    block.setParameterValue (S::next, 1.0f);
    // The nudge and the final value are reported from the message loop, so without this wait only
    // the first report would be there.
    pump (50);
    EXPECT_EQ (reported.of (S::next), (std::vector<float> { 1.0f, 0.0001f, 0.0f }));

    // Setting 0 also gets its nudge. Without the 0.0001 in between, the reports would be 0 and 0
    // again, and a receiver that skips unchanged values would notice nothing.
    reported.changes.clear();
    block.setParameterValue (S::next, 0.0f);
    pump (50);
    EXPECT_EQ (reported.of (S::next), (std::vector<float> { 0.0f, 0.0001f, 0.0f }));

    // The tuner: 0.5 sends nothing, 0.6 sends the toggle.
    f.env.messages.clear();
    // This threshold is strict, whereas 0.5 was enough to fire the tempo triggers in the test
    // above.
    block.setParameterValue (S::tuner, 0.5f);
    f.env.deliverMessages();
    EXPECT_EQ (f.env.messages.count ("MSG_TOGGLE_TUNER_VIEW"), 0);
    block.setParameterValue (S::tuner, 0.6f);
    f.env.deliverMessages();
    EXPECT_EQ (f.env.messages.count ("MSG_TOGGLE_TUNER_VIEW"), 1);

    // The listener is destroyed before the fixture, so the block would otherwise keep a pointer to
    // it while the rackspace is taken down.
    block.removeListener (&reported);
}

TEST (SystemActions, LearnModeAndTheStartUpChoiceRefuseEverySetting)
{
    Fixture f;
    auto& block = *f.block;
    // A cast to a reference throws if the host is of another type, so the test ends here instead
    // of reading a wrong object.
    auto& host = dynamic_cast<RecordingEngineHost&> (f.env.context().getHost());
    // A known tempo set while settings are still accepted. The 0.5 sent later would make it 330,
    // so 120 afterwards proves the refusal.
    block.setParameterValue (S::globalBPM, 100.0f / 620.0f);
    ASSERT_DOUBLE_EQ (f.env.gig->getCurrentTempo(), 120.0);

    f.env.midiControlListener.startLearningGlobalMIDIListener (0);
    ASSERT_TRUE (f.env.midiControlListener.isLearning());
    ReportedChanges reported;
    block.addListener (&reported);
    block.getParameters()[S::globalBPM]->setValue (0.5f);
    block.getParameters()[S::next]->setValue (1.0f);
    // Gives a posted refresh time to arrive; checked at once, the empty list would prove nothing.
    pump (50);
    EXPECT_DOUBLE_EQ (f.env.gig->getCurrentTempo(), 120.0);
    EXPECT_TRUE (reported.changes.empty()) << "no refresh in learn mode";
    EXPECT_TRUE (host.statusMessages.contains ("###ff600000Ignoring System Actions requests in Learn mode"));
    // Learn mode has to end first, so that only the flag set next can be the cause of the second
    // refusal.
    f.env.midiControlListener.stopLearning();

    f.env.context().state().systemActionsDisabled = true;
    block.getParameters()[S::globalBPM]->setValue (0.5f);
    // The value 0 would mean a transposition of -48 if it were accepted.
    block.getParameters()[S::globalTranspose]->setValue (0.0f);
    EXPECT_DOUBLE_EQ (f.env.gig->getCurrentTempo(), 120.0);
    EXPECT_EQ (f.env.gig->globalTranspose.load(), 0);
    EXPECT_TRUE (host.statusMessages.contains ("###ff600000System Actions are disabled. Restart Korvane to reenable."));
    block.removeListener (&reported);
}

// The play head is moved by hand while a beat's end runs on real time, so the test has to wait
// where the two meet.
TEST (SystemActions, CountedBeatsSendTheirNotesAndEndAFifthOfABeatLater)
{
    S block;
    HandPlayHead head;
    block.setPlayHead (&head);
    block.prepareToPlay (48000.0, 64);
    block.setParameterValue (S::beatMode, 4.0f / 17.0f);
    block.setParameterValue (S::midiBeat, 1.0f);
    // The two notes differ, so the notes collected below tell an accent from an ordinary beat.
    block.setParameterValue (S::midiBeatAccentNoteNumber, noteValue (72));
    block.setParameterValue (S::midiBeatNoteNumber, noteValue (60));

    // Each block is a sixteenth of a beat; a beat ends after 100 ms at 120 BPM.
    struct Note { int note, velocity; };
    std::vector<Note> notes;

    // Sixteen blocks make a beat. Only the first of them can start one, and the other fifteen give
    // the block the chance to send the note-off once the beat has ended.
    auto playBeats = [&] (int beats)
    {
        for (int step = 0; step < beats * 16; ++step)
        {
            // The raw bytes 1 and 2 of the message are its note and velocity; a note-off shows up
            // here with velocity 0.
            for (const auto m : runBlock (block))
                notes.push_back ({ m.data[1], m.data[2] });

            // After the block that starts a beat, wait for the beat's end.
            if (step % 16 == 0 && block.getParameterValue (S::beat) > 0.0f)
            {
                const auto start = juce::Time::getMillisecondCounterHiRes();
                // The beat's value falls to 0 from the message loop, so messages are pumped here.
                // Running on at full speed would reach the next beat before this one had ended.
                EXPECT_TRUE (pumpUntil ([&] { return block.getParameterValue (S::beat) == 0.0f; }));
                // At 120 BPM a beat lasts 500 ms and a fifth of it is 100 ms. The 10 ms of slack
                // allow for the time between the block and the reading of the clock, and for the
                // timer's accuracy.
                EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 90.0);
            }

            // Moved after the block, so the first one sees the beat exactly. 1/16 is exact in
            // binary, so sixteen steps add up to a whole beat without drift.
            head.ppq += 1.0 / 16.0;
        }
    };

    head.playing = true;
    // Eight beats pass but only four are counted; the mode falls silent after that, which leaves 4
    // x 2 = 8 messages.
    playBeats (8);

    ASSERT_EQ (notes.size(), 8u) << "four beats: each note-on followed by its note-off";
    EXPECT_EQ (notes[0].note, 72);
    EXPECT_EQ (notes[0].velocity, 100) << "the accent note on the bar line";
    EXPECT_EQ (notes[1].note, 72);
    EXPECT_EQ (notes[1].velocity, 0);

    // The note-on of beat i is at 2i and its note-off at 2i + 1. Ordinary beats have velocity 64
    // against the accent's 100.
    for (int i = 1; i < 4; ++i)
    {
        EXPECT_EQ (notes[(size_t) i * 2].note, 60);
        EXPECT_EQ (notes[(size_t) i * 2].velocity, 64);
        EXPECT_EQ (notes[(size_t) i * 2 + 1].velocity, 0);
    }

    // A stop and a new start count again.
    head.playing = false;
    // A block has to run while the head stands still, because the processor learns of the stop
    // only when it asks for the position. Otherwise the used-up count would carry on.
    runBlock (block);
    head.playing = true;
    head.ppq = 0.0;
    notes.clear();
    playBeats (1);
    EXPECT_EQ (notes.size(), 2u);

    // A numerator of 0 counts as 4: a beat at index 4 is an accent, not a division by zero.
    head.playing = false;
    runBlock (block);
    head.numerator = 0;
    head.playing = true;
    head.ppq = 0.0;
    notes.clear();
    playBeats (4);
    ASSERT_EQ (notes.size(), 8u);
    // Beat 0 is accented and beat 1 is not, so the bar still has a length of more than one beat.
    EXPECT_EQ (notes[0].note, 72);
    EXPECT_EQ (notes[2].note, 60);
}

TEST (SystemActions, BarAndBeatAloneRefreshesWithoutPulsesAndPostedWorkOutlivesNoBlock)
{
    // Held by pointer so that the test can destroy the block while its work is still under way.
    auto block = std::make_unique<S>();
    HandPlayHead head;
    block->setPlayHead (&head);
    block->setParameterValue (S::displayBarBeat, 1.0f);
    ReportedChanges reported;
    block->addListener (&reported);

    head.playing = true;
    // 32 steps of a sixteenth are two beats, which is where the minimum of two refreshes below
    // comes from.
    for (int step = 0; step < 32; ++step)
    {
        EXPECT_TRUE (runBlock (*block).isEmpty());
        // Lets the refresh posted by this block be delivered before the head moves on.
        pump (5);
        head.ppq += 1.0 / 16.0;
    }

    pump (30);
    EXPECT_GE (reported.of (S::currentBarAndBeat).size(), 2u) << "refreshed on the beats";
    EXPECT_TRUE (reported.of (S::beat).empty()) << "no pulses with the beat mode off";
    block->removeListener (&reported);

    // A beat whose end is pending and a posted refresh, then the block goes.
    block->setParameterValue (S::beatMode, 1.0f);
    // One block with the head stopped, then one at position 0, makes the block see a new start and
    // begin a beat whose end is still to come.
    head.playing = false;
    runBlock (*block);
    head.playing = true;
    head.ppq = 0.0;
    runBlock (*block);
    block->setParameterValue (S::next, 1.0f);
    // At this point the beat's end and the nudge for the trigger are both outstanding. Neither may
    // touch the block any more.
    block.reset();
    // 200 ms is longer than the 100 ms a beat lasts at this tempo, so late work would have run by
    // now. The test passes by getting past this point.
    pump (200);
    SUCCEED();
}

TEST (SystemActions, ItsTimerRunsOnlyWhileTheBeatEngineHasWork)
{
    S block;
    HandPlayHead head;
    block.setPlayHead (&head);
    block.prepareToPlay (48000.0, 64);
    // Time for a posted timer start to take effect, so the check does not pass merely by being
    // early.
    pump (20);
    EXPECT_FALSE (block.isFollowingBeats()) << "a block used for its other parameters wakes nothing";

    // Transport buttons and names need no timer.
    block.setParameterValue (S::metronome, 1.0f);
    block.setParameterValue (S::metronome, 0.0f);
    EXPECT_FALSE (block.isFollowingBeats());

    // Counted beats (set from another thread, as MIDI and OSC do) start it.
    std::thread ([&] { block.setParameterValue (S::beatMode, 1.0f); }).join();
    // The change came from another thread, so the timer starts through the message loop and has to
    // be waited for.
    EXPECT_TRUE (pumpUntil ([&] { return block.isFollowingBeats(); }));

    // A beat under way keeps it running after the mode goes off, until the beat ends.
    head.playing = true;
    runBlock (block);
    // Without a beat under way the checks that follow would not show that the timer outlasts the
    // mode.
    ASSERT_GT (block.getParameterValue (S::beat), 0.0f);
    block.setParameterValue (S::beatMode, 0.0f);
    EXPECT_TRUE (block.isFollowingBeats());
    EXPECT_TRUE (pumpUntil ([&] { return block.getParameterValue (S::beat) == 0.0f; }));
    // The timer stops only after the beat's value has returned to 0, so the two are awaited in
    // that order.
    EXPECT_TRUE (pumpUntil ([&] { return ! block.isFollowingBeats(); }));

    // The bar and beat display alone runs it too.
    block.setParameterValue (S::displayBarBeat, 1.0f);
    // Set on the test's own thread, this takes effect without a wait; switching it off again needs
    // the message loop.
    EXPECT_TRUE (block.isFollowingBeats());
    block.setParameterValue (S::displayBarBeat, 0.0f);
    EXPECT_TRUE (pumpUntil ([&] { return ! block.isFollowingBeats(); }));
}

TEST (SystemActionsEditor, ShowsItsPanelWhateverTheParameters)
{
    S block;
    // The block stands alone here, without a gig or rackspace, so its editor has to open without
    // them. It is declared after the block and thus destroyed before it.
    std::unique_ptr<juce::AudioProcessorEditor> editor (block.createEditorIfNeeded());
    auto* e = dynamic_cast<KVSystemControlEditor*> (editor.get());
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getWidth(), 480);
    EXPECT_EQ (e->getHeight(), 100);
    EXPECT_EQ (e->getTitleLabel().getText(), "System Actions");
    // Only the start of the text is compared, so the rest of the description can change freely.
    EXPECT_TRUE (e->getDescriptionLabel().getText().startsWith ("Control various system-wide parameters and commands.\n"));
    saveScreenshot (*e, "system-actions-editor");
}
