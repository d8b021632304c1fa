#pragma once

#include "internalplugins/audiofileplayer/FilmstripSlider.h"
#include "internalplugins/audiofileplayer/HighQualityMeter.h"
#include "internalplugins/audiofileplayer/NumBeatsComponent.h"
#include "internalplugins/audiofileplayer/OutputComponent.h"
#include "internalplugins/audiofileplayer/ProgressComponent.h"

class AudioFilePlayerAudioProcessor;
class MainAudioFilePlayerComponent;

/**
    One sample lane in the Audio File Player's editor: its number, on/off, load and
    remove buttons, the MASTER mark, file name, output, levels, volume, one-shot, the
    beats and bars pickers (with click generation on), length and progress.

    It keeps nothing of the lane: the editor's refresh writes what it shows and its
    timer the levels and progress. Its controls act on the block through the editor it
    sits in.

    Threads: message thread.
*/
class LaneComponent : public juce::Component,
                      public juce::Button::Listener,
                      public juce::ComboBox::Listener,
                      public juce::Slider::Listener
{
public:
    explicit LaneComponent (int laneIndex);
    ~LaneComponent() override;

    /** The load button: a file chooser from the editor's last folder, then the load. */
    void chooseAndLoadFile();

    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override {}
    void comboBoxChanged (juce::ComboBox*) override {}
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override {}

    void paint (juce::Graphics&) override;
    void resized() override;

    const int laneIndex;
    juce::String lastFolder;

    juce::Label number, nameLabel, volumeText, lengthLabel;
    juce::ImageButton activeButton, loadButton, removeButton, masterButton, oneShotButton;
    OutputComponent output;
    HighQualityMeter leftMeter, rightMeter;
    FilmstripSlider volume { "volume" };
    NumBeatsComponent barsPicker, beatsPicker;
    ProgressComponent progress;

private:
    MainAudioFilePlayerComponent* findEditor() const;
    AudioFilePlayerAudioProcessor* findProcessor() const;
};
