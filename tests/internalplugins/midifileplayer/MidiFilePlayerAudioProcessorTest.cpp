// The MIDI File Player block rendered block by block on a clock and a play head the
// test moves: the tempo modes, start and stop with the play head, song changes, the
// panic, track enables and channel mapping, finger taps and crafted files.
#include "MidiFilePlayerFixture.h"
#include "engine/GigManager.h"

#include <gtest/gtest.h>

using P = MidiFilePlayerAudioProcessor;

TEST (MidiFilePlayer, EachTempoModeMovesThePositionAtItsTempoAndLeadsTheGigWhenAsked)
{
    struct Case { int mode; double expectedBpm; bool leadsGig; };

    // The file says 100 BPM, the play head 150, the manual tempo is 90.
    const Case cases[] =
    {
        { 0, 100.0, false },
        { 1, 100.0, true },
        { 2, 150.0, false },
        { 3, 90.0,  false },
        { 4, 90.0,  true },
    };

    for (const auto& c : cases)
    {
        kvtest::PlayerBench b;
        b.head.bpm = 150.0;
        ASSERT_EQ (b.load (kvtest::oneBar (100.0)), 0);
        b.player.setParameter (P::midiTempoParameter, (float) c.mode / 4.0f);
        b.player.setParameter (P::manualBpmParameter, (90.0f - 20.0f) / 620.0f);
        b.player.setParameter (P::playParameter, 1.0f);

        EXPECT_EQ (b.block(), "on60/1") << "mode " << c.mode;
        b.block (600.0);
        EXPECT_NEAR (b.player.getPosition(), 480.0 * 0.6 * c.expectedBpm / 60.0, 0.01) << "mode " << c.mode;
        EXPECT_NEAR (b.player.getCurrentTempo(), c.expectedBpm, 0.01) << "mode " << c.mode;

        b.player.deliverPendingUpdates();
        EXPECT_EQ (b.engine.tempos.empty(), ! c.leadsGig) << "mode " << c.mode;

        for (auto bpm : b.engine.tempos)
            EXPECT_NEAR (bpm, c.expectedBpm, 0.01) << "mode " << c.mode;
    }
}

TEST (MidiFilePlayer, FollowingTheGigTempoTakesAChangeAtTheNextBlock)
{
    kvtest::PlayerBench b;
    b.head.bpm = 150.0;
    ASSERT_EQ (b.load (kvtest::oneBar()), 0);
    b.player.setParameter (P::midiTempoParameter, 0.5f);
    b.player.setParameter (P::playParameter, 1.0f);
    b.block();
    b.head.bpm = 60.0;
    b.block (100.0);
    const double before = b.player.getPosition();
    b.block (500.0);
    EXPECT_NEAR (b.player.getPosition() - before, 480.0 * 0.5 * 60.0 / 60.0, 0.01);
}

TEST (MidiFilePlayer, ItsClockIsTheAudioItHasProcessed)
{
    kvtest::PlayerBench b;
    b.player.setClock (nullptr);
    b.player.setPlayConfigDetails (0, 1, 48000.0, 240);
    ASSERT_EQ (b.load (kvtest::oneBar()), 0);
    b.player.setParameter (P::playParameter, 1.0f);
    juce::AudioBuffer<float> audio (1, 240);
    juce::MidiBuffer midi;

    // 100 blocks of 5 ms, however long they take to render: half a second, a quarter note.
    for (int i = 0; i < 101; ++i)
        b.player.processBlock (audio, midi);

    EXPECT_NEAR (b.player.getPosition(), 480.0, 0.001);
}

