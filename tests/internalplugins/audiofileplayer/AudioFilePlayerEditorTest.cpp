// The Audio File Player's editor on the (Xvfb) desktop: what it shows of the block,
// what its buttons, pickers, drops and choosers do to it, and screenshots of its states.

#include "AudioFilePlayerFixture.h"
#include "Screenshot.h"
#include "base/FileChooserService.h"
#include "internalplugins/audiofileplayer/AudioFilePlayerAudioProcessorEditor.h"
#include "internalplugins/audiofileplayer/AudioFilePlayerLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
    using Processor = AudioFilePlayerAudioProcessor;

    // Builds an event as if the left button acted on `c` itself. `position` and `down` are in the
    // control's own coordinates, and both time stamps are the same `now`, so no code under test
    // sees a long press. The click count is 1, so a handler that looks for double clicks does not
    // see one.
    juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position, juce::Point<float> down, bool dragged)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::leftButtonModifier,
                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down, now, 1, dragged };
    }

    /** A press and release at the centre of a control. */
    void click (juce::Component& c)
    {
        // The handlers are called directly, so the result does not depend on where the real
        // pointer is or which window has the focus. The centre is used because a button counts a
        // release as a click only while the pointer is over it.
        const auto centre = c.getLocalBounds().getCentre().toFloat();
        c.mouseDown (mouseAt (c, centre, centre, false));
        c.mouseUp (mouseAt (c, centre, centre, false));
    }

    /** A vertical drag on a control in steps of `step` pixels (negative: upwards). */
    void drag (juce::Component& c, int steps, float step)
    {
        // Positions are measured from this fixed start and not from the previous step: drag (c,
        // 130, -1.0f) sends offsets of -1, -2 and so on to -130.
        const auto start = c.getLocalBounds().getCentre().toFloat();
        c.mouseDown (mouseAt (c, start, start, false));

        // Counting starts at 1 so that the first drag event has already moved by one step.
        for (int i = 1; i <= steps; ++i)
            c.mouseDrag (mouseAt (c, start.translated (0.0f, step * (float) i), start, true));

        // The release repeats the last drag position and is marked as dragged, so it adds no
        // movement and does not pass for a click.
        c.mouseUp (mouseAt (c, start.translated (0.0f, step * (float) steps), start, true));
    }

    /** The block with its editor open in a window on the desktop. */
    struct EditorRig
    {
        // The player in `rig` exists before this body runs, so it can be asked for its editor
        // here. The window takes the editor's size once, at opening. The closing settle() lets a
        // test read labels and buttons straight after construction.
        EditorRig()
        {
            editor.reset (dynamic_cast<AudioFilePlayerAudioProcessorEditor*> (rig.player.createEditorIfNeeded()));
            window.setSize (editor->getWidth(), editor->getHeight());
            window.addAndMakeVisible (*editor);
            window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
            window.setVisible (true);
            settle();
        }

        // Takes the editor out of the window before deleting it, and deletes it while the player
        // is still alive: a JUCE processor must not be destroyed before its active editor.
        ~EditorRig()
        {
            window.removeAllChildren();
            window.removeFromDesktop();
            editor.reset();
        }

        /** Delivers the block's update (the full refresh) and one timer tick. */
        void settle()
        {
            // Pumping comes first so that updates the block has queued reach the editor. The tick
            // is then called by hand, which makes sure that at least one runs after them, whatever
            // the real timer has done.
            kvtest::pump (80);
            main().timerCallback();
        }

        // A reference into the editor, valid only as long as the rig. Tests use it to read child
        // components directly instead of searching for them.
        MainAudioFilePlayerComponent& main()   { return editor->getMainComponent(); }
        LaneComponent& lane (int i)             { return *main().laneViews[i]; }
        Processor& p()                          { return rig.player; }

        // Declared first and so destroyed last: the editor refers to the player in here.
        kvtest::PlayerRig rig;
        std::unique_ptr<AudioFilePlayerAudioProcessorEditor> editor;
        juce::Component window;
    };

    // The label's text colour tells a present file or an empty lane (0xff2d949d) from a missing
    // file (0xffff0000).
    juce::Colour nameColour (LaneComponent& lane)   { return lane.nameLabel.findColour (juce::Label::textColourId); }
}

