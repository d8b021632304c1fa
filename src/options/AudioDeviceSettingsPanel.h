#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

class OptionsAudio;

/**
    The lower part of the audio options page: the devices of one device type, their
    active channels, sample rate and buffer size, and the device's control panel and
    reset buttons.

    It never touches the live audio device. A change of output or input device goes to
    the page's own device manager at once (so the new device's channels, rates and
    sizes can be listed); a change of sample rate, buffer size or channels only edits
    the page's pending set-up and offers "Apply Settings".

    Threads: message thread.
*/
class AudioDeviceSettingsPanel : public juce::Component,
                                 public juce::ChangeListener,
                                 public juce::ComboBox::Listener,
                                 public juce::Button::Listener
{
public:
    struct SetupDetails
    {
        juce::AudioDeviceManager* manager = nullptr;
        juce::AudioDeviceManager::AudioDeviceSetup* pending = nullptr;
        int minNumInputChannels = 0, maxNumInputChannels = 256;
        int minNumOutputChannels = 0, maxNumOutputChannels = 256;
        bool useStereoPairs = false;
    };

    AudioDeviceSettingsPanel (juce::AudioIODeviceType& type, const SetupDetails& details);
    ~AudioDeviceSettingsPanel() override;

    /** Rebuilds the controls from the page's device manager. */
    void updateAllControls();

    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;

    /** The list of channels of one direction, a tick box per channel. */
    class ChannelSelectorListBox : public juce::ListBox,
                                   private juce::ListBoxModel
    {
    public:
        enum BoxType { audioInputType, audioOutputType };

        ChannelSelectorListBox (const SetupDetails& details, BoxType type, const juce::String& noItemsText);
        ~ChannelSelectorListBox() override;

        void refresh();
        void paint (juce::Graphics&) override;
        int getBestHeight (int preferredHeight);

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent&) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
        void returnKeyPressed (int row) override;

        /** A click on the row's tick box; with shift, all channels of the list at once. */
        void clickTickBox (int row, bool shiftDown);
        /** Flips one channel, as a single click on its tick box does. */
        void flipEnablement (int row);
        bool isChannelActive (int row) const;

        /** Flips one bit within the limits: a set bit is cleared only while more than
            minimum are set; setting one with maximum already set first clears the
            lowest set bit below index, else the highest. */
        static void flipBit (juce::BigInteger& bits, int index, int minimum, int maximum);

    private:
        juce::BigInteger& bits() const;
        bool& useDefault() const;
        void edited();

        const SetupDetails setup;
        const BoxType type;
        const juce::String noItemsMessage;
        juce::StringArray items;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelSelectorListBox)
    };

    // The controls, for the page and for tests (null while not shown).
    juce::ComboBox* getOutputDeviceList() const noexcept       { return outputDeviceDropDown.get(); }
    juce::ComboBox* getInputDeviceList() const noexcept        { return inputDeviceDropDown.get(); }
    juce::ComboBox* getSampleRateList() const noexcept         { return sampleRateDropDown.get(); }
    juce::ComboBox* getBufferSizeList() const noexcept         { return bufferSizeDropDown.get(); }
    ChannelSelectorListBox* getOutputChannels() const noexcept { return outputChanList.get(); }
    ChannelSelectorListBox* getInputChannels() const noexcept  { return inputChanList.get(); }
    juce::Button* getResetButton() const noexcept              { return resetDeviceButton.get(); }

    /** The buffer size item's text: "256 samples (5.3 ms)" at 48000 Hz (a rate of 0
        counts as 48000). */
    static juce::String bufferSizeText (int size, double sampleRate);

private:
    OptionsAudio* findPage() const;
    void updateOutputsComboBox();
    void updateInputsComboBox();
    void updateSampleRateComboBox (juce::AudioIODevice*);
    void updateBufferSizeComboBox (juce::AudioIODevice*);
    void fillDeviceList (juce::ComboBox&, bool inputs);
    juce::Label* attachLabel (std::unique_ptr<juce::Label>& label, juce::ComboBox& box, const juce::String& text);
    /** A list of settings to fill again: made with its label the first time, else
        emptied and no longer listened to (until it is filled). */
    juce::ComboBox& emptySettingList (std::unique_ptr<juce::ComboBox>& box, std::unique_ptr<juce::Label>& label,
                                      const juce::String& text);
    std::unique_ptr<juce::Label> makeHeading (const juce::String& text);

    juce::AudioIODeviceType& type;
    const SetupDetails setup;

    std::unique_ptr<juce::ComboBox> outputDeviceDropDown, inputDeviceDropDown, sampleRateDropDown, bufferSizeDropDown;
    std::unique_ptr<juce::Label> outputDeviceLabel, inputDeviceLabel, sampleRateLabel, bufferSizeLabel;
    std::unique_ptr<juce::Label> inputChanLabel, outputChanLabel;
    std::unique_ptr<juce::Label> outputHeading, inputHeading, propertiesHeading;
    std::unique_ptr<juce::TextButton> showUIButton, resetDeviceButton;
    std::unique_ptr<ChannelSelectorListBox> inputChanList, outputChanList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceSettingsPanel)
};
