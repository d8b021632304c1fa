// Statements: the source-line record of each statement, assignments and their store
// instructions, array appends, If, Select, While and For, and calls as statements.
#include "script/compiler/BSCodeGenerator.h"

namespace
{
    // The element store instruction of an array type; Stop when it has none.
    KVOpcode getElementStoreInstruction (int arrayType)
    {
        if (arrayType == ST_A_Boolean)                  return KVOpcode::StoreBooleanArrayValue;
        if (arrayType == ST_A_String || arrayType == ST_A_SysexMessage || arrayType == ST_A_OSCAddress)
            return KVOpcode::StoreStringArrayValue;
        if (arrayType == ST_A_Integer)                  return KVOpcode::StoreIntArrayValue;
        if (arrayType == ST_A_Double)                   return KVOpcode::StoreDoubleArrayValue;
        // This range test depends on the order of the SymbolType enumerators: a new array type
        // placed between these two would be given the MIDI message store as well.
        if (isTypeBetween (arrayType, ST_A_Note, ST_A_MidiMessage))
            return KVOpcode::StoreMidiMessageArrayValue;
        if (arrayType == ST_A_MidiInBlock || arrayType == ST_A_PluginBlock || arrayType == ST_A_Widget)
            return KVOpcode::StoreObjectArrayValue;
        if (arrayType == ST_A_PluginParameterContinuous)     return KVOpcode::UpdateArrayParameterFromContinuous;
        if (arrayType == ST_A_PluginParameterIntegerRange)   return KVOpcode::UpdateArrayParameterFromInteger;
        if (arrayType == ST_A_PluginParameterDiscreteStrings) return KVOpcode::UpdateArrayParameterFromDiscrete;
        return KVOpcode::Stop;
    }
}

antlrcpp::Any BSCodeGenerator::visitStatements (P::StatementsContext* c)
{
    for (auto* statement : c->statement())
        visitStatement (statement);

    return {};
}

antlrcpp::Any BSCodeGenerator::visitStatement (P::StatementContext* c)
{
    // The line is recorded before the statement emits any instruction. Statements nested in If,
    // Select and loop bodies come through here too and so get their own record.
    recordStatementLine (c->getStart());

    if (auto* call = c->methodCall())
    {
        // A call as a statement: a result it returns is dropped, so that the stack does
        // not grow when such a statement is repeated.
        if (auto* function = visitForValue (call))
            if (function->getSize() > 0)
                compiler.emit (KVOpcode::IncrementSP, { -function->getSize() });

        return {};
    }

    return visitChildren (c);
}

// Drops the result as visitStatement does for a method call: a function whose result has size 2 is
// followed by IncrementSP -2. With no function symbol, or a result of size 0, nothing is emitted.
antlrcpp::Any BSCodeGenerator::visitProcedureCall (P::ProcedureCallContext* c)
{
    if (auto* function = visitForValue (c->functionCall()))
        if (function->getSize() > 0)
            compiler.emit (KVOpcode::IncrementSP, { -function->getSize() });

    return {};
}

//==============================================================================
SymbolInfo* BSCodeGenerator::lookUpVariable (antlr4::tree::TerminalNode* identifier, const antlr4::Token* place)
{
    const auto name = juce::String::fromUTF8 (identifier->getText().c_str());
    auto* variable = scopes.lookup (name);

    // The next test dereferences the variable, so reportSemanticError must not return here.
    if (variable == nullptr)
        reportSemanticError ("Variable not found: " + name, place);

    if (variable->kind != SK_Variable)
        reportSemanticError ("Identifier is not a variable", place);

    return variable;
}

// The order fixes the stack layout: address first, then any array index, then the value on top,
// where the conversions of coerce and the store instruction expect it.
antlrcpp::Any BSCodeGenerator::visitAssignment (P::AssignmentContext* c)
{
    auto* variable = lookUpVariable (c->Identifier(), c->getStart());

    emitVariableAddress (*variable);
    auto* target = compileArrayQualifier (variable, c->arrayQualifier());
    auto* value = compileExpressionTree (c->rhs);
    // The result of coerce is dropped on purpose of the next call: emitStore gets the value with
    // its type from before the conversion. It also gets the whole variable, not the element, so
    // for a[2] = 5 on an integer array it sees ST_A_Integer and ST_Integer and picks
    // StoreIntArrayValue.
    coerce (target, value, c->rhs->getStart());
    emitStore (variable, value, c->getStart());
    return {};
}

namespace
{
    /** How a value is stored into a plug-in parameter of a kind. */
    struct ParameterStore
    {
        int parameter, value;
        KVOpcode convert, store;
    };

