/*
 * Drives the whole player view from the processor's state. Clicks and dropped files change the
 * processor; refreshFromProcessor copies its settings back into the buttons, labels and lanes, and
 * timerCallback updates what moves: counters or time, meters and progress. The view has two
 * layouts, 702 by 540 and 800 by 600 with the click panel, and the panel's visibility tells
 * resized which one to build. Visibility must therefore be set before the size changes.
 */
#include "internalplugins/audiofileplayer/MainAudioFilePlayerComponent.h"

#include "base/FileChooserService.h"
#include "internalplugins/audiofileplayer/AudioFilePlayerArtwork.h"
#include "internalplugins/audiofileplayer/AudioFilePlayerAudioProcessor.h"
#include "ui/DrawingHelpers.h"
#include "ui/ToolWindowArtwork.h"

#include <cmath>

namespace
{
    using Processor = AudioFilePlayerAudioProcessor;

    void setUpLabel (juce::Label& label, const juce::String& text, float height)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (AudioFilePlayerArtwork::font (height));
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::textColourId, juce::Colour (AudioFilePlayerArtwork::accent));
        // The LOOP caption lies over the top of the loop button, so it has to let clicks pass to
        // the button.
        label.setInterceptsMouseClicks (false, false);
    }
}

MainAudioFilePlayerComponent::MainAudioFilePlayerComponent (Processor& p)
    : processor (p), backgroundTexture (getToolWindowTexture())
{
    using Icon = AudioFilePlayerArtwork::Icon;
    using Art = AudioFilePlayerArtwork;

    struct Face { juce::ImageButton& button; juce::Image off, on; const char* tip; };
    const Face faces[] = {
        { multiButton, Art::word ("MULTI", false), Art::word ("MULTI", true), "Play multiple sample lanes in parallel" },
        { singleButton, Art::word ("SINGLE", false), Art::word ("SINGLE", true), "Play single sample lane" },
        { syncButton, Art::word ("SYNC", false), Art::word ("SYNC", true), "Sync with global play head" },
        { folderButton, Art::icon (Icon::folderLoad, false), Art::icon (Icon::folderLoad, true), "Load full directory of audio files into sample lanes" },
        { loopButton, Art::icon (Icon::loop, false), Art::icon (Icon::loop, true), "Set global loop mode" },
        { clickButton, Art::icon (Icon::click, false), Art::icon (Icon::click, true), "Play metronome click track" },
        { playButton, Art::icon (Icon::play, false), Art::icon (Icon::play, true), "Play/Stop" },
        { toStartButton, Art::icon (Icon::toStart, false), Art::icon (Icon::toStart, true), "Go to beginning" },
    };

    for (auto& f : faces)
    {
        addAndMakeVisible (f.button);
        f.button.addListener (this);
        f.button.setTriggeredOnMouseDown (true);
        // Toggle states come from refreshFromProcessor; a button that flipped itself could
        // disagree with the processor.
        f.button.setClickingTogglesState (false);
        Art::setFaces (f.button, f.off, f.on);
        f.button.setTooltip (f.tip);
    }

    auto addLabels = [this] (std::initializer_list<std::pair<juce::Label*, const char*>> labels, float height)
    {
        // Captions and values go through the same setup and differ in font height, 10 against 22;
        // the texts given here are placeholders until the first update.
        for (auto& [label, text] : labels)
        {
            setUpLabel (*label, text, height);
            addAndMakeVisible (label);
        }
    };

    addLabels ({ { &barsCaption, "Bars" }, { &beatsCaption, "Beats" }, { &divsCaption, "Divs" }, { &ticksCaption, "Ticks" },
                 { &bpmCaption, "BPM" }, { &tracksCaption, "Tracks" }, { &timeCaption, "Time" } }, 10.0f);
    addLabels ({ { &bpmValue, "120" }, { &barsValue, "000" }, { &beatsValue, "000" }, { &divsValue, "000" },
                 { &ticksValue, "000" }, { &tracksValue, "0" }, { &timeValue, "00:00:00" } }, 22.0f);

    const bool click = processor.isClickActive();
    addChildComponent (clickLaneView);
    // Set before setSize below, because resized reads this flag to choose the lane offset and
    // width.
    clickLaneView.setVisible (click);

    for (int i = 0; i < Processor::numLanes; ++i)
    {
        auto* lane = laneViews.add (new LaneComponent (i));
        // The lane becomes a direct child, which is how it later finds this editor and the
        // processor.
        addAndMakeVisible (lane);
        lane->barsPicker.setVisible (click);
        lane->beatsPicker.setVisible (click);
    }

    lastFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();

    setUpLabel (loopCaption, "LOOP", 12.0f);
    loopCaption.setColour (juce::Label::textColourId, juce::Colour (0xff808080));
    addAndMakeVisible (loopCaption);

    // This calls resized, so the click panel and the lanes have to exist by now; the refresh that
    // follows fills in the values.
    setSize (click ? 800 : 702, click ? 600 : 540);
    refreshFromProcessor();
}

