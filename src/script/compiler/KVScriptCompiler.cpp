#include "script/compiler/KVScriptCompiler.h"
#include "script/compiler/KVSemanticError.h"
#include "script/compiler/KVSyntaxError.h"
#include "script/compiler/ParseDepthGuard.h"
#include "script/compiler/TypesNotCompatibleException.h"
#include "script/compiler/ParserErrorListener.h"
#include "script/compiler/SourceFileManager.h"
#include "script/grammar/BrisaneScriptLexer.h"
#include "script/grammar/BrisaneScriptParser.h"
#include "script/grammar/ParseArena.h"
#include "script/grammar/ParseTokenStream.h"
#include "script/grammar/ScriptInputStream.h"
#include "script/grammar/PooledTokenFactory.h"
#include "script/grammar/QuickScriptLexer.h"
#include "script/vm/CompiledScriptDocument.h"
#include "base/RegularExpressionManager.h"

#include <functional>
#include <mutex>

namespace
{
    std::mutex& getCompileLock()
    {
        static std::mutex lock;
        return lock;
    }

    // Counts what a recognizer reports, for the quick first parse.
    struct CountingErrorListener : public antlr4::BaseErrorListener
    {
        void syntaxError (antlr4::Recognizer*, antlr4::Token*, size_t, size_t, const std::string&, std::exception_ptr) override
        {
            ++count;
        }

        int count = 0;
    };

    // The parser, with its left-recursive operator rule reporting to the depth guard.
    class GuardedParser : public AutoGen::BrisaneScriptParser
    {
    public:
        GuardedParser (antlr4::TokenStream* input, ParseDepthGuard& g)
            : AutoGen::BrisaneScriptParser (input), guard (g) {}

        using AutoGen::BrisaneScriptParser::enterRecursionRule;

        void enterRecursionRule (antlr4::ParserRuleContext* context, size_t state, size_t ruleIndex, int precedence) override
        {
            AutoGen::BrisaneScriptParser::enterRecursionRule (context, state, ruleIndex, precedence);
            guard.enterOperatorRule();
        }

        void pushNewRecursionContext (antlr4::ParserRuleContext* context, size_t state, size_t ruleIndex) override
        {
            AutoGen::BrisaneScriptParser::pushNewRecursionContext (context, state, ruleIndex);
            guard.addOperatorStep (context);
        }

        void unrollRecursionContexts (antlr4::ParserRuleContext* parentContext) override
        {
            guard.exitOperatorRule();
            AutoGen::BrisaneScriptParser::unrollRecursionContexts (parentContext);
        }

    private:
        ParseDepthGuard& guard;
    };

    // One lexer and parser over a text, with the guard that bounds the depth of the
    // parse; the parse tree belongs to the parser, its tokens and contexts live in the
    // arena (which the chain's other members must not outlive). With quickLexing the
    // tokens come from the quick lexer instead of the generated one.
    struct ParseChain
    {
        ParseChain (const std::string& text, const ParserErrorListener& messages, bool quickLexing = false)
            : input (text), lexer (&input), quickLexer (text, input, tokenFactory),
              tokens (quickLexing ? static_cast<antlr4::TokenSource*> (&quickLexer) : &lexer),
              depthGuard (messages), parser (&tokens, depthGuard)
        {
            lexer.setTokenFactory (&tokenFactory);
            lexer.removeErrorListeners();
            parser.useWarmPrediction();
            parser.removeErrorListeners();
            parser.addParseListener (&depthGuard);
        }

        /** Lexes the whole text. */
        void fillTokens()
        {
            const ParseArena::Scope inArena (arena);
            tokens.fill();
        }

        /** The token limits, over every token of the text. */
        void checkTokens()
        {
            const ParseArena::Scope inArena (arena);
            depthGuard.checkTokens (tokens);
        }

        AutoGen::BrisaneScriptParser::ProgramContext* program()
        {
            const ParseArena::Scope inArena (arena);
            return parser.program();
        }

        ParseArena arena;
        PooledTokenFactory tokenFactory;
        ScriptInputStream input;
        AutoGen::BrisaneScriptLexer lexer;
        QuickScriptLexer quickLexer;
        ParseTokenStream tokens;
        ParseDepthGuard depthGuard;
        GuardedParser parser;
    };

