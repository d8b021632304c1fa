#pragma once

#include "ui/VantorLookAndFeel.h"

/**
    The system's default look-and-feel, a member of the application object and the
    default of every window.

    This is the minimal form that the UI toolkit will replace: a dark colour scheme
    and the (still empty) knob film-strip table of the widget style catalogue.
*/
class DefaultLookAndFeel : public VantorLookAndFeel
{
public:
    DefaultLookAndFeel();
    ~DefaultLookAndFeel() override;

    /** The knobs' vertical film strips, indexed by knob style. */
    juce::Array<juce::Image> knobImages;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DefaultLookAndFeel)
};
