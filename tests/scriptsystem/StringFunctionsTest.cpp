// The string functions: a table of expressions and what they print, the conversions
// on their own, the errors that stop a script, and the text files.
#include "ScriptOwnerHarness.h"
#include "scriptsystem/SystemFunctionFamilies.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

using namespace kvtest;

namespace
{
    // An expression is script source that yields a string, so numeric and Boolean functions are
    // wrapped in a converter such as IntToString; expected is the bare result, without the
    // brackets the check adds.
    struct Case { juce::String expression, expected; };

    // Joins all cases into one script, runs it once and pairs printed line i with case i. A script
    // that fails to compile or stops midway therefore fails the whole table, and cases share the
    // declared variables and run in table order.
    void expectPrinted (const std::vector<Case>& cases, const juce::String& declarations = {})
    {
        juce::String body;

        // The brackets make an empty result and blanks at either end visible: an empty string has
        // to print as [].
        for (auto& c : cases)
            body << "Print(\"[\" + " << c.expression << " + \"]\")\n";

        const auto run = runInScriptlet (body, declarations);
        ASSERT_EQ (run.result.status, CompileStatus::succeeded) << run.result.message;
        // The counts must agree before lines are paired by index, or results would be compared
        // with the wrong expressions.
        ASSERT_EQ (run.lines.size(), (int) cases.size()) << run.text();

        for (size_t i = 0; i < cases.size(); ++i)
            EXPECT_EQ (run.lines[(int) i], "[" + cases[i].expected + "]") << cases[i].expression;
    }
}

// The flags differ between families. In the StringAfter and StringUpTo functions the third
// argument keeps the separator and the fourth ignores case; in IndexOfSubstring and ReplaceString
// the last argument true means case matters. When the separator is absent,
// StringAfterFirstOccurrence gives an empty text, while the other three give the whole text.
TEST (StringFunctions, SearchCutAndReplace)
{
    // Positions outside the text are clamped, not refused: CopySubstring from -2 with length 4
    // covers -2 up to 2, leaving "ab", and a negative section length replaces nothing. Length
    // counts characters, not UTF-8 bytes: eight letters, the euro sign and the two digits of 12
    // make 11.
    expectPrinted ({
        { "StringAfterFirstOccurrence(\"a=b=c\", \"=\", false, false)", "b=c" },
        { "StringAfterFirstOccurrence(\"a=b=c\", \"=\", true, false)", "=b=c" },
        { "StringAfterLastOccurrence(\"a=b=c\", \"=\", false, false)", "c" },
        { "StringUpToLastOccurrence(\"a=b=c\", \"=\", false, false)", "a=b" },
        { "StringUpToFirstOccurrence(\"a=b=c\", \"=\", true, false)", "a=" },
        { "StringAfterFirstOccurrence(\"abc\", \"x\", false, false)", "" },
        { "StringAfterLastOccurrence(\"abc\", \"x\", false, false)", "abc" },
        { "StringUpToFirstOccurrence(\"abc\", \"x\", false, false)", "abc" },
        { "StringUpToLastOccurrence(\"abc\", \"x\", false, false)", "abc" },
        { "StringAfterFirstOccurence(\"aXb\", \"x\", false, true)", "b" },
        { "StringAfterFirstOccurrence(\"aXb\", \"x\", false, false)", "" },
        { "IntToString(IndexOfSubstring(\"Hello\", \"LL\", false))", "2" },
        { "IntToString(IndexOfSubstring(\"Hello\", \"LL\", true))", "-1" },
        { "IntToString(IndexOfSubstring(\"Hello\", \"\", true))", "0" },
        { "ReplaceString(\"aAa\", \"a\", \"b\", true)", "bAb" },
        { "ReplaceString(\"aAa\", \"a\", \"b\", false)", "bbb" },
        { "ReplaceString(\"abc\", \"\", \"x\", true)", "abc" },
        { "CopySubstring(\"abcdef\", -2, 4)", "ab" },
        { "CopySubstring(\"abc\", 1, 10)", "bc" },
        { "CopySubstring(\"abc\", 2, 0)", "" },
        { "ReplaceStringSection(\"abc\", 10, 1, \"x\")", "abcx" },
        { "ReplaceStringSection(\"abcdef\", 1, 2, \"XY\")", "aXYdef" },
        { "ReplaceStringSection(\"abc\", -1, -5, \"x\")", "xabc" },
        { "TrimString(\"  a b \")", "a b" },
        { "ToUppercase(\"ab\") + ToLowercase(\"AB\")", "ABab" },
        { juce::String::fromUTF8 (u8"IntToString(Length(\"\u00e9!\"))"), "2" },
        { "IntToString(Length(\"\"))", "0" },
        { juce::String::fromUTF8 (u8"IntToString(Length(\"abcdefgh\u20ac\" + 12))"), "11" },
    });
}

