// The Audio File Player block played headlessly: a host's blocks rendered by hand,
// sound files written by the tests (MP3 made with lame when it is installed).

#include "AudioFilePlayerFixture.h"
#include "PipeReleaser.h"

#include <gtest/gtest.h>

#include <cmath>

using kvtest::PlayerRig;
using P = AudioFilePlayerAudioProcessor;

namespace
{
    // A minus sign and the infinity character, the text expected for a volume of exactly zero. The
    // bytes go through CharPointer_UTF8 because juce::String takes a plain char literal as ASCII
    // and would garble the three-byte character.
    const juce::String infinity = juce::String (juce::CharPointer_UTF8 ("-\xe2\x88\x9e"));

    /** A play head whose transport the test switches. */
    struct HostHead : public juce::AudioPlayHead
    {
        // Fills in just the playing flag. The optional fields of PositionInfo, such as time and
        // tempo, stay unset, so a block that follows this head has nothing but start and stop to
        // go by.
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (playing);
            return info;
        }

        bool playing = false;
    };

    // Joins title and message of each request, in the order they were raised. Comparing the result
    // with an expected vector then checks the number of boxes, their order and their wording in
    // one step.
    std::vector<juce::String> boxTexts (const DialogService::ScopedHandler& boxes)
    {
        std::vector<juce::String> texts;

        for (auto& r : boxes.getRequests())
            texts.push_back (r.title + "|" + r.message);

        return texts;
    }
}

//==============================================================================
TEST (AudioFilePlayerParameters, NamesValuesAndTextsOfAllFiftyEight)
{
    kvtest::TempFolder folder;
    const auto file = folder / "Intro Loop.wav";
    // 44100 * 3 / 2 is 66150 samples, which is 1.5 seconds. The length rows below rest on this
    // figure.
    ASSERT_TRUE (kvtest::writeWav (file, 44100.0, 2, 44100 * 3 / 2, kvtest::constant ({ 0.1f, 0.1f })));

    PlayerRig rig;
    // Lane arguments count from 0 while the parameter names count from 1, so this fills the lane
    // that the table calls Lane 3. Its rows (11, 43, 51) therefore differ from those of the empty
    // lanes.
    ASSERT_TRUE (rig.load (2, file));
    auto& p = rig.player;

    EXPECT_EQ (p.getNumParameters(), 58);

    struct Row { int index; const char* name; float value; const char* text; };
    // The per-lane parameters come in groups of eight starting at 9, 17, 25, 33, 41 and 49, so an
    // index is the group's start plus the zero-based lane: 41 + 2 = 43 is Lane 3's file name.
    // Values are normalised: a length is seconds over 36000, an output is its assignment over 13,
    // and 0.70794578 is 10 to the power -3/20, hence "-3dB". The last two rows lie just outside
    // the valid indices and must still answer.
    const Row rows[] = {
        { 0,  "Play/Stop",                 0.0f,        "Stopped" },
        { 1,  "Play From Beginning",       0.0f,        "0" },
        { 2,  "Play From Marker",          0.0f,        "0" },
        { 3,  "LOOP On/Off",               1.0f,        "Looping" },
        { 4,  "Playhead position",         0.0f,        "00:00:00:00" },
        { 5,  "Marker Position",           0.0f,        "00:00:00:00" },
        { 6,  "Set Marker Now",            0.0f,        "0" },
        { 7,  "Click Generation On/Off",   0.0f,        "Stopped" },
        { 8,  "Play Mode (single/multi)",  1.0f,        "Single" },
        { 9,  "Lane 1 Playing",            0.0f,        "Stopped" },
        { 11, "Lane 3 Playing",            1.0f,        "Playing" },
        { 16, "Lane 8 Playing",            0.0f,        "Stopped" },
        { 17, "Lane 1 One Shot On/Off",    0.0f,        "Loop" },
        { 24, "Lane 8 One Shot On/Off",    0.0f,        "Loop" },
        { 25, "Lane 1 Volume",             0.70794578f, "-3dB" },
        { 32, "Lane 8 Volume",             0.70794578f, "-3dB" },
        { 33, "Lane 1 Output Assignment",  1.0f / 13,   "Output 1 & 2" },
        { 40, "Lane 8 Output Assignment",  1.0f / 13,   "Output 1 & 2" },
        { 41, "Lane 1 Filename",           0.0f,        "(Empty)" },
        { 43, "Lane 3 Filename",           2.0f / 7,    "Intro Loop" },
        { 48, "Lane 8 Filename",           1.0f,        "(Empty)" },
        { 49, "Lane 1 Length",             0.0f,        "0.00" },
        { 51, "Lane 3 Length",             1.5f / 36000, "1.50" },
        { 57, "Largest Lane Length",       1.5f / 36000, "1.50" },
        { 58, "Unknown parameter",         0.0f,        "0" },
        { -1, "Unknown parameter",         0.0f,        "0" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.index);
        EXPECT_EQ (p.getParameterName (row.index), row.name);
        EXPECT_NEAR (p.getParameter (row.index), row.value, 1e-6);
        EXPECT_EQ (p.getParameterText (row.index), row.text);
    }

    // The parameter objects that widgets and OSC use say the same.
    EXPECT_EQ (p.getParameters().size(), 58);
    // The position in the getParameters() list has to match the index used by the older calls, or
    // a widget bound to entry 43 would show another parameter.
    EXPECT_EQ (p.getParameters()[43]->getName (100), "Lane 3 Filename");
    EXPECT_EQ (p.getParameters()[43]->getCurrentValueAsText(), "Intro Loop");
}

