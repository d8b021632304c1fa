#pragma once

#include "script/compiler/Compiler.h"
#include "script/compiler/NestedSymbolTable.h"
#include "script/vm/CompiledProgram.h"
#include "script/vm/ScriptOwnerKind.h"
#include "script/grammar/BrisaneScriptBaseVisitor.h"
#include <functional>
#include <map>
#include <vector>

class SourceFileManager;

/**
    The KVScript code generator: one pass over the parse tree of a whole program (the
    owner's prelude followed by the user's script), checking names and types against
    nested scopes and emitting code for the script VM, then writing the compiled-script
    document that the owner's runtime engine loads.

    The first error ends the compile: it leaves compile() as KVSemanticError (syntax
    errors end the parse earlier, through ParserErrorListener). Warnings are written to
    standard output and the script log, counted, and the compile goes on.

    Each visit of an expression returns the descriptor (SymbolInfo*) of the value its
    code leaves on the stack; list rules return a std::vector of juce::String (or of
    name and alias pairs); the other visits return nothing.

    A generator serves one compile. Compiles run one at a time in the process (the
    anonymous-symbol counter and the parameter-declaration table are shared); the
    compile entry (KVScriptCompiler) makes sure of that. Use it on one thread.
*/
class BSCodeGenerator : public AutoGen::BrisaneScriptBaseVisitor
{
public:
    using P = AutoGen::BrisaneScriptParser;

    /** The compiler's bits of the owner kinds (ScriptOwnerKinds::toBit): callbacks and
        declarations that only some owners accept test these bits. */
    static constexpr std::uint32_t entityRackspace = ScriptOwnerKinds::toBit (ScriptOwnerKind::rackspace);
    static constexpr std::uint32_t entityGlobalRackspace = ScriptOwnerKinds::toBit (ScriptOwnerKind::globalRackspace);
    static constexpr std::uint32_t entitySong = ScriptOwnerKinds::toBit (ScriptOwnerKind::song);
    static constexpr std::uint32_t entityScriptlet = ScriptOwnerKinds::toBit (ScriptOwnerKind::scriptlet);
    static constexpr std::uint32_t entityGigScript = ScriptOwnerKinds::toBit (ScriptOwnerKind::gigScript);

    /** A generator for an owner of the kind, whose message prefix starts every error
        and warning. sourceFiles maps the lines of the user's script to their sources
        (may be null: every line is then in "Main"). */
    BSCodeGenerator (ScriptOwnerKind ownerKind, const juce::String& messagePrefix, const SourceFileManager* sourceFiles);
    ~BSCodeGenerator() override;

    /** Empties the image, the tables, the scopes and the counters. */
    void reset();

    /** Compiles the program into the out parameter: code, globals size, callback table,
        string constants, system functions, keystroke descriptions (gig script) and,
        when kept, the source line table. Throws KVSemanticError for the first semantic
        error. */
    void compile (P::ProgramContext* program, CompiledProgram& compiled);

    /** The number of line ends of the prelude that precedes the user's script. */
    void setPreludeLineCount (int count) noexcept       { preludeLineCount = count; }
    int getPreludeLineCount() const noexcept            { return preludeLineCount; }

    ScriptOwnerKind getOwnerKind() const noexcept       { return ownerKind; }
    int getErrorCount() const noexcept                  { return errorCount; }
    int getWarningCount() const noexcept                { return warningCount; }

    /** The generated program (valid until the next compile or reset). */
    Compiler& getCompiler() noexcept                    { return compiler; }

    /** Reports a semantic error at the token; never returns. */
    [[noreturn]] void reportSemanticError (const juce::String& message, const antlr4::Token* token);

    /** Reports a warning at the token and goes on. */
    void reportWarning (const juce::String& message, const antlr4::Token* token);

    /** The option "kvscriptwarndoubleUninitialized": warn about Double variables
        declared without an initial value. */
    void setWarnDoubleUninitialized (bool shouldWarn) noexcept      { warnDoubleUninitialized = shouldWarn; }
    bool getWarnDoubleUninitialized() const noexcept                { return warnDoubleUninitialized; }

