#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Limits each piece of text inserted into an editor (a typed key or a paste) to a
    number of lines: at most the first 20000 characters are taken, split at "\n",
    "\r\n" and a lone "\r", lines from maxLines on are dropped (all of them when
    maxLines is 0 or less), and the rest is inserted joined with "\n". The limit is per
    insertion, not on the editor's total.

    Threads: message thread.
*/
class MaxAllowedLinesInputFilter : public juce::TextEditor::InputFilter
{
public:
    explicit MaxAllowedLinesInputFilter (int maximumLines) : maxLines (maximumLines) {}

    juce::String filterNewText (juce::TextEditor&, const juce::String& newInput) override;

    /** The rule above on a text. */
    static juce::String limitLines (const juce::String& text, int maximumLines);

    const int maxLines;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MaxAllowedLinesInputFilter)
};
