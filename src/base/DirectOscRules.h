#pragma once

#include <juce_core/juce_core.h>

/**
    The rules of a widget's handle and of its direct OSC message, shared by the
    inspector's Advanced page and what the widget sends.

    - A handle keeps A-Z, a-z, 0-9 and "_"; every other character becomes "_". The
      handle field takes at most maxHandleLength of those characters.
    - A target address is an IPv4 address in dotted form whose four numbers are each
      0..255 (leading zeros allowed, at most three digits).
    - The argument of a new value v (0..1) per type: Default sends v; Float min + (max -
      min) x v; Integer that rounded, halves away from zero, not sent again while equal
      to the last number sent; String the entry at round((n - 1) x v) of n strings,
      nothing for fewer than two strings or while the index equals the last one sent.

    Threads: any; a Sender belongs to one widget and is used by one thread at a time.
*/
namespace DirectOscRules
{
constexpr int maxHandleLength = 30;
constexpr const char* handleCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";

/** The handle with every character outside A-Z, a-z, 0-9 made "_". */
juce::String normaliseHandle (const juce::String& handle);

/** Whether the text is a dotted IPv4 address with four numbers of 0..255. */
bool isIPv4Address (const juce::String& text);

/** The argument types of the direct message, in the order the page lists them. */
enum class Type { defaultType = 0, floatType = 1, integerType = 2, stringType = 3 };

/** One argument to send. */
struct Argument
{
    Type type = Type::defaultType;
    float floatValue = 0.0f;
    int intValue = 0;
    juce::String stringValue;
};

/** A widget's direct-OSC settings and what it sent last. */
struct Sender
{
    Type type = Type::defaultType;
    double minDouble = 0.0, maxDouble = 1.0;
    int minInt = 0, maxInt = 127;
    juce::StringArray strings { "Off", "On" };

    /** The argument for the new value, or false when nothing is to be sent. */
    bool makeArgument (double value, Argument& result);

    int lastIntSent = 0;
    bool intSent = false;
    int lastStringIndexSent = -1;
};
} // namespace DirectOscRules
