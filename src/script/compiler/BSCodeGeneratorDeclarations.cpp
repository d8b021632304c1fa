// Declarations: built-in type names, variables with their array forms and initial
// values, named constants, scriptlet parameters and the name lists.
#include "script/compiler/BSCodeGenerator.h"
#include "script/compiler/ParameterDeclarationTable.h"

namespace
{
    juce::String textOf (antlr4::tree::TerminalNode* node)
    {
        return juce::String::fromUTF8 (node->getText().c_str());
    }

    juce::String textOf (antlr4::ParserRuleContext* context)
    {
        return juce::String::fromUTF8 (context->getText().c_str());
    }

    /** The texts of a list's items in order; an item whose text stands earlier in the
        list is handed to duplicate (which reports it) before it is added. */
    template <typename Items, typename TextOf, typename Duplicate>
    std::vector<juce::String> collectUnique (const Items& items, TextOf textOfItem, Duplicate duplicate)
    {
        std::vector<juce::String> texts;

        for (auto* item : items)
        {
            const auto text = textOfItem (item);

            // Only items already added are searched, so for a, b, a it is the third item that is
            // passed to duplicate, and the error points at the repetition.
            if (std::find (texts.begin(), texts.end(), text) != texts.end())
                duplicate (item, text);

            texts.push_back (text);
        }

        return texts;
    }
}

// Decides by the first token of the type alone and returns the scalar code; array forms are
// derived later by the callers with getArrayTypeOf.
SymbolType BSCodeGenerator::getTypeCode (P::TypeContext* t)
{
    switch (t->getStart()->getType())
    {
        case P::Int:                        return ST_Integer;
        case P::Float:                      return ST_Double;
        case P::String:                     return ST_String;
        case P::Boolean:                    return ST_Boolean;
        case P::OSCAddress:                 return ST_OSCAddress;
        case P::Continuous:                 return ST_PluginParameterContinuous;
        case P::Subrange:                   return ST_PluginParameterIntegerRange;
        case P::Discrete:                   return ST_PluginParameterDiscreteStrings;
        case P::MidiMessage:                return ST_MidiMessage;
        case P::SysexMessage:               return ST_SysexMessage;
        // The three note message types share one code, so later stages cannot tell from the
        // SymbolType which was written.
        case P::NoteMessage:
        case P::NoteOnMessage:
        case P::NoteOffMessage:             return ST_Note;
        case P::PitchBendMessage:           return ST_PitchBend;
        case P::ControlChangeMessage:       return ST_ControlChange;
        case P::AfterTouchMessage:          return ST_AfterTouch;
        case P::PolyTouchMessage:           return ST_PolyTouch;
        case P::ProgramChangeMessage:       return ST_ProgramChange;
        case P::MidiInBlock:                return ST_MidiInBlock;
        case P::MidiOutBlock:               return ST_MidiOutBlock;
        case P::PluginBlock:                return ST_PluginBlock;
        case P::AudioMixerBlock:            return ST_AudioMixerBlock;
        case P::StreamingFilePlayerBlock:   return ST_StreamingFilePlayerBlock;
        case P::Block:                      return ST_Block;
        case P::ScriptBlock:                return ST_ScriptBlock;
        case P::MidiInDevice:               return ST_MidiInDevice;
        case P::Widget:                     return ST_Widget;
        case P::RampGenerator:              return ST_RampGenerator;
        case P::SquareWaveGenerator:        return ST_SquareWaveGenerator;
        case P::ADSRGenerator:              return ST_ADSR;
        case P::LFOGenerator:               return ST_LFO;
        case P::Generator:                  return ST_Generator;
        case P::Array:                      return ST_AnyArray;
        // A user-declared type name. Whether it exists is not checked here; declareVariables looks
        // it up and reports a missing one.
        case P::Identifier:                 return ST_Dynamic;
        default:                            break;
    }

    // No return follows, so the function depends on reportSemanticError not returning.
    reportSemanticError ("Unrecognized type: " + textOf (t), t->getStart());
}

