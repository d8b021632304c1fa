#pragma once

#include "script/vm/RuntimeEngine.h"
#include "script/vm/KVDecodedOps.h"
#include "script/vm/KVScriptArithmetic.h"
#include "script/vm/KVSDynamicArrayInstance.h"
#include "script/vm/KVSRTString.h"
#include "base/RuntimeFlags.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>

/*
    The state of a run of the interpreter loop (RuntimeEngine::runLoop) and its fused
    steps: the sequences of instructions that the decoding at load found (see
    KVDecodedOps.h, whose table names each step, the member here that runs it and the
    operation that runs its first instruction alone).

    A step checks up front everything its instructions would check one by one; when any
    check would fail it changes nothing that matters and answers `alone`, and the loop
    runs the first instruction by itself (so that a failure is reported by the
    instruction that meets it). Otherwise it leaves the stack, the memory above the stack
    and the variables exactly as the sequence would, and answers where the loop goes on.
    The steps of an operation family take the operation as a function of left and right.

    The loop keeps its stack and frame pointers here (SP and FP, written back to the
    engine before anything else may look at them), with the array an element access
    found last and the frame checks that steps passed (see FrameChecked). Every member
    runs inline in the loop; nothing here may keep its address. Only the interpreter
    includes this header. Used by the thread that runs the script.
*/
// Texts read a word at a time (see KVFusedSteps::wordAt), except where AddressSanitizer
// watches every byte past a buffer's end.
#if defined (__SANITIZE_ADDRESS__) || ! JUCE_LITTLE_ENDIAN
 #define KV_WORDS_OF_TEXTS 0
#else
 #define KV_WORDS_OF_TEXTS 1
#endif

#if defined (__GNUC__)
 // A lambda that runs inline where it is called, as the steps themselves do.
 #define KV_INLINE_LAMBDA __attribute__ ((always_inline))
#else
 #define KV_INLINE_LAMBDA
#endif

class KVFusedSteps
{
public:
    using DecodedWord = RuntimeEngine::DecodedWord;
    using FrameChecked = RuntimeEngine::FrameChecked;
    using MidiValue = RuntimeEngine::MidiValue;

    /** Where the loop goes on after a step. The entry it goes on with (for every kind
        but transfer, alone and stop) is then in goesOnAt, the code address of a transfer
        in transferTarget: the loop keeps those in registers of their own, as it keeps
        its own pc. */
    enum class Flow : std::uint8_t
    {
        next,           // on to the entry
        entry,          // on to the entry, a stop request honoured first
        statement,      // on to the entry that follows a statement (RuntimeEngine::runLoop)
        transfer,       // to the code address
        alone,          // the step's first instruction runs by itself
        stop,           // the run ends
        stackOverflow, stackUnderflow, outsideData   // at the entry, SP the address that failed
    };

    const DecodedWord* goesOnAt = nullptr;
    std::int64_t transferTarget = 0;

    /** Variables of the frame (local) or the globals (global), for the steps that
        serve both. */
    enum Scope { local, global };

    forcedinline explicit KVFusedSteps (RuntimeEngine& e) noexcept
        : engine (e), memory (e.image.get()), memoryEnd (e.imageSize), dataStart (e.globalBase),
          stackStart (e.stackBase), codeWords ((int) e.decoded.size() - 1), code (e.decoded.data()),
          SP (e.sp), FP (e.fp)
    {
    }

    RuntimeEngine& engine;
    std::uint8_t* const memory;
    const int memoryEnd, dataStart, stackStart, codeWords;
    const DecodedWord* const code;
    int SP, FP;
    // The array of this engine's own that an element access found last: while the loop
    // runs on, nothing can delete it (objects go only in calls out of the loop, after
    // which syncIn forgets it), so the next access to the same array needs no look-up.
    const void* knownArray = nullptr;
    // Likewise the string of the engine's own a step found last whose reference had been
    // read from a variable (such a string lives until the run ends).
    const KVSRTString* knownString = nullptr;
    // For each kind of element step, the entry whose variables and stack room passed their
    // checks last, with the frame and stack pointers they passed with: those checks depend
    // on nothing else, so going round a loop of such steps needs them once.
    FrameChecked elementStatementFrame, elementsCompareFrame, boundStepFrame,
                 elementToLocalFrame, localToElementFrame, elementCopyFrame, stringElementFrame,
                 doubleUpdateFrame, doubleElementFrame;

    /** SP and FP written back to the engine, before a call that may look at them. */
    forcedinline void syncOut() noexcept        { engine.sp = SP; engine.fp = FP; }

    /** SP and FP read back after such a call; the known array forgotten. */
    forcedinline void syncIn() noexcept         { SP = engine.sp; FP = engine.fp; knownArray = nullptr; knownString = nullptr; }

    forcedinline bool stopRequested() const noexcept    { return engine.halted.load (std::memory_order_relaxed); }
    static forcedinline bool checking() noexcept                     { return RuntimeFlags::kvscriptRuntimeChecking.load (std::memory_order_relaxed); }

    /** The array of this engine's own with element type Element that a reference names,
        or nullptr. */
    template <typename Element>
    forcedinline KVSDynamicArrayInstance<Element>* findOwnArray (std::uint64_t reference) noexcept
    {
        void* const r = reinterpret_cast<void*> ((std::uintptr_t) reference);

        if (__builtin_expect (r == knownArray && r != nullptr
                                && static_cast<KVSRTBaseObject*> (r)->getTypeTag() == KVSRTTypeTagOf<KVSDynamicArrayInstance<Element>>::value, 1))
            return static_cast<KVSDynamicArrayInstance<Element>*> (static_cast<KVSRTBaseObject*> (r));

        auto* const array = engine.findOwnObject<KVSDynamicArrayInstance<Element>> (r);

        if (array != nullptr)
            knownArray = r;

        return array;
    }

    //==============================================================================
    // Calls, frames and system functions.

    // CallInternal into the function's Enter: the call and the Enter as one step when the
    // stack has room for both (else the call runs alone, and the Enter after it).
    forcedinline Flow callInternalEnter (const DecodedWord* pc) noexcept
    {
        const DecodedWord* const enter = code + pc->b;
        const std::int64_t newSP = (std::int64_t) SP + 8 + enter->a;

        if (SP > memoryEnd - 8 || newSP < stackStart || newSP > memoryEnd || stopRequested())
            return alone (pc);

        const std::int32_t returnAddress = offsetOf (pc) + 8;
        std::memcpy (memory + SP, &returnAddress, 4);
        std::memcpy (memory + SP + 4, &FP, 4);
        FP = SP + 8;
        SP = (int) newSP;
        return next (enter + 2);
    }

    // Size (a) of the engine's own: an array of this engine's own (found as a call finds
    // it) gives its length without the call; the stack is left as the call leaves it
    // (the reference popped, the length pushed where it lay). Anything else makes the call.
    forcedinline Flow callArraySize (const DecodedWord* pc) noexcept
    {
        if (SP - 8 < stackStart)
            return alone (pc);

        std::uint64_t bits;
        std::memcpy (&bits, memory + SP - 8, 8);
        const void* const reference = reinterpret_cast<const void*> ((std::uintptr_t) bits);

        if (! engine.runObjects.contains (reference))
            return alone (pc);

        auto* const array = RuntimeEngine::findTaggedArray (static_cast<KVSRTBaseObject*> (const_cast<void*> (reference)));

        if (array == nullptr)
            return alone (pc);

        const std::int32_t length = array->getLength();
        std::memcpy (memory + SP - 8, &length, 4);
        SP -= 4;

        // A stop request ends the run after the call, as a call's does.
        if (stopRequested())
            return stop();

        return next (pc + 2);
    }

    // Leave n; Return m: the two run one after the other, each with its own checks.
    forcedinline Flow leaveReturn (const DecodedWord* pc) noexcept
    {
        if (auto failed = leave (pc); failed != Flow::next)
            return failed;

        pc += 2;

        if (SP - 4 < stackStart)
            return goOn (Flow::stackUnderflow, pc);

        SP -= 4;
        std::int32_t returnAddress;
        std::memcpy (&returnAddress, memory + SP, 4);

        if (auto failed = setSP (pc, (std::int64_t) SP - pc->a); failed != Flow::next)
            return failed;

        return transfer (returnAddress);
    }

    // Leave; Stop: the end of a callback.
    forcedinline Flow leaveStop (const DecodedWord* pc) noexcept
    {
        if (auto failed = leave (pc); failed != Flow::next)
            return failed;

        return stop();
    }

    //==============================================================================
    // Strings: a piece appended in place to the sum a run is making (see
    // RuntimeEngine::findAppendableTemporary), else the two instructions alone.

    // PushStringConstant k; StringConcat
    forcedinline Flow stringConcatConstant (const DecodedWord* pc)
    {
        syncOut();

        if (! engine.appendConstantToTemporary (pc->a))
            return alone (pc);

        return next (pc + 3);
    }

    // IntToString; StringConcat
    forcedinline Flow stringConcatInt (const DecodedWord* pc)
    {
        syncOut();

        if (! engine.appendIntToTemporary())
            return alone (pc);

        syncIn();
        return next (pc + 2);
    }

    // RecallStringArrayValue; StringConcat with a left operand that a variable holds
    // (s + parts[j]): the element's text goes straight into the new sum, without a
    // temporary copy of its own, whose stack slot is left holding a null reference.
    // Anything else (no array of this engine's own, an index outside it, a left operand
    // that is not such a string, a sum that could pass the limit) runs the two alone.
    forcedinline Flow stringConcatArrayElement (const DecodedWord* pc)
    {
        if (SP - 20 < stackStart)
            return alone (pc);

        std::int32_t index;
        std::uint64_t arrayBits, leftBits;
        std::memcpy (&index, memory + SP - 4, 4);
        std::memcpy (&arrayBits, memory + SP - 12, 8);
        std::memcpy (&leftBits, memory + SP - 20, 8);
        auto* array = engine.findOwnObject<KVSDynamicArrayInstance<juce::String>> (reinterpret_cast<void*> ((std::uintptr_t) arrayBits));
        auto* left = engine.findOwnObject<KVSRTString> (reinterpret_cast<void*> ((std::uintptr_t) leftBits));

        // (left is one of this engine's objects: isUnreachableTemporary without its look-up.)
        if (array == nullptr || left == nullptr || index < 0 || index >= array->getLength()
             || index >= KVSDynamicArray::capacity || (! left->referenceCopied && left->temporarySlot >= 0))
            return alone (pc);

        // What the two would charge: the element's temporary, then (that one released)
        // the sum.
        constexpr std::size_t bytesPerObject = 64;   // as addObject charges
        const auto limit = (std::size_t) juce::jmax (1, RuntimeEngine::temporaryMemoryLimitMB.load (std::memory_order_relaxed)) * 1024 * 1024;
        const auto& element = array->elements[index];
        const auto leftBytes = engine.measureText (*left);
        const auto rightBytes = element.getCharPointer().sizeInBytes() - 1;

        if (engine.temporaryBytes + bytesPerObject + rightBytes + 1 > limit
             || engine.temporaryBytes + bytesPerObject + leftBytes + rightBytes + 1 > limit)
            return alone (pc);

        const auto roomBytes = juce::jmax ((std::size_t) 64, leftBytes + rightBytes + 1);
        auto text = engine.takeSpareText();
        text.preallocateBytes (roomBytes);
        auto* buffer = text.getCharPointer().getAddress();
        KVScriptArithmetic::copyTextBytes (buffer, left->value.getCharPointer().getAddress(), leftBytes);
        KVScriptArithmetic::copyTextBytes (buffer + leftBytes, element.getCharPointer().getAddress(), rightBytes);
        buffer[leftBytes + rightBytes] = 0;
        engine.sp = SP - 20;
        engine.fp = FP;
        engine.pushSum (std::move (text), leftBytes + rightBytes, roomBytes);
        std::memset (engine.image.get() + engine.sp, 0, 8);
        syncIn();
        return next (pc + 2);
    }

    // <string comparison>: the texts of two of the engine's own strings compared (see
    // KVSRTString::compareText), the operands consumed as the comparison consumes them
    // (a temporary that nothing else reaches released, the right one first). Anything
    // else, and the same string on both sides, runs as a rare opcode.
    template <typename Operation>
    forcedinline Flow compareStrings (const DecodedWord* pc, Operation op) noexcept
    {
        if (SP - 16 < stackStart)
            return alone (pc);

        std::uint64_t leftBits, rightBits;
        std::memcpy (&rightBits, memory + SP - 8, 8);
        std::memcpy (&leftBits, memory + SP - 16, 8);
        auto* const right = ownString (rightBits);
        auto* const left = ownString (leftBits);

        if (left == nullptr || right == nullptr || left == right)
            return alone (pc);

        const std::int32_t holds = op (compareTexts (left->value, right->value), 0);
        engine.releaseIfUnreachable (right);
        engine.releaseIfUnreachable (left);
        SP -= 16;
        std::memcpy (memory + SP, &holds, 4);
        SP += 4;
        return next (pc + 1);
    }

    // RecallStringArrayValue; <string comparison>: an element of a string array of the
    // engine's own compared with the string below the array's reference, without the
    // temporary copy of the element (the run's limit on temporaries as it would have
    // checked that copy). Anything else runs the two alone.
    template <typename Operation>
    forcedinline Flow compareElement (const DecodedWord* pc, Operation op) noexcept
    {
        if (SP - 20 < stackStart)
            return alone (pc);

        std::int32_t index;
        std::uint64_t arrayBits, leftBits;
        std::memcpy (&index, memory + SP - 4, 4);
        std::memcpy (&arrayBits, memory + SP - 12, 8);
        std::memcpy (&leftBits, memory + SP - 20, 8);
        const auto* const element = ownElement (arrayBits, index);
        auto* const left = ownString (leftBits);

        if (element == nullptr || left == nullptr)
            return alone (pc);

        const std::int32_t holds = op (compareTexts (left->value, *element), 0);
        engine.releaseIfUnreachable (left);
        SP -= 20;
        std::memcpy (memory + SP, &holds, 4);
        SP += 4;
        return next (pc + 2);
    }

