// The engine's translation of a loaded program's code into the form the interpreter
// loop runs (see KVDecodedOps.h): one entry per code word, made once at load.
#include "script/vm/RuntimeEngine.h"
#include "script/vm/KVDecodedOps.h"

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
            case (int) KVOpcode::StoreDoubleValue:
            case (int) KVOpcode::StoreObject:               return KVDecodedOp::Store64;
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

    /** The integer operation fused with a PushInt before it, or Rare for none. */
    KVDecodedOp withConstantOperand (KVDecodedOp op) noexcept
    {
        switch (op)
        {
           #define KV_CONST_CASE(name, ...) case KVDecodedOp::name: return KVDecodedOp::KV_DECODED_JOIN (name, Const);
            KV_INT_BINARY_OP_LIST (KV_CONST_CASE, KV_DECODED_OP_NAME)
           #undef KV_CONST_CASE
            default: return KVDecodedOp::Rare;
        }
    }

    /** The integer comparison fused with a PushInt before it and a JumpFalse after it,
        or Rare for none. */
    KVDecodedOp withConstantOperandAndJump (KVDecodedOp op) noexcept
    {
        switch (op)
        {
           #define KV_JUMP_CASE(name, ...) case KVDecodedOp::name: return KVDecodedOp::KV_DECODED_JOIN (name, ConstJumpFalse);
            KV_INT_COMPARE_OP_LIST (KV_JUMP_CASE, KV_DECODED_OP_NAME)
           #undef KV_JUMP_CASE
            default: return KVDecodedOp::Rare;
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

        for (auto [address, load, increment] : { std::tuple<D, D, D> { D::PushLocalVariableAddress, D::LoadLocalInt, D::IncrementLocalInt },
                                                  std::tuple<D, D, D> { D::PushGlobalVariableAddress, D::LoadGlobalInt, D::IncrementGlobalInt } })
        {
            if (ops[i] != address)
                continue;

            if (matches ({ { 2, address }, { 4, D::DerefIntSizeValue }, { 5, D::PushInt }, { 7, D::IntPlus }, { 8, D::StoreIntValue } }))
                return increment;

            if (matches ({ { 2, D::DerefIntSizeValue } }))
                return load;
        }

        if (matches ({ { 0, D::PushLocalVariableAddress }, { 2, D::DerefReference } }))
            return D::LoadLocalReference;

        if (ops[i] == D::PushInt && i + 2 < ops.size())
        {
            if (i + 3 < ops.size() && ops[i + 3] == D::JumpFalse && withConstantOperandAndJump (ops[i + 2]) != D::Rare)
                return withConstantOperandAndJump (ops[i + 2]);

            return withConstantOperand (ops[i + 2]);
        }

        if (matches ({ { 0, D::Leave }, { 2, D::Return } }))
            return D::LeaveReturn;

        return D::Rare;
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

    // Past the last word: the fetch there fails.
    decoded[(size_t) codeWords].op = (std::uint16_t) KVDecodedOp::OutsideCode;
    decoded[(size_t) codeWords].words = 0;
}
