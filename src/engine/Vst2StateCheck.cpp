/*
 * Checks the bytes of a VST 2 program or bank before they are given to a plug-in: each count,
 * chunk size and name in them must fit within the bytes really there. isAcceptableVst2State tests
 * the common header, then picks the check by the kind at offset 8: parameter program, chunk bank,
 * chunk program or parameter bank. The helpers read at fixed offsets, so the size tests have to
 * come before the reads they cover. The first failure sets the problem text and ends the check.
 */
#include "engine/Vst2StateCheck.h"

#include "engine/InternalBlockMark.h"

#include <cstring>

namespace
{
    // Offsets in the program/bank layout (all integers big-endian).
    constexpr size_t programHeaderBytes = 56;    // magic, size, kind, version, id, version, count, name[28]
    constexpr size_t programNameOffset = 28;
    constexpr size_t bankHeaderBytes = 156;      // magic, size, kind, version, id, version, count, future[128]
    constexpr size_t bankChunkSizeOffset = 156;
    constexpr size_t programChunkSizeOffset = 56;
    constexpr juce::int32 newestVersion = 2;

    juce::int32 readInt (const juce::uint8* p, size_t offset)
    {
        // Signed on purpose: the bytes FF FF FF FF read as -1, which the callers refuse or handle
        // with their tests for negative values.
        return (juce::int32) juce::ByteOrder::bigEndianInt (p + offset);
    }

    bool hasMagic (const juce::uint8* p, size_t offset, const char* magic)
    {
        // The host's reader accepts either byte order.
        const char reversed[4] = { magic[3], magic[2], magic[1], magic[0] };
        return std::memcmp (p + offset, magic, 4) == 0 || std::memcmp (p + offset, reversed, 4) == 0;
    }

    bool nameEnds (const juce::uint8* p, size_t offset)
    {
        // Reads up to 28 bytes from the offset, so the caller must already know that the whole
        // name field is there.
        return std::memchr (p + offset, 0, 28) != nullptr;
    }

    /** One parameter program at 'offset', at most maxParams parameters. */
    bool programFits (const juce::uint8* p, size_t size, size_t offset, juce::int64 maxParams, juce::String& problem)
    {
        // Comes first because the count and the name read below lie inside these 56 bytes.
        if (offset + programHeaderBytes > size)
        {
            problem = "a program lies beyond the end of the state";
            return false;
        }

        const auto numParams = (juce::int64) readInt (p, offset + 24);

        // Ten parameters at offset 0 need 56 + 10 * 4 = 96 bytes. The negative test must precede
        // the cast: as a size_t, -1 would wrap round and make the sum 52, which looks as if it
        // fitted.
        if (numParams < 0 || numParams > maxParams || offset + programHeaderBytes + (size_t) numParams * 4 > size)
        {
            problem = "a program claims more parameters than the state holds";
            return false;
        }

        if (! nameEnds (p, offset + programNameOffset))
        {
            problem = "a program name is not terminated";
            return false;
        }

        return true;
    }

    bool chunkFits (const juce::uint8* p, size_t size, size_t sizeOffset, juce::String& problem)
    {
        if (sizeOffset + 4 > size)
        {
            problem = "the state is shorter than its header";
            return false;
        }

        const auto chunkSize = (juce::int64) readInt (p, sizeOffset);

        // A bank chunk of 100 bytes needs 156 + 4 + 100 = 260 bytes in all; bytes beyond the chunk
        // are accepted.
        if (chunkSize < 0 || sizeOffset + 4 + (size_t) chunkSize > size)
        {
            problem = "the chunk claims more bytes than the state holds";
            return false;
        }

        return true;
    }
}

bool isAcceptableVst2State (const void* data, size_t size, int currentProgram, juce::String& problem)
{
    auto* p = static_cast<const juce::uint8*> (data);

    // 28 bytes reach just past the count at offset 24, the furthest field read without another
    // size test.
    if (p == nullptr || size < 28)
    {
        problem = "the state is shorter than any program or bank";
        return false;
    }

    if (! hasMagic (p, 0, "CcnK") || readInt (p, 12) > newestVersion)
    {
        problem = "the state is not a program or bank of this plug-in format";
        return false;
    }

    if (hasMagic (p, 8, "FxCk"))
        return programFits (p, size, 0, std::numeric_limits<juce::int32>::max(), problem);

    if (hasMagic (p, 8, "FBCh"))
        return chunkFits (p, size, bankChunkSizeOffset, problem);

    if (hasMagic (p, 8, "FPCh"))
    {
        if (! chunkFits (p, size, programChunkSizeOffset, problem))
            return false;

        // The passed chunk test guarantees at least 60 bytes, so the name at 28 to 55 can be read.
        if (! nameEnds (p, programNameOffset))
        {
            problem = "the program name is not terminated";
            return false;
        }

        return true;
    }

    if (hasMagic (p, 8, "FxBk"))
    {
        const auto numPrograms = (juce::int64) readInt (p, 24);

        if (numPrograms < 0)
            return true;   // the reader ignores such a bank

        // Every program has the length the first one gives; the current program is
        // restored too, even when the bank has fewer.
        if (! programFits (p, size, bankHeaderBytes, std::numeric_limits<juce::int32>::max(), problem))
            return false;

        // The check above has shown that this count is readable, not negative and backed by bytes,
        // so it can serve as the measure for the other programs.
        const auto numParams = (juce::int64) readInt (p, bankHeaderBytes + 24);
        const auto programBytes = (juce::int64) programHeaderBytes + numParams * 4;
        // With 4 programs of 10 parameters and currentProgram 6, count is 7 and the bank needs 156
        // + 7 * 96 = 828 bytes. A negative currentProgram is treated as 0, so at least one program
        // is checked.
        const auto count = juce::jmax (numPrograms, (juce::int64) juce::jmax (0, currentProgram) + 1);

        if ((juce::int64) bankHeaderBytes + count * programBytes > (juce::int64) size)
        {
            problem = "the bank claims more programs than the state holds";
            return false;
        }

        // Programs are found at a fixed stride, so none may claim more parameters than the first,
        // or it would reach into the next one. Fewer are accepted.
        for (juce::int64 i = 0; i < count; ++i)
            if (! programFits (p, size, bankHeaderBytes + (size_t) (i * programBytes), numParams, problem))
                return false;

        return true;
    }

    problem = "the state is of an unknown kind";
    return false;
}

bool isHostedVst2 (const juce::AudioProcessor& processor)
{
    // The cast gives null for a processor that is not a plug-in instance, and the answer is then
    // false.
    auto* instance = dynamic_cast<const juce::AudioPluginInstance*> (&processor);
    // "VST" is JUCE's format name for VST 2 alone; VST 3 plug-ins report "VST3" and do not match.
    return instance != nullptr && ! InternalBlockMark::isInternalBlock (processor)
            && instance->getPluginDescription().pluginFormatName == "VST";
}
