// The Streaming Audio File Player's editor on the (Xvfb) desktop, driven by clicks and
// keys as a performer would: files dropped on the track list, markers and a loop added at
// the cursor, the transport's buttons, the marker list, and what the saved state keeps.

#include "../StreamingPlayerFixture.h"
#include "Screenshot.h"
#include "base/DialogService.h"
#include "internalplugins/streamingplayer/editor/ComponentCursor.h"
#include "internalplugins/streamingplayer/editor/ComponentMarker.h"
#include "internalplugins/streamingplayer/editor/ComponentMarkerInList.h"
#include "internalplugins/streamingplayer/editor/ComponentTrack.h"
#include "internalplugins/streamingplayer/editor/StreamingAudioFilePlayerProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
    using P = StreamingAudioFilePlayerProcessor;

    // Builds an event whose target and originator are both the given component, so positions are
    // in its own coordinates. The press point and the drag flag are passed separately because
    // handlers judge a click or a drag from them, not from earlier calls. Both times are the same
    // instant, so no event carries a hold time.
    juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position, juce::Point<float> down, bool dragged,
                              juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, juce::MouseInputSource::defaultPressure,
                 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down, now, clicks, dragged };
    }

    /** A press and release at a point of a component (its centre by default). */
    void clickAt (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // The handlers are called directly, with no hit test by the desktop: the given component
        // gets the event even if a child or another window lies over that point. Their effects are
        // complete when this returns, apart from work they hand on to later messages.
        c.mouseDown (mouseAt (c, at, at, false, mods));
        c.mouseUp (mouseAt (c, at, at, false, mods));
    }

    // Presses a button through its real mouse handlers, so its enabled and visible state count: a
    // disabled button does not react. The click callback runs before this returns, which is why
    // many checks follow a click directly.
    void click (juce::Button& b)
    {
        const auto centre = b.getLocalBounds().getCentre().toFloat();
        // Button declares its mouse handlers protected while Component has them public, so the
        // calls go through a base reference and still reach the button's overrides.
        juce::Component& c = b;    // as the desktop delivers them
        c.mouseDown (mouseAt (b, centre, centre, false));
        c.mouseUp (mouseAt (b, centre, centre, false));
    }

    /** Keys typed into the window, as the keyboard would deliver them. */
    void type (juce::Component& focused, juce::juce_wchar character)
    {
        // The window's peer hands a key to the component that has the focus, then to its parents.
        // Without the focus here the key could go to whatever had it before, such as a text
        // editor.
        focused.grabKeyboardFocus();
        // A fatal assertion in a helper leaves the helper, not the calling test. A missing peer is
        // reported here, and the test goes on to its own checks without the key.
        ASSERT_NE (focused.getPeer(), nullptr);
        focused.getPeer()->handleKeyPress (juce::KeyPress (character, {}, character));
    }

    /** A player with a cache folder and the editor in a window on the desktop. */
    struct EditorRig
    {
        // The editor is put into the window and sized before the window goes on the desktop, so it
        // is first shown at its final size. The desktop step is needed as well: without a peer the
        // window can take neither focus nor keys.
        explicit EditorRig (int width = 1000, int height = 508)
        {
            // createEditorIfNeeded hands over a raw pointer that the caller must delete, so the
            // unique_ptr takes it at once.
            editor.reset (dynamic_cast<StreamingAudioFilePlayerProcessorEditor*> (rig.player.createEditorIfNeeded()));
            window.addAndMakeVisible (*editor);
            resize (width, height);
            window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
            window.setVisible (true);
            kvtest::pump (30);
        }

        // The editor is taken out of the window first, so the window keeps no pointer to a deleted
        // child. It must also be gone before the player is destroyed, since a JUCE processor may
        // not be deleted while its editor exists.
        ~EditorRig()
        {
            window.removeAllChildren();
            window.removeFromDesktop();
            editor.reset();
        }

        void resize (int width, int height)
        {
            // The window copies the size the editor really has after the call, not the requested
            // one, so the two agree even if the editor settles on another size.
            editor->setSize (width, height);
            window.setSize (editor->getWidth(), editor->getHeight());
        }

        juce::File writeWav (const juce::String& name, double seconds)
        {
            auto file = folder.get().getChildFile (name);
            // Stereo at 48 kHz. The length is turned into a whole number of samples per channel:
            // 3.0 seconds gives 144000, and a fraction of a sample is cut off.
            kvtest::writeWavFile (file, 48000.0, 2, (int) (seconds * 48000.0), kvtest::sine (0.5f, 220.0, 48000.0));
            return file;
        }

        /** Drops files on the track list as the desktop would. */
        bool drop (const juce::StringArray& paths)
        {
            auto& list = editor->trackListView;

            // The list is asked first, as the desktop does during a drag. If it refuses,
            // filesDropped is not called and the false result tells the test that nothing was
            // delivered.
            if (! list.isInterestedInFileDrag (paths))
                return false;

            list.filesDropped (paths, list.getWidth() / 2, list.getHeight() / 2);
            kvtest::pump (30);
            return true;
        }

        /** Double-clicks a row of the track list. */
        void doubleClickTrackRow (int row)
        {
            auto& box = editor->trackListView.listBox;
            // A ListBox has components just for the rows in or near its visible part, so a row
            // scrolled far out of sight gives null here.
            auto* rowComponent = box.getComponentForRowNumber (row);
            ASSERT_NE (rowComponent, nullptr);
            const auto at = juce::Point<float> (60.0f, 15.0f);
            rowComponent->mouseDown (mouseAt (*rowComponent, at, at, false));
            rowComponent->mouseUp (mouseAt (*rowComponent, at, at, false));
            // The double click follows a full press and release and carries a click count of 2, so
            // the row sees the single click first, as it would from a real mouse.
            rowComponent->mouseDoubleClick (mouseAt (*rowComponent, at, at, false, juce::ModifierKeys::leftButtonModifier, 2));
            // This waits for any current track, not for the one in this row. If a track is already
            // loaded it ends at once, and a timeout is not reported here, so callers compare
            // current() with the track they expect.
            kvtest::pumpUntil ([this] { return rig.player.getTrackList().getCurrentTrack() != nullptr; }, 2000);
            kvtest::pump (30);
        }

        ComponentWavFormOverlay& overlay()   { return editor->waveform.overlay; }
        Track* current()                     { return rig.player.getTrackList().getCurrentTrack(); }

        // Members are destroyed in reverse order: window, editor, player, then folder. The folder
        // comes first so that it outlives the player, which may still have files in it open.
        kvtest::TempFolder folder;
        kvtest::StreamRig rig;
        std::unique_ptr<StreamingAudioFilePlayerProcessorEditor> editor;
        juce::Component window;
    };

    // A loop is stored as two markers, a loopStart and a loopEnd, so the size of the marker array
    // alone does not tell how many loops a track has.
    int countKind (const Track& track, int kind)
    {
        int n = 0;

        for (auto* m : track.markers)
            n += m->kind == kind ? 1 : 0;

        return n;
    }
}

