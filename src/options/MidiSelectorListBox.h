#pragma once

#include "options/IMidiDeviceSelector.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The MIDI ports of one direction, a tick box per port. What a tick means and what a
    flip does is up to the owner (IMidiDeviceSelector), asked at every paint. The owner
    hands the port names over when the list is built: inputs end with "Local KV Port". An
    input list of an owner that is also an ISupportsMidiClock shows an "Rx Clock"
    indicator at the right of each port, lit while the port is enabled and the current
    rig follows its MIDI clock.

    Threads: message thread.
*/
class MidiSelectorListBox : public juce::ListBox,
                            private juce::ListBoxModel
{
public:
    MidiSelectorListBox (IMidiDeviceSelector* owner, bool isInput, const juce::StringArray& portNames);
    ~MidiSelectorListBox() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int lastRowSelected) override;
    void paint (juce::Graphics&) override;

    /** Flips the port of that row through the owner, then repaints. */
    void toggleRow (int row);

    /** A click at x in a row (as the mouse would give it). */
    void clickRow (int row, int x);

    /** True when the row's clock indicator is lit. */
    bool isClockLit (int row);
    bool hasClockColumn() const noexcept   { return clockSupport != nullptr; }

    const juce::StringArray& getDeviceNames() const noexcept   { return deviceNames; }

    static constexpr int clockColumnWidth = 72;

private:
    const juce::String emptyText { "no devices" };
    juce::StringArray deviceNames;
    const bool isInput;
    IMidiDeviceSelector* owner;
    ISupportsMidiClock* clockSupport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiSelectorListBox)
};
