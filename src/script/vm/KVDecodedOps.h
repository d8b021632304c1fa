#pragma once

#include <cstdint>

/*
    The operations of the engine's pre-decoded code. At load the engine turns every code
    word of the image into one entry (RuntimeEngine::DecodedWord): the operation that
    runs when execution reaches that word, its operands already read and its jump target
    already checked. The interpreter loop dispatches on these, one handler per entry of
    this list, in this order.

    Opcodes that run often have operations of their own; the others run as `Rare`, which
    executes the opcode from the image as it stands. The fused steps at the end run a
    sequence the code generator emits often in one dispatch; each starts at the first
    instruction of its sequence and reads the operands of the later ones from their own
    entries, which still run alone when a jump lands on them.

    KV_DECODED_OP_LIST (X) calls X (name) or X (name, expression) once per single
    operation, then X once per row of KV_FUSED_STEP_LIST and KV_FUSED_OPERATION_STEP_LIST
    (see there), in order. X takes its arguments as (...) and hands them on to a macro of
    its own, so that the rows made by the operation lists are split into their columns.
*/
#define KV_DECODED_OP_LIST(X) \
    KV_SINGLE_OP_LIST (X) \
    KV_FUSED_STEP_LIST (X) \
    KV_FUSED_OPERATION_STEP_LIST (X)

/** The operations of one instruction each. */
#define KV_SINGLE_OP_LIST(X) \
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
    KV_DOUBLE_ARITHMETIC_OP_LIST (X, KV_DECODED_OP_NAME) \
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
    X (RecallStringArrayValue)

/*
    The fused steps: X (name, step, alone) for each, where step is the member of
    KVFusedSteps that runs it and alone the operation that runs its first instruction by
    itself, which the loop goes on to whenever the step's checks would fail (so that an
    error is reported by the instruction that meets it). The sequence each one runs is
    described at its step.
*/
#define KV_FUSED_STEP_LIST(X) \
    X (CallInternalEnter,                   callInternalEnter,                          CallInternal) \
    X (CallArraySize,                       callArraySize,                              CallExternal) \
    X (LeaveReturn,                         leaveReturn,                                Leave) \
    X (LeaveStop,                           leaveStop,                                  Leave) \
    X (StringConcatConstant,                stringConcatConstant,                       PushStringConstant) \
    X (StringConcatInt,                     stringConcatInt,                            IntToString) \
    X (StringConcatArrayElement,            stringConcatArrayElement,                   RecallStringArrayValue) \
    X (LocalAddressAndRoom,                 addressAndRoom<KVFusedSteps::local>,        PushLocalVariableAddress) \
    X (GlobalAddressAndRoom,                addressAndRoom<KVFusedSteps::global>,       PushGlobalVariableAddress) \
    X (LoadLocalInt,                        loadInt<KVFusedSteps::local>,               PushLocalVariableAddress) \
    X (LoadGlobalInt,                       loadInt<KVFusedSteps::global>,              PushGlobalVariableAddress) \
    X (LoadLocalReference,                  loadReference<KVFusedSteps::local>,         PushLocalVariableAddress) \
    X (LoadGlobalReference,                 loadReference<KVFusedSteps::global>,        PushGlobalVariableAddress) \
    X (LoadLocalDouble,                     loadLocalDouble,                            PushLocalVariableAddress) \
    X (LoadLocalMidiMessage,                loadLocalMidiMessage,                       PushLocalVariableAddress) \
    X (ReadLocalMidiMessage,                readLocalMidiMessage,                       LoadLocalMidiMessage) \
    X (StoreReadLocalMidiMessage,           storeReadLocalMidiMessage,                  PushLocalVariableAddress) \
    X (IncrementLocalInt,                   incrementInt<KVFusedSteps::local>,          PushLocalVariableAddress) \
    X (IncrementGlobalInt,                  incrementInt<KVFusedSteps::global>,         PushGlobalVariableAddress) \
    X (IncrementLocalIntAndComparisons,     incrementLocalIntAndComparisons,            IncrementLocalInt) \
    X (CopyLocalInt,                        copyLocalInt,                               PushLocalVariableAddress) \
    X (CopyLocalDouble,                     copyLocalDouble,                            PushLocalVariableAddress) \
    X (CopyLocalIntPair,                    copyLocalIntPair,                           CopyLocalInt) \
    X (CopyLocalDoublePair,                 copyLocalDoublePair,                        CopyLocalDouble) \
    X (AddressAndLoadLocalInt,              addressAndLoadLocalInt,                     PushLocalVariableAddress) \
    X (AddressAndLoadLocalDouble,           addressAndLoadLocalDouble,                  PushLocalVariableAddress) \
    X (AddressAndPushDouble,                addressAndPushDouble,                       PushLocalVariableAddress) \
    X (DoubleSumOfProductsStore,            doubleSumOfProductsStore,                   PushLocalVariableAddress) \
    X (LocalConstComparisonsAndJumpFalse,   localConstComparisonsAndJumpFalse,          PushLocalVariableAddress) \
    X (RecallIntArrayLocalIndex,            recallIntArrayLocalIndex,                   PushLocalVariableAddress) \
    X (RecallIntArrayLocalLocal,            recallIntArrayAt<KVFusedSteps::local>,      PushLocalVariableAddress) \
    X (RecallIntArrayGlobalLocal,           recallIntArrayAt<KVFusedSteps::global>,     PushGlobalVariableAddress) \
    X (RecallIntArrayLocalLocalPlusConst,   recallIntArrayLocalLocalPlusConst,          PushLocalVariableAddress) \
    X (RecallDoubleArrayLocalLocal,         recallDoubleArrayAt<KVFusedSteps::local>,   PushLocalVariableAddress) \
    X (RecallDoubleArrayGlobalLocal,        recallDoubleArrayAt<KVFusedSteps::global>,  PushGlobalVariableAddress) \
    X (StoreElementToLocal,                 storeElementToLocal,                        PushLocalVariableAddress) \
    X (StoreLocalToElement,                 storeLocalToElement<false>,                 PushLocalVariableAddress) \
    X (StoreLocalToElementPlusConst,        storeLocalToElement<true>,                  PushLocalVariableAddress) \
    X (CopyElementLocalLocal,               copyElement<false>,                         PushLocalVariableAddress) \
    X (CopyElementLocalLocalPlusConst,      copyElement<true>,                          PushLocalVariableAddress) \
    X (UpdateDoubleElementConst,            updateDoubleElementConst,                   PushLocalVariableAddress)

