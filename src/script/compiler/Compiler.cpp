/*
 * Writes instructions as 32-bit words into the inherited code image and holds the rules that turn
 * a type into its load, comparison, result slot, allocation and release instructions. resetProgram
 * sizes the image and sets codePosition to 0; after that the emitters append at codePosition, and
 * checkRoom runs before the first word of an instruction. The type rules work from SymbolInfo
 * descriptors and go through emit, while emitPushDouble writes its own words. globalScope has to
 * be set before storage code is emitted, because the scope operands depend on it.
 */
#include "script/compiler/Compiler.h"
#include "script/compiler/ParameterDeclarationTable.h"

Compiler::Compiler() = default;

Compiler::~Compiler()
{
    clearTemporaries();
}

void Compiler::resetProgram()
{
    reset();
    // The full maximum is requested at once, so checkRoom can compare with maxCodeSize alone and
    // needn't look at the image's current size.
    ensureImageSize (maxCodeSize);
    codePosition = 0;
}

void Compiler::checkRoom (int numBytes) const
{
    // Filling the image exactly is allowed: at position 999992 an instruction of 8 bytes fits and
    // one of 12 throws.
    if (codePosition + numBytes > maxCodeSize)
        throw CodeTooLargeException();
}

int Compiler::emit (KVOpcode opcode, std::initializer_list<std::int32_t> operands)
{
    return emit (opcode, std::vector<std::int32_t> (operands));
}

int Compiler::emit (KVOpcode opcode, const std::vector<std::int32_t>& operands)
{
    // One opcode word plus one word per operand, so AllocateString with its two operands takes 12
    // bytes.
    const int length = 4 + 4 * (int) operands.size();

    // Every instruction has the length of the instruction set, except the two whose
    // operand lists grow with their contents.
    jassert (length == KVOpcodes::getLength ((int) opcode)
              || ((opcode == KVOpcode::CreateTimeline || opcode == KVOpcode::CreateScriptletPluginParameter)
                   && length >= KVOpcodes::getLength ((int) opcode)));

    // Checked for the whole instruction before its first word, so an overflow can't leave an
    // opcode without its operands.
    checkRoom (length);
    const int address = emitWord ((std::int32_t) opcode);

    for (auto word : operands)
        emitWord (word);

    return address;
}

int Compiler::emitPushDouble (double value)
{
    // 4 bytes of opcode and 8 of value. emit isn't used here because its operands are single
    // 32-bit words.
    checkRoom (12);
    const int address = emitWord ((std::int32_t) KVOpcode::PushDouble);
    emitDouble (value);
    return address;
}

int Compiler::emitPushString (const juce::String& text)
{
    return emit (KVOpcode::PushStringConstant, { addStringConstant (text) });
}

//==============================================================================
SymbolInfo* Compiler::registerTemporary (std::unique_ptr<SymbolInfo> descriptor)
{
    jassert (descriptor != nullptr);
    // The caller gets a borrowed pointer, which dangles once clearTemporaries has run.
    return temporaries.add (std::move (descriptor));
}

SymbolInfo* Compiler::makeTemporary (SymbolType type, int arraySize)
{
    return registerTemporary (std::make_unique<SymbolInfo> (juce::String(), SK_Variable, type, arraySize));
}

void Compiler::clearTemporaries()
{
    temporaries.clear();
}

//==============================================================================
bool Compiler::hasLoadInstruction (int t) noexcept
{
    // Must stay true for each type that emitLoad handles in a branch of its own. A type added here
    // without such a branch is loaded with RecallObject.
    return t == ST_Boolean || t == ST_Integer || isPluginParameterType (t)
        || t == ST_String || t == ST_OSCAddress || t == ST_Double || isMidiMessageType (t)
        || t == ST_SysexMessage
        || isTypeBetween (t, ST_MidiInBlock, ST_Generator) || t == ST_Dynamic || t == ST_ScriptBlock
        || isTypeBetween (t, ST_A_Boolean, ST_A_MidiInBlock) || t == ST_A_PluginBlock
        || isTypeBetween (t, ST_A_Widget, ST_A_PluginParameterDiscreteStrings)
        || t == ST_AnyArray;
}

