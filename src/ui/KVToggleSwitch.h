#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The on/off switch used in place of a check box. It behaves exactly like a toggle
    button; the look-and-feel's tick-box drawing recognises it and draws a rounded track
    in offColour or onColour with a round thumb, and "ON" or "OFF" when the switch is at
    least 48 pixels wide.

    Threads: message thread.
*/
class KVToggleSwitch : public juce::ToggleButton
{
public:
    /** The button text starts as the name (dialogs usually clear it). */
    explicit KVToggleSwitch (const juce::String& buttonName);
    ~KVToggleSwitch() override;

    juce::Colour offColour { 0xff555555 };     ///< track while off
    juce::Colour onColour { 0xff4682b4 };      ///< track while on
    juce::Colour thumbColour { 0xffc0c0c0 };   ///< the moving knob
    juce::Colour textColour { 0xfff5f5f5 };    ///< "ON" / "OFF"
    bool shaded = false;                       ///< translucent shading on track and thumb

    /** Switches at least this wide show "ON" or "OFF". */
    static constexpr int minimumWidthForText = 48;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVToggleSwitch)
};
