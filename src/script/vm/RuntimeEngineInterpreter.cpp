// The interpreter of the engine: the loop that fetches and dispatches every opcode, the
// helpers of the opcodes, and the checked access to the image, the stack and the MIDI
// message values that the loop inlines. The one dispatch switch is in runLoop; every
// helper serves the opcodes that the switch hands it, with what they differ in passed
// as arguments or template parameters.
#include "script/vm/RuntimeEngine.h"
#include "script/vm/KVDecodedOps.h"
#include "script/vm/KVFusedSteps.h"
#include "script/vm/ScriptOwner.h"
#include "script/vm/KVPluginBlockRuntimeException.h"
#include "script/vm/KVSDynamicArrayInstance.h"
#include "script/vm/ScriptRuntimeLog.h"
#include "script/vm/SysexMessageManager.h"
#include "script/vm/FunctionGenerator.h"
#include "script/vm/FunctionGeneratorManager.h"
#include "script/vm/KVScriptRackspace.h"
#include "script/vm/KVScriptletBlock.h"
#include "script/vm/KVScriptSystemServices.h"
#include "script/vm/OSCMessageBuilder.h"
#include "script/vm/FGRamp.h"
#include "script/vm/FGSquareWave.h"
#include "script/vm/KV_ADSR.h"
#include "script/vm/SymbolType.h"
#include "base/MusicalText.h"
#include "base/RuntimeFlags.h"
#include "base/MidiMessageDescription.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

static_assert (sizeof (void*) == 8, "object references are 8 bytes");

using namespace KVScriptArithmetic;

#ifndef KV_SCRIPT_POOLS_USE_HEAP
 #define KV_SCRIPT_POOLS_USE_HEAP 0
#endif

namespace
{
    constexpr bool poolsUseHeap = KV_SCRIPT_POOLS_USE_HEAP != 0;

    //==============================================================================
    // A MIDI message value (see RuntimeEngine::MidiValue): a longer message's reference
    // names a MidiMessageData object.
    using MidiValue = RuntimeEngine::MidiValue;

    /** The bytes of a MIDI message value longer than 8 bytes. */
    class MidiMessageData : public KVSRTBaseObject
    {
    public:
        explicit MidiMessageData (const juce::MidiMessage& m) : message (m) {}
        juce::MidiMessage message;

        KV_DECLARE_POOLED_ALLOCATION (MidiMessageData)
    };

    /** The default message that a new MIDI message variable holds, by symbol type. */
    juce::MidiMessage defaultMidiMessageFor (std::int32_t symbolType)
    {
        switch (symbolType)
        {
            case ST_Note:
            case ST_ProgramChange:   return juce::MidiMessage (0x90, 0x3C, 0x40);
            case ST_PitchBend:       return juce::MidiMessage (0xE0, 0x40, 0x00);
            case ST_ControlChange:   return juce::MidiMessage (0xB0, 0x40, 0x00);
            case ST_AfterTouch:      return juce::MidiMessage (0xD0, 0x00);
            case ST_PolyTouch:       return juce::MidiMessage (0xA0, 0x3C, 0x40);
            default:                 return juce::MidiMessage();
        }
    }

    /** Empties every element of a string array's store. Most are empty already: each
        block of them is compared as a whole with a block of empty strings (memcmp on
        the strings themselves, which are each one pointer to their text, the empty
        ones all to the shared empty text), and only a block that differs is gone
        through one element at a time. */
    void clearStringElements (juce::String (&elements)[KVSDynamicArray::capacity]) noexcept
    {
        constexpr int blockSize = 32;
        static_assert (sizeof (juce::String) == sizeof (void*) && KVSDynamicArray::capacity % blockSize == 0,
                       "a string is one pointer; whole blocks");
        static const juce::String emptyBlock[blockSize];

        for (int block = 0; block < KVSDynamicArray::capacity; block += blockSize)
        {
            if (std::memcmp (static_cast<const void*> (elements + block), static_cast<const void*> (emptyBlock), sizeof (emptyBlock)) == 0)
                continue;

            for (int i = block; i < block + blockSize; ++i)
                if (elements[i].getCharPointer().getAddress() != emptyBlock[0].getCharPointer().getAddress())
                    elements[i] = juce::String();
        }
    }

    std::int32_t roundToInt (double value) noexcept
    {
        if (std::isnan (value))
            return INT_MIN;

        const double rounded = std::round (value);   // halves away from zero

        if (rounded < (double) INT_MIN || rounded > (double) INT_MAX)
            return INT_MIN;

        return (std::int32_t) rounded;
    }

    juce::String doubleToText (double value)
    {
        char buffer[400];
        std::snprintf (buffer, sizeof (buffer), "%.7f", value);
        return juce::String (buffer);
    }

    // The relations of the comparison opcodes, in the order LE, LT, EQ, NEQ, GT, GE.
    enum Relation { LE, LT, EQ, NEQ, GT, GE };

    bool relationHolds (int relation, int threeWay) noexcept
    {
        switch (relation)
        {
            case LE:  return threeWay <= 0;
            case LT:  return threeWay < 0;
            case EQ:  return threeWay == 0;
            case NEQ: return threeWay != 0;
            case GT:  return threeWay > 0;
            case GE:  return threeWay >= 0;
            default:  return false;
        }
    }

    template <typename T>
    int threeWay (const T& a, const T& b) noexcept      { return a < b ? -1 : (b < a ? 1 : 0); }

    template <typename T>
    int compareArrays (const KVSDynamicArrayInstance<T>& a, const KVSDynamicArrayInstance<T>& b)
    {
        if (a.getLength() != b.getLength())
            return a.getLength() < b.getLength() ? -1 : 1;

        for (int i = 0; i < a.getLength(); ++i)
            if (const int c = threeWay (a.elements[i], b.elements[i]); c != 0)
                return c;

        return 0;
    }
}

//==============================================================================
// Image access.

forcedinline std::int32_t RuntimeEngine::fetch()
{
    if (codePosition < 0 || codePosition > codeSize - 4)
        raiseBadInstructionPointer();

    std::int32_t word;
    std::memcpy (&word, image.get() + codePosition, 4);
    codePosition += 4;
    return word;
}

forcedinline std::uint8_t* RuntimeEngine::dataPointer (std::int64_t address, int numBytes)
{
    if (address < globalBase || address > (std::int64_t) imageSize - numBytes)
        raiseBadAddress (address);

    return image.get() + address;
}

forcedinline std::int32_t RuntimeEngine::read32 (std::int64_t address)
{
    std::int32_t value;
    std::memcpy (&value, dataPointer (address, 4), 4);
    return value;
}

forcedinline std::uint64_t RuntimeEngine::read64 (std::int64_t address)
{
    std::uint64_t value;
    std::memcpy (&value, dataPointer (address, 8), 8);
    return value;
}

forcedinline void RuntimeEngine::write32 (std::int64_t address, std::int32_t value)
{
    std::memcpy (dataPointer (address, 4), &value, 4);
}

forcedinline void RuntimeEngine::write64 (std::int64_t address, std::uint64_t value)
{
    std::memcpy (dataPointer (address, 8), &value, 8);
}

//==============================================================================
// The stack.

forcedinline void RuntimeEngine::push32 (std::int32_t value)
{
    if (sp > imageSize - 4)
        raiseStackOverflow();

    std::memcpy (image.get() + sp, &value, 4);
    sp += 4;
}

forcedinline std::int32_t RuntimeEngine::pop32()
{
    if (sp - 4 < stackBase)
        raiseStackUnderflow();

    sp -= 4;
    std::int32_t value;
    std::memcpy (&value, image.get() + sp, 4);
    return value;
}

void RuntimeEngine::pushInt (std::int32_t value)    { push32 (value); }
std::int32_t RuntimeEngine::popInt()                { return pop32(); }

forcedinline void RuntimeEngine::push64 (std::uint64_t bits)
{
    if (sp > imageSize - 8)
        raiseStackOverflow();

    std::memcpy (image.get() + sp, &bits, 8);
    sp += 8;
}

std::uint64_t RuntimeEngine::pop64()
{
    if (sp - 8 < stackBase)
        raiseStackUnderflow();

    sp -= 8;
    std::uint64_t bits;
    std::memcpy (&bits, image.get() + sp, 8);
    return bits;
}

void RuntimeEngine::pushDouble (double value)
{
    if (RuntimeFlags::kvscriptRuntimeChecking.load (std::memory_order_relaxed) && std::isnan (value))
        throw KVScriptSystemFunctionRuntimeException (nanErrorText);

    std::uint64_t bits;
    std::memcpy (&bits, &value, 8);
    push64 (bits);
}

double RuntimeEngine::popDouble()
{
    const auto bits = pop64();
    double value;
    std::memcpy (&value, &bits, 8);
    return value;
}

void RuntimeEngine::pushReference (const void* object)
{
    push64 ((std::uint64_t) reinterpret_cast<std::uintptr_t> (object));
}

void* RuntimeEngine::popReference()
{
    return reinterpret_cast<void*> ((std::uintptr_t) pop64());
}

void RuntimeEngine::pushNewObject (KVSRTBaseObject* object)
{
    std::unique_ptr<KVSRTBaseObject> owned (object);

    if (sp > imageSize - 8)
        raiseStackOverflow();

    addObject (owned.release(), false);
    pushReference (object);
}

void RuntimeEngine::pushString (const juce::String& text)
{
    pushString (juce::String (text));
}

void RuntimeEngine::pushString (juce::String&& text)
{
    if (sp > imageSize - 8)
        raiseStackOverflow();

    const auto textBytes = text.getCharPointer().sizeInBytes();
    pushString (std::move (text), textBytes);
}

// With the text's size in bytes (its null included) already known.
void RuntimeEngine::pushString (juce::String&& text, std::size_t textBytes)
{
    if (sp > imageSize - 8)
        raiseStackOverflow();

    KVSRTString* string;

    if (! spareStrings.empty())
    {
        // A string released earlier in this engine: still constructed and registered,
        // so making it a temporary again takes no lock.
        string = spareStrings.back();
        spareStrings.pop_back();
        string->value = std::move (text);
    }
    else
    {
        string = new KVSRTString (std::move (text));
    }

    addObject (string, false, textBytes);
    pushReference (string);
}

void RuntimeEngine::pushText (const char* text, std::size_t numBytes)
{
    if (sp > imageSize - 8)
        raiseStackOverflow();

    if (spareTexts.empty() || numBytes >= maxSpareTextBytes)
    {
        pushString (juce::String (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (text + numBytes)), numBytes + 1);
        return;
    }

    // A spare buffer is the text's alone (see keepSpareText): written in place.
    auto buffer = takeSpareText();
    buffer.preallocateBytes (numBytes + 1);
    auto* bytes = buffer.getCharPointer().getAddress();
    copyTextBytes (bytes, text, numBytes);
    bytes[numBytes] = 0;
    pushString (std::move (buffer), numBytes + 1);
}

char* RuntimeEngine::reserveTemporaryText (KVSRTString& string, std::size_t usedBytes, std::size_t addedBytes)
{
    auto& text = string.value;
    const auto needed = usedBytes + addedBytes + 1;   // and the terminating null
    const bool reserved = text.getCharPointer().getAddress() == string.reservedText && needed <= string.reservedBytes;

    // Twice what is needed when the text grows out of what was reserved, so that a long
    // sum of pieces copies its text a few times rather than at every piece. Either way
    // the text ends up in a buffer of its own (never one shared with another string) of
    // at least the requested size, which is what makes writing into it safe.
    // (The reserved size is asked for again, which costs nothing when the buffer is the
    // one reserved and makes sure of the room whatever happened to it.)
    const auto request = reserved ? string.reservedBytes : juce::jmax ((std::size_t) 64, 2 * needed);

    if (! reserved && ! spareTexts.empty())
    {
        // A spare buffer takes the text over (without an allocation when it has the
        // room), and the old text is kept as a spare in turn if nothing else holds it.
        auto spare = takeSpareText();
        spare.preallocateBytes (request);
        auto* bytes = spare.getCharPointer().getAddress();
        std::memcpy (bytes, text.toRawUTF8(), usedBytes);
        bytes[usedBytes] = 0;
        text.swapWith (spare);
        keepSpareText (std::move (spare));
    }
    else
    {
        text.preallocateBytes (request);
    }

    auto* buffer = text.getCharPointer().getAddress();
    string.reservedText = buffer;
    string.reservedBytes = request;
    // The caller writes the piece and the null: the sum then holds usedBytes + addedBytes.
    sumInProgress = { &string, buffer, usedBytes + addedBytes, request };
    return buffer;
}