SymbolInfo* Compiler::emitLoad (SymbolInfo* descriptor)
{
    // The branches for specific types have to come before the hasLoadInstruction test, which is
    // also true for them and would turn an integer load into RecallObject. A type without a load
    // instruction emits nothing, so the address stays on the stack, and the returned descriptor
    // doesn't show the difference.
    const int t = (int) descriptor->type;

    if (t == ST_Boolean || t == ST_Integer || isPluginParameterType (t))
        emit (KVOpcode::DerefIntSizeValue);
    else if (t == ST_String || t == ST_OSCAddress)
        emit (KVOpcode::DerefStringValue);
    else if (t == ST_Double)
        emit (KVOpcode::DerefDoubleValue);
    else if (isMidiMessageType (t))
        emit (KVOpcode::DerefMidiMessageValue);
    else if (t == ST_SysexMessage)
        emit (KVOpcode::DerefSysexMessageValue);
    else if (hasLoadInstruction (t))
        emit (KVOpcode::RecallObject);   // an object or array reference

    return descriptor;
}

bool Compiler::emitResultSlot (const SymbolInfo& function)
{
    // The two closing zeros stand where emitAllocation passes scope and address; getScopeOperand
    // gives just 1 or 2, so a scope of 0 names no variable. In the array cases -2 takes the place
    // of the array size. A type that matches no branch, such as an integer, needs only the stack
    // room added below.
    const int t = (int) function.type;
    bool supported = true;

    if (t == ST_String || t == ST_OSCAddress)
        emit (KVOpcode::AllocateString, { 0, 0 });
    else if (isMidiMessageType (t))
        emit (KVOpcode::ConstructMidiMessage, { t, 0, 0 });
    else if (t == ST_SysexMessage)
        emit (KVOpcode::AllocateSysexMessage, { 0, 0 });
    else if (t == ST_A_Boolean)
        emit (KVOpcode::AllocateDynamicArray, { ST_A_Boolean, 0, -2, 0, 0 });
    else if (t == ST_A_String || t == ST_A_OSCAddress)
        emit (KVOpcode::AllocateDynamicArray, { ST_A_String, 0, -2, 0, 0 });
    else if (t == ST_A_Integer)
        emit (KVOpcode::AllocateDynamicArray, { ST_A_Integer, 0, -2, 0, 0 });
    else if (t == ST_A_Double)
        emit (KVOpcode::AllocateDynamicArray, { ST_A_Double, 0, -2, 0, 0 });
    else if (t == ST_MidiInBlock || t == ST_MidiOutBlock || t == ST_PluginBlock || t == ST_AudioMixerBlock
             || t == ST_StreamingFilePlayerBlock || isTypeBetween (t, ST_RampGenerator, ST_LFO)
             || isTypeBetween (t, ST_A_Note, ST_A_SysexMessage) || isTypeBetween (t, ST_A_MidiInBlock, ST_A_ScriptBlock))
        supported = false;

    // Also reached for an unsupported type, so false doesn't mean that nothing was emitted; the
    // caller has to act on the result.
    const int size = function.getSize();

    if (size > 0)
        emit (KVOpcode::IncrementSP, { size });

    return supported;
}