    // RecallStringArrayValue; PushLocal/GlobalVariableAddress s; DerefString; <string
    // comparison>: the element compared with a string variable (a[i] == name), on the
    // same terms; the variable's string is noted as read from a variable, as its load
    // notes it.
    template <typename Operation>
    forcedinline Flow compareElementWithVariable (const DecodedWord* pc, Operation op) noexcept
    {
        if (SP - 12 < stackStart || SP > memoryEnd - 8)
            return alone (pc);

        std::int32_t index;
        std::uint64_t arrayBits, variableBits;
        std::memcpy (&index, memory + SP - 4, 4);
        std::memcpy (&arrayBits, memory + SP - 12, 8);
        const auto* const element = ownElement (arrayBits, index);
        const std::int32_t address = wrapAdd (pc[1].op == (std::uint16_t) KVDecodedOp::PushLocalVariableAddress ? FP : dataStart, pc[1].a);

        // (The variable lies below what the steps alone would push.)
        if (element == nullptr || ! inData (address, 8) || (std::int64_t) address + 8 > SP - 12)
            return alone (pc);

        std::memcpy (&variableBits, memory + address, 8);
        auto* const variable = variableString (variableBits);

        if (variable == nullptr)
            return alone (pc);

        const std::int32_t holds = op (compareTexts (*element, variable->value), 0);
        SP -= 12;
        std::memcpy (memory + SP, &holds, 4);
        SP += 4;
        return next (pc + 5);
    }

    // PushLocal/GlobalVariableAddress a; DerefReference; PushLocalVariableAddress j;
    // DerefIntSizeValue; RecallStringArrayValue; PushLocal/GlobalVariableAddress s;
    // DerefString; <string comparison>; JumpFalse (If a[j] op s Then), or the same with
    // s loaded first (If s op a[j] Then): the element of a string array of the engine's
    // own compared with a string of its own where they lie, on the terms of
    // compareElementWithVariable. The variables lie below the stack; the scratch above it
    // keeps nothing the comparison would have left (the element's temporary was never
    // made). Which of a and s are globals is in the entry's c (bits 0 and 1).
    template <bool elementFirst, typename Operation>
    forcedinline Flow compareElementAndJump (const DecodedWord* pc, Operation op) noexcept
    {
        constexpr int arrayEntry = elementFirst ? 0 : 3, stringEntry = elementFirst ? 7 : 0;
        const std::int32_t arrayAddress = wrapAdd ((pc->c & 1) != 0 ? dataStart : FP, pc[arrayEntry].a);
        const std::int32_t indexAddress = wrapAdd (FP, pc[arrayEntry + 3].a);
        const std::int32_t stringAddress = wrapAdd ((pc->c & 2) != 0 ? dataStart : FP, pc[stringEntry].a);

        if (unchecked (stringElementFrame, pc))
        {
            if (SP > memoryEnd - 16 || ! belowStack (arrayAddress, 8) || ! belowStack (indexAddress, 4) || ! belowStack (stringAddress, 8))
                return alone (pc);

            passed (stringElementFrame, pc);
        }

        std::uint64_t arrayBits, stringBits;
        std::int32_t index;
        std::memcpy (&arrayBits, memory + arrayAddress, 8);
        std::memcpy (&index, memory + indexAddress, 4);
        std::memcpy (&stringBits, memory + stringAddress, 8);
        const auto* const array = findOwnArray<juce::String> (arrayBits);

        if (array == nullptr || ! elementExists (array, index))
            return alone (pc);

        auto* const string = variableString (stringBits);
        int order;

        if (string == nullptr || ! compareElementText<elementFirst> (array->elements[index], string->value, order))
            return alone (pc);

        const std::int32_t holds = op (order, 0);

        if (isTrue (holds) || (pc->c & 12) == 0)
            return branchOn (holds, pc, 11);

        // Out of line, the loop's state written back around it, so that the rest of the loop
        // keeps that state where it keeps it without this step.
        syncOut();
        const auto searched = searchOutOfLine<elementFirst> (engine, pc, op, array, string->value, indexAddress, index, arrayAddress, stringAddress);
        syncIn();
        goesOnAt = searched.goesOnAt;
        transferTarget = searched.transferTarget;
        return searched.flow;
    }

    /** Where searchOn goes on. */
    struct Searched
    {
        Flow flow;
        const DecodedWord* goesOnAt;
        std::int64_t transferTarget;
    };

    template <bool elementFirst, typename Operation>
    static __attribute__ ((noinline)) Searched searchOutOfLine (RuntimeEngine& e, const DecodedWord* pc, Operation op,
                                                                const KVSDynamicArrayInstance<juce::String>* array, const juce::String& text,
                                                                std::int32_t indexAddress, std::int32_t index,
                                                                std::int32_t arrayAddress, std::int32_t stringAddress) noexcept
    {
        KVFusedSteps steps (e);
        const auto flow = steps.searchOn<elementFirst> (pc, op, array, text, indexAddress, index, arrayAddress, stringAddress);
        return { flow, steps.goesOnAt, steps.transferTarget };
    }

    // The test of compareElementAndJump as the whole body of a loop on its index (bit 2 of
    // its c: For j = ...; j < n; j = j + k Do If ... Then ... End End, the loop's step the
    // CompareLT_IntegerLocalStep that the JumpFalse leads to; bit 3: While x op k And j op
    // k2 Do If ... Then ... End j = j + k End, the step the IncrementLocalIntAndComparisons
    // that the JumpFalse leads to), the test at index just failed: the next rounds run in
    // searchElements, the index in a register, each the loop's step and test and then the
    // element's test, until an element's test holds, the loop ends, a stop is requested or
    // an element is one that only its instructions compare. Then the index and what the
    // last step left above the stack are written back, and the loop goes on as the entries
    // would from there. Only the index changes meanwhile (it shares no byte with the other
    // variables, else the rounds run one entry at a time).
    template <bool elementFirst, typename Operation>
    forcedinline Flow searchOn (const DecodedWord* pc, Operation op, const KVSDynamicArrayInstance<juce::String>* array,
                                const juce::String& text, std::int32_t indexAddress, std::int32_t index,
                                std::int32_t arrayAddress, std::int32_t stringAddress) noexcept
    {
        const DecodedWord* const step = code + pc[11].b;
        const std::int32_t increment = step[5].a;
        const bool forLoop = (pc->c & 4) != 0;
        const DecodedWord* const test = forLoop ? step : code + step->b;
        // The While test: which of its two comparisons is on the index, and the other's
        // variable, which stays as it is.
        const bool indexFirst = ! forLoop && test->a == step->a;
        const std::int32_t otherAddress = forLoop ? indexAddress : wrapAdd (FP, indexFirst ? test[6].a : test->a);
        const int mask = forLoop ? 0b001 : (test->c >> (indexFirst ? 0 : 4)) & 7;
        const std::int32_t bound = forLoop ? step->c : (indexFirst ? test[3].a : test[9].a);

        if (! apart (indexAddress, 4, arrayAddress, 8) || ! apart (indexAddress, 4, stringAddress, 8) || ! shortTextsFitTemporaries (engine.temporaryBytes))
            return branchOn (0, pc, 11);

        std::int32_t other = 0, otherHolds = 1;

        if (! forLoop)
        {
            if (! belowStack (otherAddress, 4) || ! apart (indexAddress, 4, otherAddress, 4))
                return branchOn (0, pc, 11);

            std::memcpy (&other, memory + otherAddress, 4);
            const std::int32_t otherBound = indexFirst ? test[9].a : test[3].a;
            otherHolds = (test->c >> ((indexFirst ? 4 : 0) + outcomeOf (other, otherBound))) & 1;

            if (otherHolds == 0)
                return branchOn (0, pc, 11);
        }

        const auto limit = (std::uint32_t) juce::jmin (array->getLength(), (int) KVSDynamicArray::capacity);
        const auto found = searchElements<elementFirst> (array->elements, limit, text, index, increment, bound, mask,
                                                         ! forLoop, engine.halted, op);
        std::memcpy (memory + indexAddress, &found.index, 4);
        const std::int32_t indexHolds = found.how == Search::ended ? 0 : 1;

        if (forLoop)
        {
            // What the step and its test leave.
            std::memcpy (memory + SP, &indexHolds, 4);
            std::memcpy (memory + SP + 4, &bound, 4);
            std::memcpy (memory + SP + 8, &increment, 4);
        }
        else if (found.how == Search::stopped)
        {
            // The step alone, stopped before its test.
            std::memcpy (memory + SP, &indexAddress, 4);
            std::memcpy (memory + SP + 4, &found.index, 4);
            std::memcpy (memory + SP + 8, &increment, 4);
        }
        else
        {
            const std::int32_t secondHolds = indexFirst ? otherHolds : indexHolds;
            const std::int32_t testHolds = indexHolds & otherHolds;
            const std::int32_t secondBound = test[9].a;
            std::memcpy (memory + SP, &testHolds, 4);
            std::memcpy (memory + SP + 4, &secondHolds, 4);
            std::memcpy (memory + SP + 8, &secondBound, 4);
        }

        switch (found.how)
        {
            case Search::holds:     return entry (pc->b);
            case Search::stopped:   return stop();
            case Search::undecided: return entry ((std::int32_t) (pc - code));
            case Search::ended:     default: break;
        }

        return forLoop ? endOfLoopTest (0, step, code + step[8].b + 6) : branchOn (0, test, 13);
    }

    //==============================================================================
    // Loads of variables.

    // PushLocal/GlobalVariableAddress x; IncrementSP n: the address a function's result
    // is stored to and the room for the result.
    template <Scope scope>
    forcedinline Flow addressAndRoom (const DecodedWord* pc) noexcept
    {
        const std::int64_t newSP = (std::int64_t) SP + 4 + pc[2].a;

        if (SP > memoryEnd - 4 || newSP < stackStart || newSP > memoryEnd)
            return alone (pc);

        const std::int32_t address = wrapAdd (base<scope>(), pc->a);
        std::memcpy (memory + SP, &address, 4);
        SP = (int) newSP;
        return next (pc + 4);
    }

    // PushLocal/GlobalVariableAddress x; DerefIntSizeValue
    template <Scope scope>
    forcedinline Flow loadInt (const DecodedWord* pc) noexcept
    {
        const std::int32_t address = wrapAdd (base<scope>(), pc->a);

        if (SP > memoryEnd - 4 || ! inData (address, 4))
            return alone (pc);

        std::memcpy (memory + SP, &address, 4);
        std::int32_t value;
        std::memcpy (&value, memory + address, 4);
        std::memcpy (memory + SP, &value, 4);
        SP += 4;
        return next (pc + 3);
    }

    // PushLocal/GlobalVariableAddress x; RecallObject (or a sysex variable's load)
    template <Scope scope>
    forcedinline Flow loadReference (const DecodedWord* pc) noexcept
    {
        const std::int32_t address = wrapAdd (base<scope>(), pc->a);

        if (SP > memoryEnd - 8 || ! inData (address, 8))
            return alone (pc);

        std::memcpy (memory + SP, &address, 4);
        std::uint64_t bits;
        std::memcpy (&bits, memory + address, 8);
        std::memcpy (memory + SP, &bits, 8);
        SP += 8;
        return next (pc + 3);
    }

    // PushLocalVariableAddress x; DerefDoubleValue. A NaN that the run-time check
    // refuses runs the two alone, so that the error is reported at the load.
    forcedinline Flow loadLocalDouble (const DecodedWord* pc) noexcept
    {
        const std::int32_t address = wrapAdd (FP, pc->a);

        if (SP > memoryEnd - 8 || ! inData (address, 8))
            return alone (pc);

        std::memcpy (memory + SP, &address, 4);
        double value;
        std::memcpy (&value, memory + address, 8);

        if (std::isnan (value) && checking())
            return alone (pc);

        std::memcpy (memory + SP, &value, 8);
        SP += 8;
        return next (pc + 3);
    }

    // PushLocalVariableAddress m; DerefMidiMessageValue: a MIDI message local (or
    // argument) pushed, for a system function that reads it.
    forcedinline Flow loadLocalMidiMessage (const DecodedWord* pc) noexcept
    {
        const std::int32_t address = wrapAdd (FP, pc->a);

        if (SP > memoryEnd - 24 || ! inData (address, 24))
            return alone (pc);

        std::memcpy (memory + SP, &address, 4);
        std::uint8_t value[24];   // through a copy (no call): the source may be the stack itself
        std::memcpy (value, memory + address, 24);
        std::memcpy (memory + SP, value, 24);
        SP += 24;
        return next (pc + 3);
    }

