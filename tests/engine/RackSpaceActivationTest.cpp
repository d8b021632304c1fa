/*
 * Runs rackspaces block by block through a test audio device and checks what activation and
 * deactivation do to sound, scripts, variations and MIDI state. Two clocks drive a fade:
 * env.process moves the fade gains and measures the output level, while tickFadeOut counts quiet
 * ticks and finally unregisters the player. A tick judges the level left by the blocks before it,
 * so blocks have to run before ticks can end a fade. A faded graph may stop running earlier than
 * that and rest, with its player still registered until the ticks are done.
 */
#include "EngineTestEnvironment.h"
#include "VstDescription.h"
#include "engine/IOAudioProcessor.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "engine/RackSpacePlayback.h"
#include "engine/RackSpacePreset.h"
#include "engine/RackSpaceProcessorPlayer.h"
#include "midi/MIDIMessageReceiver.h"
#include "widgets/RackView.h"

#include <gtest/gtest.h>

namespace
{
    // A rackspace whose input passes through a gain block to the output.
    struct PlayingRackspace
    {
        // The rack keeps using the environment's context and device, so the environment must
        // outlive this object. Each test declares the environment first, which makes it the last
        // to be destroyed.
        explicit PlayingRackspace (kvtest::EngineTestEnvironment& e) : env (e), rack (e.context(), "Playing")
        {
            const auto gain = (juce::uint32) rack.addPlugin (kvtest::internalDescription ("Gain and Balance Control"));

            for (int c = 0; c < 2; ++c)
            {
                rack.addConnection (rack.getState().getAudioInputNodeId(), c, gain, c);
                rack.addConnection (gain, c, rack.getState().getAudioOutputNodeId(), c);
            }

            setInput (0.5f);
        }

        // Replaces the device's input generator, so the new level is heard from the next processed
        // block. The level is captured by value and the generator stays usable after this call
        // returns.
        void setInput (float level)
        {
            env.device().inputGenerator = [level] (int, float* data, int n)
            {
                juce::FloatVectorOperations::fill (data, level, n);
            };
        }

        // Looks at channel 0 of the last block alone; earlier blocks leave no trace. With a
        // constant input of 0.5 and all gains at 1 the result is 0.5, and a muted rackspace gives
        // exactly 0.
        float outputPeak() const   { return env.device().getLastOutput().getMagnitude (0, 0, env.device().getLastOutput().getNumSamples()); }

        MIDIMessageReceiver* omni() const   { return dynamic_cast<MIDIMessageReceiver*> (rack.getProcessorForNode (rack.getState().getOmniMidiInNodeId())); }

        kvtest::EngineTestEnvironment& env;
        RackSpace rack;
    };

    // Calls the fade tick directly, so a test decides how many ticks happen instead of waiting for
    // the timer. No audio is processed here: every tick of one call sees the same output level.
    void tick (RackSpace& r, int times)
    {
        for (int i = 0; i < times; ++i)
            r.getPlayback().tickFadeOut();
    }

    // The input block's fade gain moves on only in the blocks its graph runs: with a
    // long input fade beside a short output fade it shows whether a faded graph still
    // runs once nobody hears it.
    float inputFade (const PlayingRackspace& p)   { return p.rack.getState().getAudioInputBlock()->getFadeGain(); }

    // Sets the fade-out times of deactivation and activates the rackspace.
    void activateWithFades (PlayingRackspace& p, float outputSeconds, float inputSeconds)
    {
        // Both times are in seconds and have to be set before the deactivation that uses them.
        // With 10 s for the input, one block of 512 samples at 48 kHz covers about a thousandth of
        // the fade, so the input gain is still well above 0 after dozens of blocks and can show
        // whether another one ran.
        p.rack.getSettings().maxDeactivationTime = outputSeconds;
        p.rack.getSettings().maxDeactivationTimeIn = inputSeconds;
        p.rack.activate (true);
    }

