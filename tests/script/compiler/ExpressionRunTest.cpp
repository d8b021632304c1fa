// Expressions compiled and run: precedence, the absence of short-circuit evaluation,
// integer and double arithmetic at their edges, strings, arrays, conditional
// expressions and membership tests. Results are read from the script log.
#include "CompilerTestSupport.h"

using namespace kvtest;

namespace
{
// One expression and the log text expected from printing it. Both are script-side text, so a
// Boolean is expected as True or False and a Double with seven decimals.
struct PrintCase
{
    const char* expression;
    const char* expected;
};

void expectPrinted (const std::vector<PrintCase>& cases, const juce::String& declarations = {})
{
    // A separate script is compiled and run for every case, so nothing a case does can affect the
    // next one. The declarations are repeated in front of each.
    for (auto& c : cases)
        EXPECT_EQ (printed (juce::String ("Print(") + c.expression + ")", declarations), c.expected) << c.expression;
}
}

TEST (ExpressionRun, Precedence)
{
    // The rows are chosen so that a wrong grouping changes the result. Addition binds tighter than
    // shifting: 1 << (2 + 1) is 8, not 5. For the logical operators the order is and, or, xor:
    // true xor (true or true) is False, whereas grouping from the left would give True. On
    // integers the same words work bitwise, so (6 and 3) or 8 is 2 or 8 = 10. The upper end of a
    // range belongs to it, as 3 in [1 .. 2 + 1] shows.
    expectPrinted ({
        { "1 + 2 * 3", "7" },
        { "(1 + 2) * 3", "9" },
        { "10 - 4 - 3", "3" },
        { "100 / 10 / 5", "2" },
        { "2 * 7 % 4", "2" },
        { "-2 * 3", "-6" },
        { "- (2 + 3) * 2", "-10" },
        { "1 << 2 + 1", "8" },
        { "16 >> 1 + 1", "4" },
        { "1 + 2 < 2 * 2", "True" },
        { "1 < 2 == 3 < 4", "True" },
        { "1 < 2 <> false", "True" },
        { "true or false and false", "True" },
        { "true xor true or true", "False" },
        { "false and false xor true", "True" },
        { "not false and false", "False" },
        { "not (false and false)", "True" },
        { "6 and 3 or 8", "10" },
        { "5 xor 1", "4" },
        { "not 0", "-1" },
        { "3 in [1 .. 2 + 1]", "True" },
        { "1 + 1 in [3 .. 4]", "False" },
    });
}

TEST (ExpressionRun, BothOperandsOfAndAndOrAreAlwaysEvaluated)
{
    // Noisy logs its argument before returning it, so the log gives both the number and the order
    // of the calls. In the first two lines the left operand already settles the result, yet the
    // right one still runs. A script therefore can't use the left side of an and to guard the
    // right side, for example an index check before an array access.
    const auto declarations = "function Noisy(b : Boolean) returns Boolean\n  Print(\"evaluated \" + b)\n  result = b\nEnd\n";
    EXPECT_EQ (printed ("Print(Noisy(false) and Noisy(true))", declarations), "evaluated False|evaluated True|False");
    EXPECT_EQ (printed ("Print(Noisy(true) or Noisy(false))", declarations), "evaluated True|evaluated False|True");
    EXPECT_EQ (printed ("If Noisy(false) and Noisy(false) Then Print(\"then\") End", declarations), "evaluated False|evaluated False");
}

TEST (ExpressionRun, IntegerAndDoubleEdges)
{
    // Division and remainder by zero give the largest Integer instead of stopping the script.
    // Division truncates towards zero and the remainder takes the sign of the dividend, hence -3
    // and -1 for -7 and 2. A shift count wraps at 32, so 1 << 33 equals 1 << 1. Sums and products
    // wrap round: 0x7FFFFFFF * 2 is 4294967294, which reads as -2. A Double divided by zero gives
    // the largest finite Double, positive even for -1.0.
    expectPrinted ({
        { "7 / 0", "2147483647" },
        { "7 % 0", "2147483647" },
        { "-7 / 2", "-3" },
        { "-7 % 2", "-1" },
        { "1 << 33", "2" },
        { "-8 >> 1", "-4" },
        { "2147483647 + 1", "-2147483648" },
        { "0x7FFFFFFF * 2", "-2" },
        { "0.1", "0.1000000" },
        { "1 / 4.0", "0.2500000" },
        { "7 / 2", "3" },
        { "7 / 2.0", "3.5000000" },
        { "-1.0 / 0.0", "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540458953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368.0000000" },
        { "0.1 + 0.2 == 0.3", "False" },
        { "2.5 > 2", "True" },
    });
}