    // The same value handed to one of the engine's message readers (CallExternalFunction
    // after it, the reader in b): its result pushed over the value the call would have
    // popped, without the call; with the JumpFalse after the call when b says so (If
    // IsNoteOn (m) Then). A value that is no short message runs the plain steps, whose
    // call reports it.
    forcedinline Flow readLocalMidiMessage (const DecodedWord* pc) noexcept
    {
        const std::int32_t address = wrapAdd (FP, pc->a);

        if (SP > memoryEnd - 24 || ! inData (address, 24))
            return alone (pc);

        // The stack left as the steps alone leave it: the variable's address, then the
        // value over it (as the address was written, in case the two overlap), then the
        // result over that.
        std::memcpy (memory + SP, &address, 4);
        const auto* const source = memory + address;
        std::int32_t size;
        std::memcpy (&size, source + offsetof (MidiValue, size), 4);

        if (size < 1 || size > (int) sizeof (MidiValue::data))
            return alone (pc);

        const auto result = valueField (pc->b, source, size);
        copyMidiValue (memory + SP, source);
        std::memcpy (memory + SP, &result, 4);
        SP += 4;

        // A stop request ends the run after the call, as a call's does.
        if (stopRequested())
            return stop();

        if ((pc->b & 0x100) == 0)
            return next (pc + 5);

        SP -= 4;
        pc += 5;

        if (isTrue (result))
            return next (pc + 2);

        // (The stop request was looked at just now.)
        if (pc->b >= 0)
            return next (code + pc->b);

        return transfer (pc->a);
    }

    // PushLocalVariableAddress x; a message reader's call as above; StoreIntValue: the
    // statement x = GetNoteNumber (m) for a local int x, on to where the store goes on.
    forcedinline Flow storeReadLocalMidiMessage (const DecodedWord* pc) noexcept
    {
        const std::int32_t destination = wrapAdd (FP, pc->a), address = wrapAdd (FP, pc[2].a);

        if (SP > memoryEnd - 28 || ! inData (address, 24) || ! inData (destination, 4))
            return alone (pc);

        // The stack as the steps alone leave it (see readLocalMidiMessage).
        std::memcpy (memory + SP, &destination, 4);
        std::memcpy (memory + SP + 4, &address, 4);
        const auto* const source = memory + address;
        std::int32_t size;
        std::memcpy (&size, source + offsetof (MidiValue, size), 4);

        if (size < 1 || size > (int) sizeof (MidiValue::data))
            return alone (pc);

        const auto result = valueField (pc[2].b, source, size);
        copyMidiValue (memory + SP + 4, source);
        std::memcpy (memory + SP + 4, &result, 4);

        if (stopRequested())
        {
            SP += 8;
            return stop();
        }

        // On where the store goes on (the stop request was looked at just now).
        std::memcpy (memory + destination, &result, 4);
        return next (code + pc[7].b);
    }

    //==============================================================================
    // Statements on local (and global) ints and doubles.

    // PushLocal/GlobalVariableAddress x; PushLocal/GlobalVariableAddress y;
    // DerefIntSizeValue; PushInt k; IntPlus; StoreIntValue  (x = y + k)
    template <Scope scope>
    forcedinline Flow incrementInt (const DecodedWord* pc) noexcept
    {
        const std::int32_t destination = wrapAdd (base<scope>(), pc->a), source = wrapAdd (base<scope>(), pc[2].a);
        const std::int32_t step = pc[5].a;

        if (SP > memoryEnd - 12 || ! belowStack (source, 4) || ! belowStack (destination, 4))
            return alone (pc);

        std::int32_t value;
        std::memcpy (&value, memory + source, 4);
        value = wrapAdd (value, step);
        std::memcpy (memory + SP, &destination, 4);
        std::memcpy (memory + SP + 4, &value, 4);
        std::memcpy (memory + SP + 8, &step, 4);
        std::memcpy (memory + destination, &value, 4);
        return entry (pc->b);
    }

    // PushLocalVariableAddress x; PushLocalVariableAddress y; DerefIntSizeValue;
    // StoreIntValue: x = y.
    forcedinline Flow copyLocalInt (const DecodedWord* pc) noexcept
    {
        const std::int32_t destination = wrapAdd (FP, pc->a), source = wrapAdd (FP, pc[2].a);

        if (SP > memoryEnd - 8 || ! belowStack (source, 4) || ! belowStack (destination, 4))
            return alone (pc);

        std::int32_t value;
        std::memcpy (&value, memory + source, 4);
        std::memcpy (memory + SP, &destination, 4);
        std::memcpy (memory + SP + 4, &value, 4);
        std::memcpy (memory + destination, &value, 4);
        return statement (pc->b);
    }

    // PushLocalVariableAddress x; PushLocalVariableAddress y; DerefDoubleValue;
    // StoreDoubleValue: x = y for doubles (a NaN that the run-time check refuses runs
    // the instructions alone).
    forcedinline Flow copyLocalDouble (const DecodedWord* pc) noexcept
    {
        const std::int32_t destination = wrapAdd (FP, pc->a), source = wrapAdd (FP, pc[2].a);

        if (SP > memoryEnd - 12 || ! belowStack (source, 8) || ! belowStack (destination, 8))
            return alone (pc);

        double value;
        std::memcpy (&value, memory + source, 8);

        if (std::isnan (value) && checking())
            return alone (pc);

        std::memcpy (memory + SP, &destination, 4);
        std::memcpy (memory + SP + 4, &value, 8);
        std::memcpy (memory + destination, &value, 8);
        return statement (pc->b);
    }

    // Two CopyLocalInt or two CopyLocalDouble, the second straight after the first and
    // reading no byte the first writes (checked at load): both, in order, with all the
    // checks of both made first (else the first runs alone). The double pair makes its
    // variable and stack checks once for a frame and stack pointer (see FrameChecked).
    forcedinline Flow copyLocalIntPair (const DecodedWord* pc) noexcept
    {
        const std::int32_t destination = wrapAdd (FP, pc->a), source = wrapAdd (FP, pc[2].a);
        const std::int32_t secondDestination = wrapAdd (FP, pc[6].a), secondSource = wrapAdd (FP, pc[8].a);

        if (SP > memoryEnd - 8 || ! frameStretchBelowStack (pc))
            return alone (pc);

        std::int32_t value, secondValue;
        std::memcpy (&value, memory + source, 4);
        std::memcpy (&secondValue, memory + secondSource, 4);
        std::memcpy (memory + SP, &destination, 4);
        std::memcpy (memory + SP + 4, &value, 4);
        std::memcpy (memory + destination, &value, 4);
        std::memcpy (memory + SP, &secondDestination, 4);
        std::memcpy (memory + SP + 4, &secondValue, 4);
        std::memcpy (memory + secondDestination, &secondValue, 4);
        return statement (pc[6].b);
    }

    forcedinline Flow copyLocalDoublePair (const DecodedWord* pc) noexcept
    {
        const std::int32_t destination = wrapAdd (FP, pc->a), source = wrapAdd (FP, pc[2].a);
        const std::int32_t secondDestination = wrapAdd (FP, pc[6].a), secondSource = wrapAdd (FP, pc[8].a);
        auto& frame = engine.copyPairChecks[(size_t) (pc - code) & 7];

        if (unchecked (frame, pc))
        {
            if (SP > memoryEnd - 12 || ! belowStack (source, 8)
                 || ! belowStack (destination, 8) || ! belowStack (secondSource, 8) || ! belowStack (secondDestination, 8))
                return alone (pc);

            passed (frame, pc);
        }

        double value, secondValue;
        std::memcpy (&value, memory + source, 8);
        std::memcpy (&secondValue, memory + secondSource, 8);

        if ((std::isnan (value) || std::isnan (secondValue)) && checking())
            return alone (pc);

        std::memcpy (memory + SP, &destination, 4);
        std::memcpy (memory + SP + 4, &value, 8);
        std::memcpy (memory + destination, &value, 8);
        std::memcpy (memory + SP, &secondDestination, 4);
        std::memcpy (memory + SP + 4, &secondValue, 8);
        std::memcpy (memory + secondDestination, &secondValue, 8);
        return statement (pc[6].b);
    }

    // PushLocalVariableAddress x; PushLocalVariableAddress y; DerefIntSizeValue: the
    // address of the variable a statement stores to, then a local it reads first.
    forcedinline Flow addressAndLoadLocalInt (const DecodedWord* pc) noexcept
    {
        const std::int32_t destination = wrapAdd (FP, pc->a), source = wrapAdd (FP, pc[2].a);

        if (SP > memoryEnd - 8 || ! belowStack (source, 4))
            return alone (pc);

        std::int32_t value;
        std::memcpy (&value, memory + source, 4);
        std::memcpy (memory + SP, &destination, 4);
        std::memcpy (memory + SP + 4, &value, 4);
        SP += 8;
        return next (pc + 5);
    }

    // PushLocalVariableAddress x; PushLocalVariableAddress y; DerefDoubleValue: the
    // address of the variable a statement stores to, then a local double it reads first
    // (a NaN that the run-time check refuses runs the instructions alone).
    forcedinline Flow addressAndLoadLocalDouble (const DecodedWord* pc) noexcept
    {
        const std::int32_t destination = wrapAdd (FP, pc->a), source = wrapAdd (FP, pc[2].a);

        if (SP > memoryEnd - 12 || ! belowStack (source, 8))
            return alone (pc);

        double value;
        std::memcpy (&value, memory + source, 8);

        if (std::isnan (value) && checking())
            return alone (pc);

        std::memcpy (memory + SP, &destination, 4);
        std::memcpy (memory + SP + 4, &value, 8);
        SP += 12;
        return next (pc + 5);
    }

    // PushLocalVariableAddress x; PushDouble k: the same with a constant.
    forcedinline Flow addressAndPushDouble (const DecodedWord* pc) noexcept
    {
        const std::int32_t destination = wrapAdd (FP, pc->a);
        const double value = doubleOf (pc[2]);

        if (SP > memoryEnd - 12 || (std::isnan (value) && checking()))
            return alone (pc);

        std::memcpy (memory + SP, &destination, 4);
        std::memcpy (memory + SP + 4, &value, 8);
        SP += 12;
        return next (pc + 5);
    }

    // x = y, x = y * z, either followed by terms + a * b and - a * b, all local doubles,
    // as one statement (its shape in b, see the decoding). Its variables and stack room
    // are checked once for a frame and stack pointer (see FrameChecked, one of the
    // engine's sumOfProductsChecks for each); a NaN anywhere in it ends in the sum, so a
    // sum the run-time check refuses, a variable outside the data or too little stack
    // runs the instructions alone, and the report comes from the one that fails. The
    // scratch above the stack is left as the instructions leave it: the address, the sum,
    // and the last product with its right factor (or the right factor of y * z).
    forcedinline Flow doubleSumOfProductsStore (const DecodedWord* pc) noexcept
    {
        const auto shape = (std::uint32_t) pc->b;
        const int terms = (int) ((shape >> 1) & 31);
        const int end = ((shape & 1) != 0 ? 9 : 5) + 8 * terms;
        const std::int32_t destination = wrapAdd (FP, pc->a);

        auto& frame = engine.sumOfProductsChecks[(size_t) (pc - code) & 7];

        if (unchecked (frame, pc))
        {
            if (SP > memoryEnd - 28 || ! inData (destination, 8) || ! belowStack (wrapAdd (FP, pc[2].a), 8)
                 || ((shape & 1) != 0 && ! belowStack (wrapAdd (FP, pc[5].a), 8)))
                return alone (pc);

            for (int entry = end - 8 * terms; entry < end; entry += 8)
                if (! belowStack (wrapAdd (FP, pc[entry].a), 8) || ! belowStack (wrapAdd (FP, pc[entry + 3].a), 8))
                    return alone (pc);

            passed (frame, pc);
        }

        auto local = [this, pc] (int entry) KV_INLINE_LAMBDA
        {
            double value;
            std::memcpy (&value, memory + wrapAdd (FP, pc[entry].a), 8);
            return value;
        };

        double sum = local (2), product = 0.0, right = 0.0;
        int entry = 5;

        if ((shape & 1) != 0)
        {
            right = local (5);
            sum = sum * right;
            entry = 9;
        }

        for (int term = 0; term < terms; ++term, entry += 8)
        {
            right = local (entry + 3);
            product = local (entry) * right;
            sum = (shape & (1u << (6 + term))) != 0 ? sum - product : sum + product;
        }

        if (std::isnan (sum) && checking())
            return alone (pc);

        std::memcpy (memory + SP, &destination, 4);
        std::memcpy (memory + SP + 4, &sum, 8);

        if (terms > 0)
        {
            std::memcpy (memory + SP + 12, &product, 8);
            std::memcpy (memory + SP + 20, &right, 8);
        }
        else
        {
            std::memcpy (memory + SP + 12, &right, 8);
        }

        std::memcpy (memory + destination, &sum, 8);
        return statement (pc[entry].b);
    }

    // PushLocalVariableAddress x; DerefIntSizeValue; PushInt k; <integer comparison>; the
    // same for a local y and a constant k2; BooleanAnd; JumpFalse target: If x >= k And
    // y <= k2 on locals. The kinds of the two comparisons are masks in the entry's c (of
    // which outcomes of left < right, == and > make each hold); the stack is left as the
    // instructions leave it. A local outside the data below the stack, or no room for the
    // scratch, runs the first instruction alone.
    forcedinline Flow localConstComparisonsAndJumpFalse (const DecodedWord* pc) noexcept
    {
        const std::int32_t first = wrapAdd (FP, pc->a), second = wrapAdd (FP, pc[6].a);

        if (SP > memoryEnd - 12 || ! belowStack (first, 4) || ! belowStack (second, 4))
            return alone (pc);

        return comparisonsAndJump (pc);
    }

