// Statements compiled and run, their code shapes, and the errors of assignments,
// appends and tests.
#include "CompilerTestSupport.h"

using namespace kvtest;

namespace
{
// The owner kind passed wherever this file compiles a script itself, except for the row of the
// Errors test that declares Parameter variables, which names the scriptlet kind.
constexpr auto R = ScriptOwnerKind::rackspace;
}

// Each body is compared through printed(), which gives back what the script printed, one Print
// after another with a bar between them. A branch that should not run therefore shows up as extra
// text and not only as a wrong value.
TEST (StatementRun, ControlFlow)
{
    // An If or a Select runs the first arm whose test is true and then leaves the statement. With
    // i = 2 the Select prints "two" although i > 1 also holds in the arm after it. With no true
    // arm and no Else nothing runs, so the rows for that case print a word afterwards to show that
    // the script went on. In the nested For the sum starts from a string, so + joins digits: i = 0
    // and j = 1 give "01", not 1.
    const std::pair<const char*, const char*> cases[] = {
        { "var i : Integer = 5\n If i < 3 Then Print(\"small\") Elsif i < 10 Then Print(\"medium\") Else Print(\"large\") End", "medium" },
        { "If false Then Print(\"a\") Elsif false Then Print(\"b\") End Print(\"after\")", "after" },
        { "If true Then Print(\"a\") Elsif true Then Print(\"b\") Else Print(\"c\") End", "a" },
        { "var i : Integer = 2\n Select i == 1 Do Print(\"one\") i == 2 Do Print(\"two\") i > 1 : Print(\"big\") End", "two" },
        { "Select false Do Print(\"x\") 1 > 2 : Print(\"y\") End Print(\"none\")", "none" },
        { "var i : Integer = 0\n While i < 3 Do Print(i) i = i + 1 End", "0|1|2" },
        { "var i : Integer = 9\n While i < 3 Do Print(i) End Print(\"skipped\")", "skipped" },
        { "var i : Integer\n For i := 0; i < 3; i := i + 1 Do Print(i) End", "0|1|2" },
        { "var i, j : Integer\n For i = 0; i < 2; i = i + 1 Do For j = 0; j < 2; j = j + 1 Do Print(\"\" + i + j) End End", "00|01|10|11" },
        { "var i, sum : Integer = 0\n For i = 1; i <= 100; i = i + 1 Do sum = sum + i End Print(sum)", "5050" },
    };

    for (auto [body, expected] : cases)
        EXPECT_EQ (printed (body), expected) << body;
}

// Every row prints the counter after the loop as well as the work done in it, so one round too
// many or too few is seen even where the sum would hide it. In the wrapping rows the test itself
// ends the loop: from 2147483646 the body runs for that value and for 2147483647, then the step
// wraps to -2147483648, which fails i > 0, giving "2,-2147483648".
TEST (StatementRun, LoopsEndOnEveryComparisonOfTheirTest)
{
    // A loop on a local, whose step runs its test at once: every comparison, and a counter
    // that wraps.
    const std::pair<const char*, const char*> cases[] = {
        { "For i = 0; i < 5; i = i + 1 Do n = n + i End Print(\"\" + n + \",\" + i)", "10,5" },
        { "For i = 0; i <= 5; i = i + 2 Do n = n + i End Print(\"\" + n + \",\" + i)", "6,6" },
        { "For i = 0; i != 6; i = i + 3 Do n = n + i End Print(\"\" + n + \",\" + i)", "3,6" },
        { "For i = 0; i == 0; i = i + 1 Do n = n + 1 End Print(\"\" + n + \",\" + i)", "1,1" },
        { "For i = 2147483646; i > 0; i = i + 1 Do n = n + 1 End Print(\"\" + n + \",\" + i)", "2,-2147483648" },
        { "For i = 2147483647; i >= 0; i = i + 1 Do n = n + 1 End Print(\"\" + n + \",\" + i)", "1,-2147483648" },
        { "For i = 9; i < 5; i = i + 1 Do n = n + 1 End Print(\"\" + n + \",\" + i)", "0,9" },
    };

    // The declaration goes in front of the body, which makes i and n locals that start at 0 in
    // every row.
    for (auto [body, expected] : cases)
        EXPECT_EQ (printed (juce::String ("var i, n : Integer = 0\n") + body), expected) << body;
}

