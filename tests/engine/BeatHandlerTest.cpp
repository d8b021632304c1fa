// The background rackspace advances the play head; on each beat the beat handler plays
// the metronome's click and queues the scripts' beat callbacks. Played through the
// callback hub on the manual device.

#include "EngineTestEnvironment.h"
#include "base/DialogService.h"
#include "base/OptionKeys.h"
#include "engine/BackgroundRackspace.h"
#include "engine/GlobalRackspace.h"
#include "engine/IOAudioProcessor.h"
#include "engine/RackSpace.h"
#include "engine/RackSpacePlayback.h"
#include "engine/RackSpaceProcessorPlayer.h"
#include "engine/RackSpaceState.h"
#include "internalplugins/audiofileplayer/AudioFilePlayerAudioProcessor.h"
#include "scripthost/GigScript.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

namespace
{
/** The metronome's click player as the audio file player it is. */
AudioFilePlayerAudioProcessor* filePlayer (MetronomeClickPlayer* player)
{
    return dynamic_cast<AudioFilePlayerAudioProcessor*> (player);
}

    void setTempo (kvtest::EngineTestEnvironment& env, double bpm, int numerator = 4, int denominator = 4)
    {
        const juce::ScopedLock sl (env.context().getAudioCallbackLock());
        env.gig->playHead.bpm = bpm;
        env.gig->playHead.timeSigNumerator = numerator;
        env.gig->playHead.timeSigDenominator = denominator;
        env.gig->playHead.updateTempoDerivedValues();
    }

    void startTransport (kvtest::EngineTestEnvironment& env)
    {
        const juce::ScopedLock sl (env.context().getAudioCallbackLock());
        env.gig->playHead.startTransport();
    }

    /** A beat as the play head reported it: the block that reported it, bar and beat. */
    struct Beat
    {
        int block, bar, beat;
        bool operator== (const Beat& o) const   { return block == o.block && bar == o.bar && beat == o.beat; }
    };

    std::ostream& operator<< (std::ostream& os, const Beat& b)
    {
        return os << "{block " << b.block << ", " << b.bar << "." << b.beat << "}";
    }

    /** Runs blocks and records, after each, the beat the play head last reported. */
    std::vector<Beat> runAndRecordBeats (kvtest::EngineTestEnvironment& env, int blockSize, int numBlocks)
    {
        std::vector<Beat> beats;
        auto& ph = env.gig->playHead;
        int lastBar = ph.getBarNumber(), lastBeat = ph.getBeatInBar();

        for (int block = 1; block <= numBlocks; ++block)
        {
            env.process (blockSize);

            if (ph.getBarNumber() != lastBar || ph.getBeatInBar() != lastBeat)
            {
                lastBar = ph.getBarNumber();
                lastBeat = ph.getBeatInBar();
                beats.push_back ({ block, lastBar, lastBeat });
            }
        }

        return beats;
    }

    /** Checks the beats a 4/4 play head reported: beat k starts at k x samplesPerBeat
        and is reported by the block whose end first reaches it (block 1 only resets,
        so beat 1 comes with block 2). A start that falls exactly on a block end may be
        reported one block later: the position is a sum of block lengths. */
    void expectBeats (const std::vector<Beat>& beats, double samplesPerBeat, int blockSize, int numBlocks)
    {
        std::vector<Beat> expected;

        for (int k = 0;; ++k)
        {
            const double blocks = (double) k * samplesPerBeat / blockSize;
            const int block = juce::jmax (2, 1 + (int) std::ceil (blocks - 1.0e-9));

            if (block > numBlocks)
                break;

            expected.push_back ({ block, k / 4 + 1, k % 4 + 1 });
        }

        ASSERT_EQ (beats.size(), expected.size());

        for (size_t i = 0; i < beats.size(); ++i)
        {
            const double blocks = (double) i * samplesPerBeat / blockSize;
            const bool onABlockEnd = i > 0 && std::abs (blocks - std::round (blocks)) < 1.0e-6;
            EXPECT_EQ (beats[i].bar, expected[i].bar) << i;
            EXPECT_EQ (beats[i].beat, expected[i].beat) << i;
            EXPECT_TRUE (beats[i].block == expected[i].block || (onABlockEnd && beats[i].block == expected[i].block + 1))
                << "beat " << i << " reported by " << beats[i] << ", expected " << expected[i];
        }
    }

