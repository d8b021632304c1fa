// Marker actions set up in the running application's action tool on a private JACK
// server, by mouse and keys as a performer would, and carried out when the marker
// fires: a rackspace and a variation chosen from the tool's lists switched to while
// the track plays; a note-on entered as its kind, note and velocity leaving through a
// MIDI Out block to jackd2's jack_midi_dump; a new OSC action sent to its defaults (the
// program's own address and listening port, whose answer reaches the test's oscdump)
// and one without a valid address refused with its warning and never sent; a marker
// naming a rackspace that was renamed shown as missing and logged when it fires; and a
// marker edit that makes closing the gig ask to save, the saved gig holding the edit.

#include "StreamingPlayerShow.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

namespace
{
using namespace kvtest;

struct StreamingPlayerActionsProcess : public StreamingPlayerShow
{
    StreamingPlayerActionsProcess() : StreamingPlayerShow ("Action Show") {}

    /** Starts the program on the show, opens the player's editor and loads the first
        track (the show's player holds it already, or it is dropped on the list). */
    juce::Rectangle<int> startAndOpen (std::unique_ptr<KorvaneProcess>& app, bool dropTracks, const juce::StringArray& args = { "-nosave" })
    {
        app = start (args);
        if (app == nullptr)
            return {};
        if (! openEditor (*app))
        {
            ADD_FAILURE() << "the player's editor did not open\n" << logOfProcess (logFile(), *app);
            return {};
        }
        if (dropTracks)
            return dropAndLoad (*app);
        return windowGeometry (editorTitle, *app);
    }

    /** Adds a trigger marker with "M" where a click puts the cursor (x / 250 seconds). */
    void addMarkerAt (const KorvaneProcess& app, juce::Rectangle<int> editor, int x)
    {
        const int before = playerCount (StreamingAudioFilePlayerProcessor::numberOfMarkersParameter);
        ASSERT_TRUE (placeCursor (editor, x)) << "the cursor never reached " << x;
        ASSERT_TRUE (addMarkerWithKey (app, "m", before + 1)) << "no marker was added";
        ASSERT_TRUE (placeCursor (editor, 900));   // the cursor off the flag
    }

    /** How many strongly red pixels a part of a window shows now (the tool's red line
        of a missing name), read off the screen. */
    static int redPixels (juce::Rectangle<int> screenArea, const juce::String& pictureName)
    {
        const auto file = rootGrab (pictureName);
        auto picture = juce::ImageFileFormat::loadFrom (file);
        int red = 0;
        for (int y = screenArea.getY(); y < screenArea.getBottom(); ++y)
            for (int x = screenArea.getX(); x < screenArea.getRight(); ++x)
                if (picture.isValid() && picture.getBounds().contains (x, y))
                {
                    const auto c = picture.getPixelAt (x, y);
                    red += (c.getRed() > 180 && c.getGreen() < 80 && c.getBlue() < 80) ? 1 : 0;
                }
        return red;
    }

    /** What the program answered to its remote client (the test's oscdump) meanwhile. */
    juce::String heard (int ms)
    {
        return client.nextMessages (ms, ms).joinIntoString ("\n");
    }
};

/** The messages of jack_midi_dump -a's lines ("   512: 90 3c 64 note on ..."), each as
    lower-case hex bytes without blanks ("903c64"). */
juce::StringArray dumpedMessages (const juce::String& output)
{
    juce::StringArray messages;

    for (auto line : juce::StringArray::fromLines (output))
    {
        if (! line.containsChar (':'))
            continue;

        juce::String bytes;
        for (auto token : juce::StringArray::fromTokens (line.fromFirstOccurrenceOf (":", false, false), " ", ""))
        {
            if (token.isEmpty())
                continue;
            if (token.length() != 2 || ! token.containsOnly ("0123456789abcdef"))
                break;
            bytes << token;
        }

        if (bytes.isNotEmpty())
            messages.add (bytes);
    }

    return messages;
}
} // namespace

