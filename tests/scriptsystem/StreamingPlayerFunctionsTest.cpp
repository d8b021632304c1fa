// The streaming audio player functions of a rackspace script on a player block with
// real files: the track list, names, markers, selecting a track and jumping to a marker.
#include "ScriptOwnerHarness.h"
#include "ScriptThreadWait.h"
#include "MessagePump.h"
#include "TempFolder.h"
#include "../engine/EngineTestEnvironment.h"
#include "../engine/RackSpaceScriptFixture.h"
#include "internalplugins/streamingplayer/StreamingAudioFilePlayerProcessor.h"

#include <gtest/gtest.h>

using namespace kvtest;

namespace
{
    // Writes short silent WAV files, loads them into a streaming player block and checks what a
    // rackspace script can read from and do to that player. PlayerRack builds the rackspace, the
    // block and its track list; the tests add tracks and markers directly in C++, then run one
    // script and look for its printed lines. The block's handle name has to match the script
    // variable that stands for it. The files must be written before they are added as tracks.
    bool writeWav (const juce::File& file, int frames)
    {
        juce::WavAudioFormat wav;
        auto out = std::make_unique<juce::FileOutputStream> (file);
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), 48000.0, 1, 16, {}, 0));

        if (writer == nullptr)
            return false;

        // The writer owns the stream once it has been created, so the unique_ptr must give it up
        // or the stream would be deleted twice. If no writer was made, the early return above
        // leaves the stream with the unique_ptr, which frees it.
        out.release();
        juce::AudioBuffer<float> buffer (1, frames);
        buffer.clear();
        // The writer is destroyed on return, which completes the header and closes the file, so
        // the caller can open it at once.
        return writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    }

    // Member order matters: rack is bound through env and so must follow it, and folder comes
    // first so that it outlives the engine whose player uses its files.
    struct PlayerRack
    {
        PlayerRack() : rack (*env.gig->getRackspace (env.gig->addNewRackspace ("Streaming", false)))
        {
            id = (juce::uint32) rack.addPlugin (internalDescription ("Streaming Audio File Player"));
            // The same name as the variable declared in run(); the script reaches the block
            // through it.
            rack.blockNames().setNodeHandleName (id, "player");
            rack.blockNames().setNodeKVScriptEnabled (id, true);
            // Keeps the player's cache inside the temporary folder. The lambda holds this, so a
            // PlayerRack must stay where it was built.
            player()->getTrackList().cacheFolderSource = [this] { return folder.get(); };
            player()->prepareToPlay (48000.0, 512);
        }

        // Looks the block up by its id on each call; gives null if the node is not a streaming
        // player.
        StreamingAudioFilePlayerProcessor* player()
        {
            return dynamic_cast<StreamingAudioFilePlayerProcessor*> (rack.getProcessorForNode (id));
        }

        /** Runs the body in the script's Initialization; the lines it printed and the log. */
        juce::StringArray run (const juce::String& body)
        {
            ScriptLogCapture capture;
            const auto result = compileRackspaceScript (rack, "var player : StreamingFilePlayerBlock\nvar n : Integer\nvar s : String\n"
                                                              "var b : Boolean\nInitialization\n" + body + "\nEnd\n");
            EXPECT_EQ (result.status, CompileStatus::succeeded) << result.message;
            // The lines are read right after this, so the script has to be through by then.
            waitForScriptThread();
            return capture.getLines();
        }

        TempFolder folder;
        EngineTestEnvironment env;
        RackSpace& rack;
        juce::uint32 id = 0;
    };
}