TEST (AudioFilePlayerParameters, SettingReadsBackWithItsText)
{
    // No file is loaded and nothing is rendered here, so a set value has to read back at once,
    // without help from the audio callback.
    PlayerRig rig;
    auto& p = rig.player;

    // The value set and the value read are separate columns because switches snap to 0 or 1 and
    // the output assignment is limited, while volumes come back as given.
    struct Row { int index; float set; float read; juce::String text; };
    // An output value times 13 gives the assignment: 0 is none, 1 to 4 are the stereo pairs and 5
    // to 12 the single outputs, so 4/13 is "Output 7 & 8" and 5/13 is "Output 1". Volumes are
    // shown as 20 log10 of the gain: 0.25 gives -12.04 and reads "-12dB". A gain of 1e-9 would be
    // -180 dB but the text stops at -100, and just an exact zero gets the infinity sign.
    const Row rows[] = {
        { 8,  0.3f,  0.0f,        "Multi" },
        { 8,  0.7f,  1.0f,        "Single" },
        { 26, 0.25f, 0.25f,       "-12dB" },
        { 26, 0.0f,  0.0f,        infinity },
        { 26, 1.0f,  1.0f,        "0dB" },
        { 26, 0.5f,  0.5f,        "-6dB" },
        { 26, 1e-9f, 1e-9f,       "-100dB" },
        { 35, 5.0f / 13, 5.0f / 13, "Output 1" },
        { 35, 4.0f / 13, 4.0f / 13, "Output 7 & 8" },
        { 35, 0.0f,  0.0f,        "no output" },
        // 1.0 would be assignment 13, heard on 1 & 2 while reading "no output".
        { 35, 1.0f,  12.0f / 13,  "Output 8" },
        { 19, 0.9f,  1.0f,        "One shot" },
        { 3,  0.2f,  0.0f,        "Not looping" },
        { 7,  0.8f,  1.0f,        "Active" },
        { 5,  0.25f, 0.25f,       "00:00:00:00" },   // no master lane yet
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.index) + " = " + juce::String (row.set));
        // The rows share one block and run in order, so a later row on the same index starts from
        // the value the earlier one left.
        p.setParameter (row.index, row.set);
        EXPECT_NEAR (p.getParameter (row.index), row.read, 1e-6);
        EXPECT_EQ (p.getParameterText (row.index), row.text);
    }

    // An output of 12 is mono to output 8; 13 has no channels at all.
    int first = 0, second = 0;
    bool stereo = true;
    // The single outputs start at assignment 5, so 12 - 5 = 7 is the zero-based channel of output
    // 8. A second channel of -1 tells the caller there is no right side to write.
    EXPECT_TRUE (P::getOutputChannels (12, first, second, stereo));
    EXPECT_EQ (first, 7);
    EXPECT_EQ (second, -1);
    EXPECT_FALSE (stereo);
    EXPECT_FALSE (P::getOutputChannels (13, first, second, stereo));
    EXPECT_EQ (P::getOutputName (13), "no output");

    // Indices outside 0..57 change and report nothing.
    kvtest::ReportLog log (p);
    p.setParameter (58, 1.0f);
    p.setParameter (-1, 1.0f);
    EXPECT_TRUE (log.reports.empty());

    // The fields are hours, minutes, seconds and hundredths: 3725.5 is 3600 + 2 * 60 + 5.5, giving
    // 01:02:05:50. Hours do not wrap, and the field grows to three digits at 100.
    EXPECT_EQ (P::formatTime (3725.5f), "01:02:05:50");
    EXPECT_EQ (P::formatTime (65.5f), "00:01:05:50");
    EXPECT_EQ (P::formatTime (360000.0f), "100:00:00:00");
}

TEST (AudioFilePlayerParameters, MomentaryButtonsReportZeroTwiceAndAreTheOnlyUnthrottledOnes)
{
    kvtest::TempFolder folder;
    const auto file = folder / "a.wav";
    ASSERT_TRUE (kvtest::writeWav (file, 44100.0, 1, 4410, kvtest::constant ({ 0.5f })));

    PlayerRig rig;
    auto& p = rig.player;
    ASSERT_TRUE (rig.load (0, file));
    p.setParameter (0, 1.0f);
    rig.render (2048);
    // Playback has to be well away from the start, or the jump back to the beginning below could
    // not be told from no jump at all.
    ASSERT_GT (p.getPositionSamples(), 1000.0);

    kvtest::ReportLog log (p);
    // A press reads back as 0 straight away, which lets the same button be pressed again. It
    // reports playing once, and reports its own zero twice: once inside the call and once more
    // when the message loop has run, which is why the count is taken on both sides of the pump.
    p.setParameter (1, 1.0f);
    EXPECT_EQ (p.getParameter (1), 0.0f);
    EXPECT_TRUE (p.isPlaying());
    EXPECT_EQ (log.count (0, 1.0f), 1);
    EXPECT_EQ (log.count (1, 0.0f), 1);
    kvtest::pump (50);
    EXPECT_EQ (log.count (1, 0.0f), 2);

    rig.render (64);
    // The jump takes effect with the next rendered audio, so after 64 frames the position is at
    // most 64; without the jump it would be above 1000.
    EXPECT_LE (p.getPositionSamples(), 64.0);

    // The range goes one index past either end, so invalid indices must answer false as well.
    for (int i = -1; i < 59; ++i)
        EXPECT_EQ (p.wantsUnthrottledParameterUpdates (i), i == 1 || i == 2 || i == 6) << i;

    // Set Marker Now takes the play position; Play From Marker starts there.
    rig.render (1024);
    // The playhead parameter is a fraction of the master's length, here roughly 1088 / 4410, and
    // the marker has to take over that same fraction.
    const float at = p.getParameter (4);
    p.setParameter (6, 1.0f);
    EXPECT_FLOAT_EQ (p.getParameter (5), at);
    EXPECT_EQ (p.getParameter (6), 0.0f);
    // Goes back to the start first. Otherwise playback would still be near the marker, and the
    // check could pass without any jump.
    p.setParameter (1, 1.0f);
    rig.render (64);
    p.setParameter (2, 1.0f);
    rig.render (64);
    // The fraction times the 4410 samples of the file gives the marker in samples; the extra 64
    // are the frames rendered after the jump.
    EXPECT_NEAR (p.getPositionSamples(), at * 4410.0 + 64.0, 2.0);
}

