// Tempo, time signature, transport and transpose through the gig manager, MIDI clock
// following of the play head, and tempo shared with another Ableton Link session.

#include "EngineTestEnvironment.h"
#include "LinkSessionLock.h"
#include "engine/BackgroundRackspace.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"

#include <ableton/Link.hpp>
#include <gtest/gtest.h>

namespace
{
    struct Stage
    {
        explicit Stage (kvtest::EngineTestEnvironment& e) : env (e)
        {
            env.gig->recreateBackgroundRackspace();
            env.gig->recreateGlobalRackspace (-1);
            env.gig->addNewRackspace ("Only", false);
        }

        ~Stage()
        {
            env.gig->deleteAllRackspaces (true);
            env.gig->deleteGlobalRackspace();
            env.gig->deleteBackgroundRackspace();
        }

        kvtest::EngineTestEnvironment& env;
    };

    template <typename Condition>
    bool waitFor (Condition condition, int milliseconds)
    {
        for (int elapsed = 0; elapsed < milliseconds; elapsed += 20)
        {
            if (condition())
                return true;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }

        return condition();
    }
}

TEST (Tempo, RangesRestoreAndTemporaryChanges)
{
    kvtest::EngineTestEnvironment env;
    Stage stage (env);
    auto& gig = *env.gig;

    struct Case { float bpm; bool temporary; double inEffect; double gigTempo; };

    const Case cases[] = {
        { 20.0f,    false, 20.0,  20.0 },
        { 640.0f,   false, 640.0, 640.0 },
        { 19.99f,   false, 640.0, 640.0 },    // ignored
        { 640.01f,  false, 640.0, 640.0 },    // ignored
        { 90.0f,    false, 90.0,  90.0 },
        { 120.0f,   true,  120.0, 90.0 },     // a song part's tempo
        { 120.0f,   false, 120.0, 90.0 },     // unchanged tempo: nothing, not even the gig's
        { -1.0f,    false, 90.0,  90.0 },     // back to the gig's
    };

    for (auto& c : cases)
    {
        gig.setTempo (c.bpm, c.temporary);
        EXPECT_EQ (gig.playHead.getBpm(), c.inEffect) << c.bpm;
        EXPECT_EQ (gig.getGigTempo(), c.gigTempo) << c.bpm;
    }

    // -1 while the gig's tempo is in effect changes and sends nothing.
    env.deliverMessages();
    env.messages.clear();
    gig.setTempo (-1.0f, false);
    env.deliverMessages();
    EXPECT_EQ (env.messages.count ("MSG_TIME_PROPERTIES_CHANGED"), 0);

    // The rackspace's tempo callback is queued with the new tempo.
    gig.getCurrentRackspace()->getScriptOwner().getTempoChangedCallback() = 4;
    env.journal.clear();
    gig.setTempo (100.0f, false);
    EXPECT_TRUE (env.journal.getQueued().contains ("Only: $tempochanged " + juce::String (100.0)));
}

TEST (Tempo, SignatureRangesAndRestore)
{
    kvtest::EngineTestEnvironment env;
    Stage stage (env);
    auto& gig = *env.gig;

    gig.setTimeSignatureNumerator (7, false);
    gig.setTimeSignatureNumerator (33, false);   // ignored
    EXPECT_EQ (gig.playHead.getTimeSigNumerator(), 7);
    gig.setTimeSignatureNumerator (5, true);
    gig.setTimeSignatureNumerator (0, true);     // the gig's again
    EXPECT_EQ (gig.playHead.getTimeSigNumerator(), 7);

    for (int unit : { 0, 3, 32 })
    {
        gig.setTimeSignatureDenominator (unit, false);   // ignored
        EXPECT_EQ (gig.playHead.getTimeSigDenominator(), 4) << unit;
    }

    gig.setTimeSignatureDenominator (8, false);
    gig.setTimeSignatureDenominator (16, true);
    EXPECT_EQ (gig.playHead.getTimeSigDenominator(), 16);
    gig.setTimeSignatureDenominator (-1, false);
    EXPECT_EQ (gig.playHead.getTimeSigDenominator(), 8);

    // A new gig's defaults, also for transpose.
    gig.setTempo (90.0f, false);
    gig.globalTranspose = 3;
    gig.updateTranspose();
    gig.setPlaying (true, false);
    gig.resetTimeAndTransport();
    EXPECT_FALSE (gig.playHead.isPlaying());
    EXPECT_EQ (gig.playHead.getBpm(), 120.0);
    EXPECT_EQ (gig.playHead.getTimeSigNumerator(), 4);
    EXPECT_EQ (gig.playHead.getTimeSigDenominator(), 4);
    EXPECT_EQ (GigManager::effectiveTranspose.load(), 0);
    env.deliverMessages();
}

