#pragma once

#include <cstdint>

/*
    The operations of the engine's pre-decoded code. At load the engine turns every code
    word of the image into one entry (RuntimeEngine::DecodedWord): the operation that
    runs when execution reaches that word, its operands already read and its jump target
    already checked. The interpreter loop dispatches on these, one handler per entry of
    this list, in this order.

    Opcodes that run often have operations of their own; the others run as `Rare`, which
    executes the opcode from the image as it stands. The fused operations at the end run
    a sequence the code generator emits often in one dispatch; each starts at the first
    instruction of its sequence and reads the operands of the later ones from their own
    entries, which still run alone when a jump lands on them.

    KV_DECODED_OP_LIST (X) calls X (name) or X (name, expression) once per operation, in
    order (the integer operations come with their expressions).
*/
#define KV_DECODED_OP_LIST(X) \
    X (Rare) \
    X (Unknown) \
    X (OutsideCode) \
    X (Nop) \
    X (Stop) \
    X (Enter) \
    X (Leave) \
    X (Return) \
    X (CallInternal) \
    X (CallExternal) \
    X (IncrementSP) \
    X (Jump) \
    X (JumpFalse) \
    X (PopJumpIfNotMinusOne) \
    X (PushInt) \
    X (PushDouble) \
    KV_INT_BINARY_OP_LIST (X, KV_DECODED_OP_NAME) \
    X (UnaryMinusInt) X (UnaryNotInt) X (UnaryNotBoolean) X (IntInRange) \
    X (DoublePlus) X (DoubleMinus) X (DoubleMultiply) X (DoubleDivide) \
    X (CompareLE_Double) X (CompareLT_Double) X (CompareEQ_Double) \
    X (CompareNEQ_Double) X (CompareGT_Double) X (CompareGE_Double) \
    X (UnaryMinusDouble) X (IntToDouble) X (RoundToInt) X (DoubleInRange) \
    X (PopToIntRegister1) X (PushFromIntRegister1) \
    X (PopToDoubleRegister1) X (PushFromDoubleRegister1) \
    X (PushGlobalVariableAddress) X (PushLocalVariableAddress) \
    X (DerefIntSizeValue) X (DerefDoubleValue) X (DerefString) X (DerefReference) \
    X (StoreIntValue) X (Store64) X (Store64Reversed) X (StoreObject) \
    X (RecallIntArrayValue) X (StoreIntArrayValue) \
    X (RecallBooleanArrayValue) X (StoreBooleanArrayValue) \
    X (RecallDoubleArrayValue) X (StoreDoubleArrayValue) \
    X (PushStringConstant) X (StringConcat) X (IntToString) X (DerefMidiMessageValue) X (StoreStringValue) \
    X (RecallStringArrayValue) X (StringConcatArrayElement) \
    X (LoadLocalInt) X (LoadGlobalInt) X (LoadLocalReference) \
    KV_INT_BINARY_OP_LIST (X, KV_DECODED_OP_CONST_NAME) \
    KV_INT_COMPARE_OP_LIST (X, KV_DECODED_OP_JUMP_NAME) \
    X (IncrementLocalInt) X (IncrementGlobalInt) \
    X (LeaveReturn) \
    KV_INT_BINARY_OP_LIST (X, KV_DECODED_OP_LOCAL_NAME) \
    KV_INT_COMPARE_OP_LIST (X, KV_DECODED_OP_BRANCH_NAME) \
    X (RecallIntArrayLocalIndex) \
    X (AddressAndLoadLocalInt) \
    KV_INT_COMPARE_OP_LIST (X, KV_DECODED_OP_LOCAL_JUMP_NAME) \
    KV_INT_BINARY_OP_LIST (X, KV_DECODED_OP_CONST_STORE_NAME) \
    X (LoadLocalDouble) \
    X (DoublePlusLocal) X (DoubleMinusLocal) X (DoubleMultiplyLocal) X (DoubleDivideLocal) \
    X (CopyLocalInt) X (CopyLocalDouble) \
    KV_INT_BINARY_OP_LIST (X, KV_DECODED_OP_LOCALS_NAME) \
    KV_INT_BINARY_OP_LIST (X, KV_DECODED_OP_STORE_NAME) \
    KV_INT_COMPARE_OP_LIST (X, KV_DECODED_OP_STEP_NAME) \
    X (LoadGlobalReference) \
    X (RecallIntArrayLocalLocal) X (RecallIntArrayGlobalLocal) X (RecallIntArrayLocalLocalPlusConst) \
    X (DoublePlusLocals) X (DoubleMinusLocals) X (DoubleMultiplyLocals) X (DoubleDivideLocals) \
    X (DoubleMultiplyLocalsPlus) X (DoubleMultiplyLocalsMinus) \
    X (DoublePlusConst) X (DoubleMinusConst) X (DoubleMultiplyConst) X (DoubleDivideConst) \
    X (DoublePlusConstStore) X (DoubleMinusConstStore) X (DoubleMultiplyConstStore) X (DoubleDivideConstStore) \
    X (DoubleSumOfProductsStore) \
    X (StringConcatConstant) X (StringConcatInt) \
    X (BooleanAndJumpFalse) X (BooleanOrJumpFalse) X (LoadLocalMidiMessage) \
    X (ReadLocalMidiMessage) X (StoreReadLocalMidiMessage) X (LeaveStop) \
    KV_INT_BINARY_OP_LIST (X, KV_DECODED_OP_LOCAL_CONST_NAME) \
    KV_INT_BINARY_OP_LIST (X, KV_DECODED_OP_ELEMENT_NAME) \
    X (CopyLocalIntPair) X (CopyLocalDoublePair) \
    KV_INT_BINARY_OP_LIST (X, KV_DECODED_OP_LOCALS_MODULO_NAME) \
    X (AddressAndLoadLocalDouble) X (AddressAndPushDouble) \
    X (IntToDoublePlus) X (IntToDoubleMinus) X (IntToDoubleMultiply) X (IntToDoubleDivide) \
    KV_INT_COMPARE_OP_LIST (X, KV_DECODED_OP_ELEMENTS_JUMP_NAME) \
    X (StoreElementToLocal) \
    KV_INT_COMPARE_OP_LIST (X, KV_DECODED_OP_LOCAL_BOUND_JUMP_NAME) \
    KV_INT_COMPARE_OP_LIST (X, KV_DECODED_OP_BOUND_STEP_NAME) \
    X (StoreLocalToElement) X (StoreLocalToElementPlusConst) \
    X (CopyElementLocalLocal) X (CopyElementLocalLocalPlusConst) \
    KV_INT_BINARY_OP_LIST (X, KV_DECODED_OP_ELEMENT_STEP_NAME) \
    KV_INT_BINARY_OP_LIST (X, KV_DECODED_OP_CONST_LOCAL_NAME) \
    X (CallInternalEnter) X (LocalAddressAndRoom) X (GlobalAddressAndRoom) \
    KV_INT_BINARY_OP_LIST (X, KV_DECODED_OP_LOCAL_STORE_NAME) \
    KV_INT_ARITHMETIC_OP_LIST (X, KV_DECODED_OP_AFTER_CONST_STORE_NAME) \
    X (CallArraySize) \
    X (LocalConstComparisonsAndJumpFalse)