// Covers the forgiving side of the conversions: unreadable or oversized input gives a fallback or
// a clamped value here, whereas the inputs that raise errors are in ErrorsStopTheScript.
TEST (StringFunctions, Conversions)
{
    // Note numbers count from C-2 as 0, which puts C3 at 60. The 7-bit form holds seven bits per
    // byte, so 128 becomes 01 00, and its second argument is a minimum byte count. Time fields are
    // read from the right, starting with hundredths: 01:02:03:50 is 3600 + 120 + 3 + 0.50 =
    // 3723.50, and 1:30 is 1.30 seconds.
    expectPrinted ({
        { "DoubleToString(2.5, 0)", "3" },
        { "DoubleToString(-2.5, 0)", "-3" },
        { "DoubleToString(1.0, 2)", "1.00" },
        { "BoolToString(StringToBool(\" TRUE \"))", "true" },
        { "BoolToString(StringToBool(\"yes\"))", "false" },
        { "IntToString(StringToInt(\"  -42abc\"))", "-42" },
        { "IntToString(StringToInt(\"x\"))", "0" },
        { "IntToString(StringToInt(\"99999999999\"))", "2147483647" },
        { "DoubleToString(StringToDouble(\" 1.5e2\"), 1)", "150.0" },
        { "IntToString(NoteNameToNoteNumber(\"C3\")) + \" \" + IntToString(NoteNameToNoteNumber(\"Bb3\")) + \" \" + IntToString(NoteNameToNoteNumber(\"c#3\"))", "60 70 61" },
        { "NoteNumberToNoteName(0) + \" \" + NoteNumberToNoteName(127)", "C-2 G8" },
        { juce::String::fromUTF8 (u8"StringToHexString(\"\u00e9\") + \" \" + StringToHex(\"AB\")"), "c3a9 4142" },
        { "IntToHexString(0) + \" \" + IntToHexString(255) + \" \" + IntToHexString(256) + \" \" + IntToHex(-1)", "00 ff 0100 ffffffff" },
        { "IntTo7BitHexString(127, 1) + \" \" + IntTo7BitHexString(128, 1) + \" \" + IntTo7BitHexString(16384, 1)", "7f 0100 010000" },
        { "IntTo7BitHexString(1, 3) + \" \" + IntTo7BitHexString(0, 2)", "000001 0000" },
        { "DoubleToString(TimeStringToDouble(\"01:02:03:50\"), 2)", "3723.50" },
        { "DoubleToString(TimeStringToDouble(\"1:30\"), 2) + \" \" + DoubleToString(TimeStringToDouble(\"90\"), 2)", "1.30 0.90" },
        { "DoubleToString(TimeStringToDouble(\"1:2:3:4:5\"), 0)", "-1" },
        { "MapValueToDiscreteString(1.0, v) + MapValueToDiscreteString(0.5, v) + MapValueToDiscreteString(-3.0, v)", "cba" },
        { "IntToString(Size(ParseCSVString(\"a,,b,\")))", "4" },
    }, "var v : String Array\nInitialization v = [\"a\", \"b\", \"c\"] End\n");
}

TEST (StringFunctions, CommaSplitting)
{
    using H = StringFunctionHelpers;
    EXPECT_EQ (H::parseCSV ("a, b ,c"), (juce::StringArray { "a", "b", "c" }));
    // Quotes do not protect a comma: the field is split inside them, and each half keeps its
    // single quote.
    EXPECT_EQ (H::parseCSV ("x,\"y,z\""), (juce::StringArray { "x", "\"y", "z\"" }));
    EXPECT_EQ (H::parseCSV ("\"q\""), juce::StringArray { "q" });
    // A trailing comma opens one more, empty field.
    EXPECT_EQ (H::parseCSV ("a,,b,"), (juce::StringArray { "a", "", "b", "" }));
    EXPECT_EQ (H::parseCSV ("a$backslash$b"), juce::StringArray { "a\"b" });
    // An empty text gives no fields at all, not one empty field.
    EXPECT_TRUE (H::parseCSV ("").isEmpty());

    juce::String many;
    for (int i = 0; i < 300; ++i)
        many << i << ",";
    // The trailing comma would make 301 fields; the result stops at 256.
    EXPECT_EQ (H::parseCSV (many).size(), 256);
}