void RuntimeEngine::pushSum (juce::String&& text, std::size_t usedBytes, std::size_t roomBytes)
{
    auto* buffer = text.getCharPointer().getAddress();
    pushString (std::move (text), usedBytes + 1);

    std::uint64_t bits;
    std::memcpy (&bits, image.get() + sp - 8, 8);
    auto* string = reinterpret_cast<KVSRTString*> ((std::uintptr_t) bits);
    string->reservedText = buffer;
    string->reservedBytes = roomBytes;
    sumInProgress = { string, buffer, usedBytes, roomBytes };
}

std::size_t RuntimeEngine::measureText (const KVSRTString& string) const noexcept
{
    const auto* text = string.value.getCharPointer().getAddress();

    if (&string == storedText.string && text == storedText.text)
        return storedText.bytes;

    return std::strlen (text);
}

void RuntimeEngine::pushConstantAsSum (std::int32_t index)
{
    const auto& constant = stringConstant (index);
    const auto numBytes = stringConstantBytes.size() == (size_t) stringConstants.size() ? (std::size_t) stringConstantBytes[(size_t) index]
                                                                                       : constant.getCharPointer().sizeInBytes() - 1;

    // Only into a spare buffer: a new one would cost more than sharing the constant.
    if (spareTexts.empty() || numBytes >= maxSpareTextBytes)
    {
        pushString (constant);
        return;
    }

    const auto roomBytes = juce::jmax ((std::size_t) 64, 2 * (numBytes + 1));
    auto text = takeSpareText();
    text.preallocateBytes (roomBytes);
    auto* buffer = text.getCharPointer().getAddress();
    std::memcpy (buffer, constant.toRawUTF8(), numBytes);
    buffer[numBytes] = 0;
    pushSum (std::move (text), numBytes, roomBytes);
}

juce::String RuntimeEngine::takeSpareText() noexcept
{
    if (spareTexts.empty())
        return {};

    auto text = std::move (spareTexts.back());
    spareTexts.pop_back();
    return text;
}

void RuntimeEngine::keepSpareText (juce::String&& text) noexcept
{
    // Only a buffer of its own: never the shared empty text, never one another string
    // holds too. (Not in the sanitizer builds, as the pools.)
    static const auto* const emptyText = juce::String().getCharPointer().getAddress();

    if (! poolsUseHeap && spareTexts.size() < maxSpareTexts && text.getCharPointer().getAddress() != emptyText
         && text.getReferenceCount() == 1 && strnlen (text.getCharPointer().getAddress(), maxSpareTextBytes) < maxSpareTextBytes)
        spareTexts.push_back (std::move (text));   // no allocation: room for all is reserved

    text = juce::String();
}

void RuntimeEngine::concatenateStrings()
{
    auto* right = popStringObject();
    auto* left = popStringObject();
    const auto rightBytes = right->value.getCharPointer().sizeInBytes() - 1;

    // A left operand that nothing else can reach (a constant or the result of the
    // previous step of a longer sum) becomes the result itself.
    if (left != right && isUnreachableTemporary (left))
    {
        const auto leftBytes = left->value.getCharPointer().sizeInBytes() - 1;
        const auto* piece = right->value.toRawUTF8();   // stays valid: right keeps its text
        auto* buffer = reserveTemporaryText (*left, leftBytes, rightBytes);
        std::memcpy (buffer + leftBytes, piece, rightBytes);
        buffer[leftBytes + rightBytes] = 0;
        releaseIfUnreachable (right);
        pushReference (left);
        chargeTemporary (left, rightBytes + 1);
        return;
    }

    // A new text of the two, made in one allocation with room for a few more pieces.
    const auto leftBytes = measureText (*left);
    const auto roomBytes = juce::jmax ((std::size_t) 64, leftBytes + rightBytes + 1);
    auto text = takeSpareText();
    text.preallocateBytes (roomBytes);
    auto* buffer = text.getCharPointer().getAddress();
    std::memcpy (buffer, left->value.toRawUTF8(), leftBytes);
    std::memcpy (buffer + leftBytes, right->value.toRawUTF8(), rightBytes);
    buffer[leftBytes + rightBytes] = 0;
    releaseIfUnreachable (right);

    if (left != right)
        releaseIfUnreachable (left);

    pushSum (std::move (text), leftBytes + rightBytes, roomBytes);
}

void RuntimeEngine::storeStringValue()
{
    // The sum in progress (the usual value stored) is a live temporary that nothing
    // else reaches unless its reference was copied: it needs no look-up.
    const auto bits = pop64();
    auto* sum = sumInProgress.string;
    const bool fromSum = sum != nullptr && bits == (std::uint64_t) reinterpret_cast<std::uintptr_t> (sum) && ! sum->referenceCopied;
    auto* source = fromSum ? sum : checkObject<KVSRTString> (reinterpret_cast<void*> ((std::uintptr_t) bits));
    auto* dest = checkObject<KVSRTString> (reinterpret_cast<void*> ((std::uintptr_t) read64 (pop32())));
    const bool unreachable = fromSum || isUnreachableTemporary (source);

    // A value that nothing else reaches (a sum, a constant, a function's result) hands
    // its text over; the destination's old text goes with the released temporary (whose
    // buffer the next sum may reuse).
    if (source != dest && unreachable)
        dest->value.swapWith (source->value);
    else
        dest->value = source->value;

    if (fromSum && source != dest && dest->value.getCharPointer().getAddress() == sumInProgress.text)
        storedText = { dest, sumInProgress.text, sumInProgress.usedBytes };
    else if (dest == storedText.string)
        storedText = {};

    if (unreachable)
        releaseTemporary (source);
}

/*  A piece added to a string that a run has just made (a constant or a number after the
    first pieces of a sum) is appended to that string in place, without a temporary of
    its own: the same text, the same charge against the limit and the same errors as the
    push of the piece and the concatenation, which run instead whenever the result could
    differ (the left operand is not such a temporary, the stack or the limit would be
    passed, the constant does not exist). The stack slot where the piece's reference
    would have been holds a null reference. */
KVSRTString* RuntimeEngine::findAppendableTemporary (int leftOffset, std::size_t pieceBytes) const noexcept
{
    constexpr std::size_t bytesPerObject = 64;   // as addObject charges
    const auto limit = (std::size_t) juce::jmax (1, temporaryMemoryLimitMB.load (std::memory_order_relaxed)) * 1024 * 1024;
    const int left = sp - leftOffset;

    if (left < stackBase || left + 16 > imageSize || temporaryBytes + bytesPerObject + pieceBytes > limit)
        return nullptr;

    std::uint64_t bits;
    std::memcpy (&bits, image.get() + left, 8);
    const auto* reference = reinterpret_cast<const void*> ((std::uintptr_t) bits);

    if (! runObjects.contains (reference))
        return nullptr;

    auto* object = static_cast<KVSRTBaseObject*> (const_cast<void*> (reference));

    // An unreachable temporary (see isUnreachableTemporary; the set was just asked).
    if (object->getTypeTag() != KVSRTTypeTag::string || object->referenceCopied || object->temporarySlot < 0)
        return nullptr;

    return static_cast<KVSRTString*> (object);
}

void RuntimeEngine::appendToTemporary (KVSRTString* left, const char* start, const char* end, std::size_t pieceBytes)
{
    // As concatenateStrings grows a temporary left operand.
    const auto usedBytes = left->value.getCharPointer().sizeInBytes() - 1;
    const auto addedBytes = (std::size_t) (end - start);
    auto* buffer = reserveTemporaryText (*left, usedBytes, addedBytes);
    std::memcpy (buffer + usedBytes, start, addedBytes);
    buffer[usedBytes + addedBytes] = 0;
    chargeTemporary (left, pieceBytes);
}

/*  The piece goes straight into the sum in progress when that is the left operand: the
    same conditions as findAppendableTemporary's, but the object, its text's length and
    its room are known, with no look-up, no measuring and no call to the string class. */
forcedinline bool RuntimeEngine::appendToSumInProgress (int leftOffset, const char* start, std::size_t numBytes) noexcept
{
    constexpr std::size_t bytesPerObject = 64;   // as addObject charges
    auto& sum = sumInProgress;
    const int left = sp - leftOffset;

    if (sum.string == nullptr || left < stackBase || left + 16 > imageSize || sum.usedBytes + numBytes + 1 > sum.roomBytes)
        return false;

    std::uint64_t bits;
    std::memcpy (&bits, image.get() + left, 8);
    const auto limit = (std::size_t) juce::jmax (1, temporaryMemoryLimitMB.load (std::memory_order_relaxed)) * 1024 * 1024;

    if (bits != (std::uint64_t) reinterpret_cast<std::uintptr_t> (sum.string) || sum.string->referenceCopied
         || sum.string->value.getCharPointer().getAddress() != sum.text
         || temporaryBytes + bytesPerObject + numBytes + 1 > limit)
        return false;

    copyTextBytes (sum.text + sum.usedBytes, start, numBytes);
    sum.usedBytes += numBytes;
    sum.text[sum.usedBytes] = 0;
    // As chargeTemporary, which cannot pass the limit here.
    sum.string->chargedBytes += numBytes + 1;
    temporaryBytes += numBytes + 1;
    return true;
}

forcedinline bool RuntimeEngine::appendConstantToTemporary (std::int32_t index)
{
    if (index < 0 || index >= stringConstants.size() || sp > imageSize - 8)
        return false;

    const auto& text = stringConstants.getUnchecked (index)->value;
    // The lengths measured at load, while the pool is the one loaded.
    const auto numBytes = stringConstantBytes.size() == (size_t) stringConstants.size() ? (std::size_t) stringConstantBytes[(size_t) index]
                                                                                       : text.getCharPointer().sizeInBytes() - 1;
    const char* start = text.getCharPointer().getAddress();

    if (! appendToSumInProgress (8, start, numBytes))
    {
        auto* left = findAppendableTemporary (8, numBytes + 1);

        if (left == nullptr)
            return false;

        appendToTemporary (left, start, start + numBytes, numBytes + 1);
    }

    std::memset (image.get() + sp, 0, 8);
    return true;
}

forcedinline bool RuntimeEngine::appendIntToTemporary()
{
    if (sp - 12 < stackBase)
        return false;

    std::int32_t value;
    std::memcpy (&value, image.get() + sp - 4, 4);
    char digits[32];   // (an int needs 11)
    const auto written = std::to_chars (digits, digits + sizeof (digits), value);
    const auto numBytes = (std::size_t) (written.ptr - digits);

    if (! appendToSumInProgress (12, digits, numBytes))
    {
        auto* left = findAppendableTemporary (12, numBytes + 1);

        if (left == nullptr)
            return false;

        appendToTemporary (left, digits, written.ptr, numBytes + 1);
    }

    sp -= 4;
    std::memset (image.get() + sp, 0, 8);
    return true;
}

bool RuntimeEngine::isUnreachableTemporary (const KVSRTBaseObject* object) const noexcept
{
    return runObjects.contains (object) && ! object->referenceCopied && object->temporarySlot >= 0;
}

KVSRTString* RuntimeEngine::popStringObject()
{
    return popObject<KVSRTString>();
}

juce::String RuntimeEngine::popString()
{
    auto* string = popStringObject();

    // A temporary that nothing else reaches gives its text away (it is emptied on
    // release anyway), without a second reference to share.
    if (! isUnreachableTemporary (string))
        return string->value;

    auto text = std::move (string->value);
    releaseIfUnreachable (string);
    return text;
}

KVSDynamicArray* RuntimeEngine::findTaggedArray (KVSRTBaseObject* object) noexcept
{
    switch (object->getTypeTag())
    {
        case KVSRTTypeTag::integerArray:      return static_cast<KVSDynamicArrayInstance<int>*> (object);
        case KVSRTTypeTag::doubleArray:       return static_cast<KVSDynamicArrayInstance<double>*> (object);
        case KVSRTTypeTag::booleanArray:      return static_cast<KVSDynamicArrayInstance<bool>*> (object);
        case KVSRTTypeTag::stringArray:       return static_cast<KVSDynamicArrayInstance<juce::String>*> (object);
        case KVSRTTypeTag::midiMessageArray:  return static_cast<KVSDynamicArrayInstance<juce::MidiMessage>*> (object);
        case KVSRTTypeTag::other:
        case KVSRTTypeTag::string:
        default:                              return nullptr;
    }
}

