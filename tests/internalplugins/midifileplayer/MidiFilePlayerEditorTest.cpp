// The MIDI File Player's editor on the (Xvfb) desktop: files dropped into slots, songs
// chosen and played from it, how it follows the block, its refusals, and screenshots
// of it empty and with songs and tracks.
#include "MidiFilePlayerFixture.h"
#include "MessagePump.h"
#include "Screenshot.h"
#include "WidgetLookDoubles.h"
#include "internalplugins/midifileplayer/MidiFilePlayerEditor.h"

#include <gtest/gtest.h>

using P = MidiFilePlayerAudioProcessor;

namespace
{
    /** The block with its editor open in a window on the desktop, drawn with the
        system's own look-and-feel as in the application. */
    struct EditorRig
    {
        // The default look is swapped before the editor is created, so the editor is built and
        // drawn with it from the start. The window takes its size from the editor, so the editor
        // has to exist first. The closing settle() lets the updates caused by opening run before a
        // test reads any text.
        EditorRig()
        {
            juce::LookAndFeel::setDefaultLookAndFeel (&kvtest::catalogueLookAndFeel());
            // createEditorIfNeeded() hands over a raw pointer that the caller must delete, so the
            // unique_ptr takes ownership at once.
            editor.reset (dynamic_cast<MidiFilePlayerEditor*> (bench.player.createEditorIfNeeded()));
            window.setSize (editor->getWidth(), editor->getHeight());
            window.addAndMakeVisible (*editor);
            window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
            window.setVisible (true);
            // Message boxes are collected as "title: message" strings, so a test can compare them
            // and no dialog waits for a click. The lambda captures this, so the rig must stay
            // where it was constructed.
            ui().onMessageBox = [this] (const juce::String& title, const juce::String& message) { boxes.add (title + ": " + message); };
            settle();
        }

        // removeAllChildren() only detaches the editor, it doesn't delete it. The unique_ptr does
        // that afterwards, while the player in bench is still alive. The default look is restored
        // last, once the editor drawn with it is gone.
        ~EditorRig()
        {
            window.removeAllChildren();
            window.removeFromDesktop();
            editor.reset();
            juce::LookAndFeel::setDefaultLookAndFeel (&previousLook);
        }

        /** Delivers what the block left for the message thread. */
        void settle()
        {
            // The pump runs the message loop for what is already queued; the explicit call then
            // delivers the block's pending updates right here, so a test needn't wait for them to
            // arrive by themselves.
            kvtest::pump (30);
            bench.player.deliverPendingUpdates();
        }

        MidiFilePlayerEditorComponent& ui()   { return editor->getComponent(); }

        // This initialiser runs before the constructor body, so it captures the default look that
        // was set before the rig replaces it.
        juce::LookAndFeel& previousLook = juce::LookAndFeel::getDefaultLookAndFeel();
        // Declared before editor, so it is destroyed after it: an editor must not outlive its
        // processor.
        kvtest::PlayerBench bench;
        std::unique_ptr<MidiFilePlayerEditor> editor;
        juce::Component window;
        juce::StringArray boxes;
    };

    void press (juce::Button& b)
    {
        // triggerClick() only posts the click as a message. Without the pump, the button's handler
        // would not have run when this function returns.
        b.triggerClick();
        kvtest::pump (30);
    }
}

