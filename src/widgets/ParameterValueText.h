#pragma once

#include <juce_core/juce_core.h>

/**
    The text a widget shows for its parameter while it is turned: the plug-in's own
    value text with the plug-in's unit ("4.4 s", "-12.0 dB").

    - The unit follows after a space, unless the text already ends with it or is empty.
    - A text that is a bare number with more decimals than a performer reads at a
      glance is rounded for showing: one decimal from 1 on and for 0 (none from 100 on), two
      below 1, and two significant digits below 0.1 ("4.366899" gives "4.4",
      "0.0123456" gives "0.012"). A number with fewer decimals, or any other text
      ("Off", "1/4 note", "-inf"), is shown as the plug-in wrote it.
*/
struct ParameterValueText
{
    static juce::String format (const juce::String& pluginText, const juce::String& unit);

    /** The number rounded as above, or the text unchanged when it is not a bare number. */
    static juce::String roundBareNumber (const juce::String& text);
};