// The prelude leaves a = [1, 11, 21] and i = 3, the value that ended its loop. A row that indexes
// with i therefore has to set it first, while s, t, x and y can be relied on to be 0.
TEST (StatementRun, StatementsOnLocalsGiveTheirResultsAndErrors)
{
    // Statements the interpreter runs in one step: x = y op a[i] on a local or a global
    // array, x = (y op z) % k, and copies between locals one after the other (among them
    // a swap, whose second copy reads what the first wrote); and an element past the end,
    // reported on the statement's own line.
    const auto locals = "var a : Integer Array\n var i, s, t, x, y : Integer = 0\n var p, q, r : Double = 0.0\n"
                        " For i = 0; i < 3; i = i + 1 Do a[i] = i * 10 + 1 End\n";
    // Integer arithmetic has to give the same result in a combined step as it does one operation
    // at a time. A remainder takes the sign of its left side: (5 - 7) % 5 is -2. A sum wraps
    // before the remainder is taken: 2147483647 + 1 becomes -2147483648, and % 10 gives -8. An
    // integer divided by zero gives 2147483647 and the script runs on. In the swap x = 2, t = 1, s
    // = 2, the last copy must see the x just written, hence "212".
    const std::pair<const char*, const char*> cases[] = {
        { "For i = 0; i < 3; i = i + 1 Do s = s + a[i] End Print(s)", "33" },
        { "t = 100\n For i = 0; i < 3; i = i + 1 Do s = t - a[i] End Print(s)", "79" },
        { "t = 100\n i = 1\n s = t / a[i]\n x = t % a[i]\n y = t * a[i]\n Print(\"\" + s + \",\" + x + \",\" + y)", "9,1,1100" },
        { "g[0] = 4\n t = 3\n i = 0\n s = t - g[i]\n Print(s)", "-1" },
        { "s = 7\n t = 5\n x = (s + t) % 5\n y = (t - s) % 5\n i = (s * t) % 1\n Print(\"\" + x + \",\" + y + \",\" + i)", "2,-2,0" },
        { "s = 2147483647\n t = 1\n x = (s + t) % 10\n y = (s - t) % -7\n Print(\"\" + x + \",\" + y)", "-8,0" },
        { "s = 1\n t = 2\n x = t\n t = s\n s = x\n Print(\"\" + s + t + x)", "212" },
        { "s = 1\n t = 2\n s = t\n t = s\n Print(\"\" + s + t)", "22" },
        { "p = 1.5\n q = 2.5\n r = q\n q = p\n p = r\n Print(\"\" + p + \" \" + q)", "2.5000000 1.5000000" },
        { "i = 7\n p = 0.5\n q = 0.25 * i - p\n r = p + i\n p = p / i\n q = q + q * q\n Print(\"\" + p + \" \" + q + \" \" + r)",
          "0.0714286 2.8125000 7.5000000" },
        { "i = 0\n p = 1.0\n q = p / i\n Print(q > 1000000.0)", "True" },
        { "For i = 0; i < 2; i = i + 1 Do If a[i] < a[i + 1] Then s = s + 1 End If a[i] >= a[i + 1] Then s = s + 100 End"
          " If a[i] == a[i + 1] Then s = s + 1000 End If a[i + 1] != a[i] Then s = s + 10 End End Print(s)", "22" },
        { "i = 1\n t = 0\n If a[t] <= a[i + 1] Then s = a[i] End If a[i] > a[t + 1] Then s = 0 End Print(s)", "11" },
        { "i = 2\n s = 10 - i\n t = 7 / i\n x = 100 % i\n i = 0\n y = 7 / i\n Print(\"\" + s + \",\" + t + \",\" + x + \",\" + y)",
          "8,3,0,2147483647" },
        { "For i = 0; i < 2; i = i + 1 Do For s = 0; s < 2 - i; s = s + 1 Do t = t + 1 End End Print(t)", "3" },
        // A statement that ends with a local operand, stored to a local or a global: other
        // operations, a division by zero and a wrap.
        { "s = 7\n t = 5\n x = s * 2 - t\n y = (s + 1) / t\n i = (s + 3) % t\n g[0] = 1\n Print(\"\" + x + \",\" + y + \",\" + i)", "9,1,0" },
        { "s = 7\n t = 0\n y = (s + 1) / t\n x = 2147483647\n x = x * 1 + s\n Print(\"\" + y + \",\" + x)", "2147483647,-2147483642" },
        { "s = 3\n t = 4\n x = s * s + t * t\n y = s * 2 - s\n Print(\"\" + x + \",\" + y)", "25,3" },
    };

    // The second argument holds declarations outside the body, so g is a global array while a and
    // the scalars are locals. Rows that use g cover the same statement with the other kind of
    // array.
    for (auto [body, expected] : cases)
        EXPECT_EQ (printed (juce::String (locals) + body, "var g : Integer Array\n"), expected) << body;

    // The array has three elements, so index 3 is the first that cannot be read. The Print on
    // either side shows where the script stopped.
    const auto past = printed (juce::String (locals) + "i = 3\n s = 1\n Print(\"before\")\n s = s + a[i]\n Print(\"after\")");
    // Only the start of the output is compared, so what the message says after the array length is
    // left open here.
    EXPECT_TRUE (past.startsWith ("before|Gig (GigScript) - Array index out of bounds: index (zero-based) = 3: Current array length = 3"))
        << past;
    // The error ends the script: the Print after the failing statement must not have run.
    EXPECT_FALSE (past.contains ("after")) << past;

    // The same past the end in a comparison of two elements and in a copy of one.
    for (auto statement : { "i = 2\n If a[i] < a[i + 1] Then s = 1 End", "i = 3\n s = a[i]" })
    {
        // In the comparison a[2] exists and a[3] does not, so the second operand is the one that
        // fails. Both statements fail at index 3, which lets them share one expected message.
        const auto text = printed (juce::String (locals) + "Print(\"before\")\n " + statement + "\n Print(\"after\")");
        EXPECT_TRUE (text.startsWith ("before|Gig (GigScript) - Array index out of bounds: index (zero-based) = 3: Current array length = 3"))
            << text;
        EXPECT_FALSE (text.contains ("after")) << text;
    }
}