//==============================================================================
TEST (AudioFilePlayerEditor, EmptyEditorAndTheClickLayout)
{
    // Collects the message boxes the block asks for, so that a test can count and read them. It is
    // declared before the rig and so outlives it, which covers requests made during teardown too.
    DialogService::ScopedHandler boxes (0);
    EditorRig e;
    auto& m = e.main();

    // Sizes and positions are exact pixels on purpose: lanes start at 42 and follow each other
    // every 61 pixels, so lane 7 lies at 42 + 427 = 469. A change to the layout has to change
    // these numbers as well.
    EXPECT_EQ (e.editor->getWidth(), 702);
    EXPECT_EQ (e.editor->getHeight(), 540);
    EXPECT_FALSE (m.clickLaneView.isVisible());
    EXPECT_EQ (e.lane (0).getY(), 42);
    EXPECT_EQ (e.lane (7).getY(), 42 + 7 * 61);
    EXPECT_EQ (e.lane (0).nameLabel.getText(), "empty");
    EXPECT_EQ (nameColour (e.lane (0)), juce::Colour (0xff2d949d));
    EXPECT_EQ (e.lane (0).lengthLabel.getText(), "");
    EXPECT_EQ (e.lane (0).lengthLabel.getX(), 492);
    EXPECT_EQ (e.lane (0).progress.getX(), 492);
    EXPECT_EQ (m.tracksValue.getText(), "0");
    EXPECT_EQ (m.timeValue.getText(), "00:00:00:00");
    EXPECT_TRUE (m.timeValue.isVisible());
    EXPECT_FALSE (m.bpmValue.isVisible());
    EXPECT_FALSE (e.lane (0).beatsPicker.isVisible());
    EXPECT_TRUE (m.singleButton.getToggleState());
    EXPECT_FALSE (m.multiButton.getToggleState());
    EXPECT_EQ (m.playButton.getX(), 223 + 258);
    EXPECT_TRUE (kvtest::saveScreenshot (*e.editor, "audiofileplayer-empty").existsAsFile());

    // Click generation on: wider, the click panel above the lanes, the counters shown;
    // the editor follows the new size. And back.
    click (m.clickButton);
    // The click sets the parameter; the new layout is read only after the update has been
    // delivered and a tick has run.
    e.settle();
    EXPECT_EQ (e.p().getParameter (Processor::clickParameter), 1.0f);
    EXPECT_EQ (e.editor->getWidth(), 800);
    EXPECT_EQ (e.editor->getHeight(), 600);
    EXPECT_TRUE (m.clickLaneView.isVisible());
    EXPECT_EQ (m.clickLaneView.getBounds(), juce::Rectangle<int> (0, 42, 800, 60));
    // The panel takes one lane row of 61 pixels, which moves the first lane from 42 to 42 + 61 =
    // 103.
    EXPECT_EQ (e.lane (0).getY(), 103);
    EXPECT_EQ (e.lane (0).getWidth(), 800);
    EXPECT_EQ (e.lane (0).progress.getX(), 590);
    EXPECT_TRUE (e.lane (3).beatsPicker.isVisible());
    // The beats picker of an empty lane is shown but dimmed. It becomes opaque once the lane has a
    // file that counts, as the picker test checks on lane 0.
    EXPECT_FLOAT_EQ (e.lane (3).beatsPicker.getAlpha(), 0.2f);
    EXPECT_TRUE (m.bpmValue.isVisible());
    EXPECT_FALSE (m.timeValue.isVisible());
    EXPECT_EQ (m.clickLaneView.accentVelocity.getText(), "127");
    EXPECT_EQ (m.clickLaneView.accentLength.getText(), "1/2");
    EXPECT_TRUE (kvtest::saveScreenshot (*e.editor, "audiofileplayer-click").existsAsFile());

    // The second click must undo the whole layout, not just hide the panel: width, lane position
    // and visibility are each checked against the first state.
    click (m.clickButton);
    e.settle();
    EXPECT_EQ (e.editor->getWidth(), 702);
    EXPECT_EQ (e.lane (0).getY(), 42);
    EXPECT_FALSE (m.clickLaneView.isVisible());
    EXPECT_TRUE (boxes.getRequests().empty());
}

