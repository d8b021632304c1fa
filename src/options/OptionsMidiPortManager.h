#pragma once

#include "options/MidiSelectorListBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

class EngineContext;

/**
    The "MIDI Ports" page of the options window: every MIDI input and output port with
    a tick; an unticked port is excluded at once (closed, and not opened again, also at
    later starts) and ticking it includes it again. The input list shows which ports
    the current rig follows for MIDI clock. "Local KV Port" cannot be excluded.

    The page holds no state: the excluded lists belong to the system and are changed
    through OptionsDialogServices.

    Threads: message thread.
*/
class OptionsMidiPortManager : public juce::Component,
                               public ISupportsMidiClock,
                               public IMidiDeviceSelector
{
public:
    explicit OptionsMidiPortManager (EngineContext& context);
    ~OptionsMidiPortManager() override;

    bool isMidiDeviceEnabled (const juce::String& deviceName, bool isInput) override;
    void setMidiDeviceEnabled (const juce::String& deviceName, bool isInput) override;
    juce::StringArray getInputsRespondingToMidiClock() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    MidiSelectorListBox& getInputList() noexcept    { return *inputList; }
    MidiSelectorListBox& getOutputList() noexcept   { return *outputList; }

private:
    EngineContext& context;
    juce::Label inputHeading, outputHeading;
    std::unique_ptr<MidiSelectorListBox> inputList, outputList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsMidiPortManager)
};
