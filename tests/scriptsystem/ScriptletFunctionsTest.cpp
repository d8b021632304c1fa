// The scriptlet functions run by a script whose owner is no scriptlet block: the
// sending functions say in the script log that the block is gone, and the readers give
// their neutral answers.
#include "ScriptOwnerHarness.h"

#include <gtest/gtest.h>

TEST (ScriptletFunctions, WithoutTheirBlockTheSendingFunctionsSaySoAndTheReadersAnswerNeutrally)
{
    const juce::String gone = "Bizarre - scriptlet seems to have disappeared. Please report this to Brisane Technologies, LLC";

    for (auto* body : { "SendNow(MakeNoteMessage(60, 100))", "SendLater(MakeNoteMessage(60, 100), 20.0)",
                        "SM_CreateSysexFromString(sm, \"F0 01 F7\") SendSysexNow(sm)" })
        EXPECT_EQ (kvtest::printedBy (body, "var sm : SysexMessage\n"), gone) << body;

    EXPECT_EQ (kvtest::printedBy ("Print(\"[\" + GetUserVariable(\"x\") + \"] \" + IntToString(GetParameterCount()))\n"
                                  "PlayNote(60, 100, 1, 0, 10) SendNotesNow([60], 100, 1) AllNotesOff()"),
               "[] 0")
        << "the readers answer neutrally, and the note functions send nothing and say nothing";
}