    // Returns null for a type that is not a plug-in parameter, which emitStore uses to go on to
    // its array branch. The table is static, so the returned pointer stays valid.
    const ParameterStore* findParameterStore (int type)
    {
        static const ParameterStore stores[] = {
            { ST_PluginParameterIntegerRange, ST_Integer, KVOpcode::IntegerSubrangePluginParameterToInteger,
              KVOpcode::StoreIntValueToPluginParameter },
            { ST_PluginParameterContinuous, ST_Double, KVOpcode::ContinuousPluginParameterToDouble,
              KVOpcode::StoreDoubleValueToPluginParameter },
            { ST_PluginParameterDiscreteStrings, ST_String, KVOpcode::DiscretePluginParameterToString,
              KVOpcode::StoreStringValueToPluginParameter },
        };

        for (const auto& s : stores)
            if (s.parameter == type)
                return &s;

        return nullptr;
    }
}

// Picks the store by the target's declared type and expects coerce to have run already. Most
// branches therefore do not check the value again; a Double target, for example, already has a
// double on the stack even when the value was an Integer.
void BSCodeGenerator::emitStore (SymbolInfo* target, SymbolInfo* value, const antlr4::Token* place)
{
    const int t = (int) target->type;
    const int v = (int) value->type;
    auto notCompatible = [this, place] { reportSemanticError ("Types are not assignment compatible", place); };

    if (t == ST_Boolean)
    {
        compiler.emit (KVOpcode::StoreIntValue);
    }
    else if (t == ST_String || t == ST_OSCAddress)
    {
        compiler.emit (KVOpcode::StoreStringValue);
    }
    else if (t == ST_Integer)
    {
        // coerce accepts a Double value for an Integer target, because mixed arithmetic needs
        // that, so the assignment has to be refused here. An integer range parameter is fine, as
        // coerce has already emitted its conversion to an integer.
        if (v != ST_Integer && v != ST_PluginParameterIntegerRange)
            notCompatible();

        compiler.emit (KVOpcode::StoreIntValue);
    }
    else if (t == ST_Double)
    {
        compiler.emit (KVOpcode::StoreDoubleValue);
    }
    else if (isMidiMessageType (t))
    {
        compiler.emit (KVOpcode::StoreMidiMessageValue);
    }
    else if (t == ST_SysexMessage)
    {
        compiler.emit (KVOpcode::StoreSysexMessageValue);
    }
    else if (const auto* parameter = findParameterStore (t))
    {
        // A parameter of the same kind is read as its value; otherwise the value is one.
        if (v == t)
            compiler.emit (parameter->convert);
        else if (v != parameter->value)
            notCompatible();

        compiler.emit (parameter->store);
    }
    else if (isArrayType (t))
    {
        // The value's type tells the cases apart: an empty array clears the target, another array
        // replaces the contents, and anything else is a single element. The whole-array tests must
        // stay ahead of the element store.
        if (v == ST_EmptyArray)
        {
            compiler.emit (KVOpcode::RecallObject);
            compiler.emit (KVOpcode::ClearDynamicArray);
        }
        else if (v == ST_A_String || v == ST_A_OSCAddress)
        {
            compiler.emit (KVOpcode::AssignStringArray);
        }
        else if (isArrayType (v))
        {
            compiler.emit (KVOpcode::AssignArray);
        }
        else
        {
            const auto store = getElementStoreInstruction (t);

            if (store == KVOpcode::Stop)
                reportSemanticError ("This type of assignment is not allowed", place);

            compiler.emit (store);
        }
    }
    else
    {
        reportSemanticError ("This type of assignment is not allowed", place);
    }
}

// Unlike an assignment, an append never calls coerce, so the types must match as they are: an
// Integer appended to an array of Double is an error, not a conversion.
antlrcpp::Any BSCodeGenerator::visitAppendment (P::AppendmentContext* c)
{
    auto* variable = lookUpVariable (c->Identifier(), c->getStart());

    const int arrayType = (int) variable->type;

    if (! isArrayType (arrayType))
        reportSemanticError ("Identifier is not an array variable", c->getStart());

    emitVariableAddress (*variable);
    // The array object is fetched before the value is compiled, so that it lies below the value on
    // the stack when AppendToArray runs.
    compiler.emit (KVOpcode::RecallObject);
    auto* value = compileExpressionTree (c->expression());
    const int v = (int) value->type;

    // The list comes first in the condition, so getArrayTypeOf is called only for the types named
    // in it. Message types without an entry here, and the listed ones too, can still go into an
    // array of ST_A_MidiMessage through the next test.
    const bool ownArray = (v == ST_Boolean || v == ST_String || v == ST_Integer || v == ST_Double || v == ST_Note
                            || v == ST_MidiMessage || isPluginParameterType (v))
                          && arrayType == (int) getArrayTypeOf (v);
    const bool anyMessage = isMidiMessageType (v) && arrayType == ST_A_MidiMessage;

    if (! ownArray && ! anyMessage)
        reportSemanticError ("Array append not supported for these types", c->getStart());

    // The operand is the value's type, not the array's: a Note appended to a MidiMessage array
    // passes ST_Note.
    compiler.emit (KVOpcode::AppendToArray, { v });
    return {};
}