    // Deactivates with a fade-out, then plays until the output's fade gain is 0 and
    // one more block.
    void fadeToSilence (kvtest::EngineTestEnvironment& env, PlayingRackspace& p)
    {
        // The first argument asks for an immediate stop and the second for stopping the script.
        // Both are false here, so the player stays registered while the output fades.
        p.rack.deactivate (false, false);

        // The limit of 100 blocks, a little over a second, keeps the loop finite if the gain never
        // reaches 0. An output fade of 0.05 s is 2400 samples and needs about five blocks; a fade
        // of 0 needs one.
        for (int i = 0; i < 100 && p.rack.getState().getAudioOutputBlock()->getFadeGain() > 0.0f; ++i)
            env.process (512);

        // The loop ends with the block in which the gain arrived at 0. A graph rests only after a
        // further block has run entirely at 0, and this is that block.
        env.process (512);
    }
}

// Covers the path without a fade: one call must undo everything the activation set up, with no
// tick and no further block needed.
TEST (RackSpaceActivation, ActivationRegistersThePlayerAndImmediateDeactivationSilencesAtOnce)
{
    kvtest::EngineTestEnvironment env;
    PlayingRackspace p (env);

    p.rack.activate (true);
    EXPECT_TRUE (p.rack.isActive());
    EXPECT_TRUE (p.rack.getPlayback().isPlayerRegistered());
    // Compares addresses: the listener has to point at this rackspace's own assignments, not at a
    // copy. After the deactivation below it must point at nothing.
    EXPECT_EQ (env.midiControlListener.getActiveAssignments(), &p.rack.getState().getMidiAssignments());

    for (int i = 0; i < 10; ++i)
        env.process (512);

    EXPECT_NEAR (p.outputPeak(), 0.5f, 1.0e-5f);

    p.rack.deactivate (true, false);
    EXPECT_FALSE (p.rack.isActive());
    EXPECT_FALSE (p.rack.getPlayback().isPlayerRegistered());
    EXPECT_TRUE (p.rack.getGraph()->isSuspended());
    EXPECT_EQ (env.midiControlListener.getActiveAssignments(), nullptr);

    env.process (512);
    // Exact equality is intended. The player is gone, so nothing may reach the output, not even
    // the tail of a ramp.
    EXPECT_EQ (p.outputPeak(), 0.0f);
}

// Separates the two conditions for ending a fade: the output level must be below the threshold,
// and it must stay there for five ticks in a row.
TEST (RackSpaceActivation, AFadeEndsOnlyAfterTheOutputStaysBelowTheThresholdForFiveTicks)
{
    kvtest::EngineTestEnvironment env;
    PlayingRackspace p (env);
    p.rack.getSettings().maxDeactivationTime = 0.1f;
    p.rack.activate (true);

    for (int i = 0; i < 10; ++i)
        env.process (512);

    p.rack.deactivate (false, false);
    // Deactivation only starts the fade. The player has to stay registered, otherwise no block
    // would be left to carry the output down.
    EXPECT_TRUE (p.rack.getPlayback().isFading());
    EXPECT_TRUE (p.rack.getPlayback().isPlayerRegistered());
    EXPECT_TRUE (p.rack.getState().getAudioOutputBlock()->isFading());

    // Audio still above the threshold: every tick starts the countdown again.
    env.process (512);
    ASSERT_GE (p.rack.getState().getAudioOutputBlock()->outputLevel.load(), RackSpacePlayback::silenceThreshold);
    // Ten ticks are twice the countdown. If loud ticks were counted, the player would already be
    // unregistered here.
    tick (p.rack, 10);
    EXPECT_EQ (p.rack.getPlayback().getSilenceCountdown(), RackSpacePlayback::silenceCountdownStart);
    EXPECT_TRUE (p.rack.getPlayback().isPlayerRegistered());

    // Let the fade run out (0.1 s at 48 kHz / 512 = about ten blocks) and the level decay.
    for (int i = 0; i < 40; ++i)
        env.process (512);

    // Ticks are counted only from a quiet level, so this must hold before the counting below means
    // anything.
    ASSERT_LT (p.rack.getState().getAudioOutputBlock()->outputLevel.load(), RackSpacePlayback::silenceThreshold);

    // Four quiet ticks take the countdown from 5 to 1, one short of the end.
    tick (p.rack, 4);
    EXPECT_TRUE (p.rack.getPlayback().isPlayerRegistered());

    // A loud tick in between restarts the count.
    p.rack.getState().getAudioOutputBlock()->outputLevel = 0.5f;
    tick (p.rack, 1);
    EXPECT_EQ (p.rack.getPlayback().getSilenceCountdown(), RackSpacePlayback::silenceCountdownStart);
    // No block runs between here and the last tick, so the level set by hand stays in force and
    // the ticks see silence.
    p.rack.getState().getAudioOutputBlock()->outputLevel = 0.0f;

    // The loud tick put the countdown back to 5. Four ticks leave 1, and the single tick after
    // them reaches 0 and unregisters the player. Without the restart the first of these four would
    // have ended the fade.
    tick (p.rack, 4);
    EXPECT_TRUE (p.rack.getPlayback().isPlayerRegistered());
    tick (p.rack, 1);
    EXPECT_FALSE (p.rack.getPlayback().isPlayerRegistered());
    EXPECT_FALSE (p.rack.getPlayback().isFading());
    EXPECT_TRUE (p.rack.getGraph()->isSuspended());
    EXPECT_TRUE (p.rack.getState().getAudioOutputBlock()->isSuspended());
}

