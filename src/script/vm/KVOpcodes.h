#pragma once

#include <cstdint>

/*
    The KVScript instruction set: one list from which the opcode numbers, the
    mnemonics, the instruction lengths and the interpreter's dispatch are all
    generated, so that the code generator and the interpreter can never disagree.

    An instruction is its opcode word followed by its operand words; every word is
    a signed 32-bit little-endian integer. The length column is the instruction's
    length in bytes, opcode word included. CreateTimeline and
    CreateScriptletPluginParameter carry a variable number of further operand words
    after the ones the length counts.

    Opcode numbers are 0 and 100 to 256; 1 to 99 are unused.

    KV_OPCODE_LIST (X) calls X (number, mnemonic, length) once per opcode, in
    number order.
*/
#define KV_OPCODE_LIST(X) \
    X (0,   Stop, 4) \
    X (100, NOP, 4) \
    X (101, Call, 8) \
    X (102, Enter, 8) \
    X (103, Leave, 8) \
    X (104, Return, 8) \
    X (105, PushInt, 8) \
    X (106, PopInt, 4) \
    X (107, PushDouble, 12) \
    X (108, PopDouble, 4) \
    X (109, PushStringConstant, 8) \
    X (110, IntLeftShift, 4) \
    X (111, IntRightShift, 4) \
    X (112, IntPlus, 4) \
    X (113, DoublePlus, 4) \
    X (114, IntMinus, 4) \
    X (115, DoubleMinus, 4) \
    X (116, IntMultiply, 4) \
    X (117, DoubleMultiply, 4) \
    X (118, IntDivide, 4) \
    X (119, DoubleDivide, 4) \
    X (120, IntModulo, 4) \
    X (121, PopToDoubleRegister1, 4) \
    X (122, PushFromDoubleRegister1, 4) \
    X (123, PopToIntRegister1, 4) \
    X (124, PushFromIntRegister1, 4) \
    X (125, PopToStringRegister1, 4) \
    X (126, PushFromStringRegister1, 4) \
    X (127, StringConcat, 4) \
    X (128, RoundToInt, 4) \
    X (129, BooleanAnd, 4) \
    X (130, BooleanOr, 4) \
    X (131, BooleanXor, 4) \
    X (132, BitAnd, 4) \
    X (133, BitOr, 4) \
    X (134, BitXor, 4) \
    X (135, CompareLE_Integer, 4) \
    X (136, CompareLT_Integer, 4) \
    X (137, CompareEQ_Integer, 4) \
    X (138, CompareNEQ_Integer, 4) \
    X (139, CompareGT_Integer, 4) \
    X (140, CompareGE_Integer, 4) \
    X (141, CompareLE_Double, 4) \
    X (142, CompareLT_Double, 4) \
    X (143, CompareEQ_Double, 4) \
    X (144, CompareNEQ_Double, 4) \
    X (145, CompareGT_Double, 4) \
    X (146, CompareGE_Double, 4) \
    X (147, CompareLE_String, 4) \
    X (148, CompareLT_String, 4) \
    X (149, CompareEQ_String, 4) \
    X (150, CompareNEQ_String, 4) \
    X (151, CompareGT_String, 4) \
    X (152, CompareGE_String, 4) \
    X (153, CompareEQ_Object, 4) \
    X (154, CompareNEQ_Object, 4) \
    X (155, CompareEQ_Pointer, 4) \
    X (156, CompareNEQ_Pointer, 4) \
    X (157, CompareLE_Boolean, 4) \
    X (158, CompareLT_Boolean, 4) \
    X (159, CompareEQ_Boolean, 4) \
    X (160, CompareNEQ_Boolean, 4) \
    X (161, CompareGT_Boolean, 4) \
    X (162, CompareGE_Boolean, 4) \
    X (163, CompareLE_Array, 8) \
    X (164, CompareLT_Array, 8) \
    X (165, CompareEQ_Array, 8) \
    X (166, CompareNEQ_Array, 8) \
    X (167, CompareGT_Array, 8) \
    X (168, CompareGE_Array, 8) \
    X (169, IntToDouble, 4) \
    X (170, PushGlobalVariableAddress, 8) \
    X (171, PushLocalVariableAddress, 8) \
    X (172, IncrementSP, 8) \
    X (173, DerefMachineAddress, 4) \
    X (174, DerefIntSizeValue, 4) \
    X (175, DerefDoubleValue, 4) \
    X (176, DerefStringValue, 4) \
    X (177, DerefSysexMessageValue, 4) \
    X (178, DerefMidiMessageValue, 4) \
    X (179, IntegerSubrangePluginParameterToInteger, 4) \
    X (180, IntegerSubrangePluginParameterToDouble, 4) \
    X (181, ContinuousPluginParameterToDouble, 4) \
    X (182, DiscretePluginParameterToString, 4) \
    X (183, AllocateString, 12) \
    X (184, ConstructMidiMessage, 16) \
    X (185, DeconstructMidiMessage, 16) \
    X (186, AllocateSysexMessage, 12) \
    X (187, SendOSCMessages, 4) \
    X (188, CreateTimeline, 4) \
    X (189, AllocateDynamicArray, 24) \
    X (190, AllocateAndPushIntegerArray, 8) \
    X (191, AllocateAndPushDoubleArray, 8) \
    X (192, AllocateAndPushWidgetArray, 8) \
    X (193, AllocateAndPushFunctionGeneratorArray, 8) \
    X (194, AllocateAndPushPluginBlockArray, 8) \
    X (195, AllocateAndPushStringArray, 8) \
    X (196, AllocateAndPushBooleanArray, 8) \
    X (197, StoreIntValue, 4) \
    X (198, StoreStringValue, 4) \
    X (199, StoreDoubleValue, 4) \
    X (200, StoreMidiMessageValue, 4) \
    X (201, StoreSysexMessageValue, 4) \
    X (202, StoreIntValueToPluginParameter, 4) \
    X (203, StoreDoubleValueToPluginParameter, 4) \
    X (204, StoreStringValueToPluginParameter, 4) \
    X (205, StoreObject, 4) \
    X (206, StoreObjectReversed, 4) \
    X (207, RecallObject, 4) \
    X (208, StoreIntArrayValue, 4) \
    X (209, RecallIntArrayValue, 4) \
    X (210, StoreBooleanArrayValue, 4) \
    X (211, RecallBooleanArrayValue, 4) \
    X (212, StoreDoubleArrayValue, 4) \
    X (213, RecallDoubleArrayValue, 4) \
    X (214, StoreObjectArrayValue, 4) \
    X (215, RecallObjectArrayValue, 4) \
    X (216, StoreStringArrayValue, 4) \
    X (217, RecallStringArrayValue, 4) \
    X (218, StoreMidiMessageArrayValue, 4) \
    X (219, RecallMidiMessageArrayValue, 4) \
    X (220, ConvertSysexConstantToSysexObject, 8) \
    X (221, ConvertPushedStringToSysexObject, 4) \
    X (222, AssignArray, 4) \
    X (223, AssignStringArray, 4) \
    X (224, AppendToArray, 8) \
    X (225, UpdateArrayParameterFromInteger, 4) \
    X (226, UpdateArrayParameterFromContinuous, 4) \
    X (227, UpdateArrayParameterFromDiscrete, 4) \
    X (228, CallExternalFunction, 8) \
    X (229, CallInternalFunction, 8) \
    X (230, IntToString, 4) \
    X (231, DoubleToString, 4) \
    X (232, BooleanToString, 4) \
    X (233, MidiMessageToString, 4) \
    X (234, DynamicObjectToString, 4) \
    X (235, ClearDynamicArray, 4) \
    X (236, IntInRange, 4) \
    X (237, DoubleInRange, 4) \
    X (238, UnaryMinusInt, 4) \
    X (239, UnaryMinusDouble, 4) \
    X (240, UnaryNotBoolean, 4) \
    X (241, UnaryNotInt, 4) \
    X (242, JumpFalse, 8) \
    X (243, Jump, 8) \
    X (244, PopJumpIfNotMinusOne, 4) \
    X (245, AssociatePluginAddress, 20) \
    X (246, AllocateMidiInDevice, 16) \
    X (247, AssociateScriptletAddress, 12) \
    X (248, AssociateWidgetAddress, 24) \
    X (249, CreateAndAssociateGeneratorAddress, 20) \
    X (250, CreateScriptletPluginParameter, 32) \
    X (251, AssignCallbackIndexToParameter, 4) \
    X (252, CreateAndAssociateDynamicObjectAddress, 16) \
    X (253, DestroyDynamicObject, 12) \
    X (254, InitIntegerArray, 16) \
    X (255, RangeCheck, 8) \
    X (256, PushByteFromMidi, 8)

