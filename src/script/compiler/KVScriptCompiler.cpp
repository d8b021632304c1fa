#include "script/compiler/KVScriptCompiler.h"
#include "script/compiler/KVSemanticError.h"
#include "script/compiler/KVSyntaxError.h"
#include "script/compiler/TypesNotCompatibleException.h"
#include "script/compiler/ParserErrorListener.h"
#include "script/compiler/SourceFileManager.h"
#include "script/grammar/BrisaneScriptLexer.h"
#include "script/grammar/BrisaneScriptParser.h"
#include "script/vm/CompiledScriptDocument.h"
#include "base/RegularExpressionManager.h"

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

    // One lexer and parser over a text; the parse tree belongs to the parser.
    struct ParseChain
    {
        explicit ParseChain (const std::string& text)
            : input (text), lexer (&input), tokens (&lexer), parser (&tokens)
        {
            lexer.removeErrorListeners();
            parser.removeErrorListeners();
        }

        antlr4::ANTLRInputStream input;
        AutoGen::BrisaneScriptLexer lexer;
        antlr4::CommonTokenStream tokens;
        AutoGen::BrisaneScriptParser parser;
    };

    /*  Parses in two stages: first with the fast prediction that cannot report errors
        (it gives up at the first problem), then, only when that failed or the lexer
        complained, again from scratch with full prediction and the compile's error
        listener, which reports the first error exactly as a single full parse would. */
    AutoGen::BrisaneScriptParser::ProgramContext* parseProgram (const std::string& text, ParserErrorListener& listener,
                                                                 std::unique_ptr<ParseChain>& chain)
    {
        chain = std::make_unique<ParseChain> (text);
        CountingErrorListener quiet;
        chain->lexer.addErrorListener (&quiet);
        chain->parser.addErrorListener (&quiet);
        chain->parser.getInterpreter<antlr4::atn::ParserATNSimulator>()->setPredictionMode (antlr4::atn::PredictionMode::SLL);
        chain->parser.setErrorHandler (std::make_shared<antlr4::BailErrorStrategy>());

        AutoGen::BrisaneScriptParser::ProgramContext* program = nullptr;

        try
        {
            program = chain->parser.program();
        }
        catch (const antlr4::ParseCancellationException&)
        {
            program = nullptr;
        }

        chain->lexer.removeErrorListeners();
        chain->parser.removeErrorListeners();

        if (program != nullptr && quiet.count == 0)
            return program;

        chain = std::make_unique<ParseChain> (text);
        chain->lexer.addErrorListener (&listener);
        chain->parser.addErrorListener (&listener);
        return chain->parser.program();
    }
}

juce::String KVScriptCompiler::describeParse (const juce::String& text, bool twoStage)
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
            chain = std::make_unique<ParseChain> (utf8);
            chain->lexer.addErrorListener (&listener);
            chain->parser.addErrorListener (&listener);
            program = chain->parser.program();
        }

        return juce::String::fromUTF8 (program->toStringTree (&chain->parser).c_str());
    }
    catch (const KVSyntaxError& e)
    {
        return juce::String::fromUTF8 (e.what());
    }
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

    auto& sourceFiles = *request.sourceFiles;
    const int preludeLines = countLineEnds (request.prelude);
    const auto& prefix = request.messagePrefix;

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

    const auto text = (request.prelude + sourceFiles.getExpandedText()).toStdString();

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
