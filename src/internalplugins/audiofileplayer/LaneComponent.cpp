/*
 * Builds one lane row and turns its controls into calls on the audio processor. The lane holds no
 * processor pointer: handlers climb to the parent editor, take the processor from it and do
 * nothing if there is none. Buttons and slider write parameters or load and unload files, and
 * their faces are set from outside by the editor's refresh. Listeners are added in the constructor
 * and removed in the destructor, and painting relies on the child positions that resized has set.
 */
#include "internalplugins/audiofileplayer/LaneComponent.h"

#include "base/DialogService.h"
#include "base/FileChooserService.h"
#include "internalplugins/audiofileplayer/AudioFilePlayerArtwork.h"
#include "internalplugins/audiofileplayer/AudioFilePlayerAudioProcessor.h"
#include "internalplugins/audiofileplayer/MainAudioFilePlayerComponent.h"
#include "ui/DrawingHelpers.h"

namespace
{
    void setUpLabel (juce::Label& label, float height, juce::Justification justification, juce::Colour colour)
    {
        label.setFont (AudioFilePlayerArtwork::font (height));
        label.setJustificationType (justification);
        label.setColour (juce::Label::textColourId, colour);
        // Labels let clicks through to what lies under them, which matters where one overlaps a
        // control, as the volume text does with the knob.
        label.setInterceptsMouseClicks (false, false);
    }

    /** Sets a parameter of the block as one gesture. */
    void setInGesture (AudioFilePlayerAudioProcessor& p, int index, float value)
    {
        // The index lookup gives null when out of range, so the gesture calls are guarded
        // separately from the write.
        auto* parameter = p.getParameters()[index];

        if (parameter != nullptr)
            parameter->beginChangeGesture();

        // The write sits between begin and end so that a host recording automation sees one
        // complete edit.
        p.setParameter (index, value);

        if (parameter != nullptr)
            parameter->endChangeGesture();
    }
}

LaneComponent::LaneComponent (int index)
    : laneIndex (index), lastFolder (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName()),
      output (index), barsPicker (index, false), beatsPicker (index, true)
{
    using Icon = AudioFilePlayerArtwork::Icon;
    const juce::Colour accent (AudioFilePlayerArtwork::accent), grey (0xff808080);

    number.setText (juce::String (laneIndex + 1), juce::dontSendNotification);
    setUpLabel (number, 28.0f, juce::Justification::centred, juce::Colours::white);
    number.setAlpha (0.3f);
    addAndMakeVisible (number);

    struct Face { juce::ImageButton& button; juce::Image off, on; const char* tip; };
    const Face faces[] = {
        { activeButton, AudioFilePlayerArtwork::icon (Icon::speaker, false), AudioFilePlayerArtwork::icon (Icon::speaker, true), "Play/Silence this lane" },
        { loadButton, AudioFilePlayerArtwork::icon (Icon::folder, false), AudioFilePlayerArtwork::icon (Icon::folder, true), "Load new audio file to this lane" },
        { removeButton, AudioFilePlayerArtwork::icon (Icon::bin, false), AudioFilePlayerArtwork::icon (Icon::bin, true), "Remove audio file from this lane" },
        { masterButton, AudioFilePlayerArtwork::word ("MASTER", false), AudioFilePlayerArtwork::word ("MASTER", true), "" },
        { oneShotButton, AudioFilePlayerArtwork::word ("ONESHOT", false), AudioFilePlayerArtwork::word ("ONESHOT", true), "Play this lane one time only" },
    };

    for (auto& f : faces)
    {
        AudioFilePlayerArtwork::setFaces (f.button, f.off, f.on);
        // Clicks are reported on the press and not on the release.
        f.button.setTriggeredOnMouseDown (true);
        // A click does not flip the button by itself; its toggle state is written by the editor's
        // refresh from the processor, so the face shows the real state and not the request.
        f.button.setClickingTogglesState (false);
        f.button.addListener (this);
        f.button.setTooltip (f.tip);
        addAndMakeVisible (f.button);
    }

    nameLabel.setText ("SampleName", juce::dontSendNotification);
    setUpLabel (nameLabel, 14.0f, juce::Justification::centredLeft, accent);
    addAndMakeVisible (nameLabel);
    addAndMakeVisible (output);
    addAndMakeVisible (leftMeter);
    addAndMakeVisible (rightMeter);

    // The range is set before the listener is added, so setting up the slider cannot write a
    // volume to the processor.
    volume.setRange (0.0, 100.0);
    volume.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    volume.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    volume.setFilmstripImage (AudioFilePlayerArtwork::knobStrip());
    volume.setTooltip ("Volume control");
    volume.addListener (this);
    addAndMakeVisible (volume);

    setUpLabel (volumeText, 12.0f, juce::Justification::centred, grey);
    addAndMakeVisible (volumeText);

    // Pickers start dimmed; the editor's refresh brings those of the master lane to full opacity.
    barsPicker.setAlpha (0.2f);
    beatsPicker.setAlpha (0.2f);
    addAndMakeVisible (barsPicker);
    addAndMakeVisible (beatsPicker);

    setUpLabel (lengthLabel, 14.0f, juce::Justification::centredRight, grey);
    addAndMakeVisible (lengthLabel);
    addAndMakeVisible (progress);
}

LaneComponent::~LaneComponent()
{
    for (auto* b : { &activeButton, &loadButton, &removeButton, &masterButton, &oneShotButton })
        b->removeListener (this);

    volume.removeListener (this);
}

