// Operator typing: the implicit conversion between types and the choice of the
// instruction for each unary, binary and comparison operator.
#include "script/compiler/BSCodeGenerator.h"
#include "script/compiler/TypesNotCompatibleException.h"

// Emits the conversion of the value on top of the stack and returns a symbol with the resulting
// type. That type is not always the target's: Integer with Double gives Double, and OSCAddress
// with String gives String. emitBinaryOperator uses the result to choose its instruction, while
// visitAssignment ignores it.
SymbolInfo* BSCodeGenerator::coerce (SymbolInfo* target, SymbolInfo* value, const antlr4::Token* place)
{
    const int y = (int) target->type;
    const int x = (int) value->type;

    // Equal types emit nothing and return the target symbol itself, not a temporary. Two plug-in
    // parameters of the same kind also end here, still unconverted.
    if (x == y)
        return target;

    auto converted = [this] (SymbolType type) { return compiler.makeTemporary (type); };
    auto incompatible = [this, place]() { reportSemanticError ("Incompatible types", place); };

    if (y == ST_Double)
    {
        if (x == ST_Integer)                            compiler.emit (KVOpcode::IntToDouble);
        else if (x == ST_PluginParameterContinuous)     compiler.emit (KVOpcode::ContinuousPluginParameterToDouble);
        else if (x == ST_PluginParameterIntegerRange)   compiler.emit (KVOpcode::IntegerSubrangePluginParameterToDouble);
        else                                            incompatible();

        return converted (ST_Double);
    }

    // No instruction is needed: emitStore looks at the value's own type, finds ST_EmptyArray and
    // clears the target.
    if (isArrayType (y) && x == ST_EmptyArray)
        return compiler.makeTemporary ((SymbolType) y, -2);

    // Nearly any scalar converts to a string, which is what lets a string on the left be joined
    // with a number. An OSCAddress needs no instruction, since both types use the same store and
    // concatenation instructions.
    if (y == ST_String)
    {
        if (x == ST_Boolean)                            compiler.emit (KVOpcode::BooleanToString);
        else if (x == ST_Integer)                       compiler.emit (KVOpcode::IntToString);
        else if (x == ST_Double)                        compiler.emit (KVOpcode::DoubleToString);
        else if (isMidiMessageType (x))                 compiler.emit (KVOpcode::MidiMessageToString);
        else if (x == ST_SysexMessage || x == ST_Dynamic)   compiler.emit (KVOpcode::DynamicObjectToString);
        else if (x == ST_OSCAddress)                    {}
        else if (x == ST_PluginParameterContinuous)
        {
            // There is no direct conversion from a numeric parameter to text, so its value is read
            // first and then formatted; the order of the two instructions matters.
            compiler.emit (KVOpcode::ContinuousPluginParameterToDouble);
            compiler.emit (KVOpcode::DoubleToString);
        }
        else if (x == ST_PluginParameterIntegerRange)
        {
            compiler.emit (KVOpcode::IntegerSubrangePluginParameterToInteger);
            compiler.emit (KVOpcode::IntToString);
        }
        else if (x == ST_PluginParameterDiscreteStrings)    compiler.emit (KVOpcode::DiscretePluginParameterToString);
        else                                            incompatible();

        return converted (ST_String);
    }

    if (y == ST_Integer)
    {
        if (x == ST_PluginParameterIntegerRange)
        {
            compiler.emit (KVOpcode::IntegerSubrangePluginParameterToInteger);
            return converted (ST_Integer);
        }

        // In 2 + 0.5 the stack holds 2 below 0.5. The register takes 0.5, 2 becomes 2.0, and 0.5
        // goes back on top, so both operands are doubles in their old order. Returning ST_Double
        // then makes emitBinaryOperator choose DoublePlus.
        if (x == ST_Double)
        {
            // The integer lies below the double: set the double aside, convert, push it back.
            compiler.emit (KVOpcode::PopToDoubleRegister1);
            compiler.emit (KVOpcode::IntToDouble);
            compiler.emit (KVOpcode::PushFromDoubleRegister1);
            return converted (ST_Double);
        }

        incompatible();
    }

    // The widening goes one way and emits nothing: a Note is accepted as a MidiMessage, but a
    // MidiMessage for a Note target reaches the error at the end.
    if (y == ST_MidiMessage && isTypeBetween (x, ST_Note, ST_ProgramChange))
        return converted (ST_MidiMessage);

    if (y == ST_SysexMessage && x == ST_String)
    {
        compiler.emit (KVOpcode::ConvertPushedStringToSysexObject);
        return converted (ST_SysexMessage);
    }

    if (y == ST_OSCAddress)
    {
        if (x != ST_String)
            incompatible();

        reportWarning ("Mixing String and OSCAddress", place);
        return converted (ST_String);
    }

    if (y == ST_Block && (x == ST_MidiInBlock || x == ST_MidiOutBlock || x == ST_PluginBlock
                            || x == ST_AudioMixerBlock || x == ST_StreamingFilePlayerBlock))
        return converted (ST_Block);

    if (y == ST_Generator && isTypeBetween (x, ST_RampGenerator, ST_LFO))
        return converted (ST_Generator);

    // Keeps the target's parameterTableIndex on the temporary, so the result still refers to the
    // same parameter; a plain converted() temporary does not carry it over.
    auto parameterResult = [this, target] (SymbolType type)
    {
        auto* result = compiler.makeTemporary (type);
        result->parameterTableIndex = target->parameterTableIndex;
        return result;
    };

    if (y == ST_PluginParameterContinuous)
    {
        if (x == ST_Double)
            return parameterResult (ST_PluginParameterContinuous);

        // Accepted here without any conversion, but emitBinaryOperator and the store into a single
        // parameter both insist on ST_Double and refuse these two kinds afterwards.
        if (x == ST_PluginParameterIntegerRange || x == ST_PluginParameterDiscreteStrings)
            return converted (ST_PluginParameterContinuous);

        reportSemanticError ("This parameter requires a floating point expression", place);
    }

    if (y == ST_PluginParameterIntegerRange)
    {
        if (x == ST_Integer)
            return parameterResult (ST_PluginParameterIntegerRange);

        reportSemanticError ("This parameter requires an integer expression", place);
    }

    if (y == ST_PluginParameterDiscreteStrings)
    {
        if (x == ST_String)
            return parameterResult (ST_PluginParameterDiscreteStrings);

        reportSemanticError ("This parameter requires a string expression", place);
    }

    if (y == ST_AnyArray && isArrayType (x))
        return converted (ST_AnyArray);

    // No return follows, so this function, like the branches above that end in an error, depends
    // on reportSemanticError not returning.
    reportSemanticError ("Types are not compatible", place);
}