/*
    The fused steps of an operation: X (name, step, alone, expression), where the step
    is a member template of KVFusedSteps that the interpreter hands the operation to as
    a function of left and right computing expression. Most rows are made by an
    operation list and one of the KV_STEP_ forms below, which name a family's step and
    alone from the operation.
*/
#define KV_FUSED_OPERATION_STEP_LIST(X) \
    KV_INT_BINARY_OP_LIST (X, KV_STEP_CONST) \
    KV_INT_COMPARE_OP_LIST (X, KV_STEP_CONST_JUMP) \
    KV_INT_BINARY_OP_LIST (X, KV_STEP_LOCAL) \
    KV_INT_COMPARE_OP_LIST (X, KV_STEP_BRANCH) \
    X (BooleanAndJumpFalse, intBranch, BooleanAnd, (isTrue (left) && isTrue (right)) ? 1 : 0) \
    X (BooleanOrJumpFalse,  intBranch, BooleanOr,  (isTrue (left) || isTrue (right)) ? 1 : 0) \
    KV_INT_COMPARE_OP_LIST (X, KV_STEP_LOCAL_JUMP) \
    KV_INT_COMPARE_OP_LIST (X, KV_STEP_GLOBAL_JUMP) \
    KV_INT_BINARY_OP_LIST (X, KV_STEP_CONST_STORE) \
    KV_INT_BINARY_OP_LIST (X, KV_STEP_LOCALS) \
    KV_INT_BINARY_OP_LIST (X, KV_STEP_STORE) \
    KV_INT_COMPARE_OP_LIST (X, KV_STEP_STEP) \
    KV_INT_BINARY_OP_LIST (X, KV_STEP_LOCAL_CONST) \
    KV_INT_BINARY_OP_LIST (X, KV_STEP_GLOBAL_CONST) \
    KV_INT_BINARY_OP_LIST (X, KV_STEP_ELEMENT) \
    KV_INT_BINARY_OP_LIST (X, KV_STEP_LOCALS_MODULO) \
    KV_INT_COMPARE_OP_LIST (X, KV_STEP_ELEMENTS_JUMP) \
    KV_INT_COMPARE_OP_LIST (X, KV_STEP_LOCAL_BOUND_JUMP) \
    KV_INT_COMPARE_OP_LIST (X, KV_STEP_BOUND_STEP) \
    KV_INT_BINARY_OP_LIST (X, KV_STEP_ELEMENT_STEP) \
    KV_INT_BINARY_OP_LIST (X, KV_STEP_CONST_LOCAL) \
    KV_INT_BINARY_OP_LIST (X, KV_STEP_CONST_GLOBAL) \
    KV_INT_BINARY_OP_LIST (X, KV_STEP_LOCAL_STORE) \
    KV_INT_ARITHMETIC_OP_LIST (X, KV_STEP_AFTER_CONST_STORE) \
    KV_DOUBLE_ARITHMETIC_OP_LIST (X, KV_STEP_DOUBLE_LOCAL) \
    KV_DOUBLE_ARITHMETIC_OP_LIST (X, KV_STEP_DOUBLE_LOCALS) \
    X (DoubleMultiplyLocalsPlus,  doubleProductLocals, PushLocalVariableAddress, left + right) \
    X (DoubleMultiplyLocalsMinus, doubleProductLocals, PushLocalVariableAddress, left - right) \
    KV_DOUBLE_ARITHMETIC_OP_LIST (X, KV_STEP_DOUBLE_CONST) \
    KV_DOUBLE_ARITHMETIC_OP_LIST (X, KV_STEP_DOUBLE_CONST_STORE) \
    KV_DOUBLE_ARITHMETIC_OP_LIST (X, KV_STEP_DOUBLE_STORE) \
    KV_DOUBLE_ARITHMETIC_OP_LIST (X, KV_STEP_INT_TO_DOUBLE) \
    KV_DOUBLE_ARITHMETIC_OP_LIST (X, KV_STEP_DOUBLE_ELEMENT) \
    KV_STRING_COMPARE_OP_LIST (X, KV_STEP_STRING_COMPARE) \
    KV_STRING_COMPARE_OP_LIST (X, KV_STEP_STRING_ELEMENT_COMPARE) \
    KV_STRING_COMPARE_OP_LIST (X, KV_STEP_STRING_ELEMENT_VARIABLE_COMPARE) \
    KV_STRING_COMPARE_OP_LIST (X, KV_STEP_STRING_ELEMENT_JUMP) \
    KV_STRING_COMPARE_OP_LIST (X, KV_STEP_STRING_GLOBAL_ELEMENT_JUMP) \
    KV_STRING_COMPARE_OP_LIST (X, KV_STEP_STRING_TO_ELEMENT_JUMP) \
    KV_STRING_COMPARE_OP_LIST (X, KV_STEP_STRING_GLOBAL_TO_ELEMENT_JUMP)