KVSRTBaseObject* RuntimeEngine::checkRegisteredObject (const void* reference)
{
    if (auto* object = KVSRTBaseObject::fromReference (reference))
        return object;

    raiseRuntimeError ("Reference to an object that does not exist");
}

//==============================================================================
// Temporaries of the run.

void RuntimeEngine::removeTemporary (KVSRTBaseObject* object) noexcept
{
    const int slot = object->temporarySlot;

    if (slot < 0 || slot >= temporaryObjects.size() || temporaryObjects.getUnchecked (slot) != object)
        return;

    if (object == sumInProgress.string)
        sumInProgress = {};

    if (object == storedText.string)
        storedText = {};

    auto* last = temporaryObjects.getLast();
    temporaryObjects.setUnchecked (slot, last);
    last->temporarySlot = slot;
    temporaryObjects.removeLast();
    object->temporarySlot = -1;
    temporaryBytes -= juce::jmin (temporaryBytes, object->chargedBytes);
}

void RuntimeEngine::releaseIfUnreachable (KVSRTBaseObject* object) noexcept
{
    // Only a temporary of this engine whose reference was never copied: its one
    // reference was the stack slot just popped.
    if (isUnreachableTemporary (object))
        releaseTemporary (object);
}

void RuntimeEngine::releaseTemporary (KVSRTBaseObject* object) noexcept
{
    removeTemporary (object);
    runObjects.remove (object);

    // Strings are kept for the engine's next ones (see pushString); not in the
    // sanitizer builds, whose pools hand every block back so that a use after release
    // is seen.
    if (! poolsUseHeap && object->getTypeTag() == KVSRTTypeTag::string && spareStrings.size() < maxSpareStrings)
    {
        auto* string = static_cast<KVSRTString*> (object);
        keepSpareText (std::move (string->value));
        string->referenceCopied = false;
        spareStrings.push_back (string);
        return;
    }

    // String arrays likewise, for makeStringArray: emptied as a new one is.
    if (! poolsUseHeap && object->getTypeTag() == KVSRTTypeTag::stringArray && spareStringArrays.size() < maxSpareStringArrays)
    {
        auto* array = static_cast<KVSDynamicArrayInstance<juce::String>*> (object);
        clearStringElements (array->elements);

        array->setLength (0);
        array->referenceCopied = false;
        spareStringArrays.push_back (array);
        return;
    }

    delete object;
}

int RuntimeEngine::popStringLength()
{
    auto* string = popStringObject();
    const char* text = string->value.getCharPointer().getAddress();
    const auto bytes = std::strlen (text);

    // Plain ASCII is one character a byte, told eight bytes at a time; from the first
    // byte that is not, the characters are counted as the string class counts them.
    std::size_t ascii = 0;

    for (std::uint64_t word; ascii + 8 <= bytes; ascii += 8)
    {
        std::memcpy (&word, text + ascii, 8);

        if ((word & 0x8080808080808080ull) != 0)
            break;
    }

    while (ascii < bytes && (unsigned char) text[ascii] < 0x80)
        ++ascii;

    const auto length = ascii == bytes ? (int) bytes : (int) ascii + (int) juce::CharPointer_UTF8 (text + ascii).length();
    releaseIfUnreachable (string);
    return length;
}

KVSDynamicArrayInstance<juce::String>* RuntimeEngine::makeStringArray()
{
    if (spareStringArrays.empty())
        return new KVSDynamicArrayInstance<juce::String>();

    auto* array = spareStringArrays.back();
    spareStringArrays.pop_back();
    return array;
}

void RuntimeEngine::noteReferenceCopied (std::uint64_t reference) noexcept
{
    const auto* address = reinterpret_cast<const void*> ((std::uintptr_t) reference);

    if (runObjects.contains (address))
        static_cast<KVSRTBaseObject*> (const_cast<void*> (address))->referenceCopied = true;
}

std::uint64_t RuntimeEngine::readCopiedReference (std::int64_t address)
{
    const auto bits = read64 (address);
    noteReferenceCopied (bits);
    return bits;
}

//==============================================================================
// MIDI message values.

namespace
{
    /** What a message reader (RuntimeEngine::MessageReader) gives for a message of these
        bytes, numBytes of them: a byte it lacks counts as 0. */
    forcedinline std::int32_t messageField (int reader, const std::uint8_t* bytes, int numBytes) noexcept
    {
        const int status = numBytes > 0 ? bytes[0] : 0;
        const int first = numBytes > 1 ? bytes[1] : 0;
        const int second = numBytes > 2 ? bytes[2] : 0;
        const bool noteOn = (status >> 4) == 0x9 && second != 0;

        switch (reader)
        {
            case 0:  return first;
            case 1:  return second;
            case 2:  return noteOn ? second : 0;
            default: return noteOn ? 1 : 0;
        }
    }
}

std::int8_t RuntimeEngine::messageReaderOf (const SystemFunction& function) noexcept
{
    static_assert (readsByte1 == 0 && readsByte2 == 1 && readsNoteOnVelocity == 2 && readsIsNoteOn == 3,
                   "the readers as messageField numbers them");
    using Reader = void (*) (RuntimeEngine&);
    const auto* reader = function.target<Reader>();

    if (reader == nullptr)                          return -1;
    if (*reader == &pushMessageByte1)               return readsByte1;
    if (*reader == &pushMessageByte2)               return readsByte2;
    if (*reader == &pushNoteOnVelocity)             return readsNoteOnVelocity;
    if (*reader == &pushIsNoteOn)                   return readsIsNoteOn;
    return -1;
}

void RuntimeEngine::pushMessageByte1 (RuntimeEngine& e)
{
    const auto m = e.popMidiMessage();
    e.pushInt (messageField (readsByte1, m.getRawData(), m.getRawDataSize()));
}

void RuntimeEngine::pushMessageByte2 (RuntimeEngine& e)
{
    const auto m = e.popMidiMessage();
    e.pushInt (messageField (readsByte2, m.getRawData(), m.getRawDataSize()));
}

void RuntimeEngine::pushNoteOnVelocity (RuntimeEngine& e)
{
    const auto m = e.popMidiMessage();
    e.pushInt (messageField (readsNoteOnVelocity, m.getRawData(), m.getRawDataSize()));
}

void RuntimeEngine::pushIsNoteOn (RuntimeEngine& e)
{
    const auto m = e.popMidiMessage();
    e.pushInt (messageField (readsIsNoteOn, m.getRawData(), m.getRawDataSize()));
}

void RuntimeEngine::pushArraySize (RuntimeEngine& e)
{
    e.pushInt (e.popObject<KVSDynamicArray>()->getLength());
}

void RuntimeEngine::writeMidiValue (std::uint8_t* dest, const juce::MidiMessage& message, bool keepAsGlobal)
{
    MidiValue value;
    std::memset (value.data, 0, sizeof (value.data));
    value.size = message.getRawDataSize();
    value.timeStamp = message.getTimeStamp();
    value.reserved = 0;

    if (value.size <= (int) sizeof (value.data))
    {
        // A short message (the usual one of three bytes) byte by byte, without a call.
        const auto* bytes = message.getRawData();

        for (int i = 0; i < value.size; ++i)
            value.data[i] = bytes[i];
    }
    else
    {
        auto* data = new MidiMessageData (message);
        addObject (data, keepAsGlobal);
        const void* reference = data;
        std::memcpy (value.data, &reference, sizeof (reference));
    }

    std::memcpy (dest, &value, sizeof (value));
}

namespace
{
    // The MIDI message values that are not channel messages of one to three bytes:
    // readMidiValue's rare part, out of its line so that the common part is small
    // enough to go inline where a system function pops its message.
    juce::MidiMessage readOtherMidiValue (RuntimeEngine& engine, const MidiValue& value);
}

// Only this file reads values: inline where a system function pops its message.
forcedinline juce::MidiMessage RuntimeEngine::readMidiValue (const std::uint8_t* source)
{
    MidiValue value;
    std::memcpy (&value, source, sizeof (value));

    // The channel messages of one to three bytes through the constructors that take
    // their bytes (no copy through memory); the same message as the general one makes.
    switch (value.size)
    {
        case 3:  return juce::MidiMessage (value.data[0], value.data[1], value.data[2], value.timeStamp);
        case 2:  return juce::MidiMessage (value.data[0], value.data[1], value.timeStamp);
        case 1:  return juce::MidiMessage (value.data[0], value.timeStamp);
        default: return readOtherMidiValue (*this, value);
    }
}

namespace
{
juce::MidiMessage readOtherMidiValue (RuntimeEngine& engine, const MidiValue& value)
{
    if (value.size > 0 && value.size <= (int) sizeof (value.data))
        return juce::MidiMessage (value.data, value.size, value.timeStamp);

    if (value.size > (int) sizeof (value.data))
    {
        void* reference;
        std::memcpy (&reference, value.data, sizeof (reference));

        if (auto* data = dynamic_cast<MidiMessageData*> (KVSRTBaseObject::fromReference (reference)))
            if (data->message.getRawDataSize() == value.size)
                return juce::MidiMessage (data->message, value.timeStamp);
    }

    engine.raiseRuntimeError ("Invalid MIDI message value");
}
}

void RuntimeEngine::pushMidiMessage (const juce::MidiMessage& message)
{
    if (sp > imageSize - 24)
        raiseStackOverflow();

    writeMidiValue (image.get() + sp, message, false);
    sp += 24;
}

juce::MidiMessage RuntimeEngine::popMidiMessage()
{
    if (sp - 24 < stackBase)
        raiseStackUnderflow();

    sp -= 24;
    return readMidiValue (image.get() + sp);
}

void RuntimeEngine::popMidiValue (std::uint8_t* dest)
{
    if (sp - 24 < stackBase)
        raiseStackUnderflow();

    sp -= 24;
    std::memcpy (dest, image.get() + sp, 24);
}

void RuntimeEngine::pushMidiValue (const std::uint8_t* source)
{
    if (sp > imageSize - 24)
        raiseStackOverflow();

    std::uint8_t value[24];   // through a copy: the source may be on the stack itself
    std::memcpy (value, source, 24);
    std::memcpy (image.get() + sp, value, 24);
    sp += 24;
}

//==============================================================================
std::int32_t RuntimeEngine::baseForScope (std::int32_t scope) const noexcept
{
    switch (scope)
    {
        case 1:  return fp;
        case 2:  return globalBase;
        default: return sp;
    }
}

std::int32_t RuntimeEngine::addressFor (std::int32_t scope, std::int32_t offset) const noexcept
{
    return wrapAdd (baseForScope (scope), offset);
}

void RuntimeEngine::addObject (KVSRTBaseObject* object, bool global, std::size_t textBytes)
{
    std::unique_ptr<KVSRTBaseObject> owned (object);
    auto& list = global ? ownedObjects : temporaryObjects;
    list.add (object);

    try
    {
        runObjects.add (object);
    }
    catch (...)
    {
        list.removeLast();
        throw;
    }

    owned.release();

    if (global)
        return;

    constexpr std::size_t bytesPerObject = 64;
    object->temporarySlot = list.size() - 1;
    object->chargedBytes = 0;
    chargeTemporary (object, bytesPerObject + textBytes);
}

void RuntimeEngine::chargeTemporary (KVSRTBaseObject* object, std::size_t bytes)
{
    // A temporary lives until its value is consumed or the run ends: count what the
    // live ones hold, so that a run that keeps making them stops with an error
    // instead of growing the process.
    object->chargedBytes += bytes;
    temporaryBytes += bytes;

    const auto limitMB = temporaryMemoryLimitMB.load (std::memory_order_relaxed);

    if (temporaryBytes > (std::size_t) juce::jmax (1, limitMB) * 1024 * 1024)
        raiseRuntimeError ("Temporary values of this run passed the limit of " + juce::String (limitMB) + " MB");
}

//==============================================================================
// The interpreter loop.

/*  The loop runs the pre-decoded form of the code (see KVDecodedOps.h): pc points at
    the entry of the instruction being run, which has the instruction's image offset
    (its index times 4) and its length. SP and FP live in the loop's state (KVFusedSteps)
    while code runs and are written back to the engine before anything else may look at
    them (system functions, rare opcodes, errors, the end of the run). A run-time error
    inside a handler leaves codePosition just past the failing instruction, as the
    source-line lookup expects.

    The handlers of the single operations are here; each fused step is a member of
    KVFusedSteps, and its handler, made from the table in KVDecodedOps.h, goes on where
    the step's answer (a Flow) says.

    A stop request is honoured at every jump, call and return, after every system
    function call and rare opcode, and before the first instruction.

    The macros below are the handlers' words; they name the loop's locals. */