TEST (StringFunctions, CommaSplittingEdges)
{
    using H = StringFunctionHelpers;
    // A pair of quotes around a whole field goes before the trimming; blanks outside them stay.
    EXPECT_EQ (H::parseCSV ("\" a \", \"b\" ,\"\""), (juce::StringArray { "a", "\"b\"", "" }));
    // One comma separates two empty fields, unlike the empty text, which has none.
    EXPECT_EQ (H::parseCSV (","), (juce::StringArray { "", "" }));
    // The expected second field is trimmed by the framework itself, so the parser has to agree
    // with juce::String::trim about the no-break space, whichever way that treats it.
    EXPECT_EQ (H::parseCSV (juce::String::fromUTF8 (u8"\u00e9 ,\u00a0x\u00a0")),
               (juce::StringArray { juce::String::fromUTF8 (u8"\u00e9"), juce::String::fromUTF8 (u8"\u00a0x\u00a0").trim() }));
    // Quotes and the placeholder text in one line: both become quotes.
    EXPECT_EQ (H::parseCSV ("\"a$backslash$\",$b"), (juce::StringArray { "a\"", "$b" }));

    juce::String fields[2];
    // The last argument is the capacity of the caller's array. The third field is dropped, not
    // joined to the second, and the return value is the number of fields written.
    EXPECT_EQ (H::parseCSVFields ("a,b,c", fields, 2), 2);
    EXPECT_EQ (fields[1], "b");
    EXPECT_EQ (H::parseCSVFields ("x$,y", fields, 2), 2);
    // A dollar sign that does not begin the full placeholder is ordinary text.
    EXPECT_EQ (fields[0], "x$");
}

// writeDoubleString must match juce::String character for character wherever it accepts the value,
// and return a negative length where the caller has to use the framework instead.
TEST (StringFunctions, NumbersToTextAsTheFrameworkWritesThem)
{
    using H = StringFunctionHelpers;
    // One buffer serves every call, including the hex checks further down; each result is copied
    // into a juce::String before the next call overwrites it.
    char text[H::maxDoubleStringLength];
    auto written = [&] (double d, int places)
    {
        const int length = H::writeDoubleString (d, places, text);
        // A negative length means the buffer holds no result, so it is not read and a marker
        // stands in.
        return length < 0 ? juce::String ("(framework)") : juce::String (text, (size_t) length);
    };

    // Ties of the binary value, negative zero, values past the framework's 48 characters,
    // the smallest and largest doubles, many places.
    const double values[] = { 0.0, -0.0, 0.125, 0.375, 2.5, -2.5, 1.0 / 3.0, -0.0004, 1234.5678, 0.1, 1.0e15,
                              9.87654321e19, 1.0e20, -1.0e30, 1.0e300, 5.0e-324, DBL_MAX, -123456789.987654321 };

    for (auto d : values)
        for (int places : { 1, 2, 3, 6, 7, 12, 20, 45, 60 })
            EXPECT_EQ (written (d, places), juce::String (d, places)) << d << " with " << places << " places";

    // The fixed seed makes a failure repeatable.
    juce::Random random (1234);

    for (int i = 0; i < 20000; ++i)
    {
        // Random bit patterns, unlike random numbers from a range, reach every exponent, tiny and
        // huge values included. Some patterns are infinities or NaN, which are skipped here and
        // checked separately below.
        const auto bits = (std::uint64_t) random.nextInt64();
        double d;
        std::memcpy (&d, &bits, 8);
        const int places = 1 + random.nextInt (12);

        if (std::isfinite (d))
            ASSERT_EQ (written (d, places), juce::String (d, places)) << d << " with " << places << " places";
    }

    for (double d : { std::nan (""), -std::nan (""), HUGE_VAL, -HUGE_VAL })
        EXPECT_EQ (written (d, 3), "(framework)");

    // 60 places are still written, as the loop above shows; 61 are refused.
    EXPECT_EQ (written (1.5, 61), "(framework)");
    // With zero or fewer places the result is a whole number, ties going away from zero, and NaN
    // gives 0 instead of being refused.
    EXPECT_EQ (written (2.5, 0), "3");
    EXPECT_EQ (written (-2.5, -4), "-3");
    EXPECT_EQ (written (std::nan (""), 0), "0");
    // Without decimals huge values are held at a limit just under the largest signed 64-bit
    // integer, 9223372036854775807.
    EXPECT_EQ (written (1.0e300, 0), "9200000000000000000");

    // Digits come in pairs, so an odd count gains a leading zero: 256 is 0100 and 0x0fffffff keeps
    // eight digits. Negative values show their 32-bit two's complement pattern.
    const std::pair<std::int32_t, const char*> hex[] = { { 0, "00" }, { 15, "0f" }, { 16, "10" }, { 255, "ff" }, { 256, "0100" },
                                                         { 0x0fffffff, "0fffffff" }, { 0x10000000, "10000000" }, { -1, "ffffffff" },
                                                         { INT_MIN, "80000000" } };

    for (auto [value, expected] : hex)
    {
        EXPECT_EQ (H::intToHexString (value), expected) << value;
        // The call fills the buffer while the arguments are evaluated, before the constructor
        // reads it.
        EXPECT_EQ (juce::String (text, (size_t) H::writeHexString (value, text)), expected) << value;
    }

    // The same rules seen from a script: 0.125 is an exact tie and prints 0.12, and -0.0004 keeps
    // its sign as -0.00.
    expectPrinted ({
        { "IntToString(-2147483647 - 1) + \" \" + IntToString(0) + \" \" + IntToString(2147483647)", "-2147483648 0 2147483647" },
        { "DoubleToString(0.125, 2) + \" \" + DoubleToString(-0.0004, 2) + \" \" + DoubleToString(100000000000000000000.0, 1)", "0.12 -0.00 100000000000000000000.0" },
        { "DoubleToString(1000000000000000000000000000000.0 * 1000000000000000000000000.0, 3)", juce::String (1.0e54, 3) },
        { "IntToHexString(4096) + \" \" + IntToHexString(-16)", "1000 fffffff0" },
    });
}

