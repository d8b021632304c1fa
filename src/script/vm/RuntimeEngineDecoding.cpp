// The engine's translation of a loaded program's code into the form the interpreter
// loop runs (see KVDecodedOps.h): one entry per code word, made once at load.
#include "script/vm/RuntimeEngine.h"
#include "script/vm/KVDecodedOps.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <tuple>
#include <vector>

namespace
{
    /** The operation of an opcode that has one of its own, or Rare. */
    KVDecodedOp operationFor (std::int32_t opcode) noexcept
    {
        switch (opcode)
        {
            case (int) KVOpcode::Stop:                      return KVDecodedOp::Stop;
            case (int) KVOpcode::Enter:                     return KVDecodedOp::Enter;
            case (int) KVOpcode::Leave:                     return KVDecodedOp::Leave;
            case (int) KVOpcode::Return:                    return KVDecodedOp::Return;
            case (int) KVOpcode::CallInternalFunction:      return KVDecodedOp::CallInternal;
            case (int) KVOpcode::CallExternalFunction:      return KVDecodedOp::CallExternal;
            case (int) KVOpcode::IncrementSP:               return KVDecodedOp::IncrementSP;
            case (int) KVOpcode::Jump:                      return KVDecodedOp::Jump;
            case (int) KVOpcode::JumpFalse:                 return KVDecodedOp::JumpFalse;
            case (int) KVOpcode::PopJumpIfNotMinusOne:      return KVDecodedOp::PopJumpIfNotMinusOne;
            case (int) KVOpcode::PushInt:                   return KVDecodedOp::PushInt;
            case (int) KVOpcode::PushDouble:                return KVDecodedOp::PushDouble;
            case (int) KVOpcode::PushGlobalVariableAddress: return KVDecodedOp::PushGlobalVariableAddress;
            case (int) KVOpcode::PushLocalVariableAddress:  return KVDecodedOp::PushLocalVariableAddress;
            case (int) KVOpcode::DerefMachineAddress:
            case (int) KVOpcode::DerefIntSizeValue:         return KVDecodedOp::DerefIntSizeValue;
            case (int) KVOpcode::DerefDoubleValue:          return KVDecodedOp::DerefDoubleValue;
            case (int) KVOpcode::DerefStringValue:          return KVDecodedOp::DerefString;
            case (int) KVOpcode::DerefSysexMessageValue:
            case (int) KVOpcode::RecallObject:              return KVDecodedOp::DerefReference;
            case (int) KVOpcode::StoreIntValue:             return KVDecodedOp::StoreIntValue;
            case (int) KVOpcode::StoreDoubleValue:          return KVDecodedOp::Store64;
            case (int) KVOpcode::StoreObject:               return KVDecodedOp::StoreObject;
            case (int) KVOpcode::StoreObjectReversed:       return KVDecodedOp::Store64Reversed;

           #define KV_SAME_NAME(name, ...) case (int) KVOpcode::name: return KVDecodedOp::name;
            KV_INT_BINARY_OP_LIST (KV_SAME_NAME, KV_DECODED_OP_NAME)
            KV_SAME_NAME (UnaryMinusInt) KV_SAME_NAME (UnaryNotInt) KV_SAME_NAME (UnaryNotBoolean) KV_SAME_NAME (IntInRange)
            KV_SAME_NAME (DoublePlus) KV_SAME_NAME (DoubleMinus) KV_SAME_NAME (DoubleMultiply) KV_SAME_NAME (DoubleDivide)
            KV_SAME_NAME (CompareLE_Double) KV_SAME_NAME (CompareLT_Double) KV_SAME_NAME (CompareEQ_Double)
            KV_SAME_NAME (CompareNEQ_Double) KV_SAME_NAME (CompareGT_Double) KV_SAME_NAME (CompareGE_Double)
            KV_SAME_NAME (UnaryMinusDouble) KV_SAME_NAME (IntToDouble) KV_SAME_NAME (RoundToInt) KV_SAME_NAME (DoubleInRange)
            KV_SAME_NAME (PopToIntRegister1) KV_SAME_NAME (PushFromIntRegister1)
            KV_SAME_NAME (PopToDoubleRegister1) KV_SAME_NAME (PushFromDoubleRegister1)
            KV_SAME_NAME (RecallIntArrayValue) KV_SAME_NAME (StoreIntArrayValue)
            KV_SAME_NAME (RecallBooleanArrayValue) KV_SAME_NAME (StoreBooleanArrayValue)
            KV_SAME_NAME (RecallDoubleArrayValue) KV_SAME_NAME (StoreDoubleArrayValue)
            KV_SAME_NAME (PushStringConstant) KV_SAME_NAME (StringConcat) KV_SAME_NAME (IntToString)
            KV_SAME_NAME (DerefMidiMessageValue) KV_SAME_NAME (StoreStringValue) KV_SAME_NAME (RecallStringArrayValue)
            KV_STRING_COMPARE_OP_LIST (KV_SAME_NAME, KV_DECODED_OP_NAME)
           #undef KV_SAME_NAME

            default:                                        return KVDecodedOp::Rare;
        }
    }

    bool isJumpOrCall (KVDecodedOp op) noexcept
    {
        return op == KVDecodedOp::Jump || op == KVDecodedOp::JumpFalse || op == KVDecodedOp::CallInternal;
    }

   #define KV_DECODED_JOIN(a, b)   KV_DECODED_JOIN_ (a, b)
   #define KV_DECODED_JOIN_(a, b)  a##b

