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
//
// A third opens the chooser from the track list's add-files button and types a file's
// path into it: the typed name reaches the chooser's file name field and adds the file.

#include "StreamingPlayerShow.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

namespace
{
using StreamingPlayerEditorProcess = kvtest::StreamingPlayerShow;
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
    const auto dropped = kvtest::runTool ("kvxwin", { "xdnd-drop", editorTitle, "300", juce::String (top + 400), pid,
                                                      first.getFullPathName(), second.getFullPathName() });
    ASSERT_EQ (dropped.exitCode, 0) << dropped.output;

    // A double click on the first row loads it; a click on the waveform puts the cursor
    // there, and "M" adds a trigger marker at it.
    const auto editor = kvtest::windowGeometry (editorTitle, *app);
    ASSERT_FALSE (editor.isEmpty());
    loadFirstTrack (editor);
    ASSERT_TRUE (placeCursor (editor, 500)) << kvtest::logOfProcess (logFile(), *app);
    ASSERT_TRUE (addMarkerWithKey (*app, "m", 1));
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
    const auto editor = dropAndLoad (*app);
    ASSERT_FALSE (HasFailure());

    // The 4-second track fills the 1000-pixel waveform (y 50 to 230 of the editor):
    // a click at x puts the cursor at x / 250 seconds. "M" adds a trigger there, "L" at
    // two more places a loop; the cursor then moves off the flags.
    const auto at = [&] (int x, int y) { return editor.getPosition() + juce::Point<int> (x, top + y); };
    int markers = 0;
    const auto addAt = [&] (int x, const char* key)
    {
        ASSERT_TRUE (placeCursor (editor, x)) << kvtest::logOfProcess (logFile(), *app);
        ASSERT_TRUE (addMarkerWithKey (*app, key, ++markers)) << "after the key " << key << " at " << x;
    };
    addAt (200, "m");
    addAt (500, "l");
    addAt (750, "l");
    ASSERT_FALSE (HasFatalFailure());
    ASSERT_TRUE (placeCursor (editor, 900));
    kvtest::rootScreenshot ("streaming-player-process-markers-and-loop");

    // A double click on the trigger's flag opens its action tool; two kinds are
    // inserted from the tool's list: "Send OSC Message" to the peer's port with an
    // address, and "Display Message". Save.
    const auto flag = at (200, 50 + 170);
    auto tool = openTool (*app, flag);
    ASSERT_FALSE (tool.isEmpty()) << kvtest::windowTool ({ "title", "*", pid }).output;
    insertKind (tool, 7);     // the kinds in name order: "Send OSC Message" is the seventh
    // Row 1's fields: the port (its keypad takes the typed number), the message.
    ASSERT_TRUE (typeIntoField (*app, tool, inRow (332, 76, 70, 24), juce::String (client.getPort())));
    // The message's field takes the keyboard with the click; typed once the tool's
    // window holds it again (the keypad had it).
    kvtest::clickAt (tool.getPosition() + inRow (148, 38, 460, 24));
    ASSERT_TRUE (kvtest::waitUntil ([&] { return kvtest::windowTool ({ "focused", toolTitle, pid }).exitCode == 0; }));
    kvtest::typeText ("/marker/ran");
    insertKind (tool, 1);     // "Display Message", the first
    kvtest::rootScreenshot ("streaming-player-process-action-tool");
    ASSERT_TRUE (saveTool (*app, tool));

    // Opened again, a third kind is inserted ("Set Global BPM") and the tool cancelled
    // (the question that asks first answered OK): the marker keeps its two actions.
    tool = openTool (*app, flag);
    ASSERT_FALSE (tool.isEmpty());
    insertKind (tool, 9);
    ASSERT_TRUE (cancelTool (*app, tool));
    EXPECT_TRUE (kvtest::waitForFileText (logFile(), "Dialog: Are you sure?: All changes will be lost."));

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
    });
    EXPECT_TRUE (heard) << messages.joinIntoString ("\n") << "\n" << kvtest::logOfProcess (logFile(), *app);
    EXPECT_TRUE (kvtest::waitForFileText (logFile(), "Are you sure you want to trigger actions manually?"));

    // The transport's Play button starts the track and stops it again.
    using P = StreamingAudioFilePlayerProcessor;
    const auto play = at (1000 - 330 + 135, 265 + 70);
    ASSERT_TRUE (placeCursor (editor, 10));      // from the start: the track plays for 4 seconds
    kvtest::clickAt (play);
    EXPECT_TRUE (kvtest::waitUntil ([&] { return parameter ("player", P::playParameter) >= 0.5f; }));
    // Pictured once the waveform shows the cursor moving on from where it started.
    const juce::Rectangle<int> waveform (at (0, 50).x, at (0, 50).y, 1000, 180);
    EXPECT_TRUE (kvtest::waitForDisplayChange (waveform, kvtest::displayFingerprint (waveform)));
    kvtest::rootScreenshot ("streaming-player-process-playing");
    kvtest::clickAt (play);
    EXPECT_TRUE (kvtest::waitUntil ([&] { return parameter ("player", P::playParameter) == 0.0f; }));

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

