// The code generator's frame: construction, the compile from start to end, pragmas,
// blocks, error and warning reports, the MIDI value tables and the compiled-script
// document. The code generation of declarations, expressions, statements, functions
// and callbacks lives in the other BSCodeGenerator*.cpp files.
#include "script/compiler/BSCodeGenerator.h"
#include "script/compiler/KVSemanticError.h"
#include "script/compiler/SourceFileManager.h"
#include "script/compiler/ParameterDeclarationTable.h"
#include "script/vm/ScriptRuntimeLog.h"

#include <atomic>

namespace
{
    // The five MIDI event kinds whose values callbacks claim, in row order.
    int getEventRangeRow (int kind) noexcept
    {
        // The row picks a block of 128 cells in a source's table: kind 7 gives row 3, cells 384 to
        // 511. The -1 of other kinds must be tested before it is used as an index.
        switch (kind)
        {
            case 3: return 0;
            case 4: return 1;
            case 5: return 2;
            case 7: return 3;
            case 9: return 4;
            default: return -1;
        }
    }
}

BSCodeGenerator::BSCodeGenerator (ScriptOwnerKind kind, const juce::String& prefix, const SourceFileManager* files)
    : ownerKind (kind), messagePrefix (prefix), sourceFiles (files), entityKind (ScriptOwnerKinds::toBit (kind))
{
    reset();
}

BSCodeGenerator::~BSCodeGenerator()
{
    eventRangeTables.clear();
    callContexts.clear();
    scopes.clear();
    compiler.clearTemporaries();
}

// Runs from the constructor and at the start of each compile. The prelude line count, the warning
// and source line options and the alias lookup are left alone, so they can be set before
// compile().
void BSCodeGenerator::reset()
{
    compiler.resetProgram();
    eventRangeTables.clear();
    externalFunctions.clear();
    externalFunctionOrder.clear();
    externalFunctionCounter = 0;
    keystrokeDescriptions.clear();
    keystrokeOrder.clear();
    sourceLines.clear();
    errorCount = warningCount = initializationCounter = arrayLiteralCounter = 0;
    callContexts.clear();
    scopes.clear();
    scopes.systemScope = scopes.globalScope = nullptr;
    compiler.globalScope = nullptr;
    compiler.clearTemporaries();
    ParameterDeclarationTable::getInstance().clear();
    SymbolInfo::resetAnonymousCounter();
    currentPlace = nullptr;
}

//==============================================================================
void BSCodeGenerator::compile (P::ProgramContext* program, CompiledProgram& compiled)
{
    // Emptied before anything can throw, so a failed compile leaves an empty program and not the
    // previous one.
    compiled = {};
    reset();

    try
    {
        visitProgram (program);

        if (scopes.globalScope == nullptr)
            reportSemanticError ("The script has no global scope: its prelude must open it", nullptr);

        // Read only after the whole program has been visited, when the global declarations have
        // been compiled.
        compiler.setGlobalSpaceSize (scopes.globalScope->allocatedSize);

        // The entry takes the current code position, so it must be set before its code is emitted.
        // Each of the two entries ends with its own Stop, which keeps "$sysinit" from running on
        // into "$sysclean".
        compiler.setCallback ("$sysinit", compiler.getCodePosition(), 0);
        compiler.emitScopeAllocation (*scopes.globalScope);
        compiler.emit (KVOpcode::Stop);

        compiler.setCallback ("$sysclean", compiler.getCodePosition(), 0);
        compiler.emitScopeRelease (*scopes.globalScope);
        compiler.emit (KVOpcode::Stop);
    }
    catch (const Compiler::CodeTooLargeException&)
    {
        // Turns the size limit into an ordinary semantic error, so callers have one exception type
        // to handle. The place is the last statement or block recorded before the limit was hit.
        reportSemanticError ("The compiled script is too large (the code may take at most "
                               + juce::String (Compiler::maxCodeSize) + " bytes)", currentPlace);
    }

    compiled = CompiledProgram::fromImage (compiler);
    compiled.numExternalFunctions = externalFunctionOrder.size();

    // The string array keeps the order in which names were added, which the hash map does not; the
    // map only supplies each name's value.
    for (auto& name : externalFunctionOrder)
        compiled.externalFunctions.push_back ({ name, externalFunctions[name] });

    if (ownerKind == ScriptOwnerKind::gigScript)
        for (auto& key : keystrokeOrder)
            compiled.keystrokeDescriptions.push_back ({ key, keystrokeDescriptions[key] });

    compiled.sourceLines = std::move (sourceLines);
    sourceLines.clear();

    // Reached only on success. After an error these stay filled until the next reset() or the
    // destructor.
    compiler.clearTemporaries();
    callContexts.clear();
    scopes.clear();
}

// The order of the calls is that of the hash table, so the function must not depend on it.
void BSCodeGenerator::forEachCallbackFunction (const std::function<void (const juce::String&, int, int)>& fn) const
{
    for (juce::HashMap<juce::String, VirtualMachine::CallbackEntry>::Iterator i (compiler.getCallbackTable()); i.next();)
        fn (i.getKey(), i.getValue().address, i.getValue().extraData);
}

//==============================================================================
antlrcpp::Any BSCodeGenerator::visitProgram (P::ProgramContext* context)
{
    for (auto* block : context->block())
        visitBlock (block);

    // Ends the program's main code; without it execution would run on into the "$sysinit" code
    // that compile() appends next.
    compiler.emit (KVOpcode::Stop);
    return {};
}

antlrcpp::Any BSCodeGenerator::visitBlock (P::BlockContext* context)
{
    currentPlace = context->getStart();
    return visitChildren (context);
}