//==============================================================================
TEST (AudioFilePlayerLanes, EveryFormatDecodesAndPlays)
{
    kvtest::TempFolder folder;
    // The writer asks for sample i of channel c. A step of 0.0627 radians is about 440 Hz at 44.1
    // kHz, and the offset of c radians makes the two channels differ.
    auto tone = [] (int c, int i) { return 0.4f * std::sin ((float) i * 0.0627f + (float) c); };

    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    struct Row { juce::AudioFormat* format; const char* name; int bits; };
    const Row rows[] = { { &wav, "t.wav", 16 }, { &aiff, "t.aiff", 24 }, { &flac, "t.flac", 16 }, { &ogg, "t.ogg", 16 } };
    std::vector<juce::File> files;

    for (const auto& row : rows)
    {
        const auto file = folder / row.name;
        ASSERT_TRUE (kvtest::writeSound (*row.format, file, 44100.0, 2, 22050, tone, row.bits)) << row.name;
        files.push_back (file);
    }

    // MP3 from the encoder that setup installs.
    const auto lame = juce::File ("/usr/bin/lame");

    if (lame.existsAsFile())
    {
        juce::ChildProcess encoder;
        const auto mp3 = folder / "t.mp3";
        // Encodes the WAV written by the first row above, so this step has to come after the loop.
        ASSERT_TRUE (encoder.start (juce::StringArray { lame.getFullPathName(), "--quiet", (folder / "t.wav").getFullPathName(), mp3.getFullPathName() }));
        encoder.waitForProcessToFinish (20000);
        ASSERT_TRUE (mp3.existsAsFile());
        files.push_back (mp3);
    }
    else
    {
        // Records a failure without leaving the test, so the other formats are still checked on a
        // machine that has no encoder.
        ADD_FAILURE() << "lame is missing: scripts/setup-debian.sh installs it";
    }

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        // A new block per file, so a lane left over from the previous format cannot make this one
        // pass.
        PlayerRig rig;
        ASSERT_TRUE (rig.load (0, file));
        const auto& lane = rig.player.getLanes().lane (0);
        EXPECT_TRUE (lane.hasFile);
        EXPECT_EQ (lane.displayName, file.getFileName());
        EXPECT_EQ (lane.fileSampleRate, 44100.0);
        EXPECT_NEAR ((double) lane.lengthInSamples, 22050.0, 3000.0);   // MP3 adds frames of padding

        rig.player.setParameter (0, 1.0f);
        // Rendered but not measured: the next render replaces the buffer, and level() then counts
        // from the start of that later call. Both calls together take 12288 of about 22050
        // samples, so the lane does not reach its end.
        rig.render (4096);
        rig.render (8192);
        EXPECT_GT (rig.level (0, 0, 8192), 0.1f);
        EXPECT_GT (rig.level (1, 0, 8192), 0.1f);
        EXPECT_EQ (rig.level (2, 0, 8192), 0.0f);
    }
}

TEST (AudioFilePlayerLanes, ChannelsOwnSpeedAndOutputs)
{
    kvtest::TempFolder folder;
    const auto mono = folder / "mono.wav", quad = folder / "quad.wav", fast = folder / "fast.wav";
    ASSERT_TRUE (kvtest::writeWav (mono, 44100.0, 1, 44100, kvtest::constant ({ 0.5f })));
    ASSERT_TRUE (kvtest::writeWav (quad, 44100.0, 4, 44100, kvtest::constant ({ 0.1f, 0.2f, 0.3f, 0.4f })));
    ASSERT_TRUE (kvtest::writeWav (fast, 48000.0, 2, 48000 * 2, kvtest::constant ({ 0.25f, 0.25f })));

    PlayerRig rig;
    auto& p = rig.player;
    // Multi-lane mode has to be on before the loads, because in single-lane mode loading a lane
    // makes it the one active lane and the others would be silent.
    p.setParameter (8, 0.0f);
    ASSERT_TRUE (rig.load (0, mono));
    ASSERT_TRUE (rig.load (1, quad));
    ASSERT_TRUE (rig.load (2, fast));
    // A four-channel file is kept as its first two channels; the rest is dropped at loading.
    EXPECT_EQ (p.getLanes().lane (1).getSound().getNumChannels(), 2);

    // Full volume removes the default -3 dB, so the samples below can be compared directly with
    // the constants in the files.
    for (int lane = 0; lane < 3; ++lane)
        p.setParameter (25 + lane, 1.0f);

    p.setParameter (33, 1.0f / 13);   // mono lane on 1 & 2
    p.setParameter (34, 2.0f / 13);   // four channels: the first two on 3 & 4
    p.setParameter (35, 9.0f / 13);   // the 48 kHz lane's left channel alone on output 5

    p.setParameter (0, 1.0f);
    rig.render (4096);

    EXPECT_FLOAT_EQ (rig.rendered.getSample (0, 1000), 0.5f);
    EXPECT_FLOAT_EQ (rig.rendered.getSample (1, 1000), 0.5f);
    EXPECT_FLOAT_EQ (rig.rendered.getSample (2, 1000), 0.1f);
    EXPECT_FLOAT_EQ (rig.rendered.getSample (3, 1000), 0.2f);
    EXPECT_FLOAT_EQ (rig.rendered.getSample (4, 1000), 0.25f);
    // Assignment 9 is the single output 5, channel index 4. Its neighbour must stay silent, which
    // shows that the lane's right channel is not sent on to the next output.
    EXPECT_EQ (rig.level (5, 0, 4096), 0.0f);

    // The 48 kHz master plays at its own speed on a 44.1 kHz device.
    EXPECT_EQ (p.getMasterLane(), 2);
    // Completes 44100 device frames, one second. The position counts in the master's own samples
    // and so must be near 48000; it would be 44100 if the file were stepped through at the device
    // rate.
    rig.render (44100 - 4096);
    EXPECT_NEAR (p.getPositionSamples(), 48000.0, 64.0);
    EXPECT_NEAR ((double) p.getLanes().lane (2).getCurrentPosition(), 48000.0, 64.0);
}