    // The test of localConstComparisonsAndJumpFalse, its variables checked.
    forcedinline Flow comparisonsAndJump (const DecodedWord* pc) noexcept
    {
        const std::int32_t first = wrapAdd (FP, pc->a), second = wrapAdd (FP, pc[6].a);
        std::int32_t x, y;
        std::memcpy (&x, memory + first, 4);
        std::memcpy (&y, memory + second, 4);
        const std::int32_t k = pc[3].a, k2 = pc[9].a;
        const auto outcome = [] (std::int32_t left, std::int32_t right) KV_INLINE_LAMBDA { return (left > right ? 2 : 0) + (left == right ? 1 : 0); };
        const std::int32_t firstHolds = (pc->c >> outcome (x, k)) & 1;
        const std::int32_t secondHolds = (pc->c >> (4 + outcome (y, k2))) & 1;
        const std::int32_t holds = firstHolds & secondHolds;
        std::memcpy (memory + SP, &holds, 4);
        std::memcpy (memory + SP + 4, &secondHolds, 4);
        std::memcpy (memory + SP + 8, &k2, 4);
        return branchOn (holds, pc, 13);
    }

    // IncrementLocalInt (x = x + k) whose next entry is a test of two locals against
    // constants joined by And (localConstComparisonsAndJumpFalse): the step, then the test
    // on the new value, leaving above the stack what the two leave (all of it the test's).
    // A stop request runs the step alone, which honours it before the test.
    forcedinline Flow incrementLocalIntAndComparisons (const DecodedWord* pc) noexcept
    {
        const std::int32_t destination = wrapAdd (FP, pc->a), source = wrapAdd (FP, pc[2].a);
        const std::int32_t step = pc[5].a;
        const DecodedWord* const test = code + pc->b;
        const std::int32_t first = wrapAdd (FP, test->a), second = wrapAdd (FP, test[6].a);

        if (SP > memoryEnd - 12 || ! belowStack (source, 4) || ! belowStack (destination, 4)
             || ! belowStack (first, 4) || ! belowStack (second, 4) || stopRequested())
            return alone (pc);

        std::int32_t value;
        std::memcpy (&value, memory + source, 4);
        value = wrapAdd (value, step);
        std::memcpy (memory + destination, &value, 4);
        return comparisonsAndJump (test);
    }

    //==============================================================================
    // Elements of int arrays of this engine's own (anything else runs the first
    // instruction alone, so that the error comes from the instruction that meets it).

    // PushLocalVariableAddress j; DerefIntSizeValue; RecallIntArrayValue: the element at
    // a local index.
    forcedinline Flow recallIntArrayLocalIndex (const DecodedWord* pc) noexcept
    {
        const std::int32_t address = wrapAdd (FP, pc->a);

        if (SP > memoryEnd - 4 || SP - 8 < stackStart || ! belowStack (address, 4))
            return alone (pc);

        std::int32_t index;
        std::uint64_t reference;
        std::memcpy (&index, memory + address, 4);
        std::memcpy (&reference, memory + SP - 8, 8);
        const auto* array = findOwnArray<int> (reference);

        if (array == nullptr || ! elementExists (array, index))
            return alone (pc);

        const std::int32_t value = array->elements[index];
        std::memcpy (memory + SP, &index, 4);
        std::memcpy (memory + SP - 8, &value, 4);
        SP -= 4;
        return next (pc + 4);
    }

    // PushLocal/GlobalVariableAddress a; RecallObject; PushLocalVariableAddress i;
    // DerefIntSizeValue; RecallIntArrayValue: a[i].
    template <Scope scope>
    forcedinline Flow recallIntArrayAt (const DecodedWord* pc) noexcept
    {
        const std::int32_t arrayAddress = wrapAdd (base<scope>(), pc->a), indexAddress = wrapAdd (FP, pc[3].a);

        if (SP > memoryEnd - 12 || ! roomBelowStack() || ! inRoom (arrayAddress, 8) || ! inRoom (indexAddress, 4))
            return alone (pc);

        std::uint64_t reference;
        std::int32_t index;
        std::memcpy (&reference, memory + arrayAddress, 8);
        std::memcpy (&index, memory + indexAddress, 4);
        const auto* array = findOwnArray<int> (reference);

        if (array == nullptr || ! elementExists (array, index))
            return alone (pc);

        const std::int32_t value = array->elements[index];
        std::memcpy (memory + SP, &reference, 8);
        std::memcpy (memory + SP + 8, &index, 4);
        std::memcpy (memory + SP, &value, 4);
        SP += 4;
        return next (pc + 7);
    }

    // PushLocal/GlobalVariableAddress a; RecallObject; PushLocalVariableAddress i;
    // DerefIntSizeValue; RecallDoubleArrayValue: a[i] for a double array (a NaN that the
    // run-time check refuses runs the instructions alone).
    template <Scope scope>
    forcedinline Flow recallDoubleArrayAt (const DecodedWord* pc) noexcept
    {
        const std::int32_t arrayAddress = wrapAdd (base<scope>(), pc->a), indexAddress = wrapAdd (FP, pc[3].a);

        if (SP > memoryEnd - 12 || ! roomBelowStack() || ! inRoom (arrayAddress, 8) || ! inRoom (indexAddress, 4))
            return alone (pc);

        std::uint64_t reference;
        std::int32_t index;
        std::memcpy (&reference, memory + arrayAddress, 8);
        std::memcpy (&index, memory + indexAddress, 4);
        const auto* array = findOwnArray<double> (reference);

        if (array == nullptr || ! elementExists (array, index))
            return alone (pc);

        const double value = array->elements[index];

        if (std::isnan (value) && checking())
            return alone (pc);

        std::memcpy (memory + SP, &value, 8);
        std::memcpy (memory + SP + 8, &index, 4);
        SP += 8;
        return next (pc + 7);
    }

    // PushLocalVariableAddress b; PushLocalVariableAddress j; DerefIntSizeValue; a[i] as
    // recallDoubleArrayAt reads it for locals a and i; PushDouble k; <double operation>;
    // (PushDouble k2; <double operation>;) StoreDoubleArrayValue: b[j] = a[i] op k (op2
    // k2), the statement that scales or shifts an element of a double array in place
    // (the two operations in c, the second Rare when there is none). The element read
    // and the one written must exist (an append runs alone), and a NaN the run-time check
    // refuses runs the instructions alone. The scratch above the stack is left as the
    // instructions leave it: b's address, j, the result and the last constant.
    forcedinline Flow updateDoubleElementConst (const DecodedWord* pc) noexcept
    {
        const auto first = (KVDecodedOp) (std::uint16_t) ((std::uint32_t) pc->c & 0xffffu);
        const auto second = (KVDecodedOp) (std::uint16_t) ((std::uint32_t) pc->c >> 16);
        const bool twoOperations = second != KVDecodedOp::Rare;
        const std::int32_t arrayAddress = wrapAdd (FP, pc->a), indexAddress = wrapAdd (FP, pc[2].a);
        const std::int32_t sourceArrayAddress = wrapAdd (FP, pc[5].a), sourceIndexAddress = wrapAdd (FP, pc[8].a);

        if (unchecked (doubleUpdateFrame, pc))
        {
            if (SP > memoryEnd - 24 || ! roomBelowStack() || ! inRoom (arrayAddress, 8) || ! inRoom (indexAddress, 4)
                 || ! inRoom (sourceArrayAddress, 8) || ! inRoom (sourceIndexAddress, 4))
                return alone (pc);

            passed (doubleUpdateFrame, pc);
        }

        std::uint64_t reference, sourceReference;
        std::int32_t index, sourceIndex;
        std::memcpy (&sourceReference, memory + sourceArrayAddress, 8);
        std::memcpy (&sourceIndex, memory + sourceIndexAddress, 4);
        std::memcpy (&reference, memory + arrayAddress, 8);
        std::memcpy (&index, memory + indexAddress, 4);
        auto* const source = findOwnArray<double> (sourceReference);

        if (source == nullptr || ! elementExists (source, sourceIndex))
            return alone (pc);

        auto* const array = reference == sourceReference ? source : findOwnArray<double> (reference);

        if (array == nullptr || ! elementExists (array, index))
            return alone (pc);

        const double value = source->elements[sourceIndex];
        const double k = doubleOf (pc[12]);
        double result = doubleOperation (first, value, k);
        double lastConstant = k;
        bool nan = std::isnan (value) || std::isnan (k) || std::isnan (result);

        if (twoOperations)
        {
            lastConstant = doubleOf (pc[16]);
            result = doubleOperation (second, result, lastConstant);
            nan = nan || std::isnan (lastConstant) || std::isnan (result);
        }

        if (nan && checking())
            return alone (pc);

        array->elements[index] = result;
        std::memcpy (memory + SP, &arrayAddress, 4);
        std::memcpy (memory + SP + 4, &index, 4);
        std::memcpy (memory + SP + 8, &result, 8);
        std::memcpy (memory + SP + 16, &lastConstant, 8);
        return statement (pc[twoOperations ? 20 : 16].b);
    }

    // PushLocalVariableAddress x; PushLocalVariableAddress y; DerefDoubleValue; a[i] as
    // recallDoubleArrayAt reads it for locals a and i; <double operation>; Store64:
    // x = y op a[i] for local doubles (s = s + a[i]), on the terms of the element's own
    // fusion. The scratch above the stack is left as the instructions leave it: x's
    // address, the result, the element and the index.
    template <typename Operation>
    forcedinline Flow doubleAddressLocalElement (const DecodedWord* pc, Operation op) noexcept
    {
        const std::int32_t destination = wrapAdd (FP, pc->a), first = wrapAdd (FP, pc[2].a);
        const std::int32_t arrayAddress = wrapAdd (FP, pc[5].a), indexAddress = wrapAdd (FP, pc[8].a);

        if (unchecked (doubleElementFrame, pc))
        {
            if (SP > memoryEnd - 24 || ! roomBelowStack() || ! inRoom (destination, 8) || ! inRoom (first, 8)
                 || ! inRoom (arrayAddress, 8) || ! inRoom (indexAddress, 4))
                return alone (pc);

            passed (doubleElementFrame, pc);
        }

        double left;
        std::uint64_t reference;
        std::int32_t index;
        std::memcpy (&left, memory + first, 8);
        std::memcpy (&reference, memory + arrayAddress, 8);
        std::memcpy (&index, memory + indexAddress, 4);
        const auto* const array = findOwnArray<double> (reference);

        if (array == nullptr || ! elementExists (array, index))
            return alone (pc);

        const double right = array->elements[index];
        const double result = op (left, right);

        if ((std::isnan (left) || std::isnan (right) || std::isnan (result)) && checking())
            return alone (pc);

        std::memcpy (memory + SP, &destination, 4);
        std::memcpy (memory + SP + 4, &result, 8);
        std::memcpy (memory + SP + 12, &right, 8);
        std::memcpy (memory + SP + 20, &index, 4);
        std::memcpy (memory + destination, &result, 8);
        return statement (pc[13].b);
    }

    // PushLocalVariableAddress a; RecallObject; PushLocalVariableAddress j;
    // DerefIntSizeValue; PushInt k; IntPlus; RecallIntArrayValue: a[j + k].
    forcedinline Flow recallIntArrayLocalLocalPlusConst (const DecodedWord* pc) noexcept
    {
        const std::int32_t arrayAddress = wrapAdd (FP, pc->a), indexAddress = wrapAdd (FP, pc[3].a);
        const std::int32_t offset = pc[6].a;

        if (SP > memoryEnd - 16 || ! roomBelowStack() || ! inRoom (arrayAddress, 8) || ! inRoom (indexAddress, 4))
            return alone (pc);

        std::uint64_t reference;
        std::int32_t index;
        std::memcpy (&reference, memory + arrayAddress, 8);
        std::memcpy (&index, memory + indexAddress, 4);
        index = wrapAdd (index, offset);
        const auto* array = findOwnArray<int> (reference);

        if (array == nullptr || ! elementExists (array, index))
            return alone (pc);

        const std::int32_t value = array->elements[index];
        std::memcpy (memory + SP, &reference, 8);
        std::memcpy (memory + SP + 8, &index, 4);
        std::memcpy (memory + SP + 12, &offset, 4);
        std::memcpy (memory + SP, &value, 4);
        SP += 4;
        return next (pc + 10);
    }

    // PushLocalVariableAddress x; then a[i] as recallIntArrayAt reads it; StoreIntValue:
    // x = a[i].
    forcedinline Flow storeElementToLocal (const DecodedWord* pc) noexcept
    {
        const std::int32_t destination = wrapAdd (FP, pc->a), arrayAddress = wrapAdd (FP, pc[2].a), indexAddress = wrapAdd (FP, pc[5].a);

        if (unchecked (elementToLocalFrame, pc))
        {
            if (SP > memoryEnd - 16 || ! roomBelowStack() || ! inRoom (arrayAddress, 8) || ! inRoom (indexAddress, 4)
                 || ! inRoom (destination, 4))
                return alone (pc);

            passed (elementToLocalFrame, pc);
        }

        std::uint64_t reference;
        std::int32_t index;
        std::memcpy (&reference, memory + arrayAddress, 8);
        std::memcpy (&index, memory + indexAddress, 4);
        const auto* array = findOwnArray<int> (reference);

        if (array == nullptr || ! elementExists (array, index))
            return alone (pc);

        const std::int32_t value = array->elements[index];
        std::memcpy (memory + SP, &destination, 4);
        std::memcpy (memory + SP + 4, &reference, 8);
        std::memcpy (memory + SP + 12, &index, 4);
        std::memcpy (memory + SP + 4, &value, 4);
        std::memcpy (memory + destination, &value, 4);
        return statement (pc[9].b);
    }

