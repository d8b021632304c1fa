// The Streaming Audio File Player block rendered block by block with files the test
// writes: what it plays, and how play, stop, loop, the triggers, auto play next and
// marker actions behave.

#include "StreamingPlayerFixture.h"
#include "../../engine/EngineTestEnvironment.h"

#include <gtest/gtest.h>

using P = StreamingAudioFilePlayerProcessor;

namespace
{
    /** A mono ramp that names each sample: sample i of the file is (i % 1000) / 2000 + offset. */
    std::function<float (int, int)> ramp (float offset)
    {
        // The channel argument is ignored, so all channels carry the same ramp, which repeats
        // every 1000 samples. With offset 0.1, sample 1234 is 234 / 2000 + 0.1 = 0.217.
        return [offset] (int, int i) { return (float) (i % 1000) / 2000.0f + offset; };
    }
}

TEST (StreamingPlayer, PlaysAWavTrackSampleForSampleAndStopsAtItsEnd)
{
    kvtest::StreamRig rig (48000.0, 256);
    const auto file = rig.cacheFolder / "one.wav";
    ASSERT_TRUE (kvtest::writeWavFile (file, 48000.0, 1, 4800, ramp (0.1f)));
    ASSERT_TRUE (rig.player.getTrackList().addTrack (file.getFullPathName()));
    EXPECT_EQ (rig.player.getTrackList().getCurrentTrackIndex(), 0);

    rig.play();
    EXPECT_TRUE (rig.player.isPlaying());
    // The file has the rig's own rate, so samples can be compared exactly, without resampling in
    // between. The 6000 samples cover the 4800 of the track and 1200 after its end.
    rig.render (6000);

    // Both outputs carry the mono file, exactly, then silence after its end.
    for (int i = 0; i < 4800; i += 37)
    {
        ASSERT_FLOAT_EQ (rig.rendered.getSample (0, i), (float) (i % 1000) / 2000.0f + 0.1f) << i;
        ASSERT_FLOAT_EQ (rig.rendered.getSample (1, i), rig.rendered.getSample (0, i)) << i;
    }

    EXPECT_EQ (rig.peak (0, 4800, 1200), 0.0f);
    EXPECT_FALSE (rig.player.isPlaying());
    EXPECT_EQ (rig.get (P::playParameter), 0.0f);

    // The next start begins again from the start of the track.
    rig.play();
    rig.render (256);
    EXPECT_FLOAT_EQ (rig.rendered.getSample (0, 0), 0.1f);
}

TEST (StreamingPlayer, PlaysFlacOggAndMp3TracksAtTheDeviceRate)
{
    kvtest::StreamRig rig (48000.0, 512);
    const auto rate = 44100.0;
    const auto wav = rig.cacheFolder / "tone.wav", flac = rig.cacheFolder / "tone.flac",
               ogg = rig.cacheFolder / "tone.ogg", mp3 = rig.cacheFolder / "tone.mp3";
    juce::FlacAudioFormat flacFormat;
    juce::OggVorbisAudioFormat oggFormat;
    juce::WavAudioFormat wavFormat;
    ASSERT_TRUE (kvtest::writeSoundFile (wavFormat, wav, rate, 2, 44100, kvtest::sine (0.5f, 441.0, rate), 16));
    ASSERT_TRUE (kvtest::writeSoundFile (flacFormat, flac, rate, 2, 44100, kvtest::sine (0.5f, 441.0, rate), 16));
    ASSERT_TRUE (kvtest::writeSoundFile (oggFormat, ogg, rate, 2, 44100, kvtest::sine (0.5f, 441.0, rate), 16));
    ASSERT_TRUE (kvtest::encodeMp3 (wav, mp3));

    // The WAV is only the source of the MP3 and is not played here. The files have 44100 samples
    // per second and the rig 48000, so playing them at the right speed needs a rate conversion.
    for (const auto& file : { flac, ogg, mp3 })
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        auto& list = rig.player.getTrackList();
        list.clear();
        ASSERT_TRUE (list.addTrack (file.getFullPathName()));
        EXPECT_NEAR (list.getCurrentTrack()->lengthSeconds, 1.0f, 0.1f);

        rig.play();
        rig.render (24000);
        // The first 0.1 seconds are left out and the limits are loose, because lossy formats may
        // pad the start and change the level slightly. The 24000 samples rendered are half a
        // second at the rig's rate, which the position has to match.
        EXPECT_NEAR (rig.peak (0, 4800, 19200), 0.5f, 0.05f);
        EXPECT_NEAR (rig.peak (1, 4800, 19200), 0.5f, 0.05f);
        EXPECT_NEAR (rig.player.getPositionSeconds(), 0.5, 0.02);
        rig.stop();
        rig.render (512);
        EXPECT_EQ (rig.peak (0, 0, 512), 0.0f);
        EXPECT_EQ (rig.player.getPositionSeconds(), 0.0);
    }
}