TEST (Transport, StartsOnceAndReportsWhoAsked)
{
    kvtest::EngineTestEnvironment env;
    Stage stage (env);
    auto& gig = *env.gig;
    gig.getCurrentRackspace()->getScriptOwner().playheadCallback = 6;
    env.journal.clear();
    env.messages.clear();

    gig.setPlaying (true, false);
    gig.setPlaying (true, false);     // already playing: nothing
    gig.setPlaying (false, false);
    gig.setPlaying (true, true);      // Link or a script
    gig.setPlaying (false, true);

    juce::StringArray expected;

    for (double value : { 1.0, 0.0, 0.5, 0.0 })
        expected.add ("Only: $sysEvent_Playhead " + juce::String (value));

    EXPECT_EQ (env.journal.getQueued(), expected);
    env.deliverMessages();
    EXPECT_EQ (env.messages.count ("MSG_PLAYHEAD_STATE_CHANGED"), 4);
}

TEST (Transpose, TheSumStaysWithinFourOctaves)
{
    kvtest::EngineTestEnvironment env;
    Stage stage (env);
    auto& gig = *env.gig;
    auto& status = env.engine.host.statusMessages;

    struct Case { int global, song, effective; };

    for (auto c : { Case { 0, 0, 0 }, Case { 40, 8, 48 }, Case { -40, -8, -48 }, Case { 40, 10, -48 }, Case { 3, 0, 3 } })
    {
        gig.globalTranspose = c.global;
        gig.setSongTranspose (c.song);
        gig.updateTranspose();
        EXPECT_EQ (GigManager::effectiveTranspose.load(), c.effective) << c.global << " + " << c.song;
    }

    EXPECT_TRUE (status.contains ("###ff600000Actual transpose is out of range: 50"));
    gig.globalTranspose = 0;
    gig.setSongTranspose (0);
}

TEST (PlayHead, FollowsMidiClockWithABoundedCorrectionAndGivesUpBeyondFourQuarters)
{
    kvtest::EngineTestEnvironment env (48000.0, 480);
    Stage stage (env);
    auto& gig = *env.gig;
    auto& head = gig.playHead;
    gig.setTempo (120.0f, false);
    head.midiClockSync = true;
    gig.setPlaying (true, false);
    env.process (480);   // resets
    ASSERT_GE (head.getBlocksPerClockTick(), 1);

    // A clock one quarter note ahead: every tick pulls the position forward by at
    // most a twentieth of a tick.
    {
        const juce::ScopedLock sl (env.context().getAudioCallbackLock());

        for (int i = 0; i < 24; ++i)
            head.midiClockTick();
    }

    const double before = head.getPpqPosition();
    const double free = 480.0 / 48000.0 * 2.0;   // quarters per block at 120 BPM

    for (int block = 0; block < 20; ++block)
        env.process (480);

    const double gained = head.getPpqPosition() - before - 20 * free;
    EXPECT_GT (gained, 0.0);
    EXPECT_LE (gained, GigManager::RackSpacePlayHead::maxClockCorrection * 1.0001);
    EXPECT_FALSE (head.isClockSyncLost());

    // Five quarter notes away: following stops until the next start.
    {
        const juce::ScopedLock sl (env.context().getAudioCallbackLock());

        for (int i = 0; i < 24 * 6; ++i)
            head.midiClockTick();
    }

    env.process (480);
    EXPECT_TRUE (head.isClockSyncLost());
    gig.setPlaying (false, false);
    gig.setPlaying (true, false);
    EXPECT_FALSE (head.isClockSyncLost());
    head.midiClockSync = false;
}

