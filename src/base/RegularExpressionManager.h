#pragma once

#include <juce_core/juce_core.h>

/**
    One compiled Perl-compatible regular expression.

    The pattern is compiled once at construction with no options: matching works on
    the bytes of the UTF-8 text, is case-sensitive and has no UTF-8 mode. A pattern
    that fails to compile is not reported; such an instance simply never matches.

    Patterns used on every message or keystroke are compiled once (see the shared
    instances below, or function-local statics in their users); rare ones go through
    matchesRegularExpression, which compiles a temporary instance per call.

    Threads: a compiled instance may be used from any thread, also from several at
    once, because every match keeps its offsets on the caller's stack.
*/
class RegularExpressionManager
{
public:
    /** Compiles the pattern. A compile error leaves an instance that never matches. */
    explicit RegularExpressionManager (const juce::String& pattern);

    /** Frees the compiled pattern. */
    virtual ~RegularExpressionManager();

    /** Runs the pattern once over the text from its start.

        On a match the array holds the whole match and then the text of each capture
        group, up to the last group that took part in the match (a group before it
        that did not take part gives an empty string). The array is empty when nothing
        matches, when the pattern did not compile, or when more than
        maxCaptureGroups groups would be needed.
    */
    juce::StringArray getMatchGroups (const juce::String& text) const;

    /** True when the pattern matches somewhere in the text (anchors in the pattern decide where). */
    bool matches (const juce::String& text) const;

    /** True when the pattern compiled. */
    bool isValid() const noexcept   { return compiled != nullptr; }

    /** The largest number of capture groups whose texts a match can report. */
    static constexpr int maxCaptureGroups = 32;

    /** The whole text is an unsigned integer: "^\d+$". Shared, compiled once. */
    static const RegularExpressionManager& unsignedInteger();

    /** The whole text is an unsigned decimal number with a full stop: "^\d+\.\d+$". Shared, compiled once. */
    static const RegularExpressionManager& unsignedDecimal();

private:
    /** Runs the match into the given offset vector; returns PCRE's result code. */
    int execute (const char* subject, int length, int* offsets) const;

    /** Room for PCRE's offset vector: two thirds hold offsets (whole match plus 32 groups). */
    static constexpr int offsetVectorSize = 100;

    void* compiled = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RegularExpressionManager)
};

/** Compiles the pattern into a temporary instance and reports whether the text matches. */
bool matchesRegularExpression (const juce::String& text, const juce::String& pattern);
