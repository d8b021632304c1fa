#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/**
    Colours lyrics-and-chords source in the viewer's code editor: a chord group from
    "[" and a directive group from "{" are one token each (up to and including the first
    "]", "}" or line end), every other character is a token of its own.

    Threads: message thread; no state between calls.
*/
class KVChordProTokenizer : public juce::CodeTokeniser
{
public:
    enum TokenType { error = 0, identifier = 1, curlyBrace = 2, bracket = 3 };

    int readNextToken (juce::CodeDocument::Iterator&) override;
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;
};
