// Expressions and values: operators, variables and array elements, quoted names,
// array literals, conditional expressions, note-name arrays, membership tests and the
// parameter-number operator.
#include "script/compiler/BSCodeGenerator.h"
#include "script/compiler/KVSemanticError.h"

namespace
{
    // ANTLR hands token text over as UTF-8 in a std::string. Going through fromUTF8 keeps
    // non-ASCII characters intact, which the plain juce::String constructor for char pointers does
    // not promise.
    juce::String textOf (antlr4::tree::TerminalNode* node)
    {
        return juce::String::fromUTF8 (node->getText().c_str());
    }

    // Finds the token that an error message can point at. A terminal gives its own symbol and a
    // rule gives its first token, so the caller need not know which kind of node the grammar
    // produced. The result is null for other nodes and for a null tree, because dynamic_cast on
    // null yields null.
    const antlr4::Token* tokenOf (antlr4::tree::ParseTree* tree)
    {
        if (auto* terminal = dynamic_cast<antlr4::tree::TerminalNode*> (tree))
            return terminal->getSymbol();

        if (auto* rule = dynamic_cast<antlr4::ParserRuleContext*> (tree))
            return rule->getStart();

        return nullptr;
    }

    // The operator numbers of the binary operator rules.
    int getOperatorNumber (BSCodeGenerator::P::ExpressionContext* e)
    {
        using P = BSCodeGenerator::P;

        // The numbers returned from here on are passed as they are to emitBinaryOperator, so the
        // two must agree. Each rule's start token tells its operators apart, and the last operator
        // of a rule is the fallback: with mult, a token that is neither Multiply nor Divide gives
        // 4.
        if (auto* m = e->mult())
        {
            switch (m->getStart()->getType())
            {
                case P::Multiply: return 2;
                case P::Divide:   return 3;
                default:          return 4;
            }
        }

        if (auto* a = e->add())
            return a->getStart()->getType() == P::Plus ? 0 : 1;

        if (auto* b = e->bitshift())
            return b->getStart()->getType() == P::LeftShift ? 8 : 9;

        if (auto* c = e->comparison())
        {
            switch (c->getStart()->getType())
            {
                case P::LE: return 10;
                case P::GE: return 15;
                case P::GT: return 14;
                default:    return 11;
            }
        }

        if (auto* q = e->equality())
            return q->getStart()->getType() == P::NEQ ? 13 : 12;

        if (e->And() != nullptr)  return 5;
        if (e->Or() != nullptr)   return 6;
        // Reached for whatever no test above recognised, so an operator added to the grammar
        // without a case here would silently be compiled as number 7.
        return 7;
    }

    // The element read instruction of an array type; Stop when it has none.
    KVOpcode getRecallInstruction (int arrayType)
    {
        if (arrayType == ST_A_Boolean)
            return KVOpcode::RecallBooleanArrayValue;

        if (arrayType == ST_A_String || arrayType == ST_A_SysexMessage || arrayType == ST_A_OSCAddress)
            return KVOpcode::RecallStringArrayValue;

        if (arrayType == ST_A_Integer || isTypeBetween (arrayType, ST_A_PluginParameterContinuous, ST_A_PluginParameterDiscreteStrings))
            return KVOpcode::RecallIntArrayValue;

        if (arrayType == ST_A_Double)
            return KVOpcode::RecallDoubleArrayValue;

        if (isTypeBetween (arrayType, ST_A_Note, ST_A_MidiMessage))
            return KVOpcode::RecallMidiMessageArrayValue;

        if (arrayType == ST_A_MidiInBlock || arrayType == ST_A_PluginBlock || arrayType == ST_A_Widget
             || isTypeBetween (arrayType, ST_A_RampGenerator, ST_A_Generator))
            return KVOpcode::RecallObjectArrayValue;

        return KVOpcode::Stop;
    }
}

//==============================================================================
antlrcpp::Any BSCodeGenerator::visitExpression (P::ExpressionContext* e)
{
    return compileExpressionTree (e);
}