// The label of an operation's handler: op_ and its name (the name may be a macro).
#define KV_LABEL(name)                  KV_LABEL_JOINED (op_, name)
#define KV_LABEL_JOINED(prefix, name)   KV_LABEL_JOIN (prefix, name)
#define KV_LABEL_JOIN(prefix, name)     prefix##name

#if defined (__GNUC__)
 // Computed goto: each handler ends with its own jump to the next one.
 #define KV_DISPATCH()         goto *handlers[pc->op]
#else
 #define KV_DECODED_OP_CASE(...)  KV_DECODED_OP_CASE_ (__VA_ARGS__, )
 #define KV_DECODED_OP_CASE_(name, ...) case KVDecodedOp::name: goto KV_LABEL (name);
 #define KV_DISPATCH()         switch ((KVDecodedOp) pc->op) { KV_DECODED_OP_LIST (KV_DECODED_OP_CASE) }
#endif

#define KV_OFFSET_OF(entry)   ((int) ((entry) - code) * 4)
#define KV_NEXT(numWords)     do { pc += (numWords); KV_DISPATCH(); } while (0)
#define KV_SYNC_OUT()         loop.syncOut()
#define KV_SYNC_IN()          loop.syncIn()
// An array of this engine's own (see KVFusedSteps::findOwnArray), else any array the
// reference names (an error when it names none).
#define KV_CHECK_ARRAY(Element, reference, dest) \
                             do { (dest) = loop.findOwnArray<Element> (reference); \
                                  if ((dest) == nullptr) \
                                      (dest) = checkObject<KVSDynamicArrayInstance<Element>> (reinterpret_cast<void*> ((std::uintptr_t) (reference))); \
                             } while (0)
#define KV_PUSH32(value)      do { const std::int32_t v_ = (value); if (SP > memoryEnd - 4) goto stackOverflow; \
                                  std::memcpy (memory + SP, &v_, 4); SP += 4; } while (0)
#define KV_POP32(dest)        do { if (SP - 4 < stackStart) goto stackUnderflow; SP -= 4; std::memcpy (&(dest), memory + SP, 4); } while (0)
#define KV_PUSH64(value)      do { const std::uint64_t v_ = (value); if (SP > memoryEnd - 8) goto stackOverflow; \
                                  std::memcpy (memory + SP, &v_, 8); SP += 8; } while (0)
#define KV_POP64(dest)        do { if (SP - 8 < stackStart) goto stackUnderflow; SP -= 8; std::memcpy (&(dest), memory + SP, 8); } while (0)
#define KV_PUSH_DOUBLE(value) do { const double d_ = (value); \
                                  if (std::isnan (d_) && RuntimeFlags::kvscriptRuntimeChecking.load (std::memory_order_relaxed)) \
                                      throw KVScriptSystemFunctionRuntimeException (nanErrorText); \
                                  if (SP > memoryEnd - 8) goto stackOverflow; \
                                  std::memcpy (memory + SP, &d_, 8); SP += 8; } while (0)
#define KV_POP_DOUBLE(dest)   KV_POP64 (dest)
#define KV_CHECK_DATA(address, numBytes) \
                             do { if ((std::int64_t) (address) < dataStart || (std::int64_t) (address) > (std::int64_t) memoryEnd - (numBytes)) \
                                  { badAddress = (address); goto outsideData; } } while (0)
#define KV_READ32(address, dest)  do { KV_CHECK_DATA (address, 4); std::memcpy (&(dest), memory + (address), 4); } while (0)
#define KV_READ64(address, dest)  do { KV_CHECK_DATA (address, 8); std::memcpy (&(dest), memory + (address), 8); } while (0)
#define KV_WRITE32(address, value) do { KV_CHECK_DATA (address, 4); const std::int32_t w_ = (value); std::memcpy (memory + (address), &w_, 4); } while (0)
#define KV_WRITE64(address, value) do { KV_CHECK_DATA (address, 8); const std::uint64_t w_ = (value); std::memcpy (memory + (address), &w_, 8); } while (0)
#define KV_SET_SP(newSP)      do { const std::int64_t n_ = (newSP); \
                                  if (n_ < stackStart) goto stackUnderflow; \
                                  else if (n_ > memoryEnd) goto stackOverflow; \
                                  else SP = (int) n_; } while (0)
#define KV_JUMP_TO(entry)     do { pc = (entry); if (halted.load (std::memory_order_relaxed)) goto haltedStop; else KV_DISPATCH(); } while (0)
#define KV_JUMP_TO_ENTRY(index) KV_JUMP_TO (code + (index))
// The end of a statement: on to the entry that follows it, straight into the loop step
// with the test i < k or i < k - j when that is what follows (the step's own end
// honours a stop request).
#define KV_ON_FROM_STATEMENT_AT(entry) \
    do { pc = (entry); \
         if (pc->op == (std::uint16_t) KVDecodedOp::CompareLT_IntegerLocalStep) goto op_CompareLT_IntegerLocalStep; \
         if (pc->op == (std::uint16_t) KVDecodedOp::CompareLT_IntegerLocalBoundStep) goto op_CompareLT_IntegerLocalBoundStep; \
         if (halted.load (std::memory_order_relaxed)) goto haltedStop; \
         KV_DISPATCH(); } while (0)
#define KV_ON_FROM_STATEMENT(index) KV_ON_FROM_STATEMENT_AT (code + (index))

// Where the loop goes on after a fused step (see KVFusedSteps::Flow): alone is the
// operation that runs the step's first instruction by itself.
#define KV_FOLLOW(step, aloneOp) \
    do { switch (step) \
         { \
             case KVFusedSteps::Flow::next:            pc = loop.goesOnAt; KV_DISPATCH(); \
             case KVFusedSteps::Flow::entry:           KV_JUMP_TO (loop.goesOnAt); \
             case KVFusedSteps::Flow::statement:       KV_ON_FROM_STATEMENT_AT (loop.goesOnAt); \
             case KVFusedSteps::Flow::transfer:        target = loop.transferTarget; goto transfer; \
             case KVFusedSteps::Flow::stop:            goto haltedStop; \
             case KVFusedSteps::Flow::stackOverflow:   pc = loop.goesOnAt; goto stackOverflow; \
             case KVFusedSteps::Flow::stackUnderflow:  pc = loop.goesOnAt; goto stackUnderflow; \
             case KVFusedSteps::Flow::outsideData:     pc = loop.goesOnAt; badAddress = SP; goto outsideData; \
             case KVFusedSteps::Flow::alone:           default: goto KV_LABEL (aloneOp); \
         } } while (0)

// The handlers of the fused steps, one per row of the table.
#define KV_FUSED_STEP_HANDLER(...)              KV_FUSED_STEP_HANDLER_ (__VA_ARGS__)
#define KV_FUSED_STEP_HANDLER_(name, step, aloneOp) \
    KV_LABEL (name): KV_FOLLOW (loop.step (pc), aloneOp);
#define KV_FUSED_OPERATION_STEP_HANDLER(...)    KV_FUSED_OPERATION_STEP_HANDLER_ (__VA_ARGS__)
#define KV_FUSED_OPERATION_STEP_HANDLER_(name, step, aloneOp, expression) \
    KV_LABEL (name): KV_FOLLOW (loop.step (pc, [] (auto left, auto right) noexcept KV_INLINE_LAMBDA { return (expression); }), aloneOp);

