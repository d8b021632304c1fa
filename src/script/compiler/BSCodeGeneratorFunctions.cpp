// Functions: internal and external function declarations, formal parameters, calls
// and method calls with their argument checks, Write and SendOSCMessage.
#include "script/compiler/BSCodeGenerator.h"

namespace
{
    juce::String textOf (antlr4::tree::TerminalNode* node)
    {
        return juce::String::fromUTF8 (node->getText().c_str());
    }

    /** Visits a grammar list in order: its first item, then the item of each "another"
        link (itemOf) while there is a next link (next). */
    template <typename Item, typename Link, typename ItemOf, typename Next, typename Visit>
    void visitList (Item* item, Link* more, ItemOf itemOf, Next next, Visit visit)
    {
        // With items a, b, c the first pass visits a, then item becomes b and more moves on to the
        // link that holds c. The loop ends after the item whose link is null. itemOf must be read
        // before more advances, otherwise b would be skipped. A null first item visits nothing.
        while (item != nullptr)
        {
            visit (item);

            if (more == nullptr)
                break;

            item = itemOf (more);
            more = next (more);
        }
    }
}

// Adds one parameter to the scope the caller has just pushed. It emits no code, so internal and
// external declarations can share it, and an internal function's entry point stays valid while its
// parameters are declared.
antlrcpp::Any BSCodeGenerator::visitFormalParameter (P::FormalParameterContext* c)
{
    const auto name = textOf (c->Identifier());
    auto& scope = currentScope();

    if (scope.lookup (name) != nullptr)
        reportSemanticError ("Identifier already exists in formal parameter list", c->Identifier()->getSymbol());

    SymbolType type;
    SymbolInfo* typeSymbol = nullptr;
    int arraySize = 0;

    if (c->Parameter() != nullptr)
    {
        if (entityKind != entityScriptlet)
            reportSemanticError ("Allowed in scriptlet plugin only. ", c->Parameter()->getSymbol());

        if (c->Array() != nullptr)
            reportSemanticError ("Parameter arrays are not allowed", c->Parameter()->getSymbol());

        // A parameter declared with the Parameter keyword is always given the continuous type,
        // whatever kind is passed later; visitFormalParameter has no typeSymbol to record for it.
        type = ST_PluginParameterContinuous;
    }
    else
    {
        type = getTypeCode (c->type());

        if (type == ST_Dynamic)
        {
            const auto typeName = juce::String::fromUTF8 (c->type()->getText().c_str());
            // ST_Dynamic says only that the type is a named one. The symbol found here records
            // which, and is kept in typeSymbol.
            typeSymbol = scopes.lookup (typeName);

            if (typeSymbol == nullptr)
                reportSemanticError ("Unknown type: " + typeName, c->type()->getStart());

            if (typeSymbol->kind != SK_Type)
                reportSemanticError ("Identifier is not a type: " + typeName, c->type()->getStart());
        }

        if (c->Array() != nullptr)
        {
            type = getArrayTypeOf ((int) type);
            // An array parameter carries -1 where a declared array has its element count; array
            // results carry -2 instead.
            arraySize = -1;
        }
    }

    auto* parameter = scopes.addSymbol (name, SK_Variable, type, arraySize);
    parameter->typeSymbol = typeSymbol;
    parameter->isParameter = true;
    parameter->isVarParameter = c->Var() != nullptr;
    scope.allocate (*parameter);
    return parameter;
}

void BSCodeGenerator::declareFormalParameters (P::FormalParameterListContext* list)
{
    visitList (list->formalParameter(), list->anotherFormalParameter(),
               [] (auto* link) { return link->formalParameter(); },
               [] (auto* link) { return link->anotherFormalParameter(); },
               [this] (P::FormalParameterContext* parameter) { visitFormalParameter (parameter); });
}