// Emits code for the expression depth first and returns a descriptor that gives the type of the
// value the code leaves. The order of the tests matters: the hash and In forms must be taken out
// before the binary case, since getOperatorNumber would answer 7 for them and an In expression has
// a range in place of a right operand.
SymbolInfo* BSCodeGenerator::compileExpressionTree (P::ExpressionContext* e)
{
    if (auto* v = e->value())
        return compileValue (v);

    if (e->operand != nullptr)
    {
        // The operand's code has to come first, as the operator works on the value it leaves. Not
        // is told from the other unary operator by the flag alone.
        auto* operand = compileExpressionTree (e->operand);
        return emitUnaryOperator (operand, e->Not() != nullptr, e->getStart());
    }

    if (e->Hashsign() != nullptr)
    {
        auto* left = compileExpressionTree (e->left);

        if (! isPluginParameterType ((int) left->type))
            reportSemanticError ("Expression must be a parameter", e->left->getStart());

        // No further instruction is emitted here; only the descriptor changes. The parameter is
        // presented as an integer constant holding its table index, so surrounding code
        // type-checks it as ST_Integer rather than as a parameter.
        auto* number = makeConstantDescriptor (ST_Integer);
        number->value.intValue = left->parameterTableIndex;
        return number;
    }

    if (e->In() != nullptr)
        return compileMembership (e);

    // Both operands are compiled unconditionally, left before right, with no jump between them, so
    // the right side of And and Or is evaluated even when the left already decides the result. The
    // operator is the second child, which is a terminal for some operators and a rule for others,
    // hence tokenOf.
    auto* left = compileExpressionTree (e->left);
    auto* right = compileExpressionTree (e->right);
    return emitBinaryOperator (left, getOperatorNumber (e), right, tokenOf (e->children[1]));
}

// Leaves the tested value, the low bound and the high bound on the stack, in that order, then
// emits one range instruction that replaces them with a Boolean. Testing an integer x against 1
// and 5 gives x, 1, 5, IntInRange. The types must match exactly: a Double tested against integer
// bounds is an error, not a conversion.
SymbolInfo* BSCodeGenerator::compileMembership (P::ExpressionContext* e)
{
    auto* left = compileExpressionTree (e->left);
    auto leftType = left->type;

    if (leftType == ST_Note || leftType == ST_ControlChange || leftType == ST_PolyTouch)
    {
        // The message is reduced to a single integer before the bounds are compiled. Emitted any
        // later, the instruction would act on a bound instead of on the message.
        compiler.emit (KVOpcode::PushByteFromMidi, { 1 });
        leftType = ST_Integer;
    }

    auto* range = descriptorOf (visitRange (e->range()));

    if (leftType != range->type)
        reportSemanticError ("Type mismatch", e->left->getStart());

    if (leftType == ST_Integer)
        compiler.emit (KVOpcode::IntInRange);
    else if (leftType == ST_Double)
        compiler.emit (KVOpcode::DoubleInRange);
    else
        reportSemanticError ("This type not supported for ranges", e->left->getStart());

    return compiler.makeTemporary (ST_Boolean);
}

// Compiles both bounds, low first, and returns the descriptor of the low one. Since the types have
// been found equal, that one descriptor speaks for both, and compileMembership compares its left
// side with it alone.
antlrcpp::Any BSCodeGenerator::visitRange (P::RangeContext* c)
{
    auto* low = compileExpressionTree (c->expression (0));
    auto* high = compileExpressionTree (c->expression (1));

    if (low->type != high->type)
        reportSemanticError ("Range expression types must match", c->expression (1)->getStart());

    return low;
}

antlrcpp::Any BSCodeGenerator::visitBooleanExpression (P::BooleanExpressionContext* c)
{
    auto* d = compileExpressionTree (c->expression());

    if (d->type != ST_Boolean)
        reportSemanticError ("Test expression must be boolean", c->getStart());

    return d;
}

//==============================================================================
antlrcpp::Any BSCodeGenerator::visitValue (P::ValueContext* v)
{
    return compileValue (v);
}