TEST (MidiFilePlayer, OnItsAudioClockEachNoteSoundsAtItsOwnSample)
{
    // 48 kHz and 480 ticks per quarter: 6000 / BPM samples per tick (50 at 120 BPM). Each
    // note-on's sample counted from the first block's start, over many blocks.
    struct Case { const char* name; double bpm; int blockSize; float quantisation; std::vector<double> ticks; std::vector<int> samples; };
    const Case cases[] =
    {
        { "120 BPM, 256-sample blocks", 120.0, 256, 0.0f, { 0, 7, 480, 961, 1440 }, { 0, 350, 24000, 48050, 72000 } },
        { "100 BPM, 64-sample blocks", 100.0, 64, 0.0f, { 0, 7, 480, 961, 1440 }, { 0, 420, 28800, 57660, 86400 } },
        { "a quantisation grid of 60 ticks: each note at its step", 120.0, 256, 0.4f, { 7, 130, 490, 961 }, { 0, 6000, 24000, 48000 } },
        // 240 samples are 4.8 ticks: every quarter note falls on the first sample of a block.
        { "notes on the first sample of a block", 120.0, 240, 0.0f, { 0, 480, 960, 1440, 1920 }, { 0, 24000, 48000, 72000, 96000 } },
        // The file holds 606061 microseconds a quarter: 60.6061 samples a tick, 24 s to the last note.
        { "99 BPM, 128-sample blocks", 99.0, 128, 0.0f, { 0, 33, 480, 1000, 19200 }, { 0, 2000, 29090, 60606, 1163637 } },
    };

    for (const auto& c : cases)
    {
        kvtest::PlayerBench b;
        b.player.setClock (nullptr);
        b.player.setPlayConfigDetails (0, 1, 48000.0, c.blockSize);
        std::vector<kvtest::SmfEvent> track { { 0, kvtest::tempo (c.bpm) } };
        for (size_t i = 0; i < c.ticks.size(); ++i)
        {
            track.push_back ({ c.ticks[i], kvtest::on (1, 60 + (int) i) });
            track.push_back ({ c.ticks[i] + 5, kvtest::off (1, 60 + (int) i) });
        }
        ASSERT_EQ (b.load ({ track }), 0) << c.name;
        b.player.setParameter (P::quantizationParameter, c.quantisation);
        b.player.setParameter (P::playParameter, 1.0f);

        juce::AudioBuffer<float> audio (1, c.blockSize);
        juce::MidiBuffer midi;
        std::vector<int> heard;
        for (int block = 0; block < 12000 && heard.size() < c.ticks.size(); ++block)
        {
            b.player.processBlock (audio, midi);
            for (const auto m : midi)
                if (m.getMessage().isNoteOn())
                    heard.push_back (block * c.blockSize + m.samplePosition);
        }

        // To the sample: a note one sample early or late would, with one late cycle of
        // the device, leave a block away from its neighbour.
        ASSERT_EQ (heard.size(), c.samples.size()) << c.name;
        for (size_t i = 0; i < heard.size(); ++i)
            EXPECT_EQ (heard[i], c.samples[i]) << c.name << ", note " << i;
    }
}

TEST (MidiFilePlayer, StartAndStopFollowThePlayHeadWithSync)
{
    kvtest::PlayerBench b;
    ASSERT_EQ (b.load (kvtest::oneBar()), 0);
    b.player.setParameter (P::startStopSyncParameter, 1.0f);

    EXPECT_EQ (b.block (10.0), "");
    EXPECT_EQ (b.player.getParameter (P::playParameter), 0.0f);

    b.head.playing = true;
    EXPECT_EQ (b.block (10.0), "on60/1");
    EXPECT_EQ (b.player.getPlayState(), P::PlayState::Playing);

    // The play head stops: held notes end, then the channels are reset.
    b.head.playing = false;
    EXPECT_EQ (b.block (10.0), "off60/1 cc123/1 cc120/1 cc121/1 pb8192/1");
    EXPECT_EQ (b.player.getPlayState(), P::PlayState::Stopped);
    EXPECT_EQ (b.player.getParameter (P::playParameter), 0.0f);

    // At the end of the song it waits, silent, for the play head to stop.
    b.head.playing = true;
    EXPECT_EQ (b.block(), "on60/1");
    EXPECT_EQ (b.block (1000.0), "");
    EXPECT_EQ (b.block (1000.0), "off60/1");   // past the end: what still sounds ends
    EXPECT_EQ (b.block (500.0), "");
    EXPECT_EQ (b.player.getPlayState(), P::PlayState::Playing);
    b.head.playing = false;
    b.block();
    EXPECT_EQ (b.player.getPlayState(), P::PlayState::Stopped);
}