TEST (AudioFilePlayerLanes, ShortLanesWaitForTheMasterAndOneShotsStop)
{
    kvtest::TempFolder folder;
    const auto shortFile = folder / "short.wav", longFile = folder / "long.wav";
    // The lengths are 0.2 and 0.4 seconds, exactly one to two, so the short lane falls silent for
    // the second half of every master pass.
    ASSERT_TRUE (kvtest::writeWav (shortFile, 44100.0, 2, 8820, kvtest::constant ({ 0.5f, 0.5f })));
    ASSERT_TRUE (kvtest::writeWav (longFile, 44100.0, 2, 17640, kvtest::constant ({ 0.25f, 0.25f })));

    PlayerRig rig;
    auto& p = rig.player;
    p.setParameter (8, 0.0f);
    ASSERT_TRUE (rig.load (0, shortFile));
    ASSERT_TRUE (rig.load (1, longFile));
    // Puts the long lane on outputs 3 and 4, so the two lanes can be measured apart from each
    // other.
    p.setParameter (34, 2.0f / 13);
    EXPECT_EQ (p.getMasterLane(), 1);
    EXPECT_TRUE (p.getLanes().slot (1).isMaster.load());
    EXPECT_FALSE (p.getLanes().slot (0).isMaster.load());

    p.setParameter (0, 1.0f);
    rig.render (17640 * 2);

    // The short lane plays, waits in silence for the master to wrap, then plays again.
    EXPECT_GT (rig.level (0, 100, 8600), 0.3f);
    // The short lane ends at 8820 and the master wraps at 17640, so the window from 9000 to 17500
    // lies inside the wait. Where sound is expected, 0.5 at the default volume is about 0.354,
    // above the limit of 0.3.
    EXPECT_EQ (rig.level (0, 9000, 8500), 0.0f);
    EXPECT_GT (rig.level (0, 17740, 8600), 0.3f);
    // 0.25 times the default volume is about 0.177, just above the limit. The next line tests the
    // lowest sample as well, so a single dropped sample at the wrap would fail it.
    EXPECT_GT (rig.level (2, 100, 17640 * 2 - 200), 0.17f);
    EXPECT_GT (rig.rendered.findMinMax (2, 100, 17640 * 2 - 200).getStart(), 0.17f);   // the master never breaks

    // A one-shot lane stops at its end and stays silent until the lanes start again.
    p.setParameter (17, 1.0f);
    // Playing from the beginning restarts the lanes too. The one-shot lane sounds once in the
    // first master pass and must then stay silent through the second, while the block itself keeps
    // playing.
    p.setParameter (1, 1.0f);
    rig.render (17640 * 2);
    EXPECT_GT (rig.level (0, 100, 8600), 0.3f);
    EXPECT_EQ (rig.level (0, 9000, 17640 * 2 - 9000), 0.0f);
    EXPECT_TRUE (p.isPlaying());

    // With loop off the block stops and rewinds itself at the end of the master.
    kvtest::ReportLog log (p);
    p.setParameter (3, 0.0f);
    p.setParameter (1, 1.0f);
    // Renders 512 frames beyond the master's end, so there is audio after the stop to examine. The
    // silence check begins 64 frames after the end.
    rig.render (17640 + 512);
    EXPECT_FALSE (p.isPlaying());
    EXPECT_EQ (p.getPositionSamples(), 0.0);
    EXPECT_EQ (rig.level (2, 17640 + 64, 448), 0.0f);
    // The stop happens while rendering, and its report is looked for after the message loop has
    // had time to run.
    kvtest::pump (200);
    EXPECT_GE (log.count (0, 0.0f), 1);
}

TEST (AudioFilePlayerLanes, SingleAndMultiLaneModes)
{
    kvtest::TempFolder folder;
    const auto file = folder / "x.wav";
    ASSERT_TRUE (kvtest::writeWav (file, 44100.0, 2, 4410, kvtest::constant ({ 0.5f, 0.5f })));

    {
        // In single-lane mode the lane that was loaded last is the one heard.
        PlayerRig rig;
        // A new block starts in single-lane mode, so no mode has to be set here.
        ASSERT_TRUE (rig.load (0, file));
        rig.player.setParameter (0, 1.0f);
        rig.render (64);
        EXPECT_GT (rig.level (0, 0, 64), 0.3f);

        // Loading another lane makes it the one that sounds.
        ASSERT_TRUE (rig.load (3, file));
        EXPECT_EQ (rig.player.getParameter (9), 0.0f);
        EXPECT_EQ (rig.player.getParameter (12), 1.0f);
    }

    {
        PlayerRig rig;
        auto& p = rig.player;
        p.setParameter (8, 0.0f);

        for (int lane = 0; lane < 8; ++lane)
            ASSERT_TRUE (rig.load (lane, file));

        // Sets all eight switches explicitly, leaving zero-based lanes 1 and 4 on. These are
        // parameters 10 and 13, and the lower one must win below.
        for (int lane = 0; lane < 8; ++lane)
            p.setParameter (9 + lane, (lane == 1 || lane == 4) ? 1.0f : 0.0f);

        // Switching to single-lane mode keeps the first active lane.
        p.setParameter (8, 1.0f);
        EXPECT_EQ (p.getParameter (10), 1.0f);
        EXPECT_EQ (p.getParameter (13), 0.0f);
        EXPECT_EQ (p.getLanes().currentLane.load(), 1);

        // With no lane active the current lane is none; activating lane 8 works.
        p.setParameter (8, 0.0f);
        // Lane 5 was already switched off by the change to single-lane mode, so switching off
        // parameter 10 leaves no active lane at all.
        p.setParameter (10, 0.0f);
        p.setParameter (8, 1.0f);
        EXPECT_EQ (p.getLanes().currentLane.load(), -1);
        p.setParameter (16, 1.0f);
        p.setParameter (0, 1.0f);
        rig.render (128);
        EXPECT_EQ (p.getLanes().currentLane.load(), 7);
        // One lane at the default volume gives 0.5 * 0.708, about 0.354. Two lanes on the same
        // outputs would add up to about 0.708 and break the upper limit.
        EXPECT_GT (rig.level (0, 64, 64), 0.3f);
        EXPECT_LT (rig.level (0, 64, 64), 0.4f);   // one lane, not eight
    }
}