TEST (StreamingPlayer, LoopOnPlaysTheActiveLoopRegionOverAndOverWithoutAGap)
{
    kvtest::StreamRig rig (48000.0, 128);
    const auto file = rig.cacheFolder / "loop.wav";
    ASSERT_TRUE (kvtest::writeWavFile (file, 48000.0, 1, 48000, ramp (0.0f)));
    auto& list = rig.player.getTrackList();
    ASSERT_TRUE (list.addTrack (file.getFullPathName()));
    auto* track = list.getCurrentTrack();
    ASSERT_NE (track->addMarker (0.1f, Marker::loopStart, 0, "Loop 001"), nullptr);
    ASSERT_NE (track->addMarker (0.2f, Marker::loopStart, 0, "Loop 002"), nullptr);
    // The second marker was added as a loop start too. The track turns it into the end of the
    // region that the first one opened, here samples 4800 to 9600.
    EXPECT_EQ (track->markers[1]->kind, Marker::loopEnd);
    EXPECT_TRUE (track->markers[0]->isActiveLoop);

    rig.set (P::loopParameter, 1.0f);
    rig.play();
    // Five rounds of the 4800-sample region. One round is 37.5 blocks of 128, so the first jump
    // back falls inside a block. Output sample 0 is file sample 4800, or 800 / 2000 = 0.4; output
    // sample 4799 is file sample 9599, or 0.2995; output sample 4800 is 0.4 again.
    rig.render (4800 * 5);

    // Pressing Play started at the loop start; every frame is the region's, in order.
    for (int i = 0; i < 4800 * 5; i += 11)
        ASSERT_FLOAT_EQ (rig.rendered.getSample (0, i), (float) ((4800 + i % 4800) % 1000) / 2000.0f) << i;

    EXPECT_GE (rig.player.getPositionSeconds(), 0.1);
    EXPECT_LT (rig.player.getPositionSeconds(), 0.2);

    // Loop off: playback goes on past the region's end.
    rig.set (P::loopParameter, 0.0f);
    // These 9600 samples are 0.2 seconds, twice the region, so a loop that was still on would keep
    // the position below 0.2.
    rig.render (4800 * 2);
    EXPECT_GT (rig.player.getPositionSeconds(), 0.2);
}

TEST (StreamingPlayer, AutoPlayNextContinuesWithTheNextTrackAndWrapsToTheFirst)
{
    kvtest::StreamRig rig (48000.0, 256);
    const auto a = rig.cacheFolder / "a.wav", b = rig.cacheFolder / "b.wav";
    ASSERT_TRUE (kvtest::writeWavFile (a, 48000.0, 1, 2400, kvtest::constant ({ 0.25f })));
    ASSERT_TRUE (kvtest::writeWavFile (b, 48000.0, 1, 2400, kvtest::constant ({ 0.5f })));
    auto& list = rig.player.getTrackList();
    ASSERT_TRUE (list.addTrack (a.getFullPathName()));
    ASSERT_TRUE (list.addTrack (b.getFullPathName()));

    rig.set (P::autoPlayNextParameter, 1.0f);
    rig.play();
    // Plays all 2400 samples of a and 1024 of b. Sample 2399 is therefore the last of a, and the
    // last rendered sample belongs to b.
    rig.render (2400 + 1024);
    EXPECT_EQ (list.getCurrentTrackIndex(), 1);
    EXPECT_TRUE (rig.player.isPlaying());
    EXPECT_FLOAT_EQ (rig.rendered.getSample (0, 2399), 0.25f);
    EXPECT_FLOAT_EQ (rig.rendered.getSample (0, 2400 + 1023), 0.5f);

    // b has 1376 samples left, so a begins again within this render, and sample 2399 is already
    // the 1024th of a.
    rig.render (2400);
    EXPECT_EQ (list.getCurrentTrackIndex(), 0);
    EXPECT_TRUE (rig.player.isPlaying());
    EXPECT_FLOAT_EQ (rig.rendered.getSample (0, 2399), 0.25f);

    // The player's own parameter changes are reported when this is called, so it comes before the
    // reads. Counts and indexes are stored as thousandths: two tracks are 0.002, and rounding
    // takes out the float error.
    rig.player.deliverDeferredReports();
    EXPECT_EQ (std::lround (rig.get (P::trackIndexParameter) * 1000.0f), 0);
    EXPECT_EQ (std::lround (rig.get (P::numberOfTracksParameter) * 1000.0f), 2);
}

