// The compiler frame: what every compiled document holds, the compile result record,
// the owner kinds, and the order of code in the image.
#include "CompilerTestSupport.h"
#include "script/compiler/KVSemanticError.h"

using namespace kvtest;

// A script without code still yields three Stop words, one for the program's end and one for each
// of the two system callbacks. Each word takes four bytes, so the addresses are 0, 4 and 8.
TEST (CompilerFrame, EmptyProgramHasSetUpAndCleanUpEntriesOnly)
{
    auto c = compileScript (ScriptOwnerKind::rackspace, "// nothing but a comment\n");
    ASSERT_TRUE (c.ok()) << c.result.message;

    EXPECT_EQ (c.callbacks.size(), 2u);
    EXPECT_EQ (c.listing ("$sysinit"), (std::vector<std::string> { "Stop" }));
    EXPECT_EQ (c.listing ("$sysclean"), (std::vector<std::string> { "Stop" }));
    EXPECT_EQ (c.all(), (std::vector<std::string> { "Stop", "Stop", "Stop" })) << "program end, $sysinit, $sysclean";
    EXPECT_EQ (c.address ("$sysinit"), 4);
    EXPECT_EQ (c.address ("$sysclean"), 8);

    EXPECT_EQ (c.document->getStringAttribute ("Version"), "1");
    EXPECT_EQ (c.document->getIntAttribute ("DataSize"), 0);
    // The function list carries its own count, which has to agree with the entries read from the
    // document.
    EXPECT_EQ (c.document->getChildByName ("KorvaneFunctionList")->getIntAttribute ("Size"), (int) c.functions.size());
    // Absent here, because the keystroke list belongs to gig script documents; the next test lists
    // the children for each owner kind.
    EXPECT_EQ (c.document->getChildByName ("KeystrokeDescriptionList"), nullptr);
    EXPECT_TRUE (c.warnings.isEmpty());
}

TEST (CompilerFrame, DocumentOrderAndCompilationUnitPerOwner)
{
    // Both rackspace kinds share one unit name, and the kind none compiles as well, with an empty
    // name.
    const std::pair<ScriptOwnerKind, const char*> owners[] = {
        { ScriptOwnerKind::rackspace, "Rackspace" }, { ScriptOwnerKind::globalRackspace, "Rackspace" },
        { ScriptOwnerKind::song, "Song" }, { ScriptOwnerKind::scriptlet, "ScriptBlock" }, { ScriptOwnerKind::gigScript, "GigScript" },
        { ScriptOwnerKind::none, "" }
    };

    for (auto [kind, unit] : owners)
    {
        auto c = compileScript (kind, "var x : Integer\n");
        ASSERT_TRUE (c.ok()) << c.result.message;
        EXPECT_EQ (c.document->getStringAttribute ("CompilationUnit"), juce::String (unit)) << (int) kind;

        juce::StringArray children;
        for (auto* e : c.document->getChildIterator())
            children.add (e->getTagName());

        // The children are compared by name and order together, so a list that is present but in
        // another place fails too. The gig script differs by one extra list, before the string
        // constants.
        const auto expected = kind == ScriptOwnerKind::gigScript
            ? "SystemCallbackFunctionList KorvaneFunctionList KeystrokeDescriptionList StringConstantsPool ByteCode"
            : "SystemCallbackFunctionList KorvaneFunctionList StringConstantsPool ByteCode";
        EXPECT_EQ (children.joinIntoString (" "), expected) << (int) kind;
    }
}

TEST (CompilerFrame, CompileResultRecord)
{
    // One host and one request serve all three compiles, with just the source replaced, so
    // differing results come from the text alone.
    CoreScriptHost host (ScriptOwnerKind::gigScript);
    auto request = host.makeRequest ("");

    // An empty source is neither success nor failure: it has its own status and a message, but no
    // document or program.
    auto nothing = KVScriptCompiler::compile (request);
    EXPECT_EQ (nothing.status, CompileStatus::nothingCompiled);
    EXPECT_EQ (nothing.message, "Nothing to compile, but the answer is still 42 :)");
    EXPECT_EQ (nothing.document, nullptr);
    EXPECT_EQ (nothing.program, nullptr);

    request.source = "var a : Integer\n";
    auto success = KVScriptCompiler::compile (request);
    EXPECT_EQ (success.status, CompileStatus::succeeded);
    EXPECT_TRUE (success.message.endsWith (": Compilation successful.")) << success.message;
    EXPECT_NE (success.document, nullptr);
    EXPECT_NE (success.program, nullptr);

    request.source = "var a : Integer\nvar b : Strin\n";
    // Columns count from 1: in "var b : Strin" the type name starts at the ninth character. The
    // failed result holds the position both in the message and as numbers, and hands out no
    // partial document or program.
    auto failure = KVScriptCompiler::compile (request);
    EXPECT_EQ (failure.status, CompileStatus::failed);
    EXPECT_EQ (failure.message, "Gig (GigScript) - Semantic error in \"Main\": Line 2, Col 9: Type not found: Strin");
    EXPECT_EQ (failure.line, 2);
    EXPECT_EQ (failure.column, 9);
    EXPECT_EQ (failure.document, nullptr);
    EXPECT_EQ (failure.program, nullptr);
}