TEST (AudioFilePlayerLanes, FollowsTheHostsStartAndStop)
{
    kvtest::TempFolder folder;
    const auto file = folder / "x.wav";
    ASSERT_TRUE (kvtest::writeWav (file, 44100.0, 2, 44100, kvtest::constant ({ 0.5f, 0.5f })));

    PlayerRig rig;
    HostHead head;
    rig.player.setPlayHead (&head);
    ASSERT_TRUE (rig.load (0, file));
    // An empty state must leave the loaded lane alone: the playback checks further down still need
    // its file.
    rig.player.setStateInformation (nullptr, 0);

    // Following is a stored setting; switch it on through a state.
    juce::MemoryBlock state;
    rig.player.getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    // The block's own saved state is changed in one attribute and applied again, so the file and
    // the other settings come back as they were.
    xml->setAttribute ("useglobalplayhead", 1);
    juce::AudioProcessor::copyXmlToBinary (*xml, state);
    rig.player.setStateInformation (state.getData(), (int) state.getSize());

    // Following is on but the host is stopped, so rendering alone must not start the block. The
    // head is asked during rendering, so a change of its flag shows after the next render.
    rig.render (256);
    EXPECT_FALSE (rig.player.isPlaying());
    head.playing = true;
    rig.render (2048);
    EXPECT_TRUE (rig.player.isPlaying());
    EXPECT_GT (rig.level (0, 1024, 1024), 0.3f);
    head.playing = false;
    rig.render (256);
    EXPECT_FALSE (rig.player.isPlaying());
    // A stop by the host rewinds as well as silencing; the next start therefore begins at the
    // start of the file.
    EXPECT_EQ (rig.player.getPositionSamples(), 0.0);
    EXPECT_EQ (rig.level (0, 64, 192), 0.0f);

    // Loop off: the block holds at the end until the host stops.
    rig.player.setParameter (3, 0.0f);
    head.playing = true;
    rig.render (44100 + 4096);
    // This differs from a block that runs on its own, which stops and rewinds at the end with loop
    // off. Here 44100 + 4096 frames are rendered, yet the position stays at exactly 44100 and the
    // block still counts as playing.
    EXPECT_TRUE (rig.player.isPlaying());
    EXPECT_EQ (rig.player.getPositionSamples(), 44100.0);
    // The head is declared after the rig and so is destroyed before it; the player must let go of
    // the pointer first.
    rig.player.setPlayHead (nullptr);
}

//==============================================================================
TEST (AudioFilePlayerClick, NotesOnTheBeatsWithTheirBytes)
{
    kvtest::TempFolder folder;
    const auto file = folder / "bar.wav";
    ASSERT_TRUE (kvtest::writeWav (file, 44100.0, 2, 44100 * 2, kvtest::constant ({ 0.1f, 0.1f })));

    PlayerRig rig;
    auto& p = rig.player;
    ASSERT_TRUE (rig.load (0, file));
    // 88200 samples divided by four beats is 22050 per beat, and 60 * 44100 / 22050 is 120 bpm.
    EXPECT_EQ (p.getSamplesPerBeat(), 22050u);   // two seconds, four beats of one bar
    EXPECT_FLOAT_EQ (p.getBpm(), 120.0f);

    // The fields are channel, note, velocity and length. The length divides the beat: 2 puts the
    // note-off after 22050 / 2 = 11025 samples, while 1 holds the note for a full beat. The accent
    // note is set with true and sounds on the first beat of the bar.
    p.setClickNote (true, { 0, 61, 300, 2 });   // channel 0 goes out on 1; velocity 300's low byte is 44
    p.setClickNote (false, { 3, 60, 200, 1 });  // velocity 200 is sent as 127
    p.setParameter (7, 1.0f);
    p.setParameter (0, 1.0f);
    // Two beats and 128 frames more: the second note starts at 22080 and ends near 44130, which
    // still falls inside the 44228 frames.
    rig.render (22050 * 2 + 128);

    // Stops the test here if events are missing, because the lines below index the first four
    // directly.
    ASSERT_GE (rig.events.size(), 4u);
    const auto& e = rig.events;
    EXPECT_EQ (e[0].position, 0);
    EXPECT_TRUE (e[0].message.isNoteOn());
    EXPECT_EQ (e[0].message.getRawData()[0], 0x90);
    EXPECT_EQ (e[0].message.getNoteNumber(), 61);
    EXPECT_EQ (e[0].message.getVelocity(), 44);

    EXPECT_TRUE (e[1].message.isNoteOff());
    EXPECT_NEAR ((double) e[1].position, 22050.0 / 2.0, 2.0);

    // A new beat is seen at the start of the first block that reaches it.
    EXPECT_TRUE (e[2].message.isNoteOn());
    // 22050 / 64 is about 344.5, so the first block that starts on or after the beat is number
    // 345, at 345 * 64 = 22080.
    EXPECT_EQ (e[2].position, 22080);   // 345 blocks of 64
    EXPECT_EQ (e[2].message.getRawData()[0], 0x92);
    EXPECT_EQ (e[2].message.getVelocity(), 127);
    EXPECT_TRUE (e[3].message.isNoteOff());
    EXPECT_NEAR ((double) (e[3].position - e[2].position), 22050.0, 2.0);
    // The third beat begins at 44100 and is picked up by the block at 44160, before rendering
    // ends, so the counter has already moved on to 3.
    EXPECT_EQ (p.getCounters().beat, 3);
    EXPECT_EQ (p.getCounters().bar, 1);
}