    struct Background
    {
        explicit Background (kvtest::EngineTestEnvironment& e) : env (e)
        {
            env.gig->recreateBackgroundRackspace();
            rack = env.gig->getBackgroundRackspace();
        }

        ~Background()   { env.gig->deleteBackgroundRackspace(); }

        kvtest::EngineTestEnvironment& env;
        BackgroundRackspace* rack = nullptr;
    };
}

//==============================================================================
struct BeatCase
{
    double bpm, sampleRate;
    int blockSize;
};

class BeatsAtTempoAndBlockSize : public ::testing::TestWithParam<BeatCase> {};

TEST_P (BeatsAtTempoAndBlockSize, EveryBeatIsReportedOnceByTheBlockThatHoldsItsStart)
{
    const auto c = GetParam();
    kvtest::EngineTestEnvironment env (c.sampleRate, c.blockSize);
    Background background (env);
    setTempo (env, c.bpm);

    // The current rackspace's script has a beat callback: every beat is queued for it.
    const int index = env.gig->addNewRackspace ("Current", true);
    env.gig->setCurrentRackspaceIndex (index);
    env.gig->getRackspace (index)->getScriptOwner().beatChangedCallback = 10;

    startTransport (env);
    const int numBlocks = (int) std::ceil (c.sampleRate * 9.0 / c.blockSize);
    const auto beats = runAndRecordBeats (env, c.blockSize, numBlocks);
    expectBeats (beats, c.sampleRate * 60.0 / c.bpm, c.blockSize, numBlocks);

    juce::StringArray queued;

    for (auto& b : beats)
        queued.add ("Current: $beatchanged " + juce::String (b.bar) + " " + juce::String (b.beat));

    ASSERT_TRUE (env.gig->waitForBeatCallbacks (5000));   // queued off the audio thread
    EXPECT_EQ (env.journal.getQueued(), queued);
    env.gig->deleteAllRackspaces (true);
}

INSTANTIATE_TEST_SUITE_P (Engine, BeatsAtTempoAndBlockSize,
                          ::testing::Values (BeatCase { 120.0, 44100.0, 512 },
                                             BeatCase { 90.0, 48000.0, 64 },
                                             BeatCase { 200.0, 48000.0, 256 },
                                             BeatCase { 60.0, 96000.0, 1024 },
                                             BeatCase { 147.0, 44100.0, 441 },
                                             // Blocks longer than a tenth of a beat miss no beat.
                                             BeatCase { 120.0, 44100.0, 4096 },
                                             BeatCase { 300.0, 48000.0, 2048 }));