void RuntimeEngine::runLoop()
{
   #if defined (__GNUC__)
    static const void* const handlers[] =
    {
       #define KV_DECODED_OP_LABEL(...) &&KV_LABEL (KV_DECODED_OP_FIRST (__VA_ARGS__)),
        KV_DECODED_OP_LIST (KV_DECODED_OP_LABEL)
       #undef KV_DECODED_OP_LABEL
    };
   #endif

    if (codePosition < 0)
        return;

    if (halted.load (std::memory_order_relaxed))
    {
        codePosition = -1;
        return;
    }

    forgetKnownTexts();

    KVFusedSteps loop (*this);
    std::uint8_t* const memory = loop.memory;
    const int memoryEnd = loop.memoryEnd, dataStart = loop.dataStart, stackStart = loop.stackStart;
    const int codeWords = loop.codeWords;
    const DecodedWord* const code = loop.code;
   #if defined (__GNUC__) && ! defined (__clang__) && defined (__x86_64__)
    // The entry being run in a register of its own: left to itself, the allocator of this
    // one large function keeps it in memory, and every dispatch then waits for a store and
    // a reload of it. (Only a hint: the variable behaves as any other, and nothing here
    // may take its address.)
    register const DecodedWord* pc asm ("rbx") = nullptr;
   #else
    const DecodedWord* pc = nullptr;
   #endif
    int& SP = loop.SP;
    int& FP = loop.FP;
    bool positionKnown = false;   // codePosition already tells where an error happened
    std::int64_t target = codePosition;
    std::int64_t badAddress = 0;

    try
    {
        goto transfer;

    // Control reaches an address computed at run time (or one that failed the check at
    // load): a negative one ends the run, one that is no word of the code is an error.
    transfer:
        if (target < 0)
        {
            codePosition = (int) target;
            goto finish;
        }

        if (halted.load (std::memory_order_relaxed))
            goto haltedStop;

        if ((target & 3) != 0 || target >= (std::int64_t) codeWords * 4)
        {
            codePosition = (int) target;
            positionKnown = true;
            KV_SYNC_OUT();
            raiseBadInstructionPointer();
        }

        pc = code + (target >> 2);
        KV_DISPATCH();

    haltedStop:
        codePosition = -1;
        goto finish;

    stackOverflow:
        KV_SYNC_OUT();
        raiseStackOverflow();

    stackUnderflow:
        KV_SYNC_OUT();
        raiseStackUnderflow();

    outsideData:
        KV_SYNC_OUT();
        raiseBadAddress (badAddress);

    //==============================================================================
    op_Rare:
    {
        std::int32_t opcode;
        std::memcpy (&opcode, memory + KV_OFFSET_OF (pc), 4);
        KV_SYNC_OUT();
        codePosition = KV_OFFSET_OF (pc) + 4;
        positionKnown = true;
        executeRareOpcode (opcode);
        positionKnown = false;
        forgetKnownTexts();
        KV_SYNC_IN();
        target = codePosition;
        goto transfer;
    }

    op_Unknown:
        codePosition = KV_OFFSET_OF (pc);
        positionKnown = true;
        KV_SYNC_OUT();
        raiseRuntimeError ("Unknown opcode " + juce::String (pc->a) + " at address " + juce::String (codePosition));

    op_OutsideCode:
        // The end of the code, or an instruction whose operands run past it: the fetch
        // of the first word beyond the last whole word fails.
        codePosition = codeWords * 4;
        positionKnown = true;
        KV_SYNC_OUT();
        raiseBadInstructionPointer();

    op_Nop:
        KV_NEXT (1);

    op_Stop:
        codePosition = -1;
        goto finish;

    //==============================================================================
    // Calls and frames.
    op_Enter:
        KV_PUSH32 (FP);
        FP = SP;
        KV_SET_SP ((std::int64_t) SP + pc->a);
        KV_NEXT (2);

    op_Leave:
        KV_SET_SP ((std::int64_t) SP - pc->a - 4);
        KV_READ32 (SP, FP);
        KV_NEXT (2);

    op_Return:
    {
        std::int32_t returnAddress;
        KV_POP32 (returnAddress);
        KV_SET_SP ((std::int64_t) SP - pc->a);
        target = returnAddress;
        goto transfer;
    }

    op_CallInternal:
        KV_PUSH32 (KV_OFFSET_OF (pc) + 8);

        if (pc->b >= 0)
            KV_JUMP_TO_ENTRY (pc->b);

        target = pc->a;
        goto transfer;

    op_CallExternal:
        KV_SYNC_OUT();
        codePosition = KV_OFFSET_OF (pc) + 8;
        callExternalFunction (pc->a);
        forgetKnownTexts();
        KV_SYNC_IN();

        if (halted.load (std::memory_order_relaxed))
            goto haltedStop;

        KV_NEXT (2);

    // The string operations of expressions: their objects are made and released
    // through the engine's own helpers, without the trip through the rare opcodes.
    // A constant that the next step adds a constant or a number to (the first piece of
    // a sum: "n" + i + ...) is pushed as a sum of its own, a copy the next pieces go
    // straight into; any other is pushed sharing the constant's text.
    op_PushStringConstant:
    {
        KV_SYNC_OUT();
        const auto* next = pc + 2;
        const auto nextIndex = next - code;

        // (A variable's int is loaded in three words: its address and the load.)
        if (nextIndex < codeWords
             && (next->op == (std::uint16_t) KVDecodedOp::StringConcatConstant
                  || (nextIndex + 3 <= codeWords && next[3].op == (std::uint16_t) KVDecodedOp::StringConcatInt)))
            pushConstantAsSum (pc->a);
        else
            pushString (stringConstant (pc->a));

        KV_SYNC_IN();
        KV_NEXT (2);
    }

    op_StringConcat:
        KV_SYNC_OUT();
        concatenateStrings();
        KV_SYNC_IN();
        KV_NEXT (1);

    // (Nothing with a destructor may live across a dispatch: the computed jump out of a
    // scope does not run destructors.)
    op_StoreStringValue:
        KV_SYNC_OUT();
        storeStringValue();
        KV_SYNC_IN();
        KV_ON_FROM_STATEMENT (pc->b);

    op_RecallStringArrayValue:
        KV_SYNC_OUT();
        pushString (recallArrayElement<juce::String>());
        KV_SYNC_IN();
        KV_NEXT (1);

    op_IntToString:
    {
        std::int32_t value;
        KV_POP32 (value);
        KV_SYNC_OUT();
        pushString (juce::String (value));
        KV_SYNC_IN();
        KV_NEXT (1);
    }

    op_IncrementSP:
        KV_SET_SP ((std::int64_t) SP + pc->a);
        KV_NEXT (2);

    op_Jump:
        if (pc->b >= 0)
            KV_JUMP_TO_ENTRY (pc->b);

        target = pc->a;
        goto transfer;

    op_JumpFalse:
    {
        std::int32_t condition;
        KV_POP32 (condition);

        if (isTrue (condition))
            KV_NEXT (2);

        if (pc->b >= 0)
            KV_JUMP_TO_ENTRY (pc->b);

        target = pc->a;
        goto transfer;
    }

    op_PopJumpIfNotMinusOne:
    {
        std::int32_t address;
        KV_POP32 (address);

        if (address == -1)
            KV_NEXT (1);

        target = address;
        goto transfer;
    }

    //==============================================================================
    // Constants.
    op_PushInt:
        KV_PUSH32 (pc->a);
        KV_NEXT (2);

    op_PushDouble:
    {
        const std::uint64_t bits = ((std::uint64_t) (std::uint32_t) pc->b << 32) | (std::uint32_t) pc->a;
        double value;
        std::memcpy (&value, &bits, 8);
        KV_PUSH_DOUBLE (value);
        KV_NEXT (3);
    }

    //==============================================================================
    // Integer arithmetic.
   #define KV_INT_BINARY(name, expression) \
    KV_LABEL (name): \
    { \
        std::int32_t right, left; \
        KV_POP32 (right); \
        KV_POP32 (left); \
        KV_PUSH32 (expression); \
        KV_NEXT (1); \
    }

    KV_INT_BINARY_OP_LIST (KV_INT_BINARY, KV_DECODED_OP_NAME)
   #undef KV_INT_BINARY

   #define KV_INT_UNARY(name, expression) \
    op_##name: \
    { \
        std::int32_t value; \
        KV_POP32 (value); \
        KV_PUSH32 (expression); \
        KV_NEXT (1); \
    }

    KV_INT_UNARY (UnaryMinusInt,   wrapSub (0, value))
    KV_INT_UNARY (UnaryNotInt,     ~value)
    KV_INT_UNARY (UnaryNotBoolean, isTrue (value) ? 0 : 1)
   #undef KV_INT_UNARY

    op_IntInRange:
    {
        std::int32_t high, low, value;
        KV_POP32 (high);
        KV_POP32 (low);
        KV_POP32 (value);
        KV_PUSH32 (low <= value && value <= high ? 1 : 0);
        KV_NEXT (1);
    }

    //==============================================================================
    // Double arithmetic and comparisons.
   #define KV_DOUBLE_BINARY(name, expression) \
    op_##name: \
    { \
        double right, left; \
        KV_POP_DOUBLE (right); \
        KV_POP_DOUBLE (left); \
        KV_PUSH_DOUBLE (expression); \
        KV_NEXT (1); \
    }

    KV_DOUBLE_BINARY (DoublePlus,     left + right)
    KV_DOUBLE_BINARY (DoubleMinus,    left - right)
    KV_DOUBLE_BINARY (DoubleMultiply, left * right)
    KV_DOUBLE_BINARY (DoubleDivide,   right == 0.0 ? DBL_MAX : left / right)
   #undef KV_DOUBLE_BINARY

   #define KV_DOUBLE_COMPARE(name, expression) \
    op_##name: \
    { \
        double right, left; \
        KV_POP_DOUBLE (right); \
        KV_POP_DOUBLE (left); \
        KV_PUSH32 ((expression) ? 1 : 0); \
        KV_NEXT (1); \
    }

    KV_DOUBLE_COMPARE (CompareLE_Double,  left <= right)
    KV_DOUBLE_COMPARE (CompareLT_Double,  left <  right)
    KV_DOUBLE_COMPARE (CompareEQ_Double,  left == right)
    KV_DOUBLE_COMPARE (CompareNEQ_Double, left != right)
    KV_DOUBLE_COMPARE (CompareGT_Double,  left >  right)
    KV_DOUBLE_COMPARE (CompareGE_Double,  left >= right)
   #undef KV_DOUBLE_COMPARE

    op_UnaryMinusDouble:
    {
        double value;
        KV_POP_DOUBLE (value);
        KV_PUSH_DOUBLE (-value);
        KV_NEXT (1);
    }

    op_IntToDouble:
    {
        std::int32_t value;
        KV_POP32 (value);
        KV_PUSH_DOUBLE ((double) value);
        KV_NEXT (1);
    }

    op_RoundToInt:
    {
        double value;
        KV_POP_DOUBLE (value);
        KV_PUSH32 (roundToInt (value));
        KV_NEXT (1);
    }

    op_DoubleInRange:
    {
        double high, low, value;
        KV_POP_DOUBLE (high);
        KV_POP_DOUBLE (low);
        KV_POP_DOUBLE (value);
        KV_PUSH32 (low <= value && value <= high ? 1 : 0);
        KV_NEXT (1);
    }

    //==============================================================================
    // Registers.
    op_PopToIntRegister1:
        KV_POP32 (intRegister1);
        KV_NEXT (1);

    op_PushFromIntRegister1:
        KV_PUSH32 (intRegister1);
        KV_NEXT (1);

    op_PopToDoubleRegister1:
        KV_POP_DOUBLE (doubleRegister1);
        KV_NEXT (1);

    op_PushFromDoubleRegister1:
        KV_PUSH_DOUBLE (doubleRegister1);
        KV_NEXT (1);

    //==============================================================================
    // Addresses, dereferencing and stores.
    op_PushGlobalVariableAddress:
        KV_PUSH32 (wrapAdd (dataStart, pc->a));
        KV_NEXT (2);

    op_PushLocalVariableAddress:
        KV_PUSH32 (wrapAdd (FP, pc->a));
        KV_NEXT (2);

    op_DerefIntSizeValue:
    {
        std::int32_t address, value;
        KV_POP32 (address);
        KV_READ32 (address, value);
        KV_PUSH32 (value);
        KV_NEXT (1);
    }

    op_DerefDoubleValue:
    {
        std::int32_t address;
        double value;
        KV_POP32 (address);
        KV_READ64 (address, value);
        KV_PUSH_DOUBLE (value);
        KV_NEXT (1);
    }

    op_DerefMidiMessageValue:
    {
        std::int32_t address;
        KV_POP32 (address);
        KV_CHECK_DATA (address, 24);

        if (SP > memoryEnd - 24)
            goto stackOverflow;

        std::uint8_t value_[24];   // through a copy (no call): the source may be the stack itself
        std::memcpy (value_, memory + address, 24);
        std::memcpy (memory + SP, value_, 24);
        SP += 24;
        KV_NEXT (1);
    }

    op_DerefString:
    op_DerefReference:
    {
        std::int32_t address;
        std::uint64_t bits;
        KV_POP32 (address);
        KV_READ64 (address, bits);

        // A string read from a variable or an argument is now reachable from two
        // places, and must outlive the consumption of the copy. (Sysex, array and
        // object references are never released before the run ends.)
        if (pc->op == (std::uint16_t) KVDecodedOp::DerefString)
            noteReferenceCopied (bits);

        KV_PUSH64 (bits);
        KV_NEXT (1);
    }

    op_StoreIntValue:
    {
        std::int32_t value, address;
        KV_POP32 (value);
        KV_POP32 (address);
        KV_WRITE32 (address, value);
        KV_ON_FROM_STATEMENT (pc->b);
    }

    op_Store64:
    {
        std::uint64_t bits;
        std::int32_t address;
        KV_POP64 (bits);
        KV_POP32 (address);
        KV_WRITE64 (address, bits);
        KV_NEXT (1);
    }

    op_Store64Reversed:
    {
        std::int32_t address;
        std::uint64_t bits;
        KV_POP32 (address);
        KV_POP64 (bits);
        KV_WRITE64 (address, bits);
        noteReferenceCopied (bits);
        KV_NEXT (1);
    }

    // A reference stored in a variable is reachable from there (loads of it are not
    // counted): its object is never released before the run ends.
    op_StoreObject:
    {
        std::uint64_t bits;
        std::int32_t address;
        KV_POP64 (bits);
        KV_POP32 (address);
        KV_WRITE64 (address, bits);
        noteReferenceCopied (bits);
        KV_NEXT (1);
    }

    //==============================================================================
    // Elements of integer, boolean and double arrays. A store pops the value first,
    // then the index, then the address of the array variable.
   #define KV_RECALL_ELEMENT(name, Element, push) \
    op_##name: \
    { \
        std::int32_t index; \
        std::uint64_t reference; \
        KV_POP32 (index); \
        KV_POP64 (reference); \
        KVSDynamicArrayInstance<Element>* array; \
        KV_CHECK_ARRAY (Element, reference, array); \
        if (index < 0 || index >= array->getLength()) \
            KVSDynamicArray::checkIndex (*array, index, false); \
        push (array->elements[index]); \
        KV_NEXT (1); \
    }

   #define KV_STORE_ELEMENT(name, Element, popValue, type, convert) \
    op_##name: \
    { \
        type value; \
        std::int32_t index, address; \
        std::uint64_t reference; \
        popValue (value); \
        KV_POP32 (index); \
        KV_POP32 (address); \
        KV_READ64 (address, reference); \
        KVSDynamicArrayInstance<Element>* array; \
        KV_CHECK_ARRAY (Element, reference, array); \
        const auto length = array->getLength(); \
        if (index < 0 || index >= length) \
            KVSDynamicArray::checkIndex (*array, index, index == length); \
        array->elements[index] = convert (value); \
        if (index == length) \
            array->setLength (length + 1); \
        KV_ON_FROM_STATEMENT (pc->b); \
    }

   #define KV_PUSH_BOOLEAN(value) KV_PUSH32 ((value) ? 1 : 0)
   #define KV_AS_IS(value)        (value)
   #define KV_AS_BOOLEAN(value)   isTrue (value)

    KV_RECALL_ELEMENT (RecallIntArrayValue,     int,    KV_PUSH32)
    KV_RECALL_ELEMENT (RecallBooleanArrayValue, bool,   KV_PUSH_BOOLEAN)
    KV_RECALL_ELEMENT (RecallDoubleArrayValue,  double, KV_PUSH_DOUBLE)
    KV_STORE_ELEMENT (StoreIntArrayValue,     int,    KV_POP32,      std::int32_t, KV_AS_IS)
    KV_STORE_ELEMENT (StoreBooleanArrayValue, bool,   KV_POP32,      std::int32_t, KV_AS_BOOLEAN)
    KV_STORE_ELEMENT (StoreDoubleArrayValue,  double, KV_POP_DOUBLE, double,       KV_AS_IS)

   #undef KV_RECALL_ELEMENT
   #undef KV_STORE_ELEMENT
   #undef KV_PUSH_BOOLEAN
   #undef KV_AS_IS
   #undef KV_AS_BOOLEAN

    //==============================================================================
    // The fused steps.
    KV_FUSED_STEP_LIST (KV_FUSED_STEP_HANDLER)
    KV_FUSED_OPERATION_STEP_LIST (KV_FUSED_OPERATION_STEP_HANDLER)

    finish:
        KV_SYNC_OUT();
        return;
    }
    catch (...)
    {
        KV_SYNC_OUT();

        if (! positionKnown && pc != nullptr)
            codePosition = KV_OFFSET_OF (pc) + 4 * pc->words;

        throw;
    }

}

