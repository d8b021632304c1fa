// The sysex functions run in scripts: texts in and out, byte reads and changes with
// their logged and raised index errors.
#include "ScriptOwnerHarness.h"

using namespace kvtest;

namespace
{
    const char* const objects = "var sm : SysexMessage\nvar other : SysexMessage\n";

    /** What the body printed and logged, the compiler's warnings left out. */
    juce::String runLogged (const juce::String& body)
    {
        auto run = runInScriptlet (body, objects);
        EXPECT_EQ (run.result.status, CompileStatus::succeeded) << run.result.message;
        return run.text();
    }
}

TEST (SysexFunctions, TextInAndOut)
{
    struct Case { const char* text; int blockSize; const char* upper; const char* printed; };
    const Case cases[] =
    {
        { "F0 43 10 F7",        2, "false", "f043 10f7" },
        { "F0 43 10 F7",        0, "true",  "F0,0    43,1    10,2    F7,3" },
        { "F0 43 10 F7",       -3, "false", "f0,0    43,1    10,2    f7,3" },
        { "F0 01 02 03 04 05 06 07 08 09 F7", 12, "false", "f001020304050607 0809f7" },
        { "#F0 43 10 7F F7",    1, "false", "f0 43 10 7f f7" },
        { "  f0 43 10 f7  ",    4, "true",  "F04310F7" },
        // Tabs between the byte pairs count as blanks do.
        { "F0 43\t\t10 F7",     1, "false", "f0 43 10 f7" },
        { "xx F0 41 F7 yy",     8, "false", "f041f7" },
    };

    for (auto& c : cases)
    {
        const auto printed = runLogged (juce::String ("SM_CreateSysexFromString(sm, \"") + c.text + "\")\n"
                                        "Print(SM_Pretty(sm, " + juce::String (c.blockSize) + ", " + c.upper + "))");
        EXPECT_EQ (printed, c.printed) << c.text;
    }

    // A text without a sysex is logged and leaves the target as it was.
    const auto invalid = runLogged ("SM_CreateSysexFromString(sm, \"F0 41 F7\") SM_CreateSysexFromString(sm, \" F0 80 F7 \")\n"
                                    "Print(SM_Pretty(sm, 1, false))");
    EXPECT_EQ (invalid, "Invalid sysex message in string: 'F0 80 F7'|f0 41 f7");

    EXPECT_EQ (runLogged ("SM_CreateSysexFromString(other, \"F0 7E 7F F7\") SM_CreateSysex(sm, other) Print(SM_Pretty(sm, 8, true))"),
               "F07E7FF7");
}

TEST (SysexFunctions, ByteReadsAndChanges)
{
    // The empty message F0 F7: the framing bytes read back, one past them is logged.
    EXPECT_EQ (runLogged ("Print(IntToString(SM_Length(sm)) + \" \" + IntToString(SM_GetValue(sm, 0)) + \" \" + IntToString(SM_GetByte(sm, 1)))\n"
                          "Print(IntToString(SM_GetValue(sm, 2)))"),
               "2 240 247|Sysex index out of bounds|0");

    EXPECT_EQ (runLogged ("SM_CreateSysexFromString(sm, \"F0 43 10 F7\")\n"
                          "SM_ChangeValue(sm, 2, 200) SM_ChangeValue(sm, 3, 5) SM_ChangeValue(sm, 0, 5) Print(SM_Pretty(sm, 1, false))\n"
                          "SM_ChangeValue(sm, 4, 1) Print(SM_Pretty(sm, 1, false))"),
               "f0 43 48 f7|Sysex index out of bounds|f0 43 48 f7");

    EXPECT_EQ (runLogged ("SM_CreateSysexFromString(sm, \"F0 01 02 F7\")\n"
                          "Print(IntToString(SM_GetValues(sm, 1, 2)) + \" \" + IntToString(SM_GetValues(sm, 0, 2)) + \" \" + IntToString(SM_GetValues(sm, 2, 3)))"),
               "130 0 503");
}

TEST (SysexFunctions, ValuesOutsideTheMessageStopTheScript)
{
    for (auto* call : { "SM_GetValues(sm, 1, 4)", "SM_GetValues(sm, 2, 1)", "SM_GetValues(sm, -1, 2)" })
    {
        const auto printed = runLogged (juce::String ("SM_CreateSysexFromString(sm, \"F0 01 02 F7\")\n"
                                                      "Print(IntToString(") + call + "))\nPrint(\"went on\")");
        EXPECT_TRUE (printed.contains ("Sysex indices out of bounds")) << call << ": " << printed;
        EXPECT_FALSE (printed.contains ("went on")) << call;
    }
}