TEST (BeatHandler, TheScriptOwnersGetTheirBeatCallbacksInOrderAndSongsOnlyInSetlistMode)
{
    kvtest::EngineTestEnvironment env (48000.0, 480);
    Background background (env);
    env.gig->recreateGlobalRackspace (-1);
    setTempo (env, 120.0);

    const int index = env.gig->addNewRackspace ("Current", true);
    env.gig->setCurrentRackspaceIndex (index);
    auto* current = env.gig->getRackspace (index);
    auto* global = env.gig->getGlobalRackspace();
    GigScript gigScript;
    KVScriptManager song ("Song", "Song");

    for (auto* owner : std::initializer_list<KVScriptManager*> { &current->getScriptOwner(), &global->getScriptOwner(), &gigScript, &song })
    {
        owner->beatChangedSyncedCallback = 1;
        owner->beatChangedCallback = 2;
        owner->timelineCallback = 3;
        owner->setTimeline (true, {});     // the timeline callback on every beat
    }

    env.attachGigParts (nullptr, &gigScript);
    env.engine.host.currentSongScript = &song;

    startTransport (env);
    env.process (480);
    env.process (480);

    const juce::StringArray firstBeat {
        "Current: $beatchangedsynced 1 1", "Current: $beatchanged 1 1", "Current: $timeline 1 1",
        "GLOBAL RACKSPACE: $beatchangedsynced 1 1", "GLOBAL RACKSPACE: $beatchanged 1 1", "GLOBAL RACKSPACE: $timeline 1 1",
        "Gig: $beatchangedsynced 1 1", "Gig: $beatchanged 1 1", "Gig: $timeline 1 1" };
    ASSERT_TRUE (env.gig->waitForBeatCallbacks (5000));   // queued off the audio thread
    EXPECT_EQ (env.journal.getQueued(), firstBeat);

    // In setlist mode the current song follows.
    env.journal.clear();
    env.context().setSetlistMode (true);

    for (int i = 0; i < 50; ++i)
        env.process (480);

    ASSERT_TRUE (env.gig->waitForBeatCallbacks (5000));   // queued off the audio thread
    EXPECT_TRUE (env.journal.getQueued().contains ("Song: $beatchanged 1 2"));
    EXPECT_EQ (env.journal.getQueued().size(), 12);

    env.context().setSetlistMode (false);
    env.attachGigParts (nullptr, nullptr);
    env.engine.host.currentSongScript = nullptr;
    env.gig->deleteAllRackspaces (true);
    env.gig->deleteGlobalRackspace();
}

//==============================================================================
TEST (Metronome, ClicksAnAccentOnTheFirstBeatOfEachBarAndPlainClicksOnTheOthers)
{
    kvtest::EngineTestEnvironment env (44100.0, 441, 2, 4);
    Background background (env);
    setTempo (env, 120.0);
    env.gig->setMetronomeActive (true);
    EXPECT_TRUE (env.options.getBoolValue (OptionKeys::metronomeActive));
    auto* accent = filePlayer (background.rack->accentPlayer);
    auto* beat = filePlayer (background.rack->beatPlayer);
    ASSERT_NE (accent, nullptr);
    ASSERT_NE (beat, nullptr);
    EXPECT_GT (accent->getLanes().lane (0).lengthInSamples, beat->getLanes().lane (0).lengthInSamples);

    startTransport (env);
    juce::String pattern;

    for (int block = 0; block < 50 * 9; ++block)
    {
        env.process (441);
        const auto& out = env.device().getLastOutput();

        if (block % 50 == 1)   // the block after a beat was reported
        {
            pattern << (accent->isPlaying() ? "A" : beat->isPlaying() ? "b" : "-");

            // The clicks sound on outputs 1 and 2 ("11"), not on 3 and 4.
            EXPECT_GT (out.getMagnitude (0, 0, 441), 0.01f) << block;
            EXPECT_GT (out.getMagnitude (1, 0, 441), 0.01f) << block;
            EXPECT_EQ (out.getMagnitude (2, 0, 441), 0.0f) << block;
            EXPECT_EQ (out.getMagnitude (3, 0, 441), 0.0f) << block;
        }
    }

    EXPECT_EQ (pattern, "AbbbAbbbA");

    // Switched off, the beats go on without a click.
    env.gig->setMetronomeActive (false);

    for (int block = 0; block < 100; ++block)
        env.process (441);

    EXPECT_FALSE (accent->isPlaying() || beat->isPlaying());
    EXPECT_EQ (env.device().getLastOutput().getMagnitude (0, 0, 441), 0.0f);
    EXPECT_FALSE (env.options.getBoolValue (OptionKeys::metronomeActive, true));
}