TEST (AudioFilePlayerClick, TempoFollowsTheMastersOwnRateAndBadValuesNeverDivide)
{
    kvtest::TempFolder folder;
    const auto loop48 = folder / "loop48.wav", tiny = folder / "tiny.wav";
    ASSERT_TRUE (kvtest::writeWav (loop48, 48000.0, 2, 96000, kvtest::constant ({ 0.1f, 0.1f })));
    ASSERT_TRUE (kvtest::writeWav (tiny, 44100.0, 2, 400, kvtest::constant ({ 0.1f, 0.1f })));

    {
        // A 48 kHz two-second bar of four beats is 120 bpm on a 44.1 kHz device.
        PlayerRig rig;
        // 96000 samples at 48 kHz last two seconds, or 88200 device samples. Dividing the raw
        // 96000 by four would give 24000 per beat and the wrong tempo.
        ASSERT_TRUE (rig.load (0, loop48));
        EXPECT_FLOAT_EQ (rig.player.getBpm(), 120.0f);
        EXPECT_EQ (rig.player.getSamplesPerBeat(), 22050u);
    }

    {
        // A lane too short for a beat of 964 samples keeps the old tempo.
        PlayerRig rig;
        ASSERT_TRUE (rig.load (0, tiny));
        // 400 samples over four beats would be 100 per beat, far below the limit, so the value
        // from before the load must remain.
        EXPECT_GE (rig.player.getSamplesPerBeat(), 964u);
    }

    {
        // A state that stores zeros everywhere (missing attributes read as 0).
        PlayerRig rig;
        auto& p = rig.player;
        juce::XmlElement xml ("PLUGINSTATE");
        xml.setAttribute ("lanefile1", loop48.getFullPathName());
        xml.setAttribute ("laneactive1", 1);
        xml.setAttribute ("globalclickactive", 1);
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (xml, state);
        p.setStateInformation (state.getData(), (int) state.getSize());

        // Beats, bars and note lengths are used as divisors, so a zero from the state has to be
        // raised to 1 when it is stored. The channel is raised to 1 too, as MIDI channels start
        // there.
        EXPECT_EQ (p.getLanes().slot (0).numBeats.load(), 1);
        EXPECT_EQ (p.getLanes().slot (0).numBars.load(), 1);
        EXPECT_EQ (p.getClickNote (true).channel, 1);
        EXPECT_EQ (p.getClickNote (true).length, 1);
        EXPECT_EQ (p.getClickNote (false).length, 1);

        p.setParameter (0, 1.0f);
        // With a single beat in the lane, a beat is as long as the whole file, 88200 device
        // samples. Rendering 96000 passes the wrap, where the beat counter must still read 1.
        rig.render (96000);
        EXPECT_FALSE (rig.events.empty());
        EXPECT_GE (p.getCounters().tick, 1);
        EXPECT_EQ (p.getCounters().beat, 1);

        // The direct setter has to keep the same lower limit as the state. Playback is still
        // running, so the render afterwards uses the values just stored.
        p.setLaneBeatsAndBars (0, 0, -3);
        EXPECT_EQ (p.getLanes().slot (0).numBeats.load(), 1);
        rig.render (1024);
    }
}