// Uses the real timer in place of direct ticks. The input is silent from the start, so the level
// is already below the threshold when the fade begins and only the countdown takes time.
TEST (RackSpaceActivation, TheFadeTimerUnregistersASilentRackspaceAfterItsQuietTicks)
{
    kvtest::EngineTestEnvironment env;
    PlayingRackspace p (env);
    p.setInput (0.0f);
    p.rack.activate (true);
    env.process (512);

    // Let the timer thread catch up with time spent in earlier tests, so the first
    // tick is not taken at once.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    p.rack.deactivate (false, false);
    const auto start = juce::Time::getMillisecondCounter();

    // The dispatch loop has to run for the timer's ticks to be delivered. The limit of 5000 ms
    // ends the wait if they never come, and the unsigned subtraction stays right when the
    // millisecond counter wraps.
    while (p.rack.getPlayback().isPlayerRegistered() && juce::Time::getMillisecondCounter() - start < 5000)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    // Five quiet ticks of 100 ms (the first may come early).
    EXPECT_FALSE (p.rack.getPlayback().isPlayerRegistered());
    // If the first tick comes at once, four full intervals of 100 ms remain, which is 400 ms. The
    // bound of 350 leaves some room for timer jitter.
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 350u);
}

// With holdover a held note postpones the output fade, although the rackspace already counts as
// fading and its ticks are running.
TEST (RackSpaceActivation, HoldoverKeepsARackspaceWithHeldNotesSoundingAtFullLevel)
{
    kvtest::EngineTestEnvironment env;
    PlayingRackspace p (env);
    p.rack.getSettings().useHoldover = true;
    p.rack.activate (true);

    // The note waits in the collector until a block is processed, so the held count is read only
    // after the blocks below.
    p.omni()->getCollector().handleIncomingMidiMessage ("Keys", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));

    for (int i = 0; i < 10; ++i)
        env.process (512);

    ASSERT_EQ (p.omni()->getNumHeldNotes(), 1);

    p.rack.deactivate (false, false);
    EXPECT_TRUE (p.rack.getPlayback().areBlocksStillActive());
    // The two fading states differ here: the output block keeps its full gain while the playback
    // is already waiting for its end.
    EXPECT_FALSE (p.rack.getState().getAudioOutputBlock()->isFading());
    EXPECT_TRUE (p.rack.getPlayback().isFading());

    for (int i = 0; i < 50; ++i)
        env.process (512);

    EXPECT_NEAR (p.outputPeak(), 0.5f, 1.0e-5f);
    // Twenty ticks would end a quiet fade four times over. The output is still at 0.5, so each of
    // them restarts the countdown.
    tick (p.rack, 20);
    EXPECT_TRUE (p.rack.getPlayback().isPlayerRegistered());

    // Once the notes end and the output is quiet, the rackspace stops.
    p.setInput (0.0f);

    for (int i = 0; i < 20; ++i)
        env.process (512);

    // No note-off is sent in this test; the silent input brings the level down, and that is enough
    // for five ticks to finish the countdown.
    tick (p.rack, 5);
    EXPECT_FALSE (p.rack.getPlayback().isPlayerRegistered());
}

