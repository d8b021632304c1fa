// The parser's warm prediction: for valid and broken scripts, in both prediction modes
// and with both error strategies, the same trees, the same error reports, the same
// give-ups and the same input position as the runtime's own prediction, whether the
// prediction cache is empty (the runtime's way is taken) or full.
#include "script/grammar/BrisaneScriptLexer.h"
#include "script/grammar/BrisaneScriptParser.h"
#include "script/grammar/ParseArena.h"
#include "script/grammar/ParseTokenStream.h"
#include "script/grammar/PooledTokenFactory.h"
#include "script/grammar/QuickScriptLexer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{
struct Reports : antlr4::BaseErrorListener
{
    void syntaxError (antlr4::Recognizer*, antlr4::Token*, size_t line, size_t column, const std::string& message,
                      std::exception_ptr) override
    {
        text += std::to_string (line) + ":" + std::to_string (column) + " " + message + "\n";
    }

    std::string text;
};

// One parse of a whole script: its tree or that it gave up, what it reported, and where
// the token stream stood afterwards.
struct Outcome
{
    std::string tree, reports;
    size_t tokenIndex = 0;

    bool operator== (const Outcome& other) const
    {
        return tree == other.tree && reports == other.reports && tokenIndex == other.tokenIndex;
    }
};

std::ostream& operator<< (std::ostream& out, const Outcome& o)
{
    return out << o.tree << "\n" << o.reports << "at token " << o.tokenIndex;
}

// With asACompile, the tokens come from the quick lexer through the parser's own token
// stream, and tokens and tree live in an arena, as in a compile's first stage.
Outcome parse (const std::string& script, bool warm, bool fastStage, bool asACompile = false)
{
    ParseArena arena;
    PooledTokenFactory factory;
    antlr4::ANTLRInputStream input (script);
    AutoGen::BrisaneScriptLexer lexer (&input);
    QuickScriptLexer quickLexer (script, input, factory);
    antlr4::CommonTokenStream commonTokens (&lexer);
    ParseTokenStream compileTokens (&quickLexer);
    antlr4::BufferedTokenStream& tokens = asACompile ? static_cast<antlr4::BufferedTokenStream&> (compileTokens) : commonTokens;
    AutoGen::BrisaneScriptParser parser (&tokens);
    const ParseArena::Scope inArena (arena);
    Reports reports;
    lexer.removeErrorListeners();
    parser.removeErrorListeners();
    parser.addErrorListener (&reports);

    if (fastStage)
    {
        parser.getInterpreter<antlr4::atn::ParserATNSimulator>()->setPredictionMode (antlr4::atn::PredictionMode::SLL);
        parser.setErrorHandler (std::make_shared<antlr4::BailErrorStrategy>());
    }

    if (warm)
        parser.useWarmPrediction();

    Outcome outcome;
    try
    {
        outcome.tree = parser.program()->toStringTree (&parser);
    }
    catch (const antlr4::ParseCancellationException&)
    {
        outcome.tree = "gave up";
    }

    outcome.reports = reports.text;
    outcome.tokenIndex = tokens.index();
    return outcome;
}

void clearPredictionCache()
{
    antlr4::ANTLRInputStream input ("");
    AutoGen::BrisaneScriptLexer lexer (&input);
    antlr4::CommonTokenStream tokens (&lexer);
    AutoGen::BrisaneScriptParser parser (&tokens);
    parser.getInterpreter<antlr4::atn::ParserATNSimulator>()->clearDFA();
}

const std::vector<std::string> scripts {
    // valid: declarations, a function with a conditional expression, a MIDI callback
    // with a constraint, operators of every precedence, a loop and an OSC message
    "var level : Double = 0.5\n"
    "    gain (\"Gain\") : Continuous Parameter 0.0..1.0 = 0.7 Tooltip \"g\"\n"
    "function scale(x : Double, var steps : Integer) returns Double\n"
    "    result = x * steps + if steps > 1 then 0.5 else 0.0 end\n"
    "end\n"
    "On NoteEvent(m : NoteMessage) Matching [C1 .. B2], 60 From keys\n"
    "    var v : Integer\n"
    "    v = GetVelocity(m) << 1 + -v * 3 % 2 == 4 and not v > 2 or v <= 1\n"
    "    for i = 0; i < 4; i = i + 1 do tracker.add(i, v) end\n"
    "    select v < 32 do v = 32 v > 100 : v = 100 end\n"
    "    SendOSCMessage {/synth/level, v, \"n\"} To \"127.0.0.1\" : 9000\n"
    "end\n",
    // broken
    "var x : Integer = ",
    "On NoteEvent(m : NoteMessage)\n    x = 1 +* 2\nend\n",
    "function f(x : Integer) returns\nend\n",
    "initialization\n    if x then y = 1\nend\n",
    "initialization\n    x = (1 + 2\nend\n",
    "On Activate end extra",
    "initialization x = f(1,, 2) end",
    "var a : Integer[ : String",
};
}

