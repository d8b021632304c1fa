#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/**
    Splits KVScript text into tokens for the code editor's colouring.

    The rules are those of a C-family tokeniser; identifiers are KVScript keywords when
    they are in the keyword table under their own length (2 to 25 characters),
    compared without regard to case. The grammar's lexer is not involved: this only
    colours text, so it never fails on bad input.

    Threads: any (no state).
*/
class KVScriptCodeTokeniser : public juce::CodeTokeniser
{
public:
    /** The token types, which are also the indices into the colour scheme. */
    enum TokenType
    {
        tokenType_error = 0,
        tokenType_comment,
        tokenType_keyword,
        tokenType_operator,
        tokenType_identifier,
        tokenType_integer,
        tokenType_float,
        tokenType_string,
        tokenType_bracket,
        tokenType_punctuation,
        tokenType_preprocessor,     ///< never produced; the scheme names it
        numTokenTypes
    };

    /** The longest identifier that can be a keyword. */
    static constexpr int maxKeywordLength = 25;

    KVScriptCodeTokeniser() = default;

    int readNextToken (juce::CodeDocument::Iterator& source) override;
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;

    /** True when the text is a keyword (any case). */
    static bool isKeyword (const juce::String& word);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVScriptCodeTokeniser)
};