// Covers the three states a lane can show: a loaded file, an empty lane and a path whose file is
// gone. The missing one is made by editing the saved state, since loading a file needs it to be
// there.
TEST (AudioFilePlayerEditor, LanesShowNamesLengthsAndAMissingFileInRed)
{
    kvtest::TempFolder folder;
    DialogService::ScopedHandler boxes (0);
    EditorRig e;

    // Lengths at 1 kHz: n samples are n / 1000 seconds.
    struct Row { const char* name; int samples; const char* text; };
    // Each row takes another path through the length text. 125.4 s passes a minute and becomes
    // 2':5", with the fraction dropped and the seconds not padded. 12.346 s rounds to 12.35, and
    // 9.5 keeps no trailing zero. 59.999 s is still below a minute, so it stays in seconds
    // although it rounds to 60.
    const Row rows[] = {
        { "long.wav", 125400, "2':5\" (125400 samples)" },
        { "ten.wav", 10000, "10 sec (10000 samples)" },
        { "short.wav", 12346, "12.35 sec (12346 samples)" },
        { "almost.wav", 59999, "60 sec (59999 samples)" },
        { "half.wav", 9500, "9.5 sec (9500 samples)" },
    };

    for (int i = 0; i < 5; ++i)
    {
        const auto file = folder / rows[i].name;
        ASSERT_TRUE (kvtest::writeWav (file, 1000.0, 2, rows[i].samples, [] (int c, int n) { return (c == 0 ? 0.6f : 0.3f) * std::sin ((float) n * 0.3f); }));
        ASSERT_TRUE (e.rig.load (i, file));
    }

    // A gig whose lane 6 file has gone: the state keeps the path, the lane shows it red.
    juce::MemoryBlock state;
    // Goes through the block's own state format: binary to XML, two attributes changed, back to
    // binary and into the block. The five loaded lanes must come through this as well, which the
    // loop below checks.
    e.p().getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    // The attributes count lanes from 1, the code from 0: "lanefile6" is lane (5).
    xml->setAttribute ("lanefile6", (folder / "gone.wav").getFullPathName());
    xml->setAttribute ("laneactive6", 1);
    juce::AudioProcessor::copyXmlToBinary (*xml, state);
    e.p().setStateInformation (state.getData(), (int) state.getSize());
    e.settle();

    // These lanes are read after the state was set again, so the texts prove both the formatting
    // and the reload.
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (rows[i].name);
        EXPECT_EQ (e.lane (i).nameLabel.getText(), rows[i].name);
        EXPECT_EQ (e.lane (i).lengthLabel.getText(), rows[i].text);
        EXPECT_EQ (nameColour (e.lane (i)), juce::Colour (0xff2d949d));
    }

    EXPECT_EQ (e.lane (5).nameLabel.getText(), "gone.wav (MISSING)");
    EXPECT_EQ (nameColour (e.lane (5)), juce::Colour (0xffff0000));
    EXPECT_EQ (e.lane (5).lengthLabel.getText(), "");
    EXPECT_EQ (e.lane (6).nameLabel.getText(), "empty");
    // The track counter leaves out the missing file: six lanes have a path, five have sound.
    EXPECT_EQ (e.main().tracksValue.getText(), "5");
    // Lane 0 holds the longest file, 125400 samples, and is therefore the master.
    EXPECT_TRUE (e.lane (0).masterButton.getToggleState());
    EXPECT_FALSE (e.lane (1).masterButton.getToggleState());
    EXPECT_EQ (e.lane (0).volumeText.getText(), "-3dB");
    EXPECT_EQ (e.lane (0).output.getText(), "Output 1 & 2");
    EXPECT_TRUE (kvtest::saveScreenshot (*e.editor, "audiofileplayer-lanes-missing").existsAsFile());

    // The box is requested through the message loop, so the test pumps until it arrives. The
    // ASSERT on the count then guards the access to element 0, and also proves that the five good
    // files raised no box.
    kvtest::pumpUntil ([&] { return ! boxes.getRequests().empty(); }, 2000);
    ASSERT_EQ (boxes.getRequests().size(), 1u);
    EXPECT_EQ (boxes.getRequests()[0].message, "Could not load file: " + (folder / "gone.wav").getFullPathName() + "\nNo such file or directory");
}