/** The integer operations that pop two ints and push one, with what they push (from
    left and right), as (X, NAME) calls X (NAME (op), expression). */
#define KV_INT_BINARY_OP_LIST(X, NAME) \
    KV_INT_ARITHMETIC_OP_LIST (X, NAME) \
    X (NAME (IntLeftShift),   shiftLeft (left, right)) \
    X (NAME (IntRightShift),  shiftRight (left, right)) \
    X (NAME (BitAnd),         left & right) \
    X (NAME (BitOr),          left | right) \
    X (NAME (BitXor),         left ^ right) \
    X (NAME (BooleanAnd),     (isTrue (left) && isTrue (right)) ? 1 : 0) \
    X (NAME (BooleanOr),      (isTrue (left) || isTrue (right)) ? 1 : 0) \
    X (NAME (BooleanXor),     (isTrue (left) != isTrue (right)) ? 1 : 0) \
    KV_INT_COMPARE_OP_LIST (X, NAME) \
    X (NAME (CompareLE_Boolean),  isTrue (left) <= isTrue (right) ? 1 : 0) \
    X (NAME (CompareLT_Boolean),  isTrue (left) <  isTrue (right) ? 1 : 0) \
    X (NAME (CompareEQ_Boolean),  isTrue (left) == isTrue (right) ? 1 : 0) \
    X (NAME (CompareNEQ_Boolean), isTrue (left) != isTrue (right) ? 1 : 0) \
    X (NAME (CompareGT_Boolean),  isTrue (left) >  isTrue (right) ? 1 : 0) \
    X (NAME (CompareGE_Boolean),  isTrue (left) >= isTrue (right) ? 1 : 0)

/** The integer arithmetic, the first of KV_INT_BINARY_OP_LIST. */
#define KV_INT_ARITHMETIC_OP_LIST(X, NAME) \
    X (NAME (IntPlus),        wrapAdd (left, right)) \
    X (NAME (IntMinus),       wrapSub (left, right)) \
    X (NAME (IntMultiply),    wrapMul (left, right)) \
    X (NAME (IntDivide),      intDivide (left, right)) \
    X (NAME (IntModulo),      intModulo (left, right))