    /** The option "kvscriptkeeplineinfoatruntime": record where each statement's code
        came from in the program's source line table. */
    void setKeepSourceLines (bool shouldKeep) noexcept              { keepSourceLines = shouldKeep; }

    /** The owner's message prefix (its name and kind). */
    const juce::String& getMessagePrefix() const noexcept           { return messagePrefix; }

    //==============================================================================
    /** What a MIDI constraint needs of the current rig for a control alias: whether the
        alias exists, whether a control item carries it, and the MIDI message stored for
        that item (status byte in the lowest 8 bits, first data byte in the next 8; 0 or
        negative when none). */
    struct RigControlAlias
    {
        enum Status { notDefined, itemMissing, found };
        Status status = notDefined;
        int storedMessage = 0;
    };

    using RigControlAliasLookup = std::function<RigControlAlias (const juce::String& aliasName)>;

    /** Where control aliases of MIDI constraints are resolved (the owner wires the current
        rig of the rig manager); without one, every alias is undefined. */
    void setControlAliasLookup (RigControlAliasLookup lookup)     { controlAliasLookup = std::move (lookup); }

    //==============================================================================
    // MIDI event callbacks: which values of each event kind the callbacks of a source
    // have claimed. Five rows of 128 cells (kinds 3, 4, 5, 7, 9); -1 is free.

    /** The source's table, created with every cell free. */
    std::vector<int>& getEventRangeTable (const juce::String& sourceName);

    /** True when a cell of the kind's row from first to last is claimed; false for a
        kind without a row. */
    bool isEventRangeUsed (const juce::String& sourceName, int kind, int first, int last);

    /** Calls the function for every entry of the callback table (name, address, extra). */
    void forEachCallbackFunction (const std::function<void (const juce::String&, int, int)>& fn) const;

    //==============================================================================
    // Program, pragmas and declarations.
    antlrcpp::Any visitProgram (P::ProgramContext*) override;
    antlrcpp::Any visitBlock (P::BlockContext*) override;
    antlrcpp::Any visitPragma (P::PragmaContext*) override;
    antlrcpp::Any visitTypeDeclaration (P::TypeDeclarationContext*) override;
    antlrcpp::Any visitDeclaration (P::DeclarationContext*) override;
    antlrcpp::Any visitConstDeclaration (P::ConstDeclarationContext*) override;
    antlrcpp::Any visitConstantInteger (P::ConstantIntegerContext*) override;
    antlrcpp::Any visitPluginParameterDeclaration (P::PluginParameterDeclarationContext*) override;
    antlrcpp::Any visitIdentifierList (P::IdentifierListContext*) override;
    antlrcpp::Any visitOscAddressList (P::OscAddressListContext*) override;
    antlrcpp::Any visitWidgetIdentifierList (P::WidgetIdentifierListContext*) override;
    antlrcpp::Any visitParameterIdentifierList (P::ParameterIdentifierListContext*) override;
    antlrcpp::Any visitMatchingParameterIdentifierList (P::MatchingParameterIdentifierListContext*) override;

    // Constants.
    antlrcpp::Any visitConstantValue (P::ConstantValueContext*) override;
    antlrcpp::Any visitCompileTimeConstantValue (P::CompileTimeConstantValueContext*) override;

    // Expressions.
    antlrcpp::Any visitExpression (P::ExpressionContext*) override;
    antlrcpp::Any visitBooleanExpression (P::BooleanExpressionContext*) override;
    antlrcpp::Any visitRange (P::RangeContext*) override;
    antlrcpp::Any visitValue (P::ValueContext*) override;
    antlrcpp::Any visitArrayValue (P::ArrayValueContext*) override;
    antlrcpp::Any visitConditionalExpression (P::ConditionalExpressionContext*) override;

    // Statements.
    antlrcpp::Any visitStatements (P::StatementsContext*) override;
    antlrcpp::Any visitStatement (P::StatementContext*) override;
    antlrcpp::Any visitAssignment (P::AssignmentContext*) override;
    antlrcpp::Any visitAppendment (P::AppendmentContext*) override;
    antlrcpp::Any visitIfStatement (P::IfStatementContext*) override;
    antlrcpp::Any visitSelectStatement (P::SelectStatementContext*) override;
    antlrcpp::Any visitWhileStatement (P::WhileStatementContext*) override;
    antlrcpp::Any visitCForStatement (P::CForStatementContext*) override;
    antlrcpp::Any visitProcedureCall (P::ProcedureCallContext*) override;