// Clicks the real controls and reads the result from the block, then settles and reads it back
// from the editor. That covers both directions, since a button could set its parameter and still
// show the wrong state.
TEST (AudioFilePlayerEditor, ButtonsKnobAndOutputActOnTheBlock)
{
    kvtest::TempFolder folder;
    const auto a = folder / "a.wav";
    ASSERT_TRUE (kvtest::writeWav (a, 44100.0, 2, 44100, kvtest::constant ({ 0.5f, 0.5f })));
    DialogService::ScopedHandler boxes (0);
    EditorRig e;
    auto& m = e.main();
    // Declared after the rig, so it detaches from the parameters while the block still exists.
    kvtest::ReportLog log (e.p());

    // Records only the start and end of gestures, with the parameter index. A host uses these
    // pairs to group automation; the values themselves are in `log`.
    struct Gestures : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int index, bool starting) override   { events.push_back ({ index, starting }); }
        std::vector<std::pair<int, bool>> events;
    } gestures;

    for (auto* parameter : e.p().getParameters())
        parameter->addListener (&gestures);

    ASSERT_TRUE (e.rig.load (2, a));
    e.settle();

    // Header: play and stop, loop, Multi again in Multi, Single.
    click (m.playButton);
    EXPECT_TRUE (e.p().isPlaying());
    // The block plays at once, but the button lights only when the editor has caught up, hence the
    // wait here and not in the line before.
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return m.playButton.getToggleState(); }));
    click (m.playButton);
    EXPECT_FALSE (e.p().isPlaying());

    // Looping starts switched on, so one click turns it off.
    click (m.loopButton);
    EXPECT_FALSE (e.p().isLooping());
    click (m.multiButton);
    click (m.multiButton);
    // Both clicks report 0, the value for Multi, although the second changes nothing. The button
    // sets its mode and does not toggle it; otherwise the second click would have returned to
    // Single.
    EXPECT_EQ (log.count (Processor::playModeParameter, 0.0f), 2);
    e.settle();
    EXPECT_TRUE (m.multiButton.getToggleState());
    EXPECT_FALSE (m.singleButton.getToggleState());
    EXPECT_FALSE (m.loopButton.getToggleState());

    // SYNC stops and rewinds first, whichever way it flips the flag.
    for (bool expected : { true, false })
    {
        // Playing from half way gives both effects something to show: without this the stop and
        // the rewind could not be told from the state before the click.
        e.p().play();
        e.p().setPlayheadPosition (0.5f);
        click (m.syncButton);
        EXPECT_FALSE (e.p().isPlaying());
        EXPECT_EQ (e.p().getPlayheadFraction(), 0.0f);
        EXPECT_EQ (e.p().isFollowingGlobalPlayhead(), expected);
        // Read without settle(): this button shows the new flag as soon as the click returns.
        EXPECT_EQ (m.syncButton.getToggleState(), expected);
    }

    // A lane's buttons: active (no gesture), one-shot (in a gesture), the knob (in a
    // gesture), remove (also on an empty lane), MASTER (only a box).
    auto& lane = e.lane (2);
    // Loading a file has made the lane active, so the first click switches it off and the second
    // switches it on again.
    EXPECT_TRUE (lane.activeButton.getToggleState());
    click (lane.activeButton);
    EXPECT_EQ (e.p().getParameter (Processor::laneActiveParameter + 2), 0.0f);
    click (lane.activeButton);
    EXPECT_EQ (e.p().getParameter (Processor::laneActiveParameter + 2), 1.0f);

    // Drops what the earlier clicks recorded, so the comparison below sees only the one-shot
    // button and the knob.
    gestures.events.clear();
    click (lane.oneShotButton);
    EXPECT_EQ (e.p().getParameter (Processor::laneOneShotParameter + 2), 1.0f);
    // The synchronous notification runs the knob's listener before setValue returns, so the
    // parameter can be read on the next line. The knob runs to 100 and the parameter to 1, so 50
    // gives 0.5.
    lane.volume.setValue (50.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (e.p().getParameter (Processor::laneVolumeParameter + 2), 0.5f);
    // The indices include the lane: 19 is one-shot for lane 2 and 27 is its volume, so the groups
    // start at 17 and 25, eight apart for the eight lanes. Each change must be one closed pair;
    // inserting a parameter before them shifts these numbers.
    const std::vector<std::pair<int, bool>> expectedGestures { { 19, true }, { 19, false }, { 27, true }, { 27, false } };
    EXPECT_EQ (gestures.events, expectedGestures);
    e.settle();
    EXPECT_TRUE (lane.oneShotButton.getToggleState());
    // A gain of 0.5 is 20 * log10 (0.5) = -6.02 dB, shown without decimals.
    EXPECT_EQ (lane.volumeText.getText(), "-6dB");

    // "no output" from the chooser's menu silences the lane through its parameter.
    EXPECT_EQ (lane.output.makeMenu().getNumItems(), 13);
    // Passes the menu's result straight to the chooser, so no popup has to be opened. Item 1
    // stands for parameter value 0, as menu results in JUCE start at 1 and 0 means nothing was
    // chosen.
    lane.output.outputChosen (1);
    EXPECT_EQ (e.p().getParameter (Processor::laneOutputParameter + 2), 0.0f);
    EXPECT_EQ (lane.output.getText(), "no output");

    click (lane.masterButton);
    kvtest::pumpUntil ([&] { return ! boxes.getRequests().empty(); }, 2000);
    ASSERT_EQ (boxes.getRequests().size(), 1u);
    EXPECT_EQ (boxes.getRequests()[0].title, "Information");
    EXPECT_EQ (boxes.getRequests()[0].icon, DialogService::Icon::info);
    EXPECT_TRUE (boxes.getRequests()[0].message.startsWith ("Master lane is a lane with the longest file"));
    // MASTER explains itself and changes nothing: the lane keeps its file.
    EXPECT_TRUE (e.p().getLanes().lane (2).hasFile);

    // Earlier steps may already have reported this value, so the test counts from here. Removing
    // from an empty lane must still send exactly one report.
    const int before = log.count (Processor::laneFilenameParameter + 5, 0.0f);
    click (e.lane (5).removeButton);
    EXPECT_EQ (log.count (Processor::laneFilenameParameter + 5, 0.0f), before + 1);
    click (lane.removeButton);
    EXPECT_FALSE (e.p().getLanes().lane (2).hasFile);

    // `gestures` is destroyed before the rig, so it must leave the parameters first, or they would
    // keep a dangling pointer.
    for (auto* parameter : e.p().getParameters())
        parameter->removeListener (&gestures);
}