TEST_F (StreamingPlayerActionsProcess, ARackspaceAndAVariationChosenFromTheListsAreSwitchedToWhileTheTrackPlays)
{
    writeShow ([] (GigFileBuilder& builder, RackSpace&, StreamingAudioFilePlayerProcessor&)
    {
        auto* outro = builder.addRackspace ("Outro");
        ASSERT_NE (outro, nullptr);
        outro->variations().renameVariation (0, "Quiet");
        outro->variations().addVariation ("Loud");
    });
    ASSERT_FALSE (HasFailure());
    std::unique_ptr<KorvaneProcess> app;
    const auto editor = startAndOpen (app, true);
    ASSERT_FALSE (editor.isEmpty());

    // A trigger one second in; its tool: "Switch to Rackspace", the thirteenth kind.
    ASSERT_NO_FATAL_FAILURE (addMarkerAt (*app, editor, 250));
    const auto tool = openTool (*app, flagAt (editor, 1.0));
    ASSERT_FALSE (tool.isEmpty()) << windowTool ({ "title", "*", juce::String (app->getPid()) }).output;
    insertKind (tool, 13);

    // The lists hold the gig's rackspaces ("Tracks", "Outro") and then the variations
    // of the one chosen ("Quiet", "Loud").
    pickFromList (tool.getPosition() + inRow (92, 38, 200, 24), 2);
    pickFromList (tool.getPosition() + inRow (376, 38, 200, 24), 2);
    rootScreenshot ("streaming-player-actions-process-rackspace-chosen");
    ASSERT_TRUE (saveTool (*app, tool));

    // Played from the start: a second in, the program switches and tells its remote client.
    client.next (300);
    playFromTheStart (*app, editor);
    juce::String all;
    waitUntil ([&] { all << heard (500) << "\n"; return all.contains ("/RackspaceName s \"Outro : Loud\""); });
    EXPECT_TRUE (all.contains ("/RackspaceName s \"Outro : Loud\"")) << all << "\nlog:\n" << logOfProcess (logFile(), *app);
    EXPECT_FALSE (logOfProcess (logFile(), *app).contains ("Marker action")) << logOfProcess (logFile(), *app);
    quit (*app);
}

TEST_F (StreamingPlayerActionsProcess, ANoteOnEnteredAsItsKindAndValuesLeavesThroughAMidiOutBlock)
{
    writeShow ([] (GigFileBuilder&, RackSpace& tracks, StreamingAudioFilePlayerProcessor&)
    {
        auto description = internalDescription ("MIDI Out");
        description.name = "MIDI Out (JACK MIDI Out 1)";
        description.descriptiveName = "JACK MIDI Out 1";
        const auto out = (juce::uint32) tracks.addPlugin (description);
        ASSERT_GT (out, 0u);
        ASSERT_TRUE (tracks.blockNames().setNodeHandleName (out, "toDump"));
    });
    ASSERT_FALSE (HasFailure());
    std::unique_ptr<KorvaneProcess> app;
    const auto editor = startAndOpen (app, true);
    ASSERT_FALSE (editor.isEmpty());

    // jackd2's jack_midi_dump listens at the program's JACK MIDI output.
    const auto dumped = folder.get().getChildFile ("dump.txt");
    juce::ChildProcess dump;
    ASSERT_TRUE (dump.start (juce::StringArray { "sh", "-c", "exec stdbuf -oL jack_midi_dump -a actiondump > '" + dumped.getFullPathName() + "'" }));
    ASSERT_TRUE (waitUntil ([] { return ProcessLauncher::run ({ "jack_connect", "KorvaneMIDI:out_1", "actiondump:input" }, 5000).exitCode == 0; }))
        << "the application's JACK MIDI output or the dump never appeared";

    // "Send MIDI Message", the sixth kind: the target "toDump" (the last of the targets;
    // the list starts on its second), "Note On" (the first kind), note 60, velocity 100,
    // channel 1 as it stands.
    ASSERT_NO_FATAL_FAILURE (addMarkerAt (*app, editor, 250));
    const auto flag = flagAt (editor, 1.0);
    const auto tool = openTool (*app, flag);
    ASSERT_FALSE (tool.isEmpty());
    insertKind (tool, 6);
    pickFromList (tool.getPosition() + inRow (8, 44, 170, 24), 2, "Up");
    pickFromList (tool.getPosition() + inRow (184, 44, 150, 24), 1);
    ASSERT_TRUE (typeIntoField (*app, tool, inRow (340, 44, 60, 24), "60"));
    ASSERT_TRUE (typeIntoField (*app, tool, inRow (404, 44, 60, 24), "100"));
    rootScreenshot ("streaming-player-actions-process-note-on");
    ASSERT_TRUE (saveTool (*app, tool));
    EXPECT_FALSE (logOfProcess (logFile(), *app).contains ("Missing values")) << logOfProcess (logFile(), *app);

    // The marker's actions run (Shift+double-click; the question before is answered by
    // the run's automatic answer), until the note is heard: the dummy server now and then
    // skips a busy client's period, and what was sent in it never reaches the dump.
    bool arrived = false;
    for (int attempt = 0; attempt < 4 && ! arrived; ++attempt)
    {
        doubleClickAt (flag, true);
        arrived = holdsWithin ([&] { return dumpedMessages (dumped.loadFileAsString()).contains ("903c64"); }, 4000);
    }
    EXPECT_TRUE (arrived) << dumped.loadFileAsString() << "\nlog:\n" << logOfProcess (logFile(), *app);
    EXPECT_FALSE (logOfProcess (logFile(), *app).contains ("Marker action \"Send MIDI Message\"")) << logOfProcess (logFile(), *app);
    quit (*app);
    dump.kill();
}