// The families of KV_FUSED_OPERATION_STEP_LIST: the name, the step and alone of an
// operation's fused step (see the names below for the sequences).
#define KV_STEP_CONST(op)               KV_DECODED_OP_CONST_NAME (op), intConst, PushInt
#define KV_STEP_CONST_JUMP(op)          KV_DECODED_OP_JUMP_NAME (op), intConstJump, PushInt
#define KV_STEP_LOCAL(op)               KV_DECODED_OP_LOCAL_NAME (op), intLocal, PushLocalVariableAddress
#define KV_STEP_BRANCH(op)              KV_DECODED_OP_BRANCH_NAME (op), intBranch, op
#define KV_STEP_LOCAL_JUMP(op)          KV_DECODED_OP_LOCAL_JUMP_NAME (op), intLocalConstJump<KVFusedSteps::local>, PushLocalVariableAddress
#define KV_STEP_GLOBAL_JUMP(op)         KV_DECODED_OP_GLOBAL_JUMP_NAME (op), intLocalConstJump<KVFusedSteps::global>, PushGlobalVariableAddress
#define KV_STEP_CONST_STORE(op)         KV_DECODED_OP_CONST_STORE_NAME (op), intConstStore, PushInt
#define KV_STEP_LOCALS(op)              KV_DECODED_OP_LOCALS_NAME (op), intAddressLocals, PushLocalVariableAddress
#define KV_STEP_STORE(op)               KV_DECODED_OP_STORE_NAME (op), intStore, op
#define KV_STEP_STEP(op)                KV_DECODED_OP_STEP_NAME (op), intLocalStep, PushLocalVariableAddress
#define KV_STEP_LOCAL_CONST(op)         KV_DECODED_OP_LOCAL_CONST_NAME (op), intLocalConst<KVFusedSteps::local>, PushLocalVariableAddress
#define KV_STEP_GLOBAL_CONST(op)        KV_DECODED_OP_GLOBAL_CONST_NAME (op), intLocalConst<KVFusedSteps::global>, PushGlobalVariableAddress
#define KV_STEP_ELEMENT(op)             KV_DECODED_OP_ELEMENT_NAME (op), intAddressLocalElement, PushLocalVariableAddress
#define KV_STEP_LOCALS_MODULO(op)       KV_DECODED_OP_LOCALS_MODULO_NAME (op), intAddressLocalsModulo, PushLocalVariableAddress
#define KV_STEP_ELEMENTS_JUMP(op)       KV_DECODED_OP_ELEMENTS_JUMP_NAME (op), intElementsJump, PushLocalVariableAddress
#define KV_STEP_LOCAL_BOUND_JUMP(op)    KV_DECODED_OP_LOCAL_BOUND_JUMP_NAME (op), intLocalBoundJump, PushLocalVariableAddress
#define KV_STEP_BOUND_STEP(op)          KV_DECODED_OP_BOUND_STEP_NAME (op), intLocalBoundStep, PushLocalVariableAddress
#define KV_STEP_ELEMENT_STEP(op)        KV_DECODED_OP_ELEMENT_STEP_NAME (op), intAddressLocalElementStep, PushLocalVariableAddress
#define KV_STEP_CONST_LOCAL(op)         KV_DECODED_OP_CONST_LOCAL_NAME (op), intConstLocal<KVFusedSteps::local>, PushInt
#define KV_STEP_CONST_GLOBAL(op)        KV_DECODED_OP_CONST_GLOBAL_NAME (op), intConstLocal<KVFusedSteps::global>, PushInt
#define KV_STEP_LOCAL_STORE(op)         KV_DECODED_OP_LOCAL_STORE_NAME (op), intLocalStore, PushLocalVariableAddress
#define KV_STEP_AFTER_CONST_STORE(op)   KV_DECODED_OP_AFTER_CONST_STORE_NAME (op), intAfterConstStore, PushInt
#define KV_STEP_DOUBLE_LOCAL(op)        op##Local, doubleLocal, PushLocalVariableAddress
#define KV_STEP_DOUBLE_LOCALS(op)       op##Locals, doubleLocals, PushLocalVariableAddress
#define KV_STEP_DOUBLE_CONST(op)        op##Const, doubleConst, PushDouble
#define KV_STEP_DOUBLE_CONST_STORE(op)  op##ConstStore, doubleConstStore, PushDouble
#define KV_STEP_DOUBLE_STORE(op)        KV_DECODED_OP_STORE_NAME (op), doubleStore, op
#define KV_STEP_INT_TO_DOUBLE(op)       IntTo##op, intToDouble, IntToDouble
// x = y op a[i] for local doubles x and y and an element of a double array held by a
// local at a local index, fused with the Store64 that ends the statement.
#define KV_STEP_DOUBLE_ELEMENT(op)      op##AddressLocalElement, doubleAddressLocalElement, PushLocalVariableAddress
// A comparison of two strings (it runs as Rare for anything but two of the engine's own
// strings); an element of a string array compared with the string below it; and an
// element compared with a string variable loaded after it (a[i] == name).
#define KV_STEP_STRING_COMPARE(op)      op, compareStrings, Rare
#define KV_STEP_STRING_ELEMENT_COMPARE(op) op##Element, compareElement, RecallStringArrayValue
#define KV_STEP_STRING_ELEMENT_VARIABLE_COMPARE(op) op##ElementVariable, compareElementWithVariable, RecallStringArrayValue
// The whole test If a[j] op s Then (or If s op a[j] Then) for an array and a string held
// by locals or globals (which, in the entry's c) and a local index: the loads, the
// comparison and the JumpFalse. The first variable loaded is a local, or a global (the
// Global forms).
#define KV_DECODED_OP_ELEMENT_JUMP_NAME(op)             op##ElementJumpFalse
#define KV_DECODED_OP_GLOBAL_ELEMENT_JUMP_NAME(op)      op##GlobalElementJumpFalse
#define KV_DECODED_OP_TO_ELEMENT_JUMP_NAME(op)          op##ToElementJumpFalse
#define KV_DECODED_OP_GLOBAL_TO_ELEMENT_JUMP_NAME(op)   op##GlobalToElementJumpFalse
#define KV_STEP_STRING_ELEMENT_JUMP(op)             KV_DECODED_OP_ELEMENT_JUMP_NAME (op), compareElementAndJump<true>, PushLocalVariableAddress
#define KV_STEP_STRING_GLOBAL_ELEMENT_JUMP(op)      KV_DECODED_OP_GLOBAL_ELEMENT_JUMP_NAME (op), compareElementAndJump<true>, PushGlobalVariableAddress
#define KV_STEP_STRING_TO_ELEMENT_JUMP(op)          KV_DECODED_OP_TO_ELEMENT_JUMP_NAME (op), compareElementAndJump<false>, PushLocalVariableAddress
#define KV_STEP_STRING_GLOBAL_TO_ELEMENT_JUMP(op)   KV_DECODED_OP_GLOBAL_TO_ELEMENT_JUMP_NAME (op), compareElementAndJump<false>, PushGlobalVariableAddress