    // PushLocalVariableAddress a; PushLocalVariableAddress j; DerefIntSizeValue; (PushInt k;
    // IntPlus;) PushLocalVariableAddress x; DerefIntSizeValue; StoreIntArrayValue: a[j] = x
    // or a[j + k] = x for locals, into an element that exists (an append runs alone).
    template <bool plusConstant>
    forcedinline Flow storeLocalToElement (const DecodedWord* pc) noexcept
    {
        const std::int32_t arrayAddress = wrapAdd (FP, pc->a), indexAddress = wrapAdd (FP, pc[2].a);
        const std::int32_t valueAddress = wrapAdd (FP, pc[plusConstant ? 8 : 5].a);

        if (unchecked (localToElementFrame, pc))
        {
            if (SP > memoryEnd - 12 || ! roomBelowStack() || ! inRoom (arrayAddress, 8) || ! inRoom (indexAddress, 4)
                 || ! inRoom (valueAddress, 4))
                return alone (pc);

            passed (localToElementFrame, pc);
        }

        std::uint64_t reference;
        std::int32_t index, value;
        std::memcpy (&reference, memory + arrayAddress, 8);
        std::memcpy (&index, memory + indexAddress, 4);
        std::memcpy (&value, memory + valueAddress, 4);
        index = wrapAdd (index, plusConstant ? pc[5].a : 0);
        auto* array = findOwnArray<int> (reference);

        if (array == nullptr || ! elementExists (array, index))
            return alone (pc);

        array->elements[index] = value;
        std::memcpy (memory + SP, &arrayAddress, 4);
        std::memcpy (memory + SP + 4, &index, 4);
        std::memcpy (memory + SP + 8, &value, 4);
        return statement (pc->b);
    }

    // PushLocalVariableAddress a; PushLocalVariableAddress j; DerefIntSizeValue; then b[i]
    // or b[i + k] as recallIntArrayAt (recallIntArrayLocalLocalPlusConst) reads it;
    // StoreIntArrayValue: a[j] = b[i] or a[j] = b[i + k], the element read before the one
    // written, on the terms of storeLocalToElement for both.
    template <bool plusConstant>
    forcedinline Flow copyElement (const DecodedWord* pc) noexcept
    {
        constexpr int scratchBytes = plusConstant ? 24 : 20;
        const std::int32_t arrayAddress = wrapAdd (FP, pc->a), indexAddress = wrapAdd (FP, pc[2].a);
        const std::int32_t sourceArrayAddress = wrapAdd (FP, pc[5].a), sourceIndexAddress = wrapAdd (FP, pc[8].a);

        if (unchecked (elementCopyFrame, pc))
        {
            if (SP > memoryEnd - scratchBytes || ! roomBelowStack() || ! inRoom (arrayAddress, 8) || ! inRoom (indexAddress, 4)
                 || ! inRoom (sourceArrayAddress, 8) || ! inRoom (sourceIndexAddress, 4))
                return alone (pc);

            passed (elementCopyFrame, pc);
        }

        std::uint64_t reference, sourceReference;
        std::int32_t index, sourceIndex;
        std::memcpy (&reference, memory + arrayAddress, 8);
        std::memcpy (&index, memory + indexAddress, 4);
        std::memcpy (&sourceReference, memory + sourceArrayAddress, 8);
        std::memcpy (&sourceIndex, memory + sourceIndexAddress, 4);
        const std::int32_t sourceOffset = plusConstant ? pc[11].a : 0;
        sourceIndex = wrapAdd (sourceIndex, sourceOffset);
        auto* source = findOwnArray<int> (sourceReference);

        if (source == nullptr || ! elementExists (source, sourceIndex))
            return alone (pc);

        // a[j] = a[i]: both read the same variable.
        auto* array = pc[5].a == pc->a ? source : findOwnArray<int> (reference);

        if (array == nullptr || ! elementExists (array, index))
            return alone (pc);

        const std::int32_t value = source->elements[sourceIndex];
        array->elements[index] = value;
        std::memcpy (memory + SP, &arrayAddress, 4);
        std::memcpy (memory + SP + 4, &index, 4);
        std::memcpy (memory + SP + 8, &sourceReference, 8);
        std::memcpy (memory + SP + 16, &sourceIndex, 4);

        if (plusConstant)
            std::memcpy (memory + SP + 20, &sourceOffset, 4);

        std::memcpy (memory + SP + 8, &value, 4);
        return statement (pc->b);
    }

    //==============================================================================
    // Integer operations fused with their neighbours.

    // PushInt k; <integer operation>: the result replaces the left operand in place.
    template <typename Operation>
    forcedinline Flow intConst (const DecodedWord* pc, Operation op) noexcept
    {
        std::int32_t result;

        if (! applyConstant (pc, op, result))
            return alone (pc);

        return next (pc + 3);
    }

    // PushInt k; <integer operation>; StoreIntValue: the end of a statement x = ... op k.
    template <typename Operation>
    forcedinline Flow intConstStore (const DecodedWord* pc, Operation op) noexcept
    {
        std::int32_t address;

        if (SP - 8 < stackStart)
            return alone (pc);

        std::memcpy (&address, memory + SP - 8, 4);
        std::int32_t result;

        if (! inData (address, 4) || ! applyConstant (pc, op, result))
            return alone (pc);

        std::memcpy (memory + address, &result, 4);
        SP -= 8;
        return statement (pc->b);
    }

    // PushInt k; IntPlus, IntMinus or IntMultiply; then PushInt k2; <integer operation>;
    // StoreIntValue as intConstStore runs them from the second PushInt (whose entry has
    // k2 and the continuation, and next to it a divisor's reciprocal): x = (... + k) op k2.
    // The first operation is left * m + n (kept at load); the checks are those of the
    // second PushInt's fusion, which cover the first two instructions', and the stack and
    // the scratch above it are left as the five leave them.
    template <typename Operation>
    forcedinline Flow intAfterConstStore (const DecodedWord* pc, Operation op) noexcept
    {
        std::int32_t address;

        if (SP - 8 < stackStart || SP > memoryEnd - 4)
            return alone (pc);

        std::memcpy (&address, memory + SP - 8, 4);

        if (! inData (address, 4))
            return alone (pc);

        const auto right = constantOperand (pc[3].a, pc[5]);
        std::int32_t left;
        std::memcpy (&left, memory + SP - 4, 4);
        left = wrapAdd (wrapMul (left, pc->c), pc[2].c);
        const std::int32_t value = op (left, right);
        std::memcpy (memory + SP, &right.value, 4);
        std::memcpy (memory + SP - 4, &value, 4);
        std::memcpy (memory + address, &value, 4);
        SP -= 8;
        return statement (pc[3].b);
    }

    // PushInt k; <integer comparison>; JumpFalse target
    template <typename Operation>
    forcedinline Flow intConstJump (const DecodedWord* pc, Operation op) noexcept
    {
        std::int32_t holds;

        if (! applyConstant (pc, op, holds))
            return alone (pc);

        SP -= 4;
        return branchOn (holds, pc, 3);
    }

    // PushLocalVariableAddress y; DerefIntSizeValue; <integer operation>: the variable is
    // the right operand, the result replaces the left operand in place.
    template <typename Operation>
    forcedinline Flow intLocal (const DecodedWord* pc, Operation op) noexcept
    {
        const std::int32_t address = wrapAdd (FP, pc->a);

        if (SP > memoryEnd - 4 || SP - 4 < stackStart || ! belowStack (address, 4))
            return alone (pc);

        std::int32_t left, right;
        std::memcpy (&right, memory + address, 4);
        std::memcpy (&left, memory + SP - 4, 4);
        std::memcpy (memory + SP, &right, 4);
        const std::int32_t result = op (left, right);
        std::memcpy (memory + SP - 4, &result, 4);
        return next (pc + 4);
    }

    // The same with the StoreIntValue after it: the end of a statement x = ... op y. The
    // store's address must lie in the data (else the load runs alone, and the store fails
    // on its own); the scratch above the stack is left as the four instructions leave it.
    template <typename Operation>
    forcedinline Flow intLocalStore (const DecodedWord* pc, Operation op) noexcept
    {
        const std::int32_t address = wrapAdd (FP, pc->a);

        if (SP > memoryEnd - 4 || SP - 8 < stackStart || ! belowStack (address, 4))
            return alone (pc);

        std::int32_t left, right, destination;
        std::memcpy (&destination, memory + SP - 8, 4);

        if (! inData (destination, 4))
            return alone (pc);

        std::memcpy (&right, memory + address, 4);
        std::memcpy (&left, memory + SP - 4, 4);
        std::memcpy (memory + SP, &right, 4);
        const std::int32_t result = op (left, right);
        std::memcpy (memory + SP - 4, &result, 4);
        std::memcpy (memory + destination, &result, 4);
        SP -= 8;
        return statement (pc->b);
    }

    // <integer comparison>; JumpFalse target: the comparison's result is left above the
    // stack as the two would leave it; a true one continues at the entry after the
    // JumpFalse (or where a Jump there leads).
    template <typename Operation>
    forcedinline Flow intBranch (const DecodedWord* pc, Operation op) noexcept
    {
        if (SP - 8 < stackStart)
            return alone (pc);

        std::int32_t left, right;
        std::memcpy (&right, memory + SP - 4, 4);
        std::memcpy (&left, memory + SP - 8, 4);
        const std::int32_t holds = op (left, right);
        std::memcpy (memory + SP - 8, &holds, 4);
        SP -= 8;
        return branchOn (holds, pc, 1);
    }

    // <integer operation>; StoreIntValue: the end of a statement x = ... op .... The
    // store's own entry tells where the statement goes on.
    template <typename Operation>
    forcedinline Flow intStore (const DecodedWord* pc, Operation op) noexcept
    {
        if (SP - 12 < stackStart)
            return alone (pc);

        std::int32_t left, right, address;
        std::memcpy (&right, memory + SP - 4, 4);
        std::memcpy (&left, memory + SP - 8, 4);
        std::memcpy (&address, memory + SP - 12, 4);

        if (! inData (address, 4))
            return alone (pc);

        const std::int32_t result = op (left, right);
        std::memcpy (memory + SP - 8, &result, 4);
        std::memcpy (memory + address, &result, 4);
        SP -= 12;
        return statement (pc[1].b);
    }

    // PushLocalVariableAddress x; PushLocalVariableAddress y; DerefIntSizeValue;
    // PushLocalVariableAddress z; DerefIntSizeValue; <integer operation>: the address a
    // statement stores to, then y op z.
    template <typename Operation>
    forcedinline Flow intAddressLocals (const DecodedWord* pc, Operation op) noexcept
    {
        const std::int32_t destination = wrapAdd (FP, pc->a), first = wrapAdd (FP, pc[2].a), second = wrapAdd (FP, pc[5].a);

        if (SP > memoryEnd - 12 || ! belowStack (first, 4) || ! belowStack (second, 4))
            return alone (pc);

        std::int32_t left, right;
        std::memcpy (&left, memory + first, 4);
        std::memcpy (&right, memory + second, 4);
        const std::int32_t result = op (left, right);
        std::memcpy (memory + SP, &destination, 4);
        std::memcpy (memory + SP + 4, &result, 4);
        std::memcpy (memory + SP + 8, &right, 4);
        SP += 8;
        return next (pc + 9);
    }

    // The same with PushInt k; IntModulo; StoreIntValue after it: x = (y op z) % k, the
    // modulo by the reciprocal kept in the IntModulo's entry.
    template <typename Operation>
    forcedinline Flow intAddressLocalsModulo (const DecodedWord* pc, Operation op) noexcept
    {
        const std::int32_t destination = wrapAdd (FP, pc->a), first = wrapAdd (FP, pc[2].a), second = wrapAdd (FP, pc[5].a);

        if (SP > memoryEnd - 12 || ! frameStretchBelowStack (pc))
            return alone (pc);

        std::int32_t left, right;
        std::memcpy (&left, memory + first, 4);
        std::memcpy (&right, memory + second, 4);
        const auto divisor = constantOperand (pc[9].a, pc[11]);
        const std::int32_t result = intModulo (op (left, right), divisor);
        std::memcpy (memory + SP, &destination, 4);
        std::memcpy (memory + SP + 4, &result, 4);
        std::memcpy (memory + SP + 8, &divisor.value, 4);
        std::memcpy (memory + destination, &result, 4);
        return statement (pc[12].b);
    }

    // PushLocal/GlobalVariableAddress x; DerefIntSizeValue; PushInt k; <integer operation>:
    // x op k. A division or modulo uses the reciprocal the PushInt's fusion keeps in the
    // operation's entry.
    template <Scope scope, typename Operation>
    forcedinline Flow intLocalConst (const DecodedWord* pc, Operation op) noexcept
    {
        const std::int32_t address = wrapAdd (base<scope>(), pc->a);

        if (SP > memoryEnd - 8 || ! belowStack (address, 4))
            return alone (pc);

        const auto right = constantOperand (pc[3].a, pc[5]);
        std::int32_t left;
        std::memcpy (&left, memory + address, 4);
        const std::int32_t result = op (left, right);
        std::memcpy (memory + SP, &result, 4);
        std::memcpy (memory + SP + 4, &right.value, 4);
        SP += 4;
        return next (pc + 6);
    }

    // PushInt k; PushLocal/GlobalVariableAddress x; DerefIntSizeValue; <integer
    // operation>: k op x. A division or modulo divides by the variable, without a
    // reciprocal.
    template <Scope scope, typename Operation>
    forcedinline Flow intConstLocal (const DecodedWord* pc, Operation op) noexcept
    {
        const std::int32_t address = wrapAdd (base<scope>(), pc[2].a);

        if (SP > memoryEnd - 8 || ! belowStack (address, 4))
            return alone (pc);

        const std::int32_t left = pc->a;
        std::int32_t right;
        std::memcpy (&right, memory + address, 4);
        const std::int32_t result = op (left, right);
        std::memcpy (memory + SP, &result, 4);
        std::memcpy (memory + SP + 4, &right, 4);
        SP += 4;
        return next (pc + 6);
    }