TEST (CompilerFrame, LineAndColumnComeFromTheMessageText)
{
    // The shown numbers win over the exception's own fields whenever the text has them.
    auto shown = KVScriptCompiler::makeErrorResult ("X - Semantic error in \"Main\": Line 12, Col 7: oops", 11, 6);
    EXPECT_EQ (shown.line, 12);
    EXPECT_EQ (shown.column, 7);

    // Without a position in the text the two arguments come back as they are, 3 and 4, with no
    // shift to another counting base.
    auto fields = KVScriptCompiler::makeErrorResult ("no position here", 3, 4);
    EXPECT_EQ (fields.line, 3);
    EXPECT_EQ (fields.column, 4);
}

TEST (CompilerFrame, SemanticErrorPositionAndPreludeSuffix)
{
    // An undeclared name on the third line at character 5.
    auto c = compileScript (ScriptOwnerKind::rackspace, "var a : Integer\n\nOn Activate a = b End\n");
    EXPECT_EQ (c.result.message, prefixOf (ScriptOwnerKind::rackspace)
                                   + "Semantic error in \"Main\": Line 3, Col 17: Identifier not declared: b");

    // An error raised for a token of the prelude names no source and says so.
    CoreScriptHost host (ScriptOwnerKind::rackspace);
    // The source itself is valid; the faulty declaration is appended to the prelude, so the error
    // can come from nowhere else.
    auto request = host.makeRequest ("var a : Integer\n");
    request.prelude += "var broken : Knob\n";
    auto r = KVScriptCompiler::compile (request);
    EXPECT_TRUE (r.message.endsWith ("Unrecognized type: Knob\n   Internal compilation issue: Please report this error to Korvane support! "))
        << r.message;
    EXPECT_TRUE (r.message.contains ("Semantic error in \"\": Line 0,")) << r.message;
}

TEST (CompilerFrame, SyntaxErrors)
{
    // The stray bracket is the 19th character of the second line. The expected text has a further
    // " - " between the owner's prefix and "Syntax Error", which semantic errors do not have.
    auto c = compileScript (ScriptOwnerKind::rackspace, "var a : Integer\nvar b : Integer = )\n");
    EXPECT_EQ (c.result.status, CompileStatus::failed);
    EXPECT_TRUE (c.result.message.startsWith (prefixOf (ScriptOwnerKind::rackspace)
                                                + " - Syntax Error in \"Main\": Line 2, Col 19: Unexpected or unrecognized token: ')'\n"))
        << c.result.message;
    EXPECT_EQ (c.result.line, 2);
    EXPECT_EQ (c.result.column, 19);

    // The recognizer's message follows with its first letter in upper case.
    const auto detail = c.result.message.fromFirstOccurrenceOf ("\n", false, false);
    // The detail is what follows the first line break. It is empty when there is none, so this
    // stops the test before the first letter is looked at.
    ASSERT_TRUE (detail.isNotEmpty());
    EXPECT_TRUE (juce::CharacterFunctions::isUpperCase (detail[0])) << detail;

    // A character the lexer cannot read.
    auto lexical = compileScript (ScriptOwnerKind::rackspace, "var a : Integer\n  $\n");
    EXPECT_TRUE (lexical.result.message.contains ("Syntax Error in \"Main\": Line 2, Col 3:")) << lexical.result.message;
}

TEST (CompilerFrame, WarningsAreCountedAndLoggedAndTheCompileGoesOn)
{
    auto twoWarnings = compileScript (ScriptOwnerKind::rackspace,
                                      "var t : SysexManager\nvar u : SysexManager\n");
    // The compile succeeds in spite of the warnings, and they are counted in the result as well as
    // written to the log.
    ASSERT_TRUE (twoWarnings.ok());
    EXPECT_EQ (twoWarnings.result.warningCount, 2);
    ASSERT_EQ (twoWarnings.warnings.size(), 2);
    // The owner's prefix appears twice, at the start of the line and again inside the "(Script:
    // ...)" part.
    EXPECT_EQ (twoWarnings.warnings[1], prefixOf (ScriptOwnerKind::rackspace) + "Warning in \"Main\": Line 2, Col 9: (Script: "
                                         + prefixOf (ScriptOwnerKind::rackspace)
                                         + ") The type 'SysexManager' is deprecated: use 'SysexMessage' instead");

    // The error is on the third line, after both deprecated types, so their warnings are already
    // logged when the compile fails.
    auto thenError = compileScript (ScriptOwnerKind::rackspace,
                                    "var t : SysexManager\nvar u : SysexManager\nvar v : Nothing\n");
    EXPECT_EQ (thenError.result.status, CompileStatus::failed);
    EXPECT_EQ (thenError.warnings.size(), 2);
}