// The prelude again leaves a = [1, 11, 21] but sets i back to 0, so a row may use i as an index or
// in a bound without setting it. The rows that print Size or elements past the first three depend
// on that starting length of 3.
TEST (StatementRun, ElementStoresAndLoopsAgainstABoundGiveTheirResultsAndErrors)
{
    // Statements the interpreter runs in one step: a local stored into an element (a[j] = x,
    // a[j + k] = x), an element copied into another (a[j] = b[i], a[j] = b[i + k]), and a
    // loop test against a bound of a constant and a local (j < 255 - i), with its step.
    // Stores at the length append as the plain store does; past it they fail.
    const auto locals = "var a : Integer Array\n var i, s, t, x, y : Integer = 0\n"
                        " For i = 0; i < 3; i = i + 1 Do a[i] = i * 10 + 1 End\n i = 0\n";
    // The bound of a loop is worked out anew for each test. With x < 10 - i and i growing in the
    // body, both reach 5 and 5 < 5 ends the loop. A bound that wraps is compared as wrapped:
    // 2147483647 + 2 is -2147483647, so that loop has no rounds. A body may also move its own
    // index: i = 0 + 1 steps to 2, then 2 + 21 = 23 steps to 24. Rounds run together must keep the
    // order of operations: 10000 / 1 / 11 / 21 goes through 909 to 43.
    const std::pair<const char*, const char*> cases[] = {
        { "For i = 0; i < 3; i = i + 1 Do a[i] = 30 - i * 10 End\n"
          " For i = 0; i < 2; i = i + 1 Do For x = 0; x < 2 - i; x = x + 1 Do"
          " If a[x] > a[x + 1] Then t = a[x] a[x] = a[x + 1] a[x + 1] = t End End End"
          " Print(\"\" + a[0] + \",\" + a[1] + \",\" + a[2])", "10,20,30" },
        { "t = 5\n i = 1\n a[i] = t\n x = 7\n a[i + 1] = x\n Print(\"\" + a[0] + \",\" + a[1] + \",\" + a[2])", "1,5,7" },
        { "i = 2\n x = 0\n a[x] = a[i]\n a[i] = a[x + 1]\n a[x + 1] = a[x + 1]\n Print(\"\" + a[0] + \",\" + a[1] + \",\" + a[2])",
          "21,11,11" },
        { "i = 3\n t = 9\n a[i] = t\n x = 2\n a[x + 2] = t\n i = 5\n a[i] = a[x]\n"
          " Print(\"\" + Size(a) + \",\" + a[3] + \",\" + a[4] + \",\" + a[5])", "6,9,9,21" },
        { "For x = 0; x < 10 - i; x = x + 1 Do i = i + 1 End Print(\"\" + i + \",\" + x)", "5,5" },
        { "i = 2\n For x = 0; x <= i + 1; x = x + 1 Do s = s + x End Print(\"\" + s + \",\" + x)", "6,4" },
        { "For x = 0; x != 4 + i; x = x + 1 Do s = s + 1 End Print(\"\" + s + \",\" + x)", "4,4" },
        { "i = 1\n For x = 0; x >= 0 - i; x = x + -1 Do s = s + 1 End Print(\"\" + s + \",\" + x)", "2,-2" },
        { "i = 2\n For x = 0; x < 2147483647 + i; x = x + 1 Do s = s + 1 End Print(\"\" + s + \",\" + x)", "0,0" },
        // x = y op a[i] as a loop's last statement, its step on i run with it: also when
        // the statement writes i, on a global array, and with the step on another local.
        { "For i = 0; i < 3; i = i + 1 Do t = 100\n s = s + a[i] End Print(\"\" + s + \",\" + i)", "33,3" },
        { "For i = 0; i < 3; i = i + 1 Do i = i + a[i] End Print(i)", "24" },
        { "g = [4, 5, 6]\n For i = 0; i < 3; i = i + 2 Do s = s - g[i] End Print(\"\" + s + \",\" + i)", "-10,4" },
        { "i = 1\n For x = 0; x < 3; x = x + 1 Do s = s + a[i] End Print(\"\" + s + \",\" + x)", "33,3" },
        // The same when the statement is the whole body and adds into its own variable (the
        // rounds run together): other operations, a step past the bound, and a loop that
        // ends before the index leaves the array.
        { "s = 1\n For i = 0; i < 3; i = i + 1 Do s = s * a[i] End Print(\"\" + s + \",\" + i)", "231,3" },
        { "s = 10000\n For i = 0; i < 3; i = i + 1 Do s = s / a[i] End Print(\"\" + s + \",\" + i)", "43,3" },
        { "s = 1000\n For i = 1; i < 3; i = i + 1 Do s = s % a[i] End Print(\"\" + s + \",\" + i)", "10,3" },
        { "s = 2147483647\n For i = 1; i < 3; i = i + 1 Do s = s + a[i] End Print(\"\" + s + \",\" + i)", "-2147483617,3" },
        { "For i = 0; i < 2; i = i + 5 Do s = s + a[i] End Print(\"\" + s + \",\" + i)", "1,5" },
        { "For i = 0; i < 2; i = i + 1 Do s = s + a[i] End Print(\"\" + s + \",\" + i)", "12,2" },
    };

    // As in the test before, g is declared outside the body and so is global, and the prelude
    // makes the rest local.
    for (auto [body, expected] : cases)
        EXPECT_EQ (printed (juce::String (locals) + body, "var g : Integer Array\n"), expected) << body;

    // Past the end, each at the element that is not there, before the store.
    const std::pair<const char*, int> past[] = {
        { "i = 5\n t = 1\n a[i] = t", 5 },
        { "i = 3\n t = 1\n a[i + 1] = t", 4 },
        { "i = 3\n x = 0\n a[x] = a[i]", 3 },
        { "i = 2\n x = 0\n a[x] = a[i + 1]", 3 },
        { "i = 4\n x = 0\n a[i] = a[x]", 4 },
        { "For i = 0; i < 5; i = i + 1 Do s = s + a[i] End", 3 },
        { "For i = 2; i < 3; i = i + -1 Do s = s + a[i] End", -1 },
    };

    // The number in each row is the index the message must name. A store at index 3 would append,
    // so the failing stores aim at 4 or 5, while a read already fails at 3. In the copies this
    // also tells which side was missing: the source at 3, or the target at 4. The last loop counts
    // down through 2, 1 and 0, its test i < 3 still true, and must fail at -1 instead of reading
    // in front of the array.
    for (auto [statement, index] : past)
    {
        // The failing statement stands between two Prints, and the one after it would also read
        // a[0], so "after" in the output means that the error did not stop the script.
        const auto text = printed (juce::String (locals) + "Print(\"before\")\n " + statement + "\n Print(\"after\" + a[0])");
        EXPECT_TRUE (text.startsWith ("before|Gig (GigScript) - Array index out of bounds: index (zero-based) = " + juce::String (index)
                                      + ": Current array length = 3")) << statement << ": " << text;
        EXPECT_FALSE (text.contains ("after")) << text;
    }
}