    // KV_FUSED_FORM (function, list, suffix) defines function (op): the operation of the
    // list named op + suffix, or Rare for an operation not in the list.
   #define KV_FUSED_FORM(function, list, suffix) \
    KVDecodedOp function (KVDecodedOp op) noexcept \
    { \
        switch (op) \
        { \
           list (KV_FUSED_FORM_CASE_##suffix, KV_DECODED_OP_NAME) \
            default: return KVDecodedOp::Rare; \
        } \
    }
   #define KV_FUSED_FORM_CASE_Const(name, ...)                 case KVDecodedOp::name: return KVDecodedOp::KV_DECODED_JOIN (name, Const);
   #define KV_FUSED_FORM_CASE_ConstJumpFalse(name, ...)        case KVDecodedOp::name: return KVDecodedOp::KV_DECODED_JOIN (name, ConstJumpFalse);
   #define KV_FUSED_FORM_CASE_Local(name, ...)                 case KVDecodedOp::name: return KVDecodedOp::KV_DECODED_JOIN (name, Local);
   #define KV_FUSED_FORM_CASE_ConstStore(name, ...)            case KVDecodedOp::name: return KVDecodedOp::KV_DECODED_JOIN (name, ConstStore);
   #define KV_FUSED_FORM_CASE_LocalStore(name, ...)            case KVDecodedOp::name: return KVDecodedOp::KV_DECODED_JOIN (name, LocalStore);
   #define KV_FUSED_FORM_CASE_LocalConstJumpFalse(name, ...)   case KVDecodedOp::name: return KVDecodedOp::KV_DECODED_JOIN (name, LocalConstJumpFalse);
   #define KV_FUSED_FORM_CASE_JumpFalse(name, ...)             case KVDecodedOp::name: return KVDecodedOp::KV_DECODED_JOIN (name, JumpFalse);
   #define KV_FUSED_FORM_CASE_AddressLocals(name, ...)         case KVDecodedOp::name: return KVDecodedOp::KV_DECODED_JOIN (name, AddressLocals);
   #define KV_FUSED_FORM_CASE_LocalConst(name, ...)            case KVDecodedOp::name: return KVDecodedOp::KV_DECODED_JOIN (name, LocalConst);
   #define KV_FUSED_FORM_CASE_Store(name, ...)                 case KVDecodedOp::name: return KVDecodedOp::KV_DECODED_JOIN (name, Store);
   #define KV_FUSED_FORM_CASE_ConstLocal(name, ...)            case KVDecodedOp::name: return KVDecodedOp::KV_DECODED_JOIN (name, ConstLocal);
   #define KV_FUSED_FORM_CASE_ElementsJumpFalse(name, ...)     case KVDecodedOp::name: return KVDecodedOp::KV_DECODED_JOIN (name, ElementsJumpFalse);
   #define KV_FUSED_FORM_CASE_AddressLocalsModulo(name, ...)   case KVDecodedOp::name: return KVDecodedOp::KV_DECODED_JOIN (name, AddressLocalsModulo);
   #define KV_FUSED_FORM_CASE_AddressLocalElement(name, ...)   case KVDecodedOp::name: return KVDecodedOp::KV_DECODED_JOIN (name, AddressLocalElement);
   #define KV_FUSED_FORM_CASE_LocalStep(name, ...)             case KVDecodedOp::KV_DECODED_JOIN (name, LocalConstJumpFalse): return KVDecodedOp::KV_DECODED_JOIN (name, LocalStep);
   #define KV_FUSED_FORM_CASE_LocalBoundJumpFalse(name, ...)   case KVDecodedOp::name: return KVDecodedOp::KV_DECODED_JOIN (name, LocalBoundJumpFalse);
   #define KV_FUSED_FORM_CASE_AddressLocalElementStep(name, ...) case KVDecodedOp::KV_DECODED_JOIN (name, AddressLocalElement): return KVDecodedOp::KV_DECODED_JOIN (name, AddressLocalElementStep);
   #define KV_FUSED_FORM_CASE_AfterConstStore(name, ...)       case KVDecodedOp::name: return KVDecodedOp::KV_DECODED_JOIN (name, AfterConstStore);
   #define KV_FUSED_FORM_CASE_Element(name, ...)               case KVDecodedOp::name: return KVDecodedOp::KV_DECODED_JOIN (name, Element);
   #define KV_FUSED_FORM_CASE_ElementVariable(name, ...)       case KVDecodedOp::name: return KVDecodedOp::KV_DECODED_JOIN (name, ElementVariable);
   #define KV_FUSED_FORM_CASE_ElementJumpFalse(name, ...)      case KVDecodedOp::name: return KVDecodedOp::KV_DECODED_JOIN (name, ElementJumpFalse);
   #define KV_FUSED_FORM_CASE_GlobalElementJumpFalse(name, ...) case KVDecodedOp::name: return KVDecodedOp::KV_DECODED_JOIN (name, GlobalElementJumpFalse);
   #define KV_FUSED_FORM_CASE_ToElementJumpFalse(name, ...)    case KVDecodedOp::name: return KVDecodedOp::KV_DECODED_JOIN (name, ToElementJumpFalse);
   #define KV_FUSED_FORM_CASE_GlobalToElementJumpFalse(name, ...) case KVDecodedOp::name: return KVDecodedOp::KV_DECODED_JOIN (name, GlobalToElementJumpFalse);
   #define KV_FUSED_FORM_CASE_GlobalConstJumpFalse(name, ...)  case KVDecodedOp::name: return KVDecodedOp::KV_DECODED_JOIN (name, GlobalConstJumpFalse);
   #define KV_FUSED_FORM_CASE_GlobalConst(name, ...)           case KVDecodedOp::name: return KVDecodedOp::KV_DECODED_JOIN (name, GlobalConst);
   #define KV_FUSED_FORM_CASE_ConstGlobal(name, ...)           case KVDecodedOp::name: return KVDecodedOp::KV_DECODED_JOIN (name, ConstGlobal);
   #define KV_FUSED_FORM_CASE_LocalBoundStep(name, ...)        case KVDecodedOp::KV_DECODED_JOIN (name, LocalBoundJumpFalse): return KVDecodedOp::KV_DECODED_JOIN (name, LocalBoundStep);

    /** An integer operation with a PushInt before it. */
    KV_FUSED_FORM (withConstantOperand, KV_INT_BINARY_OP_LIST, Const)

    /** An integer comparison with a PushInt before it and a JumpFalse after it. */
    KV_FUSED_FORM (withConstantOperandAndJump, KV_INT_COMPARE_OP_LIST, ConstJumpFalse)

    /** An integer operation with the load of a local variable before it. */
    KV_FUSED_FORM (withLocalOperand, KV_INT_BINARY_OP_LIST, Local)

    /** An integer operation with a PushInt before it and a StoreIntValue after it. */
    KV_FUSED_FORM (withConstantOperandAndStore, KV_INT_BINARY_OP_LIST, ConstStore)

    /** An integer operation with the load of a local before it and a StoreIntValue after it. */
    KV_FUSED_FORM (withLocalOperandAndStore, KV_INT_BINARY_OP_LIST, LocalStore)

    /** An integer comparison with a local load and a PushInt before it and a JumpFalse
        after it. */
    KV_FUSED_FORM (withLocalConstantAndJump, KV_INT_COMPARE_OP_LIST, LocalConstJumpFalse)
    KV_FUSED_FORM (withGlobalConstantAndJump, KV_INT_COMPARE_OP_LIST, GlobalConstJumpFalse)

    /** An integer comparison with a JumpFalse after it. */
    KV_FUSED_FORM (withJump, KV_INT_COMPARE_OP_LIST, JumpFalse)

    /** An integer operation with the address of a local and the loads of two locals
        before it. */
    KV_FUSED_FORM (withAddressAndLocals, KV_INT_BINARY_OP_LIST, AddressLocals)

    /** An integer operation with the load of a local and a PushInt before it. */
    KV_FUSED_FORM (withLocalAndConstant, KV_INT_BINARY_OP_LIST, LocalConst)
    KV_FUSED_FORM (withGlobalAndConstant, KV_INT_BINARY_OP_LIST, GlobalConst)

    /** An integer operation with a StoreIntValue after it. */
    KV_FUSED_FORM (withStore, KV_INT_BINARY_OP_LIST, Store)

    /** An integer operation with a PushInt and the load of a local before it. */
    KV_FUSED_FORM (withConstantAndLocal, KV_INT_BINARY_OP_LIST, ConstLocal)
    KV_FUSED_FORM (withConstantAndGlobal, KV_INT_BINARY_OP_LIST, ConstGlobal)

    /** An integer comparison with two int array elements before it and a JumpFalse
        after it. */
    KV_FUSED_FORM (withElementsAndJump, KV_INT_COMPARE_OP_LIST, ElementsJumpFalse)

    /** An integer operation with the address of a local and the loads of two locals
        before it, and a PushInt, an IntModulo and a StoreIntValue after it. */
    KV_FUSED_FORM (withAddressLocalsAndModulo, KV_INT_BINARY_OP_LIST, AddressLocalsModulo)

    /** An integer operation with the address of a local and the load of a local before
        it, an int array element at a local index between, and a StoreIntValue after it. */
    KV_FUSED_FORM (withAddressLocalAndElement, KV_INT_BINARY_OP_LIST, AddressLocalElement)

    /** The loop step that runs the loop test on a local, by the test's operation. */
    KV_FUSED_FORM (stepBefore, KV_INT_COMPARE_OP_LIST, LocalStep)

    /** An integer comparison with the load of a local, a bound (a PushInt, the load of a
        local and an IntPlus or IntMinus) before it and a JumpFalse after it. */
    KV_FUSED_FORM (withLocalBoundAndJump, KV_INT_COMPARE_OP_LIST, LocalBoundJumpFalse)

    /** x = y op a[i] that goes on to the loop step on i, by its own operation. */
    KV_FUSED_FORM (withElementAndStep, KV_INT_BINARY_OP_LIST, AddressLocalElementStep)

    /** An integer operation with a PushInt, an IntPlus, IntMinus or IntMultiply and a
        PushInt before it and a StoreIntValue after it. */
    KV_FUSED_FORM (withConstantStepAndStore, KV_INT_ARITHMETIC_OP_LIST, AfterConstStore)

    /** The loop step that goes on to a loop test against a bound, by the test's operation. */
    KV_FUSED_FORM (boundStepBefore, KV_INT_COMPARE_OP_LIST, LocalBoundStep)

    /** A string comparison with the recall of a string array's element before it. */
    KV_FUSED_FORM (withStringElement, KV_STRING_COMPARE_OP_LIST, Element)

    /** A string comparison with the recall of an element and the load of a string
        variable before it. */
    KV_FUSED_FORM (withStringElementAndVariable, KV_STRING_COMPARE_OP_LIST, ElementVariable)

    /** A string comparison with the loads of a string array's element and a string before
        it and a JumpFalse after it, the element first or second. */
    KV_FUSED_FORM (withStringElementAndJump, KV_STRING_COMPARE_OP_LIST, ElementJumpFalse)
    KV_FUSED_FORM (withStringGlobalElementAndJump, KV_STRING_COMPARE_OP_LIST, GlobalElementJumpFalse)
    KV_FUSED_FORM (withStringToElementAndJump, KV_STRING_COMPARE_OP_LIST, ToElementJumpFalse)
    KV_FUSED_FORM (withStringGlobalToElementAndJump, KV_STRING_COMPARE_OP_LIST, GlobalToElementJumpFalse)

    bool isVariableAddress (KVDecodedOp op) noexcept
    {
        return op == KVDecodedOp::PushLocalVariableAddress || op == KVDecodedOp::PushGlobalVariableAddress;
    }

    /** A double operation with the loads of two locals before it, or with a PushDouble
        before it. */
    KVDecodedOp withLocalDoubles (KVDecodedOp op) noexcept
    {
        switch (op)
        {
            case KVDecodedOp::DoublePlus:      return KVDecodedOp::DoublePlusLocals;
            case KVDecodedOp::DoubleMinus:     return KVDecodedOp::DoubleMinusLocals;
            case KVDecodedOp::DoubleMultiply:  return KVDecodedOp::DoubleMultiplyLocals;
            case KVDecodedOp::DoubleDivide:    return KVDecodedOp::DoubleDivideLocals;
            default:                           return KVDecodedOp::Rare;
        }
    }

    bool isDoubleArithmetic (KVDecodedOp op) noexcept
    {
        return op == KVDecodedOp::DoublePlus || op == KVDecodedOp::DoubleMinus
            || op == KVDecodedOp::DoubleMultiply || op == KVDecodedOp::DoubleDivide;
    }

    /** A double operation with the address of a local, the load of a local double and an
        element of a double array before it and a Store64 after it. */
    KVDecodedOp withDoubleElement (KVDecodedOp op) noexcept
    {
        switch (op)
        {
            case KVDecodedOp::DoublePlus:      return KVDecodedOp::DoublePlusAddressLocalElement;
            case KVDecodedOp::DoubleMinus:     return KVDecodedOp::DoubleMinusAddressLocalElement;
            case KVDecodedOp::DoubleMultiply:  return KVDecodedOp::DoubleMultiplyAddressLocalElement;
            case KVDecodedOp::DoubleDivide:    return KVDecodedOp::DoubleDivideAddressLocalElement;
            default:                           return KVDecodedOp::Rare;
        }
    }

    /** A double operation with the Store64 that ends its statement after it. */
    KVDecodedOp withDoubleStore (KVDecodedOp op) noexcept
    {
        switch (op)
        {
            case KVDecodedOp::DoublePlus:      return KVDecodedOp::DoublePlusStore;
            case KVDecodedOp::DoubleMinus:     return KVDecodedOp::DoubleMinusStore;
            case KVDecodedOp::DoubleMultiply:  return KVDecodedOp::DoubleMultiplyStore;
            case KVDecodedOp::DoubleDivide:    return KVDecodedOp::DoubleDivideStore;
            default:                           return KVDecodedOp::Rare;
        }
    }

    KVDecodedOp withConstantDouble (KVDecodedOp op) noexcept
    {
        switch (op)
        {
            case KVDecodedOp::DoublePlus:      return KVDecodedOp::DoublePlusConst;
            case KVDecodedOp::DoubleMinus:     return KVDecodedOp::DoubleMinusConst;
            case KVDecodedOp::DoubleMultiply:  return KVDecodedOp::DoubleMultiplyConst;
            case KVDecodedOp::DoubleDivide:    return KVDecodedOp::DoubleDivideConst;
            default:                           return KVDecodedOp::Rare;
        }
    }

    /** The same with the Store64 that ends the statement after the double operation. */
    KVDecodedOp withConstantDoubleAndStore (KVDecodedOp op) noexcept
    {
        switch (op)
        {
            case KVDecodedOp::DoublePlus:      return KVDecodedOp::DoublePlusConstStore;
            case KVDecodedOp::DoubleMinus:     return KVDecodedOp::DoubleMinusConstStore;
            case KVDecodedOp::DoubleMultiply:  return KVDecodedOp::DoubleMultiplyConstStore;
            case KVDecodedOp::DoubleDivide:    return KVDecodedOp::DoubleDivideConstStore;
            default:                           return KVDecodedOp::Rare;
        }
    }

    /** The statement x = y, x = y * z or either of them followed by terms + a * b and
        - a * b (x, y, z, a, b local doubles) that starts at entry i, ended by its Store64:
        its shape as DoubleSumOfProductsStore keeps it in b (bit 0 set when it starts with
        a product, the number of terms in bits 1 to 5, bit 6 + k set when term k is taken
        away), or -1 when no such statement starts there (or it is a plain copy). */
    std::int32_t sumOfProductsShapeAt (const std::vector<KVDecodedOp>& ops, size_t i)
    {
        using D = KVDecodedOp;
        auto at = [&] (size_t index) { return index < ops.size() ? ops[index] : D::Rare; };
        auto isLoad = [&] (size_t index) { return at (index) == D::PushLocalVariableAddress && at (index + 2) == D::DerefDoubleValue; };
        auto isProduct = [&] (size_t index) { return isLoad (index) && isLoad (index + 3) && at (index + 6) == D::DoubleMultiply; };

        if (at (i) != D::PushLocalVariableAddress || ! isLoad (i + 2))
            return -1;

        std::uint32_t shape = 0;
        size_t next = i + 5;

        if (isProduct (i + 2))
        {
            shape = 1;
            next = i + 9;
        }

        constexpr std::uint32_t maxTerms = 24;
        std::uint32_t terms = 0;

        for (; terms < maxTerms && isProduct (next) && (at (next + 7) == D::DoublePlus || at (next + 7) == D::DoubleMinus); ++terms)
        {
            if (at (next + 7) == D::DoubleMinus)
                shape |= 1u << (6 + terms);

            next += 8;
        }

        if (at (next) != D::Store64 || (shape == 0 && terms == 0))
            return -1;

        return (std::int32_t) (shape | (terms << 1));
    }

    /** For an integer comparison, which of left < right, left == right and left > right
        (bits 0, 1 and 2) make it hold; 0 for any other operation. */
    int comparisonMaskOf (KVDecodedOp op) noexcept
    {
        switch (op)
        {
            case KVDecodedOp::CompareLE_Integer:    return 0b011;
            case KVDecodedOp::CompareLT_Integer:    return 0b001;
            case KVDecodedOp::CompareEQ_Integer:    return 0b010;
            case KVDecodedOp::CompareNEQ_Integer:   return 0b101;
            case KVDecodedOp::CompareGT_Integer:    return 0b100;
            case KVDecodedOp::CompareGE_Integer:    return 0b110;
            default:                                return 0;
        }
    }

    /** The operation that runs a sequence starting with the instruction at entry i as
        one, or Rare when none starts there. ops are the entries' own operations. */
    KVDecodedOp fusedSequenceAt (const std::vector<KVDecodedOp>& ops, size_t i)
    {
        using D = KVDecodedOp;
        auto matches = [&] (std::initializer_list<std::pair<int, D>> sequence)
        {
            for (auto [offset, op] : sequence)
                if (i + (size_t) offset >= ops.size() || ops[i + (size_t) offset] != op)
                    return false;

            return true;
        };

        // If a[j] op s Then and If s op a[j] Then for a string array's element and a string.
        if (isVariableAddress (ops[i]) && i + 12 < ops.size() && isVariableAddress (ops[i + 7])
             && matches ({ { 2, D::DerefReference }, { 3, D::PushLocalVariableAddress }, { 5, D::DerefIntSizeValue },
                           { 6, D::RecallStringArrayValue }, { 9, D::DerefString }, { 11, D::JumpFalse } }))
            if (const auto fused = ops[i] == D::PushLocalVariableAddress ? withStringElementAndJump (ops[i + 10])
                                                                         : withStringGlobalElementAndJump (ops[i + 10]); fused != D::Rare)
                return fused;

        if (isVariableAddress (ops[i]) && i + 12 < ops.size() && isVariableAddress (ops[i + 3])
             && matches ({ { 2, D::DerefString }, { 5, D::DerefReference }, { 6, D::PushLocalVariableAddress },
                           { 8, D::DerefIntSizeValue }, { 9, D::RecallStringArrayValue }, { 11, D::JumpFalse } }))
            if (const auto fused = ops[i] == D::PushLocalVariableAddress ? withStringToElementAndJump (ops[i + 10])
                                                                         : withStringGlobalToElementAndJump (ops[i + 10]); fused != D::Rare)
                return fused;

        // b[j] = a[i] op k and b[j] = a[i] op k op2 k2 for double arrays and indices held by
        // locals: the whole statement.
        if (matches ({ { 0, D::PushLocalVariableAddress }, { 2, D::PushLocalVariableAddress }, { 4, D::DerefIntSizeValue },
                       { 5, D::PushLocalVariableAddress }, { 7, D::DerefReference }, { 8, D::PushLocalVariableAddress },
                       { 10, D::DerefIntSizeValue }, { 11, D::RecallDoubleArrayValue }, { 12, D::PushDouble } })
             && i + 16 < ops.size() && isDoubleArithmetic (ops[i + 15]))
        {
            if (ops[i + 16] == D::StoreDoubleArrayValue)
                return D::UpdateDoubleElementConst;

            if (matches ({ { 16, D::PushDouble }, { 20, D::StoreDoubleArrayValue } }) && isDoubleArithmetic (ops[i + 19]))
                return D::UpdateDoubleElementConst;
        }

        // x = y op a[i] for local doubles and an element of a double array held by a local
        // at a local index.
        if (matches ({ { 0, D::PushLocalVariableAddress }, { 2, D::PushLocalVariableAddress }, { 4, D::DerefDoubleValue },
                       { 5, D::PushLocalVariableAddress }, { 7, D::DerefReference }, { 8, D::PushLocalVariableAddress },
                       { 10, D::DerefIntSizeValue }, { 11, D::RecallDoubleArrayValue }, { 13, D::Store64 } }))
            if (const auto fused = withDoubleElement (ops[i + 12]); fused != D::Rare)
                return fused;

        // x = y for two local ints or doubles: the whole statement.
        if (matches ({ { 0, D::PushLocalVariableAddress }, { 2, D::PushLocalVariableAddress }, { 4, D::DerefIntSizeValue }, { 5, D::StoreIntValue } }))
            return D::CopyLocalInt;

        if (matches ({ { 0, D::PushLocalVariableAddress }, { 2, D::PushLocalVariableAddress }, { 4, D::DerefDoubleValue }, { 5, D::Store64 } }))
            return D::CopyLocalDouble;

        // Two comparisons of a local with a constant joined by And, and the JumpFalse
        // after them: If x >= k And y <= k2 (a range test).
        if (matches ({ { 0, D::PushLocalVariableAddress }, { 2, D::DerefIntSizeValue }, { 3, D::PushInt },
                       { 6, D::PushLocalVariableAddress }, { 8, D::DerefIntSizeValue }, { 9, D::PushInt },
                       { 12, D::BooleanAnd }, { 13, D::JumpFalse } })
             && comparisonMaskOf (ops[i + 5]) != 0 && comparisonMaskOf (ops[i + 11]) != 0)
            return D::LocalConstComparisonsAndJumpFalse;

        // The address of the variable a statement stores to, then the load of a local
        // double or a double constant.
        if (matches ({ { 0, D::PushLocalVariableAddress }, { 2, D::PushLocalVariableAddress }, { 4, D::DerefDoubleValue } }))
            return D::AddressAndLoadLocalDouble;

        if (matches ({ { 0, D::PushLocalVariableAddress }, { 2, D::PushDouble } }))
            return D::AddressAndPushDouble;

        // y op z for two local doubles, and a product of two local doubles added to or
        // taken from the value before it (the terms of a filter's sum).
        if (ops[i] == D::PushLocalVariableAddress
             && matches ({ { 2, D::DerefDoubleValue }, { 3, D::PushLocalVariableAddress }, { 5, D::DerefDoubleValue } })
             && i + 6 < ops.size())
        {
            if (ops[i + 6] == D::DoubleMultiply && i + 7 < ops.size())
            {
                if (ops[i + 7] == D::DoublePlus)   return D::DoubleMultiplyLocalsPlus;
                if (ops[i + 7] == D::DoubleMinus)  return D::DoubleMultiplyLocalsMinus;
            }

            if (const auto fused = withLocalDoubles (ops[i + 6]); fused != D::Rare)
                return fused;
        }

        // An element of an int array held by a local at a local index plus a constant.
        if (matches ({ { 0, D::PushLocalVariableAddress }, { 2, D::DerefReference }, { 3, D::PushLocalVariableAddress },
                       { 5, D::DerefIntSizeValue }, { 6, D::PushInt }, { 8, D::IntPlus }, { 9, D::RecallIntArrayValue } }))
            return D::RecallIntArrayLocalLocalPlusConst;

        // x = a[i] for a local x and such an element of an array held by a local.
        if (matches ({ { 0, D::PushLocalVariableAddress }, { 2, D::PushLocalVariableAddress }, { 4, D::DerefReference },
                       { 5, D::PushLocalVariableAddress }, { 7, D::DerefIntSizeValue }, { 8, D::RecallIntArrayValue },
                       { 9, D::StoreIntValue } }))
            return D::StoreElementToLocal;

        // a[j] = x and a[j + k] = x: a local stored into an element of an int array held by
        // a local, at a local index or a local index plus a constant.
        if (matches ({ { 0, D::PushLocalVariableAddress }, { 2, D::PushLocalVariableAddress }, { 4, D::DerefIntSizeValue },
                       { 5, D::PushLocalVariableAddress }, { 7, D::DerefIntSizeValue }, { 8, D::StoreIntArrayValue } }))
            return D::StoreLocalToElement;

        if (matches ({ { 0, D::PushLocalVariableAddress }, { 2, D::PushLocalVariableAddress }, { 4, D::DerefIntSizeValue },
                       { 5, D::PushInt }, { 7, D::IntPlus }, { 8, D::PushLocalVariableAddress }, { 10, D::DerefIntSizeValue },
                       { 11, D::StoreIntArrayValue } }))
            return D::StoreLocalToElementPlusConst;

        // a[j] = b[i] and a[j] = b[i + k]: an element of an int array held by a local copied
        // into another (or the same) at a local index.
        if (matches ({ { 0, D::PushLocalVariableAddress }, { 2, D::PushLocalVariableAddress }, { 4, D::DerefIntSizeValue },
                       { 5, D::PushLocalVariableAddress }, { 7, D::DerefReference }, { 8, D::PushLocalVariableAddress },
                       { 10, D::DerefIntSizeValue } }))
        {
            if (matches ({ { 11, D::RecallIntArrayValue }, { 12, D::StoreIntArrayValue } }))
                return D::CopyElementLocalLocal;

            if (matches ({ { 11, D::PushInt }, { 13, D::IntPlus }, { 14, D::RecallIntArrayValue }, { 15, D::StoreIntArrayValue } }))
                return D::CopyElementLocalLocalPlusConst;
        }

        // Two such elements compared, the second at a local index plus a constant, and
        // the JumpFalse after them.
        if (matches ({ { 0, D::PushLocalVariableAddress }, { 2, D::DerefReference }, { 3, D::PushLocalVariableAddress },
                       { 5, D::DerefIntSizeValue }, { 6, D::RecallIntArrayValue },
                       { 7, D::PushLocalVariableAddress }, { 9, D::DerefReference }, { 10, D::PushLocalVariableAddress },
                       { 12, D::DerefIntSizeValue }, { 13, D::PushInt }, { 15, D::IntPlus }, { 16, D::RecallIntArrayValue },
                       { 18, D::JumpFalse } }))
            if (const auto fused = withElementsAndJump (ops[i + 17]); fused != D::Rare)
                return fused;

        // An element of an int array held by a local or a global, at a local index.
        if ((ops[i] == D::PushLocalVariableAddress || ops[i] == D::PushGlobalVariableAddress)
             && matches ({ { 2, D::DerefReference }, { 3, D::PushLocalVariableAddress }, { 5, D::DerefIntSizeValue },
                           { 6, D::RecallIntArrayValue } }))
            return ops[i] == D::PushLocalVariableAddress ? D::RecallIntArrayLocalLocal : D::RecallIntArrayGlobalLocal;

        // The same for a double array.
        if ((ops[i] == D::PushLocalVariableAddress || ops[i] == D::PushGlobalVariableAddress)
             && matches ({ { 2, D::DerefReference }, { 3, D::PushLocalVariableAddress }, { 5, D::DerefIntSizeValue },
                           { 6, D::RecallDoubleArrayValue } }))
            return ops[i] == D::PushLocalVariableAddress ? D::RecallDoubleArrayLocalLocal : D::RecallDoubleArrayGlobalLocal;

        // The load of a local double, alone or as the right operand of the double
        // operation after it.
        if (ops[i] == D::PushLocalVariableAddress && matches ({ { 2, D::DerefDoubleValue } }))
        {
            switch (i + 3 < ops.size() ? ops[i + 3] : D::Rare)
            {
                case D::DoublePlus:      return D::DoublePlusLocal;
                case D::DoubleMinus:     return D::DoubleMinusLocal;
                case D::DoubleMultiply:  return D::DoubleMultiplyLocal;
                case D::DoubleDivide:    return D::DoubleDivideLocal;
                default:                 return D::LoadLocalDouble;
            }
        }

        // A local compared with a bound k + y or k - y for a constant k and a local y, and
        // the JumpFalse after it (the interpreter tells the two bounds by the IntMinus entry,
        // which no fusion changes when a comparison follows it).
        if (matches ({ { 0, D::PushLocalVariableAddress }, { 2, D::DerefIntSizeValue }, { 3, D::PushInt },
                       { 5, D::PushLocalVariableAddress }, { 7, D::DerefIntSizeValue }, { 10, D::JumpFalse } })
             && (ops[i + 8] == D::IntPlus || ops[i + 8] == D::IntMinus))
            if (const auto fused = withLocalBoundAndJump (ops[i + 9]); fused != D::Rare)
                return fused;

        // The address a statement stores a function's result to, then the room for the
        // result that the call fills.
        if (matches ({ { 0, D::PushLocalVariableAddress }, { 2, D::IncrementSP } }))
            return D::LocalAddressAndRoom;

        if (matches ({ { 0, D::PushGlobalVariableAddress }, { 2, D::IncrementSP } }))
            return D::GlobalAddressAndRoom;

        for (auto [address, load, increment] : { std::tuple<D, D, D> { D::PushLocalVariableAddress, D::LoadLocalInt, D::IncrementLocalInt },
                                                  std::tuple<D, D, D> { D::PushGlobalVariableAddress, D::LoadGlobalInt, D::IncrementGlobalInt } })
        {
            if (ops[i] != address)
                continue;

            if (matches ({ { 2, address }, { 4, D::DerefIntSizeValue }, { 5, D::PushInt }, { 7, D::IntPlus }, { 8, D::StoreIntValue } }))
                return increment;

            if (address == D::PushLocalVariableAddress
                 && matches ({ { 2, address }, { 4, D::DerefIntSizeValue }, { 5, address }, { 7, D::DerefIntSizeValue } })
                 && i + 8 < ops.size())
            {
                if (matches ({ { 9, D::PushInt }, { 11, D::IntModulo }, { 12, D::StoreIntValue } }))
                    if (const auto fused = withAddressLocalsAndModulo (ops[i + 8]); fused != D::Rare)
                        return fused;

                if (const auto fused = withAddressAndLocals (ops[i + 8]); fused != D::Rare)
                    return fused;
            }

            if (address == D::PushLocalVariableAddress
                 && matches ({ { 2, address }, { 4, D::DerefIntSizeValue }, { 7, D::DerefReference }, { 8, address },
                               { 10, D::DerefIntSizeValue }, { 11, D::RecallIntArrayValue }, { 13, D::StoreIntValue } })
                 && (ops[i + 5] == D::PushLocalVariableAddress || ops[i + 5] == D::PushGlobalVariableAddress))
                if (const auto fused = withAddressLocalAndElement (ops[i + 12]); fused != D::Rare)
                    return fused;

            if (address == D::PushLocalVariableAddress && matches ({ { 2, address }, { 4, D::DerefIntSizeValue } }))
                return D::AddressAndLoadLocalInt;

            if (matches ({ { 2, D::DerefIntSizeValue } }))
            {
                const bool local = address == D::PushLocalVariableAddress;

                if (matches ({ { 3, D::PushInt }, { 6, D::JumpFalse } }))
                    if (const auto fused = local ? withLocalConstantAndJump (ops[i + 5]) : withGlobalConstantAndJump (ops[i + 5]); fused != D::Rare)
                        return fused;

                if (matches ({ { 3, D::PushInt } }) && i + 5 < ops.size())
                    if (const auto fused = local ? withLocalAndConstant (ops[i + 5]) : withGlobalAndConstant (ops[i + 5]); fused != D::Rare)
                        return fused;

                if (address == D::PushLocalVariableAddress && i + 3 < ops.size())
                {
                    if (ops[i + 3] == D::RecallIntArrayValue)
                        return D::RecallIntArrayLocalIndex;

                    if (i + 4 < ops.size() && ops[i + 4] == D::StoreIntValue)
                        if (const auto fused = withLocalOperandAndStore (ops[i + 3]); fused != D::Rare)
                            return fused;

                    if (const auto fused = withLocalOperand (ops[i + 3]); fused != D::Rare)
                        return fused;
                }

                return load;
            }
        }

        if (matches ({ { 0, D::PushLocalVariableAddress }, { 2, D::DerefReference } }))
            return D::LoadLocalReference;

        if (matches ({ { 0, D::PushLocalVariableAddress }, { 2, D::DerefMidiMessageValue } }))
            return D::LoadLocalMidiMessage;

        if (matches ({ { 0, D::PushGlobalVariableAddress }, { 2, D::DerefReference } }))
            return D::LoadGlobalReference;

        // A constant or a number added to a string: appended in place to a temporary.
        if (matches ({ { 0, D::PushStringConstant }, { 2, D::StringConcat } }))
            return D::StringConcatConstant;

        if (matches ({ { 0, D::IntToString }, { 1, D::StringConcat } }))
            return D::StringConcatInt;

        // An array element compared with the string before it or with a string variable
        // loaded after it: its text compared where it lies.
        if (ops[i] == D::RecallStringArrayValue && i + 1 < ops.size())
        {
            if (const auto fused = withStringElement (ops[i + 1]); fused != D::Rare)
                return fused;

            if ((ops[i + 1] == D::PushLocalVariableAddress || ops[i + 1] == D::PushGlobalVariableAddress)
                 && matches ({ { 3, D::DerefString } }) && i + 4 < ops.size())
                if (const auto fused = withStringElementAndVariable (ops[i + 4]); fused != D::Rare)
                    return fused;
        }

        // An array element added to a string: its text goes straight into the sum.
        if (matches ({ { 0, D::RecallStringArrayValue }, { 1, D::StringConcat } }))
            return D::StringConcatArrayElement;

        if (ops[i] == D::PushDouble && i + 3 < ops.size())
            if (const auto fused = withConstantDouble (ops[i + 3]); fused != D::Rare)
            {
                if (i + 4 < ops.size() && ops[i + 4] == D::Store64)
                    return withConstantDoubleAndStore (ops[i + 3]);

                return fused;
            }

        if (matches ({ { 0, D::PushInt }, { 2, D::PushLocalVariableAddress }, { 4, D::DerefIntSizeValue } }) && i + 5 < ops.size())
            if (const auto fused = withConstantAndLocal (ops[i + 5]); fused != D::Rare)
                return fused;

        if (matches ({ { 0, D::PushInt }, { 2, D::PushGlobalVariableAddress }, { 4, D::DerefIntSizeValue } }) && i + 5 < ops.size())
            if (const auto fused = withConstantAndGlobal (ops[i + 5]); fused != D::Rare)
                return fused;

        if (ops[i] == D::PushInt && i + 2 < ops.size())
        {
            if (i + 3 < ops.size() && ops[i + 3] == D::JumpFalse && withConstantOperandAndJump (ops[i + 2]) != D::Rare)
                return withConstantOperandAndJump (ops[i + 2]);

            if (i + 3 < ops.size() && ops[i + 3] == D::StoreIntValue && withConstantOperandAndStore (ops[i + 2]) != D::Rare)
                return withConstantOperandAndStore (ops[i + 2]);

            // x = (... + k) op k2 and the same with - k or * k: the second PushInt's own
            // fusion (op k2 and the store) runs the rest.
            if ((ops[i + 2] == D::IntPlus || ops[i + 2] == D::IntMinus || ops[i + 2] == D::IntMultiply)
                 && matches ({ { 3, D::PushInt }, { 6, D::StoreIntValue } }))
                if (const auto fused = withConstantStepAndStore (ops[i + 5]); fused != D::Rare)
                    return fused;

            return withConstantOperand (ops[i + 2]);
        }

        // An int converted for the double operation after it.
        if (ops[i] == D::IntToDouble && i + 1 < ops.size())
        {
            switch (ops[i + 1])
            {
                case D::DoublePlus:      return D::IntToDoublePlus;
                case D::DoubleMinus:     return D::IntToDoubleMinus;
                case D::DoubleMultiply:  return D::IntToDoubleMultiply;
                case D::DoubleDivide:    return D::IntToDoubleDivide;
                default:                 break;
            }
        }

        if (matches ({ { 0, D::Leave }, { 2, D::Return } }))
            return D::LeaveReturn;

        // The end of a callback.
        if (matches ({ { 0, D::Leave }, { 2, D::Stop } }))
            return D::LeaveStop;

        if (i + 1 < ops.size() && ops[i + 1] == D::StoreIntValue)
            return withStore (ops[i]);

        if (i + 1 < ops.size() && ops[i + 1] == D::Store64)
            if (const auto fused = withDoubleStore (ops[i]); fused != D::Rare)
                return fused;

        if (i + 1 < ops.size() && ops[i + 1] == D::JumpFalse)
        {
            if (ops[i] == D::BooleanAnd)  return D::BooleanAndJumpFalse;
            if (ops[i] == D::BooleanOr)   return D::BooleanOrJumpFalse;
            return withJump (ops[i]);
        }

        return D::Rare;
    }

    /** A local that a fused operation reads or writes: the entry (counted from the
        operation's own) whose a is its offset in the frame, and its size. */
    struct FrameLocal
    {
        int entry, bytes;
    };

    /** The locals of a fused operation that checks them as one stretch of the frame (see
        RuntimeEngine::frameSpanOf), or none. */
    struct FrameLocals
    {
        int count = 0;
        FrameLocal locals[4] {};
    };

    FrameLocals frameLocalsOf (KVDecodedOp op) noexcept
    {
        switch (op)
        {
           #define KV_ADDRESS_LOCALS_CASE(name, ...) case KVDecodedOp::name:
            KV_INT_BINARY_OP_LIST (KV_ADDRESS_LOCALS_CASE, KV_DECODED_OP_LOCALS_MODULO_NAME)
                return { 3, { { 0, 4 }, { 2, 4 }, { 5, 4 } } };
           #undef KV_ADDRESS_LOCALS_CASE

            case KVDecodedOp::CopyLocalIntPair:
                return { 4, { { 0, 4 }, { 2, 4 }, { 6, 4 }, { 8, 4 } } };

            default:
                return {};
        }
    }
}

void RuntimeEngine::predecode()
{
    const int codeWords = codeSize / 4;
    decoded.assign ((size_t) codeWords + 1, DecodedWord {});

    auto wordAt = [this] (int index)
    {
        std::int32_t word;
        std::memcpy (&word, image.get() + (size_t) index * 4, 4);
        return word;
    };

    for (int i = 0; i < codeWords; ++i)
    {
        auto& entry = decoded[(size_t) i];
        const auto opcode = wordAt (i);

        if (! KVOpcodes::isValid (opcode))
        {
            entry.op = (std::uint16_t) KVDecodedOp::Unknown;
            entry.a = opcode;
            continue;
        }

        // The opcodes without behaviour take only their opcode word.
        if (KVOpcodes::hasNoBehaviour (opcode))
        {
            entry.op = (std::uint16_t) KVDecodedOp::Nop;
            continue;
        }

        const int words = KVOpcodes::getLength (opcode) / 4;
        entry.words = (std::uint16_t) words;

        // Operands that run past the end: the fetch of the first word after the last
        // whole word fails, wherever the instruction starts.
        if (i + words > codeWords)
        {
            entry.op = (std::uint16_t) KVDecodedOp::OutsideCode;
            continue;
        }

        const auto op = operationFor (opcode);
        entry.op = (std::uint16_t) op;
        entry.a = words > 1 ? wordAt (i + 1) : 0;
        entry.b = words > 2 ? wordAt (i + 2) : 0;

        // A jump or call target checked once: the entry it lands on, or -1 for one that
        // is no word of the code (the loop then ends the run or reports it).
        if (isJumpOrCall (op))
            entry.b = entry.a >= 0 && (entry.a & 3) == 0 && entry.a / 4 < codeWords ? entry.a / 4 : -1;
    }

    // Sequences the code generator emits often run as one operation from their first
    // instruction; every later instruction keeps its own entry for jumps that land there.
    std::vector<KVDecodedOp> ops;
    ops.reserve ((size_t) codeWords);

    for (int i = 0; i < codeWords; ++i)
        ops.push_back ((KVDecodedOp) decoded[(size_t) i].op);

    for (size_t i = 0; i < ops.size(); ++i)
        if (const auto fused = fusedSequenceAt (ops, i); fused != KVDecodedOp::Rare)
            decoded[i].op = (std::uint16_t) fused;

    // A statement that sums products of local doubles (a filter's y = b0 * x + b1 * x1 ...)
    // or stores one product runs as one operation; its shape takes the first entry's b.
    for (size_t i = 0; i < ops.size(); ++i)
        if (decoded[i].op == (std::uint16_t) KVDecodedOp::AddressAndLoadLocalDouble)
            if (const auto shape = sumOfProductsShapeAt (ops, i); shape >= 0)
            {
                decoded[i].op = (std::uint16_t) KVDecodedOp::DoubleSumOfProductsStore;
                decoded[i].b = shape;
            }

    // A division or modulo by a constant of magnitude 2 or more multiplies by the
    // reciprocal instead: 2^64 / |k| rounded up, which gives the exact quotient of every
    // 32-bit magnitude. It is kept in the operation's own entry (which has no operands).
    for (size_t i = 0; i + 2 < ops.size(); ++i)
    {
        const auto op = (KVDecodedOp) decoded[i].op;

        if (op != KVDecodedOp::IntDivideConst && op != KVDecodedOp::IntModuloConst
             && op != KVDecodedOp::IntDivideConstStore && op != KVDecodedOp::IntModuloConstStore)
            continue;

        const auto k = decoded[i].a;
        const std::uint64_t divisor = k < 0 ? 0u - (std::uint64_t) (std::int64_t) k : (std::uint64_t) k;
        const std::uint64_t reciprocal = divisor >= 2 ? UINT64_MAX / divisor + 1 : 0;
        decoded[i + 2].a = (std::int32_t) (std::uint32_t) reciprocal;
        decoded[i + 2].b = (std::int32_t) (std::uint32_t) (reciprocal >> 32);
    }

    // A double element's update in place keeps its operations in c (the first in the low
    // half, the second, or Rare, in the high half).
    for (size_t i = 0; i + 16 < ops.size(); ++i)
        if (decoded[i].op == (std::uint16_t) KVDecodedOp::UpdateDoubleElementConst)
            decoded[i].c = (std::int32_t) ((std::uint32_t) ops[i + 15]
                                             | (ops[i + 16] == KVDecodedOp::PushDouble ? (std::uint32_t) ops[i + 19] << 16 : 0u));

    // Two comparisons joined by And keep their kinds in the first entry's c (the first's
    // mask in bits 0-3, the second's in bits 4-7).
    for (size_t i = 0; i + 11 < ops.size(); ++i)
        if (decoded[i].op == (std::uint16_t) KVDecodedOp::LocalConstComparisonsAndJumpFalse)
            decoded[i].c = comparisonMaskOf (ops[i + 5]) | comparisonMaskOf (ops[i + 11]) << 4;

    // A string element's test keeps which of its array and its string are globals in c.
    for (size_t i = 0; i + 12 < ops.size(); ++i)
    {
        switch ((KVDecodedOp) decoded[i].op)
        {
           #define KV_ELEMENT_JUMP_CASE(name, ...) case KVDecodedOp::name:
            KV_STRING_COMPARE_OP_LIST (KV_ELEMENT_JUMP_CASE, KV_DECODED_OP_ELEMENT_JUMP_NAME)
            KV_STRING_COMPARE_OP_LIST (KV_ELEMENT_JUMP_CASE, KV_DECODED_OP_GLOBAL_ELEMENT_JUMP_NAME)
                decoded[i].c = (ops[i] == KVDecodedOp::PushGlobalVariableAddress ? 1 : 0) | (ops[i + 7] == KVDecodedOp::PushGlobalVariableAddress ? 2 : 0);
                break;
            KV_STRING_COMPARE_OP_LIST (KV_ELEMENT_JUMP_CASE, KV_DECODED_OP_TO_ELEMENT_JUMP_NAME)
            KV_STRING_COMPARE_OP_LIST (KV_ELEMENT_JUMP_CASE, KV_DECODED_OP_GLOBAL_TO_ELEMENT_JUMP_NAME)
                decoded[i].c = (ops[i + 3] == KVDecodedOp::PushGlobalVariableAddress ? 1 : 0) | (ops[i] == KVDecodedOp::PushGlobalVariableAddress ? 2 : 0);
                break;
           #undef KV_ELEMENT_JUMP_CASE
            default:
                break;
        }
    }

    // A jump whose target is a plain jump goes straight on to that one's target (a few
    // steps at most, so that a loop of jumps still ends at one that spins).
    auto throughJumps = [this] (std::int32_t entry)
    {
        for (int step = 0; step < 4 && entry >= 0 && decoded[(size_t) entry].op == (std::uint16_t) KVDecodedOp::Jump; ++step)
            entry = decoded[(size_t) entry].b;

        return entry;
    };

    for (auto& entry : decoded)
        if ((entry.op == (std::uint16_t) KVDecodedOp::Jump || entry.op == (std::uint16_t) KVDecodedOp::JumpFalse) && entry.b >= 0)
            if (const auto through = throughJumps (entry.b); through >= 0)
                entry.b = through;

    // The fused operations that end a loop test or a loop step, and the stores that end a
    // statement, go on to the entry that follows them, or straight to where a plain jump
    // there leads: its index is their b.
    for (int i = 0; i < codeWords; ++i)
    {
        auto& entry = decoded[(size_t) i];
        int length = 0;

        switch ((KVDecodedOp) entry.op)
        {
           #define KV_JUMP_LENGTH_CASE(name, ...) case KVDecodedOp::name: length = 5; break;
            KV_INT_COMPARE_OP_LIST (KV_JUMP_LENGTH_CASE, KV_DECODED_OP_JUMP_NAME)
           #undef KV_JUMP_LENGTH_CASE
           #define KV_BRANCH_LENGTH_CASE(name, ...) case KVDecodedOp::name: length = 3; break;
            KV_INT_COMPARE_OP_LIST (KV_BRANCH_LENGTH_CASE, KV_DECODED_OP_BRANCH_NAME)
            KV_BRANCH_LENGTH_CASE (BooleanAndJumpFalse)
            KV_BRANCH_LENGTH_CASE (BooleanOrJumpFalse)
           #undef KV_BRANCH_LENGTH_CASE
           #define KV_STORE_LENGTH_CASE(name, ...) case KVDecodedOp::name: length = 4; break;
            KV_INT_BINARY_OP_LIST (KV_STORE_LENGTH_CASE, KV_DECODED_OP_CONST_STORE_NAME)
           #undef KV_STORE_LENGTH_CASE
           #define KV_LOCAL_STORE_LENGTH_CASE(name, ...) case KVDecodedOp::name: length = 5; break;
            KV_INT_BINARY_OP_LIST (KV_LOCAL_STORE_LENGTH_CASE, KV_DECODED_OP_LOCAL_STORE_NAME)
           #undef KV_LOCAL_STORE_LENGTH_CASE
           #define KV_LOCAL_JUMP_LENGTH_CASE(name, ...) case KVDecodedOp::name: length = 8; break;
            KV_INT_COMPARE_OP_LIST (KV_LOCAL_JUMP_LENGTH_CASE, KV_DECODED_OP_LOCAL_JUMP_NAME)
            KV_INT_COMPARE_OP_LIST (KV_LOCAL_JUMP_LENGTH_CASE, KV_DECODED_OP_GLOBAL_JUMP_NAME)
           #undef KV_LOCAL_JUMP_LENGTH_CASE
           #define KV_BOUND_JUMP_LENGTH_CASE(name, ...) case KVDecodedOp::name: length = 12; break;
            KV_INT_COMPARE_OP_LIST (KV_BOUND_JUMP_LENGTH_CASE, KV_DECODED_OP_LOCAL_BOUND_JUMP_NAME)
           #undef KV_BOUND_JUMP_LENGTH_CASE
            case KVDecodedOp::LocalConstComparisonsAndJumpFalse: length = 15; break;
           #define KV_ELEMENT_JUMP_LENGTH_CASE(name, ...) case KVDecodedOp::name: length = 13; break;
            KV_STRING_COMPARE_OP_LIST (KV_ELEMENT_JUMP_LENGTH_CASE, KV_DECODED_OP_ELEMENT_JUMP_NAME)
            KV_STRING_COMPARE_OP_LIST (KV_ELEMENT_JUMP_LENGTH_CASE, KV_DECODED_OP_GLOBAL_ELEMENT_JUMP_NAME)
            KV_STRING_COMPARE_OP_LIST (KV_ELEMENT_JUMP_LENGTH_CASE, KV_DECODED_OP_TO_ELEMENT_JUMP_NAME)
            KV_STRING_COMPARE_OP_LIST (KV_ELEMENT_JUMP_LENGTH_CASE, KV_DECODED_OP_GLOBAL_TO_ELEMENT_JUMP_NAME)
           #undef KV_ELEMENT_JUMP_LENGTH_CASE
            case KVDecodedOp::StoreLocalToElement:              length = 9; break;
            case KVDecodedOp::StoreLocalToElementPlusConst:     length = 12; break;
            case KVDecodedOp::CopyElementLocalLocal:            length = 13; break;
            case KVDecodedOp::CopyElementLocalLocalPlusConst:   length = 16; break;
            // A store that ends a statement: the next statement, or where a jump there leads.
            case KVDecodedOp::StoreIntValue:
            case KVDecodedOp::StoreStringValue:
            case KVDecodedOp::StoreIntArrayValue:
            case KVDecodedOp::StoreBooleanArrayValue:
            case KVDecodedOp::StoreDoubleArrayValue:
            case KVDecodedOp::Store64:              length = 1; break;
            case KVDecodedOp::CopyLocalInt:
            case KVDecodedOp::CopyLocalDouble:      length = 6; break;
            case KVDecodedOp::IncrementLocalInt:
            case KVDecodedOp::IncrementGlobalInt:   length = 9; break;
            default:                                continue;
        }

        // The sequence lies inside the code (the fusion checked its entries), so the
        // entry after it exists (the last is the one past the code).
        const auto next = throughJumps (i + length);
        entry.b = next >= 0 ? next : i + length;
    }

    // Two copies between locals, the second straight after the first and reading no
    // byte the first writes, run as one (the second's entry keeps its own operation).
    for (int i = 0; i + 6 < codeWords; ++i)
    {
        auto& entry = decoded[(size_t) i];
        const auto& second = decoded[(size_t) i + 6];

        for (auto [copy, pair, size] : { std::tuple<KVDecodedOp, KVDecodedOp, int> { KVDecodedOp::CopyLocalInt, KVDecodedOp::CopyLocalIntPair, 4 },
                                         std::tuple<KVDecodedOp, KVDecodedOp, int> { KVDecodedOp::CopyLocalDouble, KVDecodedOp::CopyLocalDoublePair, 8 } })
        {
            if (entry.op != (std::uint16_t) copy || second.op != (std::uint16_t) copy || entry.b != i + 6)
                continue;

            const auto firstDestination = (std::int64_t) entry.a, secondSource = (std::int64_t) decoded[(size_t) i + 8].a;

            if (secondSource + size <= firstDestination || secondSource >= firstDestination + size)
                entry.op = (std::uint16_t) pair;
        }
    }

    // A loop step on a local (i = i + k) that goes on to the loop test on the same local
    // runs the test itself (the test's entry keeps its own operation for the first time
    // round and for the jumps that land there). The step finds the test through its store's
    // entry, which goes on there as the step does, and takes the test's continuation as its
    // own b.
    for (int i = 0; i < codeWords; ++i)
    {
        auto& entry = decoded[(size_t) i];

        if (entry.op == (std::uint16_t) KVDecodedOp::IncrementLocalInt && entry.b >= 0 && entry.b < codeWords
             && decoded[(size_t) i + 2].a == entry.a && decoded[(size_t) entry.b].a == entry.a && decoded[(size_t) i + 8].b == entry.b)
        {
            const auto test = (KVDecodedOp) decoded[(size_t) entry.b].op;
            auto fused = stepBefore (test);

            if (fused == KVDecodedOp::Rare)
                fused = boundStepBefore (test);

            if (fused != KVDecodedOp::Rare)
            {
                entry.op = (std::uint16_t) fused;
                entry.b = decoded[(size_t) entry.b].b;
            }
        }
    }

    // A step x = x + k on a local that goes on to a test of two locals against constants
    // joined by And (While found < 0 And j < n) runs the test itself (the test's entry keeps
    // its own operation).
    for (int i = 0; i < codeWords; ++i)
    {
        auto& entry = decoded[(size_t) i];

        if (entry.op == (std::uint16_t) KVDecodedOp::IncrementLocalInt && entry.b >= 0 && entry.b < codeWords
             && decoded[(size_t) entry.b].op == (std::uint16_t) KVDecodedOp::LocalConstComparisonsAndJumpFalse)
            entry.op = (std::uint16_t) KVDecodedOp::IncrementLocalIntAndComparisons;
    }

    // x = y op a[i] whose store goes on to the step i = i + k with the test i < n on the
    // same index runs the step and the test too.
    for (int i = 0; i + 13 < codeWords; ++i)
    {
        auto& entry = decoded[(size_t) i];
        const auto fused = withElementAndStep ((KVDecodedOp) entry.op);
        const auto next = decoded[(size_t) i + 13].b;

        if (fused != KVDecodedOp::Rare && next >= 0 && next < codeWords
             && decoded[(size_t) next].op == (std::uint16_t) KVDecodedOp::CompareLT_IntegerLocalStep
             && decoded[(size_t) next].a == decoded[(size_t) i + 8].a)
            entry.op = (std::uint16_t) fused;
    }

    // A call of a function whose code starts with its Enter runs the Enter too (the Enter's
    // entry keeps its own operation).
    for (int i = 0; i < codeWords; ++i)
    {
        auto& entry = decoded[(size_t) i];

        if (entry.op == (std::uint16_t) KVDecodedOp::CallInternal && entry.b >= 0 && entry.b < codeWords
             && decoded[(size_t) entry.b].op == (std::uint16_t) KVDecodedOp::Enter)
            entry.op = (std::uint16_t) KVDecodedOp::CallInternalEnter;
    }

    // The operations on several locals check the stretch of the frame that holds them
    // all: its start relative to the frame pointer and its length, in c. Locals too far
    // apart for that (no code generator's frame) leave the operation to its first
    // instruction, or to the first of a pair of copies.
    for (int i = 0; i < codeWords; ++i)
    {
        auto& entry = decoded[(size_t) i];
        const auto frame = frameLocalsOf ((KVDecodedOp) entry.op);

        if (frame.count == 0)
            continue;

        std::int64_t low = INT64_MAX, high = INT64_MIN;

        for (int k = 0; k < frame.count; ++k)
        {
            const auto offset = (std::int64_t) decoded[(size_t) (i + frame.locals[k].entry)].a;
            low = std::min (low, offset);
            high = std::max (high, offset + frame.locals[k].bytes);
        }

        // (The interpreter's compare of a stretch wraps safely in images below 2 GB less
        // twice the largest stretch.)
        if (low >= INT16_MIN && low <= INT16_MAX && high - low <= 0xffff && imageSize < INT_MAX - 0x20000)
            entry.c = (std::int32_t) ((std::uint32_t) (std::uint16_t) (std::int16_t) low | ((std::uint32_t) (high - low) << 16));
        else
            entry.op = (std::uint16_t) (entry.op == (std::uint16_t) KVDecodedOp::CopyLocalIntPair ? KVDecodedOp::CopyLocalInt
                                                                                                    : KVDecodedOp::PushLocalVariableAddress);
    }

    // A loop step fused with its test keeps the test's bound.
    for (int i = 0; i < codeWords; ++i)
    {
        auto& entry = decoded[(size_t) i];

        switch ((KVDecodedOp) entry.op)
        {
           #define KV_STEP_BOUND_CASE(name, ...) case KVDecodedOp::name:
            KV_INT_COMPARE_OP_LIST (KV_STEP_BOUND_CASE, KV_DECODED_OP_STEP_NAME)
           #undef KV_STEP_BOUND_CASE
                entry.c = decoded[(size_t) decoded[(size_t) i + 8].b + 3].a;
                break;

            default:
                break;
        }
    }

    // x = (... + k) op k2: the first operation as left * m + n, m in the first PushInt's
    // c, n in its operation's.
    for (int i = 0; i + 2 < codeWords; ++i)
    {
        switch ((KVDecodedOp) decoded[(size_t) i].op)
        {
           #define KV_AFTER_CONST_CASE(name, ...) case KVDecodedOp::name:
            KV_INT_ARITHMETIC_OP_LIST (KV_AFTER_CONST_CASE, KV_DECODED_OP_AFTER_CONST_STORE_NAME)
           #undef KV_AFTER_CONST_CASE
            {
                const auto k = decoded[(size_t) i].a;
                const auto first = (KVDecodedOp) decoded[(size_t) i + 2].op;
                decoded[(size_t) i].c = first == KVDecodedOp::IntMultiply ? k : 1;
                decoded[(size_t) i + 2].c = first == KVDecodedOp::IntPlus ? k
                                          : first == KVDecodedOp::IntMinus ? (std::int32_t) (0u - (std::uint32_t) k) : 0;
                break;
            }

            default:
                break;
        }
    }

    // A string element's test that is the whole body of a loop on its index runs the loop's
    // rounds itself (KVFusedSteps::searchOn): bit 2 of its c for a For loop (its JumpFalse
    // leads to the loop's step on the index, which goes on to the test), bit 3 for a While
    // loop on a test of two locals whose body ends in the step j = j + k on the index
    // (its JumpFalse leads to that step, whose test goes on to the test of the element).
    for (int i = 0; i + 12 < codeWords; ++i)
    {
        int indexEntry = 0;

        switch ((KVDecodedOp) decoded[(size_t) i].op)
        {
           #define KV_ELEMENT_JUMP_CASE(name, ...) case KVDecodedOp::name:
            KV_STRING_COMPARE_OP_LIST (KV_ELEMENT_JUMP_CASE, KV_DECODED_OP_ELEMENT_JUMP_NAME)
            KV_STRING_COMPARE_OP_LIST (KV_ELEMENT_JUMP_CASE, KV_DECODED_OP_GLOBAL_ELEMENT_JUMP_NAME)
                indexEntry = 3;
                break;
            KV_STRING_COMPARE_OP_LIST (KV_ELEMENT_JUMP_CASE, KV_DECODED_OP_TO_ELEMENT_JUMP_NAME)
            KV_STRING_COMPARE_OP_LIST (KV_ELEMENT_JUMP_CASE, KV_DECODED_OP_GLOBAL_TO_ELEMENT_JUMP_NAME)
                indexEntry = 6;
                break;
           #undef KV_ELEMENT_JUMP_CASE
            default:
                continue;
        }

        const auto index = decoded[(size_t) (i + indexEntry)].a;
        const auto step = decoded[(size_t) i + 11].b;

        if (step < 0 || step >= codeWords || decoded[(size_t) step].a != index)
            continue;

        const auto& stepEntry = decoded[(size_t) step];

        if (stepEntry.op == (std::uint16_t) KVDecodedOp::CompareLT_IntegerLocalStep && stepEntry.b == i)
            decoded[(size_t) i].c |= 4;

        // (The step adds to its own variable, and the test reads the index once.)
        if (stepEntry.op == (std::uint16_t) KVDecodedOp::IncrementLocalIntAndComparisons && step + 2 < codeWords
             && decoded[(size_t) step + 2].a == index && stepEntry.b >= 0 && stepEntry.b + 9 < codeWords)
        {
            const auto& test = decoded[(size_t) stepEntry.b];

            if (test.b == i && (test.a == index) != (decoded[(size_t) stepEntry.b + 6].a == index))
                decoded[(size_t) i].c |= 8;
        }
    }

    // Past the last word: the fetch there fails.
    decoded[(size_t) codeWords].op = (std::uint16_t) KVDecodedOp::OutsideCode;
    decoded[(size_t) codeWords].words = 0;
}

// A message variable handed to one of the engine's message readers (n = GetNoteNumber (m),
// If IsNoteOn (m) Then): the load of the variable takes the reader (which the bound
// functions tell, so this runs once they are bound) and a JumpFalse after the call;
// the address of a local before it and the StoreIntValue after the call make the
// statement one operation from that address.
void RuntimeEngine::fuseMessageReaders()
{
    const int codeWords = (int) decoded.size() - 1;
    auto opAt = [&] (int i) { return i >= 0 && i < codeWords ? (KVDecodedOp) decoded[(size_t) i].op : KVDecodedOp::Rare; };

    for (int i = 0; i + 3 < codeWords; ++i)
    {
        if (opAt (i) != KVDecodedOp::LoadLocalMidiMessage || opAt (i + 3) != KVDecodedOp::CallExternal)
            continue;

        const auto index = decoded[(size_t) i + 3].a;

        if (index < 0 || index >= (int) externalReaders.size() || externalReaders[(size_t) index] < 0)
            continue;

        decoded[(size_t) i].op = (std::uint16_t) KVDecodedOp::ReadLocalMidiMessage;
        decoded[(size_t) i].b = externalReaders[(size_t) index] | (opAt (i + 5) == KVDecodedOp::JumpFalse ? 0x100 : 0);

        if (opAt (i - 2) == KVDecodedOp::PushLocalVariableAddress && opAt (i + 5) == KVDecodedOp::StoreIntValue)
            decoded[(size_t) i - 2].op = (std::uint16_t) KVDecodedOp::StoreReadLocalMidiMessage;
    }
}

// A call of the engine's own Size (pushArraySize) runs as an operation of its own,
// which makes the call itself for anything but an array of the engine's own.
void RuntimeEngine::inlineArraySizes()
{
    using Reader = void (*) (RuntimeEngine&);
    const int codeWords = (int) decoded.size() - 1;

    for (int i = 0; i < codeWords; ++i)
    {
        auto& entry = decoded[(size_t) i];

        if (entry.op != (std::uint16_t) KVDecodedOp::CallExternal || entry.a < 0 || entry.a >= (int) externalFunctions.size())
            continue;

        const auto* reader = externalFunctions[(size_t) entry.a].target<Reader>();

        if (reader != nullptr && *reader == &pushArraySize)
            entry.op = (std::uint16_t) KVDecodedOp::CallArraySize;
    }
}