TEST (Link, ASessionAloneStartsAtOnceAndLeadsThePositionUntilSwitchedOff)
{
    const kvtest::LinkSessionLock linkSession;
    kvtest::EngineTestEnvironment env (48000.0, 480);
    Stage stage (env);
    auto& gig = *env.gig;
    auto& head = gig.playHead;
    gig.setTempo (120.0f, false);
    const double perBlock = 480.0 / 48000.0 * 2.0;   // quarters per block at 120 BPM

    // With Link on, a start with no other peer plays from the next block on, and the
    // position is the session's beat at the time of the block, not the samples counted:
    // a block after a fifth of a second finds a fifth of a second's beats. (Another
    // session on the machine, as a test running beside this one, would be a peer: the
    // start would wait for its bar and its timeline would lead.)
    gig.setLinkEnabled (true);
    ASSERT_TRUE (gig.isLinkEnabled());
    gig.setPlaying (true, false);
    EXPECT_FALSE (head.isPlaying()) << "a start with Link waits for the next block";
    env.process (480);
    env.process (480);
    const double before = head.getPpqPosition();
    const bool played = head.isPlaying();
    juce::Thread::sleep (200);
    env.process (480);
    const double after = head.getPpqPosition();

    if (head.getLinkPeerCount() > 0)
    {
        gig.setPlaying (false, false);
        gig.setLinkEnabled (false);
        GTEST_SKIP() << "another Link session joined meanwhile";
    }

    EXPECT_TRUE (played);
    EXPECT_GT (after - before, 0.3) << "the session's timeline, not " << perBlock << " quarters per block";

    // Switched off, the position runs from the samples again.
    gig.setLinkEnabled (false);
    EXPECT_FALSE (gig.isLinkEnabled());
    gig.setPlaying (false, false);
    gig.setPlaying (true, false);
    EXPECT_TRUE (head.isPlaying());
    env.process (480);   // resets
    const double start = head.getPpqPosition();

    for (int block = 0; block < 10; ++block)
        env.process (480);

    EXPECT_NEAR (head.getPpqPosition() - start, 10 * perBlock, 1.0e-9);
    gig.setPlaying (false, false);
}

TEST (Link, TwoSessionsInOneProcessAgreeOnTempo)
{
    const kvtest::LinkSessionLock linkSession;
    kvtest::EngineTestEnvironment env;
    Stage stage (env);
    auto& gig = *env.gig;

    ableton::Link peer (120.0);
    peer.enable (true);
    gig.setLinkEnabled (true);

    if (! waitFor ([&] { return peer.numPeers() > 0 && gig.playHead.getLinkPeerCount() > 0; }, 8000))
    {
        peer.enable (false);
        gig.setLinkEnabled (false);
        GTEST_SKIP() << "the two Link sessions did not discover each other on this machine";
    }

    // A change on the other side becomes the gig's tempo.
    {
        auto state = peer.captureAppSessionState();
        state.setTempo (97.0, peer.clock().micros());
        peer.commitAppSessionState (state);
    }

    EXPECT_TRUE (waitFor ([&] { return std::abs (gig.playHead.getBpm() - 97.0) < 0.01; }, 5000));
    EXPECT_NEAR (gig.getGigTempo(), 97.0, 0.01);

    // A change on this side reaches the other session.
    gig.setTempo (133.0f, false);
    EXPECT_TRUE (waitFor ([&] { return std::abs (peer.captureAppSessionState().tempo() - 133.0) < 0.01; }, 5000));

    // A tempo outside the gig's range is not taken over.
    {
        auto state = peer.captureAppSessionState();
        state.setTempo (700.0, peer.clock().micros());
        peer.commitAppSessionState (state);
    }

    waitFor ([&] { return false; }, 300);
    EXPECT_NEAR (gig.playHead.getBpm(), 133.0, 0.01);

    peer.enable (false);
    gig.setLinkEnabled (false);
}