// The counterpart of the holdover test: the setting keeps its default, and the same held note must
// not delay the output fade.
TEST (RackSpaceActivation, WithoutHoldoverHeldNotesDoNotKeepTheRackspaceSounding)
{
    kvtest::EngineTestEnvironment env;
    PlayingRackspace p (env);
    p.rack.activate (true);
    p.omni()->getCollector().handleIncomingMidiMessage ("Keys", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    // Lets the note travel from the collector into the block, so that it is already held when the
    // deactivation looks for active blocks.
    env.process (512);

    p.rack.deactivate (false, false);
    EXPECT_FALSE (p.rack.getPlayback().areBlocksStillActive());
    EXPECT_TRUE (p.rack.getState().getAudioOutputBlock()->isFading());
}

// Reactivation has to cancel a fade that has begun, without waiting for it to finish and without a
// second registration.
TEST (RackSpaceActivation, ActivatingWhileFadingStopsTheFadeAndRegistersThePlayerOnce)
{
    kvtest::EngineTestEnvironment env;
    PlayingRackspace p (env);
    p.rack.activate (true);
    env.process (512);

    p.rack.deactivate (false, false);
    env.process (512);
    // Proves that the fade has really moved. Otherwise the gain of 1 expected below would hold
    // even if activation did not restore it.
    ASSERT_LT (p.rack.getState().getAudioOutputBlock()->getFadeGain(), 1.0f);

    p.rack.activate (true);
    EXPECT_FALSE (p.rack.getPlayback().isFading());
    EXPECT_FALSE (p.rack.getState().getAudioOutputBlock()->isFading());
    // Checked before another block runs: activation itself sets the gain back to 1 and does not
    // ramp it up over later blocks.
    EXPECT_EQ (p.rack.getState().getAudioOutputBlock()->getFadeGain(), 1.0f);
    // The player was still registered when activate was called. A second entry on the hub would
    // have the same graph called twice for each device block.
    EXPECT_EQ (env.hub->getNumCallbacks(), 1);

    for (int i = 0; i < 10; ++i)
        env.process (512);

    EXPECT_NEAR (p.outputPeak(), 0.5f, 1.0e-5f);
}

// Input and output have separate fade times, and an input time of 0 must not shorten the output's
// fade.
TEST (RackSpaceActivation, AZeroInputFadeMutesTheInputAtOnceWhileTheOutputFades)
{
    kvtest::EngineTestEnvironment env;
    PlayingRackspace p (env);
    activateWithFades (p, 1.0f, 0.0f);

    for (int i = 0; i < 5; ++i)
        env.process (512);

    p.rack.deactivate (false, false);
    env.process (512);   // the input falls to zero within this block
    env.process (512);

    EXPECT_EQ (p.rack.getState().getAudioInputBlock()->getFadeGain(), 0.0f);
    // Two blocks are 1024 samples, about 0.02 s of a fade lasting 1 s, so the output gain is still
    // near 0.98. The silence checked next therefore comes from the muted input.
    EXPECT_GT (p.rack.getState().getAudioOutputBlock()->getFadeGain(), 0.9f);
    EXPECT_EQ (p.outputPeak(), 0.0f);
}

TEST (RackSpaceActivation, ScriptCallbacksFollowTheLoadingStateAndSetlistMode)
{
    kvtest::EngineTestEnvironment env;
    RackSpace r (env.context(), "Scripted");
    // The numbers only mark a callback as present; -1, checked further down, means there is none.
    r.getScriptOwner().activateCallback = 10;
    r.getScriptOwner().deactivateCallback = 20;
    r.getScriptOwner().sysCleanCallback = 30;

    r.activate (true);
    r.deactivate (true, false);
    // Activation and deactivation callbacks are queued, while "$sysclean" is recorded as
    // immediate, which is why the journal is asked for two different lists.
    EXPECT_EQ (env.journal.getQueued(), (juce::StringArray { "Scripted: $activate", "Scripted: $deactivate" }));
    EXPECT_EQ (r.getScriptOwner().activateCallback, 10);

    // Stopping the script runs "$sysclean" and unloads the script: its callbacks are
    // gone, so no "$deactivate" follows.
    env.journal.clear();
    r.deactivate (true, true);
    EXPECT_EQ (env.journal.getImmediate(), juce::StringArray { "Scripted: $sysclean" });
    EXPECT_TRUE (env.journal.getQueued().isEmpty());
    EXPECT_EQ (r.getScriptOwner().activateCallback, -1);
    // The script was unloaded above, so the callbacks have to be put back. Without them the empty
    // queue expected next would prove nothing about loading.
    r.getScriptOwner().activateCallback = 10;
    r.getScriptOwner().deactivateCallback = 20;

    // While a gig loads nothing is queued.
    env.journal.clear();
    env.gig->loadingGig = true;
    r.activate (true);
    r.deactivate (true, false);
    env.gig->loadingGig = false;
    EXPECT_TRUE (env.journal.getQueued().isEmpty());

    // Placeholders waiting to load: deferred loading runs "$activate" later.
    r.loading().setLoadState (1);
    r.activate (true);
    EXPECT_TRUE (env.journal.getQueued().isEmpty());
    r.deactivate (true, false);
}

// A variation takes over the widget values when its rackspace is left. Setlist mode has to
// suppress this, so the same steps run once with the mode on and once with it off.
TEST (RackSpaceActivation, DeactivationCapturesTheVariationExceptInSetlistMode)
{
    kvtest::EngineTestEnvironment env;
    RackSpace r (env.context(), "Variations");
    // The panel takes ownership of the widget; the plain pointer is valid for as long as the
    // widget stays in the panel.
    auto* w = kvtest::panelsOf (r).getPanel (0)->addWidget (std::make_unique<VantorWidget> (&r));
    // Stores the starting value of 0 as the entry. The check after the setlist pass can then tell
    // an untouched entry from one overwritten with 0.3.
    r.variations().getList()[0]->captureWidgetValues();

    r.activate (true);
    w->setValue (0.3f);
    env.context().setSetlistMode (true);
    r.deactivate (true, false);
    env.context().setSetlistMode (false);
    EXPECT_EQ (r.variations().getList()[0]->entries[0].value, 0.0f);

    r.activate (true);
    w->setValue (0.6f);
    r.deactivate (true, false);
    EXPECT_FLOAT_EQ (r.variations().getList()[0]->entries[0].value, 0.6f);
}

TEST (RackSpaceActivation, APanicResetsMidiInBlocksOnlyWhileTheGraphRuns)
{
    kvtest::EngineTestEnvironment env;
    PlayingRackspace p (env);
    p.rack.activate (true);
    p.omni()->getCollector().handleIncomingMidiMessage ("Keys", juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90));
    env.process (512);
    ASSERT_EQ (p.omni()->getNumHeldNotes(), 1);

    p.rack.getGraph()->suspendProcessing (true);
    p.rack.midiBlocks().sendPanicToMidiBlocks();   // suspended: the MIDI In block is left alone
    p.rack.getGraph()->suspendProcessing (false);
    // Gives a panic that had merely been postponed the chance to act. The note is still held after
    // this block, so the call was dropped and not queued.
    env.process (512);
    EXPECT_EQ (p.omni()->getNumHeldNotes(), 1);

    p.rack.midiBlocks().sendPanicToMidiBlocks();
    env.process (512);
    EXPECT_EQ (p.omni()->getNumHeldNotes(), 0);
}