TEST (ExpressionRun, DoublesPassedToIntegerParametersAreRounded)
{
    const auto declarations = "function Show(i : Integer) Print(i) End\n";
    // Halves are rounded away from zero, so 2.5 gives 3 and -2.5 gives -3. This differs from
    // integer division, which truncates.
    EXPECT_EQ (printed ("Show(2.5) Show(-2.5) Show(1.4)", declarations), "3|-3|1");
}

TEST (ExpressionRun, Strings)
{
    // Addition runs from the left, and once the left side is a string the numbers are appended as
    // text: "ab" + 1 + 2 is ab12, while the parentheses in (1 + 2) force the sum first. Comparison
    // goes by character code, so capital B sorts before small a, and a text sorts before a longer
    // one that it begins. A quoted identifier yields its own name, not the variable's value, but
    // the name has to be declared.
    expectPrinted ({
        { "\"a\" + \"b\" + 1 + 2", "ab12" },
        { "\"x\" + (1 + 2)", "x3" },
        { "\"v \" + 1.5", "v 1.5000000" },
        { "\"b \" + (1 < 2)", "b True" },
        { "\"abc\" < \"abd\"", "True" },
        { "\"ab\" < \"abc\"", "True" },
        { "\"B\" < \"a\"", "True" },
        { "\"same\" == \"same\"", "True" },
        { "\"a\" >= \"b\"", "False" },
        { "<<<keeps \"quotes\">>>", "keeps \"quotes\"" },
        { "'greeting", "greeting" },
    }, "var greeting : Integer\n");

    // The same form is run once more here because printed returns only the log text, and the
    // warning count has to be read from the result.
    auto run = runScript (ScriptOwnerKind::gigScript, "var greeting : Integer\nInitialization Print('greeting) End\n");
    EXPECT_EQ (run.result.warningCount, 1) << "quoted identifiers are deprecated";
}

TEST (ExpressionRun, StringArrayElementsComparedWithStrings)
{
    // Every relation between an element and a string: a local (the parameter) after the
    // element and before it, a global, each adding its bit to the element's code.
    const auto declarations =
        "var keys : String Array\n"
        "var g : String\n"
        "function Code(k : String, i : Integer) Returns Integer\n"
        "  result = 0\n"
        "  If keys[i] == k Then result = result + 1 End\n"
        "  If keys[i] != k Then result = result + 2 End\n"
        "  If keys[i] < k Then result = result + 4 End\n"
        "  If keys[i] <= k Then result = result + 8 End\n"
        "  If keys[i] > k Then result = result + 16 End\n"
        "  If keys[i] >= k Then result = result + 32 End\n"
        "  If k == keys[i] Then result = result + 64 End\n"
        "  If k < keys[i] Then result = result + 128 End\n"
        "  If keys[i] == g Then result = result + 256 End\n"
        "  If g > keys[i] Then result = result + 512 End\n"
        "End\n";
    // Two more bits come from the global g, which is "b": 256 for an equal element and 512 for one
    // that sorts before it. So "apple" gives 178 + 512 = 690, "b" gives 178 + 256 = 434, "ab"
    // gives 105 + 512 = 617 and the empty text gives 14 + 512 = 526. The accented letter sorts
    // after "b" and stays at 178. The text goes through fromUTF8 because the plain char
    // constructor of juce::String expects ASCII.
    const auto body = juce::String::fromUTF8 (u8"keys = [\"apple\", \"b\", \"ab\", \"\", \"\u00e9\", \"abc\"]\n"
                                              "g = \"b\"\n"
                                              "Print(\"\" + Code(\"ab\", 0) + \" \" + Code(\"ab\", 1) + \" \" + Code(\"ab\", 2) + \" \"\n"
                                              "      + Code(\"ab\", 3) + \" \" + Code(\"ab\", 4) + \" \" + Code(\"ab\", 5))\n"
                                              "Print(keys[4] > \"z\")\n"
                                              "Print(keys[1] == g)\n"
                                              "Print(g == \"b\")\n");
    // Greater than "ab": 2 + 16 + 32 + 128; equal: 1 + 8 + 32 + 64; less: 2 + 4 + 8.
    EXPECT_EQ (printed (body, declarations), "690 434 617 526 178 690|True|True|True");
}

