/*
 * Fills the string group of the implementation table with lambdas that take their arguments from
 * the RuntimeEngine and push what they compute. Arguments come off in reverse, so the last one a
 * script writes is popped first. The conversions sit in StringFunctionHelpers, outside the
 * lambdas, and the lambdas call them. Several of those write into a buffer the caller provides and
 * return a length without ending the text with a null. Bad input mostly ends in a neutral result
 * such as an empty string, 0 or -1, while bad note names, note numbers and byte lengths raise a
 * script runtime error.
 */
#include "scriptsystem/SystemFunctionFamilies.h"
#include "script/vm/KVSDynamicArrayInstance.h"
#include "base/MusicalText.h"
#include "base/SafeFileWriter.h"
#include "base/UserFolders.h"
#include "base/XmlFileReader.h"
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

/*
    The string functions: search, cut, replace, trim and case; conversions between
    text and numbers, booleans, note names and hexadecimal; comma splitting and time
    strings; environment variables and text files. Indexes and lengths count
    characters (code points). Run on the thread that runs the script; the file
    functions do their file input and output there.
*/
namespace
{
    using Table = SystemFunctionCatalogue::ImplementationTable;
    using G = SystemFunctionCatalogue::Group;
    using StringArrayObject = KVSDynamicArrayInstance<juce::String>;

    /** The C library's atoi reading, limited to the 32-bit range: leading white space,
        an optional sign and the decimal digits up to the first other character. */
    std::int32_t readInteger (const juce::String& text) noexcept
    {
        // Works on any text without failing: no digits gives 0, and "  -12abc" gives -12.
        auto p = text.getCharPointer();

        while (! p.isEmpty() && (*p == ' ' || (*p >= 9 && *p <= 13)))
            ++p;

        bool negative = false;

        if (*p == '+' || *p == '-')
        {
            negative = (*p == '-');
            ++p;
        }

        std::int64_t value = 0;

        for (; *p >= '0' && *p <= '9'; ++p)
        {
            value = value * 10 + (*p - '0');

            // Holding the magnitude at 2147483648 on each digit keeps the 64-bit value from
            // overflowing on a long run of digits. It is one more than the largest positive
            // result, so "-2147483648" still comes out exactly, while "2147483648" is limited to
            // 2147483647 at the end.
            if (value > 2147483648LL)
                value = 2147483648LL;
        }

        if (negative)
            value = -value;

        return (std::int32_t) juce::jlimit<std::int64_t> (std::numeric_limits<std::int32_t>::min(),
                                                          std::numeric_limits<std::int32_t>::max(), value);
    }

    /** A file name from a script: absolute as given, otherwise taken from the
        process's working folder. */
    juce::File fileFromScript (const juce::String& name)
    {
        if (juce::File::isAbsolutePath (name))
            return juce::File (name);

        return juce::File::getCurrentWorkingDirectory().getChildFile (name);
    }
}

// Puts a carriage return before each line feed that does not have one yet, so text with mixed line
// ends comes out uniform: "a\nb\r\nc" becomes "a\r\nb\r\nc". A carriage return that stands alone
// is left as it is.
juce::String StringFunctionHelpers::withCarriageReturns (const juce::String& text)
{
    juce::String result;
    // The 16 spare bytes cover a few added returns; with more of them the string simply grows.
    result.preallocateBytes (text.getNumBytesAsUTF8() + 16);
    juce::juce_wchar previous = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (*p == '\n' && previous != '\r')
            result << '\r';

        result << juce::String::charToString (*p);
        // Remembers the source character, not the inserted one, so of two line feeds in a row each
        // gets its own carriage return.
        previous = *p;
    }

    return result;
}

namespace
{
    enum class Occurrence { afterFirst, upToFirst, afterLast, upToLast };