TEST (MidiFilePlayerEditor, DroppedFilesFillSlotsAndTheEditorPlaysTheChosenSong)
{
    EditorRig e;
    EXPECT_EQ (e.editor->getWidth(), 800);
    EXPECT_EQ (e.editor->getHeight(), 640);
    EXPECT_EQ (e.ui().lblFilename.getText(), "No file loaded");
    EXPECT_FALSE (e.ui().btnPlay.isEnabled());
    EXPECT_TRUE (kvtest::saveScreenshot (*e.editor, "midifileplayer-empty").existsAsFile());

    const auto intro = e.bench.folder / "Intro.mid", verse = e.bench.folder / "Verse Two.mid", bad = e.bench.folder / "broken.mid";
    ASSERT_TRUE (kvtest::writeSmf (intro, 480, kvtest::oneBar()));
    // Three tracks for the three channel texts checked below: the first uses one channel, the
    // second has notes on channels 2 and 3, the third holds nothing but a name. The resolution of
    // 96 differs from the other file's 480, so the display shows which song is current.
    ASSERT_TRUE (kvtest::writeSmf (verse, 96, { { { 0, juce::MidiMessage::textMetaEvent (3, "Piano") }, { 0, kvtest::on (1, 67) }, { 90, kvtest::off (1, 67) } },
                                                { { 0, juce::MidiMessage::textMetaEvent (3, "Bass") }, { 0, kvtest::on (2, 40) }, { 0, kvtest::on (3, 41) }, { 90, kvtest::off (2, 40) } },
                                                { { 0, juce::MidiMessage::textMetaEvent (3, "Tempo map") } } }));
    ASSERT_TRUE (bad.replaceWithText ("not a MIDI file"));

    // The extension check is case-sensitive, and a name without an extension is accepted. The last
    // case has a dot in its folder, which must not count as the start of an extension.
    struct Drop { const char* name; bool interested; };
    for (const Drop d : { Drop { "a.mid", true }, Drop { "a.midi", true }, Drop { "A.MID", false }, Drop { "a.wav", false },
                          Drop { "noextension", true }, Drop { "folder.d/noextension", true } })
        EXPECT_EQ (e.ui().isInterestedInFileDrag ({ d.name }), d.interested) << d.name;

    // The broken file sits between two good ones, to show that a failure neither ends the loop
    // over the files nor disturbs the songs around it.
    e.ui().filesDropped ({ intro.getFullPathName(), bad.getFullPathName(), verse.getFullPathName() }, 10, 10);
    e.settle();

    ASSERT_EQ (e.boxes.size(), 1);
    EXPECT_TRUE (e.boxes[0].startsWith ("Warning: The file " + bad.getFullPathName() + " could not be loaded")) << e.boxes[0];
    EXPECT_TRUE (e.bench.player.getSlot (0)->isLoaded());
    EXPECT_FALSE (e.bench.player.getSlot (2)->isLoaded());

    // The broken file took slot 1 and left it empty, so the verse went there; the last
    // load counts: the verse is chosen.
    EXPECT_EQ (e.bench.player.getSelectedSongIndex(), 1);
    EXPECT_EQ (e.ui().songList->getRow (0)->getShownName(), "Intro");
    EXPECT_EQ (e.ui().songList->getRow (1)->getShownName(), "Verse Two");
    EXPECT_EQ (e.ui().songList->getSelectedRow(), 1);
    EXPECT_EQ (e.ui().laMessages.getText(), "3");
    EXPECT_EQ (e.ui().labelMidiFileResolution.getText(), "96");
    ASSERT_EQ (e.ui().trackList->getNumRows(), 3);
    EXPECT_EQ (e.ui().trackList->getRow (1)->tglTrackName.getButtonText(), "Bass");
    EXPECT_EQ (e.ui().trackList->getRow (1)->lblChannelNumber.getText(), "Multiple");
    EXPECT_EQ (e.ui().trackList->getRow (0)->lblChannelNumber.getText(), "Channel 1");
    EXPECT_EQ (e.ui().trackList->getRow (2)->lblChannelNumber.getText(), "No channel events");

    // Map the bass to channel 9 from its row; the field shows once the block answers.
    e.ui().trackList->getRow (1)->cbMap.setToggleState (true, juce::sendNotificationSync);
    // Read before settle() on purpose: the tick box changes the block's parameter, and the row
    // only changes when the block's update comes back.
    EXPECT_FALSE (e.ui().trackList->getRow (1)->fMidiChannelComponent2.isVisible());
    e.settle();
    EXPECT_TRUE (e.ui().trackList->getRow (1)->fMidiChannelComponent2.isVisible());
    e.ui().trackList->getRow (1)->fMidiChannelComponent2.onValueEntered ("9", 9.0);
    // Each track has four parameters, so the second track's begin 4 after firstTrackParameter.
    EXPECT_EQ (e.bench.player.getParameterText (P::firstTrackParameter + 4 + P::mapChannelNumber), "9");
    e.settle();
    EXPECT_EQ (e.ui().trackList->getRow (1)->fMidiChannelComponent2.getText(), "9");
    EXPECT_TRUE (kvtest::saveScreenshot (*e.editor, "midifileplayer-songs-and-tracks").existsAsFile());

    // A click on the first row chooses it, the play button plays it.
    auto& row = *e.ui().songList->getRow (0);
    const auto centre = row.getLocalBounds().getCentre().toFloat();
    // The event is built by hand and passed straight to the row, so the choice doesn't depend on
    // the real pointer or on window focus.
    row.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, {}, juce::MouseInputSource::defaultPressure,
                                     0.0f, 0.0f, 0.0f, 0.0f, &row, &row, juce::Time::getCurrentTime(), centre, juce::Time::getCurrentTime(), 1, false));
    e.settle();
    EXPECT_EQ (e.bench.player.getSelectedSongIndex(), 0);
    EXPECT_EQ (e.ui().lblFilename.getText(), intro.getFullPathName());
    EXPECT_TRUE (e.ui().btnPlay.isEnabled());

    press (e.ui().btnPlay);
    // The click only sets the parameter. The note is heard when the next block is rendered, which
    // is why block() comes before the toggle state is checked.
    EXPECT_EQ (e.bench.player.getParameter (P::playParameter), 1.0f);
    EXPECT_EQ (e.bench.block(), "on60/1");
    e.settle();
    EXPECT_TRUE (e.ui().btnPlay.getToggleState());
    EXPECT_TRUE (kvtest::saveScreenshot (*e.editor, "midifileplayer-playing").existsAsFile());

    // While it plays, the editor refuses to add or remove songs.
    e.ui().filesDropped ({ intro.getFullPathName() }, 10, 10);
    press (e.ui().btnRemoveSelectedFile);
    // One box from the broken file earlier plus one for each of the two refusals.
    ASSERT_EQ (e.boxes.size(), 3);
    EXPECT_EQ (e.boxes[1], "MIDI File Player: Please stop playback before adding or removing songs.");
    EXPECT_EQ (e.boxes[2], "MIDI File Player: Please stop playback before removing a song.");
    // Slots 0 and 1 hold songs, so a drop that got through would show up in slot 2.
    EXPECT_FALSE (e.bench.player.getSlot (2)->isLoaded());
}