// Calls the drop handlers directly with paths and a position. The y coordinate selects the first
// lane, and the list then runs downwards from there.
TEST (AudioFilePlayerEditor, DroppedFilesAndFoldersFillTheLanes)
{
    kvtest::TempFolder folder;
    DialogService::ScopedHandler boxes (0);
    EditorRig e;
    auto& m = e.main();

    juce::StringArray ten;

    for (int i = 0; i < 10; ++i)
    {
        const auto file = folder / ("f" + juce::String (i) + ".wav");
        // The files are 10 ms to 100 ms long, each longer than the one before.
        ASSERT_TRUE (kvtest::writeWav (file, 44100.0, 1, 441 * (i + 1), kvtest::constant ({ 0.5f })));
        ten.add (file.getFullPathName());
    }

    const auto text = folder / "notes.txt";
    ASSERT_TRUE (text.replaceWithText ("not audio"));
    // Not a sound file, but its extension is a fragment of a supported one; it is used further
    // down.
    const auto odd = folder / "sound.a";
    ASSERT_TRUE (odd.replaceWithText ("not audio either"));

    // A drop on lane 7 (index 6) loads two files and stops.
    const int y6 = e.lane (6).getY() + 30;
    EXPECT_TRUE (m.isInterestedInFileDrag (ten));
    m.filesDropped (ten, 10, y6);
    EXPECT_EQ (e.p().getLanes().lane (6).displayName, "f0.wav");
    EXPECT_EQ (e.p().getLanes().lane (7).displayName, "f1.wav");
    EXPECT_FALSE (e.p().getLanes().lane (5).hasFile);

    // A text file keeps its place in the list: the second WAV goes two lanes on.
    m.filesDropped ({ ten[2], text.getFullPathName(), ten[3] }, 10, e.lane (1).getY());
    // Entry k goes to lane 1 + k whether or not it can be loaded: f2 to lane 1, the text to lane
    // 2, which stays empty, and f3 to lane 3.
    EXPECT_EQ (e.p().getLanes().lane (1).displayName, "f2.wav");
    EXPECT_FALSE (e.p().getLanes().lane (2).hasFile);
    EXPECT_EQ (e.p().getLanes().lane (3).displayName, "f3.wav");

    // A folder interests the editor but loads nothing; a drop on the header is ignored.
    EXPECT_TRUE (m.isInterestedInFileDrag ({ folder.get().getFullPathName() }));
    EXPECT_FALSE (m.isInterestedInFileDrag ({ text.getFullPathName() }));
    m.filesDropped ({ folder.get().getFullPathName() }, 10, e.lane (0).getY() + 5);
    // y = 10 lies above the first lane, which starts at 42, so there is no lane to take the file.
    m.filesDropped ({ ten[4] }, 10, 10);
    EXPECT_FALSE (e.p().getLanes().lane (0).hasFile);
    EXPECT_TRUE (boxes.getRequests().empty());

    // ".a" is in the patterns' text: the block tries it and reports.
    m.filesDropped ({ odd.getFullPathName() }, 10, e.lane (0).getY() + 5);
    // The extension is looked up inside the pattern text, and ".a" occurs in "*.aiff", so the file
    // passes the editor's filter. The refusal then comes from the block, as a box through the
    // message loop.
    kvtest::pumpUntil ([&] { return ! boxes.getRequests().empty(); }, 2000);
    ASSERT_EQ (boxes.getRequests().size(), 1u);
    EXPECT_EQ (boxes.getRequests()[0].message, "Could not load file: " + odd.getFullPathName()
                                                + "\nNo audio format the player reads has the extension \".a\".");

    // A folder of ten audio files and two others fills all eight lanes.
    {
        // Answers the chooser without opening one. The braces end this handler before the next is
        // installed, so each request count starts from zero.
        FileChooserService::ScopedHandler chooser ([&] (const FileChooserService::Request&) { return std::optional<juce::File> (folder.get()); });
        click (m.folderButton);
        ASSERT_EQ (chooser.getRequests().size(), 1u);
        EXPECT_EQ (chooser.getRequests()[0].mode, FileChooserService::Mode::openFolder);
        EXPECT_EQ (chooser.getRequests()[0].title, "Please select the directory of files you want to load...");
    }

    // Counts names and does not check which file is in which lane, because the order of a
    // directory listing is not guaranteed. The two other files begin with "n" and "s", so a count
    // of eight also shows that neither took a lane.
    int loaded = 0;

    for (int i = 0; i < 8; ++i)
        loaded += e.p().getLanes().lane (i).displayName.startsWith ("f") ? 1 : 0;

    EXPECT_EQ (loaded, 8);
    // For a folder the parent is remembered, so the next chooser opens where the folder itself can
    // be seen.
    EXPECT_EQ (m.lastFolder, folder.get().getParentDirectory().getFullPathName());

    // An empty folder changes only the last folder; a cancelled chooser nothing.
    const auto empty = folder / "empty";
    ASSERT_TRUE (empty.createDirectory());
    const auto before = e.p().getLanes().lane (0).filePath;
    {
        FileChooserService::ScopedHandler chooser ([&] (const FileChooserService::Request&) { return std::optional<juce::File> (empty); });
        m.loadFolderIntoLanes();
    }
    // The parent of the chosen empty folder, which shows that the path is stored even when there
    // is nothing to load.
    EXPECT_EQ (m.lastFolder, folder.get().getFullPathName());
    EXPECT_EQ (e.p().getLanes().lane (0).filePath, before);
    {
        FileChooserService::ScopedHandler chooser ([] (const FileChooserService::Request&) { return std::optional<juce::File>(); });
        m.loadFolderIntoLanes();
    }
    EXPECT_EQ (m.lastFolder, folder.get().getFullPathName());
}