/** The string comparisons, as (X, NAME) calls X (NAME (op), expression): what holds for
    the three-way comparison of the texts (left) against 0 (right). */
#define KV_STRING_COMPARE_OP_LIST(X, NAME) \
    X (NAME (CompareLE_String),  left <= right ? 1 : 0) \
    X (NAME (CompareLT_String),  left <  right ? 1 : 0) \
    X (NAME (CompareEQ_String),  left == right ? 1 : 0) \
    X (NAME (CompareNEQ_String), left != right ? 1 : 0) \
    X (NAME (CompareGT_String),  left >  right ? 1 : 0) \
    X (NAME (CompareGE_String),  left >= right ? 1 : 0)

/** The double arithmetic, as (X, NAME) calls X (NAME (op), expression). */
#define KV_DOUBLE_ARITHMETIC_OP_LIST(X, NAME) \
    X (NAME (DoublePlus),     left + right) \
    X (NAME (DoubleMinus),    left - right) \
    X (NAME (DoubleMultiply), left * right) \
    X (NAME (DoubleDivide),   right == 0.0 ? DBL_MAX : left / right)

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
// The same three with a global for the local: x op k, its test with a JumpFalse, k op x.
#define KV_DECODED_OP_GLOBAL_JUMP_NAME(op)  op##GlobalConstJumpFalse
#define KV_DECODED_OP_GLOBAL_CONST_NAME(op) op##GlobalConst
#define KV_DECODED_OP_CONST_GLOBAL_NAME(op) op##ConstGlobal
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