TEST (StreamingPlayerEditor, OpensWithTheTrackListInFrontAndNothingLoaded)
{
    EditorRig rig;
    auto& e = *rig.editor;
    EXPECT_EQ (e.getWidth(), 1000);
    EXPECT_EQ (e.getHeight(), 508);
    ASSERT_NE (e.getConstrainer(), nullptr);
    EXPECT_EQ (e.getConstrainer()->getMinimumWidth(), 1000);
    EXPECT_EQ (e.getConstrainer()->getMinimumHeight(), 508);
    // The upper limits are three times the lower ones: 3 x 1000 = 3000 and 3 x 508 = 1524.
    EXPECT_EQ (e.getConstrainer()->getMaximumWidth(), 3000);
    EXPECT_EQ (e.getConstrainer()->getMaximumHeight(), 1524);

    EXPECT_EQ (e.tabs.getCurrentTabIndex(), 0);
    EXPECT_EQ (e.tabs.getTabNames(), juce::StringArray ({ "FILE LIST VIEW", "MARKER LIST VIEW" }));
    EXPECT_TRUE (e.trackListHeader.isVisible());
    EXPECT_FALSE (e.markerListHeader.isVisible());
    EXPECT_TRUE (e.trackListView.hintLabel.isVisible());
    EXPECT_FALSE (rig.overlay().getCursor().isVisible());
    EXPECT_FALSE (e.waveform.header.addMarkerButton.isVisible());   // only zoom and follow without a track
    EXPECT_TRUE (e.waveform.header.zoomInButton.isVisible());

    // The narrow layout: tabs 665 wide, the transport the right 330 pixels, the two
    // headers inside the tab bar row.
    EXPECT_EQ (e.tabs.getBounds(), juce::Rectangle<int> (0, 265, 665, 243));
    // The numbers fit together: 665 plus a gap of 5 gives the transport's left edge at 670, and
    // 670 + 330 = 1000 fills the width. Downwards, 265 + 243 = 508 reaches the bottom edge.
    EXPECT_EQ (e.transport.getBounds(), juce::Rectangle<int> (670, 265, 330, 243));
    // Both headers end at the right edge of the tabs, 490 + 175 = 665 and 560 + 105 = 665. They
    // overlap each other, so one has to be hidden while the other shows.
    EXPECT_EQ (e.trackListHeader.getBounds(), juce::Rectangle<int> (490, 265, 175, 30));
    EXPECT_EQ (e.markerListHeader.getBounds(), juce::Rectangle<int> (560, 265, 105, 30));

    // Switching there and back checks both directions; the header must change within the call, as
    // nothing is waited for in between.
    e.tabs.setCurrentTabIndex (1);
    EXPECT_FALSE (e.trackListHeader.isVisible());
    EXPECT_TRUE (e.markerListHeader.isVisible());
    EXPECT_TRUE (e.markerListView.emptyLabel.isVisible());
    e.tabs.setCurrentTabIndex (0);
    EXPECT_TRUE (e.trackListHeader.isVisible());
    EXPECT_FALSE (e.markerListHeader.isVisible());

    // The empty editor as the performer first sees it: the hint in the track list.
    kvtest::pump (50);
    EXPECT_TRUE (kvtest::showsDetail (kvtest::snapshotOf (e), e.trackListView.getBounds()));
    EXPECT_TRUE (kvtest::saveScreenshot (e, "StreamingPlayerEditor_empty").existsAsFile());
}

