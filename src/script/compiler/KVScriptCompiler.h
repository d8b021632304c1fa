#pragma once

#include "script/compiler/BSCodeGenerator.h"
#include <juce_core/juce_core.h>
#include <memory>

class KVScriptManager;
class SourceFileManager;

/**
    The compile entry of a script owner: expands the script's includes, puts the
    owner's prelude in front, lexes and parses the text and runs the code generator,
    giving the compiled-script document or the first error.

    The owner side (a rackspace, song, scriptlet block or the gig script) supplies
    everything that differs between owners through a Request: its message prefix and
    source-line records (the owner object), its kind, its prelude (the scope pragmas, the
    declarations of the system functions and built-in types it offers and its own
    global declarations) and its source file manager (Scripts folder and rig).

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
        KVScriptManager* owner = nullptr;                 ///< prefix and source-line records; may be null
        std::uint32_t entityKind = BSCodeGenerator::entityOther;
        juce::String prelude;                             ///< every line ends with a line end
        juce::String source;                              ///< the user's script
        SourceFileManager* sourceFiles = nullptr;         ///< the owner's; required
        BSCodeGenerator::RigControlAliasLookup controlAliases;
    };

    /** The compile result record: status 0 nothing compiled, 1 error, 2 success. */
    struct Result
    {
        juce::String message { "Errors found during compilation." };
        int status = 1;
        int line = -1;
        int column = -1;

        /** The warnings reported (they went to standard output and the script log). */
        int warningCount = 0;
    };

    /** Compiles the request's source; returns the document. Throws KVSyntaxError or
        KVSemanticError for the first error (and whatever else escapes the compile). */
    static std::unique_ptr<juce::XmlElement> compileSource (const Request& request, int* warningCount = nullptr);

    /** Compiles and forms the result record: the document goes to the out parameter
        (nothing unless the status is 2). Language errors become the result; other
        exceptions pass on. */
    static Result compile (const Request& request, std::unique_ptr<juce::XmlElement>& document);

    /** The result record of a caught language error: its text, and the line and column
        read back from the text (else the exception's own). */
    static Result makeErrorResult (const juce::String& text, int line, int column);

    /** Parses a text as a whole program and returns its tree as LISP-style text, or the
        syntax error's message. With twoStage the compile's own strategy is used (fast
        prediction first, full prediction only when that fails); without it a single
        parse with full prediction. Both must always give the same result. */
    static juce::String describeParse (const juce::String& text, bool twoStage);

    /** The number of line ends in a text. */
    static int countLineEnds (const juce::String& text) noexcept;
};
