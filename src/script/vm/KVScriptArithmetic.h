#pragma once

#include <juce_core/juce_core.h>
#include <climits>
#include <cstdint>
#include <cstring>

/*
    The integer arithmetic of KVScript as the interpreter computes it: 32-bit operations
    that wrap, a division or modulo by 0 that gives INT_MAX, shifts by the count modulo
    32, and a boolean that is any value above 0. Shared by the interpreter loop and its
    fused steps (KVFusedSteps), so that an operation fused with its neighbours computes
    exactly what it computes alone. Any thread.
*/
namespace KVScriptArithmetic
{
    inline std::int32_t wrapAdd (std::int32_t a, std::int32_t b) noexcept      { return (std::int32_t) ((std::uint32_t) a + (std::uint32_t) b); }
    inline std::int32_t wrapSub (std::int32_t a, std::int32_t b) noexcept      { return (std::int32_t) ((std::uint32_t) a - (std::uint32_t) b); }
    inline std::int32_t wrapMul (std::int32_t a, std::int32_t b) noexcept      { return (std::int32_t) ((std::uint32_t) a * (std::uint32_t) b); }

    inline std::int32_t intDivide (std::int32_t a, std::int32_t b) noexcept
    {
        if (b == 0)             return INT_MAX;
        if (b == -1)            return wrapSub (0, a);   // INT_MIN / -1 wraps to INT_MIN
        return a / b;
    }

    inline std::int32_t intModulo (std::int32_t a, std::int32_t b) noexcept
    {
        if (b == 0)             return INT_MAX;
        if (b == -1)            return 0;
        return a % b;
    }

    /** The right operand of an integer operation fused with the PushInt before it: the
        constant, and for a divisor of magnitude 2 or more the reciprocal computed at load
        (RuntimeEngine::DecodedWord), through which a division is a multiplication. */
    struct ConstantOperand
    {
        std::int32_t value;
        std::uint64_t reciprocal;   // 2^64 / |value| rounded up, or 0

        operator std::int32_t() const noexcept      { return value; }
    };

    inline std::uint32_t magnitude (std::int32_t v) noexcept    { return v < 0 ? 0u - (std::uint32_t) v : (std::uint32_t) v; }

    // The same results as intDivide and intModulo with value as the divisor.
    forcedinline std::int32_t intDivide (std::int32_t a, ConstantOperand b) noexcept
    {
        if (b.reciprocal == 0)
            return intDivide (a, b.value);

        const auto q = (std::uint32_t) (((unsigned __int128) b.reciprocal * magnitude (a)) >> 64);
        return (a < 0) != (b.value < 0) ? (std::int32_t) (0u - q) : (std::int32_t) q;
    }

    forcedinline std::int32_t intModulo (std::int32_t a, ConstantOperand b) noexcept
    {
        if (b.reciprocal == 0)
            return intModulo (a, b.value);

        // The usual case, neither operand negative, needs no signs.
        if (__builtin_expect ((a | b.value) >= 0, 1))
        {
            const auto q = (std::uint32_t) (((unsigned __int128) b.reciprocal * (std::uint32_t) a) >> 64);
            return (std::int32_t) ((std::uint32_t) a - q * (std::uint32_t) b.value);
        }

        return (std::int32_t) ((std::uint32_t) a - (std::uint32_t) intDivide (a, b) * (std::uint32_t) b.value);
    }

    inline std::int32_t shiftLeft (std::int32_t a, std::int32_t count) noexcept
    {
        return (std::int32_t) ((std::uint32_t) a << (count & 31));
    }

    inline std::int32_t shiftRight (std::int32_t a, std::int32_t count) noexcept
    {
        const int n = count & 31;
        const auto u = (std::uint32_t) a >> n;
        // Copy the sign bit into the vacated bits.
        return (std::int32_t) (a < 0 && n > 0 ? (u | ~(0xFFFFFFFFu >> n)) : u);
    }

    inline bool isTrue (std::int32_t value) noexcept                 { return value > 0; }

    /** Copies the bytes of a text; the usual piece of a sum is a few bytes, copied
        without a call. */
    forcedinline void copyTextBytes (char* dest, const char* source, std::size_t numBytes) noexcept
    {
        if (numBytes <= 16)
            for (std::size_t i = 0; i < numBytes; ++i)
                dest[i] = source[i];
        else
            std::memcpy (dest, source, numBytes);
    }
}