    // Functions and calls.
    antlrcpp::Any visitInternalFunctionDeclaration (P::InternalFunctionDeclarationContext*) override;
    antlrcpp::Any visitExternalFunctionDeclaration (P::ExternalFunctionDeclarationContext*) override;
    antlrcpp::Any visitFormalParameter (P::FormalParameterContext*) override;
    antlrcpp::Any visitFunctionCall (P::FunctionCallContext*) override;
    antlrcpp::Any visitRegularFunctionCall (P::RegularFunctionCallContext*) override;
    antlrcpp::Any visitMethodCall (P::MethodCallContext*) override;
    antlrcpp::Any visitActualParameter (P::ActualParameterContext*) override;
    antlrcpp::Any visitWriteFunctionCall (P::WriteFunctionCallContext*) override;
    antlrcpp::Any visitSendOSCMessageFunctionCall (P::SendOSCMessageFunctionCallContext*) override;
    antlrcpp::Any visitOscMessageList (P::OscMessageListContext*) override;
    antlrcpp::Any visitOscMessage (P::OscMessageContext*) override;

    // Callbacks.
    antlrcpp::Any visitCallbackBody (P::CallbackBodyContext*) override;
    antlrcpp::Any visitInitializationCallback (P::InitializationCallbackContext*) override;
    antlrcpp::Any visitActivateCallback (P::ActivateCallbackContext*) override;
    antlrcpp::Any visitDeactivateCallback (P::DeactivateCallbackContext*) override;
    antlrcpp::Any visitMidiEventCallback (P::MidiEventCallbackContext*) override;
    antlrcpp::Any visitMidiNoteNameOrInteger (P::MidiNoteNameOrIntegerContext*) override;
    antlrcpp::Any visitWidgetChangeCallback (P::WidgetChangeCallbackContext*) override;
    antlrcpp::Any visitPluginParameterChangeCallback (P::PluginParameterChangeCallbackContext*) override;
    antlrcpp::Any visitScriptletParameterChangeCallback (P::ScriptletParameterChangeCallbackContext*) override;
    antlrcpp::Any visitScriptletEnabledCallback (P::ScriptletEnabledCallbackContext*) override;
    antlrcpp::Any visitVariationCallback (P::VariationCallbackContext*) override;
    antlrcpp::Any visitSongCallback (P::SongCallbackContext*) override;
    antlrcpp::Any visitSongpartCallback (P::SongpartCallbackContext*) override;
    antlrcpp::Any visitRackspaceCallback (P::RackspaceCallbackContext*) override;
    antlrcpp::Any visitGeneratorRunningCallback (P::GeneratorRunningCallbackContext*) override;
    antlrcpp::Any visitGeneratorEndCycleCallback (P::GeneratorEndCycleCallbackContext*) override;
    antlrcpp::Any visitTimerTickCallback (P::TimerTickCallbackContext*) override;
    antlrcpp::Any visitOscEventCallback (P::OscEventCallbackContext*) override;
    antlrcpp::Any visitTempoChangedCallback (P::TempoChangedCallbackContext*) override;
    antlrcpp::Any visitSystemEventCallback (P::SystemEventCallbackContext*) override;
    antlrcpp::Any visitBeatChangedCallback (P::BeatChangedCallbackContext*) override;
    antlrcpp::Any visitKeystrokesCallback (P::KeystrokesCallbackContext*) override;
    antlrcpp::Any visitTimelineCallback (P::TimelineCallbackContext*) override;
    antlrcpp::Any visitTimelineCallbackBody (P::TimelineCallbackBodyContext*) override;
    antlrcpp::Any visitDeviceStatusChangedCallback (P::DeviceStatusChangedCallbackContext*) override;

    //==============================================================================
    // Shared operations of the code-generation rules.

    /** Converts the value on top of the stack to fit the target's type (see the .cpp). */
    SymbolInfo* coerce (SymbolInfo* target, SymbolInfo* value, const antlr4::Token* place);