#undef KV_LABEL
#undef KV_LABEL_JOINED
#undef KV_LABEL_JOIN
#undef KV_DISPATCH
#undef KV_DECODED_OP_CASE
#undef KV_DECODED_OP_CASE_
#undef KV_OFFSET_OF
#undef KV_NEXT
#undef KV_SYNC_OUT
#undef KV_SYNC_IN
#undef KV_CHECK_ARRAY
#undef KV_PUSH32
#undef KV_POP32
#undef KV_PUSH64
#undef KV_POP64
#undef KV_PUSH_DOUBLE
#undef KV_POP_DOUBLE
#undef KV_CHECK_DATA
#undef KV_READ32
#undef KV_READ64
#undef KV_WRITE32
#undef KV_WRITE64
#undef KV_SET_SP
#undef KV_JUMP_TO
#undef KV_JUMP_TO_ENTRY
#undef KV_ON_FROM_STATEMENT_AT
#undef KV_ON_FROM_STATEMENT
#undef KV_FOLLOW
#undef KV_FUSED_STEP_HANDLER
#undef KV_FUSED_STEP_HANDLER_
#undef KV_FUSED_OPERATION_STEP_HANDLER
#undef KV_FUSED_OPERATION_STEP_HANDLER_

//==============================================================================
// The opcodes that run seldom: executed from the image as it stands, with codePosition
// just past the opcode word and every operand fetched here.
void RuntimeEngine::executeRareOpcode (std::int32_t opcode)
{
    switch (opcode)
    {
        //==============================================================================
        // Strings and conversions.
        case (int) KVOpcode::PushStringConstant:
            pushString (stringConstant (fetch()));
            break;

        case (int) KVOpcode::StringConcat:
            concatenateStrings();
            break;

        case (int) KVOpcode::CompareLE_String:   opCompareStrings (LE);  break;
        case (int) KVOpcode::CompareLT_String:   opCompareStrings (LT);  break;
        case (int) KVOpcode::CompareEQ_String:   opCompareStrings (EQ);  break;
        case (int) KVOpcode::CompareNEQ_String:  opCompareStrings (NEQ); break;
        case (int) KVOpcode::CompareGT_String:   opCompareStrings (GT);  break;
        case (int) KVOpcode::CompareGE_String:   opCompareStrings (GE);  break;

        case (int) KVOpcode::IntToString:        pushString (juce::String (pop32()));              break;
        case (int) KVOpcode::DoubleToString:     pushString (doubleToText (popDouble()));           break;
        case (int) KVOpcode::BooleanToString:    pushString (isTrue (pop32()) ? "True" : "False");  break;

        case (int) KVOpcode::MidiMessageToString:
            pushString (getMidiMessageDescription (popMidiMessage()));
            break;

        case (int) KVOpcode::DynamicObjectToString:
            pushString (checkRuntimeObject (popReference())->describe());
            break;

        //==============================================================================
        // Objects and pointers.
        case (int) KVOpcode::CompareEQ_Object:   opCompareObjects (true);   break;
        case (int) KVOpcode::CompareNEQ_Object:  opCompareObjects (false);  break;

        case (int) KVOpcode::CompareEQ_Pointer:
        case (int) KVOpcode::CompareNEQ_Pointer:
        {
            const auto right = pop64();
            const auto left = pop64();
            push32 (((left == right) == (opcode == (int) KVOpcode::CompareEQ_Pointer)) ? 1 : 0);
            break;
        }

        case (int) KVOpcode::CompareLE_Array:    opCompareArrays (LE);  break;
        case (int) KVOpcode::CompareLT_Array:    opCompareArrays (LT);  break;
        case (int) KVOpcode::CompareEQ_Array:    opCompareArrays (EQ);  break;
        case (int) KVOpcode::CompareNEQ_Array:   opCompareArrays (NEQ); break;
        case (int) KVOpcode::CompareGT_Array:    opCompareArrays (GT);  break;
        case (int) KVOpcode::CompareGE_Array:    opCompareArrays (GE);  break;

        //==============================================================================
        // The string register.
        case (int) KVOpcode::PopToStringRegister1:     stringRegister1 = popString();      break;
        case (int) KVOpcode::PushFromStringRegister1:  pushString (stringRegister1);       break;

        //==============================================================================
        // MIDI message, string and sysex variables.
        case (int) KVOpcode::DerefMidiMessageValue:
        {
            const auto address = pop32();
            pushMidiValue (dataPointer (address, 24));
            break;
        }

        case (int) KVOpcode::StoreMidiMessageValue:
            opStoreMidiMessageValue();
            break;

        case (int) KVOpcode::StoreStringValue:
        {
            const auto text = popString();
            auto* dest = checkObject<KVSRTString> (reinterpret_cast<void*> ((std::uintptr_t) read64 (pop32())));
            dest->value = text;
            break;
        }

        case (int) KVOpcode::StoreSysexMessageValue:
        {
            auto* source = popObject<SysexMessageManager>();
            auto* dest = checkObject<SysexMessageManager> (reinterpret_cast<void*> ((std::uintptr_t) read64 (pop32())));
            dest->message = source->message;
            break;
        }

        //==============================================================================
        // Allocation for variables.
        case (int) KVOpcode::AllocateString:          opAllocateObjectVariable (true);   break;
        case (int) KVOpcode::AllocateSysexMessage:    opAllocateObjectVariable (false);  break;
        case (int) KVOpcode::AllocateDynamicArray:    opAllocateDynamicArray();          break;

        case (int) KVOpcode::AllocateAndPushIntegerArray:
            opAllocateAndPushArray<int> ([this] { return pop32(); });
            break;

        case (int) KVOpcode::AllocateAndPushBooleanArray:
            opAllocateAndPushArray<bool> ([this] { return isTrue (pop32()); });
            break;

        case (int) KVOpcode::AllocateAndPushDoubleArray:
            opAllocateAndPushArray<double> ([this] { return popDouble(); });
            break;

        case (int) KVOpcode::AllocateAndPushStringArray:
            opAllocateAndPushArray<juce::String> ([this] { return popString(); });
            break;

        case (int) KVOpcode::AllocateAndPushWidgetArray:
            opAllocateAndPushArray<VantorWidget*> ([this] { return static_cast<VantorWidget*> (popReference()); });
            break;

        case (int) KVOpcode::AllocateAndPushFunctionGeneratorArray:
            opAllocateAndPushArray<FunctionGenerator*> ([this] { return static_cast<FunctionGenerator*> (popReference()); });
            break;

        case (int) KVOpcode::AllocateAndPushPluginBlockArray:
            opAllocateAndPushArray<juce::AudioProcessorGraph::Node*> ([this]
            {
                return static_cast<juce::AudioProcessorGraph::Node*> (popReference());
            });
            break;

        //==============================================================================
        // Array elements and whole arrays. A store pops the value first, then the
        // index, then the address of the array variable.
        case (int) KVOpcode::StoreStringArrayValue:        opStoreArrayValue<juce::String> (popString());       break;
        case (int) KVOpcode::StoreMidiMessageArrayValue:   opStoreArrayValue<juce::MidiMessage> (popMidiMessage()); break;
        case (int) KVOpcode::StoreObjectArrayValue:        opStoreObjectArrayValue();                            break;

        case (int) KVOpcode::RecallStringArrayValue:
        {
            const juce::String text = recallArrayElement<juce::String>();
            pushString (text);
            break;
        }

        case (int) KVOpcode::RecallMidiMessageArrayValue:
        {
            const juce::MidiMessage message = recallArrayElement<juce::MidiMessage>();
            pushMidiMessage (message);
            break;
        }

        case (int) KVOpcode::RecallObjectArrayValue:       opRecallObjectArrayValue();                           break;

        case (int) KVOpcode::AssignArray:
        case (int) KVOpcode::AssignStringArray:
            opAssignArray();
            break;

        case (int) KVOpcode::ClearDynamicArray:
        {
            auto* array = popObject<KVSDynamicArray>();
            array->onClear();
            array->setLength (0);
            break;
        }

        case (int) KVOpcode::AppendToArray:
            opAppendToArray();
            break;

        //==============================================================================
        // Sysex objects from strings.
        case (int) KVOpcode::ConvertSysexConstantToSysexObject:   opConvertSysexConstantToSysexObject();  break;
        case (int) KVOpcode::ConvertPushedStringToSysexObject:    opConvertPushedStringToSysexObject();   break;

        //==============================================================================
        // Scriptlet parameters.
        case (int) KVOpcode::IntegerSubrangePluginParameterToInteger:   opReadSubRangeParameter (false);        break;
        case (int) KVOpcode::IntegerSubrangePluginParameterToDouble:    opReadSubRangeParameter (true);         break;
        case (int) KVOpcode::ContinuousPluginParameterToDouble:         opReadContinuousParameter();            break;
        case (int) KVOpcode::DiscretePluginParameterToString:           opReadDiscreteParameter();              break;
        case (int) KVOpcode::StoreIntValueToPluginParameter:            opStoreSubRangeParameter (false);       break;
        case (int) KVOpcode::UpdateArrayParameterFromInteger:           opStoreSubRangeParameter (true);        break;
        case (int) KVOpcode::StoreDoubleValueToPluginParameter:         opStoreContinuousParameter (false);     break;
        case (int) KVOpcode::UpdateArrayParameterFromContinuous:        opStoreContinuousParameter (true);      break;
        case (int) KVOpcode::StoreStringValueToPluginParameter:         opStoreDiscreteParameter (false);       break;
        case (int) KVOpcode::UpdateArrayParameterFromDiscrete:          opStoreDiscreteParameter (true);        break;
        case (int) KVOpcode::CreateScriptletPluginParameter:            opCreateScriptletPluginParameter();     break;
        case (int) KVOpcode::AssignCallbackIndexToParameter:            opAssignCallbackIndexToParameter();     break;

        //==============================================================================
        // Global variables bound to system objects, timelines and OSC.
        case (int) KVOpcode::AssociateScriptletAddress:                 opAssociateScriptletAddress();              break;
        case (int) KVOpcode::AssociatePluginAddress:                    opAssociatePluginAddress();                 break;
        case (int) KVOpcode::AllocateMidiInDevice:                      opAllocateMidiInDevice();                   break;
        case (int) KVOpcode::AssociateWidgetAddress:                    opAssociateWidgetAddress();                 break;
        case (int) KVOpcode::CreateAndAssociateGeneratorAddress:        opCreateAndAssociateGeneratorAddress();     break;
        case (int) KVOpcode::CreateAndAssociateDynamicObjectAddress:    opCreateAndAssociateDynamicObjectAddress(); break;
        case (int) KVOpcode::CreateTimeline:                            opCreateTimeline();                         break;
        case (int) KVOpcode::SendOSCMessages:                           opSendOSCMessages();                        break;

        //==============================================================================
        // MIDI message values and object variables.
        case (int) KVOpcode::ConstructMidiMessage:      opConstructMidiMessage();     break;
        case (int) KVOpcode::DeconstructMidiMessage:    opDeconstructMidiMessage();   break;
        case (int) KVOpcode::PushByteFromMidi:          opPushByteFromMidi();         break;
        case (int) KVOpcode::DestroyDynamicObject:      opDestroyDynamicObject();     break;

        default:
            // The decoder gives every other opcode a handler of the loop.
            codePosition -= 4;
            raiseRuntimeError ("Unknown opcode " + juce::String (opcode) + " at address " + juce::String (codePosition));
    }
}

//==============================================================================
// Opcode helpers.

void RuntimeEngine::callExternalFunction (std::int32_t index)
{
    if (index < 0 || index >= (int) externalFunctions.size() || ! externalFunctions[(size_t) index])
        raiseRuntimeError ("External function index out of range: " + juce::String (index));

    // No copy of the function: a reload or reset waits for the run to end (or is done
    // by the run when it ends), so the table stays as it is while the function runs.
    externalFunctions[(size_t) index] (*this);
}

const juce::String& RuntimeEngine::stringConstant (std::int32_t index)
{
    if (index < 0 || index >= stringConstants.size())
        raiseRuntimeError ("String constant index out of range: " + juce::String (index));

    return stringConstants.getUnchecked (index)->value;
}