    // PushLocal/GlobalVariableAddress i; DerefIntSizeValue; PushInt k; <integer
    // comparison>; JumpFalse target: the loop test on a variable.
    template <Scope scope, typename Operation>
    forcedinline Flow intLocalConstJump (const DecodedWord* pc, Operation op) noexcept
    {
        const std::int32_t address = wrapAdd (base<scope>(), pc->a);

        if (SP > memoryEnd - 8 || ! belowStack (address, 4))
            return alone (pc);

        std::int32_t left;
        const std::int32_t right = pc[3].a;
        std::memcpy (&left, memory + address, 4);
        const std::int32_t holds = op (left, right);
        std::memcpy (memory + SP, &holds, 4);
        std::memcpy (memory + SP + 4, &right, 4);
        return branchOn (holds, pc, 6);
    }

    // IncrementLocalInt (i = i + k) followed by the loop test on the same local: the
    // step, then the test on the new value, leaving above the stack what the two leave
    // (the test's result and bound over the step). The test's entry is where the step's
    // store goes on (pc[8].b); the step's own b is where the test goes on when it holds,
    // so that going round the loop waits for one entry's load, not two.
    template <typename Operation>
    forcedinline Flow intLocalStep (const DecodedWord* pc, Operation op) noexcept
    {
        const std::int32_t address = wrapAdd (FP, pc->a);
        const std::int32_t step = pc[5].a;

        if (SP > memoryEnd - 12 || ! belowStack (address, 4))
            return alone (pc);

        std::int32_t left;
        std::memcpy (&left, memory + address, 4);
        left = wrapAdd (left, step);
        std::memcpy (memory + address, &left, 4);
        const DecodedWord* const test = code + pc[8].b;
        const std::int32_t right = pc->c;   // test[3].a, kept at load
        const std::int32_t holds = op (left, right);
        std::memcpy (memory + SP, &holds, 4);
        std::memcpy (memory + SP + 4, &right, 4);
        std::memcpy (memory + SP + 8, &step, 4);
        return endOfLoopTest (holds, pc, test + 6);
    }

    // PushLocalVariableAddress x; DerefIntSizeValue; PushInt k; PushLocalVariableAddress y;
    // DerefIntSizeValue; IntPlus or IntMinus; <integer comparison>; JumpFalse target: the
    // loop test x < k - y on locals (decoding fuses only those two bounds, and leaves the
    // IntMinus entry as it is, so that entry tells them apart).
    template <typename Operation>
    forcedinline Flow intLocalBoundJump (const DecodedWord* pc, Operation op) noexcept
    {
        const std::int32_t address = wrapAdd (FP, pc->a), boundAddress = wrapAdd (FP, pc[5].a);

        if (SP > memoryEnd - 12 || ! roomBelowStack() || ! inRoom (address, 4) || ! inRoom (boundAddress, 4))
            return alone (pc);

        std::int32_t left, other;
        std::memcpy (&left, memory + address, 4);
        std::memcpy (&other, memory + boundAddress, 4);
        const std::int32_t right = boundOf (pc, other);
        const std::int32_t holds = op (left, right);
        std::memcpy (memory + SP, &holds, 4);
        std::memcpy (memory + SP + 4, &right, 4);
        std::memcpy (memory + SP + 8, &other, 4);
        return branchOn (holds, pc, 10);
    }

    // IncrementLocalInt (i = i + k) whose next entry is the test against a bound on the
    // same local: the step, then the test on the new value, leaving above the stack what
    // the two leave (all of it the test's). The test's entry and the step's own b are as
    // for intLocalStep.
    template <typename Operation>
    forcedinline Flow intLocalBoundStep (const DecodedWord* pc, Operation op) noexcept
    {
        const std::int32_t address = wrapAdd (FP, pc->a);
        const std::int32_t step = pc[5].a;
        const DecodedWord* const test = code + pc[8].b;
        const std::int32_t boundAddress = wrapAdd (FP, test[5].a);

        if (unchecked (boundStepFrame, pc))
        {
            if (SP > memoryEnd - 12 || ! roomBelowStack() || ! inRoom (address, 4) || ! inRoom (boundAddress, 4))
                return alone (pc);

            passed (boundStepFrame, pc);
        }

        std::int32_t left, other;
        std::memcpy (&left, memory + address, 4);
        left = wrapAdd (left, step);
        std::memcpy (memory + address, &left, 4);
        std::memcpy (&other, memory + boundAddress, 4);
        const std::int32_t right = boundOf (test, other);
        const std::int32_t holds = op (left, right);
        std::memcpy (memory + SP, &holds, 4);
        std::memcpy (memory + SP + 4, &right, 4);
        std::memcpy (memory + SP + 8, &other, 4);
        return endOfLoopTest (holds, pc, test + 10);
    }

    // The element a[i] as recallIntArrayAt reads it, then b[j + k] as
    // recallIntArrayLocalLocalPlusConst does, compared, and the JumpFalse after them: on
    // the same terms, leaving above the stack what the instructions leave.
    template <typename Operation>
    forcedinline Flow intElementsJump (const DecodedWord* pc, Operation op) noexcept
    {
        const std::int32_t firstArray = wrapAdd (FP, pc->a), firstIndexAddress = wrapAdd (FP, pc[3].a);
        const std::int32_t offset = pc[13].a;

        if (unchecked (elementsCompareFrame, pc))
        {
            if (SP > memoryEnd - 20 || ! roomBelowStack() || ! inRoom (firstArray, 8) || ! inRoom (firstIndexAddress, 4)
                 || ! inRoom (wrapAdd (FP, pc[7].a), 8) || ! inRoom (wrapAdd (FP, pc[10].a), 4))
                return alone (pc);

            passed (elementsCompareFrame, pc);
        }

        std::uint64_t firstReference, secondReference;
        std::int32_t firstIndex, secondIndex;
        std::memcpy (&firstReference, memory + firstArray, 8);
        std::memcpy (&firstIndex, memory + firstIndexAddress, 4);
        const KVSDynamicArrayInstance<int>* second;
        const auto* first = findOwnArray<int> (firstReference);

        if (first == nullptr || ! elementExists (first, firstIndex))
            return alone (pc);

        if (pc[7].a == pc->a && pc[10].a == pc[3].a)
        {
            // a[j] against a[j + k]: the second reads the same two variables
            secondReference = firstReference;
            secondIndex = wrapAdd (firstIndex, offset);
            second = first;
        }
        else
        {
            const std::int32_t secondArray = wrapAdd (FP, pc[7].a), secondIndexAddress = wrapAdd (FP, pc[10].a);
            std::memcpy (&secondReference, memory + secondArray, 8);
            std::memcpy (&secondIndex, memory + secondIndexAddress, 4);
            secondIndex = wrapAdd (secondIndex, offset);
            second = findOwnArray<int> (secondReference);

            if (second == nullptr)
                return alone (pc);
        }

        if (! elementExists (second, secondIndex))
            return alone (pc);

        const std::int32_t left = first->elements[firstIndex], right = second->elements[secondIndex];
        const std::int32_t holds = op (left, right);
        std::memcpy (memory + SP + 4, &secondReference, 8);
        std::memcpy (memory + SP + 12, &secondIndex, 4);
        std::memcpy (memory + SP + 16, &offset, 4);
        std::memcpy (memory + SP + 4, &right, 4);
        std::memcpy (memory + SP, &holds, 4);
        pc += 17;

        if (isTrue (holds))
            return entry (pc->b);

        pc += 1;

        if (pc->b >= 0)
            return statement (pc->b);

        return transfer (pc->a);
    }

    // PushLocalVariableAddress x; PushLocalVariableAddress y; DerefIntSizeValue; the
    // element of an int array held by a local or a global at a local index (its fused
    // entry tells which); <integer operation>; StoreIntValue: x = y op a[i], on the terms
    // of the element's own fusion.
    template <typename Operation>
    forcedinline Flow intAddressLocalElement (const DecodedWord* pc, Operation op) noexcept
    {
        ElementStatement s;

        if (! readElementStatement (pc, op, s))
            return alone (pc);

        std::memcpy (memory + SP, &s.destination, 4);
        std::memcpy (memory + SP + 8, &s.reference, 8);
        std::memcpy (memory + SP + 16, &s.index, 4);
        std::memcpy (memory + SP + 8, &s.right, 4);
        std::memcpy (memory + SP + 4, &s.result, 4);
        return statement (pc[13].b);
    }

    // The same statement whose end goes on to the loop step i = i + k with the test i < n
    // on its own index (CompareLT_IntegerLocalStep on the index's local): the statement,
    // then the step and the test as that entry runs them, leaving above the stack what
    // all of them leave. The step needs no checks of its own: its local is the index,
    // which the statement checked, and the stack room the statement checked is more.
    template <typename Operation>
    forcedinline Flow intAddressLocalElementStep (const DecodedWord* pc, Operation op) noexcept
    {
        ElementStatement s;

        if (! readElementStatement (pc, op, s))
            return alone (pc);

        const DecodedWord* const step = code + pc[13].b;
        const std::int32_t increment = step[5].a;
        std::int32_t counter;
        std::memcpy (&counter, memory + s.indexAddress, 4);
        counter = wrapAdd (counter, increment);
        std::memcpy (memory + s.indexAddress, &counter, 4);
        const DecodedWord* const test = code + step[8].b;
        const std::int32_t bound = test[3].a;
        std::int32_t holds = counter < bound ? 1 : 0;
        std::int32_t lastIndex = s.index;

        // The scratch the step and the test leave above the stack.
        auto leaveScratch = [&]() KV_INLINE_LAMBDA
        {
            std::memcpy (memory + SP, &holds, 4);
            std::memcpy (memory + SP + 4, &bound, 4);
            std::memcpy (memory + SP + 8, &increment, 4);
            std::memcpy (memory + SP + 12, reinterpret_cast<const std::uint8_t*> (&s.reference) + 4, 4);
            std::memcpy (memory + SP + 16, &lastIndex, 4);
        };

        if (holds != 0 && step->b == (int) (pc - code) && s.first == s.destination
             && apart (s.destination, 4, s.indexAddress, 4) && apart (s.destination, 4, s.arrayAddress, 8)
             && apart (s.indexAddress, 4, s.arrayAddress, 8))
        {
            // The loop's body is this statement alone and it adds into its own variable:
            // the next rounds run here with the variable and the index in registers.
            // Nothing else runs meanwhile, so the array and its length stay as they
            // are; a stop request or an index outside the array first writes back what
            // the rounds so far have left, as running them one entry at a time would.
            std::int32_t sum = s.result;
            const auto limit = (std::uint32_t) juce::jmin (s.array->getLength(), (int) KVSDynamicArray::capacity);

            for (;;)
            {
                if (stopRequested() || (std::uint32_t) counter >= limit)
                {
                    std::memcpy (memory + s.destination, &sum, 4);
                    std::memcpy (memory + s.indexAddress, &counter, 4);
                    leaveScratch();

                    if (stopRequested())
                        return stop();

                    return alone (pc);
                }

                sum = op (sum, s.array->elements[counter]);
                lastIndex = counter;
                counter = wrapAdd (counter, increment);

                if (counter >= bound)
                    break;
            }

            std::memcpy (memory + s.destination, &sum, 4);
            std::memcpy (memory + s.indexAddress, &counter, 4);
            holds = 0;
        }

        leaveScratch();
        return endOfLoopTest (holds, step, test + 6);
    }

    //==============================================================================
    // Double operations fused with their neighbours. A NaN that the run-time check
    // refuses runs the instructions alone, so that the error is reported where it arises.

    // PushLocalVariableAddress y; DerefDoubleValue; <double operation>: the variable is
    // the right operand, the result replaces the left operand in place.
    template <typename Operation>
    forcedinline Flow doubleLocal (const DecodedWord* pc, Operation op) noexcept
    {
        const std::int32_t address = wrapAdd (FP, pc->a);

        if (SP > memoryEnd - 8 || SP - 8 < stackStart || ! inData (address, 8))
            return alone (pc);

        std::memcpy (memory + SP, &address, 4);
        double left, right;
        std::memcpy (&right, memory + address, 8);
        std::memcpy (&left, memory + SP - 8, 8);
        const double result = op (left, right);

        if ((std::isnan (right) || std::isnan (result)) && checking())
            return alone (pc);

        std::memcpy (memory + SP, &right, 8);
        std::memcpy (memory + SP - 8, &result, 8);
        return next (pc + 4);
    }

    // PushLocalVariableAddress y; DerefDoubleValue; PushLocalVariableAddress z;
    // DerefDoubleValue; <double operation>: y op z.
    template <typename Operation>
    forcedinline Flow doubleLocals (const DecodedWord* pc, Operation op) noexcept
    {
        double left, right;

        if (SP > memoryEnd - 16 || ! readLocalDoubles (pc, left, right))
            return alone (pc);

        const double result = op (left, right);

        if ((std::isnan (left) || std::isnan (right) || std::isnan (result)) && checking())
            return alone (pc);

        std::memcpy (memory + SP, &result, 8);
        std::memcpy (memory + SP + 8, &right, 8);
        SP += 8;
        return next (pc + 7);
    }

    // ... DoubleMultiply; DoublePlus or DoubleMinus: the product of two locals added to
    // or taken from the value below it, which the result replaces.
    template <typename Operation>
    forcedinline Flow doubleProductLocals (const DecodedWord* pc, Operation op) noexcept
    {
        double left, right;

        if (SP - 8 < stackStart || SP > memoryEnd - 16 || ! readLocalDoubles (pc, left, right))
            return alone (pc);

        const double product = left * right;
        double sum;
        std::memcpy (&sum, memory + SP - 8, 8);
        sum = op (sum, product);

        if ((std::isnan (left) || std::isnan (right) || std::isnan (product) || std::isnan (sum)) && checking())
            return alone (pc);

        std::memcpy (memory + SP, &product, 8);
        std::memcpy (memory + SP + 8, &right, 8);
        std::memcpy (memory + SP - 8, &sum, 8);
        return next (pc + 8);
    }

