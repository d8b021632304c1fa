#pragma once

#include "script/compiler/BSCodeGenerator.h"
#include "script/vm/CompiledProgram.h"
#include "script/vm/ScriptOwnerKind.h"
#include <juce_core/juce_core.h>
#include <memory>

class SourceFileManager;

/** The outcome of a compile. The numbers are those the developer tool prints. */
enum class CompileStatus
{
    nothingCompiled = 0,    ///< the source was empty
    failed = 1,             ///< an error (the message tells which)
    succeeded = 2
};

/**
    The compile entry of a script owner: expands the script's includes, puts the
    owner's prelude in front, lexes and parses the text and runs the code generator,
    giving the compiled program (and its compiled-script document beside it) or the
    first error.

    The owner side (a rackspace, song, scriptlet block or the gig script) supplies
    everything that differs between owners through a Request: its kind, its message
    prefix, its prelude (the scope pragmas, the declarations of the system functions
    and built-in types it offers and its own global declarations), its source file
    manager (Scripts folder and rig) and the options the compile follows. The compiler
    reads no options of its own.

    Compiles run one at a time in the process (the compiler's parameter-declaration
    table and anonymous-symbol counter are shared): this class serialises them. Any
    thread; normally the message thread.
*/
class KVScriptCompiler
{
public:
    /** What one compile needs from its owner. */
    struct Request
    {
        ScriptOwnerKind ownerKind = ScriptOwnerKind::none;
        juce::String messagePrefix;                       ///< starts every error and warning
        juce::String prelude;                             ///< every line ends with a line end
        juce::String source;                              ///< the user's script
        SourceFileManager* sourceFiles = nullptr;         ///< the owner's; required
        BSCodeGenerator::RigControlAliasLookup controlAliases;

        // The options the compile follows.
        bool keepSourceLines = false;                     ///< "kvscriptkeeplineinfoatruntime": record the source line table
        bool warnDoubleUninitialized = false;             ///< "kvscriptwarndoubleUninitialized"
        bool autoloadWarningsDisabled = false;            ///< "disableautoloadwarnings"
    };

    /** The result of a compile. */
    struct Result
    {
        juce::String message { "Errors found during compilation." };
        CompileStatus status = CompileStatus::failed;
        int line = -1;              ///< of the error, -1 when not known
        int column = -1;

        /** The warnings reported (they went to standard output and the script log). */
        int warningCount = 0;

        /** On success: the program for the owner's engine, with the source line table
            (empty unless the request kept source lines), and the compiled-script
            document of the same program. */
        std::shared_ptr<const CompiledProgram> program;
        std::shared_ptr<const juce::XmlElement> document;

        bool succeeded() const noexcept     { return status == CompileStatus::succeeded; }
    };

    /** The stack of the thread a compile runs on. The parse's depth guard
        (ParseDepthGuard) bounds how deep the parser and the passes over the tree
        recurse; this stack holds the deepest parse it lets through several times over.
        Only the pages a compile touches are ever mapped. */
    static constexpr size_t compileThreadStackSize = 256 * 1024 * 1024;

    /** The most text a script may hold, with its includes, in UTF-8 bytes (the owner's
        prelude not counted). A longer one is refused before it is lexed: its parse
        would take hundreds of bytes of memory per byte of text, and no script that
        fits the code limit (Compiler::maxCodeSize) needs as much. */
    static constexpr int maxSourceBytes = 2 * 1024 * 1024;

    /** The message of a script past maxSourceBytes, after the owner's prefix. */
    static juce::String describeSourceTooLarge();

    /** Compiles the request's source into a successful result. Throws KVSyntaxError or
        KVSemanticError for the first error (a source past maxSourceBytes among them,
        before it is parsed) and whatever else escapes the compile.
        The compile runs on a thread of its own with a stack of compileThreadStackSize;
        the caller waits for it. */
    static Result compileSource (const Request& request);

    /** Compiles and forms the result: an empty source gives nothingCompiled, language
        errors become a failed result; other exceptions pass on. */
    static Result compile (const Request& request);

    /** The result of a caught language error: its text, and the line and column read
        back from the text (else the exception's own). */
    static Result makeErrorResult (const juce::String& text, int line, int column);

    /** Parses a text as a whole program and returns its tree as LISP-style text, or the
        syntax error's message. With twoStage the compile's own strategy is used (fast
        prediction first, full prediction only when that fails); without it a single
        parse with full prediction. Both must always give the same result. */
    static juce::String describeParse (const juce::String& text, bool twoStage);

    /** The number of line ends in a text. */
    static int countLineEnds (const juce::String& text) noexcept;

private:
    static Result compileOnThisThread (const Request& request);
};