//==============================================================================
antlrcpp::Any BSCodeGenerator::visitTypeDeclaration (P::TypeDeclarationContext* c)
{
    auto& scope = currentScope();

    if (&scope != scopes.globalScope && &scope != scopes.systemScope)
        reportSemanticError ("Type declaration only allowed at global scope", c->getStart());

    const auto name = textOf (c->Identifier());

    if (scope.lookup (name) != nullptr)
        reportSemanticError ("Identifier already exists: " + name, c->Identifier()->getSymbol());

    scopes.addSymbol (name, SK_Type, ST_Dynamic, 0);
    return {};
}

// Works in a fixed order: names, array size, type, restrictions on where the type may be used,
// array conversion, then declareVariables. Plugin parameters follow their own rules and leave at
// once.
antlrcpp::Any BSCodeGenerator::visitDeclaration (P::DeclarationContext* c)
{
    if (auto* parameter = c->pluginParameterDeclaration())
        return visitPluginParameterDeclaration (parameter);

    // The type given to as must be exactly the one visitIdentifierList returns, because Any does
    // not convert between types.
    const auto names = visitIdentifierList (c->identifierList()).as<std::vector<juce::String>>();

    // Encodes the array form: 0 is a plain variable, 1 to 256 an array of that size, and -2 an
    // array declared with the Array keyword and no size.
    int arraySize = 0;
    auto* optionalArray = c->optionalArray();

    if (auto* sizeConstant = optionalArray->constantInteger())
    {
        arraySize = evaluateConstantInteger (sizeConstant);

        if (arraySize < 1)
            reportSemanticError ("Array size must be greater than 0", sizeConstant->getStart());

        // 256 itself is accepted; 257 is the first size refused.
        if (arraySize > 256)
            reportSemanticError ("Array too big (current limit is " + juce::String (256), sizeConstant->getStart());

        if (auto* init = c->optionalInitialization())
        {
            // The element count can be compared only when the initial value is an array literal.
            // Any other initializer passes without a warning.
            if (auto* value = init->initialValue->value())
            {
                if (auto* literal = value->arrayValue())
                {
                    const int m = (int) literal->expression().size();

                    // An empty literal is not treated as a conflict. A size of 4 with three
                    // elements warns; a size of 4 with [] does not.
                    if (m > 0 && m != arraySize)
                        reportWarning ("Explicit array size declaration (" + juce::String (arraySize)
                                         + ") overridden by actual number of elements found (" + juce::String (m) + ")",
                                       sizeConstant->getStart());
                }
            }
        }
    }
    else if (optionalArray->Array() != nullptr)
    {
        arraySize = -2;
    }

    auto* typeClause = c->type();
    const auto* typePlace = typeClause->getStart();
    auto type = getTypeCode (typeClause);

    // Both spellings reach this point as ST_SysexMessage, so the written text, compared without
    // regard to case, is what tells them apart.
    if (type == ST_SysexMessage && textOf (typeClause).toLowerCase() == "sysexmanager")
        reportWarning ("(Script: " + getMessagePrefix() + ") The type 'SysexManager' is deprecated: use 'SysexMessage' instead",
                       typePlace);

    // entityKind is tested as a bit mask, and one matching flag is enough. The global rackspace
    // has its own flag, which is not in this set.
    if (type == ST_MidiInDevice
         && (entityKind & (entityRackspace | entitySong | entityScriptlet | entityGigScript)) == 0)
        reportSemanticError (juce::String ("Not valid in this script entity. ") + "This type is only allowed in songs, scriptlets or the gig script",
                             typePlace);

    // Runs before the general ban on ST_Block below, so outside rackspace scripts a Block
    // declaration gets this message rather than that one.
    if ((type == ST_MidiInBlock || type == ST_MidiOutBlock || type == ST_PluginBlock || type == ST_Block
          || type == ST_AudioMixerBlock || type == ST_StreamingFilePlayerBlock || type == ST_Widget)
         && (entityKind & (entityRackspace | entityGlobalRackspace)) == 0)
        reportSemanticError (juce::String ("Allowed in rackspace script only. ") + "This type is only allowed in rackspace scripts",
                             typePlace);

    // getTypeCode recognises these two names, but no variable can be declared with them, not even
    // as an array, since type is still the scalar code here.
    if (type == ST_Block || type == ST_Generator)
        reportSemanticError ("Declarations of this type are not allowed", typePlace);

    if (type == ST_LFO)
        reportSemanticError ("LFOs are not yet implemented", typePlace);

    // The two enumerators serve as bounds, so adding or moving type codes between them in
    // SymbolType changes which types are refused in local scopes.
    if (&currentScope() != scopes.globalScope
         && (isTypeBetween ((int) type, ST_MidiInBlock, ST_Generator) || type == ST_ScriptBlock))
        reportSemanticError ("Local declarations of this type are not allowed", typePlace);

    // Must come after the checks above, which compare scalar codes; converted earlier, an array of
    // a restricted type would slip past them.
    if (arraySize > 0 || arraySize == -2)
        type = getArrayTypeOf ((int) type);

    declareVariables (names, type, arraySize, typeClause, c, c->optionalInitialization());
    return {};
}

