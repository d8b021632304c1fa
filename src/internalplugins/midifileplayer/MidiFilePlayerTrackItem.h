#pragma once

#include "ui/IntLabelWithDialpad.h"
#include "ui/KVColoredCheckbox.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MidiFilePlayerEditorComponent;

/** One row of the MIDI File Player's track list: the track's number, name (its enable
    toggle), instrument name and channel use, and the channel mapping. The row only sets
    the processor's track parameters; the editor sets what it shows. Message thread. */
class MidiFilePlayerTrackItem : public juce::Component,
                                private juce::Button::Listener
{
public:
    MidiFilePlayerTrackItem (MidiFilePlayerEditorComponent& owner, int track, const juce::String& name);
    ~MidiFilePlayerTrackItem() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** "Multiple" (-1), "No channel events" (0), "Channel n" (1..16), else empty. */
    void setChannelInfo (int channel);

    KVColoredCheckbox tglTrackName, cbMap;
    juce::Label lblTrackNumber, lblInstrumentName, lblChannelNumber;
    KVTouchKeypad::IntLabelWithDialpad fMidiChannelComponent2 { "fMidiChannelComponent2", "1" };

private:
    MidiFilePlayerEditorComponent& owner;
    const int track;

    void buttonClicked (juce::Button*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiFilePlayerTrackItem)
};