MainAudioFilePlayerComponent::~MainAudioFilePlayerComponent()
{
    // No tick may arrive while the lanes it writes to are being destroyed.
    stopTimer();

    for (auto* b : { &multiButton, &singleButton, &syncButton, &folderButton, &loopButton, &clickButton, &playButton, &toStartButton })
        b->removeListener (this);
}

//==============================================================================
juce::String MainAudioFilePlayerComponent::lengthText (double seconds, juce::int64 samples)
{
    juce::String duration;

    // The limit is tested before rounding, so 59.999 still takes this branch and reads "60 sec".
    if (seconds < 60.0)
    {
        char text[32];
        std::snprintf (text, sizeof (text), "%.2f", std::round (seconds * 100.0) / 100.0);
        duration = juce::String (text);

        // Zeros go first and then the point: "2.50" becomes "2.5", and "10.00" becomes "10." and
        // then "10". Without a point in the text, trimming zeros would eat into the whole number.
        if (duration.containsChar ('.'))
            duration = duration.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

        duration << " sec";
    }
    else
    {
        // Rounding to whole seconds before the split keeps the seconds below 60: 119.6 becomes 120
        // and reads 2':0", and 125.4 reads 2':5".
        const auto whole = (juce::int64) std::llround (seconds);
        duration << juce::String (whole / 60) << "':" << juce::String (whole % 60) << "\"";
    }

    return duration + " (" + juce::String (samples) + " samples)";
}

juce::String MainAudioFilePlayerComponent::extensionOf (const juce::String& path)
{
    const int dot = path.lastIndexOfChar ('.');
    const int separator = path.lastIndexOf (juce::File::getSeparatorString());
    // The dot counts if it comes after the last separator, so a dot in a folder name gives no
    // extension. The result keeps its dot: "song.wav" gives ".wav".
    return dot >= 0 && dot > separator ? path.substring (dot) : juce::String();
}

bool MainAudioFilePlayerComponent::isAcceptedExtension (const juce::String& path)
{
    const auto extension = extensionOf (path);
    // A path without an extension passes, and so can a folder; filesDropped turns folders away
    // later by testing for an existing file.
    return extension.isEmpty() || juce::String (filePatterns).containsIgnoreCase (extension);
}