TEST (StringFunctions, ErrorsStopTheScript)
{
    // G#8 would be 128, one past the highest note, G8. The array v is declared but never filled,
    // so even a middle value finds no element.
    const std::pair<const char*, const char*> cases[] =
    {
        { "i = NoteNameToNoteNumber(\"G#8\")", "Invalid note name in call to NoteNameToNoteNumber: G#8" },
        { "i = NoteNameToNoteNumber(\"xyz\")", "Invalid note name in call to NoteNameToNoteNumber: xyz" },
        { "t = NoteNumberToNoteName(128)", "Invalid note number in call to NoteNumberToNoteName: 128" },
        { "t = IntTo7BitHexString(5, 0)", "Invalid minByteLength value" },
        { "t = MapValueToDiscreteString(0.5, v)", "Array index out of bounds" },
    };

    for (auto& [call, message] : cases)
    {
        // Each call gets its own script because the error ends the run; compilation still
        // succeeds, as the faults appear only at run time.
        auto run = runInScriptlet (juce::String (call) + "\nPrint(\"after\")", "var i : Integer\nvar t : String\nvar v : String Array\n");
        ASSERT_EQ (run.result.status, CompileStatus::succeeded) << run.result.message;
        EXPECT_FALSE (run.lines.contains ("after")) << call;
        EXPECT_TRUE (run.text().contains (message)) << call << ": " << run.text();
    }
}

TEST (StringFunctions, TextFilesAndEnvironment)
{
    // createTempFile only picks an unused name, so the folder has to be created before anything is
    // saved in it.
    const auto folder = juce::File::createTempFile ("kvstrings");
    folder.createDirectory();
    const auto path = folder.getChildFile ("t.txt").getFullPathName();
    const auto missing = folder.getChildFile ("none.txt").getFullPathName();

    // The order matters: the file must be absent, then saved, then found and read back. Loading a
    // missing file gives an empty text, and saving into a missing folder returns false; neither
    // stops the script.
    expectPrinted ({
        { "BoolToString(FileExists(\"" + path + "\"))", "false" },
        { "BoolToString(SaveStringToTextFile(\"" + path + "\", \"a b\"))", "true" },
        { "BoolToString(FileExists(\"" + path + "\"))", "true" },
        { "LoadStringFromTextFile(\"" + path + "\")", "a b" },
        { "LoadStringFromTextFile(\"" + missing + "\")", "" },
        { "BoolToString(SaveStringToTextFile(\"" + folder.getChildFile ("no/such/dir/x.txt").getFullPathName() + "\", \"x\"))", "false" },
        { "GetEnvVariable(\"KV_TEST_UNSET_VARIABLE\")", "" },
    });

    // Line feeds are written as CR LF; a CR LF pair and a lone CR stay as they are.
    EXPECT_EQ (StringFunctionHelpers::withCarriageReturns ("a\nb\r\nc\rd\n"), "a\r\nb\r\nc\rd\r\n");

    EXPECT_EQ (printedBy ("SetEnvVariable(\"KV_TEST_VARIABLE\", \"v1\") Print(GetEnvVariable(\"KV_TEST_VARIABLE\"))"), "v1");
    folder.deleteRecursively();
}