    // PushDouble k; <double operation>: the result replaces the left operand in place.
    template <typename Operation>
    forcedinline Flow doubleConst (const DecodedWord* pc, Operation op) noexcept
    {
        if (SP > memoryEnd - 8 || SP - 8 < stackStart)
            return alone (pc);

        double left;
        const double right = doubleOf (*pc);
        std::memcpy (&left, memory + SP - 8, 8);
        const double result = op (left, right);

        if ((std::isnan (right) || std::isnan (result)) && checking())
            return alone (pc);

        std::memcpy (memory + SP, &right, 8);
        std::memcpy (memory + SP - 8, &result, 8);
        return next (pc + 4);
    }

    // PushDouble k; <double operation>; Store64: the same, and the result stored to the
    // address below the left operand, which ends the statement (the operands stay above
    // the stack as the instructions leave them).
    template <typename Operation>
    forcedinline Flow doubleConstStore (const DecodedWord* pc, Operation op) noexcept
    {
        if (SP > memoryEnd - 8 || SP - 12 < stackStart)
            return alone (pc);

        double left;
        std::int32_t destination;
        const double right = doubleOf (*pc);
        std::memcpy (&left, memory + SP - 8, 8);
        std::memcpy (&destination, memory + SP - 12, 4);
        const double result = op (left, right);

        if (! inData (destination, 8) || ((std::isnan (right) || std::isnan (result)) && checking()))
            return alone (pc);

        std::memcpy (memory + SP, &right, 8);
        std::memcpy (memory + SP - 8, &result, 8);
        std::memcpy (memory + destination, &result, 8);
        SP -= 12;
        return statement (pc[4].b);
    }

    // <double operation>; Store64: the end of a statement x = ... op ...; the store's own
    // entry tells where the statement goes on.
    template <typename Operation>
    forcedinline Flow doubleStore (const DecodedWord* pc, Operation op) noexcept
    {
        if (SP - 20 < stackStart)
            return alone (pc);

        double left, right;
        std::int32_t destination;
        std::memcpy (&right, memory + SP - 8, 8);
        std::memcpy (&left, memory + SP - 16, 8);
        std::memcpy (&destination, memory + SP - 20, 4);
        const double result = op (left, right);

        if (! inData (destination, 8) || (std::isnan (result) && checking()))
            return alone (pc);

        std::memcpy (memory + SP - 16, &result, 8);
        std::memcpy (memory + destination, &result, 8);
        SP -= 20;
        return statement (pc[1].b);
    }

    // IntToDouble; <double operation>: the int on top converted and taken as the right
    // operand; the result replaces the left operand, the converted value stays above
    // the stack.
    template <typename Operation>
    forcedinline Flow intToDouble (const DecodedWord* pc, Operation op) noexcept
    {
        if (SP > memoryEnd - 4 || SP - 12 < stackStart)
            return alone (pc);

        std::int32_t value;
        double left;
        std::memcpy (&value, memory + SP - 4, 4);
        std::memcpy (&left, memory + SP - 12, 8);
        const double right = (double) value;
        const double result = op (left, right);

        if (std::isnan (result) && checking())
            return alone (pc);

        std::memcpy (memory + SP - 4, &right, 8);
        std::memcpy (memory + SP - 12, &result, 8);
        SP -= 4;
        return next (pc + 2);
    }

private:
    using ConstantOperand = KVScriptArithmetic::ConstantOperand;

    static forcedinline std::int32_t wrapAdd (std::int32_t a, std::int32_t b) noexcept     { return KVScriptArithmetic::wrapAdd (a, b); }
    static forcedinline std::int32_t wrapSub (std::int32_t a, std::int32_t b) noexcept     { return KVScriptArithmetic::wrapSub (a, b); }
    static forcedinline std::int32_t wrapMul (std::int32_t a, std::int32_t b) noexcept     { return KVScriptArithmetic::wrapMul (a, b); }
    static forcedinline bool isTrue (std::int32_t value) noexcept                          { return KVScriptArithmetic::isTrue (value); }
    static forcedinline std::int32_t intModulo (std::int32_t a, ConstantOperand b) noexcept { return KVScriptArithmetic::intModulo (a, b); }

    //==============================================================================
    // Where the loop goes on.
    forcedinline Flow goOn (Flow kind, const DecodedWord* to) noexcept      { goesOnAt = to; return kind; }
    forcedinline Flow next (const DecodedWord* to) noexcept                 { return goOn (Flow::next, to); }
    forcedinline Flow entry (std::int32_t index) noexcept                   { return goOn (Flow::entry, code + index); }
    forcedinline Flow statement (std::int32_t index) noexcept               { return goOn (Flow::statement, code + index); }
    forcedinline Flow transfer (std::int64_t target) noexcept               { transferTarget = target; return Flow::transfer; }
    static forcedinline Flow alone (const DecodedWord*) noexcept            { return Flow::alone; }
    static forcedinline Flow stop() noexcept                                { return Flow::stop; }

    /** The end of a fused comparison and JumpFalse: on to the fused entry's continuation
        when the condition holds, else where the JumpFalse that many entries on leads: as
        the end of a statement goes on, since that is where an If at the end of a loop's
        body goes to the loop's step. */
    forcedinline Flow branchOn (std::int32_t holds, const DecodedWord* pc, int jumpFalseEntry) noexcept
    {
        if (isTrue (holds))
            return entry (pc->b);

        const DecodedWord* const jumpFalse = pc + jumpFalseEntry;

        if (jumpFalse->b >= 0)
            return statement (jumpFalse->b);

        return transfer (jumpFalse->a);
    }

    /** The end of a loop step and its test: on to the step's continuation when the test
        holds, else where the test's JumpFalse leads. */
    forcedinline Flow endOfLoopTest (std::int32_t holds, const DecodedWord* step, const DecodedWord* jumpFalse) noexcept
    {
        if (isTrue (holds))
            return entry (step->b);

        if (jumpFalse->b >= 0)
            return entry (jumpFalse->b);

        return transfer (jumpFalse->a);
    }

    //==============================================================================
    forcedinline int offsetOf (const DecodedWord* pc) const noexcept      { return (int) (pc - code) * 4; }

    template <Scope scope>
    forcedinline int base() const noexcept                                   { return scope == local ? FP : dataStart; }

    static forcedinline double doubleOf (const DecodedWord& push) noexcept
    {
        const std::uint64_t bits = ((std::uint64_t) (std::uint32_t) push.b << 32) | (std::uint32_t) push.a;
        double value;
        std::memcpy (&value, &bits, 8);
        return value;
    }

    /** The double operation (DoublePlus ... DoubleDivide) of a fused entry that keeps it
        as a number, as the operation itself computes it. */
    static forcedinline double doubleOperation (KVDecodedOp operation, double left, double right) noexcept
    {
        switch (operation)
        {
           #define KV_DOUBLE_OPERATION_CASE(name, expression) case KVDecodedOp::name: return (expression);
            KV_DOUBLE_ARITHMETIC_OP_LIST (KV_DOUBLE_OPERATION_CASE, KV_DECODED_OP_NAME)
           #undef KV_DOUBLE_OPERATION_CASE
            default: return left;
        }
    }

    /** A constant operand and the reciprocal that the decoding keeps beside it. */
    static forcedinline ConstantOperand constantOperand (std::int32_t value, const DecodedWord& reciprocal) noexcept
    {
        return { value, (std::uint64_t) (std::uint32_t) reciprocal.a | ((std::uint64_t) (std::uint32_t) reciprocal.b << 32) };
    }

    /** PushInt k; <integer operation> applied to the value on top of the stack in place,
        the constant left above it; false when the stack has no room for that. */
    template <typename Operation>
    forcedinline bool applyConstant (const DecodedWord* pc, Operation op, std::int32_t& result) noexcept
    {
        if (SP > memoryEnd - 4 || SP - 4 < stackStart)
            return false;

        const auto right = constantOperand (pc->a, pc[2]);
        std::int32_t left;
        std::memcpy (memory + SP, &right.value, 4);
        std::memcpy (&left, memory + SP - 4, 4);
        result = op (left, right);
        std::memcpy (memory + SP - 4, &result, 4);
        return true;
    }

    /** The bound k + y or k - y of a loop test (the test's entries from pc on). */
    static forcedinline std::int32_t boundOf (const DecodedWord* test, std::int32_t other) noexcept
    {
        return test[8].op == (std::uint16_t) KVDecodedOp::IntMinus ? KVScriptArithmetic::wrapSub (test[3].a, other)
                                                                   : wrapAdd (test[3].a, other);
    }

    /** Leave n with its checks: SP set, FP read back. */
    forcedinline Flow leave (const DecodedWord* pc) noexcept
    {
        if (auto failed = setSP (pc, (std::int64_t) SP - pc->a - 4); failed != Flow::next)
            return failed;

        // (The address that fails is SP, where the loop finds it.)
        if (SP < dataStart || SP > memoryEnd - 4)
            return goOn (Flow::outsideData, pc);

        std::memcpy (&FP, memory + SP, 4);
        return next (pc);
    }

    /** SP set to a new value, which must lie in the stack. */
    forcedinline Flow setSP (const DecodedWord* pc, std::int64_t newSP) noexcept
    {
        if (newSP < stackStart)
            return goOn (Flow::stackUnderflow, pc);

        if (newSP > memoryEnd)
            return goOn (Flow::stackOverflow, pc);

        SP = (int) newSP;
        return next (pc);
    }

    //==============================================================================
    // Checks of addresses.

    /** A variable in the data (globals and stack). */
    forcedinline bool inData (std::int64_t address, int numBytes) const noexcept
    {
        return address >= dataStart && address <= (std::int64_t) memoryEnd - numBytes;
    }

    /** A variable that lies wholly in the data below the stack pointer, as locals and
        globals do: in the data and clear of any scratch above the stack, in two compares. */
    forcedinline bool belowStack (std::int64_t address, int numBytes) const noexcept
    {
        return address >= dataStart && address + numBytes <= SP;
    }

    /** The same in one compare, for a step that has checked roomBelowStack once: an
        address below the data start wraps to a difference above any room there is. */
    forcedinline bool roomBelowStack() const noexcept                        { return SP - dataStart >= 8; }

    forcedinline bool inRoom (std::int32_t address, int numBytes) const noexcept
    {
        return (std::uint32_t) address - (std::uint32_t) dataStart <= (std::uint32_t) (SP - dataStart - numBytes);
    }

    /** All the locals of an entry that keeps the stretch of the frame holding them (see
        RuntimeEngine::frameSpanOf) lie in the data below the stack: that stretch does.
        (The start wraps to a negative address or to one above the stack, never into the
        data, in the images that decoding gives stretches to.) */
    forcedinline bool frameStretchBelowStack (const DecodedWord* pc) const noexcept
    {
        const auto low = wrapAdd (FP, RuntimeEngine::frameLowOf (pc->c));
        return low >= dataStart && SP - low >= RuntimeEngine::frameSpanOf (pc->c);
    }

    /** Whether this entry's frame checks are still to be run for the frame and stack
        pointers (see FrameChecked), and their passing noted. */
    forcedinline bool unchecked (const FrameChecked& slot, const DecodedWord* pc) const noexcept
    {
        return slot.entry != pc || slot.fp != FP || slot.sp != SP;
    }

    forcedinline void passed (FrameChecked& slot, const DecodedWord* pc) const noexcept      { slot.entry = pc; slot.fp = FP; slot.sp = SP; }

    /** An element that exists in an array (whose length never passes its capacity), in
        two compares. */
    template <typename Array>
    static forcedinline bool elementExists (const Array* array, std::int32_t index) noexcept
    {
        return (std::uint32_t) index < (std::uint32_t) array->getLength() && (std::uint32_t) index < (std::uint32_t) KVSDynamicArray::capacity;
    }

    /** Two variables that share no byte. */
    static forcedinline bool apart (std::int64_t address, int numBytes, std::int64_t other, int otherBytes) noexcept
    {
        return address + numBytes <= other || other + otherBytes <= address;
    }

    //==============================================================================
    /** What x = y op a[i] reads and computes (intAddressLocalElement). */
    struct ElementStatement
    {
        std::int32_t destination, first, arrayAddress, indexAddress, index, right, result;
        std::uint64_t reference;
        const KVSDynamicArrayInstance<int>* array;
    };

    template <typename Operation>
    forcedinline bool readElementStatement (const DecodedWord* pc, Operation op, ElementStatement& s) noexcept
    {
        s.destination = wrapAdd (FP, pc->a);
        s.first = wrapAdd (FP, pc[2].a);
        s.arrayAddress = wrapAdd (pc[5].op == (std::uint16_t) KVDecodedOp::RecallIntArrayLocalLocal ? FP : dataStart, pc[5].a);
        s.indexAddress = wrapAdd (FP, pc[8].a);

        if (unchecked (elementStatementFrame, pc))
        {
            if (SP > memoryEnd - 20 || ! roomBelowStack() || ! inRoom (s.first, 4) || ! inRoom (s.arrayAddress, 8)
                 || ! inRoom (s.indexAddress, 4) || ! inRoom (s.destination, 4))
                return false;

            passed (elementStatementFrame, pc);
        }

        std::int32_t left;
        std::memcpy (&left, memory + s.first, 4);
        std::memcpy (&s.reference, memory + s.arrayAddress, 8);
        std::memcpy (&s.index, memory + s.indexAddress, 4);
        s.array = findOwnArray<int> (s.reference);

        if (s.array == nullptr || ! elementExists (s.array, s.index))
            return false;

        s.right = s.array->elements[s.index];
        s.result = op (left, s.right);
        std::memcpy (memory + s.destination, &s.result, 4);
        return true;
    }