// Here the variables are declared outside the body and are therefore globals, unlike the locals of
// the tests above. The rows cover the conversions an assignment makes by itself.
TEST (StatementRun, AssignmentsAndConversions)
{
    const auto declarations = "var i : Integer\nvar d : Double\nvar s : String\nvar b : Boolean\nvar m : MidiMessage\n"
                              "var n : NoteMessage\nvar x : SysexMessage\nvar a : Integer Array\n";
    // An Integer goes into a Double and prints with seven decimals, and an Integer or a Boolean
    // goes into a String as its printed text. In the array row element 1 is replaced and 8 is
    // appended behind it, so [1, 2] becomes [1, 7, 8] and prints "178".
    const std::pair<const char*, const char*> cases[] = {
        { "i = 3 i := i * 2 Print(i)", "6" },
        { "d = 1 Print(d)", "1.0000000" },
        { "s = 12 Print(s)", "12" },
        { "s = true Print(s)", "True" },
        { "b = 1 < 2 Print(b)", "True" },
        { "a = [1, 2] a[1] = 7 a <-- 8 Print(\"\" + a[0] + a[1] + a[2])", "178" },
        { "s = \"one\" s = s + \" two\" Print(s)", "one two" },
    };

    for (auto [body, expected] : cases)
        EXPECT_EQ (printed (body, declarations), expected) << body;
}