// Dispatches on whichever alternative of the grammar rule is present. The checks rely on
// reportSemanticError not returning: symbol is used right after the null test, and the end of the
// method has no return statement.
SymbolInfo* BSCodeGenerator::compileValue (P::ValueContext* v)
{
    if (v->variable != nullptr)
    {
        const auto name = juce::String::fromUTF8 (v->variable->getText().c_str());
        auto* symbol = scopes.lookup (name);

        if (symbol == nullptr)
            reportSemanticError ("Identifier not declared: " + name, v->getStart());

        // A constant has no address to load from, so its value is pushed directly. This must come
        // before the SK_Variable test, which would reject it.
        if (symbol->kind == SK_Constant)
            return pushNamedConstant (name, v->getStart());

        if (symbol->kind != SK_Variable)
            reportSemanticError ("Wrong kind of identifier: " + name, v->getStart());

        if (! Compiler::hasLoadInstruction ((int) symbol->type))
            reportSemanticError ("Variables of this type cannot be read: " + name, v->getStart());

        // The address goes first because the load consumes it. For an array element the sequence
        // is address, load, index, recall, so the array lies beneath the index when the recall
        // instruction runs.
        emitVariableAddress (*symbol);
        compiler.emitLoad (symbol);

        auto* element = compileArrayQualifier (symbol, v->arrayQualifier());

        // compileArrayQualifier returns the very same pointer when there is no index, so comparing
        // pointers tells a whole variable from an element. The recall instruction is chosen from
        // the array's type, not from the element's.
        if (element != symbol)
        {
            const auto recall = getRecallInstruction ((int) symbol->type);

            if (recall == KVOpcode::Stop)
                reportSemanticError ("Elements of this type of array cannot be read: " + name, v->getStart());

            compiler.emit (recall);
        }

        return element;
    }

    if (v->quote != nullptr)
    {
        const auto name = textOf (v->Identifier());

        // Only the text of the name is pushed, never the value behind it, yet the name must still
        // be declared; a plain string constant would not get this check.
        if (scopes.lookup (name) == nullptr)
            reportSemanticError ("Identifier not declared: " + name, v->getStart());

        compiler.emitPushString (name);
        auto* d = makeConstantDescriptor (ST_String);
        d->value.stringValue = name;
        reportWarning ("Quote prefixed identifiers are deprecated. Please use double quotes around the identifier instead",
                       v->quote);
        return d;
    }

    if (v->method != nullptr)
        return visitForValue (v->method);

    if (v->call != nullptr)
        return visitForValue (v->call);

    if (v->constant != nullptr)
        return visitForValue (v->constant);

    if (v->nested != nullptr)
        return compileExpressionTree (v->nested);

    if (auto* literal = v->arrayValue())
        return visitForValue (literal);

    if (auto* conditional = v->conditionalExpression())
        return visitForValue (conditional);

    if (auto* range = v->integerParameterRange())
        return compileNoteNameArray (range);

    reportSemanticError ("Unexpected value", v->getStart());
}

// Compiles the index, if there is one, and returns a temporary of the element type. It does not
// emit the element read itself; the caller does that once it sees a descriptor other than the
// variable's. No bounds are checked here.
SymbolInfo* BSCodeGenerator::compileArrayQualifier (SymbolInfo* variable, P::ArrayQualifierContext* qualifier)
{
    if (qualifier == nullptr || qualifier->expression() == nullptr)
        return variable;

    if (! isArrayType ((int) variable->type))
        reportSemanticError ("Identifier is not an array type", qualifier->getStart());

    auto* index = compileExpressionTree (qualifier->expression());

    if (index->type != ST_Integer)
        reportSemanticError ("Expected " + getSymbolTypeName (ST_Integer) + " type", qualifier->expression()->getStart());

    return compiler.makeTemporary (getElementTypeOf ((int) variable->type));
}