bool Compiler::emitComparison (const SymbolInfo& left, int operatorNumber)
{
    // Operators 10 to 15 become table indexes 0 to 5: operator 12 gives 2, which picks
    // CompareEQ_Integer for integers. The range test below must precede any table access.
    const int k = operatorNumber - 10;

    if (! juce::isPositiveAndBelow (k, 6))
        return false;

    // All five tables share the order LE, LT, EQ, NEQ, GT, GE, which has to match the operator
    // numbers.
    static const KVOpcode integers[] = { KVOpcode::CompareLE_Integer, KVOpcode::CompareLT_Integer, KVOpcode::CompareEQ_Integer,
                                         KVOpcode::CompareNEQ_Integer, KVOpcode::CompareGT_Integer, KVOpcode::CompareGE_Integer };
    static const KVOpcode doubles[] = { KVOpcode::CompareLE_Double, KVOpcode::CompareLT_Double, KVOpcode::CompareEQ_Double,
                                        KVOpcode::CompareNEQ_Double, KVOpcode::CompareGT_Double, KVOpcode::CompareGE_Double };
    static const KVOpcode strings[] = { KVOpcode::CompareLE_String, KVOpcode::CompareLT_String, KVOpcode::CompareEQ_String,
                                        KVOpcode::CompareNEQ_String, KVOpcode::CompareGT_String, KVOpcode::CompareGE_String };
    static const KVOpcode booleans[] = { KVOpcode::CompareLE_Boolean, KVOpcode::CompareLT_Boolean, KVOpcode::CompareEQ_Boolean,
                                         KVOpcode::CompareNEQ_Boolean, KVOpcode::CompareGT_Boolean, KVOpcode::CompareGE_Boolean };
    static const KVOpcode arrays[] = { KVOpcode::CompareLE_Array, KVOpcode::CompareLT_Array, KVOpcode::CompareEQ_Array,
                                       KVOpcode::CompareNEQ_Array, KVOpcode::CompareGT_Array, KVOpcode::CompareGE_Array };

    // Only the left operand's type decides, so the caller must have made sure that the right one
    // fits it.
    const int t = (int) left.type;
    const bool isEquality = operatorNumber == 12 || operatorNumber == 13;

    switch (t)
    {
        case ST_Integer:    emit (integers[k]); return true;
        case ST_Double:     emit (doubles[k]); return true;
        case ST_String:     emit (strings[k]); return true;
        case ST_Boolean:    emit (booleans[k]); return true;

        case ST_A_String:
        case ST_A_Integer:
        case ST_A_Double:
            // One opcode serves the three array types, which is why the type travels along as an
            // operand.
            emit (arrays[k], { t });
            return true;

        case ST_SysexMessage:
            // There is no ordering for these messages. Returning before any emit keeps the code
            // unchanged when the answer is false.
            if (! isEquality)
                return false;

            emit (operatorNumber == 12 ? KVOpcode::CompareEQ_Object : KVOpcode::CompareNEQ_Object);
            return true;

        case ST_MidiInBlock:
        case ST_PluginBlock:
        case ST_AudioMixerBlock:
        case ST_StreamingFilePlayerBlock:
        case ST_Widget:
            // References can be equal or different but have no order, so operators 10, 11, 14 and
            // 15 are refused.
            if (! isEquality)
                return false;

            emit (operatorNumber == 12 ? KVOpcode::CompareEQ_Pointer : KVOpcode::CompareNEQ_Pointer);
            return true;

        default:
            return false;
    }
}

//==============================================================================
int Compiler::getScopeOperand (const SymbolInfo& variable) const noexcept
{
    // The null test matters while globalScope is unset: without it a descriptor with no owner
    // would match null and count as global.
    return variable.ownerScope != nullptr && variable.ownerScope == globalScope ? 2 : 1;
}

