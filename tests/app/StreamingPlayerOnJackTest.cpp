// The Streaming Audio File Player in the running application on a private JACK server
// (dummy backend, four playback ports). The global rackspace holds the player (handle
// "player") with one track, a 2 s stereo WAV file, wired to outputs 1 and 2; a marker
// 1 s into the track switches the performer's rackspaces from "Backing" to "Outro" and
// sends an OSC message to a liblo peer of the test. The performer starts the recorder
// and the player over OSC; the recording of outputs 1 and 2 holds the file at its level
// and length, and the marker's actions arrive while it plays. While the player is
// stopped its reader thread sleeps; started, it fills.

#include "../engine/GigFileBuilder.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "internalplugins/streamingplayer/StreamingAudioFilePlayerProcessor.h"

#include "KorvaneShowOnJack.h"
#include "RecordedFrames.h"

#include <gtest/gtest.h>

#include <iostream>

namespace
{
kvtest::TempFolder& recordRoot()
{
    static kvtest::TempFolder folder;
    return folder;
}

juce::String recordSettings (const juce::File& folder)
{
    // Outputs 1 and 2 as one stereo file, 3 and 4 each on its own; no inputs.
    return "<VALUE name=\"recordFolder\" val=\"" + folder.getFullPathName() + "\"/>"
           "<VALUE name=\"recordChannelsOut\" val=\"1111\"/>"
           "<VALUE name=\"recordStereoOut\" val=\"0001\"/>"
           "<VALUE name=\"recordChannels\" val=\"00\"/>"
           "<VALUE name=\"recordStereo\" val=\"0\"/>"
           "<VALUE name=\"autoOpenPluginUI\" val=\"0\"/>";
}

constexpr int fileFrames = 96000;   // 2 s at the server's rate
constexpr float leftLevel = 0.5f, rightLevel = 0.25f;

float fileSample (int channel, int frame)
{
    return (channel == 0 ? leftLevel : rightLevel) * (float) std::sin ((double) frame * juce::MathConstants<double>::twoPi * 440.0 / 48000.0);
}

struct StreamingPlayerOnJack : public kvtest::KorvaneShowOnJack
{
    StreamingPlayerOnJack() : KorvaneShowOnJack ("Streaming Show", recordSettings (recordRoot().get()), 4) {}

    void writeShow()
    {
        const auto backing = folder.get().getChildFile ("backing.wav");
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (backing.createOutputStream().release(), 48000.0, 2, 24, {}, 0));
            ASSERT_NE (writer, nullptr);
            juce::AudioBuffer<float> sound (2, fileFrames);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < fileFrames; ++i)
                    sound.setSample (c, i, fileSample (c, i));
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (sound, 0, fileFrames));
        }

        kvtest::GigFileBuilder builder (4);
        builder.addRackspace ("Backing");
        builder.addRackspace ("Outro");

        auto* global = builder.gig().getGlobalRackspace();
        ASSERT_NE (global, nullptr);
        const auto block = (juce::uint32) global->addPlugin (kvtest::internalDescription ("Streaming Audio File Player"));
        ASSERT_GT (block, 0u);
        ASSERT_TRUE (global->blockNames().setNodeHandleName (block, "player"));
        global->blockNames().setNodeOSCEnabled (block, "player", true);
        ASSERT_TRUE (global->addConnection (block, 0, global->getState().getAudioOutputNodeId(), 0));
        ASSERT_TRUE (global->addConnection (block, 1, global->getState().getAudioOutputNodeId(), 1));

        auto* player = dynamic_cast<StreamingAudioFilePlayerProcessor*> (global->getProcessorForNode (block));
        ASSERT_NE (player, nullptr);
        ASSERT_TRUE (player->getTrackList().addTrack (backing.getFullPathName()));
        auto* track = player->getTrackList().getCurrentTrack();
        ASSERT_NE (track, nullptr);
        auto* marker = track->addMarker (1.0f, Marker::cueMarker, 0xffff0000, "Outro");
        ASSERT_NE (marker, nullptr);
        marker->actions.addAction ("Switch to Rackspace", { { "r", "Outro" }, { "v", "" } });
        marker->actions.addAction ("Send OSC Message", { { "validAddress", "1" }, { "edtOSCMessage", "/Lights/Scene 7" },
                                                         { "edtIPAddress", "127.0.0.1" }, { "edtPort", juce::String (client.getPort()) } });

        builder.placeBlocksAsTheWiringViewDoes();
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    void send (const juce::String& address, const juce::StringArray& typesAndValues)
    {
        juce::StringArray args { "oscsend", "127.0.0.1", juce::String (port), address };
        args.addArray (typesAndValues);
        const auto result = ProcessLauncher::run (args, 10000);
        EXPECT_TRUE (result.started && result.exitCode == 0) << args.joinIntoString (" ") << ": " << result.output;
    }

    /** How often the program's thread of that name (its main thread when the name is
        empty) has been switched off its core so far; -1 when it has no such thread. */
    static long long contextSwitchesOf (const kvtest::KorvaneProcess& app, const juce::String& threadName)
    {
        const juce::File tasks ("/proc/" + juce::String (app.getPid()) + "/task");

        for (auto& task : tasks.findChildFiles (juce::File::findDirectories, false))
        {
            const bool wanted = threadName.isEmpty() ? task.getFileName() == juce::String (app.getPid())
                                                     : task.getChildFile ("comm").loadFileAsString().trim() == threadName;
            if (! wanted)
                continue;

            long long switches = 0;
            for (auto& line : juce::StringArray::fromLines (task.getChildFile ("status").loadFileAsString()))
                if (line.startsWith ("voluntary_ctxt_switches:") || line.startsWith ("nonvoluntary_ctxt_switches:"))
                    switches += line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
            return switches;
        }

        return -1;
    }

    /** The stereo recording of outputs 1 and 2 in the show's only recording folder. */
    juce::File outputPair() const
    {
        for (auto& folder : recordRoot().get().getChildFile (title).findChildFiles (juce::File::findDirectories, false))
            for (auto& f : folder.findChildFiles (juce::File::findFiles, false, "O_*"))
                if (f.getFileName().contains ("-"))
                    return f;
        return {};
    }
};
} // namespace