TEST (Metronome, TheBackgroundGraphIsLeftOutOnlyWhileNothingInItWouldSound)
{
    kvtest::EngineTestEnvironment env (44100.0, 441, 2, 4);
    Background background (env);
    auto* accent = filePlayer (background.rack->accentPlayer);
    auto* beat = filePlayer (background.rack->beatPlayer);
    ASSERT_NE (accent, nullptr);
    ASSERT_NE (beat, nullptr);
    setTempo (env, 120.0);
    EXPECT_TRUE (background.rack->wouldPlayOnlySilence());

    // The play head still moves while the graph is left out, and the click that a beat
    // starts is heard in the very block that reported the beat.
    env.gig->setMetronomeActive (true);
    startTransport (env);
    int clicksHeard = 0;

    for (int block = 0; block < 50 * 4 + 2; ++block)
    {
        const bool wasClicking = accent->isPlaying() || beat->isPlaying();
        env.process (441);

        if (! wasClicking && (accent->isPlaying() || beat->isPlaying()))
        {
            EXPECT_GT (env.device().getLastOutput().getMagnitude (0, 0, 441), 0.01f) << "block " << block;
            ++clicksHeard;
        }
    }

    EXPECT_EQ (clicksHeard, 5);
    EXPECT_EQ (env.gig->playHead.getBarNumber(), 2);

    // Once the last click has ended, and with the metronome off, it is left out again.
    env.gig->setMetronomeActive (false);

    for (int block = 0; block < 60; ++block)
        env.process (441);

    EXPECT_TRUE (background.rack->wouldPlayOnlySilence());

    // Recording the inputs needs its input block to run.
    const auto folder = juce::File::createTempFile ("rec");
    ASSERT_TRUE (folder.createDirectory());
    env.device().inputGenerator = [] (int c, float* d, int n) { juce::FloatVectorOperations::fill (d, 0.1f * (float) (c + 1), n); };
    ASSERT_TRUE (background.rack->getState().getAudioInputBlock()->startInputRecording (folder));
    EXPECT_FALSE (background.rack->wouldPlayOnlySilence());

    for (int block = 0; block < 4; ++block)
        env.process (441);

    background.rack->getState().getAudioInputBlock()->stopInputRecording();
    EXPECT_TRUE (background.rack->wouldPlayOnlySilence());

    const auto files = folder.findChildFiles (juce::File::findFiles, false, "*.wav");
    ASSERT_EQ (files.size(), 2);

    for (auto& file : files)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, 4 * 441) << file.getFileName();
    }

    folder.deleteRecursively();
}

TEST (Metronome, AClickPlayerStartedOtherwiseThanByABeatMakesTheBackgroundGraphPlay)
{
    // The background reads its players only once one has started since it last found
    // them silent: however a player starts (its own transport here, with the metronome
    // off and no beat), the next block plays the graph and hears it, and once the click
    // has ended the graph is left out again.
    kvtest::EngineTestEnvironment env (44100.0, 441, 2, 4);
    Background background (env);
    auto* accent = filePlayer (background.rack->accentPlayer);
    auto* beat = filePlayer (background.rack->beatPlayer);
    ASSERT_NE (accent, nullptr);
    ASSERT_NE (beat, nullptr);

    for (int block = 0; block < 10; ++block)
        env.process (441);

    ASSERT_TRUE (background.rack->wouldPlayOnlySilence());
    EXPECT_EQ (env.device().getLastOutput().getMagnitude (0, 0, 441), 0.0f);

    for (auto* player : { accent, beat })
    {
        player->play();
        EXPECT_FALSE (background.rack->wouldPlayOnlySilence());
        env.process (441);
        EXPECT_GT (env.device().getLastOutput().getMagnitude (0, 0, 441), 0.01f);

        // Stopped, its last voice ends within a few blocks; then the graph rests again.
        player->stop();
        player->rewindToStart();

        for (int block = 0; block < 20; ++block)
            env.process (441);

        EXPECT_TRUE (background.rack->wouldPlayOnlySilence());
        env.process (441);
        EXPECT_EQ (env.device().getLastOutput().getMagnitude (0, 0, 441), 0.0f);
    }
}