TEST (StreamingPlayerFunctions, TracksNamesAndMarkersOfThePlayer)
{
    PlayerRack r;
    ASSERT_NE (r.player(), nullptr);
    auto& list = r.player()->getTrackList();

    for (auto name : { "Intro.wav", "Verse.wav" })
    {
        // 48000 frames at 48000 Hz make one second of sound, so there is room for the markers at
        // 0.25 and 0.5.
        ASSERT_TRUE (writeWav (r.folder / name, 48000));
        ASSERT_TRUE (list.addTrack ((r.folder / name).getFullPathName()));
    }

    list.getTrack (1)->addMarker (0.25f, Marker::cueMarker, 0xff00ff00, "Hook");
    list.getTrack (1)->addMarker (0.5f, Marker::cueMarker, 0xff00ff00, "Bridge");

    // The name search ignores case and matches the beginning: verse finds track 1, intro.wav track
    // 0, and Chorus gives -1. Switching to -1 or 5 leaves track 0 current. Marker numbers count
    // from 0, so 1 is Bridge, and 2 is refused because the track has two markers.
    const auto lines = r.run ("Print(AudioStreamer_GetTrackCount(player))\n"
                              "Print(AudioStreamer_getIndexOfFirstTrackStartingWithName(player, \"verse\"))\n"
                              "Print(AudioStreamer_getIndexOfFirstTrackStartingWithName(player, \"intro.wav\"))\n"
                              "Print(AudioStreamer_getIndexOfFirstTrackStartingWithName(player, \"Chorus\"))\n"
                              "Print(\"name \" + AudioStreamer_GetTrackName(player, 1))\n"
                              "Print(\"none \" + AudioStreamer_GetTrackName(player, 2))\n"
                              "Print(\"markers \" + IntToString(AudioStreamer_GetMarkerkCount(player, 1)))\n"
                              "Print(\"marker \" + AudioStreamer_GetMarkerkName(player, 1, 1))\n"
                              "Print(\"current \" + IntToString(AudioStreamer_GetCurrentTrackNumber(player)))\n"
                              "AudioStreamer_SwitchToTrack(player, -1)\n"
                              "AudioStreamer_SwitchToTrack(player, 5)\n"
                              "Print(\"still \" + IntToString(AudioStreamer_GetCurrentTrackNumber(player)))\n"
                              "AudioStreamer_SwitchToTrack(player, 1)\n"
                              "Print(\"now \" + IntToString(AudioStreamer_GetCurrentTrackNumber(player)))\n"
                              "b = AudioStreamer_GoToMarkerNumber(player, 1)\n"
                              "if b then Print(\"jumped\") end\n"
                              "b = AudioStreamer_GoToMarkerNumber(player, 2)\n"
                              "if not b then Print(\"refused\") end");
    const auto text = lines.joinIntoString ("\n");

    // Compares whole lines in no particular order; the words put before most values tell equal
    // numbers apart, such as current 0 and still 0.
    for (auto expected : { "2", "1", "0", "-1", "name Verse.wav", "none ", "markers 2", "marker Bridge", "current 0",
                           "still 0", "now 1", "jumped", "refused" })
        EXPECT_TRUE (lines.contains (expected)) << expected << "\n" << text;

    // Half a second is where Bridge lies, so the refused jump after it has not moved the player.
    // The tolerance is one millisecond, 48 frames.
    EXPECT_NEAR (r.player()->getPositionSeconds(), 0.5, 1.0e-3);
}

TEST (StreamingPlayerFunctions, MarkerFunctionsAnswerForTheFirstSixTracksOnly)
{
    PlayerRack r;
    auto& list = r.player()->getTrackList();
    ASSERT_TRUE (writeWav (r.folder / "t.wav", 4800));

    // The same file may be added repeatedly; seven entries give the indexes 0 to 6, one past the
    // six that answer.
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE (list.addTrack ((r.folder / "t.wav").getFullPathName()));

    // Both tracks get a marker, so the 0 and the empty name for track 6 come from the limit and
    // not from a lack of markers.
    list.getTrack (5)->addMarker (0.01f, Marker::cueMarker, 0xff00ff00, "five");
    list.getTrack (6)->addMarker (0.01f, Marker::cueMarker, 0xff00ff00, "six");

    const auto lines = r.run ("Print(\"five \" + IntToString(AudioStreamer_GetMarkerkCount(player, 5)))\n"
                              "Print(\"six \" + IntToString(AudioStreamer_GetMarkerkCount(player, 6)))\n"
                              "Print(\"name [\" + AudioStreamer_GetMarkerkName(player, 6, 0) + \"]\")");
    EXPECT_TRUE (lines.contains ("five 1")) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines.contains ("six 0")) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines.contains ("name []")) << lines.joinIntoString ("\n");
}