// Sets both output arguments on every path, including the early return for a function with no
// result, which yields ST_Void and size 0. The returned symbol is non-null only for an internal
// function whose result has a named type; an external one with an unknown type name keeps
// ST_Dynamic and no symbol.
SymbolInfo* BSCodeGenerator::resolveReturnType (P::TypeContext* type, bool hasArray, bool isInternal,
                                                const antlr4::Token*, SymbolType& returnType, int& arraySize)
{
    returnType = ST_Void;
    arraySize = 0;

    if (type == nullptr)
        return nullptr;

    returnType = getTypeCode (type);
    SymbolInfo* typeSymbol = nullptr;

    // The system catalogue declares one function as returning "bool": the Boolean its
    // handler gives.
    if (! isInternal && returnType == ST_Dynamic
        && juce::String::fromUTF8 (type->getText().c_str()).equalsIgnoreCase ("bool"))
        returnType = ST_Boolean;

    if (isInternal)
    {
        // Tested before the array type is applied, so a function returning an array of widgets is
        // refused as well.
        if (returnType == ST_Widget)
            reportSemanticError ("This type cannot be returned", type->getStart());

        if (returnType == ST_Dynamic)
        {
            typeSymbol = scopes.lookup (juce::String::fromUTF8 (type->getText().c_str()));

            if (typeSymbol == nullptr)
                reportSemanticError ("Unknown function return type", type->getStart());
        }
    }

    if (hasArray)
    {
        returnType = getArrayTypeOf ((int) returnType);
        arraySize = -2;
    }

    return typeSymbol;
}

// Declares the function in the enclosing scope, then pushes a scope for its parameters and result,
// and lets compileFunctionBody push a second one for the locals. The symbol is added before the
// body is compiled, so a name already in use is caught first and the body can find the function by
// name.
antlrcpp::Any BSCodeGenerator::visitInternalFunctionDeclaration (P::InternalFunctionDeclarationContext* c)
{
    const auto name = textOf (c->Identifier());

    if (currentScope().lookup (name) != nullptr)
        reportSemanticError ("Identifier already declared", c->Identifier()->getSymbol());

    SymbolType returnType;
    int arraySize;
    auto* typeSymbol = resolveReturnType (c->type(), c->Array() != nullptr, true, c->getStart(), returnType, arraySize);

    auto* function = scopes.addSymbol (name, SK_Function, returnType, arraySize);
    function->typeSymbol = typeSymbol;
    function->isAutotype = c->Autotype() != nullptr;
    function->isExternal = false;
    // Nothing is emitted between here and compileFunctionBody, so this position is that of the
    // function's Enter instruction.
    function->entryPoint = (std::uint32_t) compiler.getCodePosition();

    if (auto* deprecated = c->deprecated())
    {
        function->isDeprecated = true;
        function->deprecationMessage = stripQuotes (textOf (deprecated->StringConstant()));
    }

    auto& parameterScope = scopes.pushScope();
    declareFormalParameters (c->formalParameterList());
    parameterScope.assignParameterAddresses();
    // Read before the result is allocated in the same scope. The size is the operand of Return and
    // must cover the arguments alone; the caller reserves the result slot separately, ahead of the
    // arguments, and needs it after the return.
    const int parameterBytes = parameterScope.allocatedSize;

    if (returnType != ST_Void)
    {
        if (scopes.lookup ("result") != nullptr)
            reportSemanticError ("'result' is not allowed as a formal parameter name", c->Function()->getSymbol());

        auto* result = scopes.addSymbol ("result", SK_Variable, returnType, arraySize);
        result->typeSymbol = typeSymbol;
        // The result shares the parameters' scope and flag; isResult is what sets it apart from
        // the real arguments.
        result->isParameter = result->isResult = true;
        parameterScope.allocate (*result);
    }

    // The function gets its scope only once its body is compiled: a call of the function
    // from its own body is refused, so that no script recurses on the fixed-size stack.
    compileFunctionBody (c->declarations(), c->statements(), parameterBytes);
    function->localScope = scopes.popScope();
    return {};
}

// Emits the frame code around a body: Enter, allocation of the locals, the statements, release,
// Leave, Return. It pops only the scope it pushed, so the parameter scope is on top again for the
// caller to hand to the function symbol.
void BSCodeGenerator::compileFunctionBody (std::vector<P::DeclarationsContext*> declarations,
                                           P::StatementsContext* statements, int parameterBytes)
{
    auto& locals = scopes.pushScope();
    // The size of the locals is still unknown, so -1 is emitted and patched below.
    const int enter = compiler.emit (KVOpcode::Enter, { -1 });

    for (auto* d : declarations)
        visit (d);

    compiler.emitScopeAllocation (locals);
    visitStatements (statements);
    compiler.emitScopeRelease (locals);

    // Taken after the statements because compiling them can still enlarge the scope: each array
    // literal adds a hidden variable to the current one. Enter and Leave must carry the same size,
    // or the stack would be out of balance on return.
    const int localBytes = locals.allocatedSize;
    compiler.patchWord (Compiler::operandOffset (enter), localBytes);
    compiler.emit (KVOpcode::Leave, { localBytes });
    compiler.emit (KVOpcode::Return, { parameterBytes });
    scopes.popScope();
}