TEST (Metronome, TheSilentBackgroundRestsOnTheHubWhileThePlayHeadMovesOnAndABeatOrAChangeEndsTheRest)
{
    kvtest::EngineTestEnvironment env (44100.0, 441, 2, 4);
    Background background (env);
    auto* player = background.rack->getPlayback().getPlayer();
    ASSERT_NE (player, nullptr);
    setTempo (env, 120.0);

    env.process (441);
    EXPECT_TRUE (player->isResting());

    // Not called by the hub, it still has the play head moved on in every block (from
    // the block after the one that starts the transport).
    startTransport (env);
    env.process (441);
    const auto before = env.gig->playHead.getSamplePosition();

    for (int block = 0; block < 10; ++block)
        env.process (441);

    EXPECT_TRUE (player->isResting());
    EXPECT_EQ (env.gig->playHead.getSamplePosition() - before, 10 * 441);

    // A beat's click ends the rest in the block of the beat, and is heard in it.
    env.gig->setMetronomeActive (true);
    bool heard = false;

    for (int block = 0; block < 60 && ! heard; ++block)
    {
        env.process (441);
        heard = env.device().getLastOutput().getMagnitude (0, 0, 441) > 0.01f;
        EXPECT_EQ (heard, ! player->isResting()) << "block " << block;
    }

    EXPECT_TRUE (heard);

    // Quiet again, it rests; a block added to its graph wakes it at once.
    env.gig->setMetronomeActive (false);

    for (int block = 0; block < 60; ++block)
        env.process (441);

    ASSERT_TRUE (player->isResting());
    const auto gain = background.rack->addPlugin (kvtest::internalDescription ("Gain and Balance Control"));
    ASSERT_GT (gain, 0);
    EXPECT_FALSE (player->isResting());
    env.process (441);
    EXPECT_FALSE (player->isResting());
    background.rack->removePlugin ((juce::uint32) gain, false);
    env.process (441);
    EXPECT_TRUE (player->isResting());
}

TEST (Metronome, ANewBeatCutsTheClickStillSounding)
{
    kvtest::EngineTestEnvironment env (48000.0, 64);
    Background background (env);
    setTempo (env, 600.0);   // a beat every 100 ms, shorter than the accent click
    env.gig->setMetronomeActive (true);
    startTransport (env);

    env.process (64);
    env.process (64);
    auto* accent = filePlayer (background.rack->accentPlayer);
    auto* beat = filePlayer (background.rack->beatPlayer);
    EXPECT_TRUE (accent->isPlaying());

    for (int i = 0; i < 75; ++i)   // 100 ms
        env.process (64);

    EXPECT_FALSE (accent->isPlaying());
    EXPECT_TRUE (beat->isPlaying());
}