TEST (MidiFilePlayer, TheEndStopsOrLoopsKeepingTheOvershoot)
{
    kvtest::PlayerBench b;
    ASSERT_EQ (b.load (kvtest::oneBar()), 0);
    b.player.setParameter (P::playParameter, 1.0f);
    b.block();
    b.block (2100.0);            // 2016 ticks: past the last event at 1919
    EXPECT_EQ (b.player.getPlayState(), P::PlayState::Stopped);
    EXPECT_EQ (b.player.getParameter (P::playParameter), 0.0f);

    b.player.setParameter (P::loopParameter, 1.0f);
    b.player.setParameter (P::playParameter, 1.0f);
    b.block();
    b.block (1000.0);            // 960

    // 1920: one tick past the end at 1919. The held note ends and the next lap starts
    // one tick after the start, with its first note.
    EXPECT_EQ (b.block (1000.0), "off60/1 on60/1");
    EXPECT_EQ (b.player.getPlayState(), P::PlayState::Playing);
    EXPECT_NEAR (b.player.getPosition(), 1.0, 0.001);
}

TEST (MidiFilePlayer, ChoosingAnotherSongStopsWithAPanicAndPlaysTheNewOneFromItsStart)
{
    kvtest::PlayerBench b;
    ASSERT_EQ (b.load (kvtest::oneBar(), 0, "first"), 0);
    ASSERT_EQ (b.load ({ { { 0, kvtest::on (2, 70) }, { 960, kvtest::off (2, 70) } } }, 1, "second"), 1);

    b.player.selectSong (0);
    b.player.setParameter (P::playParameter, 1.0f);
    EXPECT_EQ (b.block(), "on60/1");

    b.player.setParameter (P::songNumberParameter, 1.0f / 127.0f);
    EXPECT_EQ (b.player.getSelectedSongIndex(), 1);
    EXPECT_EQ (b.block (10.0), "off60/1 cc123/1 cc120/1 cc121/1 pb8192/1");
    EXPECT_EQ (b.player.getPlayState(), P::PlayState::Stopped);
    EXPECT_EQ (b.player.getParameterText (P::prevSongNameParameter), "first");
    EXPECT_EQ (b.player.getParameterText (P::songNumberParameter), "  2 - second");

    b.player.setParameter (P::playParameter, 1.0f);
    EXPECT_EQ (b.block (10.0), "on70/2");

    // GotoPrevSong springs back and selects the first song.
    b.player.setParameter (P::gotoPrevSongParameter, 1.0f);
    EXPECT_EQ (b.player.getSelectedSongIndex(), 0);
    EXPECT_EQ (b.player.getParameter (P::gotoPrevSongParameter), 0.0f);
}

TEST (MidiFilePlayer, PanicReleasesEveryHeldNoteAndPedalThenResetsTheUsedChannels)
{
    kvtest::PlayerBench b;
    ASSERT_EQ (b.load ({ { { 0, kvtest::on (1, 60) }, { 0, kvtest::on (1, 64) }, { 1900, kvtest::off (1, 60) } },
                         { { 0, kvtest::on (3, 40) }, { 0, juce::MidiMessage::controllerEvent (3, 64, 127) }, { 1900, kvtest::off (3, 40) } } }), 0);
    b.player.setParameter (P::playParameter, 1.0f);
    b.block();

    b.player.requestPanic();
    EXPECT_EQ (b.block (10.0), "off60/1 off64/1 off40/3 cc64/3 "
                               "cc123/1 cc120/1 cc121/1 pb8192/1 cc123/3 cc120/3 cc121/3 pb8192/3");

    // Nothing is held any more: a second panic has nothing to release or reset.
    b.player.requestPanic();
    EXPECT_EQ (b.block (10.0), "");

    // Without any song the requested panic still comes (and finds nothing to end).
    b.player.selectSong (9);
    b.player.requestPanic();
    EXPECT_EQ (b.block (10.0), "");
}