TEST_F (StreamingPlayerActionsProcess, ANewOscActionGoesToItsDefaultsAndOneWithoutAValidAddressIsRefused)
{
    writeShow();
    ASSERT_FALSE (HasFailure());
    std::unique_ptr<KorvaneProcess> app;
    const auto editor = startAndOpen (app, true);
    ASSERT_FALSE (editor.isEmpty());

    // Two "Send OSC Message" rows (the seventh kind, then its duplicate). The first keeps the address and
    // port it starts with (the program's own: 127.0.0.1 and its listening port) and asks
    // the program for its tempo, which it answers to its remote client. The second goes
    // to the test's oscdump, but its text has no valid address.
    ASSERT_NO_FATAL_FAILURE (addMarkerAt (*app, editor, 250));
    const auto flag = flagAt (editor, 1.0);
    const auto tool = openTool (*app, flag);
    ASSERT_FALSE (tool.isEmpty());
    insertKind (tool, 7);
    // A message field takes the keyboard with the click; typed once the tool's window
    // holds it (the list's menu, then the keypad, had it). The X server hands keys and
    // clicks over in the order they were made, so the duplicate button's click comes
    // after the typed text.
    const auto pid = juce::String (app->getPid());
    const auto toolHoldsTheKeyboard = [&] { return waitUntil ([&] { return windowTool ({ "focused", toolTitle, pid }).exitCode == 0; }); };
    clickAt (tool.getPosition() + inRow (148, 38, 460, 24));
    ASSERT_TRUE (toolHoldsTheKeyboard());
    typeText ("/GetCurrentBPM");
    clickAt (tool.getPosition() + juce::Point<int> (42, 130 + 50));    // the row's duplicate button
    ASSERT_TRUE (typeIntoField (*app, tool, inRow (332, 76, 70, 24, 1), juce::String (client.getPort())));
    clickAt (tool.getPosition() + inRow (148, 38, 460, 24, 1));
    ASSERT_TRUE (toolHoldsTheKeyboard());
    typeText ("Widget/SetValue 0.5");
    rootScreenshot ("streaming-player-actions-process-osc");
    ASSERT_TRUE (saveTool (*app, tool));

    // Saving warns about the second row and keeps it.
    EXPECT_TRUE (waitForFileText (logFile(), "Dialog: Action 2 : Invalid OSC address: This action won't work until a valid OSC address is specified"))
        << logOfProcess (logFile(), *app);
    EXPECT_FALSE (logOfProcess (logFile(), *app).contains ("Dialog: Action 1 :"));

    // Run: the first reaches the program at its defaults, whose answer reaches the
    // oscdump; the second is never sent.
    // Shift+double-click runs them after a question (answered by the run's automatic
    // answer), which the log shows: the actions ran once it is there, and the answer is
    // then waited for.
    client.next (300);
    const juce::String runQuestion ("Are you sure you want to trigger actions manually?");
    doubleClickAt (flag, true);
    EXPECT_TRUE (waitForFileText (logFile(), runQuestion)) << "the double click did not run the marker's actions";
    juce::String all;
    waitUntil ([&] { all << heard (500) << "\n"; return all.contains ("/CurrentBPM"); });
    EXPECT_TRUE (all.contains ("/CurrentBPM f 120")) << all << "\nlog:\n" << logOfProcess (logFile(), *app);
    EXPECT_FALSE (all.contains ("/InvalidMessage")) << all;
    EXPECT_FALSE (all.contains ("Widget")) << all;

    ASSERT_TRUE (save (*app));
    const auto state = savedPlayerText();
    EXPECT_EQ (occurrences (state, "ActionName=\"Send OSC Message\""), 2) << state;
    quit (*app);
}