TEST (Metronome, OutputsLevelAndSoundsComeFromTheOptions)
{
    kvtest::EngineTestEnvironment env (48000.0, 480, 2, 4);
    juce::TemporaryFile missing (".wav");
    env.options.setValue (OptionKeys::metronomeChannels, "1100");
    env.options.setValue (OptionKeys::metronomeBeatFile, missing.getFile().getFullPathName());
    env.options.setValue (OptionKeys::metronomeVolume, 250);

    DialogService::ScopedHandler boxes (0);
    Background background (env);
    EXPECT_TRUE (boxes.getRequests().empty());   // a missing file falls back silently
    EXPECT_EQ (filePlayer (background.rack->beatPlayer)->getLanes().lane (0).displayName, "memory");

    // A level beyond 100 % never reaches the audio as such.
    EXPECT_EQ (filePlayer (background.rack->beatPlayer)->getParameter (AudioFilePlayerAudioProcessor::firstLaneVolumeParameter), 1.0f);
    EXPECT_EQ (filePlayer (background.rack->accentPlayer)->getParameter (AudioFilePlayerAudioProcessor::firstLaneVolumeParameter), 1.0f);

    setTempo (env, 120.0);
    env.gig->setMetronomeActive (true);
    startTransport (env);
    env.process (480);
    env.process (480);
    const auto& out = env.device().getLastOutput();
    EXPECT_EQ (out.getMagnitude (0, 0, 480), 0.0f);
    EXPECT_EQ (out.getMagnitude (1, 0, 480), 0.0f);
    EXPECT_GT (out.getMagnitude (2, 0, 480), 0.01f);
    EXPECT_GT (out.getMagnitude (3, 0, 480), 0.01f);
    EXPECT_LE (out.getMagnitude (2, 0, 480), 1.0f);

    // Level 0: silent clicks, the beats and their callbacks go on.
    env.gig->setMetronomeVolume (-20);
    EXPECT_EQ (env.options.getIntValue (OptionKeys::metronomeVolume), 0);
    EXPECT_EQ (filePlayer (background.rack->accentPlayer)->getParameter (AudioFilePlayerAudioProcessor::firstLaneVolumeParameter), 0.0f);
    const int barBefore = env.gig->playHead.getBarNumber();

    for (int i = 0; i < 200; ++i)
    {
        env.process (480);
        EXPECT_EQ (env.device().getLastOutput().getMagnitude (2, 0, 480), 0.0f);
    }

    EXPECT_GT (env.gig->playHead.getBarNumber(), barBefore);

    // No outputs chosen: the clicks play but reach no output.
    env.options.setValue (OptionKeys::metronomeChannels, "");
    background.rack->routeMetronomeToOutputs();
    env.gig->setMetronomeVolume (100);

    for (int i = 0; i < 200; ++i)
    {
        env.process (480);
        EXPECT_EQ (env.device().getLastOutput().getMagnitude (2, 0, 480), 0.0f);
    }
}

TEST (Metronome, AClickFileThatLoadsIsPlayedAndABrokenOneIsReportedAndReplaced)
{
    kvtest::EngineTestEnvironment env;
    juce::TemporaryFile good (".wav"), broken (".wav");

    {
        auto builtIn = BackgroundRackspace::createBuiltInClickStream (false);
        juce::MemoryBlock bytes;
        builtIn->readIntoMemoryBlock (bytes);
        ASSERT_TRUE (good.getFile().replaceWithData (bytes.getData(), bytes.getSize()));
        ASSERT_TRUE (broken.getFile().replaceWithText ("not a sound"));
    }

    env.options.setValue (OptionKeys::metronomeAccentFile, good.getFile().getFullPathName());
    env.options.setValue (OptionKeys::metronomeBeatFile, broken.getFile().getFullPathName());
    DialogService::ScopedHandler boxes (0);
    env.gig->recreateBackgroundRackspace();
    auto* rack = env.gig->getBackgroundRackspace();

    EXPECT_EQ (filePlayer (rack->accentPlayer)->getLanes().lane (0).filePath, good.getFile().getFullPathName());
    EXPECT_EQ (filePlayer (rack->accentPlayer)->getLanes().lane (0).lengthInSamples, 4277);
    kvtest::pumpUntil ([&] { return ! boxes.getRequests().empty(); }, 2000);
    ASSERT_EQ (boxes.getRequests().size(), 1u);
    EXPECT_EQ (boxes.getRequests()[0].title, "Error");
    EXPECT_EQ (filePlayer (rack->beatPlayer)->getLanes().lane (0).displayName, "memory");

    // The built-in sounds are complete WAV files of the stated layout.
    for (bool accent : { true, false })
    {
        juce::MemoryBlock bytes;
        BackgroundRackspace::createBuiltInClickStream (accent)->readIntoMemoryBlock (bytes);
        EXPECT_EQ ((int) bytes.getSize(), accent ? 30516 : 21204);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (bytes, false), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->bitsPerSample, 16u);
        EXPECT_EQ (reader->sampleRate, 44100.0);
        EXPECT_EQ (reader->lengthInSamples, accent ? 6605 : 4277);
    }

    env.gig->deleteBackgroundRackspace();
}
