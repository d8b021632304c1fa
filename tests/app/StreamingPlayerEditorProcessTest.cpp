// The Streaming Audio File Player's editor in the running application on a private JACK
// server, used as a performer would: two WAV files dropped on its track list from
// another program (the X drag-and-drop protocol, as a file manager drops), the first
// loaded with a double click, a click on the waveform and "M" add a trigger marker
// there, Ctrl+S saves the gig; the saved gig holds both tracks and the marker, and
// still does when the program opens it again and saves it.
//
// A second session goes further: a trigger marker and a loop are added at the cursor,
// the trigger's actions are edited in the action tool (saved once, cancelled once),
// Shift+double-click runs them (one sends an OSC message to a peer outside), the
// transport's Play button starts and stops the track, and the saved gig holds it all.

#include "../engine/GigFileBuilder.h"
#include "engine/RackSpace.h"
#include "engine/StateCompression.h"
#include "internalplugins/streamingplayer/StreamingAudioFilePlayerProcessor.h"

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
        rack->setNodeOSCEnabled (block, "player", true);     // its parameters can be asked for over OSC
        for (int c = 0; c < 2; ++c)
            ASSERT_TRUE (rack->addConnection (block, c, rack->getState().getAudioOutputNodeId(), c));
        rack->getScriptOwner().setSource ("var player : PluginBlock\n"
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

    /** Drops the two files on the track list and double-clicks the first row to load
        it; the editor's window's place on the screen. */
    juce::Rectangle<int> dropAndLoad (const kvtest::KorvaneProcess& app)
    {
        const auto pid = juce::String (app.getPid());
        const auto dropped = kvtest::runTool ("kvxwin", { "xdnd-drop", editorTitle, "300", juce::String (top + 400), pid,
                                                          first.getFullPathName(), second.getFullPathName() });
        EXPECT_EQ (dropped.exitCode, 0) << dropped.output;
        const auto editor = kvtest::windowGeometry (editorTitle, app);
        EXPECT_FALSE (editor.isEmpty());
        const auto row = editor.getPosition() + juce::Point<int> (150, top + 265 + 30 + 15);
        kvtest::xdotool ({ "mousemove", juce::String (row.x), juce::String (row.y) });
        juce::Thread::sleep (150);
        kvtest::xdotool ({ "click", "--repeat", "2", "--delay", "80", "1" });
        juce::Thread::sleep (800);
        return editor;
    }

    /** Double-clicks at a point of the screen (with Shift held when asked). */
    static void doubleClickAt (juce::Point<int> p, bool shift = false)
    {
        kvtest::pointerTo (p);
        if (shift)
            kvtest::xdotool ({ "keydown", "shift" });
        kvtest::xdotool ({ "click", "--repeat", "2", "--delay", "80", "1" });
        if (shift)
            kvtest::xdotool ({ "keyup", "shift" });
    }

    /** The player's saved state as text (empty when it is not there). */
    juce::String savedPlayerText() const
    {
        auto state = savedPlayerState();
        return state != nullptr ? state->toString() : juce::String();
    }

    static constexpr int top = 48;    // the editor lies below its window's 48-pixel strip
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

TEST_F (StreamingPlayerEditorProcess, MarkersTheirActionsAndTheTransportAreUsedAndKeptInTheGig)
{
    writeShow();
    ASSERT_FALSE (HasFailure());
    auto app = start ({ "-nosave" });
    ASSERT_NE (app, nullptr);
    const auto pid = juce::String (app->getPid());
    ASSERT_TRUE (openEditor (*app)) << kvtest::logOfProcess (logFile(), *app);
    juce::Thread::sleep (500);
    const auto editor = dropAndLoad (*app);
    ASSERT_FALSE (HasFailure());

    // The 4-second track fills the 1000-pixel waveform (y 50 to 230 of the editor):
    // a click at x puts the cursor at x / 250 seconds. "M" adds a trigger there, "L" at
    // two more places a loop; the cursor then moves off the flags.
    const auto at = [&] (int x, int y) { return editor.getPosition() + juce::Point<int> (x, top + y); };
    const auto addAt = [&] (int x, const char* key)
    {
        kvtest::clickAt (at (x, 150));
        juce::Thread::sleep (300);
        kvtest::windowTool ({ "key", editorTitle, key, pid });
        juce::Thread::sleep (400);
    };
    addAt (200, "m");
    addAt (500, "l");
    addAt (750, "l");
    kvtest::clickAt (at (900, 150));
    juce::Thread::sleep (300);
    kvtest::rootScreenshot ("streaming-player-process-markers-and-loop");

    // A double click on the trigger's flag opens its action tool; two kinds are
    // inserted from the tool's list (its menu taken with the arrow keys): "Send OSC
    // Message" to the peer's port with an address, and "Display Message". Save.
    const juce::String toolTitle ("Timeline Actions Tool*");
    const auto flag = at (200, 50 + 170);
    const auto openTool = [&]
    {
        doubleClickAt (flag);
        return kvtest::waitUntil ([&] { return kvtest::countWindows (*app, toolTitle) > 0; }, 10000);
    };
    const auto insertKind = [&] (juce::Rectangle<int> tool, int downPresses)
    {
        kvtest::clickAt (tool.getPosition() + juce::Point<int> (90, 68));
        juce::Thread::sleep (500);
        for (int i = 0; i < downPresses; ++i)
            kvtest::typeKey ("Down");
        kvtest::typeKey ("Return");
        juce::Thread::sleep (500);
    };

    ASSERT_TRUE (openTool()) << kvtest::windowTool ({ "title", "*", pid }).output;
    juce::Thread::sleep (500);
    auto tool = kvtest::windowGeometry (toolTitle, *app);
    ASSERT_FALSE (tool.isEmpty());
    insertKind (tool, 7);     // the kinds in name order: "Send OSC Message" is the seventh
    // Row 1's fields: the port (its keypad takes the typed number and Return), the message.
    kvtest::clickAt (tool.getPosition() + juce::Point<int> (216, 130 + 28 + 28 + 12));
    ASSERT_TRUE (kvtest::waitUntil ([&] { return kvtest::countWindows (*app, "Keypad") > 0; }, 5000));
    juce::Thread::sleep (300);
    kvtest::typeText (juce::String (client.getPort()));
    kvtest::typeKey ("Return");
    juce::Thread::sleep (300);
    kvtest::clickAt (tool.getPosition() + juce::Point<int> (600, 330));    // beside the keypad: it closes
    ASSERT_TRUE (kvtest::waitUntil ([&] { return kvtest::countWindows (*app, "Keypad") == 0; }, 5000));
    juce::Thread::sleep (300);
    kvtest::clickAt (tool.getPosition() + juce::Point<int> (216, 130 + 28 + 56 + 12));
    juce::Thread::sleep (300);
    kvtest::typeText ("/marker/ran");
    juce::Thread::sleep (300);
    insertKind (tool, 1);     // "Display Message", the first
    kvtest::rootScreenshot ("streaming-player-process-action-tool");
    kvtest::clickAt (tool.getPosition() + juce::Point<int> (tool.getWidth() - 45, 68));    // Save
    ASSERT_TRUE (kvtest::waitUntil ([&] { return kvtest::countWindows (*app, toolTitle) == 0; }, 5000));
    juce::Thread::sleep (300);

    // Opened again, a third kind is inserted ("Set Global BPM") and the tool cancelled:
    // the marker keeps its two actions.
    ASSERT_TRUE (openTool());
    juce::Thread::sleep (500);
    tool = kvtest::windowGeometry (toolTitle, *app);
    insertKind (tool, 9);
    kvtest::clickAt (tool.getPosition() + juce::Point<int> (tool.getWidth() - 124, 68));    // Cancel
    ASSERT_TRUE (kvtest::waitUntil ([&] { return kvtest::countWindows (*app, toolTitle) == 0; }, 5000));
    juce::Thread::sleep (300);

    // Shift+double-click on the flag runs its actions (the question before is answered
    // by the run's automatic answer): the peer hears the marker's message.
    client.next (500);
    doubleClickAt (flag, true);
    bool heard = false;
    juce::StringArray messages;
    kvtest::waitUntil ([&]
    {
        for (auto& line : client.nextMessages (500, 500))
        {
            messages.add (line);
            heard = heard || line.startsWith ("/marker/ran");
        }
        return heard;
    }, 10000);
    EXPECT_TRUE (heard) << messages.joinIntoString ("\n") << "\n" << kvtest::logOfProcess (logFile(), *app);
    EXPECT_TRUE (kvtest::waitForFileText (logFile(), "Are you sure you want to trigger actions manually?", 5000));

    // The transport's Play button starts the track and stops it again.
    using P = StreamingAudioFilePlayerProcessor;
    const auto play = at (1000 - 330 + 135, 265 + 70);
    kvtest::clickAt (at (10, 150));      // from the start: the track plays for 4 seconds
    juce::Thread::sleep (300);
    kvtest::clickAt (play);
    EXPECT_TRUE (kvtest::waitUntil ([&] { return parameter ("player", P::playParameter) >= 0.5f; }, 10000));
    juce::Thread::sleep (600);
    kvtest::rootScreenshot ("streaming-player-process-playing");
    kvtest::clickAt (play);
    EXPECT_TRUE (kvtest::waitUntil ([&] { return parameter ("player", P::playParameter) == 0.0f; }, 10000));

    // The saved gig: both tracks, the first with its trigger and its loop's two ends,
    // and the trigger's two saved actions, not the cancelled one.
    const juce::StringArray expected { first.getFullPathName() + ":3", second.getFullPathName() + ":0" };
    ASSERT_TRUE (save (*app));
    EXPECT_EQ (savedTracks(), expected);
    const auto state = savedPlayerText();
    EXPECT_TRUE (state.contains ("ActionName=\"Send OSC Message\"")) << state;
    EXPECT_TRUE (state.contains ("ActionName=\"Display Message\"")) << state;
    EXPECT_FALSE (state.contains ("Set Global BPM")) << state;
    quit (*app);
}