// Registers a function that has no body here, so no code is emitted. Its parameter scope is kept
// all the same, because compileCall checks arguments against it exactly as for an internal
// function.
antlrcpp::Any BSCodeGenerator::visitExternalFunctionDeclaration (P::ExternalFunctionDeclarationContext* c)
{
    const auto name = textOf (c->Identifier());

    if (currentScope().lookup (name) != nullptr)
        reportSemanticError ("Function '" + name + "'already declared", c->Identifier()->getSymbol());

    SymbolType returnType;
    int arraySize;
    resolveReturnType (c->type(), c->Array() != nullptr, false, c->getStart(), returnType, arraySize);

    auto* function = scopes.addSymbol (name, SK_Function, returnType, arraySize);
    function->isAutotype = c->Autotype() != nullptr;

    if (auto* deprecated = c->deprecated())
    {
        function->isDeprecated = true;
        function->deprecationMessage = stripQuotes (textOf (deprecated->StringConstant()));
    }

    scopes.pushScope();
    declareFormalParameters (c->formalParameterList());

    if (returnType != ST_Void)
    {
        auto* result = scopes.addSymbol ("result", SK_Variable, returnType, arraySize);
        result->isParameter = result->isResult = true;
    }

    // For an external function the entry point is an index into the registered names, not a code
    // position. isExternal tells compileCall which of the two it holds, so both must be set
    // together.
    function->entryPoint = (std::uint32_t) registerExternalFunction (name, c->Identifier()->getSymbol());
    function->isExternal = true;
    function->localScope = scopes.popScope();
    return {};
}

// Gives each distinct external name one index. A second declaration of the same name gets the
// index of the first along with a warning, so both script functions reach the same external.
int BSCodeGenerator::registerExternalFunction (const juce::String& name, const antlr4::Token* place)
{
    if (externalFunctions.contains (name))
    {
        reportWarning ("Another script function is also referencing this external: " + name, place);
        return externalFunctions[name];
    }

    // The counter and the order list must grow together, one step per new name, so that a name's
    // place in the list keeps matching its index.
    const int index = externalFunctionCounter++;
    externalFunctions.set (name, index);
    externalFunctionOrder.add (name);
    return index;
}

//==============================================================================
antlrcpp::Any BSCodeGenerator::visitFunctionCall (P::FunctionCallContext* c)
{
    if (auto* regular = c->regularFunctionCall())
        return visitRegularFunctionCall (regular);

    auto* builtin = c->builtinFunctionCall();

    if (auto* write = builtin->writeFunctionCall())
        return visitWriteFunctionCall (write);

    // SendOSCMessage gives no value; it stands only as a statement.
    if (dynamic_cast<P::ProcedureCallContext*> (c->parent) == nullptr)
        reportSemanticError ("SendOSCMessage does not give a value", c->getStart());

    return visitSendOSCMessageFunctionCall (builtin->sendOSCMessageFunctionCall());
}

antlrcpp::Any BSCodeGenerator::visitRegularFunctionCall (P::RegularFunctionCallContext* c)
{
    const auto name = textOf (c->Identifier());
    auto* function = scopes.lookup (name);
    const auto* place = c->Identifier()->getSymbol();

    if (function == nullptr)
        reportSemanticError ("Unknown identifier: " + name, place);

    if (function->kind != SK_Function)
        reportSemanticError ("Identifier is not a function: " + name, place);

    if (function->isDeprecated)
        reportWarning ("(Script: " + getMessagePrefix() + ") Function " + name + " is deprecated: " + function->deprecationMessage,
                       place);

    return compileCall (function, name, place, c->actualParameterList(), false, nullptr);
}

// A method is an ordinary function that receives the object as its first argument: obj.f (x) finds
// the same symbol and matches the same parameters as f (obj, x).
antlrcpp::Any BSCodeGenerator::visitMethodCall (P::MethodCallContext* c)
{
    const auto name = juce::String::fromUTF8 (c->methodName->getText().c_str());
    auto* function = scopes.lookup (name);

    if (function == nullptr)
        reportSemanticError ("Unknown identifier: " + name, c->methodName);

    if (function->kind != SK_Function)
        reportSemanticError ("Identifier is not a method: " + name, c->methodName);

    if (function->isDeprecated)
        reportWarning ("Method " + name + " is deprecated: " + function->deprecationMessage, c->methodName);

    return compileCall (function, name, c->methodName, c->actualParameterList(), true, c->objectName);
}