TEST (ExpressionRun, StringArraySearchedInALoop)
{
    // A For loop whose body is the test alone: every element compared, the last match kept.
    const auto declarations =
        "var keys : String Array\n"
        "function Find(k : String) Returns Integer\n"
        "  var j : Integer\n"
        "  result = -1\n"
        "  For j = 0; j < 5; j = j + 1 Do\n"
        "    If keys[j] == k Then\n"
        "      result = j * 10 + result + 1\n"
        "    End\n"
        "  End\n"
        "End\n";
    // The result accumulates over matches, so it shows how many there were and not only where the
    // last one was. For "b", found at 1 and 3, it goes from -1 to 10 - 1 + 1 = 10 and then to 30 +
    // 10 + 1 = 41. A single match at j gives j * 10, hence 40 for "e" and 0 for "a", and no match
    // leaves -1.
    EXPECT_EQ (printed ("keys = [\"a\", \"b\", \"c\", \"b\", \"e\"]\n"
                        "Print(\"\" + Find(\"b\") + \" \" + Find(\"z\") + \" \" + Find(\"e\") + \" \" + Find(\"a\"))\n",
                        declarations),
               "41 -1 40 0");

    // The loop bound stays at 5 while the array has two elements, and "x" matches neither, so the
    // access with j = 2 is the one that fails.
    auto run = runScript (ScriptOwnerKind::gigScript, juce::String (declarations)
                            + "Initialization\n keys = [\"a\", \"b\"]\n Print(\"before\")\n Print(Find(\"x\"))\n Print(\"after\")\nEnd\n");
    // Compiling must succeed, since the index error appears only when the script runs.
    ASSERT_EQ (run.result.status, CompileStatus::succeeded);
    EXPECT_TRUE (run.text().contains ("Array index out of bounds: index (zero-based) = 2: Current array length = 2")) << run.text();
    EXPECT_FALSE (run.log.contains ("after"));
}