    // Finds one position and cuts there. With "a-b-c" and "-", the four kinds in the order of the
    // enumeration give "b-c", "a", "c" and "a-b"; with include set they give "-b-c", "a-", "-c"
    // and "a-b-".
    juce::String occurrence (const juce::String& source, const juce::String& sub, bool include, bool ignoreCase, Occurrence kind)
    {
        const bool first = (kind == Occurrence::afterFirst || kind == Occurrence::upToFirst);
        int index;

        // An empty search text counts as found at 0 for the first-occurrence kinds and as not
        // found for the last-occurrence kinds. So afterFirst gives the whole source, upToFirst
        // gives nothing, and both last kinds give the whole source.
        if (sub.isEmpty())
            index = first ? 0 : -1;
        else if (first)
            index = ignoreCase ? source.indexOfIgnoreCase (sub) : source.indexOf (sub);
        else
            index = ignoreCase ? source.lastIndexOfIgnoreCase (sub) : source.lastIndexOf (sub);

        // Only afterFirst answers a missing search text with an empty string; the other three
        // return the source unchanged, so a script cannot tell from them alone whether there was a
        // match.
        if (index < 0)
            return kind == Occurrence::afterFirst ? juce::String() : source;

        const int subLength = sub.length();

        if (kind == Occurrence::afterFirst || kind == Occurrence::afterLast)
            return source.substring (index + (include ? 0 : subLength));

        return source.substring (0, index + (include ? subLength : 0));
    }

    // Registers one name for one kind of cut. The kind is captured by value because the lambda
    // outlives this call.
    void addOccurrence (Table& t, const char* name, Occurrence kind)
    {
        t[{ G::strings, name }] = [kind] (RuntimeEngine& e)
        {
            // The two flags are popped in the order they are declared, ignoreCase before include;
            // swapping the declarators would swap their meaning for scripts.
            const bool ignoreCase = e.popInt() > 0, include = e.popInt() > 0;
            const auto sub = e.popString();
            const auto source = e.popString();
            e.pushString (occurrence (source, sub, include, ignoreCase, kind));
        };
    }

    // Lower-case digits without padding. Testing after the first digit makes 0 give "0" instead of
    // an empty string.
    juce::String hexDigits (std::uint32_t value)
    {
        juce::String digits;

        do
        {
            digits = juce::String::charToString ("0123456789abcdef"[value & 15]) + digits;
            value >>= 4;
        }
        while (value != 0);

        return digits;
    }
}

// The buffer needs room for 8 characters, the most a 32-bit value takes. 300 has the digits "12c",
// an odd count, and becomes "012c"; 0 becomes "00"; -1 is read as unsigned and becomes "ffffffff".
int StringFunctionHelpers::writeHexString (std::int32_t i, char* buffer) noexcept
{
    // The digits from the least significant, at the end of the buffer, then moved to
    // its start: at least one, and one "0" more for an odd number of them.
    char digits[8];
    int count = 0;

    // The count test lets the first digit through even when the value is 0; the unsigned copy
    // makes the shift bring in zeros, so the loop ends for negative values too.
    for (auto u = (std::uint32_t) i; count == 0 || u != 0; u >>= 4)
        digits[7 - count++] = "0123456789abcdef"[u & 15];

    int length = 0;

    if (count % 2 != 0)
        buffer[length++] = '0';

    std::memcpy (buffer + length, digits + 8 - count, (size_t) count);
    return length + count;
}

juce::String StringFunctionHelpers::intToHexString (std::int32_t i)
{
    char buffer[maxHexStringLength];
    return juce::String (buffer, (size_t) writeHexString (i, buffer));
}

// Splits the value into groups of seven bits, each written as one byte, the most significant
// first. 300 is 2 * 128 + 44, so it gives "022c", and with a minByteLength of 4 "0000022c". A
// negative value is taken as its unsigned 32 bits and needs five bytes: -1 gives "0f7f7f7f7f".
juce::String StringFunctionHelpers::intTo7BitHexString (std::int32_t i, int minByteLength)
{
    const int minLength = 2 * minByteLength;

    if (minByteLength < 1 || minByteLength > 64)
        throwSystemFunctionRuntimeException ("Invalid minByteLength value");

    auto u = (std::uint32_t) i;
    juce::String text;

    if (u == 0)
    {
        text = "00";
    }
    else
    {
        for (;;)
        {
            text = hexDigits (u & 0x7f) + text;

            // The text has an even length before each group is put in front, so an odd length
            // means that this group had a single digit and needs its leading zero.
            if (text.length() % 2 != 0)
                text = "0" + text;

            if (u < 128)
                break;

            u >>= 7;
        }
    }

    // Both lengths are even here, so the zeros added make whole bytes. A text already longer than
    // the minimum is not cut.
    while (text.length() < minLength)
        text = "0" + text;

    return text;
}