// The flag is global, so its value is sampled from inside the chooser's callback, the only moment
// at which the test can see it raised.
TEST (AudioFilePlayerEditor, LaneFileChooserHoldsTheFlagUntilTheLoadReturns)
{
    kvtest::TempFolder folder;
    const auto a = folder / "a.wav", emptyFile = folder / "empty.wav";
    ASSERT_TRUE (kvtest::writeWav (a, 44100.0, 2, 4410, kvtest::constant ({ 0.5f, 0.5f })));
    ASSERT_TRUE (emptyFile.create());
    DialogService::ScopedHandler boxes (0);
    EditorRig e;
    bool flagWhileChoosing = false;

    {
        FileChooserService::ScopedHandler chooser ([&] (const FileChooserService::Request&)
        {
            // Runs while the chooser call is still in progress; a check after the click could only
            // see the flag lowered again.
            flagWhileChoosing = fileChooserShowing.load();
            return std::optional<juce::File> (a);
        });
        click (e.lane (4).loadButton);
        ASSERT_EQ (chooser.getRequests().size(), 1u);
        EXPECT_EQ (chooser.getRequests()[0].title, "Please select the audio file you want to load...");
        EXPECT_EQ (chooser.getRequests()[0].patterns, "*.wav;*.aiff;*.aif;*.mp3;*.ogg;*.flac");
    }

    EXPECT_TRUE (flagWhileChoosing);
    EXPECT_FALSE (fileChooserShowing.load());
    EXPECT_EQ (e.p().getLanes().lane (4).displayName, "a.wav");
    // For a file the folder that holds it is remembered, whereas the folder button stores the
    // parent of what was chosen.
    EXPECT_EQ (e.main().lastFolder, folder.get().getFullPathName());

    // An empty file is not loaded and not reported; the folder still moves.
    {
        FileChooserService::ScopedHandler chooser ([&] (const FileChooserService::Request&) { return std::optional<juce::File> (emptyFile); });
        e.lane (5).chooseAndLoadFile();
    }
    EXPECT_FALSE (e.p().getLanes().lane (5).hasFile);
    // A box would arrive later through the message loop, so the loop gets time to run before its
    // absence is checked.
    kvtest::pump (50);
    EXPECT_TRUE (boxes.getRequests().empty());
}