    /** PushLocalVariableAddress y; DerefDoubleValue; PushLocalVariableAddress z;
        DerefDoubleValue: both locals read, when both lie below the stack. */
    forcedinline bool readLocalDoubles (const DecodedWord* pc, double& left, double& right) const noexcept
    {
        const std::int32_t first = wrapAdd (FP, pc->a), second = wrapAdd (FP, pc[3].a);

        if (! belowStack (first, 8) || ! belowStack (second, 8))
            return false;

        std::memcpy (&left, memory + first, 8);
        std::memcpy (&right, memory + second, 8);
        return true;
    }

    //==============================================================================
    // Strings.

    /** The string of the engine's own that a reference names, or nullptr. */
    forcedinline KVSRTString* ownString (std::uint64_t reference) const noexcept
    {
        return engine.findOwnObject<KVSRTString> (reinterpret_cast<void*> ((std::uintptr_t) reference));
    }

    /** The string of the engine's own that a string variable's reference names, noted as
        read from a variable as its load notes it; nullptr for any other reference. */
    forcedinline KVSRTString* variableString (std::uint64_t reference) noexcept
    {
        auto* const known = const_cast<KVSRTString*> (knownString);

        if (reinterpret_cast<std::uintptr_t> (known) == (std::uintptr_t) reference && known != nullptr)
            return known;

        auto* const string = ownString (reference);

        if (string != nullptr)
        {
            string->referenceCopied = true;
            knownString = string;
        }

        return string;
    }

    /** Whether a temporary copy of the text would stay within the run's limit on
        temporaries (what addObject charges: a fixed size per object and the text with
        its null). */
    forcedinline bool withinTemporaryLimit (const juce::String& text) const noexcept
    {
        return withinTemporaryLimit (text, engine.temporaryBytes);
    }

    static forcedinline bool withinTemporaryLimit (const juce::String& text, std::size_t temporaryBytes) noexcept
    {
        constexpr std::size_t bytesPerObject = 64, smallestLimit = 1024 * 1024;
        const auto used = temporaryBytes + bytesPerObject;
        const char* const bytes = text.getCharPointer().getAddress();

        // The usual short text, measured here, within the smallest limit there is.
       #if KV_WORDS_OF_TEXTS
        if ((reinterpret_cast<std::uintptr_t> (bytes) & 7) == 0)
        {
            if (const auto zero = zeroByteIn (wordAt (bytes)); zero != 0 && used + (std::size_t) (__builtin_ctzll (zero) / 8) + 1 <= smallestLimit)
                return true;
        }
       #endif

        const auto limit = (std::size_t) juce::jmax (1, RuntimeEngine::temporaryMemoryLimitMB.load (std::memory_order_relaxed)) * 1024 * 1024;

        if (used >= limit)
            return false;

        // Else the text fits when its bytes and the null are at most the room: measured no
        // further than the room.
        const auto room = limit - used;
        return strnlen (bytes, room) < room;
    }

   #if KV_WORDS_OF_TEXTS
    // A text's bytes eight at a time: a text's buffer starts on an 8-byte boundary, so a
    // word read there and on from it never crosses into another page, whatever lies past
    // the null (the C library's own string functions read so too).
    static forcedinline std::uint64_t wordAt (const char* bytes) noexcept
    {
        std::uint64_t word;
        std::memcpy (&word, bytes, 8);
        return word;
    }

    /** A word with the high bit set in each byte that is 0 in the given word (and none
        set when none is). */
    static forcedinline std::uint64_t zeroByteIn (std::uint64_t word) noexcept
    {
        return (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
    }
   #endif

    /** The element of a string array of the engine's own, when it exists and a temporary
        copy of it would stay within the run's limit on temporaries; else nullptr. */
    forcedinline const juce::String* ownElement (std::uint64_t reference, std::int32_t index) noexcept
    {
        const auto* array = findOwnArray<juce::String> (reference);

        if (array == nullptr || ! elementExists (array, index) || ! withinTemporaryLimit (array->elements[index]))
            return nullptr;

        return &array->elements[index];
    }

    /** The three-way order (compareTexts) of an element of a string array and another
        text, the element first or second, when a temporary copy of the element would stay
        within the run's limit on temporaries (withinTemporaryLimit); false when it would
        not. A short element (its null in its first word) and a text that agree on plain
        ASCII up to the element's null or the first byte that differs are told apart from
        their first words alone: that byte decides, and the element's length is known. */
    template <bool elementFirst>
    forcedinline bool compareElementText (const juce::String& element, const juce::String& other, int& order) const noexcept
    {
        order = elementTextOrder<elementFirst> (element, other, engine.temporaryBytes);
        return order != notWithinLimit;
    }

    static constexpr int notWithinLimit = INT_MIN;

    /** compareElementText's order, or notWithinLimit, for a run whose temporaries hold
        temporaryBytes. Out of line, with everything by value, so that the loop's own
        state stays where the interpreter keeps it. */
    template <bool elementFirst>
    static __attribute__ ((noinline)) int elementTextOrder (const juce::String& element, const juce::String& other, std::size_t temporaryBytes) noexcept
    {
        int order;

        if (shortTextsFitTemporaries (temporaryBytes) && firstWordOrder<elementFirst> (element, other, order))
            return order;

        if (! withinTemporaryLimit (element, temporaryBytes))
            return notWithinLimit;

        return elementFirst ? compareTexts (element, other) : compareTexts (other, element);
    }

    /** Whether a temporary copy of a text of at most 7 bytes would stay within the run's
        limit on temporaries, whatever the limit (see withinTemporaryLimit). */
    static forcedinline bool shortTextsFitTemporaries (std::size_t temporaryBytes) noexcept
    {
        constexpr std::size_t bytesPerObject = 64, smallestLimit = 1024 * 1024;
        return temporaryBytes + bytesPerObject + 8 <= smallestLimit;
    }

    /** The order of compareElementText from the texts' first words, when the element's
        null is in its first word and the two agree on plain ASCII up to that null or the
        first byte that differs (that byte decides); false when they do not, and where
        texts are not read a word at a time. */
    template <bool elementFirst>
    static forcedinline bool firstWordOrder (const juce::String& element, const juce::String& other, int& order) noexcept
    {
       #if KV_WORDS_OF_TEXTS
        constexpr std::uint64_t highBits = 0x8080808080808080ull, lowBits = 0x7f7f7f7f7f7f7f7full;
        const char* const e = element.getCharPointer().getAddress();
        const char* const o = other.getCharPointer().getAddress();

        if (((reinterpret_cast<std::uintptr_t> (e) | reinterpret_cast<std::uintptr_t> (o)) & 7) != 0)
            return false;

        const auto we = wordAt (e), wo = wordAt (o);
        const auto nulls = zeroByteIn (we);

        if (nulls == 0)
            return false;

        // The high bit of each byte that differs, and of the element's first null: the
        // lowest of them is where the texts part or end together.
        const auto difference = we ^ wo;
        const auto stops = nulls | ((((difference & lowBits) + lowBits) | difference) & highBits);
        const auto upToStop = stops ^ (stops - 1);

        if (((we | wo) & upToStop & highBits) != 0)
            return false;

        if ((difference & upToStop) == 0)
        {
            order = 0;
            return true;
        }

        const int shift = __builtin_ctzll (stops) - 7;
        const auto be = (we >> shift) & 0xff, bo = (wo >> shift) & 0xff;
        order = (elementFirst ? be < bo : bo < be) ? -1 : 1;
        return true;
       #else
        juce::ignoreUnused (element, other, order);
        return false;
       #endif
    }

    /** Which of left < right, left == right and left > right holds (0, 1, 2): the bit of
        a comparison's mask (see localConstComparisonsAndJumpFalse). */
    static forcedinline int outcomeOf (std::int32_t left, std::int32_t right) noexcept
    {
        return (left > right ? 2 : 0) + (left == right ? 1 : 0);
    }

    /** How a search of searchOn ended, at the index it gives: the element's test holds
        there; the loop's test failed there; a stop was requested; or the element there is
        one the first words do not decide (or none). */
    struct Search
    {
        enum How { holds, ended, stopped, undecided };
        std::int32_t index;
        How how;
    };

    /** The rounds of searchOn from index, each the step (index + increment), the loop's
        test (mask holds for the index against bound), a stop request (honoured before the
        test when stopBeforeTest, as the While loop's step honours it, else after it) and
        the element's test. Out of line, with everything by value, so that the loop's own
        state stays where the interpreter keeps it. */
    template <bool elementFirst, typename Operation>
    static __attribute__ ((noinline)) Search searchElements (const juce::String* elements, std::uint32_t length, const juce::String& text,
                                                             std::int32_t index, std::int32_t increment, std::int32_t bound, int mask,
                                                             bool stopBeforeTest, const std::atomic<bool>& halted, Operation op) noexcept
    {
        for (;;)
        {
            index = wrapAdd (index, increment);

            if (stopBeforeTest && halted.load (std::memory_order_relaxed))
                return { index, Search::stopped };

            if (((mask >> outcomeOf (index, bound)) & 1) == 0)
                return { index, Search::ended };

            if (! stopBeforeTest && halted.load (std::memory_order_relaxed))
                return { index, Search::stopped };

            int order;

            if ((std::uint32_t) index >= length || ! firstWordOrder<elementFirst> (elements[index], text, order))
                return { index, Search::undecided };

            if (isTrue (op (order, 0)))
                return { index, Search::holds };
        }
    }

    /** KVSRTString::compareText, with the texts compared a byte at a time while both are
        plain ASCII (one character a byte, in the same order). */
    static forcedinline int compareTexts (const juce::String& a, const juce::String& b) noexcept
    {
        const auto* x = reinterpret_cast<const unsigned char*> (a.getCharPointer().getAddress());
        const auto* y = reinterpret_cast<const unsigned char*> (b.getCharPointer().getAddress());

        if (x == y)
            return 0;

       #if KV_WORDS_OF_TEXTS
        // A word at a time: up to the first byte that differs or ends a (the bytes of b
        // before it are b's own, equal to a's), the texts are told apart by that byte while
        // all of them are plain ASCII; a word that is not goes a byte at a time below.
        if (((reinterpret_cast<std::uintptr_t> (x) | reinterpret_cast<std::uintptr_t> (y)) & 7) == 0)
        {
            constexpr std::uint64_t highBits = 0x8080808080808080ull;

            for (;; x += 8, y += 8)
            {
                const auto wx = wordAt (reinterpret_cast<const char*> (x)), wy = wordAt (reinterpret_cast<const char*> (y));
                const auto zeros = zeroByteIn (wx), differences = wx ^ wy;

                if (zeros == 0 && differences == 0)
                {
                    if ((wx & highBits) != 0)
                        break;

                    continue;
                }

                const int end = zeros != 0 ? __builtin_ctzll (zeros) / 8 : 8;
                const int differs = differences != 0 ? __builtin_ctzll (differences) / 8 : 8;
                const int last = juce::jmin (end, differs);
                const auto upToLast = last == 7 ? ~std::uint64_t (0) : (std::uint64_t (1) << (8 * (last + 1))) - 1;

                if (((wx | wy) & upToLast & highBits) != 0)
                    break;

                if (differs > end)
                    return 0;

                return ((wx >> (8 * last)) & 0xff) < ((wy >> (8 * last)) & 0xff) ? -1 : 1;
            }
        }
       #endif

        for (;; ++x, ++y)
        {
            if ((*x | *y) >= 0x80)
                return KVSRTString::compareText (a, b);

            if (*x != *y)
                return *x < *y ? -1 : 1;

            if (*x == 0)
                return 0;
        }
    }

    //==============================================================================
    // MIDI message values.

    /** What a message reader (RuntimeEngine::MessageReader) gives for the message a value
        of 1 to 8 bytes holds (those past its size count as 0, whatever the value's other
        bytes are). Without a branch on the reader: the readers of one callback run
        through this one step in turn, and a branch on which one it is would be guessed
        wrong half the time. */
    static forcedinline std::int32_t valueField (std::int32_t reader, const std::uint8_t* data, std::int32_t size) noexcept
    {
        const std::uint32_t which = (std::uint32_t) reader & 3;
        const std::uint32_t first = size > 1 ? data[1] : 0u, second = size > 2 ? data[2] : 0u;
        const std::uint32_t noteStatus = (data[0] >> 4) == 0x9 ? 1u : 0u;

        // The second byte, or the third; a velocity or a note-on only of a note-on status
        // (a third byte of 0 gives 0 either way); a note-on as 0 or 1.
        std::uint32_t value = which != 0 ? second : first;
        value &= 0u - (noteStatus | (which < 2 ? 1u : 0u));
        return (std::int32_t) (which == 3 ? (value != 0 ? 1u : 0u) : value);
    }

    /** Copies a value as a copy through a temporary would (the two may overlap). */
    static forcedinline void copyMidiValue (std::uint8_t* dest, const std::uint8_t* source) noexcept
    {
        std::uint64_t first, second, third;
        std::memcpy (&first, source, 8);
        std::memcpy (&second, source + 8, 8);
        std::memcpy (&third, source + 16, 8);
        std::memcpy (dest, &first, 8);
        std::memcpy (dest + 8, &second, 8);
        std::memcpy (dest + 16, &third, 8);
    }
};
