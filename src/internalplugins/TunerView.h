#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The process-wide tuner view, hidden until the performer shows it.

    This is the minimal form that the tuner will replace: a component with the tuner
    mode switch.

    Threads: message thread.
*/
class TunerView : public juce::Component
{
public:
    TunerView();
    ~TunerView() override;

    /** Switches the tuner on or off. */
    void setTunerMode (bool on);
    bool isTunerMode() const noexcept   { return tunerMode; }

private:
    bool tunerMode = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerView)
};