//==============================================================================
void MainAudioFilePlayerComponent::refreshFromProcessor()
{
    // Toggle states, label texts and the volume are set without notification, so copying the state
    // into the view does not trigger the listeners that write to the processor.
    const auto& lanes = processor.getLanes();
    const bool click = processor.isClickActive();

    loopButton.setToggleState (processor.isLooping(), juce::dontSendNotification);

    int files = 0;

    for (int i = 0; i < Processor::numLanes; ++i)
        files += lanes.lane (i).hasFile ? 1 : 0;

    tracksValue.setText (juce::String (files), juce::dontSendNotification);
    syncButton.setToggleState (processor.isFollowingGlobalPlayhead(), juce::dontSendNotification);

    // The click button's state remembers which of the two layouts is built.
    if (clickButton.getToggleState() != click)
    {
        // Visibility changes come before setBounds, since resized looks at the click panel to pick
        // the layout.
        for (auto* lane : laneViews)
        {
            lane->barsPicker.setVisible (click);
            lane->beatsPicker.setVisible (click);
        }

        clickLaneView.setVisible (click);
        clickButton.setToggleState (click, juce::dontSendNotification);
        setBounds (getX(), getY(), click ? 800 : 702, click ? 600 : 540);

        // The plugin editor took its size from this component once, so it has to be resized along
        // with it. During construction there is no parent yet and the step is skipped.
        if (auto* parent = getParentComponent())
            parent->setBounds (parent->getX(), parent->getY(), getWidth(), getHeight());

        // setBounds lays out again just when the size differs. Called from the constructor with
        // click on, the size is already 800 by 600, so the layout is asked for explicitly.
        resized();
    }

    for (int i = 0; i < Processor::numLanes; ++i)
    {
        const bool master = lanes.slot (i).isMaster.load();
        laneViews[i]->masterButton.setToggleState (master, juce::dontSendNotification);
        // Full opacity marks the pickers of the master lane; those of other lanes are dimmed.
        laneViews[i]->barsPicker.setAlpha (master ? 1.0f : 0.2f);
        laneViews[i]->beatsPicker.setAlpha (master ? 1.0f : 0.2f);
    }

    playButton.setToggleState (processor.isPlaying(), juce::dontSendNotification);
    multiButton.setToggleState (lanes.playMode.load() == 0, juce::dontSendNotification);
    // Single is taken as the opposite of multi, so exactly one of the two is lit whatever the mode
    // value is.
    singleButton.setToggleState (! multiButton.getToggleState(), juce::dontSendNotification);
    bpmValue.setText (juce::String (processor.getBpm(), 1), juce::dontSendNotification);

    if (clickLaneView.isVisible())
    {
        const auto accent = processor.getClickNote (true), beat = processor.getClickNote (false);
        // The panel has one channel picker for both clicks, and it shows the accent's channel.
        clickLaneView.channel.setValue (accent.channel);
        clickLaneView.accentNote.setValue (accent.note);
        clickLaneView.accentVelocity.setValue (accent.velocity);
        clickLaneView.accentLength.setValue (accent.length);
        clickLaneView.beatNote.setValue (beat.note);
        clickLaneView.beatVelocity.setValue (beat.velocity);
        clickLaneView.beatLength.setValue (beat.length);
    }

    for (int i = 0; i < Processor::numLanes; ++i)
    {
        auto& view = *laneViews[i];
        const auto& lane = lanes.lane (i);
        const auto& slot = lanes.slot (i);
        const bool active = slot.active.load();

        view.activeButton.setToggleState (active, juce::dontSendNotification);
        view.leftMeter.setAlpha (active ? 1.0f : 0.2f);
        view.rightMeter.setAlpha (active ? 1.0f : 0.2f);
        view.progress.setAlpha (active ? 1.0f : 0.2f);

        // A name without a file means the lane remembers a file that is not loaded; its name is
        // shown in red, while a lane without a name reads "empty".
        const bool missing = lane.displayName.isNotEmpty() && ! lane.hasFile;
        view.nameLabel.setText (lane.displayName.isEmpty() ? juce::String ("empty") : lane.displayName, juce::dontSendNotification);
        view.nameLabel.setColour (juce::Label::textColourId, juce::Colour (missing ? 0xffff0000 : AudioFilePlayerArtwork::accent));
        view.lengthLabel.setText (lane.hasFile ? lengthText (lane.lengthInSeconds, lane.lengthInSamples) : juce::String(),
                                  juce::dontSendNotification);
        view.beatsPicker.setDisplayedValue (slot.numBeats.load());
        view.barsPicker.setDisplayedValue (slot.numBars.load());
        // The slot holds 0 to 1 and the knob 0 to 100. A notification here would send the value
        // back to the processor as a new gesture.
        view.volume.setValue (slot.volume.load() * 100.0, juce::dontSendNotification);
        view.volumeText.setText (processor.getParameterText (Processor::laneVolumeParameter + i), juce::dontSendNotification);
        view.output.setOutput (slot.output.load());
        view.oneShotButton.setToggleState (slot.oneShot.load(), juce::dontSendNotification);
    }

    // The counters and the time share the same box, so one group is hidden whenever the other is
    // shown. The track count belongs to neither and stays visible in both layouts.
    for (auto* label : { &barsCaption, &beatsCaption, &divsCaption, &ticksCaption, &bpmCaption, &barsValue, &beatsValue, &divsValue,
                         &ticksValue, &bpmValue })
        label->setVisible (click);

    timeCaption.setVisible (! click);
    timeValue.setVisible (! click);
}