TEST (CompilerFrame, CodeLiesInSourceOrderThenSetUpThenCleanUp)
{
    auto c = compileScript (ScriptOwnerKind::rackspace,
                            "var s : String\n"
                            "var m : NoteMessage\n"
                            "On Activate End\n"
                            "On Deactivate End\n");
    ASSERT_TRUE (c.ok()) << c.result.message;

    // Enter, Leave and Stop take 20 bytes together. The callbacks therefore start at 0 and 20, the
    // program's own Stop lies at 40 and $sysinit follows at 44.
    EXPECT_EQ (c.address ("$activate"), 0);
    EXPECT_EQ (c.address ("$deactivate"), 20) << "Enter, Leave, Stop of the first callback";
    EXPECT_EQ (c.address ("$sysinit"), 44) << "after the second callback and the program's Stop";
    // Set-up follows the order of declaration, the string first and then the message. Clean-up has
    // an instruction for the message but none for the string.
    EXPECT_EQ (c.listing ("$sysinit"), (std::vector<std::string> { "AllocateString 2 0", "ConstructMidiMessage 5 2 8", "Stop" }));
    EXPECT_EQ (c.listing ("$sysclean"), (std::vector<std::string> { "DeconstructMidiMessage 5 2 8", "Stop" }));
    EXPECT_EQ (c.document->getIntAttribute ("DataSize"), 32);
}

TEST (CompilerFrame, ACompileAfterAFailedOneGivesTheSameCode)
{
    const char* script = "var a : Integer = 1 + 2\nOn Activate a = a * 3 End\n";
    auto first = compileScript (ScriptOwnerKind::rackspace, script);
    // The failing script declares a variable and has a list with a string in it, so anything it
    // left behind in the compiler could show up in the code or pool of the next compile.
    auto failed = compileScript (ScriptOwnerKind::rackspace, "var q : Double\nvar z : Integer = [1.5, \"a\"]\n");
    EXPECT_EQ (failed.result.status, CompileStatus::failed);
    auto second = compileScript (ScriptOwnerKind::rackspace, script);

    // Both compiles must have succeeded before they are compared: failed ones have empty code and
    // pools and would count as equal.
    ASSERT_TRUE (first.ok() && second.ok());
    EXPECT_EQ (first.code, second.code);
    EXPECT_EQ (first.pool, second.pool);
}

TEST (CompilerFrame, CodeTooLargeIsAnErrorNotAnOverrun)
{
    // A note-name list pushes 128 strings: about 1,050 bytes of code per line, so
    // 1,000 lines pass the 1,000,000-byte limit.
    std::string script ("var a : String Array\nOn Activate\n");

    for (int i = 0; i < 1000; ++i)
        script += "a = AsNoteNames 0 .. 127\n";

    script += "End\n";
    auto c = compileScript (ScriptOwnerKind::rackspace, script);
    EXPECT_EQ (c.result.status, CompileStatus::failed);
    EXPECT_TRUE (c.result.message.contains ("The compiled script is too large")) << c.result.message;
    EXPECT_GT (c.result.line, 900);
}

TEST (CompilerFrame, TwoStageParseGivesTheSameTreesAndErrors)
{
    // Quiet stand-ins for the listener's reports of full-context predictions.
    LogCapture quiet;

    // Adjacent literals join into one script and a comma ends it. A forgotten comma would merge
    // two scripts and silently drop a case.
    const char* scripts[] = {
        "var a : Integer = 1 + 2 * 3\nvar s : String\nconst K : Integer = -4\n"
        "function F(x : Integer, var y : String Array) returns Double\n  var t : Double\n"
        "  t = x * 2.5 + If y[0] == \"x\" Then 1.0 Else 0.0 End\n"
        "  If t > 10 and not (x in [1 .. 5]) Then result = t Elsif t < 0 Then result = -t Else result = 0 End\nEnd\n"
        "On NoteEvent(m : NoteMessage) Matching [C1 .. B2], 60, \"Fader\" From kbd\n"
        "  Select m == 1 Do a = a + 1 m == 2 : a <-- 3 End\n"
        "  For a = 0; a < 10; a = a + 1 Do obj.send(a, m) End\n"
        "  While a > 0 Do a := a - 1 End\n"
        "  SendOSCMessage {/a/b, 1, \"two\"} To \"127.0.0.1\" : 9000\nEnd\n"
        "On Timeline EveryBeat Prolog a = K End 1:1, 2:1 a = a End\n",
        "var a : Integer\nOn Activate a = (1 + End\n",
        "var a : Integer\nOn Activate a = b c End\n",
        "var a : Integer\n  $ \n",
        "var x, y : Integer\nOn Activate x = y y = x[1 End\n",
        "On Activate If 1 Then End\n",
        "var v, w : Integer Array\nOn Activate v[0] = GetVelocity(w) + Max(v[1], 2) << 1 w[0] = v[0] End\n",
    };

    // The two calls differ in the flag alone, and their descriptions are compared as text, so a
    // differing tree or a differing error both show up here.
    for (auto* script : scripts)
        EXPECT_EQ (KVScriptCompiler::describeParse (script, true), KVScriptCompiler::describeParse (script, false)) << script;
}
