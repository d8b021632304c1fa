#include "midi/TargetedMidiMessage.h"

// An entry is read item by item rather than with regular expressions: the standard
// library's matcher recurses once per repeated item, so a long system exclusive dump
// in a gig or song file overflowed the stack. The shapes accepted are those of the
// three patterns in the header's description, each after an optional "target:" prefix
// (the target ends at the first colon, so a name with a colon in it is not read back).

namespace
{
bool isHexDigit (juce::juce_wchar c)   { return juce::CharacterFunctions::getHexDigitValue (c) >= 0; }

bool isDecimal (const juce::String& item)
{
    return item.isNotEmpty() && item.containsOnly ("0123456789");
}

/** The two digits of a hex item ("0x3C" or "x3C"), or empty when the item is not one. */
juce::String hexDigits (const juce::String& item)
{
    const auto digits = item.startsWith ("0x") ? item.substring (2) : item.startsWith ("x") ? item.substring (1) : juce::String();
    return digits.length() == 2 && isHexDigit (digits[0]) && isHexDigit (digits[1]) ? digits : juce::String();
}

/** A hex item whose first digit is one of these (and, when given, whose second is that). */
bool isHexItem (const juce::String& item, const char* firstDigits, juce::juce_wchar second = 0)
{
    const auto digits = hexDigits (item);
    return digits.isNotEmpty() && juce::String (firstDigits).containsChar (digits[0]) && (second == 0 || digits[1] == second);
}

/** A data byte: hex 00 to 7F, or any decimal number. */
bool isDataItem (const juce::String& item)   { return isHexItem (item, "01234567") || isDecimal (item); }

bool allDataItems (const juce::StringArray& items, int from, int to)
{
    for (int i = from; i < to; ++i)
        if (! isDataItem (items[i]))
            return false;
    return true;
}

/** A byte item: with an "x" hex digits, otherwise a decimal number (modulo 256). */
int readItem (const juce::String& item)
{
    if (item.containsChar ('x'))
        return item.fromFirstOccurrenceOf ("x", false, false).getHexValue32() & 0xff;
    return item.getIntValue() & 0xff;
}

enum class EntryKind { none, channel, sysex, system };

EntryKind kindOf (const juce::StringArray& items)
{
    const int n = items.size();
    if (n == 0)
        return EntryKind::none;

    if ((n == 2 || n == 3) && (isHexItem (items[0], "89ABCDEabcde") || isDecimal (items[0])) && allDataItems (items, 1, n))
        return EntryKind::channel;
    if (n >= 2 && isHexItem (items[0], "Ff", '0') && isHexItem (items[n - 1], "Ff", '7') && allDataItems (items, 1, n - 1))
        return EntryKind::sysex;
    if (isHexItem (items[0], "Ff") && juce::String ("12345689ABCDEFabcdef").containsChar (hexDigits (items[0])[1])
        && allDataItems (items, 1, n))
        return EntryKind::system;
    return EntryKind::none;
}

/** Splits a trimmed entry into the target it names (empty when none) and its items. */
juce::StringArray splitEntry (const juce::String& token, juce::String& named)
{
    auto body = token;
    const int colon = token.indexOfChar (':');
    if (colon >= 0)
    {
        named = token.substring (0, colon);
        if (named.containsAnyOf ("\r\n"))   // a target name is one line
            return {};
        body = token.substring (colon + 1);
    }

    auto items = juce::StringArray::fromTokens (body, " \t\r\n\v\f", "");
    items.removeEmptyStrings();
    return items;
}
} // namespace

juce::String TargetedMidiMessage::toHexText (const juce::MidiMessage& message)
{
    juce::StringArray bytes;
    for (int i = 0; i < message.getRawDataSize(); ++i)
        bytes.add ("0x" + juce::String::toHexString ((int) message.getRawData()[i]).paddedLeft ('0', 2).toUpperCase());
    return bytes.joinIntoString (" ");
}

juce::String TargetedMidiMessage::listToText (const juce::Array<TargetedMidiMessage>& list)
{
    juce::StringArray entries;
    for (auto& entry : list)
        entries.add (entry.target + ": " + toHexText (entry.message));
    return entries.joinIntoString (", ");
}

juce::String TargetedMidiMessage::parseList (const juce::String& text, juce::Array<TargetedMidiMessage>& list,
                                             const juce::String& separators)
{
    list.clearQuick();
    if (text.isEmpty())
        return {};

    juce::StringArray tokens;
    tokens.addTokens (text, separators, "");
    juce::String target;

    for (auto& rawToken : tokens)
    {
        const auto token = rawToken.trim();
        juce::String named;
        const auto items = splitEntry (token, named);
        const auto kind = kindOf (items);

        if (kind == EntryKind::none)
            return "Invalid message: " + token;

        if (named.isNotEmpty())
            target = named;
        if (target.isEmpty())
            return "Error: no MIDI Block defined before " + token;

        if (kind == EntryKind::channel)
        {
            const int status = readItem (items[0]);
            const int d1 = readItem (items[1]), d2 = items.size() > 2 ? readItem (items[2]) : 0;

            if (status < 0x80 || status > 0xef || d1 >= 0x80 || d2 >= 0x80)
                return "Error in " + token;

            const bool twoBytes = status >= 0xc0 && status <= 0xdf;
            const juce::uint8 bytes[] { (juce::uint8) status, (juce::uint8) d1, (juce::uint8) d2 };
            list.add ({ juce::MidiMessage (bytes, twoBytes ? 2 : 3), target });
        }
        else if (kind == EntryKind::sysex)
        {
            juce::Array<juce::uint8> bytes;
            bytes.ensureStorageAllocated (items.size());
            bytes.add (0xf0);
            for (int i = 1; i < items.size() - 1; ++i)
                bytes.add ((juce::uint8) readItem (items[i]));
            bytes.add (0xf7);
            list.add ({ juce::MidiMessage (bytes.getRawDataPointer(), bytes.size()), target });
        }
        else
        {
            if (items.size() > 3)
                return "Error in " + token;

            juce::uint8 bytes[3] {};
            for (int i = 0; i < items.size(); ++i)
                bytes[i] = (juce::uint8) readItem (items[i]);
            list.add ({ juce::MidiMessage (bytes, items.size()), target });
        }
    }

    return {};
}