// Adds and allocates every name first and compiles the initializer afterwards, so all names of the
// list are in scope when the initial value is visited. A null initialization means none was
// written.
void BSCodeGenerator::declareVariables (const std::vector<juce::String>& names, SymbolType type, int arraySize,
                                        P::TypeContext* typeClause, P::DeclarationContext* declaration,
                                        P::OptionalInitializationContext* initialization)
{
    const auto* typePlace = typeClause->getStart();

    // Refuses the bare Array type as a declared type. Typed arrays carry their own codes by now
    // and are not affected.
    if (type == ST_AnyArray)
        reportSemanticError ("The type " + getSymbolTypeName (ST_AnyArray) + " is not allowed here", typePlace);

    SymbolInfo* typeSymbol = nullptr;

    if (type == ST_Dynamic || type == ST_A_Dynamic)
    {
        const auto typeName = textOf (typeClause);

        if (type == ST_A_Dynamic)
            reportSemanticError ("Arrays of type '" + typeName + "' are not supported", declaration->getStart());

        // Searched through scopes rather than the current scope, because types are declared at
        // global or system level while the variable may be local.
        typeSymbol = scopes.lookup (typeName);

        if (typeSymbol == nullptr)
            reportSemanticError ("Type not found: " + typeName, typePlace);
    }

    juce::Array<SymbolInfo*> declared;
    auto& scope = currentScope();

    for (auto& name : names)
    {
        // Also catches a name repeated within one list. For a, a, visitIdentifierList finds
        // neither in the scope, but here the first a has already been added when the second is
        // looked up.
        if (scope.lookup (name) != nullptr)
            reportSemanticError ("Identifier already declared: " + name, typePlace);

        auto* s = scopes.addSymbol (name, SK_Variable, type, arraySize);
        // Null for built-in types; set only for variables of a user-declared type.
        s->typeSymbol = typeSymbol;
        scope.allocate (*s);
        declared.add (s);
    }

    if (initialization != nullptr)
        compileInitialization (initialization, declared);
    else if (type == ST_Double && getWarnDoubleUninitialized())
        reportWarning ("Double variable is not initialized: ", typePlace);
}

// A global has no surrounding body to run its initializer in, so the code goes into an
// initialization entry of its own. A local one is emitted in line, where the declaration stands.
void BSCodeGenerator::compileInitialization (P::OptionalInitializationContext* initialization,
                                             const juce::Array<SymbolInfo*>& symbols)
{
    if (&currentScope() == scopes.globalScope)
    {
        // The lambda holds symbols by reference, and visitPluginParameterDeclaration passes a
        // temporary array, so it has to run before this method returns.
        compileInitializationEntry ([this, &symbols, initialization]
        {
            // Enter and Leave bracket the initializer with the same operand; change both together.
            // Stop ends the entry and must come last.
            compiler.emit (KVOpcode::Enter, { 8192 });
            emitInitialization (symbols, initialization);
            compiler.emit (KVOpcode::Leave, { 8192 });
            compiler.emit (KVOpcode::Stop);
        });
    }
    else
    {
        emitInitialization (symbols, initialization);
    }
}