void RuntimeEngine::opCompareStrings (int relation)
{
    const auto right = popString();
    const auto left = popString();
    push32 (relationHolds (relation, KVSRTString::compareText (left, right)) ? 1 : 0);
}

void RuntimeEngine::opCompareObjects (bool testForEquality)
{
    const auto* right = popReference();
    const auto* left = popReference();
    bool equal = left == right;

    if (! equal && left != nullptr && right != nullptr)
        equal = checkRuntimeObject (left)->compare (*checkRuntimeObject (right)) == 0;

    push32 (equal == testForEquality ? 1 : 0);
}

void RuntimeEngine::opCompareArrays (int relation)
{
    const auto elementType = fetch();
    auto* rightReference = popReference();
    auto* leftReference = popReference();
    int result = 0;

    switch (elementType)
    {
        case ST_A_Boolean:
            result = compareArrays (*checkObject<KVSDynamicArrayInstance<bool>> (leftReference),
                                    *checkObject<KVSDynamicArrayInstance<bool>> (rightReference));
            break;

        case ST_A_String:
            result = compareStringArrays (*checkObject<KVSDynamicArrayInstance<juce::String>> (leftReference),
                                          *checkObject<KVSDynamicArrayInstance<juce::String>> (rightReference));
            break;

        case ST_A_Integer:
            result = compareArrays (*checkObject<KVSDynamicArrayInstance<int>> (leftReference),
                                    *checkObject<KVSDynamicArrayInstance<int>> (rightReference));
            break;

        case ST_A_Double:
            result = compareArrays (*checkObject<KVSDynamicArrayInstance<double>> (leftReference),
                                    *checkObject<KVSDynamicArrayInstance<double>> (rightReference));
            break;

        default:
            raiseRuntimeError ("Arrays of this type cannot be compared");
    }

    push32 (relationHolds (relation, result) ? 1 : 0);
}

void RuntimeEngine::opStoreMidiMessageValue()
{
    std::uint8_t value[24];
    popMidiValue (value);
    const auto address = pop32();
    auto* dest = dataPointer (address, 24);

    MidiValue midi;
    std::memcpy (&midi, value, sizeof (midi));

    // A long message stored in a global keeps its bytes beyond this run.
    if (midi.size > 8 && address < stackBase)
        writeMidiValue (dest, readMidiValue (value), true);
    else
        std::memcpy (dest, value, 24);
}

void RuntimeEngine::opAllocateObjectVariable (bool isString)
{
    const auto scope = fetch();
    const auto address = addressFor (scope, fetch());
    dataPointer (address, 8);

    KVSRTBaseObject* object = isString ? static_cast<KVSRTBaseObject*> (new KVSRTString())
                                       : static_cast<KVSRTBaseObject*> (new SysexMessageManager());
    addObject (object, scope == 2);
    write64 (address, (std::uint64_t) reinterpret_cast<std::uintptr_t> (object));
}

void RuntimeEngine::opAllocateDynamicArray()
{
    const auto arrayType = fetch();
    fetch();
    const auto declaredLength = fetch();
    const auto scope = fetch();
    const auto address = addressFor (scope, fetch());
    dataPointer (address, 8);

    KVSDynamicArray* array = nullptr;
    KVSRTBaseObject* object = nullptr;

    auto make = [&] (auto* instance)
    {
        array = instance;
        object = instance;
    };

    switch (arrayType)
    {
        case ST_RampGenerator: case ST_SquareWaveGenerator: case ST_ADSR: case ST_LFO: case ST_Generator:
        case ST_A_RampGenerator:
            make (new KVSDynamicArrayInstance<FunctionGenerator*>());
            break;

        case ST_A_Boolean:
            make (new KVSDynamicArrayInstance<bool>());
            break;

        case ST_A_String:
        case ST_A_OSCAddress:
            make (new KVSDynamicArrayInstance<juce::String>());
            break;

        case ST_A_Integer:
        case ST_A_PluginParameterContinuous:
        case ST_A_PluginParameterIntegerRange:
        case ST_A_PluginParameterDiscreteStrings:
            make (new KVSDynamicArrayInstance<int>());
            break;

        case ST_A_Double:
            make (new KVSDynamicArrayInstance<double>());
            break;

        case ST_A_Note: case ST_A_PitchBend: case ST_A_ControlChange: case ST_A_AfterTouch:
        case ST_A_PolyTouch: case ST_A_ProgramChange: case ST_A_MidiMessage:
            make (new KVSDynamicArrayInstance<juce::MidiMessage>());
            break;

        case ST_A_MidiInBlock:
        case ST_A_PluginBlock:
            make (new KVSDynamicArrayInstance<KVNode*>());
            break;

        case ST_A_Widget:
            make (new KVSDynamicArrayInstance<VantorWidget*>());
            break;

        default:
            raiseRuntimeError ("This type of dynamic array is not supported");
    }

    addObject (object, scope == 2);
    // The variable holds the reference (loads of it are not counted): never released
    // before the run ends.
    object->referenceCopied = true;
    write64 (address, (std::uint64_t) reinterpret_cast<std::uintptr_t> (object));
    array->setLength (declaredLength == -2 ? 0 : declaredLength);
    array->clearElements();
}

template <typename Element, typename PopElement>
void RuntimeEngine::opAllocateAndPushArray (PopElement&& popElement)
{
    auto count = fetch();

    if (count == -2)
        count = 0;

    if (count < 0 || count > KVSDynamicArray::capacity)
        raiseRuntimeError ("Array literal with " + juce::String (count) + " elements: an array holds at most "
                             + juce::String (KVSDynamicArray::capacity));

    auto* array = new KVSDynamicArrayInstance<Element>();
    addObject (array, false);
    array->setLength (count);
    array->clearElements();

    for (int i = count - 1; i >= 0; --i)
        array->elements[i] = popElement();

    pushReference (static_cast<KVSRTBaseObject*> (array));
}

template <typename Element, typename Value>
void RuntimeEngine::opStoreArrayValue (Value value)
{
    const auto index = pop32();
    auto* array = checkObject<KVSDynamicArrayInstance<Element>> (reinterpret_cast<void*> ((std::uintptr_t) read64 (pop32())));
    const auto length = KVSDynamicArray::checkIndex (*array, index, index == array->getLength());
    array->elements[index] = value;

    if (index == length)
        array->setLength (length + 1);
}

void RuntimeEngine::opStoreObjectArrayValue()
{
    auto* value = popReference();
    const auto index = pop32();
    auto* array = dynamic_cast<KVSDynamicReferenceArray*> (checkRuntimeObject (reinterpret_cast<void*> ((std::uintptr_t) read64 (pop32()))));

    if (array == nullptr)
        raiseRuntimeError ("Reference to an object of the wrong type");

    auto& dynamicArray = dynamic_cast<KVSDynamicArray&> (*array);
    const auto length = KVSDynamicArray::checkIndex (dynamicArray, index, index == dynamicArray.getLength());
    array->setReference (index, value);

    if (index == length)
        dynamicArray.setLength (length + 1);
}

template <typename Element>
Element& RuntimeEngine::recallArrayElement()
{
    const auto index = pop32();
    auto* array = checkObject<KVSDynamicArrayInstance<Element>> (popReference());
    KVSDynamicArray::checkIndex (*array, index, false);
    return array->elements[index];
}

void RuntimeEngine::opRecallObjectArrayValue()
{
    const auto index = pop32();
    auto* array = dynamic_cast<KVSDynamicReferenceArray*> (checkRuntimeObject (popReference()));

    if (array == nullptr)
        raiseRuntimeError ("Reference to an object of the wrong type");

    KVSDynamicArray::checkIndex (dynamic_cast<KVSDynamicArray&> (*array), index, false);
    pushReference (array->getReference (index));
}

void RuntimeEngine::opAssignArray()
{
    // A reference to a run-time object is the address of its KVSRTBaseObject part, which
    // checkObject has found live.
    auto* sourceReference = popReference();
    auto* source = checkObject<KVSDynamicArray> (sourceReference);
    auto* destReference = reinterpret_cast<void*> ((std::uintptr_t) read64 (pop32()));
    auto* dest = checkObject<KVSDynamicArray> (destReference);

    auto* sourceObject = static_cast<KVSRTBaseObject*> (sourceReference);
    auto* destObject = static_cast<KVSRTBaseObject*> (destReference);
    const bool sameTag = sourceObject != nullptr && destObject != nullptr
                          && sourceObject->getTypeTag() != KVSRTTypeTag::other
                          && sourceObject->getTypeTag() == destObject->getTypeTag();

    if (! sameTag && typeid (*source) != typeid (*dest))
        raiseRuntimeError ("Cannot assign an array of another type");

    // A string array that nothing else reaches (a function's result) hands its texts
    // over instead of sharing copies; the destination's old ones go with it.
    if (sameTag && sourceObject->getTypeTag() == KVSRTTypeTag::stringArray && sourceObject != destObject
         && isUnreachableTemporary (sourceObject))
    {
        auto* from = static_cast<KVSDynamicArrayInstance<juce::String>*> (source);
        auto* to = static_cast<KVSDynamicArrayInstance<juce::String>*> (dest);

        for (int i = 0; i < from->getLength(); ++i)
            std::swap (to->elements[i], from->elements[i]);

        to->setLength (from->getLength());
    }
    else
    {
        dest->copyFrom (*source);
    }

    // A source that nothing else reaches (a literal, a function's result) is done with.
    if (sourceObject != nullptr && sourceObject != destObject)
        releaseIfUnreachable (sourceObject);
}

void RuntimeEngine::opAppendToArray()
{
    const auto elementType = fetch();

    switch (elementType)
    {
        case ST_Boolean:
        {
            const bool value = isTrue (pop32());
            popObject<KVSDynamicArrayInstance<bool>>()->append (value);
            break;
        }

        case ST_String:
        case ST_OSCAddress:
        {
            const auto value = popString();
            popObject<KVSDynamicArrayInstance<juce::String>>()->append (value);
            break;
        }

        case ST_Integer:
        case ST_PluginParameterContinuous:
        case ST_PluginParameterIntegerRange:
        case ST_PluginParameterDiscreteStrings:
        {
            const auto value = pop32();
            popObject<KVSDynamicArrayInstance<int>>()->append (value);
            break;
        }

        case ST_Double:
        {
            const auto value = popDouble();
            popObject<KVSDynamicArrayInstance<double>>()->append (value);
            break;
        }

        case ST_Note: case ST_PitchBend: case ST_ControlChange: case ST_AfterTouch:
        case ST_PolyTouch: case ST_ProgramChange: case ST_MidiMessage:
        {
            const auto value = popMidiMessage();
            popObject<KVSDynamicArrayInstance<juce::MidiMessage>>()->append (value);
            break;
        }

        default:
            raiseRuntimeError ("ArrayAppend not yet implemented for these types - unexpected error - please report!");
    }
}

void RuntimeEngine::opConvertSysexConstantToSysexObject()
{
    const auto scope = fetch();
    const auto text = popString();
    auto* sysex = new SysexMessageManager();
    addObject (sysex, scope == 2);
    sysex->initFromText (text);
    pushReference (sysex);
}

void RuntimeEngine::opConvertPushedStringToSysexObject()
{
    auto text = popString();
    auto* sysex = new SysexMessageManager();
    addObject (sysex, false);

    if (validateSysexText (text))
    {
        sysex->initFromText (text);
    }
    else
    {
        juce::String spaced;

        for (int i = 0; i < text.length(); ++i)
        {
            spaced << juce::String::charToString (text[i]);

            if (i % 2 == 1)
                spaced << " ";
        }

        ScriptRuntimeLog::writeToScriptLog ("Invalid sysex: " + spaced);
    }

    pushReference (sysex);
}

void RuntimeEngine::opConstructMidiMessage()
{
    const auto symbolType = fetch();
    const auto scope = fetch();
    const auto address = addressFor (scope, fetch());
    writeMidiValue (dataPointer (address, 24), defaultMidiMessageFor (symbolType), false);
}

void RuntimeEngine::opDeconstructMidiMessage()
{
    // The bytes of long messages belong to the engine's object lists, so there is
    // nothing to release here; the 24 bytes stay as they are.
    fetch();
    const auto scope = fetch();
    dataPointer (addressFor (scope, fetch()), 24);
}

void RuntimeEngine::opPushByteFromMidi()
{
    const auto index = fetch();
    const auto message = popMidiMessage();
    push32 (index >= 0 && index < message.getRawDataSize() ? (message.getRawData()[index] & 0x7F) : 0);
}