void Compiler::emitAllocation (SymbolInfo& s)
{
    // Makes repeated calls harmless: storage that already has its instruction isn't created a
    // second time.
    if (s.initialised)
        return;

    if (s.kind == SK_Variable)
    {
        // Types bound by name carry the variable's name as a string constant; a dynamic object
        // carries the name of its type instead, or an empty text when it has no type symbol. A
        // type that matches no branch gets no instruction.
        const int t = (int) s.type;
        const int scope = getScopeOperand (s);
        const int address = s.getAddress();

        if (t == ST_String || t == ST_OSCAddress)
            emit (KVOpcode::AllocateString, { scope, address });
        else if (isMidiMessageType (t))
            emit (KVOpcode::ConstructMidiMessage, { t, scope, address });
        else if (t == ST_SysexMessage)
            emit (KVOpcode::AllocateSysexMessage, { scope, address });
        else if (isTypeBetween (t, ST_MidiInBlock, ST_StreamingFilePlayerBlock))
            emit (KVOpcode::AssociatePluginAddress, { addStringConstant (s.name), t, scope, address });
        else if (t == ST_MidiInDevice)
            emit (KVOpcode::AllocateMidiInDevice, { addStringConstant (s.name), scope, address });
        else if (t == ST_Widget)
            emit (KVOpcode::AssociateWidgetAddress, { addStringConstant (s.name), t, s.auxIndex, scope, address });
        else if (isTypeBetween (t, ST_RampGenerator, ST_Generator))
            emit (KVOpcode::CreateAndAssociateGeneratorAddress, { addStringConstant (s.name), t, scope, address });
        else if (isPluginParameterType (t))
            emitScriptletParameter (s, scope);
        else if (t == ST_Dynamic)
            emit (KVOpcode::CreateAndAssociateDynamicObjectAddress,
                  { addStringConstant (s.typeSymbol != nullptr ? s.typeSymbol->name : juce::String()), scope, address });
        else if (t == ST_ScriptBlock)
            emit (KVOpcode::AssociateScriptletAddress, { scope, address });
        else if (isArrayType (t))
            emit (KVOpcode::AllocateDynamicArray, { t, 0, s.arraySize, scope, address });
    }

    // Set for symbols that emitted nothing too, including those that aren't variables.
    s.initialised = true;
}

void Compiler::emitScopeAllocation (SymbolTable& scope)
{
    // Can be called again after more declarations: symbols handled earlier are skipped by their
    // flag.
    for (auto* s : scope.getSymbols())
        emitAllocation (*s);
}

void Compiler::emitScopeRelease (SymbolTable& scope)
{
    // The initialised flag is neither read nor cleared, so each call emits the complete release
    // code again.
    for (auto* s : scope.getSymbols())
    {
        if (s->kind != SK_Variable)
            continue;

        if (isMidiMessageType ((int) s->type))
            emit (KVOpcode::DeconstructMidiMessage, { (int) s->type, getScopeOperand (*s), s->getAddress() });
        else if (s->type == ST_Dynamic)
            emit (KVOpcode::DestroyDynamicObject, { getScopeOperand (*s), s->getAddress() });
    }
}

void Compiler::emitScriptletParameter (SymbolInfo& p, int scopeOperand)
{
    auto& table = ParameterDeclarationTable::getInstance();
    ParameterDeclarationTable::Record record;

    // An index outside the table leaves the default record, and its field values are emitted
    // instead.
    if (juce::isPositiveAndBelow (p.parameterTableIndex, table.size()))
        record = table[p.parameterTableIndex];

    // These seven operands are common to all parameter types; the extra ones must follow them.
    std::vector<std::int32_t> operands { p.parameterTableIndex,
                                         addStringConstant (record.alias),
                                         addStringConstant (record.tooltip),
                                         record.callbackAddress,
                                         scopeOperand,
                                         p.getAddress(),
                                         (int) p.type };

    if (p.type == ST_PluginParameterIntegerRange)
    {
        // Makes nine operands, an instruction of 40 bytes.
        operands.push_back (record.minimum);
        operands.push_back (record.maximum);
    }
    else if (p.type == ST_PluginParameterDiscreteStrings)
    {
        // The count precedes the texts because the list varies in length: three choices give 7 + 1
        // + 3 = 11 operands, or 48 bytes.
        operands.push_back (record.choiceTexts.size());

        for (auto& choice : record.choiceTexts)
            operands.push_back (addStringConstant (choice));
    }

    emit (KVOpcode::CreateScriptletPluginParameter, operands);
}