// The first column of a row of KV_DECODED_OP_LIST: its name.
#define KV_DECODED_OP_FIRST(...)            KV_DECODED_OP_FIRST_ (__VA_ARGS__, )
#define KV_DECODED_OP_FIRST_(name, ...)     name

enum class KVDecodedOp : std::uint16_t
{
   #define KV_DECODED_OP_ENUM_ENTRY(...) KV_DECODED_OP_FIRST (__VA_ARGS__),
    KV_DECODED_OP_LIST (KV_DECODED_OP_ENUM_ENTRY)
   #undef KV_DECODED_OP_ENUM_ENTRY
};

namespace KVDecodedOps
{
    /** The name of an operation as the list gives it, or an empty text for a number that
        is none. Any thread. */
    constexpr const char* getName (KVDecodedOp op) noexcept
    {
        switch (op)
        {
           #define KV_DECODED_OP_NAME_CASE(...) KV_DECODED_OP_NAME_CASE_ (__VA_ARGS__, )
           #define KV_DECODED_OP_NAME_CASE_(name, ...) case KVDecodedOp::name: return #name;
            KV_DECODED_OP_LIST (KV_DECODED_OP_NAME_CASE)
           #undef KV_DECODED_OP_NAME_CASE
           #undef KV_DECODED_OP_NAME_CASE_
            default: return "";
        }
    }
}