TEST (MidiFilePlayer, TrackEnableMappingAndTransposeAreHeard)
{
    kvtest::PlayerBench b;
    ASSERT_EQ (b.load ({ { { 0, kvtest::on (1, 60) }, { 480, kvtest::off (1, 60) }, { 960, kvtest::on (1, 62) } },
                         { { 0, kvtest::on (2, 48) }, { 1500, kvtest::off (2, 48) } } }), 0);

    // Track 1 mapped to channel 5.
    b.player.setParameter (P::firstTrackParameter + P::mappingEnable, 1.0f);
    b.player.setParameter (P::firstTrackParameter + P::mapChannelNumber, 4.0f / 15.0f);
    EXPECT_EQ (b.player.getParameterText (P::firstTrackParameter + P::mapChannelNumber), "5");
    b.player.setParameter (P::playParameter, 1.0f);
    EXPECT_EQ (b.block(), "on60/5 on48/2");

    // Track 2 disabled while its note sounds: the note ends in the next block.
    b.player.setParameter (P::firstTrackParameter + 4 + P::trackEnable, 0.0f);
    EXPECT_EQ (b.player.getParameterText (P::firstTrackParameter + 4 + P::trackEnable), "Disabled");
    EXPECT_EQ (b.block (10.0), "off48/2");

    // The gig's transpose reaches tracks that follow it, not the others.
    GigManager::effectiveTranspose = 12;
    b.player.setParameter (P::firstTrackParameter + P::mappingEnable, 0.0f);
    b.block (500.0);
    b.player.getCurrentSong()->manager.tracks[0]->followGlobalTranspose = true;
    EXPECT_EQ (b.block (500.0), "off72/1");
    b.player.getCurrentSong()->manager.tracks[0]->followGlobalTranspose = false;
    EXPECT_EQ (b.block (500.0), "on62/1");
    GigManager::effectiveTranspose = 0;
}

TEST (MidiFilePlayer, ProgramChangesCanBeBlockedAndNameTheInstrument)
{
    kvtest::PlayerBench b;
    ASSERT_EQ (b.load ({ { { 0, juce::MidiMessage::programChange (1, 40) }, { 0, kvtest::on (1, 60) }, { 480, kvtest::off (1, 60) } } }), 0);
    b.player.setParameter (P::blockProgramChangesParameter, 1.0f);
    b.player.setParameter (P::generalMidiModeParameter, 1.0f);
    b.player.setParameter (P::playParameter, 1.0f);
    EXPECT_EQ (b.block(), "on60/1");
    b.player.deliverPendingUpdates();
    EXPECT_EQ (b.player.getCurrentSong()->manager.tracks[0]->instrumentName, "Violin");
}

TEST (MidiFilePlayer, FingerTapsPlayOneStepEachAndResetReturnsToTheStart)
{
    kvtest::PlayerBench b;
    ASSERT_EQ (b.load (kvtest::oneBar()), 0);

    // Without a grid a tap plays up to the next quarter note.
    b.player.setParameter (P::stepForwardParameter, 1.0f);
    EXPECT_EQ (b.player.getParameter (P::stepForwardParameter), 0.0f);
    EXPECT_EQ (b.block(), "on60/1");
    b.player.setParameter (P::stepForwardParameter, 1.0f);
    EXPECT_EQ (b.block(), "off60/1 on62/1");

    // StepReset ends what sounds (channel resets) and starts over.
    b.player.setParameter (P::stepResetParameter, 1.0f);
    EXPECT_EQ (b.block(), "cc123/1 cc120/1 cc121/1 pb8192/1");
    EXPECT_EQ (b.player.getPosition(), 0.0);

    // With a 1/4 grid (4 divisions: 120 ticks) a tap plays one grid step.
    b.player.setParameter (P::quantizationParameter, 3.0f / 5.0f);
    EXPECT_EQ (b.player.getParameterText (P::quantizationParameter), "1/4");
    b.player.setParameter (P::stepForwardParameter, 1.0f);
    EXPECT_EQ (b.block(), "on60/1");
    EXPECT_EQ (b.player.getPosition(), 120.0);
}