    // Runs a job on a thread of its own whose stack takes the deepest parse the depth
    // guard lets through, with the parser's prediction and the passes over the tree on
    // top; whatever the job throws is thrown again here. The caller waits.
    class CompileThread : public juce::Thread
    {
    public:
        explicit CompileThread (const std::function<void()>& j)
            : juce::Thread ("KVScriptCompile", KVScriptCompiler::compileThreadStackSize), job (j) {}

        void run() override
        {
            try
            {
                job();
            }
            catch (...)
            {
                failure = std::current_exception();
            }
        }

        const std::function<void()>& job;
        std::exception_ptr failure;
    };

    void runOnCompileStack (const std::function<void()>& job)
    {
        CompileThread thread (job);

        if (! thread.startThread())
        {
            job();   // no thread to be had: the caller's stack, as before
            return;
        }

        thread.waitForThreadToExit (-1);

        if (thread.failure != nullptr)
            std::rethrow_exception (thread.failure);
    }

    /*  Parses in two stages: first with the quick lexer (the generated one where the
        quick one gives up) and the fast prediction that cannot report errors (it gives
        up at the first problem), then, only when that failed or the lexer complained,
        again from scratch with the generated lexer, full prediction and the compile's
        error listener, which reports the first error exactly as a single full parse
        would. */
    AutoGen::BrisaneScriptParser::ProgramContext* parseProgram (const std::string& text, ParserErrorListener& listener,
                                                                 std::unique_ptr<ParseChain>& chain)
    {
        chain = std::make_unique<ParseChain> (text, listener, true);
        chain->fillTokens();

        if (chain->quickLexer.gaveUp())
            chain = std::make_unique<ParseChain> (text, listener);

        CountingErrorListener quiet;
        chain->lexer.addErrorListener (&quiet);
        chain->parser.addErrorListener (&quiet);
        chain->parser.getInterpreter<antlr4::atn::ParserATNSimulator>()->setPredictionMode (antlr4::atn::PredictionMode::SLL);
        chain->parser.setErrorHandler (std::make_shared<antlr4::BailErrorStrategy>());

        // Nesting and list lengths past the limits end the compile before the parser
        // (and its prediction) ever meet them.
        chain->checkTokens();

        AutoGen::BrisaneScriptParser::ProgramContext* program = nullptr;

        try
        {
            program = chain->program();
        }
        catch (const antlr4::ParseCancellationException&)
        {
            program = nullptr;
        }

        chain->lexer.removeErrorListeners();
        chain->parser.removeErrorListeners();

        if (program != nullptr && quiet.count == 0)
            return program;

        chain = std::make_unique<ParseChain> (text, listener);
        chain->lexer.addErrorListener (&listener);
        chain->parser.addErrorListener (&listener);
        return chain->program();
    }
}

juce::String KVScriptCompiler::describeParse (const juce::String& text, bool twoStage)
{
    juce::String description;

    runOnCompileStack ([&]
    {
        const auto utf8 = text.toStdString();
        ParserErrorListener listener ({}, nullptr, 0);
        std::unique_ptr<ParseChain> chain;

        try
        {
            AutoGen::BrisaneScriptParser::ProgramContext* program = nullptr;

            if (twoStage)
            {
                program = parseProgram (utf8, listener, chain);
            }
            else
            {
                chain = std::make_unique<ParseChain> (utf8, listener);
                chain->lexer.addErrorListener (&listener);
                chain->parser.addErrorListener (&listener);
                program = chain->program();
            }

            description = juce::String::fromUTF8 (program->toStringTree (&chain->parser).c_str());
        }
        catch (const KVSyntaxError& e)
        {
            description = juce::String::fromUTF8 (e.what());
        }
    });

    return description;
}

int KVScriptCompiler::countLineEnds (const juce::String& text) noexcept
{
    int count = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p == '\n')
            ++count;

    return count;
}

KVScriptCompiler::Result KVScriptCompiler::compileSource (const Request& request)
{
    jassert (request.sourceFiles != nullptr);
    const std::lock_guard<std::mutex> serialised (getCompileLock());

    Result result;
    runOnCompileStack ([&] { result = compileOnThisThread (request); });
    return result;
}

