#include "scriptsystem/SystemFunctionFamilies.h"
#include "base/MusicalText.h"
#include "base/RegularExpressionManager.h"
#include "script/vm/ScriptRuntimeLog.h"
#include "script/vm/SysexMessageManager.h"

#include <stdexcept>

/*
    The sysex functions: a script's system exclusive message as hexadecimal text, built
    from text, and its bytes read and changed in place. They run on the script's thread
    and change only the sysex objects the script holds.
*/
namespace
{
    using Table = SystemFunctionCatalogue::ImplementationTable;
    using G = SystemFunctionCatalogue::Group;

    /** The length scripts see: the byte count of a message that starts with F0, else 2. */
    int lengthOf (const juce::MidiMessage& m) noexcept
    {
        return m.getRawDataSize() > 0 && m.getRawData()[0] == 0xf0 ? m.getRawDataSize() : 2;
    }

    int storedByte (const juce::MidiMessage& m, int index) noexcept
    {
        return index >= 0 && index < m.getRawDataSize() ? (int) m.getRawData()[index] : 0;
    }

    const RegularExpressionManager& sysexTextPattern()
    {
        static const RegularExpressionManager pattern ("#?(\\s*(f|F)0(([0-7][0-9a-fA-F])|[ \n\r\t])*(f|F)7)");
        return pattern;
    }

    juce::String withoutWhiteSpace (const juce::String& text)
    {
        juce::String result;

        for (auto c : text)
            if (! juce::CharacterFunctions::isWhitespace (c))
                result += c;

        return result;
    }

    /** The bytes in hexadecimal, in groups of blockSize (1..8) bytes; a blockSize of 0
        or less puts each byte's index after it instead. */
    juce::String prettyText (const juce::MidiMessage& message, int blockSize, bool upperCase)
    {
        const auto groupSize = juce::jlimit (1, 8, blockSize);
        const auto indexed = blockSize <= 0;
        const auto size = message.getRawDataSize();
        juce::String text;

        for (int i = 0; i < size; ++i)
        {
            text += juce::String::toHexString ((int) message.getRawData()[i]).paddedLeft ('0', 2);

            if ((i + 1) % groupSize == 0 && i + 1 < size)
                text += " ";
        }

        if (upperCase)
            text = text.toUpperCase();

        if (! indexed)
            return text;

        juce::StringArray tokens;
        tokens.addTokens (text, " ", {});
        tokens.removeEmptyStrings();

        for (int i = 0; i < tokens.size(); ++i)
            tokens.set (i, tokens[i] + "," + juce::String (i));

        return tokens.joinIntoString ("    ");
    }

    /** The first sysex written in the text, or false when it holds none. */
    bool parseSysexText (const juce::String& text, juce::MidiMessage& result)
    {
        const auto groups = sysexTextPattern().getMatchGroups (text.trim());

        if (groups.size() < 2)
            return false;

        // Line feeds, carriage returns and tabs between the byte pairs go as blanks do.
        result = createSysexFromText (withoutWhiteSpace (groups[1]));
        return true;
    }
}

void SystemFunctionFamilies::addSysexFunctions (Table& t)
{
    t[{ G::sysex, "SM_Pretty" }] = [] (RuntimeEngine& e)
    {
        const auto upperCase = e.popInt() > 0;
        const auto blockSize = e.popInt();
        e.pushString (prettyText (e.popObject<SysexMessageManager>()->message, blockSize, upperCase));
    };

    t[{ G::sysex, "SM_CreateSysex" }] = [] (RuntimeEngine& e)
    {
        const auto message = e.popObject<SysexMessageManager>()->message;
        e.popObject<SysexMessageManager>()->message = message;
    };

    t[{ G::sysex, "SM_CreateSysexFromString" }] = [] (RuntimeEngine& e)
    {
        const auto text = e.popString();
        auto* target = e.popObject<SysexMessageManager>();
        juce::MidiMessage parsed;

        if (parseSysexText (text, parsed))
            target->message = parsed;
        else
            ScriptRuntimeLog::postScriptLogLine ("Invalid sysex message in string: '" + text.trim() + "'", true);
    };

    t[{ G::sysex, "SM_Length" }] = [] (RuntimeEngine& e)
    {
        e.pushInt (lengthOf (e.popObject<SysexMessageManager>()->message));
    };

    auto getValue = [] (RuntimeEngine& e)
    {
        const auto index = e.popInt();
        e.pushInt (e.popObject<SysexMessageManager>()->getByte (index));
    };
    t[{ G::sysex, "SM_GetValue" }] = getValue;
    t[{ G::sysex, "SM_GetByte" }] = getValue;

    t[{ G::sysex, "SM_GetValues" }] = [] (RuntimeEngine& e)
    {
        const auto second = e.popInt();
        const auto first = e.popInt();
        const auto& message = e.popObject<SysexMessageManager>()->message;
        const auto length = lengthOf (message);

        if (first < 0 || first >= length || second < first || second >= length)
            throw std::out_of_range ("Sysex indices out of bounds");

        std::int64_t value = 0;

        if (first > 0)
            for (int i = first; i <= second; ++i)
                value = value * 128 + storedByte (message, i);

        e.pushInt ((std::int32_t) value);
    };

    t[{ G::sysex, "SM_ChangeValue" }] = [] (RuntimeEngine& e)
    {
        const auto newValue = e.popInt();
        const auto index = e.popInt();
        auto* sysex = e.popObject<SysexMessageManager>();
        const auto length = lengthOf (sysex->message);

        if (index < 0 || index >= length)
        {
            ScriptRuntimeLog::writeToScriptLog ("Sysex index out of bounds");
            return;
        }

        // The framing bytes F0 and F7 stay as they are.
        if (index == 0 || index == length - 1 || index >= sysex->message.getRawDataSize())
            return;

        juce::MemoryBlock bytes (sysex->message.getRawData(), (size_t) sysex->message.getRawDataSize());
        static_cast<juce::uint8*> (bytes.getData())[index] = (juce::uint8) (newValue & 0x7f);
        sysex->message = juce::MidiMessage (bytes.getData(), (int) bytes.getSize(), sysex->message.getTimeStamp());
    };
}