TEST (StreamingPlayerEditor, ATrackRemovedWhileTheCacheWorkerAddsItsFirstMarkerGetsNothing)
{
    EditorRig rig;
    juce::FlacAudioFormat flacFormat;
    const auto flac = rig.folder.get().getChildFile ("long take.flac");
    // A minute of audio, 2880000 samples per channel, keeps the worker busy long enough for the
    // track to be removed while the cache copy is still being made.
    ASSERT_TRUE (kvtest::writeSoundFile (flacFormat, flac, 48000.0, 2, 48000 * 60, kvtest::sine (0.5f, 220.0, 48000.0)));
    const auto wav = rig.writeWav ("short.wav", 3.0);
    ASSERT_TRUE (rig.drop ({ flac.getFullPathName(), wav.getFullPathName() }));
    rig.doubleClickTrackRow (0);
    auto& list = rig.rig.player.getTrackList();
    ASSERT_EQ (rig.current(), list.getTrack (0));

    // "M" on a FLAC track: the worker builds the cache copy first; the track goes
    // while it does.
    type (rig.overlay(), 'm');
    // This guards the point of the test: if the build had already ended, the removal below would
    // no longer happen in the middle of it.
    ASSERT_TRUE (rig.overlay().isBuildingCache());
    list.removeTrack (0);
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return ! rig.overlay().isBuildingCache(); }));
    kvtest::pump (30);

    ASSERT_EQ (list.getNumTracks(), 1);
    // With the FLAC gone the WAV moves up to index 0. A late result that went by index instead of
    // by track would land on it, which the next check rules out.
    EXPECT_EQ (list.getTrack (0)->path, wav.getFullPathName());
    EXPECT_EQ (list.getTrack (0)->markers.size(), 0) << "the marker went to no other track";

    // The editor goes on working: the remaining track takes a marker.
    rig.doubleClickTrackRow (0);
    // A WAV needs no cache copy first, so its marker is there as soon as the key has been handled
    // and the count is checked without waiting.
    type (rig.overlay(), 'm');
    EXPECT_EQ (list.getTrack (0)->markers.size(), 1);
}