// These listings pin the exact instructions and jump targets. A target is an offset from the start
// of the code in which an instruction counts 4, and 4 more if it has an operand. Any change to
// what is emitted, even one that gives the same results, moves the targets and has to be carried
// into the expected lists.
TEST (StatementRun, CodeShapes)
{
    auto c = compileScript (R, "var i : Integer\nvar a : Integer Array\n"
                               "On Activate\n"
                               " x: While i < 3 Do i = i + 1 End\n"
                               "End\n");
    EXPECT_EQ (c.result.status, CompileStatus::failed) << "labels do not exist";

    // The test of the loop starts at 8, just after Enter 0, and the Jump at the end of the body
    // goes back there. JumpFalse leaves for 68, the offset of Leave: the test ends at 40, and the
    // body with its Jump takes 28 more.
    auto w = compileScript (R, "var i : Integer\nOn Activate While i < 3 Do i = 1 End End\n");
    ASSERT_TRUE (w.ok()) << w.result.message;
    EXPECT_EQ (w.listing ("$activate"), (std::vector<std::string> {
        "Enter 0",
        "PushGlobalVariableAddress 0", "DerefIntSizeValue", "PushInt 3", "CompareLT_Integer", "JumpFalse 68",
        "PushGlobalVariableAddress 0", "PushInt 1", "StoreIntValue", "Jump 8",
        "Leave 0", "Stop" }));

    // The code lies in source order, with the step in front of the body, so the jumps make up the
    // running order. The test at 28 goes to the body at 112 when true or to the end at 140 when
    // false. The body ends with a jump back to the step at 68, and the step ends with a jump back
    // to the test at 28.
    auto f = compileScript (R, "var i : Integer\nOn Activate For i = 0; i < 3; i = i + 1 Do i = 5 End End\n");
    ASSERT_TRUE (f.ok()) << f.result.message;
    EXPECT_EQ (f.listing ("$activate"), (std::vector<std::string> {
        "Enter 0",
        "PushGlobalVariableAddress 0", "PushInt 0", "StoreIntValue",
        "PushGlobalVariableAddress 0", "DerefIntSizeValue", "PushInt 3", "CompareLT_Integer", "JumpFalse 140", "Jump 112",
        "PushGlobalVariableAddress 0", "PushGlobalVariableAddress 0", "DerefIntSizeValue", "PushInt 1", "IntPlus", "StoreIntValue",
        "Jump 28",
        "PushGlobalVariableAddress 0", "PushInt 5", "StoreIntValue", "Jump 68",
        "Leave 0", "Stop" }));

    // Three arms without an Else must give three tests and three jumps to the end. The last arm
    // has its jump too, although nothing but the end of the statement follows it.
    auto ifs = compileScript (R, "var b : Boolean\nOn Activate If b Then Elsif b Then Elsif b Then End End\n");
    ASSERT_TRUE (ifs.ok()) << ifs.result.message;
    int jumpFalse = 0, jumps = 0;
    const auto code = ifs.listing ("$activate");

    for (auto& line : code)
    {
        // rfind with position 0 can match only at the start of the line, so this is a prefix test.
        jumpFalse += line.rfind ("JumpFalse", 0) == 0 ? 1 : 0;
        // The space after Jump keeps JumpFalse lines out of this count.
        jumps += line.rfind ("Jump ", 0) == 0 ? 1 : 0;
    }

    EXPECT_EQ (jumpFalse, 3);
    EXPECT_EQ (jumps, 3);

    auto same = compileScript (R, "var x : Integer\nOn Activate x = 1 End\n");
    auto other = compileScript (R, "var x : Integer\nOn Activate x := 1 End\n");
    EXPECT_EQ (same.code, other.code) << "= and := assign alike";
}