//==============================================================================
antlrcpp::Any BSCodeGenerator::visitArrayValue (P::ArrayValueContext* c)
{
    const auto elements = c->expression();
    SymbolInfo* elementType = nullptr;

    for (auto* element : elements)
    {
        auto* d = compileExpressionTree (element);
        const int t = (int) d->type;

        const bool allowed = t == ST_Boolean || t == ST_String || t == ST_Integer || t == ST_Double || t == ST_SysexMessage
                          || t == ST_OSCAddress || t == ST_MidiInBlock || t == ST_PluginBlock || t == ST_AudioMixerBlock
                          || t == ST_StreamingFilePlayerBlock || t == ST_Widget || isTypeBetween (t, ST_RampGenerator, ST_LFO)
                          || isPluginParameterType (t);

        if (! allowed)
        {
            const auto name = (t == ST_Dynamic || t == ST_A_Dynamic) && d->typeSymbol != nullptr ? d->typeSymbol->name
                                                                                                    : getSymbolTypeName (t);
            reportSemanticError ("Type " + name + " not allowed here", element->getStart());
        }

        if (elementType == nullptr)
        {
            // A fresh temporary carries the type, so that later conversions have a target separate
            // from the first element's own symbol.
            elementType = compiler.makeTemporary (d->type);
            continue;
        }

        if (d->type == elementType->type)
            continue;

        // Only conversions that leave a value of the literal's element type on the stack
        // are accepted: to Double, and to String (or OSC address) texts.
        const auto first = elementType->type;
        bool converted = false;

        if (first == ST_Double || first == ST_String || first == ST_OSCAddress)
        {
            const int errorsBefore = errorCount;

            try
            {
                coerce (elementType, d, element->getStart());
                converted = true;
            }
            catch (const KVSemanticError&)
            {
                // The failed attempt has already been counted as an error. The count is put back
                // so that only the mixed-type error reported below remains.
                errorCount = errorsBefore;
            }
        }

        if (! converted)
            reportSemanticError ("Array expression cannot have mixed types", element->getStart());
    }

    const int n = (int) elements.size();

    // A literal of 256 elements still passes; 257 is the first size refused.
    if (n > 256)
        reportSemanticError ("Array too large (Max allowed size = " + juce::String (256), c->getStart());

    const int t = (int) elementType->type;
    auto& scope = currentScope();
    // The running counter gives each literal a name of its own, so several literals in one scope
    // do not clash.
    auto* hidden = scopes.addSymbol ("$aaas$" + juce::String (++arrayLiteralCounter), SK_Variable, getArrayTypeOf (t), n);
    scope.allocate (*hidden);
    hidden->initialised = true;   // the literal's code stores the array into it

    KVOpcode build;

    if (t == ST_Boolean)
        build = KVOpcode::AllocateAndPushBooleanArray;
    else if (t == ST_String || t == ST_SysexMessage || t == ST_OSCAddress)
        build = KVOpcode::AllocateAndPushStringArray;
    else if (t == ST_Integer || isPluginParameterType (t))
        build = KVOpcode::AllocateAndPushIntegerArray;
    else if (t == ST_Double)
        build = KVOpcode::AllocateAndPushDoubleArray;
    else if (t == ST_Widget)
        build = KVOpcode::AllocateAndPushWidgetArray;
    else if (isTypeBetween (t, ST_RampGenerator, ST_LFO))
        build = KVOpcode::AllocateAndPushFunctionGeneratorArray;
    else
        build = KVOpcode::AllocateAndPushPluginBlockArray;

    // The operand tells the instruction how many stacked values to gather. The new array is then
    // stored into the hidden variable, with the address above the object as StoreObjectReversed
    // expects, and loaded again because the store uses it up while the expression still has to
    // yield a value.
    compiler.emit (build, { n });
    emitVariableAddress (*hidden);
    compiler.emit (KVOpcode::StoreObjectReversed);
    emitVariableAddress (*hidden);
    compiler.emit (KVOpcode::RecallObject);
    return hidden;
}

antlrcpp::Any BSCodeGenerator::visitConditionalExpression (P::ConditionalExpressionContext* c)
{
    visitBooleanExpression (c->condition);
    // The target is not known yet, so -1 holds its place. It is patched to the position just after
    // the exit jump, where the else code begins; patching before that jump is emitted would make a
    // false test skip the else value.
    const int testJump = compiler.emit (KVOpcode::JumpFalse, { -1 });

    auto* thenValue = compileExpressionTree (c->thenValue);
    const int exitJump = compiler.emit (KVOpcode::Jump, { -1 });
    compiler.patchWord (Compiler::operandOffset (testJump), compiler.getCodePosition());

    auto* elseValue = compileExpressionTree (c->elseValue);

    // Whichever branch runs, the code that follows sees one descriptor, so both must leave the
    // same type. No conversion is tried, not even from Integer to Double.
    if (elseValue->type != thenValue->type)
        reportSemanticError ("Expression types must match", c->elseValue->getStart());

    compiler.patchWord (Compiler::operandOffset (exitJump), compiler.getCodePosition());
    return thenValue;
}

// Expands a note range into one string per note, both ends included. A range from 60 to 64 pushes
// five names and builds an array of 64 - 60 + 1 = 5 elements. The loop and both counts must agree,
// or the array would take the wrong number of stacked values.
SymbolInfo* BSCodeGenerator::compileNoteNameArray (P::IntegerParameterRangeContext* range)
{
    const auto [low, high] = evaluateNoteRange (range);

    for (int note = low; note <= high; ++note)
        compiler.emitPushString (makeNoteName (note));

    compiler.emit (KVOpcode::AllocateAndPushStringArray, { high - low + 1 });
    return compiler.makeTemporary (ST_A_String, high - low + 1);
}