/** The integer comparisons, as KV_INT_BINARY_OP_LIST gives them. */
#define KV_INT_COMPARE_OP_LIST(X, NAME) \
    X (NAME (CompareLE_Integer),  left <= right ? 1 : 0) \
    X (NAME (CompareLT_Integer),  left <  right ? 1 : 0) \
    X (NAME (CompareEQ_Integer),  left == right ? 1 : 0) \
    X (NAME (CompareNEQ_Integer), left != right ? 1 : 0) \
    X (NAME (CompareGT_Integer),  left >  right ? 1 : 0) \
    X (NAME (CompareGE_Integer),  left >= right ? 1 : 0)

// The names of an operation: itself; fused with a PushInt before it (its right operand
// a constant); fused with a PushInt before it and a JumpFalse after it; fused with the
// load of a local variable before it (its right operand that variable); fused with a
// JumpFalse after it; fused with the load of a local variable and a PushInt before it
// and a JumpFalse after it (the loop test on a local); fused with a PushInt before it
// and a StoreIntValue after it.
#define KV_DECODED_OP_NAME(op)          op
#define KV_DECODED_OP_CONST_NAME(op)    op##Const
#define KV_DECODED_OP_JUMP_NAME(op)     op##ConstJumpFalse
#define KV_DECODED_OP_LOCAL_NAME(op)    op##Local
#define KV_DECODED_OP_BRANCH_NAME(op)   op##JumpFalse
#define KV_DECODED_OP_LOCAL_JUMP_NAME(op) op##LocalConstJumpFalse
#define KV_DECODED_OP_CONST_STORE_NAME(op) op##ConstStore
// Fused with the address of the variable a statement stores to and the loads of two
// locals before it (x = y op z ...).
#define KV_DECODED_OP_LOCALS_NAME(op)   op##AddressLocals
// Fused with the StoreIntValue after it: the end of a statement x = ... op ....
#define KV_DECODED_OP_STORE_NAME(op)    op##Store
// A loop step on a local (IncrementLocalInt) whose next entry is the loop test on that
// local with this comparison (op##LocalConstJumpFalse): the step runs the test at once.
#define KV_DECODED_OP_STEP_NAME(op)     op##LocalStep
// Fused with the load of a local and a PushInt before it: x op k for a local x.
#define KV_DECODED_OP_LOCAL_CONST_NAME(op) op##LocalConst
// Fused with the address of the variable a statement stores to and the load of a local
// before it, the element of an int array at a local index after it, and the
// StoreIntValue that ends the statement: x = y op a[i].
#define KV_DECODED_OP_ELEMENT_NAME(op)  op##AddressLocalElement
// Fused as op##AddressLocals, then with a PushInt, an IntModulo and the StoreIntValue that
// ends the statement: x = (y op z) % k.
#define KV_DECODED_OP_LOCALS_MODULO_NAME(op) op##AddressLocalsModulo
// A comparison of an int array element at a local index with one at a local index plus a
// constant (both arrays held by locals), fused with the JumpFalse after it: If a[j] < a[j + 1].
#define KV_DECODED_OP_ELEMENTS_JUMP_NAME(op) op##ElementsJumpFalse
// Fused with a PushInt and the load of a local before it: k op x for a local x.
#define KV_DECODED_OP_CONST_LOCAL_NAME(op) op##ConstLocal
// The same as op##AddressLocalElement, and the loop step and test i < n on the element's
// index that its statement goes on to: s = s + a[i] as a loop's last statement.
#define KV_DECODED_OP_ELEMENT_STEP_NAME(op) op##AddressLocalElementStep
// Fused with the load of a local before it and the StoreIntValue after it: the end of a
// statement x = ... op y for a local y.
#define KV_DECODED_OP_LOCAL_STORE_NAME(op) op##LocalStore
// Fused with a PushInt, an IntPlus, IntMinus or IntMultiply and a PushInt before it and the
// StoreIntValue after it: the end of a statement x = (... + k) op k2, (... - k) op k2 or
// (... * k) op k2.
#define KV_DECODED_OP_AFTER_CONST_STORE_NAME(op) op##AfterConstStore
// A comparison of a local with a bound k + y or k - y (k a constant, y a local), fused
// with the loads before it and the JumpFalse after it: the loop test j < 255 - i.
#define KV_DECODED_OP_LOCAL_BOUND_JUMP_NAME(op) op##LocalBoundJumpFalse
// A loop step on a local (IncrementLocalInt) whose next entry is such a test on that local
// (op##LocalBoundJumpFalse): the step goes straight on to the test.
#define KV_DECODED_OP_BOUND_STEP_NAME(op) op##LocalBoundStep

enum class KVDecodedOp : std::uint16_t
{
   #define KV_DECODED_OP_ENUM_ENTRY(name, ...) name,
    KV_DECODED_OP_LIST (KV_DECODED_OP_ENUM_ENTRY)
   #undef KV_DECODED_OP_ENUM_ENTRY
};