TEST_F (StreamingPlayerEditorProcess, ANameTypedInTheAddFilesChooserAddsThatFile)
{
    writeShow();
    ASSERT_FALSE (HasFailure());
    auto app = start ({ "-nosave" });
    ASSERT_NE (app, nullptr);
    const auto pid = juce::String (app->getPid());
    ASSERT_TRUE (openEditor (*app)) << kvtest::logOfProcess (logFile(), *app);
    const auto editor = kvtest::windowGeometry (editorTitle, *app);
    ASSERT_FALSE (editor.isEmpty());

    // The track list's "add files" button (the header lies at x w - 510, y 265 of the
    // editor; the button is its second, 35 wide) opens the chooser. A click that comes
    // while the freshly opened editor's window is not yet taking the pointer is lost
    // (seen under load: the pointer rests on the button, its tooltip shows, no chooser),
    // so the click is given again until the chooser is there.
    const auto addFiles = inEditor (editor, editor.getWidth() - 510 + 35 + 17, 265 + 15);
    const auto chooserCount = [&] { return kvtest::windowTool ({ "count", "Select audio file", pid }).output.trim().getIntValue(); };
    const bool shown = kvtest::retryUntil ([&] { return chooserCount() > 0; }, [&] { kvtest::clickAt (addFiles); }, 3000);
    if (! shown)
        kvtest::rootScreenshot ("streaming-player-process-chooser-not-shown");
    ASSERT_TRUE (shown) << "windows: " << kvtest::windowTool ({ "title", "*", pid }).output << "\nlog: " << kvtest::logOfProcess (logFile(), *app);
    EXPECT_EQ (chooserCount(), 1) << "one chooser, however many clicks it took";

    // Typed only once the chooser holds the keyboard (its window is mapped and focused
    // late on a busy machine); before that the keys would reach the main window.
    const bool focused = kvtest::waitUntil ([&] { return kvtest::windowTool ({ "focused", "Select audio file", pid }).exitCode == 0; });
    ASSERT_TRUE (focused) << "the chooser never took the keyboard";

    // The performer types the file's name where the chooser opened and presses Return:
    // the path opens its folder and names the file, a second Return adds it. The keys
    // need no pause between them: the X server hands them over in the order they were
    // typed, and the chooser has carried out the first Return (the folder and the name
    // in its field) before it reads the second.
    kvtest::typeText (first.getFullPathName());
    kvtest::rootScreenshot ("streaming-player-process-chooser-typed");
    kvtest::typeKey ("Return");
    kvtest::typeKey ("Return");
    const bool closed = kvtest::waitUntil ([&] { return kvtest::windowTool ({ "count", "Select audio file", pid }).output.trim().getIntValue() == 0; });
    kvtest::rootScreenshot ("streaming-player-process-chooser-done");

    // Still open, the typed name went nowhere (the keys neither, so the modal chooser
    // would keep the save from happening).
    ASSERT_TRUE (closed) << "the chooser stayed open after the name and two Returns were typed"
                         << "\nwindows: " << kvtest::windowTool ({ "title", "*", pid }).output
                         << "\nlog: " << kvtest::logOfProcess (logFile(), *app);

    ASSERT_TRUE (save (*app));
    EXPECT_EQ (savedTracks().joinIntoString ("|"), first.getFullPathName() + ":0")
        << "log: " << kvtest::logOfProcess (logFile(), *app);
    quit (*app);
}
