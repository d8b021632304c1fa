#pragma once

#include "options/GlobalActionAssignments.h"
#include "options/MidiSelectorListBox.h"
#include "options/OptionsSwitchRow.h"
#include "ui/IntLabelWithDialpad.h"

#include <juce_gui_basics/juce_gui_basics.h>

class EngineContext;
class KVAudioDeviceManager;

/**
    The "Global MIDI Mappings" page of the options window: the MIDI assignments of the
    ten single global actions (kinds 0..9: variations, tuner, tap tempo, play, panic,
    master trim, direct variation access, rackspaces), learned, typed or cleared, with
    their momentary flags; whether next/previous variation stays in the rackspace; and
    how program changes, bank selects and song selects are taken (from which inputs,
    zero-based numbers, passing unused ones on, one fixed bank, one channel, song
    select as program change).

    Every change takes effect and is stored at once. A learn still running when the
    window shows another page or closes is ended.

    Threads: message thread.
*/
class OptionsMIDIMappings : public juce::Component,
                            public IMidiDeviceSelector,
                            public juce::Button::Listener,
                            public juce::ComboBox::Listener
{
public:
    explicit OptionsMIDIMappings (EngineContext& context);
    ~OptionsMIDIMappings() override;

    /** Ends a learn in progress on this page (the duplicate box when refused). */
    void endLearning (bool updateLearnButton)   { assignments->endLearning (updateLearnButton); }

    GlobalActionAssignments& getAssignments() noexcept   { return *assignments; }

    bool isMidiDeviceEnabled (const juce::String& deviceName, bool isInput) override;
    void setMidiDeviceEnabled (const juce::String& deviceName, bool isInput) override;

    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void setBankRemapControlsVisible (bool);

private:
    EngineContext& context;
    KVAudioDeviceManager* devices;

    juce::Label assignmentsHeading { "new label", "Global MIDI Assignments" };
    juce::Label programHeading { "new label", "Program Change Control" };
    std::unique_ptr<GlobalActionAssignments> assignments;
    OptionsSwitchRow variationsOnly { "tglVariationSwitchingOnly", "labelVariationSwitchingOnly",
                                      "Previous/Next variation stays within rackspace",
                                      "When enabled, Previous/Next messages are restricted to the current rackspace" };
    juce::ComboBox deviceMode { "cbProgramChangeDeviceMode" };
    std::unique_ptr<MidiSelectorListBox> deviceList;
    OptionsSwitchRow passUnused { "tglPassUnusedPCMessages", "labelPassUnused", "Pass unused PC messages",
                                  "When enabled - unused MIDI Program Change messages will be passed onto the active rackspace" };
    OptionsSwitchRow zeroBased { "tglStartPCAtZero", "labelUseZeroBased", "Use zero-based PC numbers",
                                 "Display zero instead of one for the first program change" };
    OptionsSwitchRow bankRemap { "cbIgnoreBankSwitching", "labelRemapIncoming", "Remap incoming bank select messages",
                                 "Convert all incoming bank select messages to a single bank" };
    juce::Label toBank { "labelMapToBank", "to bank" };
    KVTouchKeypad::IntLabelWithDialpad bankMSB { "sbProgramBankNumberMSB", "0" };
    juce::Label msbLabel { "labelMSB", "MSB" };
    KVTouchKeypad::IntLabelWithDialpad bankLSB { "sbProgramBankNumberLSB", "0" };
    juce::Label lsbLabel { "labelLSB", "LSB" };
    OptionsSwitchRow oneChannel { "cbSpecificPCChannel", "labelOnlyAcceptProgramChange",
                                  "Only accept program change messages on specific channel",
                                  "When checked, Korvane will only respond to program changes if they arrive on a specific MIDI channel" };
    KVTouchKeypad::IntLabelWithDialpad channel { "sbSpecificPCMIDIChannelNumber", "0" };
    OptionsSwitchRow songSelect { "tglSongSelectToPC", "labelMIDISongSelectToPC", "MIDI Song select to PC",
                                  "Convert incoming MIDI Song Select messages to Program Change messages" };
    juce::Label songSelectChannelLabel { "labelUseMidiChannelForSongSelect", "and use MIDI Channel" };
    KVTouchKeypad::IntLabelWithDialpad songSelectChannel { "sbSongSelectMidiChannel", "1" };

    std::vector<OptionsSwitchRow*> switchRows()   { return { &variationsOnly, &passUnused, &zeroBased, &bankRemap, &oneChannel, &songSelect }; }
    bool acceptsAnyDevice() const;
    void loadOptionValues();
    void bankChanged();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsMIDIMappings)
};