TEST (MidiFilePlayerEditor, FollowsChangesMadeElsewhereAndRefusesALoopWithoutAnEnd)
{
    EditorRig e;
    ASSERT_EQ (e.bench.load (kvtest::oneBar()), 0);
    e.settle();

    // Loop on without a STOP position: refused, the button ends up off.
    press (e.ui().btnLoop);
    ASSERT_EQ (e.boxes.size(), 1);
    EXPECT_EQ (e.boxes[0], "Loop length not defined: Please specify and enable the STOP position");
    EXPECT_FALSE (e.ui().btnLoop.getToggleState());
    EXPECT_EQ (e.bench.player.getParameter (P::loopParameter), 0.0f);

    // A widget or script turns Loop and GM names on: the editor follows.
    e.bench.player.setParameter (P::loopParameter, 1.0f);
    e.bench.player.setParameter (P::quantizationParameter, 1.0f);
    // Modes are stored as mode / 4, so 0.75 is mode 3, the manual tempo, and the BPM field becomes
    // editable.
    e.bench.player.setParameter (P::midiTempoParameter, 0.75f);
    e.settle();
    EXPECT_TRUE (e.ui().btnLoop.getToggleState());
    EXPECT_EQ (e.ui().optionsQuantize.getText(), "1");
    EXPECT_EQ (e.ui().optionTempoSync.getText(), "Manual BPM");
    EXPECT_TRUE (e.ui().midifileBPM.isEnabled());

    // Removing the song empties the lists and the displays.
    e.bench.player.setParameter (P::playParameter, 0.0f);
    press (e.ui().btnRemoveSelectedFile);
    EXPECT_FALSE (e.bench.player.getSlot (0)->isLoaded());
    EXPECT_EQ (e.ui().lblFilename.getText(), "No file loaded");
    EXPECT_EQ (e.ui().labelTotalLength.getText(), "0:0");
    EXPECT_EQ (e.ui().trackList->getNumRows(), 0);
    EXPECT_FALSE (e.ui().btnPlay.isEnabled());
}