// Each picker is changed as a user would or through its own methods, then compared with the value
// held in the block. Texts are checked apart from values, because the two can differ until the
// next refresh.
TEST (AudioFilePlayerEditor, ClickAndBeatPickersWriteIntoTheBlock)
{
    kvtest::TempFolder folder;
    const auto loop = folder / "loop.wav";
    ASSERT_TRUE (kvtest::writeWav (loop, 48000.0, 2, 96000, kvtest::constant ({ 0.5f, 0.5f })));
    DialogService::ScopedHandler boxes (0);
    EditorRig e;
    e.p().setParameter (Processor::clickParameter, 1.0f);
    e.settle();
    auto& panel = e.main().clickLaneView;

    // Channel 3 sets both clicks' channel.
    panel.channel.setValue (3);
    // Applies the picker's value to the block; the two notes are read back to show that one picker
    // serves both.
    panel.channel.applyValue();
    EXPECT_EQ (e.p().getClickNote (true).channel, 3);
    EXPECT_EQ (e.p().getClickNote (false).channel, 3);
    panel.channel.setValue (0);
    // MIDI channels count from 1 in JUCE, so 0 is below the range and the picker shows 1.
    EXPECT_EQ (panel.channel.getText(), "1");

    // Velocity stays in 0..127 whichever way it is dragged.
    auto note = e.p().getClickNote (false);
    // Starts at the lower limit, so that the downward drag has nowhere to go. The settle() below
    // brings the 0 into the picker before it is dragged.
    note.velocity = 0;
    e.p().setClickNote (false, note);
    e.settle();
    drag (panel.beatVelocity, 3, 2.0f);
    EXPECT_EQ (e.p().getClickNote (false).velocity, 0);
    // 130 pixels upwards is slightly more than the range of 127, so the drag runs into the upper
    // limit.
    drag (panel.beatVelocity, 130, -1.0f);
    EXPECT_EQ (e.p().getClickNote (false).velocity, 127);

    // Length: the increment arrow steps it and its text follows.
    click (panel.accentLength.increment);
    // One step up from the starting 2, which shows as "1/2": the text is the fraction with the
    // length as its divisor.
    EXPECT_EQ (e.p().getClickNote (true).length, 3);
    EXPECT_EQ (panel.accentLength.getText(), "1/3");

    // Beats on an empty lane: refused; the refresh shows the old number again.
    click (e.lane (2).beatsPicker.increment);
    // The picker changes its own text at once, from 4 to 5, while the block keeps 4. Only the next
    // refresh brings the two together.
    EXPECT_EQ (e.lane (2).beatsPicker.getText(), "5");
    EXPECT_EQ (e.p().getLanes().slot (2).numBeats.load(), 4);
    e.settle();
    EXPECT_EQ (e.lane (2).beatsPicker.getText(), "4");

    // On the master lane it sets the tempo: a 2 s loop of one bar of 3 is 90 bpm.
    ASSERT_TRUE (e.rig.load (0, loop));
    e.settle();
    EXPECT_FLOAT_EQ (e.lane (0).beatsPicker.getAlpha(), 1.0f);
    // From 4 to 3 beats. The file has 96000 frames at 48 kHz, 2 s, so 3 beats in 2 s make 3 / 2 *
    // 60 = 90 bpm. The player runs at 44.1 kHz here, so the tempo has to come from the file's
    // duration and not from its raw frame count.
    click (e.lane (0).beatsPicker.decrement);
    EXPECT_EQ (e.p().getLanes().slot (0).numBeats.load(), 3);
    e.settle();
    EXPECT_EQ (e.main().bpmValue.getText(), "90.0");
    EXPECT_TRUE (boxes.getRequests().empty());
}

// Renders audio by hand between ticks, so the position depends on the number of samples and not on
// how fast the test runs.
TEST (AudioFilePlayerEditor, PlayingShowsPositionMetersAndProgress)
{
    kvtest::TempFolder folder;
    const auto loop = folder / "loop.wav", quiet = folder / "quiet.wav";
    // The left channel is louder than the right, and lane 3 is far quieter than both. The meter
    // checks below rely on this order of levels.
    ASSERT_TRUE (kvtest::writeWav (loop, 44100.0, 2, 88200, [] (int c, int n) { return (c == 0 ? 0.9f : 0.5f) * std::sin ((float) n * 0.05f); }));
    ASSERT_TRUE (kvtest::writeWav (quiet, 44100.0, 2, 44100, [] (int, int n) { return 0.05f * std::sin ((float) n * 0.02f); }));
    DialogService::ScopedHandler boxes (0);
    EditorRig e;
    ASSERT_TRUE (e.rig.load (0, loop));
    ASSERT_TRUE (e.rig.load (3, quiet));
    // Multi mode lets lanes 0 and 3 sound together; both are then made active before playback
    // starts.
    e.p().setParameter (Processor::playModeParameter, 0.0f);
    e.p().setParameter (Processor::laneActiveParameter, 1.0f);
    e.p().setParameter (Processor::laneActiveParameter + 3, 1.0f);
    e.p().setParameter (Processor::playStopParameter, 1.0f);

    // Half of the master loop.
    for (int i = 0; i < 10; ++i)
    {
        // Ten times 4410 samples is 44100, one second of the 88200 sample loop. Each settle()
        // passes on the position and the levels, as the timer would during a show.
        e.rig.render (4410);
        e.settle();
    }

    auto& m = e.main();
    EXPECT_EQ (m.timeValue.getText(), "00:00:01:00");
    EXPECT_NEAR (e.lane (0).progress.progress, 0.5f, 0.01f);
    // An empty lane shows no progress while the others play.
    EXPECT_EQ (e.lane (5).progress.progress, 0.0f);
    EXPECT_TRUE (m.playButton.getToggleState());

    // The snapshot paints the meters with the levels the timer gave them.
    EXPECT_TRUE (kvtest::saveScreenshot (*e.editor, "audiofileplayer-playing").existsAsFile());
    // Bar heights come from painting, so these lines need the screenshot above. They compare bars
    // with each other and not with fixed heights: peaks of 0.9, 0.5 and 0.05 must keep their
    // order, and the quietest, about -26 dB before the lane's volume, must still be visible.
    EXPECT_GT (e.lane (0).leftMeter.channel (0).getBarHeight(), e.lane (3).leftMeter.channel (0).getBarHeight());
    EXPECT_GT (e.lane (0).leftMeter.channel (0).getBarHeight(), e.lane (0).rightMeter.channel (0).getBarHeight());
    EXPECT_GT (e.lane (3).leftMeter.channel (0).getBarHeight(), 0);

    // With click generation the counters run: 2 s of one bar of 4 at 120 bpm.
    e.p().setParameter (Processor::clickParameter, 1.0f);
    // The playhead reaches 44100 + 23000 = 67100 samples. At 120 bpm a beat is 22050 samples, so
    // beat 4 starts at 66150 and the counters stand just inside it.
    e.rig.render (23000);
    e.settle();
    EXPECT_EQ (m.barsValue.getText(), "1");
    EXPECT_EQ (m.beatsValue.getText(), "4");
    EXPECT_EQ (m.bpmValue.getText(), "120.0");
    EXPECT_TRUE (kvtest::saveScreenshot (*e.editor, "audiofileplayer-playing-click").existsAsFile());

    // Emptied while playing: meters and progress drop to nothing.
    e.p().unloadLane (3);
    e.settle();
    EXPECT_EQ (e.lane (3).progress.progress, 0.0f);
    EXPECT_EQ (e.lane (3).leftMeter.channel (0).level, 0.0f);
}