// Writes at most maxFields fields into the caller's array and returns how many it wrote; the rest
// of the line is dropped. An empty line gives no fields, but empty pieces count: "a,,b" gives
// three fields and "a," gives two.
int StringFunctionHelpers::parseCSVFields (const juce::String& line, juce::String* fields, int maxFields)
{
    const char* const text = line.toRawUTF8();

    if (*text == 0 || maxFields <= 0)
        return 0;

    // The fields are the line's pieces between commas (quotes do not protect a comma),
    // each without a pair of quotes around the whole of it and trimmed. A line that may
    // hold the placeholder text that quotes become on the way turns it into quotes too:
    // that line takes the way itself.
    if (std::strchr (text, '$') != nullptr)
    {
        static const juce::String placeholder ("$backslash$");

        juce::StringArray pieces;
        // With the quotes replaced beforehand, the tokeniser finds none to honour and splits at
        // each comma, as the loop for ordinary lines does.
        pieces.addTokens (line.replace ("\"", placeholder), ",", "\"");
        const int count = juce::jmin (pieces.size(), maxFields);

        for (int i = 0; i < count; ++i)
        {
            auto field = pieces[i].replace (placeholder, "\"");

            // The length test stops a lone quote from serving as both the opening and the closing
            // one. Quotes go before trimming, so a piece with a blank outside its quotes keeps
            // them.
            if (field.length() >= 2 && field.startsWithChar ('"') && field.endsWithChar ('"'))
                field = field.substring (1, field.length() - 1);

            fields[i] = field.trim();
        }

        return count;
    }

    int count = 0;

    for (const char* start = text;; )
    {
        const char* end = start;

        // Scanning bytes is enough: in UTF-8 a comma or a quote never appears inside a longer
        // character, so the cuts always fall between characters.
        while (*end != 0 && *end != ',')
            ++end;

        const char* first = start;
        const char* last = end;

        if (last - first >= 2 && *first == '"' && last[-1] == '"')
        {
            ++first;
            --last;
        }

        fields[count++] = juce::String (juce::CharPointer_UTF8 (first), juce::CharPointer_UTF8 (last)).trim();

        // Testing after the write is sound because maxFields is at least 1 here. The end of the
        // line is tested after the field too, which is how a trailing comma yields its empty last
        // field.
        if (*end == 0 || count == maxFields)
            return count;

        start = end + 1;
    }
}

// Gives the same fields as a list, with the same limit as a script array; the full capacity is
// allocated for the call and only the filled part is moved out.
juce::StringArray StringFunctionHelpers::parseCSV (const juce::String& line)
{
    std::vector<juce::String> fields ((size_t) KVSDynamicArray::capacity);
    const int count = parseCSVFields (line, fields.data(), KVSDynamicArray::capacity);
    juce::StringArray result;

    for (int i = 0; i < count; ++i)
        result.add (std::move (fields[(size_t) i]));

    return result;
}

// Returns the number of characters written, or -1 when the caller has to convert the number
// itself, which happens only with places above 0. The buffer must hold maxDoubleStringLength
// characters. 3.14159 with 2 places gives "3.14"; with 0 places 2.5 gives "3" and -2.5 gives "-3".
int StringFunctionHelpers::writeDoubleString (double d, int places, char* buffer) noexcept
{
    if (places > 0)
    {
        // The fixed notation as the framework's conversion writes it (a stream with the
        // classic locale, as printf's %.*f writes it), cut at the framework's 48
        // characters; not-a-number, the infinities and many places take that conversion.
        if (! std::isfinite (d) || places > maxDoublePlaces)
            return -1;

        // The largest double has 309 digits before the point, so the whole number is written here
        // first and cut afterwards. A text that did not fit would come back as an error and lead
        // to -1.
        char digits[400];
        const auto written = std::to_chars (digits, digits + sizeof (digits), d, std::chars_format::fixed, places);

        if (written.ec != std::errc())
            return -1;

        const auto length = juce::jmin ((int) (written.ptr - digits), maxDoubleStringLength);
        std::memcpy (buffer, digits, (size_t) length);
        return length;
    }

    // Rounded to the nearest integer, halves away from zero.
    const auto value = std::isnan (d) ? (juce::int64) 0 : (juce::int64) juce::jlimit (-9.2e18, 9.2e18, std::round (d));
    return (int) (std::to_chars (buffer, buffer + maxDoubleStringLength, value).ptr - buffer);
}