juce::String KVScriptCompiler::describeSourceTooLarge()
{
    return "The script is too large (its text, with its includes, may take at most "
             + juce::String (maxSourceBytes) + " bytes)";
}

KVScriptCompiler::Result KVScriptCompiler::compileOnThisThread (const Request& request)
{
    auto& sourceFiles = *request.sourceFiles;
    const int preludeLines = countLineEnds (request.prelude);
    const auto& prefix = request.messagePrefix;

    // Sizes first: the lines, tokens and tree of a huge text would take gigabytes
    // before any other limit is met.
    const auto refuseIfTooLarge = [&] (const juce::String& text)
    {
        if (text.getNumBytesAsUTF8() > (size_t) maxSourceBytes)
        {
            sourceFiles.clear();
            throw KVSemanticError (prefix + describeSourceTooLarge(), -1, -1);
        }
    };

    refuseIfTooLarge (request.source);

    sourceFiles.setAutoloadWarningsDisabled (request.autoloadWarningsDisabled);
    sourceFiles.processSource (request.source);

    if (const auto refused = sourceFiles.getRefusedInclude())
    {
        sourceFiles.clear();
        throw KVSemanticError (prefix + "Semantic error in \"" + refused->sourceName + "\": Line " + juce::String (refused->line)
                                 + ", Col " + juce::String (refused->column + 1)
                                 + ": Include file is outside the Scripts folder: " + refused->includeName,
                               refused->line, refused->column);
    }

    const auto expanded = sourceFiles.getExpandedText();
    refuseIfTooLarge (expanded);

    const auto text = (request.prelude + expanded).toStdString();

    Result result;

    try
    {
        ParserErrorListener listener (prefix, &sourceFiles, preludeLines);
        std::unique_ptr<ParseChain> chain;
        auto* program = parseProgram (text, listener, chain);

        BSCodeGenerator generator (request.ownerKind, prefix, &sourceFiles);
        generator.setPreludeLineCount (preludeLines);
        generator.setControlAliasLookup (request.controlAliases);
        generator.setWarnDoubleUninitialized (request.warnDoubleUninitialized);
        generator.setKeepSourceLines (request.keepSourceLines);

        auto compiled = std::make_shared<CompiledProgram>();
        generator.compile (program, *compiled);

        result.document = CompiledScriptDocument::write (*compiled, request.ownerKind);
        result.program = std::move (compiled);
        result.warningCount = generator.getWarningCount();
        result.status = CompileStatus::succeeded;
        result.message = juce::Time::getCurrentTime().toString (false, true, true, true) + ": Compilation successful.";
    }
    catch (...)
    {
        sourceFiles.clear();
        throw;
    }

    sourceFiles.clear();
    return result;
}

KVScriptCompiler::Result KVScriptCompiler::makeErrorResult (const juce::String& text, int line, int column)
{
    static const RegularExpressionManager lineAndColumn (".*Line\\s+(\\d*).*?Col\\s+(\\d+).*");

    Result result;
    result.message = text;
    result.status = CompileStatus::failed;

    const auto groups = lineAndColumn.getMatchGroups (text);

    if (groups.size() >= 3)
    {
        result.line = groups[1].getIntValue();
        result.column = groups[2].getIntValue();
    }
    else
    {
        result.line = line;
        result.column = column;
    }

    return result;
}

KVScriptCompiler::Result KVScriptCompiler::compile (const Request& request)
{
    Result result;

    if (request.source.isEmpty())
    {
        result.message = "Nothing to compile, but the answer is still 42 :)";
        result.status = CompileStatus::nothingCompiled;
        return result;
    }

    try
    {
        result = compileSource (request);
    }
    catch (const KVScriptLanguageException& e)
    {
        result = makeErrorResult (juce::String::fromUTF8 (e.what()), e.getLine(), e.getColumn());
    }
    catch (const TypesNotCompatibleException& e)
    {
        result.message = e.what();
    }
    catch (const std::invalid_argument& e)
    {
        result.message = juce::String::fromUTF8 (e.what());
    }

    return result;
}