TEST (StreamingPlayer, ATriggerActsOncePerChangeAndTheNextBlockArmsItAgain)
{
    kvtest::StreamRig rig;
    auto& list = rig.player.getTrackList();

    for (auto name : { "1.wav", "2.wav", "3.wav" })
    {
        ASSERT_TRUE (kvtest::writeWavFile (rig.cacheFolder / name, 48000.0, 1, 480, kvtest::constant ({ 0.1f })));
        ASSERT_TRUE (list.addTrack ((rig.cacheFolder / name).getFullPathName()));
    }

    // A press and a release before the next block: one step.
    rig.set (P::nextTrackParameter, 1.0f);
    // The current track goes from 0 to 1 and not to 2: this second change comes before a block has
    // armed the trigger again, so it does not act.
    rig.set (P::nextTrackParameter, 0.0f);
    EXPECT_EQ (list.getCurrentTrackIndex(), 1);

    rig.render (256);
    EXPECT_EQ (rig.get (P::nextTrackParameter), 0.0f);

    // Armed again: the next change acts, whatever its value; the last wraps to the first.
    rig.set (P::nextTrackParameter, 0.0f);
    EXPECT_EQ (list.getCurrentTrackIndex(), 2);
    rig.render (256);
    rig.set (P::nextTrackParameter, 1.0f);
    EXPECT_EQ (list.getCurrentTrackIndex(), 0);
    rig.render (256);
    rig.set (P::previousTrackParameter, 1.0f);
    EXPECT_EQ (list.getCurrentTrackIndex(), 2);

    // The block's own reset, reported later to the listeners, does not act.
    rig.render (256);
    // If the reset counted as a new press of Previous, the index would fall from 2 to 1 here.
    rig.player.deliverDeferredReports();
    EXPECT_EQ (list.getCurrentTrackIndex(), 2);
}

TEST (StreamingPlayer, MarkerActionsFireOncePerEntryAndGoToMarkerFiresOnTheNextBlock)
{
    // Declared before the rig, so it outlives the player. Its taken() gives everything recorded so
    // far and does not empty the list, so the expected contents grow through the test.
    kvtest::RecordingActions actions;
    kvtest::StreamRig rig (48000.0, 256);
    const auto file = rig.cacheFolder / "song.wav";
    ASSERT_TRUE (kvtest::writeWavFile (file, 48000.0, 1, 48000, kvtest::constant ({ 0.2f })));
    auto& list = rig.player.getTrackList();
    ASSERT_TRUE (list.addTrack (file.getFullPathName()));
    auto* track = list.getCurrentTrack();
    auto* verse = track->addMarker (0.05f, Marker::cueMarker, 0xff00ff00, "Verse");
    auto* chorus = track->addMarker (0.5f, Marker::cueMarker, 0xffff0000, "Chorus");
    verse->actions.addAction ("Display Message", { { "Display", "verse" } });
    chorus->actions.addAction ("Display Message", { { "Display", "chorus 1" } });
    chorus->actions.addAction ("Display Message", { { "Display", "chorus 2" } });

    rig.play();
    rig.render (4800 * 3);   // passes the verse marker
    EXPECT_EQ (actions.taken(), (std::vector<juce::String> { "Display Message:verse" }));
    rig.player.deliverDeferredReports();
    // Verse is the first marker and reads as 1, so this parameter counts from one. Go To Marker
    // below counts from zero: 1 / 1000 is the second marker, Chorus.
    EXPECT_EQ (std::lround (rig.get (P::triggeredMarkerParameter) * 1000.0f), 1);

    // A jump into the middle of the chorus region fires nothing.
    rig.player.setPlayPosition (0.7f, false);
    // Playback goes on from 0.7 seconds, behind the chorus marker at 0.5, and crosses no marker in
    // these 2560 samples (about 0.05 seconds).
    rig.render (2560);
    EXPECT_EQ (actions.taken().size(), 1u);

    // Go To Marker onto the chorus while playing fires both its actions, in order, on the next block.
    rig.set (P::goToMarkerParameter, 1.0f / 1000.0f);
    rig.render (256);
    EXPECT_EQ (actions.taken(), (std::vector<juce::String> { "Display Message:verse", "Display Message:chorus 1", "Display Message:chorus 2" }));

    // Trigger Marker Actions runs them by hand.
    rig.set (P::triggerMarkerActionsParameter, 0.0f);
    EXPECT_EQ (actions.taken().size(), 4u);
}

