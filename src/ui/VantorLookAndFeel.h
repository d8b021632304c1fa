#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The base of the system's look-and-feel classes: declares the system's own drawing
    operations and holds the shared fonts and images.

    This is the minimal form that the UI toolkit will replace.
*/
class VantorLookAndFeel : public juce::LookAndFeel_V3
{
public:
    VantorLookAndFeel() = default;
    ~VantorLookAndFeel() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantorLookAndFeel)
};