MainAudioFilePlayerComponent* LaneComponent::findEditor() const
{
    // The lane has to be a direct child of the editor. With another parent, or with none, the cast
    // gives null and the handlers return without acting.
    return dynamic_cast<MainAudioFilePlayerComponent*> (getParentComponent());
}

AudioFilePlayerAudioProcessor* LaneComponent::findProcessor() const
{
    auto* editor = findEditor();
    return editor != nullptr ? &editor->getProcessor() : nullptr;
}

void LaneComponent::buttonClicked (juce::Button* b)
{
    auto* p = findProcessor();

    if (p == nullptr)
        return;

    const auto& slot = p->getLanes().slot (laneIndex);

    if (b == &activeButton)
    {
        // The new value is the opposite of the slot's state and not of the button's, so a face
        // that has not been refreshed yet cannot send the wrong value.
        p->setParameter (AudioFilePlayerAudioProcessor::laneActiveParameter + laneIndex, slot.active.load() ? 0.0f : 1.0f);
    }
    else if (b == &loadButton)
    {
        chooseAndLoadFile();
    }
    else if (b == &removeButton)
    {
        p->unloadLane (laneIndex);
    }
    else if (b == &masterButton)
    {
        // Posted to run after this click handler has returned, so the message does not open inside
        // the button's mouse handling. The lambda captures nothing and does not depend on the lane
        // still existing.
        juce::MessageManager::callAsync ([]
        {
            DialogService::showMessage (DialogService::Icon::info, "Information",
                                        "Master lane is a lane with the longest file (sample) loaded. It determines the overall "
                                        "length of your loop.\nIt is automatically selected and cannot be changed.");
        });
    }
    else if (b == &oneShotButton)
    {
        // Here the button's own toggle state is the source; it mirrors the slot because the
        // editor's refresh copies it there.
        setInGesture (*p, AudioFilePlayerAudioProcessor::laneOneShotParameter + laneIndex, oneShotButton.getToggleState() ? 0.0f : 1.0f);
    }
}

void LaneComponent::sliderValueChanged (juce::Slider* s)
{
    if (s != &volume)
        return;

    // The knob runs from 0 to 100 and the parameter from 0 to 1, so 75 is sent as 0.75. The
    // editor's refresh sets the knob without notification, so it does not come back through here.
    if (auto* p = findProcessor())
        setInGesture (*p, AudioFilePlayerAudioProcessor::laneVolumeParameter + laneIndex, (float) (volume.getValue() / 100.0));
}

void LaneComponent::chooseAndLoadFile()
{
    auto* editor = findEditor();

    if (editor == nullptr)
        return;

    // The editor's folder wins over the lane's own copy, so a folder picked in one lane is where
    // the next lane's chooser starts.
    lastFolder = editor->lastFolder;

    // Set until the load has returned: files dropped on the main window meanwhile are ignored.
    fileChooserShowing = true;

    const FileChooserService::Request request { FileChooserService::Mode::openFile, "Please select the audio file you want to load...",
                                                juce::File (lastFolder), MainAudioFilePlayerComponent::filePatterns, true, false };
    const auto chosen = FileChooserService::choose (request);

    // An empty File means that nothing was chosen; both folders then stay as they were.
    if (chosen != juce::File())
    {
        lastFolder = chosen.getParentDirectory().getFullPathName();
        editor->lastFolder = lastFolder;

        // The folder has been remembered by now even if the file is refused for being missing or
        // empty.
        if (chosen.getFullPathName().isNotEmpty() && chosen.existsAsFile() && chosen.getSize() > 0)
            editor->getProcessor().loadLaneFile (laneIndex, chosen.getFullPathName(), chosen);
    }

    fileChooserShowing = false;
}

void LaneComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.brighter (0.15f).withAlpha (1.0f));
    // The boxes are painted by the lane and so lie behind the child components, using their
    // current bounds.
    drawRoundedBoxWithShadow (g, nameLabel.getX(), nameLabel.getY(), nameLabel.getWidth(), nameLabel.getHeight(), 2);
    drawRoundedBoxWithShadow (g, output.getX(), output.getY(), output.getWidth(), output.getHeight(), 2);
    // One box holds both the length text and the progress bar: it starts at the label's top and
    // reaches 4 pixels past the bar on either side.
    drawRoundedBoxWithShadow (g, progress.getX() - 4, lengthLabel.getY(), progress.getWidth() + 8, getHeight() - 20, 4);
}

void LaneComponent::resized()
{
    const int W = getWidth();
    number.setBounds (0, 6, 44, 44);
    activeButton.setBounds (32, 9, 43, 43);
    loadButton.setBounds (94, 36, 19, 20);
    removeButton.setBounds (loadButton.getRight() + 4, 36, 19, 20);
    masterButton.setBounds (160, 36, 50, 19);
    nameLabel.setBounds (94, 6, 216, 24);
    output.setBounds (230, 36, 80, 18);
    leftMeter.setBounds (326, 6, 7, 48);
    rightMeter.setBounds (337, 6, 7, 48);
    volume.setBounds (362, 2, 47, 47);
    volumeText.setBounds (volume.getX() + 4, 44, 40, 19);
    oneShotButton.setBounds (420, 9, 50, 19);
    // The pickers and the length area are placed from the right edge. At width 800 the pickers
    // start at 480, clear of the one-shot button that ends at 470; at 702 they would start at 382
    // and cover it, but the editor hides them in that layout.
    barsPicker.setBounds (W - 320, 3, 48, 52);
    beatsPicker.setBounds (barsPicker.getRight() + 2, 3, 48, 52);
    lengthLabel.setBounds (W - 210, 12, 200, 24);
    progress.setBounds (W - 210, 32, 200, 16);
}