TEST (StreamingPlayerEditor, DroppedFilesBecomeTracksAndADoubleClickLoadsOne)
{
    EditorRig rig;
    int edits = 0;    // each edit marks the gig changed
    // The counter is installed before the first drop, so from here on the expected values are
    // running totals for the whole test, not counts per step.
    rig.rig.player.getTrackList().onEdited = [&] { ++edits; };
    // The names are dropped in reverse alphabetical order so that sorting has something to change,
    // and the upper-case extension checks that it is accepted too.
    const auto a = rig.writeWav ("b-second.wav", 12.0), b = rig.writeWav ("a-first.WAV", 6.0);
    auto text = rig.folder.get().getChildFile ("notes.txt");
    text.replaceWithText ("not audio");

    EXPECT_FALSE (rig.drop ({ a.getFullPathName(), text.getFullPathName() }));   // one foreign file refuses the drop
    EXPECT_EQ (rig.rig.player.getTrackList().getNumTracks(), 0);
    EXPECT_EQ (edits, 0);

    ASSERT_TRUE (rig.drop ({ a.getFullPathName(), b.getFullPathName() }));
    auto& list = rig.rig.player.getTrackList();
    ASSERT_EQ (list.getNumTracks(), 2);
    // Two files dropped together count as one edit, not one per file.
    EXPECT_EQ (edits, 1);
    EXPECT_FALSE (rig.editor->trackListView.hintLabel.isVisible());
    EXPECT_EQ (rig.editor->trackListView.listBox.getModel()->getNumRows(), 2);

    rig.doubleClickTrackRow (0);
    ASSERT_EQ (rig.current(), list.getTrack (0));
    EXPECT_EQ (edits, 1) << "loading a track is playing it, not an edit";
    // The overlay is refreshed by hand so that the cursor's visibility is up to date before it is
    // read.
    rig.overlay().refresh();
    EXPECT_TRUE (rig.overlay().getCursor().isVisible());
    EXPECT_FLOAT_EQ (rig.editor->viewRange.halfWidth, 6.0f);   // a 12 s track is shown whole
    EXPECT_FLOAT_EQ (rig.editor->viewRange.centre, 6.0f);

    // Only the current track's volume is editable; a typed -6 becomes -6.0 dB.
    auto* row0 = dynamic_cast<ComponentTrack*> (rig.editor->trackListView.listBox.getComponentForRowNumber (0));
    auto* row1 = dynamic_cast<ComponentTrack*> (rig.editor->trackListView.listBox.getComponentForRowNumber (1));
    ASSERT_NE (row0, nullptr);
    ASSERT_NE (row1, nullptr);
    EXPECT_TRUE (row0->volumeLabel.isEditableOnSingleClick());
    EXPECT_FALSE (row1->volumeLabel.isEditableOnSingleClick());
    row0->volumeLabel.showEditor();
    ASSERT_NE (row0->volumeLabel.getCurrentTextEditor(), nullptr);
    // The text goes in without a change message. The edit takes effect in the next line, where
    // false tells the label to keep the text instead of discarding it.
    row0->volumeLabel.getCurrentTextEditor()->setText ("-6", false);
    row0->volumeLabel.hideEditor (false);
    // The track stores a linear gain, not decibels: -6 dB is 10^(-6/20), about 0.501.
    EXPECT_NEAR (list.getTrack (0)->volume, std::pow (10.0, -6.0 / 20.0), 1.0e-6);
    EXPECT_EQ (row0->volumeLabel.getText(), "-6.0 dB");
    EXPECT_EQ (edits, 2);

    // Sorting by name: the first click ascending, ignoring case.
    click (rig.editor->trackListHeader.sortButton);
    EXPECT_EQ (list.getTrack (0)->getFileName(), "a-first.WAV");
    EXPECT_EQ (edits, 3);
    // With two tracks a shuffle may well give the same order again, so the edit count is checked
    // and the order is not.
    click (rig.editor->trackListHeader.shuffleButton);
    EXPECT_EQ (edits, 4);

    // Remove all asks first; Cancel keeps the tracks, OK removes them and shows the hint.
    {
        // The number is the index of the button that answers each box while the handler is in
        // scope: 1 is Cancel here and 0 is OK. The handler also records the requests, so the
        // question itself can be checked.
        DialogService::ScopedHandler cancel (1);
        click (rig.editor->trackListHeader.removeAllButton);
        EXPECT_EQ (list.getNumTracks(), 2);
        EXPECT_EQ (edits, 4);
        ASSERT_EQ (cancel.getRequests().size(), 1u);
        EXPECT_EQ (cancel.getRequests()[0].title, "Remove all tracks");
    }
    {
        DialogService::ScopedHandler ok (0);
        click (rig.editor->trackListHeader.removeAllButton);
        EXPECT_EQ (list.getNumTracks(), 0);
        EXPECT_EQ (edits, 5);
    }
    kvtest::pump (30);
    EXPECT_TRUE (rig.editor->trackListView.hintLabel.isVisible());
}