    /** Unary minus (isNot false) or Not on the value on top of the stack. */
    SymbolInfo* emitUnaryOperator (SymbolInfo* operand, bool isNot, const antlr4::Token* place);

    /** A binary operator (0-15) on the two values on top of the stack. */
    SymbolInfo* emitBinaryOperator (SymbolInfo* left, int operatorNumber, SymbolInfo* right, const antlr4::Token* place);

    /** The type code of a type clause. */
    SymbolType getTypeCode (P::TypeContext* type);

    /** The integer value of a constantInteger ("Integer value expected" otherwise). */
    int evaluateConstantInteger (P::ConstantIntegerContext* context);

    /** Finds a named constant and pushes its value. */
    SymbolInfo* pushNamedConstant (const juce::String& name, const antlr4::Token* place);

    /** The variable itself, or (with an index) the index's code and an element descriptor. */
    SymbolInfo* compileArrayQualifier (SymbolInfo* variable, P::ArrayQualifierContext* qualifier);

    /** The store of an assignment to the target (after its address and the value). */
    void emitStore (SymbolInfo* target, SymbolInfo* value, const antlr4::Token* place);

    /** Emits the storage initialisation of the declared symbols with an initial value. */
    void compileInitialization (P::OptionalInitializationContext* initialization, const juce::Array<SymbolInfo*>& symbols);
    void emitInitialization (const juce::Array<SymbolInfo*>& symbols, P::OptionalInitializationContext* initialization);

    /** Fills a scriptlet parameter's record from its declared values. */
    void applyParameterValues (SymbolInfo& parameter, P::OptionalParameterValuesContext* values);

    /** Makes the next "$initialization" entry whose code the producer emits. */
    void compileInitializationEntry (const std::function<void()>& produceCode);

    /** Declares an optional callback argument that was left out. */
    SymbolInfo* declareHiddenParameter (const juce::String& name, SymbolType type);

    /** The index of an external function in the compiled list. */
    int registerExternalFunction (const juce::String& name, const antlr4::Token* place);

    /** Checks (and converts) one call argument against the innermost call context. */
    void matchArgument (SymbolInfo* argument, const antlr4::Token* place);

    /** Emits the address of a variable (global or frame-relative). */
    void emitVariableAddress (const SymbolInfo& variable);

private:
    //==============================================================================
    /** What a callback needs to open: its names, owner restriction and duplicate text. */
    struct CallbackSpec
    {
        juce::String symbolName;            // the callback symbol's name
        juce::String tableName;             // the callback table key
        int extraData = 0;
        std::uint32_t allowedOwners = 0;    // 0: every owner
        juce::String ownerMessage;          // restriction message
        juce::String duplicateMessage;
        const antlr4::Token* keyword = nullptr;
        const antlr4::Token* duplicatePlace = nullptr;   // defaults to the keyword
    };

    /** Steps of a named callback: owner and duplicate checks, symbol, table entry, scope.
        The caller then declares the arguments, calls finishCallbackParameters, visits
        the body and calls closeCallback. */
    SymbolInfo* openCallback (const CallbackSpec& spec);
    void finishCallbackParameters();
    void closeCallback (SymbolInfo* callback);

    /** A whole callback: open, the arguments through the function, body, close. */
    void compileCallback (const CallbackSpec& spec, const std::function<void()>& declareArguments,
                          P::CallbackBodyContext* body);

    juce::String resolveMidiEventSource (P::MidiEventCallbackContext* c, const antlr4::Token* keyword);
    juce::String claimMidiCallbackValues (P::ConstrainToRangeOrSequenceContext* constraint, const juce::String& source,
                                          int kind, const antlr4::Token* keyword);
    juce::String compileMidiConstraint (P::ConstrainToRangeOrSequenceContext* constraint, const juce::String& source, int kind);
    void claimValue (const juce::String& source, int kind, int value);
    void compileTimelineBody (P::TimelineCallbackBodyContext* body);
    SymbolInfo* findGlobalTarget (const juce::String& name, const juce::String& what, const antlr4::Token* place);

    /** Visits a formal parameter and checks its type ("Expected ... type"). */
    SymbolInfo* declareCallbackArgument (P::FormalParameterContext* parameter, SymbolType requiredType);

