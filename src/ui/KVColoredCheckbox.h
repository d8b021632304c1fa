#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A tick box in a colour of its own (steel blue unless the owner sets another): the
    look-and-feel's tick-box drawing fills the box in the tick colour, faint while
    unticked, and in random colours while "hippyMode" is on. Used by the options pages
    and the marker action editors.

    Threads: message thread.
*/
class KVColoredCheckbox : public juce::ToggleButton
{
public:
    explicit KVColoredCheckbox (const juce::String& buttonName = {});
    ~KVColoredCheckbox() override;

    /** The colour of the box. */
    juce::Colour tickColour { 0xff4682b4 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVColoredCheckbox)
};