// An immediate deactivation takes the player off the hub, and the held note must not survive into
// the next activation.
TEST (RackSpaceActivation, LeavingTheDeviceCallbacksResetsTheBlocks)
{
    kvtest::EngineTestEnvironment env;
    PlayingRackspace p (env);
    p.rack.activate (true);
    p.omni()->getCollector().handleIncomingMidiMessage ("Keys", juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90));
    env.process (512);
    ASSERT_EQ (p.omni()->getNumHeldNotes(), 1);

    p.rack.deactivate (true, false);
    p.rack.activate (true);
    env.process (512);
    EXPECT_EQ (p.omni()->getNumHeldNotes(), 0);
}

// Two results are checked for each extra block: whether the faded graph stops running, and that
// the tick countdown is the same in both cases.
TEST (RackSpaceActivation, AGraphFadedToSilenceRestsUnlessABlockActsOutsideItAndStopsAfterTheSameTicks)
{
    // A block beside the playing chain (not wired): whether the rackspace may rest.
    struct Case
    {
        const char* what;
        juce::PluginDescription block;
        bool rests;
    };

    const Case cases[] = {
        { "the chain alone", {}, true },
        { "a VST2 effect", kvtest::vstDescription ("/usr/lib/vst/3BandEQ-vst.so"), true },
        { "a mixer, a MIDI filter and a comment", kvtest::internalDescription ("Audio Mixer (4ch)"), true },
        { "a MIDI Out block", kvtest::oscBlockDescription ("MIDI Out"), false },
        { "a scriptlet", kvtest::internalDescription ("Scriptlet"), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        kvtest::EngineTestEnvironment env;
        PlayingRackspace p (env);

        // An empty description has no name and stands for the plain chain, so nothing is added.
        if (c.block.name.isNotEmpty())
        {
            ASSERT_GT (p.rack.addPlugin (c.block), 0);
        }

        if (c.block.name.startsWith ("Audio Mixer"))
        {
            for (auto* name : { "MIDI Filter", "Comment" })
            {
                ASSERT_GT (p.rack.addPlugin (kvtest::internalDescription (name)), 0);
            }
        }

        // The output is silent after about five blocks, while the input needs 10 s. The input gain
        // is thus still on its way down and serves as the sign that the graph runs.
        activateWithFades (p, 0.05f, 10.0f);

        for (int i = 0; i < 5; ++i)
            env.process (512);

        fadeToSilence (env, p);
        const float faded = inputFade (p);
        // The input gain needs room to fall. If it had already reached 0, a running graph and a
        // resting one would look alike below.
        ASSERT_GT (faded, 0.5f);
        ASSERT_TRUE (p.rack.getPlayback().isPlayerRegistered());

        // A level left from the last loud block decays as silence is measured.
        p.rack.getState().getAudioOutputBlock()->outputLevel = 0.5f;

        for (int i = 0; i < 20; ++i)
            env.process (512);

        EXPECT_EQ (p.outputPeak(), 0.0f);
        EXPECT_EQ (p.rack.getPlayback().isRestingAfterFade(), c.rests);

        if (c.rests)
        {
            EXPECT_EQ (inputFade (p), faded) << "the graph ran while resting";
        }
        else
        {
            EXPECT_LT (inputFade (p), faded) << "the graph stopped early";
        }

        // The countdown is the same either way: five quiet ticks, not one fewer.
        ASSERT_LT (p.rack.getState().getAudioOutputBlock()->outputLevel.load(), RackSpacePlayback::silenceThreshold);
        tick (p.rack, 4);
        EXPECT_TRUE (p.rack.getPlayback().isPlayerRegistered());
        tick (p.rack, 1);
        EXPECT_FALSE (p.rack.getPlayback().isPlayerRegistered());
    }
}

TEST (RackSpaceActivation, AGraphRestsOnlyAfterAWholeBlockAtGainZeroHasRun)
{
    // A fade time of 0: the first block ramps to silence (the releases of held notes
    // reach the blocks in it), the second runs silent, the third rests.
    kvtest::EngineTestEnvironment env;
    PlayingRackspace p (env);
    activateWithFades (p, 0.0f, 10.0f);
    env.process (512);
    p.rack.deactivate (false, false);

    // Each block the graph runs lowers this value a little. Blocks 1 and 2 must lower it, blocks 3
    // and 4 must leave it exactly as it was.
    float before = inputFade (p);

    for (int block = 1; block <= 4; ++block)
    {
        SCOPED_TRACE (block);
        env.process (512);
        const float now = inputFade (p);

        if (block <= 2)
        {
            EXPECT_LT (now, before) << "the graph did not run";
        }
        else
        {
            EXPECT_EQ (now, before) << "the graph ran";
        }

        before = now;
    }

    EXPECT_EQ (p.outputPeak(), 0.0f);
}

TEST (RackSpaceActivation, ActivatingARestingRackspacePlaysFromTheNextBlock)
{
    kvtest::EngineTestEnvironment env;
    PlayingRackspace p (env);
    activateWithFades (p, 0.0f, 10.0f);
    env.process (512);

    fadeToSilence (env, p);
    const float faded = inputFade (p);
    env.process (512);
    env.process (512);
    ASSERT_EQ (inputFade (p), faded) << "the faded graph ran";
    ASSERT_TRUE (p.rack.getPlayback().isRestingAfterFade());

    p.rack.activate (true);
    EXPECT_FALSE (p.rack.getPlayback().isRestingAfterFade()) << "a waiting reset must end the rest";
    EXPECT_EQ (env.hub->getNumCallbacks(), 1);

    env.process (512);
    EXPECT_NEAR (p.outputPeak(), 0.5f, 1.0e-5f);
    EXPECT_EQ (inputFade (p), 1.0f);
    // Makes the check before it meaningful: the input gain had really dropped, so the value of 1
    // comes from the activation.
    EXPECT_NE (faded, 1.0f);

    // Deactivated again, it fades and rests again.
    fadeToSilence (env, p);
    env.process (512);
    EXPECT_TRUE (p.rack.getPlayback().isRestingAfterFade());
}

// The decision to rest is not made once per fade. It must follow the blocks present in the graph,
// in both directions, while the player stays registered.
TEST (RackSpaceActivation, AddingOrRemovingABlockDuringTheFadeDecidesTheRestAgain)
{
    kvtest::EngineTestEnvironment env;
    PlayingRackspace p (env);
    const auto out = (juce::uint32) p.rack.addPlugin (kvtest::oscBlockDescription ("MIDI Out"));
    ASSERT_GT (out, 0u);
    activateWithFades (p, 0.0f, 10.0f);
    env.process (512);

    fadeToSilence (env, p);
    env.process (512);
    EXPECT_FALSE (p.rack.getPlayback().isRestingAfterFade());

    p.rack.removePlugin (out, false);
    // No block runs between the removal and this check, so the decision has to be made by the
    // removal itself.
    EXPECT_TRUE (p.rack.getPlayback().isRestingAfterFade());
    float faded = inputFade (p);
    env.process (512);
    EXPECT_EQ (inputFade (p), faded);

    ASSERT_GT (p.rack.addPlugin (kvtest::internalDescription ("Scriptlet")), 0);
    EXPECT_FALSE (p.rack.getPlayback().isRestingAfterFade());
    // Read again because the earlier value belongs to the resting graph; the next block must bring
    // it below this one.
    faded = inputFade (p);
    env.process (512);
    EXPECT_LT (inputFade (p), faded);
    EXPECT_EQ (p.outputPeak(), 0.0f);
}

TEST (RackSpaceActivation, APlayerRestingOnTheHubIsWokenByEveryChangeThatEndsTheRest)
{
    // Once the faded graph's level is down to nothing the hub stops calling the player;
    // each change that could end the rest must reach the next block all the same.
    kvtest::EngineTestEnvironment env;
    PlayingRackspace p (env);
    auto* player = p.rack.getPlayback().getPlayer();
    auto* output = p.rack.getState().getAudioOutputBlock();
    activateWithFades (p, 0.0f, 10.0f);
    env.process (512);

    // Goes one stage further than fadeToSilence. The level has to decay to exactly 0 before the
    // hub leaves the player out, hence up to 60 more blocks. The rackspace must be active on each
    // call.
    auto restOnTheHub = [&]
    {
        fadeToSilence (env, p);

        for (int i = 0; i < 60 && ! player->isResting(); ++i)
            env.process (512);

        ASSERT_TRUE (player->isResting());
        EXPECT_EQ (output->outputLevel.load(), 0.0f) << "the level measured while resting must fall to nothing";
        EXPECT_TRUE (p.rack.getPlayback().isPlayerRegistered()) << "resting is not the end of the fade";
    };

    // An activation: full level in the very next block.
    restOnTheHub();
    const float faded = inputFade (p);
    env.process (512);
    EXPECT_EQ (inputFade (p), faded) << "the resting graph ran";
    p.rack.activate (true);
    // The player must be awake as soon as activate returns. If it were still resting, the hub
    // would skip it in the next block and the sound would start late.
    EXPECT_FALSE (player->isResting());
    env.process (512);
    EXPECT_NEAR (p.outputPeak(), 0.5f, 1.0e-5f);
    EXPECT_EQ (inputFade (p), 1.0f);

    // A block that must keep running: the graph runs again (its input fade moves on), silent.
    restOnTheHub();
    const float before = inputFade (p);
    ASSERT_GT (p.rack.addPlugin (kvtest::internalDescription ("Scriptlet")), 0);
    EXPECT_FALSE (player->isResting());
    env.process (512);
    EXPECT_LT (inputFade (p), before);
    EXPECT_EQ (p.outputPeak(), 0.0f);

    // The quiet ticks end the fade as they would without the rest.
    tick (p.rack, RackSpacePlayback::silenceCountdownStart);
    EXPECT_FALSE (p.rack.getPlayback().isPlayerRegistered());
}