TEST (ExpressionRun, StringArraySearchedInAWhileLoop)
{
    // While found < 0 And j < n (and the two comparisons the other way round) with the
    // test and the step j = j + 1 as the whole body: the loop stops at the first match and
    // leaves the index where the match was, or at the bound. The keys are short and long,
    // plain ASCII and not, and prefixes of each other; both relations and both orders.
    const auto declarations = juce::String (
        "var keys : String Array\n"
        "function Find(k : String) Returns Integer\n"
        "  var j, found : Integer\n"
        "  j = 0\n"
        "  found = -1\n"
        "  While found < 0 And j < 7 Do\n"
        "    If k == keys[j] Then\n"
        "      found = j\n"
        "    End\n"
        "    j = j + 1\n"
        "  End\n"
        "  result = found * 100 + j\n"
        "End\n"
        "function FindLater(k : String, start : Integer) Returns Integer\n"
        "  var j, found : Integer\n"
        "  j = start\n"
        "  found = -1\n"
        "  While j <= 6 And found < 0 Do\n"
        "    If keys[j] >= k Then\n"
        "      found = j\n"
        "    End\n"
        "    j = j + 2\n"
        "  End\n"
        "  result = found * 100 + j\n"
        "End\n"
        "function FindFor(k : String) Returns Integer\n"
        "  var j : Integer\n"
        "  result = 0\n"
        "  For j = 0; j < 7; j = j + 1 Do\n"
        "    If keys[j] < k Then\n"
        "      result = result * 10 + j + 1\n"
        "    End\n"
        "  End\n"
        "End\n");
    struct Case { const char* call; const char* expected; };
    // Find and FindLater return found * 100 + j. The step still runs after a match, so j ends one
    // step past it: "ab" at index 1 gives 100 + 2 = 102. Without a match found stays -1, so Find
    // gives -100 + 7 = -93, and FindLater from 0 in steps of 2 gives -100 + 8 = -92. FindFor
    // appends the one-based position of each smaller key as a digit: for "ab" these are the keys
    // at 0 and 6, giving 17.
    const Case cases[] =
    {
        { "Find(\"ab\")", "102" },                      // the second key, after its prefix
        { "Find(\"a\")", "1" },                         // the first
        { "Find(\"abcdefghij\")", "405" },              // a long key
        { "Find(\"abcdefgh\")", "-93" },                // a prefix of two: none, to the bound
        { "Find(\"\xc3\xa9t\xc3\xa9\")", "506" },       // not plain ASCII
        { "Find(\"\")", "607" },                        // the empty key, last
        { "Find(\"b\")", "-93" },
        { "FindLater(\"abc\", 0)", "204" },             // even indices: abc
        { "FindLater(\"abc\", 1)", "305" },             // odd ones: the longer text is greater
        { "FindLater(\"zz\", 1)", "507" },              // an accented letter after z
        { "FindLater(\"zz\", 0)", "-92" },
        { "FindFor(\"a\")", "7" },                      // only the empty key sorts before a
        { "FindFor(\"ab\")", "17" },
        { "FindFor(\"b\")", "123457" },
        { "FindFor(\"\")", "0" },
    };

    // The loops in the script have 7 and 6 written into them as bounds, so the number of keys here
    // has to change together with them.
    auto body = juce::String::fromUTF8 ("keys = [\"a\", \"ab\", \"abc\", \"abcdefghi\", \"abcdefghij\", \"\xc3\xa9t\xc3\xa9\", \"\"]\n");
    juce::String expected;

    for (auto& c : cases)
    {
        // The calls are gathered into one script, so the searches share a single keys array and
        // run one after the other. The call text goes through fromUTF8 because one of the keys is
        // accented.
        body << "Print(" << juce::String::fromUTF8 (c.call) << ")\n";
        // The expected values are joined with the same separator that printed puts between log
        // lines, which lets the whole run be compared at once.
        expected << (expected.isEmpty() ? "" : "|") << c.expected;
    }

    EXPECT_EQ (printed (body, declarations), expected);

    // An element outside the array stops the script at the test that meets it.
    auto run = runScript (ScriptOwnerKind::gigScript, declarations
                            + "Initialization\n keys = [\"a\", \"b\"]\n Print(\"before\")\n Print(Find(\"x\"))\n Print(\"after\")\nEnd\n");
    // Keys 0 and 1 don't match "x", so found stays below 0 and the loop goes on to index 2, the
    // first one outside the array.
    ASSERT_EQ (run.result.status, CompileStatus::succeeded);
    EXPECT_TRUE (run.text().contains ("Array index out of bounds: index (zero-based) = 2: Current array length = 2")) << run.text();
    EXPECT_FALSE (run.log.contains ("after"));
}