//==============================================================================
TEST (AudioFilePlayerLoading, FailuresShowTheirAlertsAndLeaveTheLaneEmpty)
{
    kvtest::TempFolder folder;
    const auto good = folder / "good.wav", text = folder / "notes.wav", bare = folder / "noextension";
    ASSERT_TRUE (kvtest::writeWav (good, 44100.0, 2, 4410, kvtest::constant ({ 0.5f, 0.5f })));
    // The content is a valid WAV; just the extension is absent, so the alert has to come from the
    // name and not from the data.
    ASSERT_TRUE (kvtest::writeWav (bare, 44100.0, 2, 4410, kvtest::constant ({ 0.5f, 0.5f })));
    ASSERT_TRUE (text.replaceWithText ("not a sound"));

    // A WAV header claiming four billion bytes of samples in a file of a few bytes.
    const auto liar = folder / "liar.wav";
    {
        // A 44-byte header for 16-bit stereo PCM, written little-endian as WAV requires. The data
        // chunk claims 0xfffffff0 bytes, but four follow, so a loader that reserved memory by the
        // header would ask for almost 4 GB.
        juce::MemoryOutputStream m;
        m.write ("RIFF", 4); m.writeInt (-1); m.write ("WAVE", 4);
        m.write ("fmt ", 4); m.writeInt (16); m.writeShort (1); m.writeShort (2);
        m.writeInt (44100); m.writeInt (44100 * 4); m.writeShort (4); m.writeShort (16);
        m.write ("data", 4); m.writeInt ((int) 0xfffffff0); m.writeInt (0);
        ASSERT_TRUE (liar.replaceWithData (m.getData(), m.getDataSize()));
    }

    // A pipe named like a sound file would block the load in open() for good; a reader
    // stuck on it is let go (the fault then fails here rather than hanging) and counted.
    kvtest::PipeReleaser pipes;
    const auto pipe = folder / "pipe.wav";
    ASSERT_TRUE (pipes.make (pipe));

    struct Row { juce::File file; juce::String message; };
    // A folder and an empty path get the short "Does not exist!" text, while a path to a missing
    // file gets the system's own reason. The pipe and the device must be refused before they are
    // opened, since reading them could block or go on without end.
    const Row rows[] = {
        { folder.get(),             "File: " + folder.get().getFullPathName() + "\nDoes not exist!" },
        { juce::File(),             "File: \nDoes not exist!" },
        { text,                     "Could not load file: " + text.getFullPathName() + "\nThis is not a WAV file the program can read" },
        { bare,                     "Could not load file: " + bare.getFullPathName() + "\nThe file's name has no extension to tell its audio format by." },
        { folder / "gone.wav",      "Could not load file: " + (folder / "gone.wav").getFullPathName() + "\nNo such file or directory" },
        { liar,                     "Could not load file: " + liar.getFullPathName()
                                      + "\nThe file is damaged: its header claims more samples than the file holds." },
        { pipe,                     "Could not load file: " + pipe.getFullPathName() + "\nThis is not a regular file (a pipe, device or socket)" },
        { juce::File ("/dev/zero"), "Could not load file: /dev/zero\nThis is not a regular file (a pipe, device or socket)" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.message);
        DialogService::ScopedHandler boxes (0);
        PlayerRig rig;
        auto& p = rig.player;
        // The lane starts out with a working file, so the checks below prove that a failed load
        // clears it and does not merely leave an empty lane empty.
        ASSERT_TRUE (rig.load (1, good));
        p.setParameter (26, 0.5f);

        EXPECT_FALSE (p.loadLaneFile (1, row.file.getFullPathName(), row.file));
        // The alert is not expected inside the load call itself; the message loop runs until it
        // turns up, for two seconds at most.
        kvtest::pumpUntil ([&] { return ! boxes.getRequests().empty(); }, 2000);
        // Comparing the whole list demands exactly one box, and stopping on failure protects the
        // access to the first request on the next line.
        ASSERT_EQ (boxTexts (boxes), std::vector<juce::String> { "Error|" + row.message });
        EXPECT_EQ (boxes.getRequests()[0].icon, DialogService::Icon::warning);

        const auto& lane = p.getLanes().lane (1);
        EXPECT_FALSE (lane.hasFile);
        EXPECT_EQ (lane.lengthInSamples, 0);
        EXPECT_TRUE (lane.displayName.isEmpty());
        EXPECT_TRUE (lane.filePath.isEmpty());
        EXPECT_EQ (p.getParameter (26), 0.5f);   // the settings stay
        // The failed lane was the only one loaded, so there is no master left and the index falls
        // back to -1.
        EXPECT_EQ (p.getMasterLane(), -1);
        EXPECT_EQ (p.getParameterText (43 - 1), "(Empty)");
    }

    // Checked after the loop, when every row has been tried. Any release means that a reader got
    // as far as opening the pipe.
    EXPECT_EQ (pipes.getReleases(), 0) << "the pipe was opened";

    // Data that is not WAV leaves lane 1 empty without a box.
    DialogService::ScopedHandler boxes (0);
    PlayerRig rig;
    EXPECT_FALSE (rig.player.loadFirstLaneFromStream (std::make_unique<juce::MemoryInputStream> ("junk", 4, false)));
    EXPECT_FALSE (rig.player.loadFirstLaneFromStream (nullptr));
    // Gives a delayed box time to appear; without the pump the check for an empty list could pass
    // too early.
    kvtest::pump (50);
    EXPECT_TRUE (boxes.getRequests().empty());
    EXPECT_FALSE (rig.player.getLanes().lane (0).hasFile);
}

//==============================================================================
namespace
{
    juce::MemoryBlock stateOf (AudioFilePlayerAudioProcessor& p)
    {
        juce::MemoryBlock m;
        p.getStateInformation (m);
        return m;
    }

    // Gives null when the block does not carry JUCE's binary XML header, so a caller with doubtful
    // data has to test the result.
    std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& m)
    {
        return juce::AudioProcessor::getXmlFromBinary (m.getData(), (int) m.getSize());
    }

    juce::MemoryBlock blockOf (const juce::XmlElement& xml)
    {
        juce::MemoryBlock m;
        juce::AudioProcessor::copyXmlToBinary (xml, m);
        return m;
    }
}

// Saves a state with many settings changed, loads it into a new block and then into the one it
// came from, and compares the saved bytes each time. Equal bytes cover the attributes together,
// including their order and the digits of each number.
TEST (AudioFilePlayerState, RoundTripIsByteIdentical)
{
    kvtest::TempFolder folder;
    const auto a = folder / "a.wav", b = folder / "b.flac";
    ASSERT_TRUE (kvtest::writeWav (a, 44100.0, 2, 44100, kvtest::constant ({ 0.5f, 0.5f })));
    juce::FlacAudioFormat flac;
    ASSERT_TRUE (kvtest::writeSound (flac, b, 48000.0, 1, 96000, kvtest::constant ({ 0.25f })));

    DialogService::ScopedHandler boxes (0);
    PlayerRig rig;
    auto& p = rig.player;
    p.setParameter (8, 0.0f);
    ASSERT_TRUE (rig.load (0, a));
    ASSERT_TRUE (rig.load (4, b));
    p.setLaneBeatsAndBars (4, 3, 2);
    p.setLaneBeatsAndBars (0, 7, 5);
    p.setParameter (26, 0.3f);
    // Differs from the default 0.70794578 by about 0.000004. If the state were written with too
    // few digits, the exact comparison after loading would show it.
    p.setParameter (29, 0.70795f);
    p.setParameter (21, 1.0f);
    p.setParameter (37, 6.0f / 13);
    p.setParameter (9, 0.0f);
    p.setParameter (3, 0.0f);
    p.setParameter (7, 1.0f);
    p.setParameter (5, 0.375f);
    p.setParameter (4, 0.1f);
    p.setClickNote (true, { 5, 72, 100, 4 });
    p.setClickNote (false, { 5, 48, 90, 3 });

    const auto saved = stateOf (p);
    const auto xml = xmlOf (saved);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PLUGINSTATE");
    // The four characters are the marker that copyXmlToBinary puts in front of the text;
    // getXmlFromBinary looks for it when reading.
    EXPECT_EQ (juce::String (static_cast<const char*> (saved.getData()), 4), "VC2!");

    // The attributes in their order.
    juce::StringArray names;
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        names.add (xml->getAttributeName (i));

    // Thirteen settings of the block and eight attributes for each of eight lanes, 77 in total.
    // Empty lanes are written too, so the number does not depend on what is loaded.
    EXPECT_EQ (names.size(), 13 + 8 * 8);
    EXPECT_EQ (names.joinIntoString (",").upToFirstOccurrenceOf (",lanefile2", false, false),
               "globalplaymode,useglobalplayhead,EX_CURRENT_PLAYHEAD_POSITION,globalclickactive,globalloop,"
               "EX_MARKER_POSITION,clickmidichannel,accentmidinote,accentvelocity,accentnotelength,beatmidinote,"
               "beatvelocity,beatnotelength,lanefile1,lanenumbeats1,lanenumbars1,lanemasterslave1,lanevolume1,"
               "lane_is_oneshot1,laneoutput1,laneactive1");
    // Attribute names count lanes from 1, so lanefile5 belongs to the lane loaded with index 4. It
    // is the master because its two seconds outlast the one second of the other file.
    EXPECT_EQ (xml->getStringAttribute ("lanefile5"), b.getFullPathName());
    EXPECT_EQ (xml->getStringAttribute ("lanemasterslave5"), "1");
    EXPECT_EQ (xml->getStringAttribute ("lanefile2"), "");

    PlayerRig other;
    other.player.setStateInformation (saved.getData(), (int) saved.getSize());
    // The comparison covers size and content, so a setting that is lost, rounded or written in
    // another order on the second save fails here.
    EXPECT_EQ (stateOf (other.player), saved);
    EXPECT_EQ (other.player.getParameter (29), 0.70795f);
    EXPECT_EQ (other.player.getMasterLane(), 4);
    EXPECT_EQ (other.player.getLanes().slot (0).numBeats.load(), 7);

    // Applied to a block that holds files already, the stored beats and bars stay.
    rig.player.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (stateOf (rig.player), saved);
    // The files all exist, so neither of the two restores may raise an alert.
    EXPECT_TRUE (boxes.getRequests().empty());
}

