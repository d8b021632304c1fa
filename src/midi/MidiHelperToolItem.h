#pragma once

#include "midi/MidiHelperUtils.h"
#include "ui/KVButton.h"

class MidiHelperToolListPanel;

/**
    One row of the MIDI helper tool: a MIDI target, an event kind and the kind's values
    (or the SysEx bytes), with buttons to remove, duplicate and move the row.

    Threads: message thread.
*/
class MidiHelperToolItem : public juce::Component,
                           private juce::ComboBox::Listener,
                           private juce::Button::Listener
{
public:
    MidiHelperToolItem (MidiHelperToolListPanel& panel, const juce::String& fixedTarget);
    ~MidiHelperToolItem() override;

    static constexpr int rowWidth = 688, rowHeight = 60;

    /** The target shown and the message the row makes; false with no kind chosen or
        invalid SysEx text. */
    bool getMessage (juce::String& target, juce::MidiMessage& message) const;

    /** Shows the target and the message. */
    void setMessage (const juce::String& target, const juce::MidiMessage& message);

    /** Whether the row has a target text and an event kind (rows without are skipped). */
    bool hasTargetAndKind() const;

    /** The one-based position the row shows, as two digits at least. */
    void setPosition (int oneBasedPosition);

    MidiHelperUtils::Layout& getLayout() noexcept   { return layout; }

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

private:
    MidiHelperToolListPanel& panel;
    const juce::String fixedTarget;
    int position = 1;

    juce::Label lblPosition, label1, label2, label3, labelSysexStart, labelSysexEnd, labelInfo;
    KVButton btnRemove { "btnRemove" }, btnDuplicate { "btnDuplicate" };
    juce::ArrowButton btnUp { "btnUp", 0.75f, juce::Colour (0x7ff5f5f5) }, btnDown { "btnDown", 0.25f, juce::Colour (0x7ff5f5f5) };
    juce::ComboBox comboMidiOutSelector, comboMidiEventKind;
    KVTouchKeypad::IntLabelWithDialpad slider1 { "slider1", "0" }, slider2 { "slider2", "0" }, slider3 { "slider3", "1" };
    juce::TextEditor teSysex;
    MidiHelperUtils::Layout layout;

    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiHelperToolItem)
};