void MainAudioFilePlayerComponent::timerCallback()
{
    const auto& lanes = processor.getLanes();
    const int master = processor.getMasterLane();
    // A player stopped part way through still counts as moving, so its time and progress stay on
    // screen until the playhead is back at 0.
    const bool moving = processor.isPlaying() || processor.getPlayheadFraction() != 0.0f;
    // A negative master index means there is no master lane, and it must not be used to look up a
    // lane.
    const double masterSeconds = master >= 0 ? lanes.lane (master).lengthInSeconds : 0.0;

    if (processor.isClickActive())
    {
        const auto c = processor.getCounters();
        barsValue.setText (juce::String ((juce::uint64) c.bar), juce::dontSendNotification);
        beatsValue.setText (juce::String ((juce::uint64) c.beat), juce::dontSendNotification);
        divsValue.setText (juce::String ((juce::uint64) c.sixteenth), juce::dontSendNotification);
        ticksValue.setText (juce::String ((juce::uint64) c.tick), juce::dontSendNotification);
    }
    else
    {
        // Elapsed time is the playhead's share of the master lane's length: 0.25 of 8 seconds
        // shows 2 seconds.
        const double elapsed = moving && master >= 0 ? masterSeconds * processor.getPlayheadFraction() : 0.0;
        timeValue.setText (Processor::formatTime ((float) elapsed), juce::dontSendNotification);
    }

    for (int i = 0; i < Processor::numLanes; ++i)
    {
        auto& view = *laneViews[i];
        const auto& slot = lanes.slot (i);

        if (lanes.lane (i).hasFile)
        {
            // Levels are written before the refresh, which looks at them to decide whether a
            // column needs a repaint. Each lane meter has a single column, hence channel 0.
            view.leftMeter.channel (0).level = slot.peakLeft.load();
            view.rightMeter.channel (0).level = slot.peakRight.load();
            view.leftMeter.refresh();
            view.rightMeter.refresh();

            // At the start position bars are forced to 0, even if a slot still holds a progress
            // value from before.
            const bool show = moving && master >= 0 && masterSeconds * processor.getPlayheadFraction() != 0.0;
            view.progress.progress = show ? juce::jlimit (0.0f, 1.0f, slot.progress.load()) : 0.0f;
            view.progress.repaint();
        }
        else if (view.progress.progress != 0.0f)
        {
            view.leftMeter.channel (0).level = 0.0f;
            view.rightMeter.channel (0).level = 0.0f;
            view.leftMeter.refresh();
            view.rightMeter.refresh();
            view.progress.progress = 0.0f;
            view.progress.repaint();
        }
    }
}

void MainAudioFilePlayerComponent::buttonClicked (juce::Button* b)
{
    // Switches send 0 or 1 as the opposite of what the processor reports at that moment, not of
    // what the button shows. The faces are left alone here and follow with refreshFromProcessor.
    if (b == &multiButton)
        processor.setParameter (Processor::playModeParameter, 0.0f);
    else if (b == &singleButton)
        processor.setParameter (Processor::playModeParameter, 1.0f);
    else if (b == &loopButton)
        processor.setParameter (Processor::loopParameter, processor.isLooping() ? 0.0f : 1.0f);
    else if (b == &clickButton)
        processor.setParameter (Processor::clickParameter, processor.isClickActive() ? 0.0f : 1.0f);
    else if (b == &playButton)
        processor.setParameter (Processor::playStopParameter, processor.isPlaying() ? 0.0f : 1.0f);
    else if (b == &toStartButton)
        processor.rewindToStart();
    else if (b == &folderButton)
        loadFolderIntoLanes();
    else if (b == &syncButton)
    {
        // The mode is read first, so the switch is based on the state at the click. Playback is
        // stopped and rewound before the mode changes, so the new mode begins from the start
        // position.
        const bool following = processor.isFollowingGlobalPlayhead();
        processor.stop();
        processor.rewindToStart();
        processor.setFollowsGlobalPlayhead (! following);
        refreshFromProcessor();
    }
}

//==============================================================================
bool MainAudioFilePlayerComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One acceptable path is enough to take the drag; filesDropped then tests the paths one by
    // one.
    for (auto& path : files)
        if (isAcceptedExtension (path))
            return true;

    return false;
}

void MainAudioFilePlayerComponent::filesDropped (const juce::StringArray& files, int, int y)
{
    int target = -1;

    // Just the height of the drop matters, not its x position. The search runs on after a match,
    // so if y were to fit two lanes, the lower one would win.
    for (int i = 0; i < laneViews.size(); ++i)
        if (y >= laneViews[i]->getY() && y <= laneViews[i]->getBottom())
            target = i;

    // A drop above the lanes, such as on the button row, loads nothing.
    if (target < 0)
        return;

    // A path that is not taken still uses up its lane, so the lanes follow the list.
    for (int position = 0; position < files.size(); ++position)
    {
        const juce::File file (files[position]);

        // A folder or a missing file counts as empty.
        if (! isAcceptedExtension (files[position]) || ! file.existsAsFile() || file.getSize() <= 0)
            continue;

        // Three files dropped on the lane with index 2 go to 2, 3 and 4; if the second is refused,
        // lane 3 keeps its content and the third still goes to 4. Files past the last lane are
        // left out.
        if (target + position > Processor::numLanes - 1)
            break;

        processor.loadLaneFile (target + position, files[position], file);
    }
}