TEST (StatementRun, ElementStores)
{
    // An element store pushes the address of the array, then the index, then the value, and one
    // instruction takes all three. A plain store, as in the listings above, has no index between
    // address and value.
    auto c = compileScript (R, "var a : Integer Array\nOn Activate a[2] := 5 End\n");
    ASSERT_TRUE (c.ok());
    EXPECT_EQ (c.listing ("$activate"), (std::vector<std::string> {
        "Enter 0", "PushGlobalVariableAddress 0", "PushInt 2", "PushInt 5", "StoreIntArrayValue", "Leave 0", "Stop" }));

    // The conversion to Double is an instruction of its own, placed after the value is pushed and
    // before the store.
    auto d = compileScript (R, "var d : Double\nOn Activate d = 1 End\n");
    EXPECT_TRUE (containsRun (d.listing ("$activate"), { "PushInt 1", "IntToDouble", "StoreDoubleValue" }));

    // A PitchBendMessage may be appended to a MidiMessage array: it is read with the instruction
    // for a MidiMessage and needs no conversion in between.
    auto m = compileScript (R, "var a : MidiMessage Array\nvar p : PitchBendMessage\nOn Activate a <-- p End\n");
    EXPECT_TRUE (containsRun (m.listing ("$activate"), { "DerefMidiMessageValue", "AppendToArray 6" })) << join (m.listing ("$activate"));
}