// The last piece is always hundredths of a second, with seconds, minutes and hours before it:
// "250" gives 2.5, "1:50" gives 1.5, "2:03:50" gives 123.5 and "1:02:03:50" gives 3723.5. A piece
// without digits counts as 0, and more than four pieces give -1.
double StringFunctionHelpers::timeStringToSeconds (const juce::String& text)
{
    juce::StringArray f;
    f.addTokens (text, ":", "");

    auto v = [&f] (int i) { return (double) readInteger (f[i]); };

    switch (f.size())
    {
        case 1:  return v (0) / 100.0;
        case 2:  return v (0) + v (1) / 100.0;
        case 3:  return 60.0 * v (0) + v (1) + v (2) / 100.0;
        case 4:  return 3600.0 * v (0) + 60.0 * v (1) + v (2) + v (3) / 100.0;
        default: return -1.0;
    }
}

// Uses the same reading as the script function StringToInt, so both limit large numbers alike.
std::int32_t StringFunctionHelpers::stringToInt (const juce::String& text) noexcept
{
    return readInteger (text);
}

// Each key is a group and a name, and the catalogue looks its rows up by exactly that pair; a
// changed spelling here leaves the row without an implementation. Where several arguments are
// popped, each has its own declaration, since the order in which C++ evaluates the arguments of
// one call is not fixed.
void SystemFunctionFamilies::addStringFunctions (Table& t)
{
    t[{ G::strings, "GetEnvVariable" }] = [] (RuntimeEngine& e)
    {
        const auto name = e.popString();
        // The returned pointer belongs to the environment and a later change may invalidate it, so
        // the text is copied straight away. An unset variable looks the same to the script as an
        // empty one.
        const char* value = std::getenv (name.toRawUTF8());
        e.pushString (value != nullptr ? juce::String::fromUTF8 (value) : juce::String());
    };

    t[{ G::strings, "SetEnvVariable" }] = [] (RuntimeEngine& e)
    {
        const auto value = e.popString();
        const auto name = e.popString();

        // An empty name or one with '=' cannot name a variable; such a call does nothing and the
        // script is not told. The final 1 replaces a value that is already set.
        if (name.isNotEmpty() && ! name.containsChar ('='))
            ::setenv (name.toRawUTF8(), value.toRawUTF8(), 1);
    };

    // A missing, refused or unreadable file and an exception all give an empty string, so the
    // script cannot tell a failure from an empty file. The push stands after the try block, so one
    // result is pushed whichever way the reading went.
    t[{ G::strings, "LoadStringFromTextFile" }] = [] (RuntimeEngine& e)
    {
        const auto name = e.popString();
        juce::String text;

        try
        {
            if (name.isNotEmpty())
            {
                const auto file = fileFromScript (name);

                // Only a regular text file: a pipe would hold the script for good.
                if (file.existsAsFile() && ! readRegularTextFile (file, XmlReadLimits::maxTextFileBytes, text))
                    text = {};
            }
        }
        catch (...)
        {
            text = {};
        }

        e.pushString (text);
    };

    // Pushes 1 when the file was written and 0 for an empty name, a failed write or an exception.
    // Line feeds are stored with carriage returns, so the file can be longer than the script's
    // text.
    t[{ G::strings, "SaveStringToTextFile" }] = [] (RuntimeEngine& e)
    {
        const auto text = e.popString();
        const auto name = e.popString();
        bool ok = false;

        try
        {
            // Written whole through a temporary file beside the target, or not at all.
            if (name.isNotEmpty())
                ok = SafeFileWriter::write (fileFromScript (name), StringFunctionHelpers::withCarriageReturns (text)).wasOk();
        }
        catch (...)
        {
            ok = false;
        }

        e.pushInt (ok ? 1 : 0);
    };

    t[{ G::strings, "FileExists" }] = [] (RuntimeEngine& e)
    {
        const auto name = e.popString();
        // True for folders as well as files. The test for an empty name matters because such a
        // name would resolve to the working folder, which exists.
        e.pushInt (name.isNotEmpty() && fileFromScript (name).exists() ? 1 : 0);
    };

    t[{ G::strings, "KorvaneDocumentsFolder" }] = [] (RuntimeEngine& e)
    {
        e.pushString (getDocumentsFolder());
    };

    // Divides the range 0 to 1 evenly among the entries. With four entries 0.5 gives index 2, and
    // 1.0 is limited to 0.9999, giving 3.9996 and so index 3 instead of one past the end.
    t[{ G::strings, "MapValueToDiscreteString" }] = [] (RuntimeEngine& e)
    {
        auto* values = e.popObject<StringArrayObject>();
        const auto x = e.popDouble();
        const double limited = juce::jmin (juce::jmax (x, 0.0), 0.9999);
        const int index = (int) (values->getLength() * (std::isnan (x) ? 0.0 : limited));
        // Not-a-number was turned into index 0, but an empty array also arrives here with index 0,
        // so the check has to come before the element is read.
        KVSDynamicArray::checkIndex (*values, index, false);
        e.pushString (values->elements[index]);
    };

    // Only the word "true" counts, in any case and with white space around it; "1" and "yes" give
    // 0.
    t[{ G::strings, "StringToBool" }] = [] (RuntimeEngine& e)
    {
        e.pushInt (e.popString().trim().equalsIgnoreCase ("true") ? 1 : 0);
    };

    // As with the other flags here, only values above 0 are true, so -1 gives the false text.
    t[{ G::strings, "BoolToString" }] = [] (RuntimeEngine& e)
    {
        // The two shared constant strings, which the run does not own.
        e.pushReference (e.popInt() > 0 ? &KVSRTString::getSharedTrue() : &KVSRTString::getSharedFalse());
    };

    t[{ G::strings, "StringToInt" }] = [] (RuntimeEngine& e)      { e.pushInt (readInteger (e.popString())); };
    t[{ G::strings, "IntToString" }] = [] (RuntimeEngine& e)
    {
        // The longest result, "-2147483648", has 11 characters, so the conversion cannot run out
        // of room.
        char digits[16];
        const auto written = std::to_chars (digits, digits + sizeof (digits), e.popInt());
        e.pushText (digits, (size_t) (written.ptr - digits));
    };

    t[{ G::strings, "NoteNameToNoteNumber" }] = [] (RuntimeEngine& e)
    {
        const auto text = e.popString();
        const int note = parseMidiNoteName (text);

        // A name that yields a number outside MIDI's 0 to 127 stops with an error that quotes the
        // text, so a script never receives an invalid note from here.
        if (note < 0 || note > 127)
            throwSystemFunctionRuntimeException ("Invalid note name in call to NoteNameToNoteNumber: " + text);

        e.pushInt (note);
    };

    t[{ G::strings, "NoteNumberToNoteName" }] = [] (RuntimeEngine& e)
    {
        const int note = e.popInt();

        if (note < 0 || note > 127)
            throwSystemFunctionRuntimeException ("Invalid note number in call to NoteNumberToNoteName: " + juce::String (note));

        e.pushString (getMidiNoteName (note, true));
    };

    t[{ G::strings, "ToUppercase" }] = [] (RuntimeEngine& e)      { e.pushString (e.popString().toUpperCase()); };
    t[{ G::strings, "ToLowercase" }] = [] (RuntimeEngine& e)      { e.pushString (e.popString().toLowerCase()); };
    t[{ G::strings, "StringToDouble" }] = [] (RuntimeEngine& e)   { e.pushDouble (e.popString().getDoubleValue()); };

    // Each kind is registered under two spellings of its name with identical behaviour, so a
    // change to occurrence() reaches both.
    addOccurrence (t, "StringAfterFirstOccurence", Occurrence::afterFirst);
    addOccurrence (t, "StringAfterFirstOccurrence", Occurrence::afterFirst);
    addOccurrence (t, "StringUpToFirstOccurence", Occurrence::upToFirst);
    addOccurrence (t, "StringUpToFirstOccurrence", Occurrence::upToFirst);
    addOccurrence (t, "StringAfterLastOccurence", Occurrence::afterLast);
    addOccurrence (t, "StringAfterLastOccurrence", Occurrence::afterLast);
    addOccurrence (t, "StringUpToLastOccurence", Occurrence::upToLast);
    addOccurrence (t, "StringUpToLastOccurrence", Occurrence::upToLast);

    t[{ G::strings, "CopySubstring" }] = [] (RuntimeEngine& e)
    {
        // 64-bit values keep startIndex + length from overflowing when a script passes a very
        // large length to mean the rest of the text.
        const std::int64_t length = e.popInt(), startIndex = e.popInt();
        const auto source = e.popString();
        // The end is computed from the start as given, before that is raised to 0. A start of -2
        // with a length of 5 therefore copies the first three characters, and a negative length
        // gives an empty string.
        const std::int64_t end = juce::jmin<std::int64_t> (startIndex + length, source.length());
        const std::int64_t start = juce::jmax<std::int64_t> (startIndex, 0);
        e.pushString (end <= start ? juce::String() : source.substring ((int) start, (int) end));
    };

    t[{ G::strings, "IndexOfSubstring" }] = [] (RuntimeEngine& e)
    {
        const bool caseSensitive = e.popInt() > 0;
        const auto sub = e.popString();
        const auto source = e.popString();
        // The position counts from 0 and is -1 when nothing matches; an empty search text is
        // reported at 0.
        e.pushInt (sub.isEmpty() ? 0 : (caseSensitive ? source.indexOf (sub) : source.indexOfIgnoreCase (sub)));
    };

    t[{ G::strings, "ReplaceString" }] = [] (RuntimeEngine& e)
    {
        const bool caseSensitive = e.popInt() > 0;
        const auto withThat = e.popString();
        const auto replaceThis = e.popString();
        const auto source = e.popString();
        // An empty search text leaves the source as it is. The flag is inverted because the
        // framework's parameter asks whether to ignore case.
        e.pushString (replaceThis.isEmpty() ? source : source.replace (replaceThis, withThat, ! caseSensitive));
    };

    t[{ G::strings, "ReplaceStringSection" }] = [] (RuntimeEngine& e)
    {
        const auto replacement = e.popString();
        // Negative values become 0 separately, so unlike in CopySubstring a negative start does
        // not shorten the section.
        const int length = juce::jmax (0, (int) e.popInt());
        const int start = juce::jmax (0, (int) e.popInt());
        const auto source = e.popString();

        // A start past the end appends the replacement without filling the gap. Otherwise the
        // length is cut to what remains: "hello" with start 1, length 3 and "EY" gives "hEYo".
        if (start > source.length())
            e.pushString (source + replacement);
        else
            e.pushString (source.replaceSection (start, juce::jmin (length, source.length() - start), replacement));
    };

    t[{ G::strings, "TrimString" }] = [] (RuntimeEngine& e)       { e.pushString (e.popString().trim()); };
    t[{ G::strings, "Length" }] = [] (RuntimeEngine& e)           { e.pushInt (e.popStringLength()); };

    t[{ G::strings, "DoubleToString" }] = [] (RuntimeEngine& e)
    {
        const int places = e.popInt();
        const auto d = e.popDouble();
        char text[StringFunctionHelpers::maxDoubleStringLength];
        const int length = StringFunctionHelpers::writeDoubleString (d, places, text);

        // A negative length means that writeDoubleString declined, and the framework's own
        // conversion takes over.
        if (length >= 0)
            e.pushText (text, (size_t) length);
        else
            e.pushString (juce::String (d, places));
    };

    // Writes the UTF-8 bytes, not the characters, two digits each and without gaps: "A" gives "41"
    // and "é" gives "c3a9". The text variable has to stay alive, since the pointer refers to its
    // storage.
    auto stringToHex = [] (RuntimeEngine& e)
    {
        const auto text = e.popString();
        const auto utf8 = text.toUTF8();
        e.pushString (juce::String::toHexString (utf8.getAddress(), (int) text.getNumBytesAsUTF8(), 0));
    };

    t[{ G::strings, "StringToHex" }] = stringToHex;
    t[{ G::strings, "StringToHexString" }] = stringToHex;

    auto intToHex = [] (RuntimeEngine& e)
    {
        char digits[StringFunctionHelpers::maxHexStringLength];
        const int length = StringFunctionHelpers::writeHexString (e.popInt(), digits);
        e.pushText (digits, (size_t) length);
    };
    t[{ G::strings, "IntToHex" }] = intToHex;
    t[{ G::strings, "IntToHexString" }] = intToHex;

    t[{ G::strings, "IntTo7BitHexString" }] = [] (RuntimeEngine& e)
    {
        const int minByteLength = e.popInt();
        const auto i = e.popInt();
        e.pushString (StringFunctionHelpers::intTo7BitHexString (i, minByteLength));
    };

    t[{ G::strings, "ParseCSVString" }] = [] (RuntimeEngine& e)
    {
        const auto line = e.popString();
        // The unique_ptr frees the array if the parsing throws; release() hands it over only once
        // it is complete. The fields are written straight into the array's elements, and its
        // length is set afterwards from the count.
        std::unique_ptr<StringArrayObject> array (e.makeStringArray());
        array->setLength (StringFunctionHelpers::parseCSVFields (line, array->elements, KVSDynamicArray::capacity));
        e.pushNewObject (array.release());
    };

    t[{ G::strings, "TimeStringToDouble" }] = [] (RuntimeEngine& e)
    {
        e.pushDouble (StringFunctionHelpers::timeStringToSeconds (e.popString()));
    };
}