// Visits the initial value once per symbol, so its code is emitted again for each name. In a
// declaration of a and b with a call as initial value, the call is compiled twice.
void BSCodeGenerator::emitInitialization (const juce::Array<SymbolInfo*>& symbols,
                                          P::OptionalInitializationContext* initialization)
{
    for (auto* s : symbols)
    {
        // Locals need their allocation emitted before their address is used; globals skip this
        // step.
        if (&currentScope() != scopes.globalScope)
            compiler.emitAllocation (*s);

        // Order matters: the target address goes first, then the value, then its conversion to the
        // type of s, and the store comes last to use both.
        emitVariableAddress (*s);
        auto* value = visitForValue (initialization->initialValue);
        coerce (s, value, initialization->initialValue->getStart());
        emitStore (s, value, initialization->initialValue->getStart());
    }
}

// Emits no code. The value is kept in the symbol and copied out wherever the name is used later.
antlrcpp::Any BSCodeGenerator::visitConstDeclaration (P::ConstDeclarationContext* c)
{
    const auto type = getTypeCode (c->type());
    // Evaluated before the name is added, so a constant cannot take its value from itself.
    auto* value = descriptorOf (visitCompileTimeConstantValue (c->compileTimeConstantValue()));
    const auto name = textOf (c->Identifier());

    // Types must match exactly, with no conversion: an integer literal such as 1 is refused for a
    // double constant, while 1.0 is accepted.
    if (value->type != type)
        reportSemanticError ("Initilization type does not match declaration type: " + name, c->type()->getStart());

    if (currentScope().lookup (name) != nullptr)
        reportSemanticError ("Identifier already declared: " + name, c->Identifier()->getSymbol());

    auto* constant = scopes.addSymbol (name, SK_Constant, type, 0);

    // The branches cover the five types visitCompileTimeConstantValue can produce, so every type
    // that passed the match has its value copied. A new constant type needs a branch here too.
    if (type == ST_Boolean || type == ST_Integer)
        constant->value.intValue = value->value.intValue;
    else if (type == ST_String || type == ST_OSCAddress)
        constant->value.stringValue = value->value.stringValue;
    else if (type == ST_Double)
        constant->value.doubleValue = value->value.doubleValue;

    return {};
}

//==============================================================================
// Scriptlet parameters.

