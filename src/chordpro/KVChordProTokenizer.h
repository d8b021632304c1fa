#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/**
    Colours lyrics-and-chords source in the viewer's code editor: a chord group from
    "[" and a directive group from "{" are one token each (up to and including the first
    "]", "}" or line end), every other character is a token of its own.

    Past the first maxColouredColumns characters of a line the rest of the line is one
    token: the editor copies each token of a line out of the line from its start, so a
    line of millions of tokens would take hours to show.

    Threads: message thread; no state between calls (the document is only read).
*/
class KVChordProTokenizer : public juce::CodeTokeniser
{
public:
    /** For the iterators of this document. */
    explicit KVChordProTokenizer (const juce::CodeDocument& document);

    enum TokenType { error = 0, identifier = 1, curlyBrace = 2, bracket = 3 };

    static constexpr int maxColouredColumns = 1000;

    int readNextToken (juce::CodeDocument::Iterator&) override;
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;

private:
    const juce::CodeDocument& document;
};