TEST (AudioFilePlayerState, MissingFilesDefaultsAndSingleLaneRestore)
{
    kvtest::TempFolder folder;
    const auto a = folder / "a.wav", gone = folder / "gone.wav";
    ASSERT_TRUE (kvtest::writeWav (a, 44100.0, 2, 4410, kvtest::constant ({ 0.5f, 0.5f })));

    DialogService::ScopedHandler boxes (0);

    {
        // Lanes 1 to 3 loaded in single-lane mode with lane 2 active; lane 3's file is gone.
        juce::XmlElement xml ("PLUGINSTATE");
        xml.setAttribute ("globalplaymode", 1);

        for (int lane = 1; lane <= 3; ++lane)
        {
            // Lanes 1 and 2 share an existing file. Lane 2 is marked active but is not the last
            // one handled, so the stored choice has to survive the loading of lane 3, although
            // loading by hand in single-lane mode moves the active lane.
            xml.setAttribute ("lanefile" + juce::String (lane), (lane == 3 ? gone : a).getFullPathName());
            xml.setAttribute ("laneactive" + juce::String (lane), lane == 2 ? 1 : 0);
        }

        xml.setAttribute ("lanefile4", "/");
        PlayerRig rig;
        ASSERT_TRUE (rig.load (3, a));   // emptied by the "/"
        const auto state = blockOf (xml);
        rig.player.setStateInformation (state.getData(), (int) state.getSize());
        auto& p = rig.player;

        EXPECT_EQ (p.getParameter (9), 0.0f);
        EXPECT_EQ (p.getParameter (10), 1.0f);
        EXPECT_EQ (p.getParameter (11), 0.0f);
        EXPECT_FALSE (p.getLanes().lane (3).hasFile);
        EXPECT_EQ (p.getLanes().lane (2).displayName, "gone.wav (MISSING)");
        // Unlike a failed load by hand, which clears the path, a restore keeps it. Saving again
        // then writes the same path, and the lane can come back once the file is there.
        EXPECT_EQ (p.getLanes().lane (2).filePath, gone.getFullPathName());
        EXPECT_EQ (xmlOf (stateOf (p))->getStringAttribute ("lanefile3"), gone.getFullPathName());

        kvtest::pumpUntil ([&] { return ! boxes.getRequests().empty(); }, 2000);
        ASSERT_EQ (boxTexts (boxes), std::vector<juce::String> { "Error|Could not load file: " + gone.getFullPathName() + "\nNo such file or directory" });

        p.setParameter (0, 1.0f);
        rig.render (256);
        // Lane 2 must sound even though another lane's file could not be found: one missing file
        // does not stop the rest of the state.
        EXPECT_GT (rig.level (0, 128, 128), 0.3f);
    }

    {
        // Missing attributes take their defaults; a state that is not ours changes nothing.
        PlayerRig rig;
        auto& p = rig.player;
        // Moves three settings off their defaults first, so that both outcomes can be seen: kept
        // after foreign data, reset after an empty state of our own.
        p.setParameter (8, 0.0f);
        p.setParameter (3, 0.0f);
        p.setParameter (34, 0.0f);

        juce::XmlElement foreign ("SOMETHINGELSE");
        // Valid binary XML with a different tag, so it is the tag name that has to be checked. The
        // raw bytes that follow fail earlier, as they have no header.
        const auto notOurs = blockOf (foreign);
        p.setStateInformation (notOurs.getData(), (int) notOurs.getSize());
        p.setStateInformation ("junk", 4);
        EXPECT_EQ (p.getParameter (8), 0.0f);

        // The right tag without attributes counts as a real state. Mode and loop come back as on,
        // not as zero, and lane 2 returns to the first output pair and the default volume.
        const auto empty = blockOf (juce::XmlElement ("PLUGINSTATE"));
        p.setStateInformation (empty.getData(), (int) empty.getSize());
        EXPECT_EQ (p.getParameter (8), 1.0f);
        EXPECT_EQ (p.getParameter (3), 1.0f);
        EXPECT_EQ (p.getParameterText (34), "Output 1 & 2");
        EXPECT_EQ (p.getParameter (27), SamplerLaneSet::defaultVolume);
    }
}