antlrcpp::Any BSCodeGenerator::visitPluginParameterDeclaration (P::PluginParameterDeclarationContext* c)
{
    // Compared for equality, not as a mask as in visitDeclaration, so entityKind must be exactly
    // the scriptlet flag.
    if (entityKind != entityScriptlet)
        reportSemanticError (juce::String ("Allowed in scriptlet plugin only. ") + "Plugin parameter declarations", c->getStart());

    if (&currentScope() != scopes.globalScope)
        reportSemanticError ("Plugin parameters must be declared at global scope", c->getStart());

    using Pairs = std::vector<std::pair<juce::String, juce::String>>;
    const auto pairs = visitParameterIdentifierList (c->parameterIdentifierList()).as<Pairs>();

    auto* values = c->optionalParameterValues();
    const bool isArray = c->Array() != nullptr;
    // The same -2 marker for an unsized array that visitDeclaration uses.
    const int arraySize = isArray ? -2 : 0;

    if (values != nullptr && isArray)
        reportSemanticError ("You cannot define explicit parameters values in an array declaration", values->getStart());

    // The kind is inferred from the values: none gives continuous, an integer range gives the
    // range type, and strings or a note range give discrete strings.
    SymbolType type = ST_PluginParameterContinuous;

    if (values != nullptr && values->integerParameterRange() != nullptr)
        type = ST_PluginParameterIntegerRange;
    else if (values != nullptr && values->stringParameterValues() != nullptr)
        type = ST_PluginParameterDiscreteStrings;

    // A written type only confirms the inferred one. Subrange without a range, for example, is
    // refused, because the missing values imply continuous.
    if (auto* written = c->parameterType())
    {
        const auto kind = written->getStart()->getType();

        if ((type == ST_PluginParameterContinuous && kind != P::Continuous)
             || (type == ST_PluginParameterIntegerRange && kind != P::Subrange)
             || (type == ST_PluginParameterDiscreteStrings && kind != P::Discrete))
            reportSemanticError ("Parameter type does not match parameter arguments", written->getStart());
    }

    // Converted only now because the comparison above uses scalar codes.
    if (isArray)
        type = getArrayTypeOf ((int) type);

    const auto tooltip = c->tooltip() != nullptr ? stripQuotes (textOf (c->tooltip()->StringConstant())) : juce::String();
    // Runs parallel to pairs: visitParameterIdentifierList adds one pair per parameterIdentifier
    // in the same order, so index i means the same parameter in both.
    const auto identifiers = c->parameterIdentifierList()->parameterIdentifier();
    auto& scope = currentScope();
    auto& table = ParameterDeclarationTable::getInstance();

    for (size_t i = 0; i < pairs.size(); ++i)
    {
        const auto& [name, alias] = pairs[i];

        if (isArray && alias.isNotEmpty())
            reportSemanticError ("Parameter alias not allowed in array", c->Array()->getSymbol());

        // Finds repetitions within this declaration as well, since earlier names of the list are
        // already in the scope.
        if (scope.lookup (name) != nullptr)
            reportSemanticError ("Identifier already declared: " + name, identifiers[i]->getStart());

        auto* s = scopes.addSymbol (name, SK_Variable, type, arraySize);
        scope.allocate (*s);

        // Checked because a symbol may have no entry in the table; its alias and tooltip are then
        // not recorded.
        if (juce::isPositiveAndBelow (s->parameterTableIndex, table.size()))
        {
            auto& record = table[s->parameterTableIndex];
            // Without an alias the parameter's own name is recorded. The tooltip is shared by all
            // names in the declaration.
            record.alias = alias.isNotEmpty() ? alias : name;
            record.tooltip = tooltip;
        }

        // Each name gets its own copy of the range or choices, before its initializer is compiled.
        applyParameterValues (*s, values);

        if (auto* init = c->optionalInitialization())
            compileInitialization (init, { s });
        else
            reportWarning ("Scriptlet parameter declaration should be initialized.", c->Parameter()->getSymbol());
    }

    return {};
}

// On success low is strictly smaller than high, which the callers build on. A range of 5 to 5 gets
// the first error, 5 to 3 the second.
std::pair<int, int> BSCodeGenerator::evaluateParameterRange (P::IntegerParameterRangeContext* range)
{
    const int low = evaluateConstantInteger (range->low->constantInteger());
    const int high = evaluateConstantInteger (range->high->constantInteger());

    if (low == high)
        reportSemanticError ("This parameter must have at least two values", range->getStart());

    if (high < low)
        reportSemanticError ("The first parameter value must be smaller than the second parameter value", range->low->getStart());

    return { low, high };
}

std::pair<int, int> BSCodeGenerator::evaluateNoteRange (P::IntegerParameterRangeContext* range)
{
    const auto notes = evaluateParameterRange (range);

    // Checking one end on each side is enough, because evaluateParameterRange has already ensured
    // first < second.
    if (notes.first < 0 || notes.second > 127)
        reportSemanticError ("Not a valid note range", range->getStart());

    return notes;
}