TEST (StreamingPlayerEditor, MarkersAndALoopAreAddedAtTheCursorAndListed)
{
    EditorRig rig;
    ASSERT_TRUE (rig.drop ({ rig.writeWav ("song.wav", 12.0).getFullPathName() }));
    rig.doubleClickTrackRow (0);
    auto* track = rig.current();
    ASSERT_NE (track, nullptr);
    auto& overlay = rig.overlay();
    int edits = 0;    // each edit marks the gig changed
    // Installed after the drop, so the count starts at zero with the track already loaded and the
    // first marker is edit 1.
    rig.rig.player.getTrackList().onEdited = [&] { ++edits; };

    // A click on the waveform while stopped moves the play position there.
    const float x2 = rig.editor->viewRange.timeToX (2.0f, (float) overlay.getWidth());
    clickAt (overlay, { x2, 100.0f });
    EXPECT_NEAR (rig.rig.player.getPositionSeconds(), 2.0, 0.05);

    type (overlay, 'm');
    ASSERT_EQ (track->markers.size(), 1);
    EXPECT_EQ (track->markers[0]->kind, Marker::cueMarker);
    EXPECT_NEAR (track->markers[0]->time, 2.0, 0.05);
    EXPECT_EQ (track->markers[0]->name, "Marker 001");
    EXPECT_EQ (edits, 1);

    const float x5 = rig.editor->viewRange.timeToX (5.0f, (float) overlay.getWidth());
    clickAt (overlay, { x5, 100.0f });
    // The loop is made in two steps at two cursor positions, its start with the key at 5 s and its
    // end with the button at 8 s. The upper-case letter here and the lower-case one above show
    // that a key needs no Shift held.
    type (overlay, 'L');
    const float x8 = rig.editor->viewRange.timeToX (8.0f, (float) overlay.getWidth());
    clickAt (overlay, { x8, 100.0f });
    click (rig.editor->waveform.header.addLoopButton);    // the control bar's button: the loop's end
    kvtest::pumpUntil ([&] { return track->markers.size() == 3; }, 2000);
    ASSERT_EQ (track->markers.size(), 3);
    EXPECT_EQ (countKind (*track, Marker::loopStart), 1);
    EXPECT_EQ (countKind (*track, Marker::loopEnd), 1);
    // One edit per marker: the trigger, the loop's start and the loop's end.
    EXPECT_EQ (edits, 3);

    kvtest::pump (50);
    EXPECT_EQ (overlay.getMarkerComponents().size(), 3);
    EXPECT_TRUE (kvtest::showsDetail (kvtest::snapshotOf (overlay), { 0, 0, overlay.getWidth(), 26 }));   // the ruler

    // A press on a flag brings the marker list to the front: two rows (a trigger, a loop).
    auto* flag = overlay.getMarkerComponents()[0];
    const auto middle = flag->getLocalBounds().getCentre().toFloat();
    flag->mouseDown (mouseAt (*flag, middle, middle, false));
    flag->mouseUp (mouseAt (*flag, middle, middle, false));
    EXPECT_EQ (rig.editor->tabs.getCurrentTabIndex(), 1);
    EXPECT_TRUE (rig.editor->markerListHeader.isVisible());
    kvtest::pump (50);
    auto& markerBox = rig.editor->markerListView.listBox;
    ASSERT_EQ (markerBox.getModel()->getNumRows(), 2);

    auto* loopRow = dynamic_cast<ComponentMarkerInList*> (markerBox.getComponentForRowNumber (1));
    ASSERT_NE (loopRow, nullptr);
    EXPECT_TRUE (loopRow->endEditor.isVisible());
    // The duration is the end less the start: 8 s - 5 s = 3 s.
    EXPECT_EQ (loopRow->durationLabel.getText(), "00:03.000");

    // A click selects the row; its name is then editable and a new name reaches the marker.
    rig.editor->markerListView.listBoxItemClicked (0, mouseAt (markerBox, {}, {}, false));
    kvtest::pump (50);
    auto* triggerRow = dynamic_cast<ComponentMarkerInList*> (markerBox.getComponentForRowNumber (0));
    ASSERT_NE (triggerRow, nullptr);
    EXPECT_TRUE (triggerRow->nameLabel.isEditableOnSingleClick());
    EXPECT_FALSE (triggerRow->endEditor.isVisible());
    // The synchronous notification runs the label's change handler before setText returns, so the
    // marker can be checked in the next line.
    triggerRow->nameLabel.setText ("Chorus", juce::sendNotificationSync);
    EXPECT_EQ (track->markers[0]->name, "Chorus");
    EXPECT_EQ (edits, 4);

    // A start time past the end of the track is refused, a good one moves the marker.
    EXPECT_FALSE (triggerRow->timeEntered ("0:12", false));
    EXPECT_FALSE (triggerRow->timeEntered ("1:75", false));
    EXPECT_EQ (edits, 4) << "refused times change nothing";
    EXPECT_TRUE (triggerRow->timeEntered ("0:01.5", false));
    EXPECT_FLOAT_EQ (track->markers[0]->time, 1.5f);
    EXPECT_EQ (edits, 5);

    // The state keeps what was done.
    juce::MemoryBlock state;
    rig.rig.player.getStateInformation (state);
    // A second, independent player takes the saved state, so what is found there came through the
    // saved data and not from objects shared with the first one.
    kvtest::StreamRig reloaded;
    reloaded.player.setStateInformation (state.getData(), (int) state.getSize());
    auto& list = reloaded.player.getTrackList();
    ASSERT_EQ (list.getNumTracks(), 1);
    auto* again = list.getTrack (0);
    ASSERT_EQ (again->markers.size(), 3);
    EXPECT_EQ (again->markers[0]->name, "Chorus");
    EXPECT_FLOAT_EQ (again->markers[0]->time, 1.5f);
    EXPECT_EQ (countKind (*again, Marker::loopStart), 1);

    // A flag dragged along the waveform moves its marker; a press that stays put does not.
    kvtest::pump (50);
    auto* dragged = overlay.getMarkerComponents()[0];
    ASSERT_NE (dragged, nullptr);
    const auto from = dragged->getLocalBounds().getCentre().toFloat();
    // The handlers run as for a real press, but the position does not change, so the marker keeps
    // its time and no edit is counted.
    dragged->mouseDown (mouseAt (*dragged, from, from, false));
    dragged->mouseUp (mouseAt (*dragged, from, from, false));
    EXPECT_EQ (edits, 5);
    const float w = (float) overlay.getWidth();
    // The difference between two times one second apart gives the pixels per second at the present
    // zoom, so the drag moves the marker from 1.5 s to about 2.5 s.
    const auto to = from + juce::Point<float> (rig.editor->viewRange.timeToX (2.5f, w) - rig.editor->viewRange.timeToX (1.5f, w), 0.0f);
    dragged->mouseDown (mouseAt (*dragged, from, from, false));
    dragged->mouseDrag (mouseAt (*dragged, to, from, true));      // the flag follows the pointer,
    dragged->mouseUp (mouseAt (*dragged, from, from, true));       // which is over its middle again
    EXPECT_NEAR (track->markers[0]->time, 2.5f, 0.1f);
    // The whole drag counts as one edit, however many moves it is made of.
    EXPECT_EQ (edits, 6);

    // Removing a marker from its row asks first, then removes it.
    kvtest::pump (50);
    auto* rowToRemove = dynamic_cast<ComponentMarkerInList*> (markerBox.getComponentForRowNumber (0));
    ASSERT_NE (rowToRemove, nullptr);
    {
        DialogService::ScopedHandler ok (0);
        rowToRemove->confirmAndRemoveMarker();
    }
    // The trigger was removed; the two markers that make up the loop stay.
    EXPECT_EQ (track->markers.size(), 2);
    EXPECT_EQ (edits, 7);
}