TEST_F (StreamingPlayerActionsProcess, AMarkerNamingARenamedRackspaceShowsItMissingAndLogsItWhenItFires)
{
    // The marker was set up for "Outro", which has since been renamed "Finale".
    writeShow ([this] (GigFileBuilder& builder, RackSpace&, StreamingAudioFilePlayerProcessor& player)
    {
        ASSERT_NE (builder.addRackspace ("Finale"), nullptr);
        ASSERT_TRUE (player.getTrackList().addTrack (first.getFullPathName()));
        auto* marker = player.getTrackList().getCurrentTrack()->addMarker (1.0f, Marker::cueMarker, 0xffa8a8a8, "Outro");
        ASSERT_NE (marker, nullptr);
        marker->actions.addAction ("Switch to Rackspace", { { "r", "Outro" }, { "v", "" }, { "actionEnabled", "1" } });
    });
    ASSERT_FALSE (HasFailure());
    std::unique_ptr<KorvaneProcess> app;
    const auto editor = startAndOpen (app, false);
    ASSERT_FALSE (editor.isEmpty());

    // The tool's row says in red that the rackspace is missing; nothing was edited, so
    // Cancel closes without a question.
    const auto tool = openTool (*app, flagAt (editor, 1.0));
    ASSERT_FALSE (tool.isEmpty()) << windowTool ({ "title", "*", juce::String (app->getPid()) }).output;
    const juce::Rectangle<int> errorLine (tool.getX() + 64 + 268, tool.getY() + 131 + 2, 344, 22);
    const juce::Rectangle<int> titleLine (tool.getX() + 64 + 8, tool.getY() + 131 + 2, 200, 22);
    EXPECT_GT (redPixels (errorLine, "streaming-player-actions-process-missing-rackspace"), 40);
    EXPECT_EQ (redPixels (titleLine, "streaming-player-actions-process-missing-rackspace"), 0);
    ASSERT_TRUE (cancelTool (*app, tool));
    EXPECT_FALSE (logOfProcess (logFile(), *app).contains ("All changes will be lost"));

    // Played: when the marker fires, the log names the action and the rackspace.
    playFromTheStart (*app, editor);
    EXPECT_TRUE (waitForFileText (logFile(), "Marker action \"Switch to Rackspace\": no rackspace \"Outro\" in the gig"))
        << logOfProcess (logFile(), *app);
    quit (*app);
}

TEST_F (StreamingPlayerActionsProcess, AMarkerEditMakesClosingTheGigAskToSaveAndTheSavedGigHoldsIt)
{
    writeShow ([this] (GigFileBuilder&, RackSpace&, StreamingAudioFilePlayerProcessor& player)
    {
        ASSERT_TRUE (player.getTrackList().addTrack (first.getFullPathName()));
    });
    ASSERT_FALSE (HasFailure());
    const juce::StringArray unedited { first.getFullPathName() + ":0" };
    ASSERT_EQ (savedTracks(), unedited);
    const juce::String question ("Dialog: Closing...: Save changes to \"" + title + "\"?");

    // Opened and looked at, the track played a moment: no edit, no question.
    {
        std::unique_ptr<KorvaneProcess> app;
        const auto editor = startAndOpen (app, false, {});
        ASSERT_FALSE (editor.isEmpty());
        playFromTheStart (*app, editor);
        juce::Thread::sleep (500);    // a pacing pause: the track plays a moment
        quit (*app);
        EXPECT_FALSE (log().contains (question)) << log();
    }

    // A trigger marker added with "M": closing the gig asks whether to save it (the
    // automatic answer is Yes), and the gig on disk holds the marker.
    std::unique_ptr<KorvaneProcess> app;
    const auto editor = startAndOpen (app, false, {});
    ASSERT_FALSE (editor.isEmpty());
    ASSERT_NO_FATAL_FAILURE (addMarkerAt (*app, editor, 500));
    quit (*app);
    EXPECT_TRUE (log().contains (question)) << log();
    EXPECT_EQ (savedTracks(), juce::StringArray ({ first.getFullPathName() + ":1" }));
}