// The result has the operand's type. Integer takes both operators, Boolean only Not and Double
// only minus; any other type is an error, including plug-in parameters, which are not read as
// their value here.
SymbolInfo* BSCodeGenerator::emitUnaryOperator (SymbolInfo* operand, bool isNot, const antlr4::Token* place)
{
    const auto type = operand->type;

    if (type == ST_Boolean && isNot)
        compiler.emit (KVOpcode::UnaryNotBoolean);
    else if (type == ST_Integer)
        compiler.emit (isNot ? KVOpcode::UnaryNotInt : KVOpcode::UnaryMinusInt);
    else if (type == ST_Double && ! isNot)
        compiler.emit (KVOpcode::UnaryMinusDouble);
    else
        reportSemanticError ("Cannot apply unary operator to this expression", place);

    return compiler.makeTemporary (type);
}

// Expects the left operand on the stack with the right one above it. Values of k from 0 to 9
// select an arithmetic or logical instruction, and 10 and above are comparisons.
SymbolInfo* BSCodeGenerator::emitBinaryOperator (SymbolInfo* left, int k, SymbolInfo* right, const antlr4::Token* place)
{
    // The right operand is fitted to the left one, so order matters: a String plus an Integer
    // converts the number and concatenates, but an Integer plus a String is an error.
    auto* d = coerce (left, right, place);

    // A plug-in parameter on the left is read as its value: the right operand is set
    // aside in a register while the parameter below it is converted.
    struct ParameterOperand
    {
        SymbolType parameter, value;
        KVOpcode setAside, convert, restore;
    };

    static const ParameterOperand parameterOperands[] = {
        { ST_PluginParameterContinuous, ST_Double, KVOpcode::PopToDoubleRegister1,
          KVOpcode::ContinuousPluginParameterToDouble, KVOpcode::PushFromDoubleRegister1 },
        { ST_PluginParameterIntegerRange, ST_Integer, KVOpcode::PopToIntRegister1,
          KVOpcode::IntegerSubrangePluginParameterToInteger, KVOpcode::PushFromIntRegister1 },
        { ST_PluginParameterDiscreteStrings, ST_String, KVOpcode::PopToStringRegister1,
          KVOpcode::DiscretePluginParameterToString, KVOpcode::PushFromStringRegister1 },
    };

    // For a continuous parameter plus 0.5, coerce emits nothing. Here 0.5 moves to the register,
    // the parameter is replaced by its double, and 0.5 is pushed back. A parameter on the right
    // needs none of this, as it is on top and coerce converts it directly.
    for (const auto& operand : parameterOperands)
    {
        if (left->type != operand.parameter)
            continue;

        if (right->type != operand.value)
            reportSemanticError ("Double expression expected", place);

        compiler.emit (operand.setAside);
        compiler.emit (operand.convert);
        compiler.emit (operand.restore);
        // Without this, d would keep the parameter type, for which the switch below has no
        // instruction.
        d = compiler.makeTemporary (operand.value);
        break;
    }

    // emitComparison chooses the instruction from the common operand type and returns false when
    // there is none. The result is Boolean whatever was compared.
    if (k >= 10)
    {
        if (! compiler.emitComparison (*d, k))
            reportSemanticError ("Comparison operator cannot be used with these types", place);

        return compiler.makeTemporary (ST_Boolean);
    }

    const auto t = d->type;
    const bool isInt = t == ST_Integer, isDouble = t == ST_Double, isBool = t == ST_Boolean;
    // Stop marks "no instruction found". A pair the switch does not cover, such as modulo on
    // doubles or minus on strings, leaves it unchanged and is reported below.
    KVOpcode opcode = KVOpcode::Stop;

    switch (k)
    {
        case 0:
            if (t == ST_String || t == ST_OSCAddress)   opcode = KVOpcode::StringConcat;
            else if (isInt)                              opcode = KVOpcode::IntPlus;
            else if (isDouble)                           opcode = KVOpcode::DoublePlus;
            break;
        case 1:  if (isInt) opcode = KVOpcode::IntMinus;     else if (isDouble) opcode = KVOpcode::DoubleMinus; break;
        case 2:  if (isInt) opcode = KVOpcode::IntMultiply;  else if (isDouble) opcode = KVOpcode::DoubleMultiply; break;
        case 3:  if (isInt) opcode = KVOpcode::IntDivide;    else if (isDouble) opcode = KVOpcode::DoubleDivide; break;
        case 4:  if (isInt) opcode = KVOpcode::IntModulo; break;
        // Booleans get the logical instruction and integers the bitwise one. Both operands are
        // already on the stack, so the right one is evaluated whatever the left one gives.
        case 5:  if (isBool) opcode = KVOpcode::BooleanAnd;  else if (isInt) opcode = KVOpcode::BitAnd; break;
        case 6:  if (isBool) opcode = KVOpcode::BooleanOr;   else if (isInt) opcode = KVOpcode::BitOr; break;
        case 7:  if (isBool) opcode = KVOpcode::BooleanXor;  else if (isInt) opcode = KVOpcode::BitXor; break;
        case 8:  if (isInt) opcode = KVOpcode::IntLeftShift; break;
        case 9:  if (isInt) opcode = KVOpcode::IntRightShift; break;
        default: break;
    }

    // The exception is thrown and caught on the spot, only to supply the message text. The check
    // must come before the emit below, or a Stop instruction would end up in the code.
    try
    {
        if (opcode == KVOpcode::Stop)
            throw TypesNotCompatibleException();
    }
    catch (const TypesNotCompatibleException& e)
    {
        reportSemanticError (e.what(), place);
    }

    compiler.emit (opcode);
    // For operands of equal type this can be the left operand's own symbol, as coerce returned it,
    // so a caller should not treat the result as a fresh temporary it may change.
    return d;
}
