#pragma once

#include "script/vm/KVSRTBaseObject.h"
#include <string>

/*
    A string value of a running script. The VM stack and string variables hold
    references to these objects; the text itself is a juce::String, shared between
    copies. A string variable owns one object for its whole life and assignment
    copies text into it.

    The text order used wherever the run time sorts or compares strings is code point
    order, case-sensitive, with a proper prefix before the longer text (isLessThan,
    isGreaterThan).

    Used by the thread that runs the script; the two shared constants may be read
    from any thread.
*/
class KVSRTString : public KVSRTBaseObject
{
public:
    static constexpr KVSRTTypeTag runtimeTypeTag = KVSRTTypeTag::string;

    KVSRTString() noexcept                          { typeTag = runtimeTypeTag; }

    /** Shares the given text. */
    explicit KVSRTString (const juce::String& text) : value (text)     { typeTag = runtimeTypeTag; }

    /** Takes the text over. */
    explicit KVSRTString (juce::String&& text) noexcept : value (std::move (text))   { typeTag = runtimeTypeTag; }

    /** Takes a null-terminated 8-bit text. */
    explicit KVSRTString (const char* text) : value (text)             { typeTag = runtimeTypeTag; }

    /** Takes the bytes of a standard string as UTF-8; the source string is consumed. */
    explicit KVSRTString (std::string&& text)
        : value (juce::String::fromUTF8 (text.data(), (int) text.size()))
    {
        typeTag = runtimeTypeTag;
        std::string().swap (text);
    }

    /** The text itself. */
    juce::String describe() const override   { return value; }

    /** The text. */
    juce::String value;

    /** The buffer a run last reserved room in when it grew this string as a temporary,
        and that room in bytes: a hint for the next piece, checked against the text's
        buffer before it is believed. */
    const char* reservedText = nullptr;
    std::size_t reservedBytes = 0;

    /** The shared constant "true" returned by BoolToString; never deleted or changed. */
    static KVSRTString& getSharedTrue() noexcept;

    /** The shared constant "false" returned by BoolToString; never deleted or changed. */
    static KVSRTString& getSharedFalse() noexcept;

    /** The three-way text order: negative when a sorts before b, 0 when the texts are
        equal, positive when a sorts after b. */
    static int compareText (const juce::String& a, const juce::String& b) noexcept;

    static bool isLessThan (const juce::String& a, const juce::String& b) noexcept     { return compareText (a, b) < 0; }
    static bool isGreaterThan (const juce::String& a, const juce::String& b) noexcept  { return compareText (a, b) > 0; }

    KV_DECLARE_POOLED_ALLOCATION (KVSRTString)

private:
    JUCE_LEAK_DETECTOR (KVSRTString)
};
