// Scripts arrive in files that performers pass around: deep, long or plain hostile
// text must end in a compile error or a run-time error, never in a crash, a hang or a
// process that grows until the machine kills it. The sources are generated here.
#include "CompilerTestSupport.h"
#include "TempFolder.h"
#include "script/compiler/ParseDepthGuard.h"
#include "script/vm/RuntimeEngine.h"

#include <chrono>
#include <string>
#include <thread>

using namespace kvtest;

namespace
{
    // Built as standard strings: appending to a juce::String finds its end each time.
    juce::String repeated (const juce::String& text, int times)
    {
        const auto piece = text.toStdString();
        std::string result;
        result.reserve (piece.size() * (size_t) times);

        for (int i = 0; i < times; ++i)
            result += piece;

        return juce::String (result);
    }

    // The item count times, with "#" replaced by the item's number.
    juce::String joined (const juce::String& item, const juce::String& separator, int count)
    {
        const auto before = item.upToFirstOccurrenceOf ("#", false, false).toStdString();
        const auto after = item.fromFirstOccurrenceOf ("#", false, false).toStdString();
        const bool numbered = item.contains ("#");
        const auto between = separator.toStdString();
        std::string result;

        for (int i = 0; i < count; ++i)
        {
            if (i > 0)
                result += between;

            result += before;

            if (numbered)
                result += std::to_string (i) + after;
        }

        return juce::String (result);
    }

    juce::String inInitialization (const juce::String& declarations, const juce::String& body)
    {
        return declarations + "\nInitialization\n" + body + "\nEnd\n";
    }

    // Functions of one and of two arguments, declared on the first three lines.
    const juce::String functions ("Function one(a : Integer) Returns Integer result = a End\n"
                                  "Function two(a : Integer, b : Integer) Returns Integer result = a + b End\n"
                                  "var x : Integer");

    struct HostileCase
    {
        const char* name;
        juce::String source;
        CompileStatus status;
        const char* messagePart;    // the result's message contains it
        int line;                   // of the error; 0 when not checked
    };

    std::vector<HostileCase> makeCases()
    {
        return {
            { "10,000 nested calls", inInitialization (functions, " x = " + repeated ("one(", 10000) + "1" + repeated (")", 10000)),
              CompileStatus::failed, "Line 5, Col 809: Expression nested too deeply", 5 },
            { "50,000 nested parentheses", inInitialization ("var x : Integer", " x = " + repeated ("(", 50000) + "1" + repeated (")", 50000)),
              CompileStatus::failed, "Expression nested too deeply", 3 },
            { "100,000 chained unary minus", inInitialization ("var x : Integer", " x = " + repeated ("- ", 100000) + "1"),
              CompileStatus::failed, "Expression nested too deeply", 3 },
            { "100,000 chained not", inInitialization ("var b : Boolean", " b = " + repeated ("not ", 100000) + "true"),
              CompileStatus::failed, "Expression nested too deeply", 3 },
            { "500,000-term sum", inInitialization ("var x : Integer", " x = " + joined ("1", " + ", 500000)),
              CompileStatus::failed, "Expression too long", 3 },
            { "10,000 nested If", inInitialization ("var x : Integer", repeated ("If x == 0 Then\n", 10000) + "x = 1\n" + repeated ("End\n", 10000)),
              CompileStatus::failed, "Statements nested too deeply", 0 },
            { "a call with 10,000 arguments", inInitialization (functions, " x = two(" + joined ("1", ", ", 10000) + ")"),
              CompileStatus::failed, "Too many arguments in one call", 5 },
            { "a statement call with 20,000 arguments", inInitialization (functions, " Print(" + joined ("#", ", ", 20000) + ")"),
              CompileStatus::failed, "Too many arguments in one call", 5 },
            { "a call with 100,000 arguments", inInitialization (functions, " x = two(" + joined ("1", ", ", 100000) + ")"),
              CompileStatus::failed, "Too many arguments in one call", 5 },
            { "a function with 10,000 parameters",
              "Function f(" + joined ("p# : Integer", ", ", 10000) + ") Returns Integer\n result = p0\nEnd\n",
              CompileStatus::failed, "Too many parameters in one function", 1 },
            { "a function with 400 parameters, called",
              "Function f(" + joined ("p# : Integer", ", ", 400) + ") Returns Integer\n result = p0 + p399\nEnd\n"
              "var x : Integer\nInitialization\n x = f(" + joined ("#", ", ", 400) + ")\nEnd\n",
              CompileStatus::succeeded, "Compilation successful", 0 },
            { "a call with 5,000 arguments", inInitialization (functions, " x = two(" + joined ("1", ", ", 5000) + ")"),
              CompileStatus::failed, "Too many arguments in one call", 5 },
            { "a call with 3 arguments for 2", inInitialization (functions, " x = two(1, 2, 3)"),
              CompileStatus::failed, "Too many actual parameters", 5 },

            // Nesting a performer may well write stays far from the limits.
            { "90 nested parentheses and calls",
              inInitialization (functions, " x = " + repeated ("one((", 90) + "1" + repeated ("))", 90)),
              CompileStatus::succeeded, "Compilation successful", 0 },
            { "200 nested If", inInitialization ("var x : Integer", repeated ("If x == 0 Then\n", 200) + "x = 1\n" + repeated ("End\n", 200)),
              CompileStatus::succeeded, "Compilation successful", 0 },
            { "a 5,000-term sum", inInitialization ("var x : Integer", " x = " + joined ("1", " + ", 5000)),
              CompileStatus::succeeded, "Compilation successful", 0 },
        };
    }
}