    /** Checks the owner against a set of allowed kinds. */
    void requireOwner (std::uint32_t allowed, const juce::String& message, const antlr4::Token* place);

    /** The descriptor that a visit returned, or nullptr. */
    static SymbolInfo* descriptorOf (const antlrcpp::Any& result);
    SymbolInfo* visitForValue (antlr4::tree::ParseTree* tree);

    SymbolInfo* compileExpressionTree (P::ExpressionContext* e);
    SymbolInfo* compileValue (P::ValueContext* v);
    SymbolInfo* compileMembership (P::ExpressionContext* e);
    SymbolInfo* compileNoteNameArray (P::IntegerParameterRangeContext* range);
    SymbolInfo* compileCall (SymbolInfo* function, const juce::String& name, const antlr4::Token* place,
                             P::ActualParameterListContext* arguments, bool isMethod,
                             const antlr4::Token* objectName);
    void compileActualParameters (P::ActualParameterListContext* arguments);
    void compileFunctionBody (std::vector<P::DeclarationsContext*> declarations, P::StatementsContext* statements,
                              int parameterBytes);
    void declareFormalParameters (P::FormalParameterListContext* list);
    SymbolInfo* resolveReturnType (P::TypeContext* type, bool hasArray, bool isInternal, const antlr4::Token* place,
                                   SymbolType& returnType, int& arraySize);

    /** The variable an assignment names, reported when there is none or it is no variable. */
    SymbolInfo* lookUpVariable (antlr4::tree::TerminalNode* identifier, const antlr4::Token* place);

    void declareVariables (const std::vector<juce::String>& names, SymbolType type, int arraySize,
                           P::TypeContext* typeClause, P::DeclarationContext* declaration,
                           P::OptionalInitializationContext* initialization);
    SymbolInfo* makeConstantDescriptor (SymbolType type);
    int parseIntegerLiteral (const juce::String& text) const;
    static juce::String unescapeStringLiteral (const juce::String& tokenText);
    static juce::String stripQuotes (const juce::String& text);
    static juce::String makeNoteName (int note);
    int getNoteNumber (const antlr4::Token* token);
    /** The low and high values of a parameter range, reported unless low < high. */
    std::pair<int, int> evaluateParameterRange (P::IntegerParameterRangeContext* range);
    /** The same, also reported unless both are notes (0 to 127). */
    std::pair<int, int> evaluateNoteRange (P::IntegerParameterRangeContext* range);

    int lineOfToken (const antlr4::Token* token) const;
    /** "<prefix><kind> in "<source>": Line l, Col c: <message>" for a token, with the token's
        script line and column (0 for none). */
    juce::String describeAtToken (const juce::String& kind, const juce::String& message, const antlr4::Token* token,
                                  int& scriptLine, int& column) const;
    void mapLine (int scriptLine, juce::String& sourceName, int& line) const;
    void recordStatementLine (const antlr4::Token* token);

    bool isGlobal (const SymbolInfo& symbol) const noexcept;
    SymbolTable& currentScope();

    //==============================================================================
    ScriptOwnerKind ownerKind = ScriptOwnerKind::none;
    juce::String messagePrefix;
    const SourceFileManager* sourceFiles = nullptr;
    std::uint32_t entityKind = 0;           // the owner's bit
    bool warnDoubleUninitialized = false, keepSourceLines = false;
    SourceLineTable sourceLines;
    Compiler compiler;
    NestedSymbolTable scopes;
    int errorCount = 0, warningCount = 0;
    juce::HashMap<juce::String, int> externalFunctions { 101 };
    juce::StringArray externalFunctionOrder;
    int externalFunctionCounter = 0;
    int preludeLineCount = 0;
    int arrayLiteralCounter = 0;
    int initializationCounter = 0;
    juce::HashMap<juce::String, juce::String> keystrokeDescriptions { 101 };
    juce::StringArray keystrokeOrder;
    std::vector<std::unique_ptr<ArgTypeList>> callContexts;
    std::map<juce::String, std::vector<int>> eventRangeTables;

    RigControlAliasLookup controlAliasLookup;

    // The statement (or block) being compiled, where an oversized program is reported.
    const antlr4::Token* currentPlace = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BSCodeGenerator)
};