// The order of the script's last steps matters. a[3] is stored while a[0] is still 2.5, and since
// 3 is the array's length the store appends and Size becomes 4. Only then is a[0] overwritten with
// 2.0. The quotient by zero is tested as being above 1000000000.0, which keeps its very long
// decimal form out of the expected text. In the loop, j = 2 - i fills b from its end, so b[0]
// comes from the last element of a.
TEST (ExpressionRun, DoubleArrayElementsUpdatedAndSummed)
{
    // b[j] = a[i] op k (op2 k2) and s = s op a[i] on local arrays and indices, every
    // operation, a division by zero, into the same and another array, and an element
    // stored at the array's length (which appends).
    const auto declarations =
        "function Run() Returns String\n"
        "  var a, b : Double Array\n"
        "  var i, j : Integer\n"
        "  var s, p, q, d : Double\n"
        "  a = [1.0, 2.0, 4.0]\n"
        "  b = [0.0, 0.0, 0.0]\n"
        "  s = 0.0\n"
        "  p = 1.0\n"
        "  q = 100.0\n"
        "  d = 64.0\n"
        "  For i = 0; i < 3; i = i + 1 Do\n"
        "    a[i] = a[i] * 2.0 + 0.5\n"
        "    j = 2 - i\n"
        "    b[j] = a[i] - 1.0\n"
        "    s = s + a[i]\n"
        "    p = p * a[i]\n"
        "    q = q - b[j]\n"
        "    d = d / a[i]\n"
        "  End\n"
        "  i = 3\n"
        "  a[i] = a[0] / 0.0\n"
        "  i = 1\n"
        "  j = 0\n"
        "  a[j] = a[i] / 2.0 - 0.25\n"
        "  result = \"\" + a[0] + \" \" + a[1] + \" \" + a[2] + \" \" + (a[3] > 1000000000.0) + \" \" + Size(a) + \" \"\n"
        "           + b[0] + \" \" + b[2] + \" \" + s + \" \" + p + \" \" + q + \" \" + d\n"
        "End\n";
    // a becomes 2.5, 4.5, 8.5 (then a[0] = 4.5 / 2 - 0.25 = 2.0); b[2] = 1.5, b[1] = 3.5,
    // b[0] = 7.5; s = 15.5; p = 95.625; q = 100 - 12.5; d = 64 / 95.625.
    EXPECT_EQ (printed ("Print(Run())", declarations),
               "2.0000000 4.5000000 8.5000000 True 4 7.5000000 1.5000000 15.5000000 95.6250000 87.5000000 0.6692810");

    // An element outside the array, read or written, stops the script.
    for (auto* statement : { "a[1] = a[5] * 2.0", "a[7] = a[0] * 2.0 + 1.0", "s = s + a[3]" })
    {
        // The array has three elements. Reading a[5] fails, and so does writing a[7], because a
        // store extends the array only at exactly its length. The third statement reads a[3], the
        // very index at which a store would append, and shows that this doesn't hold for reads.
        auto run = runScript (ScriptOwnerKind::gigScript,
                              juce::String ("function F() Returns Integer\n var a : Double Array\n var s : Double\n a = [1.0, 2.0, 3.0]\n s = 0.0\n ")
                                + statement + "\n result = 1\nEnd\nInitialization\n Print(\"before\")\n Print(F())\n Print(\"after\")\nEnd\n");
        ASSERT_EQ (run.result.status, CompileStatus::succeeded) << statement;
        // Only the common start of the message is checked, because the failing index differs
        // between the statements.
        EXPECT_TRUE (run.text().contains ("Array index out of bounds")) << statement << ": " << run.text();
        EXPECT_FALSE (run.log.contains ("after")) << statement;
    }
}

TEST (ExpressionRun, ComparingAnElementOutsideItsArrayStopsTheScript)
{
    // The bad element is placed on the left, on the right, and against a literal instead of a
    // variable, so that the bounds check is tried in each of these forms.
    for (auto* comparison : { "s[3] == g", "g < s[3]", "s[3] >= \"a\"" })
    {
        auto run = runScript (ScriptOwnerKind::gigScript,
                              juce::String ("var s : String Array\nvar g : String\nInitialization\n s = [\"a\"]\n g = \"a\"\n Print(\"before\")\n If ")
                                + comparison + " Then Print(\"holds\") End\n Print(\"after\")\nEnd\n");
        ASSERT_EQ (run.result.status, CompileStatus::succeeded) << comparison;
        // Seeing "before" proves that the script ran up to the comparison, so the missing "after"
        // means that it stopped there and not earlier.
        EXPECT_TRUE (run.log.contains ("before")) << comparison;
        EXPECT_TRUE (run.text().contains ("Array index out of bounds: index (zero-based) = 3: Current array length = 1")) << run.text();
        EXPECT_FALSE (run.log.contains ("after")) << comparison;
    }
}