TEST (HostileScripts, DeepAndLongSourcesEndInAnErrorOrCompile)
{
    for (auto& c : makeCases())
    {
        SCOPED_TRACE (c.name);
        const auto started = std::chrono::steady_clock::now();
        auto compiled = compileScript (ScriptOwnerKind::gigScript, c.source);
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();

        EXPECT_EQ (compiled.result.status, c.status) << compiled.result.message;
        EXPECT_TRUE (compiled.result.message.contains (c.messagePart)) << compiled.result.message;

        if (c.line > 0)
        {
            EXPECT_EQ (compiled.result.line, c.line) << compiled.result.message;
        }

        std::cout << c.name << ": " << seconds << " s" << std::endl;
    }
}

TEST (HostileScripts, LimitMessagesNameTheSourceLikeOtherSyntaxErrors)
{
    auto compiled = compileScript (ScriptOwnerKind::rackspace,
                                   "var x : Integer\nOn Activate\n  x = 1\n  x = " + repeated ("(", 5000) + "1" + repeated (")", 5000) + "\nEnd\n");
    EXPECT_EQ (compiled.result.message, prefixOf (ScriptOwnerKind::rackspace)
                                          + " - Syntax Error in \"Main\": Line 4, Col 207: Expression nested too deeply");
    EXPECT_EQ (compiled.result.line, 4);
}