void RuntimeEngine::opDestroyDynamicObject()
{
    const auto scope = fetch();
    const auto address = addressFor (scope, fetch());
    auto* reference = reinterpret_cast<void*> ((std::uintptr_t) read64 (address));

    if (reference == nullptr)
        return;

    auto* object = checkRuntimeObject (reference);

    if (dynamic_cast<KVSRTString*> (object) == nullptr)
    {
        // An object that one of the engine's lists also holds leaves that list, so
        // that it is deleted exactly once.
        ownedObjects.removeFirstMatchingValue (object);
        removeTemporary (object);
        runObjects.remove (object);
        delete object;
        write64 (address, 0);
    }
}

//==============================================================================
// Scriptlet parameters: a script without a scriptlet block reads 0 and writes nothing.

void RuntimeEngine::opReadSubRangeParameter (bool asDouble)
{
    auto* scriptlet = owner != nullptr ? owner->getScriptletBlock() : nullptr;
    const auto number = pop32();
    int result = 0, minimum = 0, maximum = 0;

    if (scriptlet != nullptr && scriptlet->getParameterKind (number) == KVScriptletBlock::ParameterKind::subRange
         && scriptlet->getSubRange (number, minimum, maximum))
        result = roundToInt ((double) (maximum - minimum) * scriptlet->getParameterValue (number) + minimum);

    if (asDouble)
        pushDouble ((double) result);
    else
        push32 (result);
}

void RuntimeEngine::opReadContinuousParameter()
{
    auto* scriptlet = owner != nullptr ? owner->getScriptletBlock() : nullptr;
    const auto number = pop32();
    pushDouble (scriptlet != nullptr ? (double) scriptlet->getParameterValue (number) : 0.0);
}

void RuntimeEngine::opReadDiscreteParameter()
{
    auto* scriptlet = owner != nullptr ? owner->getScriptletBlock() : nullptr;
    const auto number = pop32();
    juce::String text;

    if (scriptlet != nullptr && scriptlet->getParameterKind (number) == KVScriptletBlock::ParameterKind::discrete)
    {
        const auto texts = scriptlet->getDiscreteTexts (number);

        if (! texts.isEmpty())
            text = texts[juce::jlimit (0, texts.size() - 1,
                                       roundToInt ((texts.size() - 1) * (double) scriptlet->getParameterValue (number)))];
    }

    pushString (text);
}

void RuntimeEngine::opStoreSubRangeParameter (bool fromArrayElement)
{
    const auto value = pop32();
    const auto number = popParameterNumber (fromArrayElement);

    if (auto* scriptlet = owner != nullptr ? owner->getScriptletBlock() : nullptr)
        scriptlet->setSubRangeParameterValue (number, value);
}

void RuntimeEngine::opStoreContinuousParameter (bool fromArrayElement)
{
    const auto value = popDouble();
    const auto number = popParameterNumber (fromArrayElement);

    if (auto* scriptlet = owner != nullptr ? owner->getScriptletBlock() : nullptr)
        scriptlet->setParameterValue (number, (float) value);
}

void RuntimeEngine::opStoreDiscreteParameter (bool fromArrayElement)
{
    const auto text = popString();
    const auto number = popParameterNumber (fromArrayElement);
    double normalised = 0.0;
    auto* scriptlet = owner != nullptr ? owner->getScriptletBlock() : nullptr;

    if (scriptlet != nullptr && scriptlet->getDiscreteParameterValue (number, text, normalised))
        scriptlet->setParameterValue (number, (float) normalised);
}

std::int32_t RuntimeEngine::popParameterNumber (bool fromArrayElement)
{
    if (! fromArrayElement)
        return read32 (pop32());

    const auto index = pop32();
    auto* array = checkObject<KVSDynamicArrayInstance<int>> (reinterpret_cast<void*> ((std::uintptr_t) read64 (pop32())));
    KVSDynamicArray::checkIndex (*array, index, false);
    return array->elements[index];
}

void RuntimeEngine::opCreateScriptletPluginParameter()
{
    const auto number = fetch();
    const auto nameIndex = fetch();
    const auto textIndex = fetch();
    const auto index = fetch();
    fetch();
    const auto globalOffset = fetch();
    const auto kind = fetch();

    int minimum = 0, maximum = 0;
    juce::StringArray texts;
    auto parameterKind = KVScriptletBlock::ParameterKind::direct;

    if (kind == ST_PluginParameterIntegerRange)
    {
        parameterKind = KVScriptletBlock::ParameterKind::subRange;
        minimum = fetch();
        maximum = fetch();
    }
    else if (kind == ST_PluginParameterDiscreteStrings)
    {
        parameterKind = KVScriptletBlock::ParameterKind::discrete;
        const auto count = fetch();

        for (int i = 0; i < count; ++i)
            texts.add (stringConstant (fetch()));
    }

    write32 ((std::int64_t) globalBase + globalOffset, number);
    const auto name = stringConstant (nameIndex);
    const auto secondText = stringConstant (textIndex);

    if (auto* scriptlet = owner != nullptr ? owner->getScriptletBlock() : nullptr)
    {
        scriptlet->clearParameterSlot (number);
        scriptlet->createParameter (number, parameterKind, name, minimum, maximum, texts);
        scriptlet->setParameterFirstIndex (number, index);

        if (scriptlet->getParameterKind (number) != KVScriptletBlock::ParameterKind::none)
            scriptlet->setParameterSecondText (number, secondText);
    }
}

void RuntimeEngine::opAssignCallbackIndexToParameter()
{
    const auto value = pop32();
    const auto number = pop32();
    auto* scriptlet = owner != nullptr ? owner->getScriptletBlock() : nullptr;

    if (scriptlet != nullptr && scriptlet->getParameterKind (number) != KVScriptletBlock::ParameterKind::none)
        scriptlet->setParameterCallbackIndex (number, value);
}

//==============================================================================
// Global variables bound to the owner's system objects.

void RuntimeEngine::opAssociateScriptletAddress()
{
    fetch();
    const auto address = (std::int64_t) globalBase + fetch();
    auto* scriptlet = owner != nullptr ? owner->getScriptletBlock() : nullptr;
    write64 (address, (std::uint64_t) reinterpret_cast<std::uintptr_t> (scriptlet));
}

void RuntimeEngine::opAllocateMidiInDevice()
{
    const auto& name = stringConstant (fetch());
    fetch();
    const auto address = (std::int64_t) globalBase + fetch();
    dataPointer (address, 8);
    juce::String deviceName;
    auto* services = KVScriptSystemServices::getInstance();

    if (services == nullptr || ! services->findMidiInputDeviceForAlias (name, deviceName))
        raiseRuntimeError ("The MIDI Input Device: '" + name + "' is not defined");

    auto* device = new KVSRTString (deviceName);
    addObject (device, true);
    write64 (address, (std::uint64_t) reinterpret_cast<std::uintptr_t> (static_cast<KVSRTBaseObject*> (device)));
}

void RuntimeEngine::opAssociateWidgetAddress()
{
    const auto& name = stringConstant (fetch());
    fetch();
    const auto tag = fetch();
    fetch();
    const auto address = (std::int64_t) globalBase + fetch();
    dataPointer (address, 8);
    auto* rackspace = owner != nullptr ? owner->getOwningRackSpace() : nullptr;

    if (rackspace == nullptr)
        raiseRuntimeError ("Cannot refer to a widget from outside a rackspace");

    auto* widget = rackspace->findWidgetByHandle (name);

    if (widget == nullptr)
        ScriptRuntimeLog::postScriptLogLine ("The widget '" + name + "' is declared in a script but does not exist in the rackspace called '"
                                               + rackspace->getRackspaceName() + "'", true);
    else
        rackspace->setWidgetScriptTag (widget, tag);

    write64 (address, (std::uint64_t) reinterpret_cast<std::uintptr_t> (widget));
}

void RuntimeEngine::opCreateAndAssociateGeneratorAddress()
{
    const auto& name = stringConstant (fetch());
    const auto generatorType = fetch();
    fetch();
    const auto address = (std::int64_t) globalBase + fetch();
    dataPointer (address, 8);
    ScriptRuntimeLog::writeToStandardOutput ("Creating generator '" + name + "'\n");

    if (owner == nullptr)
        raiseRuntimeError ("Cannot create generator outside a rackspace");

    std::unique_ptr<FunctionGenerator> generator;

    switch (generatorType)
    {
        case ST_RampGenerator:          generator = std::make_unique<FGRamp>(); break;
        case ST_SquareWaveGenerator:    generator = std::make_unique<FGSquareWave>(); break;
        case ST_ADSR:                   generator = std::make_unique<KV_ADSR>(); break;
        default: break;
    }

    auto* reference = generator.get();

    if (generator != nullptr)
        owner->getFunctionGeneratorManager().registerGenerator (std::move (generator), name);

    write64 (address, (std::uint64_t) reinterpret_cast<std::uintptr_t> (reference));
}

void RuntimeEngine::opCreateAndAssociateDynamicObjectAddress()
{
    const auto& typeName = stringConstant (fetch());
    const auto scope = fetch();
    const auto address = addressFor (scope, fetch());
    dataPointer (address, 8);
    auto* object = createObject (typeName);
    write64 (address, (std::uint64_t) reinterpret_cast<std::uintptr_t> (object));
}

void RuntimeEngine::opCreateTimeline()
{
    const bool everyBeat = fetch() > 0;
    const auto count = fetch();
    std::map<int, int> table;

    for (int i = 0; i < count; ++i)
    {
        const auto key = fetch();
        table[key] = fetch();
    }

    if (owner != nullptr)
        owner->setTimeline (everyBeat, table);
}

void RuntimeEngine::opAssociatePluginAddress()
{
    const auto& name = stringConstant (fetch());
    const auto blockType = fetch();
    fetch();
    const auto address = (std::int64_t) globalBase + fetch();
    dataPointer (address, 8);
    auto* rackspace = owner != nullptr ? owner->getOwningRackSpace() : nullptr;

    if (rackspace == nullptr)
        raiseRuntimeError ("Cannot refer to plugin from outside a rackspace");

    auto failWith = [this] (const juce::String& text)
    {
        ScriptRuntimeLog::postScriptLogLine (text, true);
        stopOwnerScript();
        throw KVPluginBlockRuntimeException (text);
    };

    const auto ownerName = owner->getScriptOwnerName();
    const auto nodeId = rackspace->getNodeIdByHandleName (name);
    auto* node = nodeId != 0 ? rackspace->getNodeForId (nodeId) : nullptr;

    if (node == nullptr)
        failWith ("Plugin '" + name + "' not found in rackspace '" + ownerName + "'");

    if (! rackspace->isNodeKVScriptEnabled (nodeId))
        failWith ("Plugin '" + name + "' in rackspace '" + ownerName + "' is not KVScript enabled");

    const auto kind = rackspace->getBlockKind (nodeId);
    const char* mismatch = nullptr;

    switch (blockType)
    {
        case ST_MidiInBlock:                if (kind != ST_MidiInBlock)                mismatch = " is not a MidiIn Block"; break;
        case ST_MidiOutBlock:               if (kind != ST_MidiOutBlock)               mismatch = " is not a MidiOut Block"; break;
        case ST_AudioMixerBlock:            if (kind != ST_AudioMixerBlock)            mismatch = " is not an Audio Mixer Block"; break;
        case ST_StreamingFilePlayerBlock:   if (kind != ST_StreamingFilePlayerBlock)   mismatch = " is not an Streaming Audio File Player Block"; break;
        case ST_PluginBlock:
        case ST_Block:                      break;
        default:                            mismatch = " is not a Plugin Block"; break;
    }

    if (mismatch != nullptr)
    {
        auto* processor = node->getProcessor();
        ScriptRuntimeLog::postScriptLogLine ((processor != nullptr ? processor->getName() : juce::String()) + mismatch, true);
        write64 (address, 0);
        return;
    }

    write64 (address, (std::uint64_t) reinterpret_cast<std::uintptr_t> (node));
}

void RuntimeEngine::opSendOSCMessages()
{
    const auto batch = OSCMessageBuilder::popMessages (*this);
    auto* services = KVScriptSystemServices::getInstance();

    if (batch.messages.empty() || services == nullptr)
        return;

    if (batch.messages.size() == 1)
    {
        services->sendOSCMessage (batch.messages.front(), batch.host, batch.port, batch.synced);
        return;
    }

    juce::OSCBundle bundle;

    for (auto& message : batch.messages)
        bundle.addElement (message);

    services->sendOSCBundle (bundle, batch.host, batch.port, batch.synced);
}