//==============================================================================
antlrcpp::Any BSCodeGenerator::visitIfStatement (P::IfStatementContext* c)
{
    std::vector<int> exits;

    visitBooleanExpression (c->booleanExpression());
    int pendingTest = compiler.emit (KVOpcode::JumpFalse, { -1 });

    visitStatements (c->thenPart()->statements());
    exits.push_back (compiler.emit (KVOpcode::Jump, { -1 }));

    for (auto* elsif : c->elsifPart())
    {
        // This must run after the previous arm's exit jump is emitted and before the new test, so
        // that a failed test lands exactly on the first instruction of the next one.
        compiler.patchWord (Compiler::operandOffset (pendingTest), compiler.getCodePosition());
        visitBooleanExpression (elsif->booleanExpression());
        pendingTest = compiler.emit (KVOpcode::JumpFalse, { -1 });
        visitStatements (elsif->statements());
        exits.push_back (compiler.emit (KVOpcode::Jump, { -1 }));
    }

    compiler.patchWord (Compiler::operandOffset (pendingTest), compiler.getCodePosition());

    // elsePart() is dereferenced without a test, so the node must exist even when there is no
    // Else; only its statements may be null.
    if (auto* statements = c->elsePart()->statements())
        visitStatements (statements);

    for (auto exit : exits)
        compiler.patchWord (Compiler::operandOffset (exit), compiler.getCodePosition());

    return {};
}

// Tests run in source order and the first true one wins, since its arm ends with a jump past all
// the others. If none is true, the last failed test falls out at the end. Arm i belongs to test i,
// so there must be at least as many arms as tests.
antlrcpp::Any BSCodeGenerator::visitSelectStatement (P::SelectStatementContext* c)
{
    std::vector<int> exits;
    const auto tests = c->booleanExpression();
    const auto arms = c->statements();

    for (size_t i = 0; i < tests.size(); ++i)
    {
        visitBooleanExpression (tests[i]);
        const int test = compiler.emit (KVOpcode::JumpFalse, { -1 });
        visitStatements (arms[i]);
        exits.push_back (compiler.emit (KVOpcode::Jump, { -1 }));
        compiler.patchWord (Compiler::operandOffset (test), compiler.getCodePosition());
    }

    for (auto exit : exits)
        compiler.patchWord (Compiler::operandOffset (exit), compiler.getCodePosition());

    return {};
}

antlrcpp::Any BSCodeGenerator::visitWhileStatement (P::WhileStatementContext* c)
{
    const int loopStart = compiler.getCodePosition();
    visitBooleanExpression (c->booleanExpression());
    const int test = compiler.emit (KVOpcode::JumpFalse, { -1 });

    visitStatements (c->statements());
    // The backward target is already known and needs no patch. It points to the start of the
    // condition, not to the JumpFalse, so the condition is computed again on each round.
    compiler.emit (KVOpcode::Jump, { loopStart });
    compiler.patchWord (Compiler::operandOffset (test), compiler.getCodePosition());
    return {};
}

// The code is laid out in source order: init, test, step, body. Two jumps after the test choose
// between exit and body, the body jumps back to the step, and the step jumps back to the test. For
// i = 0; i < 2; i = i + 1 the test runs three times, the body and the step twice.
antlrcpp::Any BSCodeGenerator::visitCForStatement (P::CForStatementContext* c)
{
    // Init and step call visitAssignment directly, not visitStatement, so neither records a source
    // line of its own.
    visitAssignment (c->init);

    const int testStart = compiler.getCodePosition();
    visitBooleanExpression (c->booleanExpression());
    const int exitJump = compiler.emit (KVOpcode::JumpFalse, { -1 });
    const int bodyJump = compiler.emit (KVOpcode::Jump, { -1 });

    const int stepStart = compiler.getCodePosition();
    visitAssignment (c->step);
    compiler.emit (KVOpcode::Jump, { testStart });
    // The body starts right after the step's jump back, so bodyJump can be patched only now;
    // patched earlier, it would run the step before the first round.
    compiler.patchWord (Compiler::operandOffset (bodyJump), compiler.getCodePosition());

    visitStatements (c->statements());
    compiler.emit (KVOpcode::Jump, { stepStart });
    compiler.patchWord (Compiler::operandOffset (exitJump), compiler.getCodePosition());
    return {};
}