/** The opcodes that the interpreter accepts but does nothing for: executing one
    consumes only its opcode word, so a following operand word is decoded as the
    next opcode. The code generator emits none of them. */
#define KV_OPCODE_WITHOUT_BEHAVIOUR_LIST(X) \
    X (NOP) X (Call) X (PopInt) X (PopDouble) X (InitIntegerArray) X (RangeCheck)

/** Opcode numbers, named by their mnemonics. */
enum class KVOpcode : std::int32_t
{
   #define KV_OPCODE_ENUM_ENTRY(number, name, length) name = number,
    KV_OPCODE_LIST (KV_OPCODE_ENUM_ENTRY)
   #undef KV_OPCODE_ENUM_ENTRY
};

namespace KVOpcodes
{
    /** One more than the highest opcode number: the size of tables indexed by opcode. */
    constexpr int tableSize = 257;

    /** The number of opcodes in the instruction set. */
    constexpr int numOpcodes = 0
       #define KV_OPCODE_COUNT(number, name, length) + 1
        KV_OPCODE_LIST (KV_OPCODE_COUNT)
       #undef KV_OPCODE_COUNT
        ;

    static_assert (numOpcodes == 158, "the instruction set has 158 opcodes");

    /** The instruction length in bytes (opcode word included), 0 for a number that is
        not an opcode. Any thread. */
    constexpr int getLength (int opcode) noexcept
    {
        switch (opcode)
        {
           #define KV_OPCODE_LENGTH_CASE(number, name, length) case number: return length;
            KV_OPCODE_LIST (KV_OPCODE_LENGTH_CASE)
           #undef KV_OPCODE_LENGTH_CASE
            default: return 0;
        }
    }

    /** True for 0 and 100 to 256. */
    constexpr bool isValid (int opcode) noexcept   { return getLength (opcode) > 0; }

    /** The mnemonic, or an empty text for a number that is not an opcode. Any thread. */
    constexpr const char* getName (int opcode) noexcept
    {
        switch (opcode)
        {
           #define KV_OPCODE_NAME_CASE(number, name, length) case number: return #name;
            KV_OPCODE_LIST (KV_OPCODE_NAME_CASE)
           #undef KV_OPCODE_NAME_CASE
            default: return "";
        }
    }

    /** True for the six opcodes that are accepted and do nothing. */
    constexpr bool hasNoBehaviour (int opcode) noexcept
    {
       #define KV_OPCODE_NO_BEHAVIOUR_TEST(name) || opcode == (int) KVOpcode::name
        return false KV_OPCODE_WITHOUT_BEHAVIOUR_LIST (KV_OPCODE_NO_BEHAVIOUR_TEST);
       #undef KV_OPCODE_NO_BEHAVIOUR_TEST
    }
}
