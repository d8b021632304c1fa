#pragma once

#include "options/OptionsSwitchRow.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The "Tap Tempo" page of the options window: which of the six tap-tempo algorithms
    turns the performer's taps into a tempo. A pick stores "tapTempoAlgorithm" and
    replaces the process-wide detector at once (setTapTempoAlgorithm: the new detector
    is swapped in atomically and the old one deleted later, so a tap being measured
    never meets a deleted detector).

    Opening the page changes nothing: the stored algorithm's switch is turned on
    quietly, and the running detector keeps its taps and its sensitivity. A stored
    index outside 0..5 shows the first algorithm ("Legacy"), which is the one the
    detector then runs.

    Threads: message thread.
*/
class OptionsTapTempo : public juce::Component,
                        public juce::Button::Listener
{
public:
    OptionsTapTempo();
    ~OptionsTapTempo() override;

    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Stores the index of the switch that is on and makes a new detector of it. */
    void algorithmChanged();

    static constexpr int numAlgorithms = 6;

    /** The switch of an algorithm (0..5). */
    juce::Button& getSwitch (int index)   { return rows[(size_t) index]->toggle; }

private:
    juce::Label heading { "new label", "Algorithms" };
    juce::Label intro { "new label", "Choose a tap tempo algorithm from the following list" };
    std::vector<std::unique_ptr<OptionsSwitchRow>> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsTapTempo)
};