TEST (StreamingPlayer, NextAndPreviousMarkerWrapAndRewindAndForwardStopAtTheEnds)
{
    kvtest::StreamRig rig;
    const auto file = rig.cacheFolder / "long.wav";
    ASSERT_TRUE (kvtest::writeWavFile (file, 48000.0, 1, 48000 * 12, kvtest::constant ({ 0.1f })));
    ASSERT_TRUE (rig.player.getTrackList().addTrack (file.getFullPathName()));
    auto* track = rig.player.getTrackList().getCurrentTrack();
    track->addMarker (2.0f, Marker::cueMarker, 0xff0000ff, "A");
    track->addMarker (5.0f, Marker::cueMarker, 0xff0000ff, "B");

    // Each press is followed by a block, which arms the trigger again; without it a second press
    // of the same trigger would not act.
    auto press = [&] (int index) { rig.set (index, 1.0f); rig.render (256); };

    press (P::nextMarkerParameter);
    EXPECT_NEAR (rig.player.getPositionSeconds(), 2.0, 1.0e-3);
    press (P::nextMarkerParameter);
    EXPECT_NEAR (rig.player.getPositionSeconds(), 5.0, 1.0e-3);
    press (P::nextMarkerParameter);
    EXPECT_NEAR (rig.player.getPositionSeconds(), 2.0, 1.0e-3);

    rig.player.setPlayPosition (1.0f, false);
    // No marker lies before 1.0, so Previous wraps round to the last one, at 5.0.
    press (P::previousMarkerParameter);
    EXPECT_NEAR (rig.player.getPositionSeconds(), 5.0, 1.0e-3);

    // Forward from 5 and Rewind from 4 end at the track's limits, 12 and 0, instead of going
    // beyond them or wrapping.
    press (P::forwardParameter);
    EXPECT_NEAR (rig.player.getPositionSeconds(), 12.0, 1.0e-3);
    rig.player.setPlayPosition (4.0f, false);
    press (P::rewindParameter);
    EXPECT_NEAR (rig.player.getPositionSeconds(), 0.0, 1.0e-3);

    // Position moved by a widget while stopped: small changes are ignored.
    rig.set (P::positionParameter, 0.5f);
    EXPECT_NEAR (rig.player.getPositionSeconds(), 6.0, 1.0e-3);
    // The track is 12 seconds long, so 0.5 is 6 seconds and the added 0.05 / 12 is a move of 0.05
    // seconds, too small to be taken.
    rig.set (P::positionParameter, 0.5f + 0.05f / 12.0f);
    EXPECT_NEAR (rig.player.getPositionSeconds(), 6.0, 1.0e-3);
}

TEST (StreamingPlayer, TheMeterShowsThePeakOfWhatWasRendered)
{
    kvtest::StreamRig rig;
    const auto file = rig.cacheFolder / "loud.wav";
    ASSERT_TRUE (kvtest::writeWavFile (file, 48000.0, 1, 48000, kvtest::constant ({ 0.8f })));
    ASSERT_TRUE (rig.player.getTrackList().addTrack (file.getFullPathName()));
    auto* volume = rig.player.getParameters()[P::volumeParameter];
    // set() takes the 0 to 1 form of a parameter, so the volume 0.5 is first converted through the
    // parameter's own range. The file's 0.8 at volume 0.5 gives the 0.4 checked below.
    rig.set (P::volumeParameter, static_cast<juce::RangedAudioParameter*> (volume)->convertTo0to1 (0.5f));

    rig.play();
    rig.render (2048);
    // Only the second half is measured, so the check does not depend on how fast the volume takes
    // effect after the start.
    EXPECT_NEAR (rig.peak (0, 1024, 1024), 0.4f, 1.0e-4f);
    EXPECT_NEAR (rig.player.levelLeft.load(), 0.4f, 1.0e-4f);
    EXPECT_FALSE (rig.player.clipLeft.load());

    rig.set (P::muteParameter, 1.0f);
    rig.render (2048);
    EXPECT_EQ (rig.peak (0, 1024, 1024), 0.0f);
}

TEST (StreamingPlayer, AnEditInItsViewsMarksTheGigOfItsRackspaceChanged)
{
    kvtest::EngineTestEnvironment env;
    auto* rackspace = env.gig->getRackspace (env.gig->addNewRackspace ("Tracks", true));
    ASSERT_NE (rackspace, nullptr);
    const auto node = (juce::uint32) rackspace->addPlugin (kvtest::internalDescription ("Streaming Audio File Player"));
    auto* player = dynamic_cast<P*> (rackspace->getProcessorForNode (node));
    ASSERT_NE (player, nullptr);

    // Adding the rackspace and the block may have set the flag already. Clearing it makes
    // noteEdited() the cause of the change seen below.
    env.gig->setChangedFlag (false);
    EXPECT_EQ (player->getTrackList().findContext(), &env.context());
    player->getTrackList().noteEdited();
    EXPECT_TRUE (env.gig->hasChangedSinceSaved());

    // A player of no rackspace has no gig to mark.
    kvtest::StreamRig loose;
    EXPECT_EQ (loose.player.getTrackList().findContext(), nullptr);
    EXPECT_NO_FATAL_FAILURE (loose.player.getTrackList().noteEdited());

    // The block and the rackspaces are removed while the environment still exists; `player` must
    // not be used after this.
    rackspace->removePlugin (node, true);
    env.gig->deleteAllRackspaces (true);
}