void MainAudioFilePlayerComponent::loadFolderIntoLanes()
{
    const FileChooserService::Request request { FileChooserService::Mode::openFolder, "Please select the directory of files you want to load...",
                                                juce::File (lastFolder), filePatterns, true, false };
    const auto folder = FileChooserService::choose (request);

    // An empty File means no folder was chosen, and the remembered folder stays.
    if (folder == juce::File())
        return;

    // The parent is remembered, so the next chooser opens where this folder sits among its
    // neighbours.
    lastFolder = folder.getParentDirectory().getFullPathName();
    int lane = 0;

    // Subfolders are not searched, and lanes fill in the order in which the iterator delivers the
    // files, which is not sorted here.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, filePatterns, juce::File::findFiles))
    {
        if (lane >= Processor::numLanes)
            break;

        const auto file = entry.getFile();

        if (! file.existsAsFile() || file.getSize() <= 0)
            continue;

        // The lane advances after a successful load, so a file that fails leaves no gap: the next
        // one is tried in the same lane. A drop works differently and gives up the lane.
        if (processor.loadLaneFile (lane, file.getFullPathName(), file))
            ++lane;
    }
}

//==============================================================================
void MainAudioFilePlayerComponent::paint (juce::Graphics& g)
{
    // The white fill remains as the background when there is no texture.
    g.fillAll (juce::Colours::white);

    if (backgroundTexture.isValid())
    {
        g.setTiledImageFill (backgroundTexture, 0, 0, 1.0f);
        g.fillRect (getLocalBounds());
    }

    // The display box behind the counters is 256 by 36 and uses the same boxX as resized, so the
    // labels stay inside it in both layouts.
    drawRoundedBoxWithShadow (g, boxX(), 0, 256, 36, 4);
}

void MainAudioFilePlayerComponent::resized()
{
    const int box = boxX();
    singleButton.setBounds (6, 0, 50, 19);
    multiButton.setBounds (6, 19, 50, 19);
    loopButton.setBounds (78, -5, 43, 43);
    loopCaption.setBounds (78, 0, 43, 12);
    // Play sits 2 pixels right of the 256 wide box and the start button ends 2 pixels left of it,
    // so both move with the box.
    playButton.setBounds (box + 258, -3, 43, 43);
    syncButton.setBounds (playButton.getRight() + 2, 19, 50, 19);
    toStartButton.setBounds (box - 45, -3, 43, 43);
    clickButton.setBounds (getWidth() - 51, -3, 43, 43);
    folderButton.setBounds (clickButton.getX() - 47, -3, 43, 43);

    // Offsets are relative to the box; the last value starts at 200 and is 40 wide, so it ends at
    // 240, inside the box.
    const std::tuple<juce::Label*, juce::Label*, int> places[] = {
        { &barsCaption, &barsValue, 8 }, { &beatsCaption, &beatsValue, 44 }, { &divsCaption, &divsValue, 80 },
        { &ticksCaption, &ticksValue, 116 }, { &bpmCaption, &bpmValue, 156 }, { &tracksCaption, &tracksValue, 200 } };

    for (auto& [caption, value, x] : places)
    {
        caption->setBounds (box + x, 4, 36, 10);
        value->setBounds (box + x, 13, 40, 22);
    }

    // The time takes the same place as the bar, beat and other counters; refreshFromProcessor
    // decides which of them can be seen.
    timeCaption.setBounds (box + 8, 4, 200, 10);
    timeValue.setBounds (box + 8, 13, 200, 22);

    const bool click = clickLaneView.isVisible();
    int firstY = 42;

    if (click)
    {
        clickLaneView.setBounds (0, 42, 800, 60);
        // The panel ends at 102 and the lanes start at 60 + 43 = 103, which leaves one pixel
        // between them.
        firstY = clickLaneView.getHeight() + 43;
    }

    // Lanes repeat every 61 pixels: the third one starts at 42 + 122 = 164, or at 103 + 122 = 225
    // below the click panel.
    for (int i = 0; i < laneViews.size(); ++i)
        laneViews[i]->setBounds (0, firstY + 61 * i, click ? 800 : 702, laneHeight);
}