antlrcpp::Any BSCodeGenerator::visitPragma (P::PragmaContext* context)
{
    const auto text = stripQuotes (juce::String::fromUTF8 (context->StringConstant()->getText().c_str()));

    if (text == "Start Global Scope")
    {
        scopes.globalScope = &scopes.pushScope();
        compiler.globalScope = scopes.globalScope;
    }
    else if (text == "Start System Scope")
    {
        scopes.systemScope = &scopes.pushScope();
    }

    return {};
}

//==============================================================================
int BSCodeGenerator::lineOfToken (const antlr4::Token* token) const
{
    return token != nullptr ? (int) token->getLine() - preludeLineCount : 0;
}

void BSCodeGenerator::mapLine (int scriptLine, juce::String& sourceName, int& line) const
{
    // Takes a script line counted from 1 but yields a line counted from 0; callers add 1 again for
    // display.
    if (sourceFiles != nullptr)
    {
        sourceFiles->getLineOrigin (scriptLine - 1, sourceName, line);
    }
    else
    {
        sourceName = scriptLine >= 1 ? "Main" : "";
        line = scriptLine - 1;
    }
}

juce::String BSCodeGenerator::describeAtToken (const juce::String& kind, const juce::String& message,
                                              const antlr4::Token* token, int& scriptLine, int& column) const
{
    scriptLine = lineOfToken (token);
    column = token != nullptr ? (int) token->getCharPositionInLine() : 0;

    juce::String sourceName;
    int line = 0;
    mapLine (scriptLine, sourceName, line);

    return getMessagePrefix() + kind + " in \"" + sourceName + "\": Line " + juce::String (line + 1)
         + ", Col " + juce::String (column + 1) + ": " + message;
}

void BSCodeGenerator::reportSemanticError (const juce::String& message, const antlr4::Token* token)
{
    int a = 0, c = 0;
    auto text = describeAtToken ("Semantic error", message, token, a, c);

    // Below 1 the place is in the prelude or there was no token, so the user's own script has no
    // line to show.
    if (a < 1)
        text << "\n   Internal compilation issue: Please report this error to Korvane support! ";

    ++errorCount;
    throw KVSemanticError (text, a, c);
}

void BSCodeGenerator::reportWarning (const juce::String& message, const antlr4::Token* token)
{
    int a = 0, c = 0;
    const auto text = describeAtToken ("Warning", message, token, a, c);

    ScriptRuntimeLog::writeToStandardOutput (text + "\n");
    ++warningCount;
    ScriptRuntimeLog::writeToScriptLog (text);
}

void BSCodeGenerator::recordStatementLine (const antlr4::Token* token)
{
    // Set even when no line table is kept, because errors without a token of their own are
    // reported here.
    currentPlace = token;

    if (! keepSourceLines)
        return;

    juce::String sourceName;
    int line = 0;
    mapLine (lineOfToken (token), sourceName, line);
    // Stores the position of the next instruction, so this has to run before the statement's code
    // is emitted.
    sourceLines.add (compiler.getCodePosition(), sourceName, line + 1);
}

//==============================================================================
std::vector<int>& BSCodeGenerator::getEventRangeTable (const juce::String& sourceName)
{
    auto found = eventRangeTables.find (sourceName);

    // 640 cells are the 5 rows of 128. References handed out stay valid when tables for other
    // sources are added, since map elements do not move.
    if (found == eventRangeTables.end())
        found = eventRangeTables.emplace (sourceName, std::vector<int> (640, -1)).first;

    return found->second;
}

bool BSCodeGenerator::isEventRangeUsed (const juce::String& sourceName, int kind, int first, int last)
{
    auto& table = getEventRangeTable (sourceName);
    const int row = getEventRangeRow (kind);

    if (row < 0)
        return false;

    // Clamping keeps the scan inside the kind's own row; a range with first above last finds
    // nothing. For kind 5, value 60 is cell 2 * 128 + 60 = 316.
    for (int v = juce::jmax (0, first); v <= juce::jmin (127, last); ++v)
        if (table[(size_t) (row * 128 + v)] >= 0)
            return true;

    return false;
}

//==============================================================================
bool BSCodeGenerator::isGlobal (const SymbolInfo& symbol) const noexcept
{
    // The null test keeps a symbol without an owner from passing as global while no global scope
    // is open.
    return symbol.ownerScope != nullptr && symbol.ownerScope == scopes.globalScope;
}

SymbolTable& BSCodeGenerator::currentScope()
{
    auto* scope = scopes.getCurrentScope();

    // The report throws, so the dereference below is reached only with an open scope.
    if (scope == nullptr)
        reportSemanticError ("Declarations need an open scope: the script must start with the scope pragmas", currentPlace);

    return *scope;
}

void BSCodeGenerator::emitVariableAddress (const SymbolInfo& variable)
{
    compiler.emit (isGlobal (variable) ? KVOpcode::PushGlobalVariableAddress : KVOpcode::PushLocalVariableAddress,
                   { variable.getAddress() });
}

SymbolInfo* BSCodeGenerator::descriptorOf (const antlrcpp::Any& result)
{
    // Visits that return an empty result end up as nullptr here. The stored type must be exactly
    // SymbolInfo*, so a rule returning a list also gives nullptr.
    if (result.isNotNull() && result.is<SymbolInfo*>())
        return result.as<SymbolInfo*>();

    return nullptr;
}

SymbolInfo* BSCodeGenerator::visitForValue (antlr4::tree::ParseTree* tree)
{
    return descriptorOf (visit (tree));
}

juce::String BSCodeGenerator::stripQuotes (const juce::String& text)
{
    // Drops the first and last character without looking at them: a quoted ab has length 4 and
    // yields characters 1 and 2. Text shorter than two characters becomes empty.
    return text.length() >= 2 ? text.substring (1, text.length() - 1) : juce::String();
}
