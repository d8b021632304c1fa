// The array functions, run in scripts.
#include "ScriptOwnerHarness.h"

using namespace kvtest;

namespace
{
    // Every test passes these declarations to its script as globals, so the bodies can use a, d,
    // s, b and i without declaring them. The arrays start out empty, which the first Size(a)
    // relies on.
    const char* const arrays = "var a : Integer Array\nvar d : Double Array\nvar s : String Array\nvar b : Boolean Array\nvar i : Integer\n";
}

TEST (ArrayFunctions, SizeSearchAndOrder)
{
    // Each Print becomes one part of the result, joined by "|". iMin and iMax return an index, the
    // first one among equals: [3, 1, 1] gives 1 and [5, 5] gives 0. The Sort flag means ascending,
    // with false before true and "B" before "a", so string order is case-sensitive. [1, 2, 3]
    // reversed is [3, 2, 1]; RemoveLast leaves [3, 2], printed as size 2 then 3 and 2, "232".
    const auto out = printedBy (
        "Print(IntToString(Size(a)))\n"
        "a = [3, 1, 1] Print(IntToString(iMin(a)))\n"
        "a = [5, 5] Print(IntToString(iMax(a)))\n"
        "a = [1, 3, 2] Sort(a, false) Print(IntToString(a[0]) + IntToString(a[1]) + IntToString(a[2]))\n"
        "Sort(a, true) Print(IntToString(a[0]) + IntToString(a[1]) + IntToString(a[2]))\n"
        "b = [true, false, true] Sort(b, true) Print(BoolToString(b[0]) + BoolToString(b[1]))\n"
        "s = [\"a\", \"B\"] Sort(s, true) Print(s[0] + s[1])\n"
        "a = [7, 4, 7] Print(IntToString(IndexOf(a, 7)) + \" \" + IntToString(IndexOf(a, 9)))\n"
        "ClearArray(a) Print(IntToString(Size(a)) + \" \" + IntToString(IndexOf(a, 7)))\n"
        "a = [4] Reverse(a) Print(IntToString(a[0]))\n"
        "a = [1, 2, 3] Reverse(a) RemoveLast(a) Print(IntToString(Size(a)) + IntToString(a[0]) + IntToString(a[1]))\n"
        "a = [4, -2, 9] Print(IntToString(SmallestInt(a)) + \" \" + IntToString(LargestInt(a)))\n"
        "d = [2.5, -1.5] Print(DoubleToString(SmallestDouble(d), 1) + \" \" + DoubleToString(LargestDouble(d), 1))\n",
        arrays);

    EXPECT_EQ (out, "0|1|0|321|123|falsetrue|Ba|0 -1|0 -1|4|232|-2 9|-1.5 2.5");
}

TEST (ArrayFunctions, AppendStopsAt255Elements)
{
    // The loop appends 1 to 256, but the size stays at 255 and a[254] holds 255, so the 256th
    // append is dropped without stopping the script. ClearArray makes room again.
    const auto out = printedBy (
        "For i := 1; i <= 256; i := i + 1 Do AppendInteger(a, i) End\n"
        "Print(IntToString(Size(a)) + \" \" + IntToString(a[254]))\n"
        "ClearArray(a) AppendInteger(a, 8) Print(IntToString(Size(a)) + \" \" + IntToString(a[0]))\n"
        "AppendBoolean(b, true) AppendDouble(d, 1.25) AppendString(s, \"x\")\n"
        "Print(BoolToString(b[0]) + \" \" + DoubleToString(d[0], 2) + \" \" + s[0])\n",
        arrays);

    EXPECT_EQ (out, "255 255|1 8|true 1.25 x");
}

TEST (ArrayFunctions, EmptyArraysStopTheScript)
{
    for (auto* call : { "RemoveLast(a)", "i = iMin(a)", "i = iMax(a)", "i = SmallestInt(a)", "i = LargestInt(a)" })
    {
        // "before" shows that the script ran and "after" would show that it got past the call.
        // Compilation has to succeed first, so that the stop is known to come from running the
        // call.
        auto run = runInScriptlet (juce::String ("Print(\"before\")\n") + call + "\nPrint(\"after\")", arrays);
        ASSERT_EQ (run.result.status, CompileStatus::succeeded) << run.result.message;
        EXPECT_TRUE (run.lines.contains ("before")) << call;
        EXPECT_FALSE (run.lines.contains ("after")) << call;
        EXPECT_TRUE (run.text().contains ("Array has no elements")) << call << ": " << run.text();
    }
}