TEST (ExpressionRun, ConditionalExpressionsAndRanges)
{
    // The End closes the conditional, so the + 1 behind it applies to whichever branch was chosen:
    // 20 + 1 is 21. Neither n nor cc is assigned anywhere, so the last two rows depend on what a
    // newly constructed message contains. A note message is compared by its note number, which is
    // why note names can serve as the limits.
    expectPrinted ({
        { "If 1 < 2 Then \"yes\" Else \"no\" End", "yes" },
        { "If 1 > 2 Then 10 Else 20 End + 1", "21" },
        { "2.5 in [2.0 .. 3.0]", "True" },
        { "3.5 in [2.0 .. 3.0]", "False" },
        { "n in [C3 .. C4]", "True" },
        { "cc in [0 .. 6]", "False" },
    }, "var n : NoteMessage\nvar cc : ControlChangeMessage\n");
}

TEST (ExpressionRun, Arrays)
{
    const auto declarations = "var a : Integer Array\nvar d : Double[3]\nvar s : String Array\nvar b : Boolean Array\n";
    EXPECT_EQ (printed ("a = [10, 20, 30] Print(a[0] + a[2]) Print(Size(a))", declarations), "40|3");
    // Both ways of appending are used: <-- makes the size 3, and the store to a[3], then exactly
    // the length, makes it 4.
    EXPECT_EQ (printed ("a = [1, 2] a <-- 3 a[3] = 4 Print(\"\" + Size(a) + \" \" + a[3])", declarations), "4 4");
    // An Integer after a Double in the literal is converted, so 2 prints as 2.0000000. The reverse
    // order, [1, 2.5], is rejected as mixed in the error cases below.
    EXPECT_EQ (printed ("d = [1.5, 2] Print(d[1])", declarations), "2.0000000");
    EXPECT_EQ (printed ("s = [\"x\", \"y\"] s <-- \"z\" Print(s[0] + s[1] + s[2])", declarations), "xyz");
    EXPECT_EQ (printed ("b = [true, false] Print(b[1])", declarations), "False");
    EXPECT_EQ (printed ("a = [5, 6] a = [] Print(Size(a))", declarations), "0");
    // Both ends of the range count, so 60 to 64 gives five names.
    EXPECT_EQ (printed ("Print(Size(AsNoteNames 60 .. 64))", declarations), "5");
    // Starting from 0 makes the array index equal to the note number, so s[60] is the name of note
    // 60.
    EXPECT_EQ (printed ("s = AsNoteNames 0 .. 127 Print(s[0] + \" \" + s[60] + \" \" + s[127])", declarations), "C-2 C3 G8");
    // With equal lengths the first differing element decides, here 2 against 3. The last
    // comparison holds although 1 is less than 5, so the longer array ranks as greater.
    EXPECT_EQ (printed ("a = [1, 2, 3] Print([1, 2, 3] == a) Print([1, 2] < [1, 3]) Print([1, 2, 3] > [5])", declarations),
               "True|True|True");

    // Whole-array assignment copies: a later change of the source is not seen.
    EXPECT_EQ (printed ("var c : Integer Array\n c = [1, 2] a = c c[0] = 9 Print(a[0])", declarations), "1");
}

TEST (ExpressionRun, ArrayIndexOutOfRangeStopsTheScript)
{
    auto run = runScript (ScriptOwnerKind::gigScript,
                          "var a : Integer Array\nInitialization\n a = [1, 2]\n Print(\"before\")\n Print(a[5])\n Print(\"after\")\nEnd\n");
    // The index is a literal and the array's contents are written out, yet the script compiles;
    // the range is checked when the element is read.
    ASSERT_EQ (run.result.status, CompileStatus::succeeded);
    EXPECT_TRUE (run.log.contains ("before"));
    EXPECT_FALSE (run.log.contains ("after"));
}