TEST (WarmPrediction, GivesWhatTheRuntimesPredictionGivesWithTheCacheEmptyOrFull)
{
    for (const bool fastStage : { false, true })
        for (const auto& script : scripts)
        {
            SCOPED_TRACE ((fastStage ? "fast stage: " : "full prediction: ") + script);

            clearPredictionCache();
            const auto coldWarm = parse (script, true, fastStage);   // every decision's start state is new
            const auto runtime = parse (script, false, fastStage);
            const auto warm = parse (script, true, fastStage);       // every start state is there

            EXPECT_EQ (coldWarm, runtime);
            EXPECT_EQ (warm, runtime);
        }

    // The valid script parses whole in the fast stage; every broken one is reported by the
    // full prediction and given up by the fast stage.
    EXPECT_EQ (parse (scripts.front(), true, true).reports, "");
    EXPECT_NE (parse (scripts.front(), true, true).tree, "gave up");
    for (size_t i = 1; i < scripts.size(); ++i)
    {
        EXPECT_NE (parse (scripts[i], true, false).reports, "") << scripts[i];
        EXPECT_EQ (parse (scripts[i], true, true).tree, "gave up") << scripts[i];
    }
}

TEST (WarmPrediction, KeepsThePredictionModeSetBefore)
{
    antlr4::ANTLRInputStream input ("var x : Integer");
    AutoGen::BrisaneScriptLexer lexer (&input);
    antlr4::CommonTokenStream tokens (&lexer);
    AutoGen::BrisaneScriptParser parser (&tokens);

    parser.getInterpreter<antlr4::atn::ParserATNSimulator>()->setPredictionMode (antlr4::atn::PredictionMode::SLL);
    parser.useWarmPrediction();
    EXPECT_EQ (parser.getInterpreter<antlr4::atn::ParserATNSimulator>()->getPredictionMode(), antlr4::atn::PredictionMode::SLL);
    EXPECT_NE (dynamic_cast<WarmPredictionSimulator*> (parser.getInterpreter<antlr4::atn::ParserATNSimulator>()), nullptr);
    EXPECT_EQ (parser.program()->toStringTree (&parser),
               "(program (block (globalDeclarations (declarations var (declaration (identifierList x) : (type Integer) optionalArray)))) <EOF>)");
}

// One parser over a long script of every kind of statement and expression follows more
// edges of the cache than its first table holds (it grows as it goes), and precedence
// start states for every level of the expression rule, and answers the decisions that
// the next token decides from its table of first steps from the second group on (the
// same operator after operands of different precedence among them): the same tree as
// the runtime's, also over the quick lexer and the parser's own stream, as a compile.
TEST (WarmPrediction, ALongScriptGivesTheRuntimesTree)
{
    std::string script;
    for (int i = 0; i < 40; ++i)
    {
        const auto n = std::to_string (i);
        script += "var level" + n + " : Double = 0.5\n"
                  "function scale" + n + "(x : Double, var steps : Integer) returns Double\n"
                  "    result = -x * steps % 3 + (steps << 2 >> 1) - if steps > 1 then 0.5 else 0.0 end\n"
                  "    if not (x >= 1.0) and x != 2.0 or x <= 0.0 xor x == 3.0 then result = x / 2 elsif x < 4.0 then result = 1.0 end\n"
                  "end\n"
                  "On NoteEvent(m : NoteMessage) Matching [C1 .. B2], 60 From keys" + n + "\n"
                  "    var v : Integer\n"
                  "    v = GetVelocity(m) + " + n + " << 1\n"
                  "    select v < 32 do v = 32 v > 100 : v = 100 end\n"
                  "    for i = 0; i < 4; i = i + 1 do tracker.add(i, v) end\n"
                  "    while v > 127 do v := v - 12 end\n"
                  "    SendOSCMessage {/synth/level, v, \"note\"} To \"127.0.0.1\" : 9000\n"
                  "end\n";
    }

    for (const bool fastStage : { false, true })
    {
        SCOPED_TRACE (fastStage ? "fast stage" : "full prediction");
        const auto runtime = parse (script, false, fastStage);
        EXPECT_EQ (runtime.reports, "");
        EXPECT_EQ (parse (script, true, fastStage), runtime);
        EXPECT_EQ (parse (script, true, fastStage, true), runtime) << "the quick lexer, the parser's stream and an arena";
    }
}