TEST_F (StreamingPlayerOnJack, PlaysItsFileIntoTheOutputsAndAMarkerSwitchesTheRackspaceAndSendsOSC)
{
    recordRoot().get().deleteRecursively();
    recordRoot().get().createDirectory();
    writeShow();
    ASSERT_FALSE (HasFailure());
    auto app = start ({ "-nosave" });
    ASSERT_NE (app, nullptr);

    send ("/RecordInputs", { "i", "1" });
    ASSERT_TRUE (waitForRecordStatus (true)) << "the recorder did not start\n" << log();
    client.next (100, 100, 500);   // what came before the play
    send ("/GlobalRackspace/player/SetParam", { "if", juce::String (StreamingAudioFilePlayerProcessor::playParameter), "1" });

    // About a second in: the marker's OSC message, and the switch to "Outro" that the
    // program reports to its remote client.
    juce::StringArray received;
    kvtest::pumpUntil ([&]
    {
        received.addArray (client.nextMessages (500, 1000));
        return received.joinIntoString ("|").contains ("/Lights/Scene") && received.joinIntoString ("|").contains ("/RackspaceIndex i 1");
    }, 15000);
    const auto all = received.joinIntoString ("|");
    EXPECT_TRUE (all.contains ("/Lights/Scene i 7")) << all << "\nlog:\n" << log().getLastCharacters (3000);
    EXPECT_TRUE (all.contains ("/RackspaceName s \"Outro")) << all;

    // The whole file recorded: the player stops at the file's end (its play parameter
    // falls back), by when the recorder has taken every block the player played; then
    // the recorder is stopped and its file closed.
    const auto playerHandle = juce::String ("GlobalRackspace/player");
    EXPECT_TRUE (kvtest::waitUntil ([&] { return parameter (playerHandle, StreamingAudioFilePlayerProcessor::playParameter) == 0.0f; }))
        << "the player did not stop at the file's end";
    juce::File pair;
    send ("/RecordInputs", { "i", "0" });
    ASSERT_TRUE (waitForRecordStatus (false)) << "the recorder did not stop\n" << log();
    ASSERT_TRUE (kvtest::waitUntil ([&] { pair = outputPair(); return pair.existsAsFile() && pair.getSize() > 100000 && kvtest::recordingClosed (pair); }))
        << recordRoot().get().getFullPathName() << "\nlog:\n" << log().getLastCharacters (3000);

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (pair.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    ASSERT_EQ (reader->numChannels, 2u);
    juce::AudioBuffer<float> recorded (2, (int) reader->lengthInSamples);
    reader->read (&recorded, 0, recorded.getNumSamples(), 0, true, true);

    // Where the sound lies: from the first to the last sample above a small threshold.
    int first = -1, last = -1;
    for (int i = 0; i < recorded.getNumSamples(); ++i)
        if (std::abs (recorded.getSample (0, i)) > 0.02f)
        {
            if (first < 0)
                first = i;
            last = i;
        }

    ASSERT_GE (first, 0) << "nothing was heard";
    EXPECT_NEAR (last - first, fileFrames, 64) << "the file's length";
    EXPECT_NEAR (recorded.getMagnitude (0, first, last - first), leftLevel, 0.01f);
    EXPECT_NEAR (recorded.getMagnitude (1, first, last - first), rightLevel, 0.01f);
    EXPECT_NEAR (recorded.getRMSLevel (0, first, last - first), leftLevel / std::sqrt (2.0f), 0.01f);

    // Sample by sample the recording is the file, from the frame where it started (the
    // threshold above passes over the first small values of the sine).
    auto worstDifferenceFrom = [&] (int start)
    {
        float worst = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < fileFrames && start + i < recorded.getNumSamples(); i += 3)
                worst = juce::jmax (worst, std::abs (recorded.getSample (c, start + i) - fileSample (c, i)));
        return worst;
    };

    float best = 1.0f;
    for (int start = juce::jmax (0, first - 4); start <= first; ++start)
        best = juce::jmin (best, worstDifferenceFrom (start));
    EXPECT_LT (best, 0.001f) << "the recording differs from the file";

    quit (*app);
}