TEST (ExpressionRun, Errors)
{
    constexpr auto R = ScriptOwnerKind::rackspace;
    std::string big ("var a : Integer Array\nOn Activate a = [0");

    // With the 0 already in the text, this makes 257 elements, one more than allowed.
    for (int i = 1; i < 257; ++i)
        big += ", " + std::to_string (i);

    big += "] End";
    // Removing the leading 0 leaves exactly 256 elements, so the same text tests both sides of the
    // limit.
    auto fits = compileScript (R, juce::String (big).replace ("[0, ", "["));
    EXPECT_TRUE (fits.ok()) << "256 elements fit: " << fits.result.message;

    // The AsNoteNames rows cover equal limits, reversed limits and an upper limit of 128, and the
    // three are reported at the first limit, column 29. Mixed array elements are reported at the
    // element that departs from the first one, and unequal branches at the Else value. big.c_str()
    // points into the local string, so big has to stay unchanged until this call returns.
    expectSemanticErrors ({
        { R, "var i : Integer\nOn Activate i = j End", "Identifier not declared: j", 2, 17 },
        { R, "function F() End\nvar i : Integer\nOn Activate i = F End", "Wrong kind of identifier: F", 3, 17 },
        { R, "var i, k : Integer\nOn Activate i = k[0] End", "Identifier is not an array type", 2, 18 },
        { R, "var i : Integer\nvar a : Integer Array\nOn Activate i = a[\"x\"] End", "Expected ST_Integer type", 3, 19 },
        { R, "var s : String\nOn Activate s = 'nothing End", "Identifier not declared: nothing", 2, 17 },
        { R, "var a : String Array\nOn Activate a = AsNoteNames C3 .. C3 End", "This parameter must have at least two values", 2, 29 },
        { R, "var a : String Array\nOn Activate a = AsNoteNames 10 .. 5 End",
          "The first parameter value must be smaller than the second parameter value", 2, 29 },
        { R, "var a : String Array\nOn Activate a = AsNoteNames 100 .. 128 End", "Not a valid note range", 2, 29 },
        { R, "var a : Integer Array\nOn Activate a = [1, \"x\"] End", "Array expression cannot have mixed types", 2, 21 },
        { R, "var a : Integer Array\nOn Activate a = [1, 2.5] End", "Array expression cannot have mixed types", 2, 21 },
        { R, "var a : Integer Array\nvar n : NoteMessage\nOn Activate a = [1, n] End", "Type ST_Note not allowed here", 3, 21 },
        { R, "var a : Integer Array\nvar t : NoteTracker\nOn Activate a = [t] End", "Type NoteTracker not allowed here", 3, 18 },
        { R, big.c_str(), "Array too large (Max allowed size = 256", 2, 17 },
        { R, "var i : Integer\nOn Activate i = If 1 Then 2 Else 3 End End", "Test expression must be boolean", 2, 20 },
        { R, "var i : Integer\nOn Activate i = If true Then 2 Else 3.0 End End", "Expression types must match", 2, 37 },
        { R, "var b : Boolean\nOn Activate b = 1 in [1 .. 2.0] End", "Range expression types must match", 2, 28 },
        { R, "var b : Boolean\nOn Activate b = 1 in [1.0 .. 2.0] End", "Type mismatch", 2, 17 },
        { R, "var b : Boolean\nvar p : PitchBendMessage\nOn Activate b = p in [C3 .. C4] End", "Type mismatch", 3, 17 },
        { R, "var b : Boolean\nOn Activate b = \"a\" in [\"a\" .. \"b\"] End", "This type not supported for ranges", 2, 17 },
        { R, "var i : Integer\nOn Activate i = i# End", "Expression must be a parameter", 2, 17 },
    });
}

TEST (ExpressionRun, ParameterNumbers)
{
    // Two parameters are declared so that q lies at a non-zero address: p takes 12 bytes from 0
    // and q starts at 12. The listing shows that q# reads an integer from the start of q's
    // storage, which is why its result can be stored in an Integer although the parameter's
    // initial value is a Double.
    auto c = compileScript (ScriptOwnerKind::scriptlet, "var p, q : Parameter = 0.0\nvar i : Integer\nOn Activate i = q# End\n");
    ASSERT_TRUE (c.ok()) << c.result.message;
    EXPECT_TRUE (containsRun (c.listing ("$activate"), { "PushGlobalVariableAddress 12", "DerefIntSizeValue", "StoreIntValue" }))
        << join (c.listing ("$activate"));
}