// Assigning an array must copy it. If source and target shared their elements, the write to t[0]
// would show in the result of Make, and the write to b[0] would show in a.
TEST (StatementRun, ArraysAndValuesThroughLocalsAndTemporaries)
{
    // Array sources that are variables of their own (locals, results, literals held in
    // hidden variables) stay intact when assigned from; strings built step by step and
    // local copies keep their values.
    const auto functions =
        "function Make(v : Integer) Returns Integer Array\n"
        "  var t : Integer Array\n"
        "  result = [v, v + 1]\n"
        "  t = result\n"
        "  t[0] = 99\n"
        "  Print(\"\" + t[0] + result[0])\n"
        "End\n"
        "function Locals() Returns Integer\n"
        "  var a, b : Integer Array\n"
        "  var s, u : String Array\n"
        "  var i, j, k : Integer\n"
        "  var x, y, z : Double\n"
        "  a = [1, 2, 3]\n"
        "  b = a\n"
        "  a = b\n"
        "  b[0] = 7\n"
        "  s = [\"p\", \"q\"]\n"
        "  u = s\n"
        "  s = u\n"
        "  i = 4\n"
        "  j = i\n"
        "  k = (j * i) % 10\n"
        "  x = 1.5\n"
        "  y = x\n"
        "  z = y * x + y / x - x\n"
        "  Print(\"\" + a[0] + b[0] + a[2] + s[0] + u[1] + j + k + \" \" + z)\n"
        "  result = Size(a) + Size(u)\n"
        "End\n";

    // Make(1) prints 99 from its own t and then 1 from the untouched result, hence "991". The two
    // results then read 1, 2, 5, 6. In Locals k = 16 % 10 = 6 and z = 2.25 + 1 - 1.5 = 1.75, and
    // its return value is 3 + 2 = 5. Its own Print comes before the outer one that shows the 5.
    // The second call must print the same as the first, so nothing may be left over in its locals.
    EXPECT_EQ (printed ("var r, q : Integer Array\n r = Make(1)\n q = Make(5)\n Print(\"\" + r[0] + r[1] + q[0] + q[1])\n"
                        " Print(Locals())\n Print(Locals())", functions),
               "991|995|1256|173pq46 1.7500000|5|173pq46 1.7500000|5");
}

TEST (StatementRun, Errors)
{
    // A row gives the owner, the script, the message, and the line and column where it is
    // reported, both counted from 1. The column depends on the kind of error: a scalar mismatch
    // points at the target (13), a bad index or test at that expression, and two arrays of
    // different element types at the source (17). Going from Integer to Double is allowed, but
    // Double to Integer is refused, for a literal as for a variable.
    expectSemanticErrors ({
        { R, "On Activate q = 1 End", "Variable not found: q", 1, 13 },
        { R, "const c : Integer = 1\nOn Activate c = 2 End", "Identifier is not a variable", 2, 13 },
        { R, "var i : Integer\nOn Activate i[0] = 2 End", "Identifier is not an array type", 2, 14 },
        { R, "var a : Integer Array\nOn Activate a[1.5] = 2 End", "Expected ST_Integer type", 2, 15 },
        { R, "var i : Integer\nOn Activate i = 1.5 End", "Types are not assignment compatible", 2, 13 },
        { R, "var w, v : Widget\nOn Activate w = v End", "This type of assignment is not allowed", 2, 13 },
        { R, "var i : Integer\nOn Activate i <-- 1 End", "Identifier is not an array variable", 2, 13 },
        { R, "var a : Integer Array\nOn Activate a <-- 1.5 End", "Array append not supported for these types", 2, 13 },
        { R, "var a : Integer Array\nOn Activate q <-- 1 End", "Variable not found: q", 2, 13 },
        { R, "var i : Integer\nOn Activate If i Then End End", "Test expression must be boolean", 2, 16 },
        { R, "var i : Integer\nOn Activate While i + 1 Do End End", "Test expression must be boolean", 2, 19 },
        { R, "var i : Integer\nOn Activate Select 1 Do End End", "Test expression must be boolean", 2, 20 },
        { R, "var i : Integer\nOn Activate For i = 0; i; i = i + 1 Do End End", "Test expression must be boolean", 2, 24 },
        { R, "var a : Integer\nvar b : Double\nOn Activate a = b End", "Types are not assignment compatible", 3, 13 },
        { ScriptOwnerKind::scriptlet, "var p : Parameter = 0.5\nvar r : Subrange Parameter 1..3 = 1\nOn Activate p = r End",
          "Types are not assignment compatible", 3, 13 },
        { R, "var a : Integer Array\nvar b : Double Array\nOn Activate a = b End", "Types are not compatible", 3, 17 },
    });
}