// Shared by function and method calls. The stack is built in a fixed order: result slot for
// internal functions, then the object of a method call, then the arguments from left to right,
// then the call instruction. The function symbol itself is returned, as its type is the type of
// the value the call gives.
SymbolInfo* BSCodeGenerator::compileCall (SymbolInfo* function, const juce::String& name, const antlr4::Token* place,
                                          P::ActualParameterListContext* arguments, bool isMethod,
                                          const antlr4::Token* objectName)
{
    if (! function->isExternal && ! compiler.emitResultSlot (*function))
        reportSemanticError (isMethod ? "the return type of this function is not currently supported"
                                      : "(Internal Error) - the return type of this function is not currently supported",
                             place);

    // The scope is still null while the function's own body is being compiled, which is how a
    // recursive call is recognised.
    if (function->localScope == nullptr)
        reportSemanticError ("Recursive calls not yet supported", place);

    auto context = function->localScope->getArgTypeList();
    context->isAutotype = function->isAutotype;
    // Read before the context is moved into callContexts; afterwards the local pointer is empty.
    const int parameterCount = context->parameters.size();
    // The contexts form a stack because an argument can itself be a call. In f (g (x)), x is
    // matched against g's context on top; once that is popped, the value of g is matched against
    // f's.
    callContexts.push_back (std::move (context));

    if (isMethod)
    {
        const auto objectText = juce::String::fromUTF8 (objectName->getText().c_str());
        auto* object = scopes.lookup (objectText);

        if (object == nullptr || (object->kind != SK_Variable && object->kind != SK_Constant))
            reportSemanticError ("Object not defined: " + objectText, objectName);

        SymbolInfo* value = object;

        if (object->kind == SK_Constant)
        {
            value = pushNamedConstant (objectText, objectName);
        }
        else
        {
            if (! Compiler::hasLoadInstruction ((int) object->type))
                reportSemanticError ("Variables of this type cannot be read: " + objectText, objectName);

            emitVariableAddress (*object);
            compiler.emitLoad (object);
        }

        // The object uses up the first parameter, so the same type checks and conversions apply to
        // it, and a function without parameters called as a method fails here with too many
        // parameters.
        matchArgument (value, objectName);
    }

    if (arguments != nullptr)
        compileActualParameters (arguments);

    // The number of matched arguments must be read before the context is popped and destroyed.
    // Surplus arguments have already been refused in matchArgument, so only a shortage is left to
    // test for.
    const int matched = callContexts.back()->nextArgument;
    callContexts.pop_back();

    if (matched < parameterCount)
    {
        if (arguments == nullptr && ! isMethod)
            reportSemanticError ("The function '" + name + "' requires " + juce::String (parameterCount) + " argument(s)", place);

        reportSemanticError ("Not enough actual arguments", place);
    }

    if (function->isExternal)
        compiler.emit (KVOpcode::CallExternalFunction, { (int) function->entryPoint });
    else
        compiler.emit (KVOpcode::CallInternalFunction, { (int) function->entryPoint });

    return function;
}

void BSCodeGenerator::compileActualParameters (P::ActualParameterListContext* arguments)
{
    visitList (arguments->actualParameter(), arguments->anotherActualParameter(),
               [] (auto* link) { return link->actualParameter(); },
               [] (auto* link) { return link->anotherActualParameter(); },
               [this] (P::ActualParameterContext* argument) { visitActualParameter (argument); });
}

// Each argument is matched straight after its code is emitted, before the next one is compiled, so
// a conversion acts on that argument's value while it is on top of the stack.
antlrcpp::Any BSCodeGenerator::visitActualParameter (P::ActualParameterContext* c)
{
    auto* value = compileExpressionTree (c->expression());
    matchArgument (value, c->getStart());
    return {};
}