void BSCodeGenerator::applyParameterValues (SymbolInfo& s, P::OptionalParameterValuesContext* values)
{
    if (values == nullptr)
        return;

    auto& table = ParameterDeclarationTable::getInstance();
    // Stands in when the symbol has no table entry, so the values are still evaluated and their
    // errors reported, while the result is dropped.
    ParameterDeclarationTable::Record scratch;
    auto& record = juce::isPositiveAndBelow (s.parameterTableIndex, table.size()) ? table[s.parameterTableIndex] : scratch;

    if (auto* range = values->integerParameterRange())
    {
        const auto [a, b] = evaluateParameterRange (range);

        record.kind = ParameterDeclarationTable::integerRange;
        record.minimum = a;
        record.maximum = b;
        return;
    }

    auto* strings = values->stringParameterValues();

    if (strings == nullptr)
        return;

    juce::StringArray choices;

    if (auto* range = strings->integerParameterRange())
    {
        const auto [a, b] = evaluateNoteRange (range);

        // Both ends are included: 60 to 62 gives C3, C#3 and D3.
        for (int note = a; note <= b; ++note)
            choices.add (makeNoteName (note));
    }
    else
    {
        for (auto* text : strings->StringConstant())
            choices.add (stripQuotes (textOf (text)));
    }

    // Matters for lists of strings, where a single one is refused; a note range holds at least two
    // notes already.
    if (choices.size() < 2)
        reportSemanticError ("This parameter must define at least two values", values->getStart());

    record.kind = ParameterDeclarationTable::choices;
    record.choiceTexts = choices;
}

//==============================================================================
// Name lists.

antlrcpp::Any BSCodeGenerator::visitIdentifierList (P::IdentifierListContext* c)
{
    std::vector<juce::String> names;
    auto& scope = currentScope();

    for (auto* identifier : c->Identifier())
    {
        const auto name = textOf (identifier);

        if (scope.lookup (name) != nullptr)
            reportSemanticError ("Identifier '" + name + "' already defined", identifier->getSymbol());

        names.push_back (name);
    }

    return names;
}

antlrcpp::Any BSCodeGenerator::visitOscAddressList (P::OscAddressListContext* c)
{
    return collectUnique (c->oscAddressItem(), [] (P::OscAddressItemContext* item)
    {
        // Quoted and bare addresses are brought to the same form before comparison, so one address
        // written both ways counts as a duplicate.
        return item->StringConstant() != nullptr ? stripQuotes (textOf (item->StringConstant()))
                                                 : textOf (item->oscAddressConstant());
    },
    [this] (P::OscAddressItemContext* item, const juce::String& address)
    {
        reportSemanticError ("OSC Address '" + address + "' already defined", item->getStart());
    });
}

// Looks for repetitions in the list only; the handles are not looked up in any scope here.
antlrcpp::Any BSCodeGenerator::visitWidgetIdentifierList (P::WidgetIdentifierListContext* c)
{
    return collectUnique (c->Identifier(), [] (antlr4::tree::TerminalNode* identifier) { return textOf (identifier); },
                          [this] (antlr4::tree::TerminalNode* identifier, const juce::String& name)
                          {
                              reportSemanticError ("Duplicate widget handle '" + name, identifier->getSymbol());
                          });
}

antlrcpp::Any BSCodeGenerator::visitParameterIdentifierList (P::ParameterIdentifierListContext* c)
{
    std::vector<std::pair<juce::String, juce::String>> pairs;
    auto& scope = currentScope();

    for (auto* p : c->parameterIdentifier())
    {
        const auto name = textOf (p->Identifier());
        // An empty alias means none was given, and visitPluginParameterDeclaration then falls back
        // to the name.
        const auto alias = p->StringConstant() != nullptr ? stripQuotes (textOf (p->StringConstant())) : juce::String();

        if (scope.lookup (name) != nullptr)
            reportSemanticError ("Parameter '" + name + "' already defined", p->Identifier()->getSymbol());

        pairs.emplace_back (name, alias);
    }

    return pairs;
}

// The reverse of visitParameterIdentifierList: here each name must already exist in the current
// scope and be a plugin parameter.
antlrcpp::Any BSCodeGenerator::visitMatchingParameterIdentifierList (P::MatchingParameterIdentifierListContext* c)
{
    std::vector<juce::String> names;
    auto& scope = currentScope();

    for (auto* identifier : c->Identifier())
    {
        const auto name = textOf (identifier);
        auto* s = scope.lookup (name);

        // Has to precede the type test, which dereferences s.
        if (s == nullptr)
            reportSemanticError ("Parameter '" + name + "' not defined", identifier->getSymbol());

        if (! isPluginParameterType ((int) s->type))
            reportSemanticError ("Identifer '" + name + "' is not a parameter", identifier->getSymbol());

        names.push_back (name);
    }

    return names;
}
