// The Streaming Audio File Player's editor in the running application on a private JACK
// server, used as a performer would: two WAV files dropped on its track list from
// another program (the X drag-and-drop protocol, as a file manager drops), the first
// loaded with a double click, a click on the waveform and "M" add a trigger marker
// there, Ctrl+S saves the gig; the saved gig holds both tracks and the marker, and
// still does when the program opens it again and saves it.

#include "../engine/GigFileBuilder.h"
#include "engine/RackSpace.h"
#include "engine/StateCompression.h"

#include "KorvaneShowOnJack.h"
#include "PointerAndKeys.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

namespace
{
struct StreamingPlayerEditorProcess : public kvtest::KorvaneShowOnJack
{
    StreamingPlayerEditorProcess() : KorvaneShowOnJack ("Track Show", "<VALUE name=\"autoOpenPluginUI\" val=\"0\"/>") {}

    /** One rackspace with an empty player (handle "player") wired to the outputs; its
        script opens the player's editor on the OSC message "/open". */
    void writeShow()
    {
        for (auto& f : { first, second })
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (f.createOutputStream().release(), 48000.0, 2, 16, {}, 0));
            ASSERT_NE (writer, nullptr);
            juce::AudioBuffer<float> sound (2, 48000 * 4);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < sound.getNumSamples(); ++i)
                    sound.setSample (c, i, 0.3f * (float) std::sin (i * 0.05));
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (sound, 0, sound.getNumSamples()));
        }

        kvtest::GigFileBuilder builder;
        auto* rack = builder.addRackspace ("Tracks");
        const auto block = (juce::uint32) rack->addPlugin (kvtest::internalDescription ("Streaming Audio File Player"));
        ASSERT_GT (block, 0u);
        ASSERT_TRUE (rack->setNodeHandleName (block, "player"));
        rack->setNodeKVScriptEnabled (block, true);
        for (int c = 0; c < 2; ++c)
            ASSERT_TRUE (rack->addConnection (block, c, rack->getState().getAudioOutputNodeId(), c));
        rack->setSource ("var player : PluginBlock\n"
                         "On OSCMessageReceived(r : OSCMessage) Matching \"/open\"\n"
                         "  OpenPlugin(player)\n"
                         "End\n");

        builder.placeBlocksAsTheWiringViewDoes();
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    /** The player's state in the saved gig (null when it is not there). */
    std::unique_ptr<juce::XmlElement> savedPlayerState() const
    {
        auto xml = juce::parseXML (gig);
        if (xml == nullptr)
            return nullptr;
        for (auto* rack : xml->getChildWithTagNameIterator ("RACKSPACE"))
            for (auto* p : rack->getChildWithTagNameIterator ("PROCESSOR"))
            {
                if (! p->toString().contains ("Streaming Audio File Player"))
                    continue;
                for (auto* element : p->getChildIterator())
                    if (element->getTagName().startsWith ("PROCESSORSTATE"))
                    {
                        juce::MemoryBlock data;
                        juce::String why;
                        if (decodeStoredState (element->getAllSubText().trim(), true, data, why))
                            return juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
                    }
            }
        return nullptr;
    }

    /** "path:markers" of each saved track, in order. */
    juce::StringArray savedTracks() const
    {
        juce::StringArray tracks;
        if (auto state = savedPlayerState())
            if (auto* list = state->getChildByName ("TrackList"))
                for (auto* track : list->getChildWithTagNameIterator ("Track"))
                    tracks.add (track->getStringAttribute ("pathToTrack") + ":" + track->getStringAttribute ("markerCount"));
        return tracks;
    }

    bool openEditor (const kvtest::KorvaneProcess& app)
    {
        return kvtest::waitUntil ([&]
        {
            ProcessLauncher::run ({ "oscsend", "127.0.0.1", juce::String (port), "/open" }, 10000);
            return kvtest::windowTool ({ "wait", editorTitle, "2000", juce::String (app.getPid()) }).exitCode == 0;
        }, 30000);
    }

    juce::File first = folder.get().getChildFile ("Opening.wav");
    juce::File second = folder.get().getChildFile ("Encore.wav");
    const juce::String editorTitle { "Tracks : Streaming*" };
};
} // namespace

TEST_F (StreamingPlayerEditorProcess, DroppedTracksAndAMarkerAreKeptInTheGig)
{
    writeShow();
    ASSERT_FALSE (HasFailure());
    auto app = start ({ "-nosave" });
    ASSERT_NE (app, nullptr);
    const auto pid = juce::String (app->getPid());

    // The editor lies below its window's 48-pixel strip: the waveform on top (260
    // high), the track list's rows (30 high) under the tab bar (30) from y 265.
    ASSERT_TRUE (openEditor (*app)) << kvtest::logOfProcess (logFile(), *app);
    juce::Thread::sleep (500);
    constexpr int top = 48;
    const auto dropped = kvtest::runTool ("kvxwin", { "xdnd-drop", editorTitle, "300", juce::String (top + 400), pid,
                                                      first.getFullPathName(), second.getFullPathName() });
    ASSERT_EQ (dropped.exitCode, 0) << dropped.output;

    // A double click on the first row loads it; a click on the waveform puts the cursor
    // there, and "M" adds a trigger marker at it.
    const auto editor = kvtest::windowGeometry (editorTitle, *app);
    ASSERT_FALSE (editor.isEmpty());
    const auto row = editor.getPosition() + juce::Point<int> (150, top + 265 + 30 + 15);
    kvtest::xdotool ({ "mousemove", juce::String (row.x), juce::String (row.y) });
    juce::Thread::sleep (150);
    kvtest::xdotool ({ "click", "--repeat", "2", "--delay", "80", "1" });
    juce::Thread::sleep (800);
    kvtest::clickAt (editor.getPosition() + juce::Point<int> (500, top + 150));
    juce::Thread::sleep (300);
    kvtest::windowTool ({ "key", editorTitle, "m", pid });
    juce::Thread::sleep (500);
    kvtest::rootScreenshot ("streaming-player-process-marker");

    const juce::StringArray expected { first.getFullPathName() + ":1", second.getFullPathName() + ":0" };
    ASSERT_TRUE (save (*app));
    EXPECT_EQ (savedTracks(), expected);
    quit (*app);

    // Opened again and saved: the tracks and the marker are still there.
    auto again = start ({ "-nosave" });
    ASSERT_NE (again, nullptr);
    ASSERT_TRUE (save (*again));
    EXPECT_EQ (savedTracks(), expected);
    quit (*again);
}