TEST_F (StreamingPlayerOnJack, AStoppedPlayersReaderSleepsUntilThePlayerStarts)
{
    recordRoot().get().deleteRecursively();
    recordRoot().get().createDirectory();
    writeShow();
    ASSERT_FALSE (HasFailure());
    auto app = start ({ "-nosave" });
    ASSERT_NE (app, nullptr);

    // The gig's last posted work done, the stopped player's reader has read ahead: it is
    // waited for until it has not been switched for a quarter of a second.
    ASSERT_TRUE (kvtest::waitUntil ([&] { return contextSwitchesOf (*app, "StreamingReader") >= 0; })) << "the player has no reader thread";
    kvtest::waitUntil ([&]
    {
        const auto now = contextSwitchesOf (*app, "StreamingReader");
        juce::Thread::sleep (250);
        return contextSwitchesOf (*app, "StreamingReader") == now;
    });

    // Stopped, the player's reader has read ahead and sleeps: a thread woken every 2 ms
    // would be switched a thousand times in these two seconds.
    const auto before = contextSwitchesOf (*app, "StreamingReader");
    ASSERT_GE (before, 0) << "the player has no reader thread";
    kvtest::pump (2000);   // a negative check: the stopped reader must not wake in these 2 s
    const auto wakes = contextSwitchesOf (*app, "StreamingReader") - before;
    EXPECT_LE (wakes, 10) << "the stopped player's reader woke " << wakes << " times in 2 s";

    // Started, the reader fills and keeps the ring filled: it is awake while it plays.
    // Counted over one second from the moment the program says the player plays (the
    // count over a fixed time is the check, a rate, as the one above).
    send ("/GlobalRackspace/player/SetParam", { "if", juce::String (StreamingAudioFilePlayerProcessor::playParameter), "1" });
    ASSERT_TRUE (kvtest::waitUntil ([&] { return parameter ("GlobalRackspace/player", StreamingAudioFilePlayerProcessor::playParameter) == 1.0f; }))
        << "the player did not start";
    const auto playingBefore = contextSwitchesOf (*app, "StreamingReader");
    kvtest::pump (1000);
    const auto playingWakes = contextSwitchesOf (*app, "StreamingReader") - playingBefore;
    EXPECT_GT (playingWakes, 50) << "the reader fills while the player plays";
    std::cout << "the reader woke " << wakes << " times in 2 s stopped, " << playingWakes << " times in 1 s playing" << std::endl;

    quit (*app);
}