TEST (MidiFilePlayer, CraftedFilesLoadQuicklyOrAreRefusedWithAReason)
{
    kvtest::PlayerBench b;

    // A signature of no beats and one whose beats have no ticks: bars still advance.
    for (const juce::uint8 exponent : { (juce::uint8) 2, (juce::uint8) 31 })
    {
        const juce::uint8 signature[] = { 0xff, 0x58, 0x04, (juce::uint8) (exponent == 2 ? 0 : 4), exponent, 0x18, 0x08 };
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage (signature, 7), 0.0);
        track.addEvent (kvtest::on (1, 60), 0.0);
        track.addEvent (kvtest::off (1, 60), 100000.0);
        juce::MidiFile file;
        file.setTicksPerQuarterNote (1);
        file.addTrack (track);
        juce::MemoryOutputStream out;
        file.writeTo (out, 1);

        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto bytes = out.getMemoryBlock();
        EXPECT_EQ (b.player.loadMidiFileIntoSlot ({}, &bytes, 5), 5);
        EXPECT_LT (b.player.getCurrentSong()->manager.lastBar, MidiFileManager::maxGeneratedBars + 1);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 5000.0) << "loading must not loop";
    }

    juce::MidiFile smpte;
    smpte.setSmpteTimeFormat (25, 40);
    juce::MidiMessageSequence t;
    t.addEvent (kvtest::on (1, 60), 0.0);
    smpte.addTrack (t);
    juce::MemoryOutputStream out;
    smpte.writeTo (out, 1);

    const auto bytes = out.getMemoryBlock();
    EXPECT_EQ (b.player.loadMidiFileIntoSlot ({}, &bytes, 6), -1);
    EXPECT_TRUE (b.player.getLastLoadError().contains ("SMPTE")) << b.player.getLastLoadError();
    EXPECT_FALSE (b.player.getSlot (6)->isLoaded());
}

TEST (MidiFilePlayer, ParameterNamesTextsAndTheDescription)
{
    kvtest::PlayerBench b;
    EXPECT_EQ (b.player.getNumParameters(), 537);
    EXPECT_EQ (b.player.getParameterName (0), "SongNumber");
    EXPECT_EQ (b.player.getParameterName (22), "TrackEnable_1");
    EXPECT_EQ (b.player.getParameterName (533), "MapChannelNumber_128");
    EXPECT_EQ (b.player.getParameterName (536), "ManualBPM");
    EXPECT_EQ (b.player.getParameterName (537), "(-)");
    EXPECT_EQ (b.player.getParameterText (P::prevSongNameParameter), "---");
    EXPECT_EQ (b.player.getParameterText (P::firstTrackParameter), "0");      // no current song
    EXPECT_EQ (b.player.getTotalLengthText(), "0:0");

    ASSERT_EQ (b.load (kvtest::oneBar(), 4, "tune"), 4);
    EXPECT_EQ (b.player.getParameterText (P::songNumberParameter), "  5 - tune");
    EXPECT_EQ (b.player.getTotalLengthText(), "1:4");
    EXPECT_EQ (b.player.getParameterText (P::firstTrackParameter + 4 + P::trackName), "(-)");
    EXPECT_EQ (b.player.getParameterText (P::firstTrackParameter + P::trackName), "Track 0");

    juce::PluginDescription d;
    b.player.fillInPluginDescription (d);
    EXPECT_EQ (d.name, "MIDI File Player");
    EXPECT_EQ (d.uniqueId, 424251);
    EXPECT_FALSE (b.player.acceptsMidi());
    EXPECT_TRUE (b.player.producesMidi());
}
