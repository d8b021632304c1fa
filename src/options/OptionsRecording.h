#pragma once

#include "options/OptionsSwitchRow.h"
#include "ui/IntLabelWithDialpad.h"

#include <juce_gui_basics/juce_gui_basics.h>

class EngineContext;

/**
    The recording set-up: the root folder of recordings, which input and output
    channels are recorded and which neighbours form stereo pairs, the WAV bit depth,
    whether MIDI input is recorded too, the free space and an estimate of the space a
    recording takes. Every control stores its option at once.

    The same component is the "Gig Recording" page of the options window
    (isOptionsPage true) and the content of the "Recording Options" dialog before a
    recording (false), which adds the start mode (now, or at a time of day), the
    estimate and a "Start" button ending the dialog with the chosen mode (2 now,
    3 delayed).

    A stored bit depth the WAV writer does not offer (20, say) is used, shown and
    estimated as the recorder writes it: 16 bits (usableRecordBitDepth).

    Threads: message thread.
*/
class OptionsRecording : public juce::Component,
                         public juce::Button::Listener,
                         public juce::ComboBox::Listener
{
public:
    OptionsRecording (EngineContext& context, bool isOptionsPage);
    ~OptionsRecording() override;

    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Recomputes the free space, the estimate and whether "Start" is enabled. */
    void updateSpaceEstimate();

    /** The estimate's text for a bit depth, sample rate, channel count and whether
        MIDI is recorded, with the warning when an hour needs more than freeGB. */
    static juce::String estimateText (int bitDepth, double sampleRate, int channels, bool midi,
                                      juce::int64 freeGB, bool& tooLittleSpace);

    /** The next quarter hour after hour:minute (14:14 gives 14:15, 23:50 gives 0:00). */
    static void nextQuarterHour (int& hour, int& minute);

    /** Runs the "Recording Options" dialog before a recording: 2 starts now, 3 at
        hour:minute, 0 does nothing. A test handler or KV_DIALOG_ANSWER answers the page
        in its own form: the message is the space estimate, the fields are the start
        mode ("Start immediately" or "Delayed start") and the start time's hours and
        minutes (the next quarter hour), the one button is "Start"; a box closed without
        it, or "Start" while nothing is chosen to record, starts nothing. */
    static int runDialog (EngineContext& context, juce::Component* anchor, int& hour, int& minute);

    /** A list of the input or output channels to record, one row per active channel
        of the device: a switch, the name and a STEREO or MONO badge. A pair's second
        row shows brackets instead. It keeps no copy of the choices: it reads and
        writes the options at each paint and click. */
    class RecordChannelSelector : public juce::ListBox,
                                  private juce::ListBoxModel
    {
    public:
        RecordChannelSelector (EngineContext& context, bool outputs);
        ~RecordChannelSelector() override;

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        /** Sets or clears the rows' bits (not the bits past the last row, nor pairs). */
        void setAllChannels (bool selected);
        /** The switch: flips the row (and its pair's second row); nothing on a second row. */
        void toggleChannel (int row);
        /** The badge: joins a MONO row with the next one or splits a pair; a warning
            where neither is possible. */
        void toggleStereoPair (int row);
        bool isChannelSelected (int row) const;
        bool startsPair (int row) const;
        bool isSecondOfPair (int row) const;
        /** The number of rows whose bit is set. */
        int countSelected() const;

        /** A click at x in a row, as the mouse gives it. */
        void clickRow (int row, int x);

        const juce::StringArray& getRowNames() const noexcept   { return names; }

        static constexpr int badgeWidth = 48;

    private:
        const bool outputs;
        juce::StringArray names;
        void changed();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordChannelSelector)
    };

    RecordChannelSelector& getInputs() noexcept    { return *inputs; }
    RecordChannelSelector& getOutputs() noexcept   { return *outputs; }

    static constexpr const char* stereoWarningKey = "ConvertMonoToStereoError";

private:
    EngineContext& context;
    const bool isOptionsPage;
    double sampleRate = 44100.0;

    juce::Label folderHeading { "new label", "Recording Folder" };
    juce::Label channelsHeading { "new label", "Channel Selection" };
    juce::Label propertiesHeading { "new label", "Properties" };
    juce::Label folder { "lblRecordFolder", {} };
    juce::TextButton showFolder { "Show" };
    juce::TextButton chooseFolder { "..." };
    juce::Label freeSpace { "lblFreeSpace", {} };
    juce::Label inputsLabel { "lblInputs", "Inputs" };
    juce::Label outputsLabel { "lblOutputs", "Outputs" };
    juce::TextButton clearInputs { "Clear all" }, selectInputs { "Select all" };
    juce::TextButton clearOutputs { "Clear all" }, selectOutputs { "Select all" };
    std::unique_ptr<RecordChannelSelector> inputs, outputs;
    OptionsSwitchRow recordMidi { "tglRecordMidi", "labelRecordMIDI", "Record MIDI input ",
                                  "Record all MIDI data into a file with separate track for each device" };
    juce::Label bitDepthCaption { "new label", "Bit depth:" };
    juce::ComboBox bitDepth { "cbBitDepth" };
    juce::Label startModeCaption { "lblStartMode", "Record start mode:" };
    juce::ComboBox startMode { "cbRecordingStartType" };
    juce::Label startTimeCaption { "lblStartTimeTitle", "Start time:" };
    KVTouchKeypad::IntLabelWithDialpad hours { "sliderStartHours", "00" };
    juce::Label colon { "new label", ":" };
    KVTouchKeypad::IntLabelWithDialpad minutes { "sliderStartMinutes", "00" };
    juce::Label spaceRequired { "lblSpaceRequired", {} };
    juce::TextButton start { "Start" };

    void setStartTimeVisible (bool);
    void showTwoDigits (KVTouchKeypad::IntLabelWithDialpad&, int value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsRecording)
};