TEST (MidiFilePlayerEditor, PositionsParseAsBarAndBeatWithinTheSong)
{
    EditorRig e;
    int bar = 0, beat = 0;
    EXPECT_FALSE (e.ui().parseBarBeat ("1:1", bar, beat)) << "no current song";

    // Eight bars of 3/4.
    std::vector<kvtest::SmfEvent> events { { 0, juce::MidiMessage::timeSignatureMetaEvent (3, 4) }, { 0, kvtest::on (1, 60) }, { 8 * 1440 - 1, kvtest::off (1, 60) } };
    // At 480 ticks a quarter, a 3/4 bar has 3 * 480 = 1440 ticks. The last event, at 8 * 1440 - 1
    // = 11519, is on the final tick of bar 8.
    ASSERT_EQ (e.bench.load ({ events }), 0);
    ASSERT_EQ (e.bench.player.getCurrentSong()->manager.lastBar, 8);

    struct Case { const char* text; bool ok; int bar, beat; };
    // A bar alone means its first beat, and a dot or spaces are accepted. A beat past the bar's
    // end is lowered to its last one, so 3:9 gives 3:3, yet 2:128 is refused outright. Bar 9, just
    // after the last bar, is valid as the song's end but only at beat 1, so 9:3 gives 9:1; bar 10
    // is refused.
    const Case cases[] =
    {
        { "3", true, 3, 1 }, { "3:2", true, 3, 2 }, { " 3 . 2 ", true, 3, 2 }, { "3:9", true, 3, 3 },
        { "9:3", true, 9, 1 }, { "10", false, 0, 0 }, { "0:1", false, 0, 0 }, { "2:0", false, 0, 0 },
        { "2:128", false, 0, 0 }, { "2:", false, 0, 0 }, { "a:1", false, 0, 0 }, { "", false, 0, 0 }, { "1:2:3", false, 0, 0 },
    };

    for (const auto& c : cases)
    {
        const bool ok = e.ui().parseBarBeat (c.text, bar, beat);
        EXPECT_EQ (ok, c.ok) << c.text;

        // bar and beat are compared only after a success; the test expects nothing of them when
        // parsing fails.
        if (c.ok)
        {
            EXPECT_EQ (bar, c.bar) << c.text;
            EXPECT_EQ (beat, c.beat) << c.text;
        }
    }

    // An end before the start is refused and the field snaps back.
    e.ui().lblStopBar.setText ("4:1", juce::dontSendNotification);
    // The stop field got its text without a notification, so 5:1 is refused against the 4:1 it
    // displays. The start is sent synchronously, so the field has already snapped back on the next
    // line.
    e.ui().lblStartBar.setText ("5:1", juce::sendNotificationSync);
    EXPECT_EQ (e.ui().lblStartBar.getText(), "1:1");
    e.ui().lblStartBar.setText ("2:3", juce::sendNotificationSync);
    // 2:3 lies before the stop at 4:1 and reaches the song at once, with no settle() needed. The
    // beat is stored as typed, counted from 1.
    EXPECT_EQ (e.bench.player.getCurrentSong()->manager.startBeat, 3);
}
