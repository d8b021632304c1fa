#include "midi/TargetedMidiMessage.h"

#include <regex>

namespace
{
const std::regex& channelPattern()
{
    static const std::regex r (R"(^((.*?):\s*)?(0?x([89A-Ea-e][0-9A-Fa-f])|(\d+))(\s+(0?x([0-7][0-9A-Fa-f])|(\d+)))(\s+(0?x([0-7][0-9A-Fa-f])|(\d+)))?$)");
    return r;
}

const std::regex& sysexPattern()
{
    static const std::regex r (R"(^((.*?):\s*)?0?x(F|f)0((\s+(0?x([0-7][0-9A-Fa-f])|(\d+)))*?)\s+0?x(F|f)7$)");
    return r;
}

const std::regex& systemPattern()
{
    static const std::regex r (R"(^((.*?):\s*)?((0?x(F|f)([1-689A-Fa-f]))((\s+(0?x([0-7][0-9A-Fa-f])|(\d+)))*?))$)");
    return r;
}

/** A byte item: with an "x" hex digits, otherwise a decimal number (modulo 256). */
int readItem (juce::String item)
{
    if (item.containsChar ('x'))
        return item.fromFirstOccurrenceOf ("x", false, false).getHexValue32() & 0xff;
    return item.getIntValue() & 0xff;
}

juce::Array<int> readItems (const juce::String& text)
{
    juce::Array<int> bytes;
    for (auto& item : juce::StringArray::fromTokens (text, " \t", ""))
        if (item.isNotEmpty())
            bytes.add (readItem (item));
    return bytes;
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
        const auto utf8 = token.toStdString();
        std::smatch m;

        auto takeTarget = [&]() -> juce::String
        {
            const juce::String named (m[2].str());
            if (named.isNotEmpty())
                target = named;
            return target.isEmpty() ? "Error: no MIDI Block defined before " + token : juce::String();
        };

        if (std::regex_match (utf8, m, channelPattern()))
        {
            if (auto error = takeTarget(); error.isNotEmpty())
                return error;

            const int status = m[4].matched ? juce::String (m[4].str()).getHexValue32() : juce::String (m[5].str()).getIntValue() & 0xff;
            auto dataByte = [&] (int hexGroup, int decimalGroup)
            {
                if (m[(size_t) hexGroup].matched)
                    return juce::String (m[(size_t) hexGroup].str()).getHexValue32();
                if (m[(size_t) decimalGroup].matched)
                    return juce::String (m[(size_t) decimalGroup].str()).getIntValue() & 0xff;
                return 0;
            };
            const int d1 = dataByte (8, 9), d2 = dataByte (12, 13);

            if (status < 0x80 || status > 0xef || d1 >= 0x80 || d2 >= 0x80)
                return "Error in " + token;

            const bool twoBytes = status >= 0xc0 && status <= 0xdf;
            const juce::uint8 bytes[] { (juce::uint8) status, (juce::uint8) d1, (juce::uint8) d2 };
            list.add ({ juce::MidiMessage (bytes, twoBytes ? 2 : 3), target });
        }
        else if (std::regex_match (utf8, m, sysexPattern()))
        {
            if (auto error = takeTarget(); error.isNotEmpty())
                return error;

            juce::Array<juce::uint8> bytes;
            bytes.add (0xf0);
            for (auto b : readItems (juce::String (m[4].str())))
                bytes.add ((juce::uint8) b);
            bytes.add (0xf7);
            list.add ({ juce::MidiMessage (bytes.getRawDataPointer(), bytes.size()), target });
        }
        else if (std::regex_match (utf8, m, systemPattern()))
        {
            if (auto error = takeTarget(); error.isNotEmpty())
                return error;

            const auto items = readItems (juce::String (m[3].str()));
            if (items.size() > 3)
                return "Error in " + token;

            juce::uint8 bytes[3] {};
            for (int i = 0; i < items.size(); ++i)
                bytes[i] = (juce::uint8) items[i];
            list.add ({ juce::MidiMessage (bytes, items.size()), target });
        }
        else
        {
            return "Invalid message: " + token;
        }
    }

    return {};
}