TEST (StreamingPlayerEditor, TheControlBarAndTheWaveformMoveTheViewAndThePosition)
{
    EditorRig rig;
    auto& bar = rig.editor->waveform.header;
    auto& range = rig.editor->viewRange;

    {
        // The handler answers the box the editor opens, so no real dialog waits for a performer,
        // and its list shows that exactly one was asked for.
        DialogService::ScopedHandler boxes (0);
        bar.positionEntered ("0:05");
        ASSERT_EQ (boxes.getRequests().size(), 1u);
        EXPECT_EQ (boxes.getRequests()[0].message, "No track selected.");
    }

    ASSERT_TRUE (rig.drop ({ rig.writeWav ("long.wav", 60.0).getFullPathName() }));
    rig.doubleClickTrackRow (0);
    bar.refresh();
    EXPECT_TRUE (bar.addMarkerButton.isVisible());
    EXPECT_EQ (bar.lengthLabel.getText(), "01:00.000");

    bar.positionEntered ("0:45");
    EXPECT_NEAR (rig.rig.player.getPositionSeconds(), 45.0, 0.01);
    EXPECT_FLOAT_EQ (range.centre, 45.0f);       // the view shows the new position

    {
        DialogService::ScopedHandler boxes (0);
        // "1:00" is 60 s, the full length of the file; valid positions run from 0 up to but not
        // including the length.
        bar.positionEntered ("1:00");             // equal to the end is outside
        ASSERT_EQ (boxes.getRequests().size(), 1u);
        EXPECT_EQ (boxes.getRequests()[0].message, "Time outside track range.");
    }

    click (bar.zoomFullButton);
    // Half of the 60 s track lies on each side of the centre, so the view runs from 0 to 60 s.
    EXPECT_FLOAT_EQ (range.halfWidth, 30.0f);
    EXPECT_FLOAT_EQ (range.centre, 30.0f);
    click (bar.zoomInButton);
    // One step of zoom divides the half width by 1.5: 30 / 1.5 = 20.
    EXPECT_FLOAT_EQ (range.halfWidth, 20.0f);

    // Follow on; a drag on the waveform pans and switches it off, and the bar shows it.
    click (bar.followButton);
    EXPECT_TRUE (range.followPlayhead);
    EXPECT_TRUE (bar.followButton.getToggleState());
    auto& overlay = rig.overlay();
    // Read after follow is switched on, since following may itself move the view; the comparison
    // below then measures the drag alone.
    const float centreBefore = range.centre;
    const juce::Point<float> start (300.0f, 100.0f), end (400.0f, 100.0f);
    juce::Component& o = overlay;
    o.mouseDown (mouseAt (overlay, start, start, false));
    o.mouseDrag (mouseAt (overlay, start.translated (2.0f, 0.0f), start, true));   // under 5 pixels: nothing yet
    EXPECT_TRUE (range.followPlayhead);
    o.mouseDrag (mouseAt (overlay, end, start, true));
    o.mouseUp (mouseAt (overlay, end, start, true));
    EXPECT_FALSE (range.followPlayhead);
    EXPECT_LT (range.centre, centreBefore);      // dragging right shows earlier times (the view ends at the track end)
    EXPECT_NEAR (rig.rig.player.getPositionSeconds(), 45.0, 0.01);   // a drag does not seek
    bar.refresh();
    EXPECT_FALSE (bar.followButton.getToggleState());

    // Ctrl+click zooms in around the clicked time, Ctrl+Shift+click out.
    const float width = range.halfWidth;
    clickAt (overlay, { 200.0f, 100.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    // The variable holds the half width. From 20 s the first click gives 20 / 1.5, about 13.33 s,
    // and the second multiplies by 1.5 again, back to 20 s.
    EXPECT_NEAR (range.halfWidth, width / 1.5f, 1.0e-4);
    clickAt (overlay, { 200.0f, 100.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier
                                                              | juce::ModifierKeys::shiftModifier));
    EXPECT_NEAR (range.halfWidth, width, 1.0e-4);
}

TEST (StreamingPlayerEditor, TransportButtonsActOnlyThroughParameters)
{
    EditorRig rig;
    auto& transport = rig.editor->transport;
    auto& player = rig.rig.player;

    // Without a track Play stays off.
    click (transport.playButton);
    // Switch parameters are read as numbers, with 0.5 as the dividing line: below it is off, from
    // it upwards is on.
    EXPECT_LT (player.getParameterValue (P::playParameter), 0.5f);

    ASSERT_TRUE (rig.drop ({ rig.writeWav ("one.wav", 12.0).getFullPathName(), rig.writeWav ("two.wav", 6.0).getFullPathName() }));
    rig.doubleClickTrackRow (0);

    click (transport.playButton);
    EXPECT_GE (player.getParameterValue (P::playParameter), 0.5f);
    // The click sets the parameter at once, but the player acts on it later, so the parameter is
    // checked directly and isPlaying() is waited for.
    kvtest::pumpUntil ([&] { return player.isPlaying(); }, 2000);
    EXPECT_TRUE (player.isPlaying());
    transport.refresh();
    EXPECT_TRUE (transport.playButton.getToggleState());

    click (transport.playButton);
    EXPECT_LT (player.getParameterValue (P::playParameter), 0.5f);
    kvtest::pumpUntil ([&] { return ! player.isPlaying(); }, 2000);
    EXPECT_FALSE (player.isPlaying());

    for (auto* toggle : { &transport.loopButton, &transport.muteButton, &transport.autoplayButton })
    {
        // Each button is paired with its own parameter, so a button wired to the wrong one fails
        // here. The second click puts it back, and the steps after the loop start with all three
        // off.
        const int index = toggle == &transport.loopButton ? P::loopParameter
                        : toggle == &transport.muteButton ? P::muteParameter : P::autoPlayNextParameter;
        click (*toggle);
        EXPECT_GE (player.getParameterValue (index), 0.5f) << toggle->getComponentID();
        EXPECT_TRUE (toggle->getToggleState());
        click (*toggle);
        EXPECT_LT (player.getParameterValue (index), 0.5f) << toggle->getComponentID();
    }

    // Next track: the player moves on (and the trigger is re-armed by the player itself).
    click (transport.nextTrackButton);
    kvtest::pumpUntil ([&] { return rig.current() == player.getTrackList().getTrack (1); }, 2000);
    EXPECT_EQ (rig.current(), player.getTrackList().getTrack (1));

    // Host sync disables the buttons that would move the play position.
    click (transport.syncButton);
    transport.refresh();
    EXPECT_FALSE (transport.fastForwardButton.isEnabled());
    EXPECT_FALSE (transport.playButton.isEnabled());
    // Changing the track stays possible under host sync, while starting and winding are disabled.
    EXPECT_TRUE (transport.nextTrackButton.isEnabled());
    click (transport.syncButton);
    transport.refresh();
    EXPECT_TRUE (transport.playButton.isEnabled());

    // The volume read-out: "-100 dB" is limited to -72 dB.
    transport.globalVolumeLabel.setText ("-100 dB", juce::sendNotificationSync);
    auto* volume = dynamic_cast<juce::AudioParameterFloat*> (player.getParameters()[P::volumeParameter]);
    ASSERT_NE (volume, nullptr);
    // -72 dB is 10^(-72/20), about 0.00025 as a linear gain, hence the small tolerance.
    EXPECT_NEAR (volume->get(), std::pow (10.0f, -72.0f / 20.0f), 1.0e-5f);

    // Clip lamps: set by the player, cleared by a click on either.
    player.clipLeft = true;
    transport.vuMeter.refresh();
    EXPECT_TRUE (transport.vuMeter.clipLeftLamp.getToggleState());
    click (transport.vuMeter.clipRightLamp);
    EXPECT_FALSE (player.clipLeft.load());
    EXPECT_FALSE (transport.vuMeter.clipLeftLamp.getToggleState());
}

TEST (StreamingPlayerEditor, ShiftDoubleClickOnAMarkerRunsItsActionsAfterAsking)
{
    kvtest::RecordingActions actions;
    EditorRig rig;
    ASSERT_TRUE (rig.drop ({ rig.writeWav ("cue.wav", 12.0).getFullPathName() }));
    rig.doubleClickTrackRow (0);
    auto* track = rig.current();
    ASSERT_NE (track, nullptr);
    // The marker is added to the track itself, not through the editor, so the flag appears once
    // the overlay has noticed it; the wait below is for that.
    auto* marker = track->addMarker (3.0f, Marker::cueMarker, 0xffa8a8a8, "Cue");
    ASSERT_NE (marker, nullptr);
    kvtest::pump (50);
    ASSERT_EQ (rig.overlay().getMarkerComponents().size(), 1);
    auto* flag = rig.overlay().getMarkerComponents()[0];
    const auto middle = flag->getLocalBounds().getCentre().toFloat();
    const auto shiftDouble = mouseAt (*flag, middle, middle, false,
                                      juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier), 2);

    {
        DialogService::ScopedHandler boxes (0);
        flag->mouseDoubleClick (shiftDouble);     // no actions yet: a warning, nothing runs
        ASSERT_EQ (boxes.getRequests().size(), 1u);
        EXPECT_EQ (boxes.getRequests()[0].message, "This marker has no actions");
    }

    marker->actions.addAction ("Display Message", { { "Display", "hello" }, { "actionEnabled", "1" } });

    {
        // The handler picks the last button from the request itself, so it means Cancel however
        // many buttons the box has.
        DialogService::ScopedHandler cancel ([] (DialogService::Request& r) { return r.buttons.size() - 1; });
        flag->mouseDoubleClick (shiftDouble);
        EXPECT_TRUE (actions.taken().empty());
    }
    {
        DialogService::ScopedHandler ok (0);
        flag->mouseDoubleClick (shiftDouble);
        // One accepted question gives exactly one run, recorded as the action's name, a colon and
        // its text. The cancelled one before it has left nothing in the list.
        ASSERT_EQ (actions.taken().size(), 1u);
        EXPECT_EQ (actions.taken()[0], "Display Message:hello");
    }
}

TEST (StreamingPlayerEditor, Screenshots)
{
    EditorRig rig;
    ASSERT_TRUE (rig.drop ({ rig.writeWav ("Opening number.wav", 40.0).getFullPathName(),
                             rig.writeWav ("Ballad.wav", 20.0).getFullPathName() }));
    rig.doubleClickTrackRow (0);
    auto* track = rig.current();
    ASSERT_NE (track, nullptr);
    track->addMarker (4.0f, Marker::cueMarker, 0xffa8a8a8, "Verse");
    track->addMarker (9.0f, Marker::loopStart, 0xffa8a8a8, "Loop 002");
    track->addMarker (14.0f, Marker::loopStart, 0xffa8a8a8, "");
    rig.rig.player.setPlayPosition (6.0f, false);
    // The thumbnail is filled in the background, so the pictures wait until it is complete;
    // otherwise they could show half a waveform.
    kvtest::pumpUntil ([&] { return rig.editor->waveform.wavForm.getThumbnail().isFullyLoaded(); }, 3000);
    kvtest::pump (150);

    // The first size is the editor's lower limit and the second lies well inside the upper one of
    // 3000 x 1524. With two tabs each, four pictures are saved.
    const struct { int w, h; const char* name; } sizes[] = { { 1000, 508, "minimum" }, { 1920, 1000, "large" } };

    for (auto& size : sizes)
    {
        rig.resize (size.w, size.h);
        rig.overlay().refresh();
        rig.editor->tabs.setCurrentTabIndex (0);
        kvtest::pump (80);
        // After a resize both waveforms have to be drawn anew. This wait is asserted, so a drawing
        // that never becomes current stops the test instead of being saved as an outdated picture.
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return rig.editor->waveform.wavForm.isPictureCurrent()
                                                  && rig.editor->waveform.smallWavForm.isPictureCurrent(); }, 5000));
        auto files = kvtest::snapshotOf (*rig.editor);
        EXPECT_TRUE (kvtest::showsDetail (files, rig.editor->waveform.getBounds()));
        EXPECT_TRUE (kvtest::saveScreenshot (*rig.editor, juce::String ("StreamingPlayerEditor_files_") + size.name).existsAsFile());

        rig.editor->tabs.setCurrentTabIndex (1);
        kvtest::pump (80);
        auto markers = kvtest::snapshotOf (*rig.editor);
        // Both pictures have the same size and the same track, so a difference comes from the tab
        // that was switched.
        EXPECT_TRUE (kvtest::picturesDiffer (files, markers));
        EXPECT_TRUE (kvtest::saveScreenshot (*rig.editor, juce::String ("StreamingPlayerEditor_markers_") + size.name).existsAsFile());
    }
}