// Checks the drawing arithmetic without a player or an editor: the dB scale, the peak line and the
// two ways of picking a knob frame.
TEST (AudioFilePlayerEditor, MeterKnobAndFilmstripScales)
{
    HighQualityMeter meter;
    meter.setSize (7, 200);

    // The scale is not linear in dB. On 200 pixels the top 20 dB take 100 pixels, 5 per dB, while
    // -60 to -40 gets only 25, and everything from -70 down is empty. The values are chosen to
    // cover each of these stretches.
    const std::pair<float, int> heights[] = { { -80.0f, 0 }, { -70.0f, 0 }, { -60.0f, 5 }, { -40.0f, 30 }, { -20.0f, 100 },
                                              { -10.0f, 150 }, { 0.0f, 200 } };

    for (auto [dB, height] : heights)
        EXPECT_EQ (meter.levelToHeight (dB), height) << dB;

    // The peak line holds for 16 frames, then falls ever faster.
    auto image = juce::Image (juce::Image::ARGB, 7, 200, true);
    auto& column = meter.channel (0);
    // Full level is 0 dB and fills the column, so the peak line starts at 200.
    column.level = 1.0f;
    {
        // Painting is what advances the peak line, so one paint is one frame. The image only
        // serves as a surface; its pixels are not checked.
        juce::Graphics g (image);
        column.paint (g);
    }
    EXPECT_EQ (column.getPeakHeight(), 200);
    column.level = 0.0f;
    int frames = 0;

    // The limit of 100 ends the loop if the line should not fall, and the test then fails on the
    // count.
    while (column.getPeakHeight() == 200 && frames < 100)
    {
        juce::Graphics g (image);
        column.paint (g);
        ++frames;
    }

    // 16 paints keep the line at 200, and the 17th, which the loop counts too, is the first to
    // lower it.
    EXPECT_EQ (frames, 17);

    // The knob's frames: 0 at the minimum, 99 at the maximum, rounded up in between.
    EXPECT_EQ (AudioFilePlayerLookAndFeel::knobFrame (0.0, 0.0, 100.0, 100), 0);
    EXPECT_EQ (AudioFilePlayerLookAndFeel::knobFrame (100.0, 0.0, 100.0, 100), 99);
    // 0.01 of 100 lies at 0.0099 of the 99 steps and already gives frame 1, so a knob just off its
    // minimum looks different from one at rest.
    EXPECT_EQ (AudioFilePlayerLookAndFeel::knobFrame (0.01, 0.0, 100.0, 100), 1);

    FilmstripSlider knob ("k");
    knob.setRange (0.0, 100.0);
    // 4700 / 47 gives 100 square frames stacked in one strip.
    knob.setFilmstripImage (juce::Image (juce::Image::ARGB, 47, 4700, true));
    knob.setValue (100.0);
    EXPECT_EQ (knob.getFrameIndex(), 99);
    knob.setValue (50.0);
    // Half of the range lies at 49.5 of the 99 steps and gives frame 49: this slider does not
    // round up as knobFrame does.
    EXPECT_EQ (knob.getFrameIndex(), 49);
}