// Checks one argument against the next parameter of the innermost call and emits a conversion
// where the types differ. Integer and Double convert into each other for every function, and
// plugin parameters may be coerced for every function too; other differences are accepted only
// when the function is declared Autotype.
void BSCodeGenerator::matchArgument (SymbolInfo* argument, const antlr4::Token* place)
{
    auto& context = *callContexts.back();

    if (context.nextArgument >= context.parameters.size())
        reportSemanticError ("Too many actual parameters", place);

    auto* parameter = context.parameters[context.nextArgument];
    const auto a = argument->type;
    const auto p = parameter->type;

    if (a != p)
    {
        // Tested before any conversion, because a converted value would no longer be the caller's
        // variable. Even an Integer passed to a Double var parameter is refused.
        if (parameter->isVarParameter)
            reportSemanticError ("Types must be identical for call-by-ref", place);

        if (a == ST_Integer && p == ST_Double)
            compiler.emit (KVOpcode::IntToDouble);
        else if (a == ST_Double && p == ST_Integer)
            compiler.emit (KVOpcode::RoundToInt);
        else if (isPluginParameterType ((int) a))
            coerce (parameter, argument, place);
        else if (! context.isAutotype)
            reportSemanticError ("Argument type mismatch", place);
        else
            coerce (parameter, argument, place);
    }

    // Advanced only after a successful match, so compileCall can read it as the number of
    // arguments accepted.
    ++context.nextArgument;
}

//==============================================================================
antlrcpp::Any BSCodeGenerator::visitWriteFunctionCall (P::WriteFunctionCallContext* c)
{
    reportSemanticError ("Write: Reserved keyword for future use.", c->getStart());
}

// Emits the values in the order the send instruction expects: the messages with their count, the
// host, the port, the synced flag, and then the instruction itself.
antlrcpp::Any BSCodeGenerator::visitSendOSCMessageFunctionCall (P::SendOSCMessageFunctionCallContext* c)
{
    visitOscMessageList (c->oscMessageList());

    if (auto* target = c->optionalSendOSCTo())
    {
        auto* host = compileExpressionTree (target->expression (0));

        // The host must be a text and the port a number: anything else would leave values
        // of the wrong size where the send instruction takes them.
        if (host->type != ST_String && host->type != ST_OSCAddress)
            reportSemanticError ("Expected " + getSymbolTypeName (ST_String) + " type", target->expression (0)->getStart());

        auto* port = compileExpressionTree (target->expression (1));

        // A Double port is rounded to an integer rather than refused, so that one integer lies on
        // the stack in either case.
        if (port->type == ST_Double)
            compiler.emit (KVOpcode::RoundToInt);
        else if (port->type != ST_Integer)
            reportSemanticError ("Expected " + getSymbolTypeName (ST_Integer) + " type", target->expression (1)->getStart());
    }
    else
    {
        // A host and a port are pushed even when no target is given, so that the instruction finds
        // the same number of values in both forms.
        compiler.emitPushString ({});
        compiler.emit (KVOpcode::PushInt, { -1 });
    }

    compiler.emit (KVOpcode::PushInt, { c->Synced() != nullptr ? 1 : 0 });
    compiler.emit (KVOpcode::SendOSCMessages);
    return {};
}

antlrcpp::Any BSCodeGenerator::visitOscMessageList (P::OscMessageListContext* c)
{
    const auto messages = c->oscMessage();

    for (auto* message : messages)
        visitOscMessage (message);

    // The count comes after the messages and so lies above them, where it can be read before the
    // messages whose number it gives.
    compiler.emit (KVOpcode::PushInt, { (int) messages.size() });
    return {};
}

// Pushes each item as its value followed by its type number, then the number of items. An address
// with one string gives address, type, string, type, 2. The type numbers are needed because the
// items of a message may differ in type.
antlrcpp::Any BSCodeGenerator::visitOscMessage (P::OscMessageContext* c)
{
    const auto items = c->expression();

    for (size_t i = 0; i < items.size(); ++i)
    {
        auto* item = compileExpressionTree (items[i]);
        const int t = (int) item->type;

        // An OSC address is accepted only as the first item; the same type further along is an
        // error.
        if (! isTypeBetween (t, ST_String, ST_OSCAddress) || (t == ST_OSCAddress && i > 0))
            reportSemanticError ("This type not allowed here", items[i]->getStart());

        if (i == 0 && t != ST_String && t != ST_OSCAddress)
            reportSemanticError ("The first parameter must be an OSC address or a string", items[i]->getStart());

        compiler.emit (KVOpcode::PushInt, { t });
    }

    compiler.emit (KVOpcode::PushInt, { (int) items.size() });
    return {};
}