TEST (HostileScripts, TheLimitsThemselvesAreAccepted)
{
    using G = ParseDepthGuard;
    auto parentheses = [] (int n) { return " x = " + repeated ("(", n) + "1" + repeated (")", n); };
    auto unary = [] (int n) { return " x = " + repeated ("- ", n) + "1"; };
    auto ifs = [] (int n) { return repeated ("If x == 0 Then\n", n) + "x = 1\n" + repeated ("End\n", n); };
    auto parameters = [] (int n) { return "Function f(" + joined ("p# : Integer", ", ", n) + ") Returns Integer\n result = p0\nEnd\n"; };
    auto arguments = [&] (int n) { return parameters (G::maxParameters) + "var x : Integer\nInitialization\n x = f(" + joined ("#", ", ", n) + ")\nEnd\n"; };

    const struct { const char* name; juce::String atLimit, pastLimit; const char* message; } cases[] = {
        { "brackets", inInitialization ("var x : Integer", parentheses (G::maxBracketNesting)),
          inInitialization ("var x : Integer", parentheses (G::maxBracketNesting + 1)), "Expression nested too deeply" },
        { "unary operators", inInitialization ("var x : Integer", unary (G::maxUnaryChain)),
          inInitialization ("var x : Integer", unary (G::maxUnaryChain + 1)), "Expression nested too deeply" },
        { "statements", inInitialization ("var x : Integer", ifs (G::maxStatementNesting)),
          inInitialization ("var x : Integer", ifs (G::maxStatementNesting + 1)), "Statements nested too deeply" },
        { "parameters", parameters (G::maxParameters), parameters (G::maxParameters + 1), "Too many parameters in one function" },
        { "arguments", arguments (G::maxParameters), arguments (G::maxParameters + 1), "Too many arguments in one call" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto ok = compileScript (ScriptOwnerKind::gigScript, c.atLimit);
        EXPECT_TRUE (ok.ok()) << ok.result.message;

        auto refused = compileScript (ScriptOwnerKind::gigScript, c.pastLimit);
        EXPECT_TRUE (refused.result.message.contains (c.message)) << refused.result.message;
    }
}

TEST (HostileScripts, TextPastTheSizeLimitIsRefusedBeforeItIsParsed)
{
    const int limit = KVScriptCompiler::maxSourceBytes;
    const auto refusal = prefixOf (ScriptOwnerKind::gigScript) + KVScriptCompiler::describeSourceTooLarge();

    // A declaration and a comment of the filler, to the number of UTF-8 bytes.
    auto sized = [] (int bytes, const char* filler)
    {
        std::string text ("var x : Integer\n// ");
        const std::string piece (filler);

        while ((int) (text.size() + piece.size()) <= bytes)
            text += piece;

        text.append ((size_t) (bytes - (int) text.size()), 'c');
        return juce::String::fromUTF8 (text.data(), (int) text.size());
    };

    kvtest::TempFolder temp;
    auto scripts = temp.get().getChildFile ("Scripts");
    scripts.createDirectory();
    scripts.getChildFile ("big.kvscript").replaceWithText (sized (limit - 100, "c"));
    SourceFileManager includes;
    includes.setScriptsFolder (scripts);

    const struct { const char* name; juce::String source; SourceFileManager* files; bool refused; } cases[] = {
        { "at the limit", sized (limit, "c"), nullptr, false },
        { "one byte past", sized (limit + 1, "c"), nullptr, true },
        { "fewer characters than the limit, more UTF-8 bytes", sized (limit + 1, "\xc3\xa4"), nullptr, true },
        { "21 MB of statements", inInitialization ("var x : Integer", repeated (" x = x + 1\n", 2000000)), nullptr, true },
        { "small, but past the limit with its include", "include \"big\"\n" + sized (200, "c"), &includes, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto started = std::chrono::steady_clock::now();
        auto compiled = compileScript (ScriptOwnerKind::gigScript, c.source, c.files);
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();

        if (c.refused)
        {
            EXPECT_EQ (compiled.result.message, refusal);
            EXPECT_EQ (compiled.result.status, CompileStatus::failed);
        }
        else
        {
            EXPECT_TRUE (compiled.ok()) << compiled.result.message;
        }

        std::cout << c.name << ": " << seconds << " s" << std::endl;
    }
}

TEST (HostileScripts, ParseDescriptionOfDeepTextIsAnError)
{
    const auto text = "Initialization\n x = " + repeated ("(", 50000) + "1" + repeated (")", 50000) + "\nEnd\n";

    for (bool twoStage : { true, false })
        EXPECT_TRUE (KVScriptCompiler::describeParse (text, twoStage).contains ("Expression nested too deeply"));
}

//==============================================================================
TEST (HostileScripts, TemporariesOfOneRunAreCapped)
{
    const int previous = RuntimeEngine::getTemporaryMemoryLimitMB();
    RuntimeEngine::setTemporaryMemoryLimitMB (16);

    // Doubling a string 40 times would need a terabyte; the run stops at the limit
    // with a run-time error, and the next run starts from nothing again.
    auto run = runScript (ScriptOwnerKind::gigScript,
                          "var s : String\nvar i : Integer\nInitialization\n s = \"ab\"\n"
                          " For i = 0; i < 40; i = i + 1 Do\n  s = s + s\n End\nEnd\n");
    RuntimeEngine::setTemporaryMemoryLimitMB (previous);

    EXPECT_TRUE (run.result.succeeded()) << run.result.message;
    EXPECT_TRUE (run.text().contains ("KVScript Runtime Exception: Temporary values of this run passed the limit of 16 MB"))
        << run.text();
}

TEST (HostileScripts, ModestTemporariesStayBelowTheCap)
{
    const int previous = RuntimeEngine::getTemporaryMemoryLimitMB();
    RuntimeEngine::setTemporaryMemoryLimitMB (1);

    auto run = runScript (ScriptOwnerKind::gigScript,
                          "var s : String\nvar i : Integer\nInitialization\n"
                          " For i = 0; i < 1000; i = i + 1 Do\n  s = \"n\" + i\n End\n Print(s)\nEnd\n");
    RuntimeEngine::setTemporaryMemoryLimitMB (previous);

    EXPECT_EQ (run.text(), "n999");
}

TEST (HostileScripts, EndlessLoopIsHaltedByItsOwnerAndNamed)
{
    // A loop of plain steps, and a loop whose body is a sum over an array's elements that
    // the interpreter runs round by round in one go (its step of 0 never ends it).
    for (auto script : { "var x : Integer\nInitialization\n While true Do x = x + 1 End\nEnd\n",
                         "Initialization\n var a : Integer Array\n var i, s : Integer\n a = [1, 2]\n"
                         " For i = 0; i < 2; i = i + 0 Do s = s + a[i] End\nEnd\n" })
    {
        SCOPED_TRACE (script);
        LogCapture log;
        CoreScriptHost host (ScriptOwnerKind::rackspace);
        auto result = host.compileAndLoad (script);
        ASSERT_TRUE (result.succeeded()) << result.message;

        std::thread runner ([&] { host.runner.runInitialization(); });

        auto& engine = host.owner.getRuntimeEngine();

        while (! engine.isRunningOnAnotherThread())
            std::this_thread::yield();

        std::this_thread::sleep_for (std::chrono::milliseconds (50));

        const auto started = std::chrono::steady_clock::now();
        EXPECT_TRUE (engine.haltRunInProgress());
        const auto ms = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - started).count();
        runner.join();

        std::cout << "halted after " << ms << " ms" << std::endl;
        EXPECT_FALSE (engine.isRunningOnAnotherThread());
        EXPECT_FALSE (engine.haltRunInProgress()) << "nothing left to halt";
        EXPECT_TRUE (log.getPosted().joinIntoString ("|").contains (prefixOf (ScriptOwnerKind::rackspace)
                                                                     + "Script stopped while a callback was running"))
            << log.getPosted().joinIntoString ("|");
    }
}
