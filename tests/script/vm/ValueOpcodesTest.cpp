// Opcodes that compute with values and steer control: arithmetic, conversions,
// comparisons of every operand type, range tests and jumps.

#include "ScriptTestHarness.h"
#include "script/vm/KVSDynamicArrayInstance.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

using namespace kvtest;

namespace
{
    struct IntCase
    {
        KVOpcode op;
        std::int32_t left, right, expected;
    };

    std::string describe (const IntCase& c)
    {
        return std::string (KVOpcodes::getName ((int) c.op)) + " " + std::to_string (c.left) + ", " + std::to_string (c.right);
    }
}

TEST (ValueOpcodes, IntegerArithmeticWrapsAndDividesByZeroToConstants)
{
    const IntCase cases[] =
    {
        { KVOpcode::IntPlus,        INT_MAX, 1,   INT_MIN },
        { KVOpcode::IntMinus,       INT_MIN, 1,   INT_MAX },
        { KVOpcode::IntMultiply,    65536,   65536, 0 },
        { KVOpcode::IntMultiply,    -3,      7,   -21 },
        { KVOpcode::IntDivide,      7,       0,   2147483647 },
        { KVOpcode::IntModulo,      7,       0,   2147483647 },
        { KVOpcode::IntDivide,      -7,      2,   -3 },
        { KVOpcode::IntModulo,      -7,      2,   -1 },
        { KVOpcode::IntDivide,      INT_MIN, -1,  INT_MIN },
        { KVOpcode::IntModulo,      INT_MIN, -1,  0 },
        { KVOpcode::IntLeftShift,   1,       33,  2 },
        { KVOpcode::IntLeftShift,   1,       31,  INT_MIN },
        { KVOpcode::IntLeftShift,   -1,      -1,  INT_MIN },   // count taken modulo 32
        { KVOpcode::IntRightShift,  -8,      1,   -4 },
        { KVOpcode::IntRightShift,  INT_MIN, 31,  -1 },
        { KVOpcode::IntRightShift,  16,      36,  1 },
        { KVOpcode::BitAnd,         12,      10,  8 },
        { KVOpcode::BitOr,          12,      10,  14 },
        { KVOpcode::BitXor,         12,      10,  6 },
        { KVOpcode::BooleanAnd,     2,       1,   1 },
        { KVOpcode::BooleanAnd,     1,       -1,  0 },
        { KVOpcode::BooleanOr,      0,       -5,  0 },
        { KVOpcode::BooleanOr,      0,       3,   1 },
        { KVOpcode::BooleanXor,     5,       1,   0 },
        { KVOpcode::BooleanXor,     -1,      1,   1 },
    };

    for (auto& c : cases)
        EXPECT_EQ (evaluateInt (then (pushInts ({ c.left, c.right }), c.op)), c.expected) << describe (c);
}

TEST (ValueOpcodes, DivisionByAConstantTruncatesTowardsZero)
{
    // A constant divisor runs as a multiplication by its reciprocal: every sign, both
    // ends of the range and the divisors that have none (0, 1, -1).
    const std::int32_t divisors[] = { 2, 3, 7, 10, 1000, 65536, 1000003, INT_MAX, -2, -3, -7, -65536, INT_MIN, 0, 1, -1 };
    const std::int32_t numerators[] = { 0, 1, -1, 6, -6, 7, -7, 65535, 123456789, -987654321, INT_MAX, INT_MIN, INT_MIN + 1 };

    for (auto d : divisors)
        for (auto n : numerators)
        {
            const auto expectedQuotient = d == 0 ? INT_MAX : d == -1 ? (std::int32_t) (0u - (std::uint32_t) n) : n / d;
            const auto expectedRemainder = d == 0 ? INT_MAX : d == -1 ? 0 : n % d;
            EXPECT_EQ (evaluateInt (then (pushInts ({ n, d }), KVOpcode::IntDivide)), expectedQuotient) << n << " / " << d;
            EXPECT_EQ (evaluateInt (then (pushInts ({ n, d }), KVOpcode::IntModulo)), expectedRemainder) << n << " % " << d;
        }
}

TEST (ValueOpcodes, UnaryIntegerOpcodes)
{
    EXPECT_EQ (evaluateInt (then (pushInts ({ INT_MIN }), KVOpcode::UnaryMinusInt)), INT_MIN);
    EXPECT_EQ (evaluateInt (then (pushInts ({ 5 }), KVOpcode::UnaryMinusInt)), -5);
    EXPECT_EQ (evaluateInt (then (pushInts ({ 5 }), KVOpcode::UnaryNotInt)), ~5);

    for (auto [value, expected] : { std::pair { 0, 1 }, { -1, 1 }, { 1, 0 }, { 7, 0 } })
        EXPECT_EQ (evaluateInt (then (pushInts ({ value }), KVOpcode::UnaryNotBoolean)), expected) << value;
}

TEST (ValueOpcodes, DoubleArithmetic)
{
    EXPECT_DOUBLE_EQ (evaluateDouble (then (pushDoubles ({ 1.5, 2.25 }), KVOpcode::DoublePlus)), 3.75);
    EXPECT_DOUBLE_EQ (evaluateDouble (then (pushDoubles ({ 1.5, 2.25 }), KVOpcode::DoubleMinus)), -0.75);
    EXPECT_DOUBLE_EQ (evaluateDouble (then (pushDoubles ({ 1.5, -2.0 }), KVOpcode::DoubleMultiply)), -3.0);
    EXPECT_DOUBLE_EQ (evaluateDouble (then (pushDoubles ({ 1.0, 4.0 }), KVOpcode::DoubleDivide)), 0.25);
    EXPECT_DOUBLE_EQ (evaluateDouble (then (pushDoubles ({ 2.5 }), KVOpcode::UnaryMinusDouble)), -2.5);
    EXPECT_DOUBLE_EQ (evaluateDouble (then (pushInts ({ -7 }), KVOpcode::IntToDouble)), -7.0);

    // Division by zero of either sign gives the largest finite double, whatever the
    // sign of the left operand; a NaN divides normally.
    EXPECT_EQ (evaluateDouble (then (pushDoubles ({ -1.0, 0.0 }), KVOpcode::DoubleDivide)), 1.7976931348623157e308);
    EXPECT_EQ (evaluateDouble (then (pushDoubles ({ 1.0, -0.0 }), KVOpcode::DoubleDivide)), DBL_MAX);
    EXPECT_TRUE (std::isnan (evaluateDouble (then (pushDoubles ({ 1.0, std::nan ("") }), KVOpcode::DoubleDivide))));
}

TEST (ValueOpcodes, RoundToIntHalvesAwayFromZeroAndSaturatesToMinimum)
{
    const std::pair<double, std::int32_t> cases[] =
    {
        { 2.5, 3 }, { -2.5, -3 }, { 2.4999, 2 }, { -0.4, 0 },
        { 2147483647.4, INT_MAX }, { 3.0e9, INT_MIN }, { -3.0e9, INT_MIN }, { std::nan (""), INT_MIN },
    };

    for (auto [value, expected] : cases)
        EXPECT_EQ (evaluateInt (then (pushDoubles ({ value }), KVOpcode::RoundToInt)), expected) << value;
}

TEST (ValueOpcodes, ConversionsToText)
{
    EXPECT_EQ (evaluateString (then (pushDoubles ({ 0.1 }), KVOpcode::DoubleToString)), "0.1000000");
    EXPECT_EQ (evaluateString (then (pushDoubles ({ 0.5 }), KVOpcode::DoubleToString)), "0.5000000");
    EXPECT_EQ (evaluateString (then (pushDoubles ({ -1234.56789 }), KVOpcode::DoubleToString)), "-1234.5678900");
    EXPECT_EQ (evaluateString (then (pushDoubles ({ 1.0e20 }), KVOpcode::DoubleToString)), "100000000000000000000.0000000");
    EXPECT_EQ (evaluateString (then (pushInts ({ 3 }), KVOpcode::IntToString)), "3");
    EXPECT_EQ (evaluateString (then (pushInts ({ -12 }), KVOpcode::IntToString)), "-12");
    EXPECT_EQ (evaluateString (then (pushInts ({ 2 }), KVOpcode::BooleanToString)), "True");
    EXPECT_EQ (evaluateString (then (pushInts ({ 0 }), KVOpcode::BooleanToString)), "False");
    EXPECT_EQ (evaluateString (then (pushInts ({ -1 }), KVOpcode::BooleanToString)), "False");
    EXPECT_EQ (evaluateString (then (pushStrings ({ "ab", "c\xc3\xa9" }), KVOpcode::StringConcat)), juce::String::fromUTF8 ("abc\xc3\xa9"));
}

TEST (ValueOpcodes, RangeTests)
{
    EXPECT_EQ (evaluateInt (then (pushInts ({ 5, 1, 5 }), KVOpcode::IntInRange)), 1);
    EXPECT_EQ (evaluateInt (then (pushInts ({ 0, 1, 5 }), KVOpcode::IntInRange)), 0);
    EXPECT_EQ (evaluateInt (then (pushDoubles ({ 1.0, 1.0, 2.0 }), KVOpcode::DoubleInRange)), 1);
    EXPECT_EQ (evaluateInt (then (pushDoubles ({ std::nan (""), 0.0, 2.0 }), KVOpcode::DoubleInRange)), 0);
    EXPECT_EQ (evaluateInt (then (pushDoubles ({ 1.0, std::nan (""), 2.0 }), KVOpcode::DoubleInRange)), 0);
}

namespace
{
    // Results in the order LE, LT, EQ, NEQ, GT, GE.
    using Relations = std::array<std::int32_t, 6>;

    Relations compareAll (const Emitter& operands, KVOpcode firstOfSix, std::initializer_list<std::int32_t> operand = {})
    {
        Relations r {};

        for (int i = 0; i < 6; ++i)
            r[(size_t) i] = evaluateInt (then (operands, (KVOpcode) ((int) firstOfSix + i), operand));

        return r;
    }

    Relations compareBooleans (std::int32_t left, std::int32_t right)
    {
        return compareAll (pushInts ({ left, right }), KVOpcode::CompareLE_Boolean);
    }

    const Relations less    { 1, 1, 0, 1, 0, 0 };
    const Relations equal   { 1, 0, 1, 0, 0, 1 };
    const Relations greater { 0, 0, 0, 1, 1, 1 };
    const Relations nanRow  { 0, 0, 0, 1, 0, 0 };
}

TEST (ValueOpcodes, ComparisonsOfNumbersAndBooleans)
{
    EXPECT_EQ (compareAll (pushInts ({ -5, 3 }), KVOpcode::CompareLE_Integer), less);
    EXPECT_EQ (compareAll (pushInts ({ 3, 3 }), KVOpcode::CompareLE_Integer), equal);
    EXPECT_EQ (compareAll (pushInts ({ INT_MAX, INT_MIN }), KVOpcode::CompareLE_Integer), greater);

    EXPECT_EQ (compareAll (pushDoubles ({ 0.5, 0.75 }), KVOpcode::CompareLE_Double), less);
    EXPECT_EQ (compareAll (pushDoubles ({ -0.0, 0.0 }), KVOpcode::CompareLE_Double), equal);
    EXPECT_EQ (compareAll (pushDoubles ({ std::nan (""), 1.0 }), KVOpcode::CompareLE_Double), nanRow);
    EXPECT_EQ (compareAll (pushDoubles ({ 1.0, std::nan ("") }), KVOpcode::CompareLE_Double), nanRow);

    // Booleans compare by truth value: anything above 0 is true, false < true.
    EXPECT_EQ (compareBooleans (0, 1), less);
    EXPECT_EQ (compareBooleans (-1, 7), less);
    EXPECT_EQ (compareBooleans (2, 5), equal);
    EXPECT_EQ (compareBooleans (-3, 0), equal);
    EXPECT_EQ (compareBooleans (1, -1), greater);
}

TEST (ValueOpcodes, StringsCompareByCodePoint)
{
    const std::tuple<const char*, const char*, Relations> cases[] =
    {
        { "abc", "abd", less },
        { "ab", "abc", less },
        { "B", "a", less },                     // code point order, not alphabetical
        { "10", "9", less },
        { "", "", equal },
        { "same", "same", equal },
        { "ab\xc3\xa9", "abz", greater },       // above U+007F sorts after ASCII
        { "\xf0\x9f\x8e\xb9", "\xef\xbf\xbf", greater },
    };

    for (auto& [left, right, expected] : cases)
        EXPECT_EQ (compareAll (pushStrings ({ left, right }), KVOpcode::CompareLE_String), expected) << left << " vs " << right;
}

TEST (ValueOpcodes, ObjectAndPointerEquality)
{
    // The same reference is equal; two different strings with equal text are not
    // equal objects; two sysex objects with equal bytes are.
    auto sameString = [] (KVScriptAssembler& a)
    {
        a.emit (KVOpcode::AllocateString, { 2, 0 });
        a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
        a.emit (KVOpcode::RecallObject);
        a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
        a.emit (KVOpcode::RecallObject);
    };

    EXPECT_EQ (evaluateInt (then (sameString, KVOpcode::CompareEQ_Object)), 1);
    EXPECT_EQ (evaluateInt (then (sameString, KVOpcode::CompareNEQ_Object)), 0);
    EXPECT_EQ (evaluateInt (then (sameString, KVOpcode::CompareEQ_Pointer)), 1);
    EXPECT_EQ (evaluateInt (then (pushStrings ({ "x", "x" }), KVOpcode::CompareEQ_Object)), 0);
    EXPECT_EQ (evaluateInt (then (pushStrings ({ "x", "x" }), KVOpcode::CompareNEQ_Object)), 1);
    EXPECT_EQ (evaluateInt (then (pushStrings ({ "x", "x" }), KVOpcode::CompareEQ_Pointer)), 0);

    auto twoSysex = [] (const char* a, const char* b)
    {
        return [=] (KVScriptAssembler& p)
        {
            p.emitPushString (a);
            p.emit (KVOpcode::ConvertSysexConstantToSysexObject, { 0 });
            p.emitPushString (b);
            p.emit (KVOpcode::ConvertSysexConstantToSysexObject, { 0 });
        };
    };

    EXPECT_EQ (evaluateInt (then (twoSysex ("F0 43 10 F7", "f0 43 10 f7"), KVOpcode::CompareEQ_Object)), 1);
    EXPECT_EQ (evaluateInt (then (twoSysex ("F0 43 F7", "F0 43 10 F7"), KVOpcode::CompareNEQ_Object)), 1);
    EXPECT_EQ (evaluateInt (then (twoSysex ("F0 43 10 F7", "F0 43 10 F7"), KVOpcode::CompareEQ_Pointer)), 0);
}

namespace
{
    Emitter intArray (std::initializer_list<std::int32_t> values)
    {
        std::vector<std::int32_t> v (values);
        return [v] (KVScriptAssembler& a)
        {
            for (auto x : v) a.emit (KVOpcode::PushInt, { x });
            a.emit (KVOpcode::AllocateAndPushIntegerArray, { (std::int32_t) v.size() });
        };
    }

    Emitter stringArray (std::initializer_list<const char*> values)
    {
        std::vector<juce::String> v;
        for (auto* s : values) v.push_back (s);
        return [v] (KVScriptAssembler& a)
        {
            for (auto& x : v) a.emitPushString (x);
            a.emit (KVOpcode::AllocateAndPushStringArray, { (std::int32_t) v.size() });
        };
    }

    Emitter both (Emitter left, Emitter right)
    {
        return [=] (KVScriptAssembler& a) { left (a); right (a); };
    }
}

TEST (ValueOpcodes, ArraysCompareByLengthThenElements)
{
    EXPECT_EQ (compareAll (both (intArray ({ 1, 2, 3 }), intArray ({ 5 })), KVOpcode::CompareLE_Array, { ST_A_Integer }), greater);
    EXPECT_EQ (compareAll (both (intArray ({ 1, 2 }), intArray ({ 1, 3 })), KVOpcode::CompareLE_Array, { ST_A_Integer }), less);
    EXPECT_EQ (compareAll (both (intArray ({ 4, 4 }), intArray ({ 4, 4 })), KVOpcode::CompareLE_Array, { ST_A_Integer }), equal);
    EXPECT_EQ (compareAll (both (intArray ({}), intArray ({})), KVOpcode::CompareLE_Array, { ST_A_Integer }), equal);
    EXPECT_EQ (compareAll (both (stringArray ({ "b" }), stringArray ({ "a", "a" })), KVOpcode::CompareLE_Array, { ST_A_String }), less);
    EXPECT_EQ (compareAll (both (stringArray ({ "a", "B" }), stringArray ({ "a", "a" })), KVOpcode::CompareLE_Array, { ST_A_String }), less);

    auto doubles = [] (KVScriptAssembler& a)
    {
        a.emitPushDouble (1.0); a.emitPushDouble (2.5);
        a.emit (KVOpcode::AllocateAndPushDoubleArray, { 2 });
        a.emitPushDouble (1.0); a.emitPushDouble (2.0);
        a.emit (KVOpcode::AllocateAndPushDoubleArray, { 2 });
    };

    EXPECT_EQ (compareAll (doubles, KVOpcode::CompareLE_Array, { ST_A_Double }), greater);

    auto booleans = [] (KVScriptAssembler& a)
    {
        a.emit (KVOpcode::PushInt, { 0 }); a.emit (KVOpcode::PushInt, { 1 });
        a.emit (KVOpcode::AllocateAndPushBooleanArray, { 2 });
        a.emit (KVOpcode::PushInt, { 5 }); a.emit (KVOpcode::PushInt, { 0 });
        a.emit (KVOpcode::AllocateAndPushBooleanArray, { 2 });
    };

    EXPECT_EQ (compareAll (booleans, KVOpcode::CompareLE_Array, { ST_A_Boolean }), less);
}

TEST (ValueOpcodes, JumpsAndTheirConditions)
{
    // JumpFalse jumps on 0 and on -1 alike, not on a positive value.
    for (auto [condition, expected] : { std::pair { 0, 20 }, { -1, 20 }, { 1, 10 }, { 9, 10 } })
    {
        const auto result = evaluateInt ([c = condition] (KVScriptAssembler& a)
        {
            auto target = a.newLabel(), end = a.newLabel();
            a.emit (KVOpcode::PushInt, { c });
            a.emitJump (KVOpcode::JumpFalse, target);
            a.emit (KVOpcode::PushInt, { 10 });
            a.emitJump (KVOpcode::Jump, end);
            a.place (target);
            a.emit (KVOpcode::PushInt, { 20 });
            a.place (end);
        });

        EXPECT_EQ (result, expected) << condition;
    }

    // PopJumpIfNotMinusOne continues at the popped address, or after itself for -1.
    for (auto jumpTo : { true, false })
    {
        const auto result = evaluateInt ([jumpTo] (KVScriptAssembler& a)
        {
            auto target = a.newLabel();
            a.emit (KVOpcode::PushInt, { jumpTo ? 0 : -1 });
            const int patchAt = a.here() - 4;
            a.emit (KVOpcode::PopJumpIfNotMinusOne);
            a.emit (KVOpcode::PushInt, { 1 });
            a.emit (KVOpcode::Stop);
            a.place (target);
            a.emit (KVOpcode::PushInt, { 2 });

            if (jumpTo)
                a.patchWord (patchAt, a.addressOf (target));
        });

        EXPECT_EQ (result, jumpTo ? 2 : 1);
    }
}

TEST (ValueOpcodes, SequencesRunInOneStepGiveTheResultsOfTheirInstructions)
{
    // A frame with two locals, 7 and 3, then what the code generator emits for
    // expressions on them: the local is the right operand of the operation.
    auto withLocals = [] (const Emitter& body)
    {
        return [body] (KVScriptAssembler& a)
        {
            a.emit (KVOpcode::Enter, { 8 });
            for (auto [offset, value] : { std::pair { 0, 7 }, { 4, 3 } })
            {
                a.emit (KVOpcode::PushLocalVariableAddress, { offset });
                a.emit (KVOpcode::PushInt, { value });
                a.emit (KVOpcode::StoreIntValue);
            }
            body (a);
        };
    };
    auto local = [] (KVScriptAssembler& a, int offset)
    {
        a.emit (KVOpcode::PushLocalVariableAddress, { offset });
        a.emit (KVOpcode::DerefIntSizeValue);
    };

    struct Case { KVOpcode operation; int expected; };
    const Case operations[] = { { KVOpcode::IntMinus, 4 }, { KVOpcode::IntDivide, 2 }, { KVOpcode::IntModulo, 1 },
                                { KVOpcode::IntLeftShift, 56 }, { KVOpcode::CompareLT_Integer, 0 },
                                { KVOpcode::CompareGT_Integer, 1 }, { KVOpcode::BooleanAnd, 1 } };

    for (auto& c : operations)
        EXPECT_EQ (evaluateInt (withLocals ([&] (KVScriptAssembler& a) { local (a, 0); local (a, 4); a.emit (c.operation); })),
                   c.expected) << KVOpcodes::getName ((int) c.operation);

    // A local and a constant, among them divisors that run through their reciprocals.
    struct ConstantCase { KVOpcode operation; int constant, expected; };
    const ConstantCase withConstants[] = { { KVOpcode::IntMinus, 3, 4 }, { KVOpcode::IntDivide, -2, -3 }, { KVOpcode::IntModulo, -2, 1 },
                                           { KVOpcode::IntModulo, 4, 3 }, { KVOpcode::IntDivide, 1, 7 }, { KVOpcode::IntModulo, 0, INT_MAX },
                                           { KVOpcode::CompareGE_Integer, 7, 1 }, { KVOpcode::IntRightShift, 1, 3 } };

    for (auto& c : withConstants)
        EXPECT_EQ (evaluateInt (withLocals ([&] (KVScriptAssembler& a)
        {
            local (a, 0);
            a.emit (KVOpcode::PushInt, { c.constant });
            a.emit (c.operation);
        })), c.expected) << KVOpcodes::getName ((int) c.operation) << " " << c.constant;

    // A local read from the stack word its own address was pushed to reads that address,
    // as the instructions one by one do (a Nop between them keeps them apart; both
    // programs have the same length, so the stack is at the same place).
    auto readOwnAddress = [] (bool apart)
    {
        return [apart] (KVScriptAssembler& a)
        {
            if (! apart)
                a.emit (KVOpcode::NOP);
            a.emit (KVOpcode::Enter, { 0 });
            a.emit (KVOpcode::PushInt, { 1000 });
            a.emit (KVOpcode::PushLocalVariableAddress, { 4 });
            a.emit (KVOpcode::DerefIntSizeValue);
            if (apart)
                a.emit (KVOpcode::NOP);
            a.emit (KVOpcode::IntMinus);
        };
    };
    EXPECT_EQ (evaluateInt (readOwnAddress (false)), evaluateInt (readOwnAddress (true)));

    // A comparison and a JumpFalse, either way, and on through a Jump after them.
    for (auto [left, expected] : { std::pair { 1, 10 }, { 5, 20 } })
    {
        EXPECT_EQ (evaluateInt (withLocals ([left = left, local] (KVScriptAssembler& a)
        {
            auto otherwise = a.newLabel(), then = a.newLabel(), end = a.newLabel();
            a.emit (KVOpcode::PushInt, { left });
            local (a, 4);
            a.emit (KVOpcode::CompareLT_Integer);
            a.emitJump (KVOpcode::JumpFalse, otherwise);
            a.emitJump (KVOpcode::Jump, then);
            a.place (otherwise);
            a.emit (KVOpcode::PushInt, { 20 });
            a.emitJump (KVOpcode::Jump, end);
            a.place (then);
            a.emit (KVOpcode::PushInt, { 10 });
            a.place (end);
        })), expected) << left;
    }

    // The element at a local index plus a constant, at either end of the array.
    for (auto [index, expected] : { std::pair { -1, 10 }, { 1, 30 } })
    {
        EXPECT_EQ (evaluateInt ([index = index] (KVScriptAssembler& a)
        {
            a.emit (KVOpcode::Enter, { 12 });
            a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
            a.emit (KVOpcode::PushInt, { index });
            a.emit (KVOpcode::StoreIntValue);
            a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
            for (int v : { 10, 20, 30 })
                a.emit (KVOpcode::PushInt, { v });
            a.emit (KVOpcode::AllocateAndPushIntegerArray, { 3 });
            a.emit (KVOpcode::StoreObject);
            a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
            a.emit (KVOpcode::RecallObject);
            a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
            a.emit (KVOpcode::DerefIntSizeValue);
            a.emit (KVOpcode::PushInt, { 1 });
            a.emit (KVOpcode::IntPlus);
            a.emit (KVOpcode::RecallIntArrayValue);
        }), expected) << index;
    }

    // The element at a local index, at either end of the array.
    for (auto [index, expected] : { std::pair { 0, 10 }, { 2, 30 } })
    {
        EXPECT_EQ (evaluateInt (withLocals ([index = index, local] (KVScriptAssembler& a)
        {
            a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
            a.emit (KVOpcode::PushInt, { index });
            a.emit (KVOpcode::StoreIntValue);
            for (int v : { 10, 20, 30 })
                a.emit (KVOpcode::PushInt, { v });
            a.emit (KVOpcode::AllocateAndPushIntegerArray, { 3 });
            local (a, 0);
            a.emit (KVOpcode::RecallIntArrayValue);
        })), expected) << index;
    }
}

TEST (ValueOpcodes, StatementsOnLocalsGiveTheSameResultsHoweverFarApartTheLocalsLie)
{
    // x = (y + z) % 4, then y = z and z = x, with z in the frame and y and x further and
    // further below it (in the globals): near, as far apart as one check of all of them
    // covers, and further than that.
    for (int spacing : { 4, 20000, 50000 })
    {
        SCOPED_TRACE (spacing);
        const int x = -2 * spacing - 4, y = -spacing - 4, z = 0;
        ScriptHarness h;
        auto& a = h.program;
        a.emit (KVOpcode::Enter, { 4 });

        for (auto [offset, value] : { std::pair { y, 5 }, { z, 9 } })
        {
            a.emit (KVOpcode::PushLocalVariableAddress, { offset });
            a.emit (KVOpcode::PushInt, { value });
            a.emit (KVOpcode::StoreIntValue);
        }

        auto load = [&a] (int offset)
        {
            a.emit (KVOpcode::PushLocalVariableAddress, { offset });
            a.emit (KVOpcode::DerefIntSizeValue);
        };

        a.emit (KVOpcode::PushLocalVariableAddress, { x });
        load (y);
        load (z);
        a.emit (KVOpcode::IntPlus);
        a.emit (KVOpcode::PushInt, { 4 });
        a.emit (KVOpcode::IntModulo);
        a.emit (KVOpcode::StoreIntValue);

        for (auto [to, from] : { std::pair { y, z }, { z, x } })
        {
            a.emit (KVOpcode::PushLocalVariableAddress, { to });
            load (from);
            a.emit (KVOpcode::StoreIntValue);
        }

        a.emit (KVOpcode::Stop);
        h.load (200000);
        h.loaded = true;
        h.run();
        ASSERT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
        const int fp = h.engine.getFramePointer();
        EXPECT_EQ (h.intAt (fp + x), 2);
        EXPECT_EQ (h.intAt (fp + y), 9);
        EXPECT_EQ (h.intAt (fp + z), 2);
    }
}

TEST (ValueOpcodes, StatementsOfTwoConstantStepsLeaveWhatTheirInstructionsLeave)
{
    // x = (y op k) op2 k2 for a local y, stored to a local x: the stored value and the
    // scratch above the stack are those of the same statement run instruction by
    // instruction (a NOP before its store). Every first step, the operations after it
    // with divisors of every kind, and values that wrap.
    struct Case { std::int32_t y; KVOpcode first; std::int32_t k; KVOpcode second; std::int32_t k2; };
    const Case cases[] =
    {
        { 10, KVOpcode::IntPlus, 7, KVOpcode::IntModulo, 4 },
        { -10, KVOpcode::IntPlus, 3, KVOpcode::IntModulo, 4 },
        { 10, KVOpcode::IntMinus, 30, KVOpcode::IntModulo, -7 },
        { 1103, KVOpcode::IntMultiply, 1103, KVOpcode::IntPlus, 12345 },
        { INT_MAX, KVOpcode::IntPlus, 1, KVOpcode::IntMinus, 1 },
        { INT_MIN, KVOpcode::IntMinus, 1, KVOpcode::IntMultiply, 3 },
        { 100, KVOpcode::IntMultiply, -3, KVOpcode::IntDivide, 7 },
        { 5, KVOpcode::IntPlus, 1, KVOpcode::IntDivide, 0 },
        { 5, KVOpcode::IntPlus, 1, KVOpcode::IntModulo, 0 },
        { 5, KVOpcode::IntMinus, 1, KVOpcode::IntDivide, -1 },
        { INT_MIN, KVOpcode::IntPlus, 0, KVOpcode::IntDivide, -1 },
        { 12345, KVOpcode::IntMultiply, 65536, KVOpcode::IntModulo, 1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.y) + " " + KVOpcodes::getName ((int) c.first) + " " + juce::String (c.k) + " "
                      + KVOpcodes::getName ((int) c.second) + " " + juce::String (c.k2));
        std::int32_t stored[2] = {};
        std::uint8_t scratch[2][12] = {};

        for (int alone = 0; alone < 2; ++alone)
        {
            ScriptHarness h;
            auto& a = h.program;
            a.emit (KVOpcode::Enter, { 8 });
            a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
            a.emit (KVOpcode::PushInt, { c.y });
            a.emit (KVOpcode::StoreIntValue);
            a.emit (KVOpcode::PushLocalVariableAddress, { 4 });
            a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
            a.emit (KVOpcode::DerefIntSizeValue);
            a.emit (KVOpcode::PushInt, { c.k });
            a.emit (c.first);
            a.emit (KVOpcode::PushInt, { c.k2 });
            a.emit (c.second);

            if (alone == 1)
                a.emit (KVOpcode::NOP);

            a.emit (KVOpcode::StoreIntValue);
            a.emit (KVOpcode::Stop);
            h.run();
            ASSERT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
            stored[alone] = h.intAt (h.engine.getFramePointer() + 4);
            EXPECT_TRUE (h.engine.readImage (h.engine.getStackPointer(), scratch[alone], 12));
            // The address stored to, as an offset in the frame (the NOP moves the frame).
            std::int32_t address;
            std::memcpy (&address, scratch[alone], 4);
            EXPECT_EQ (address - h.engine.getFramePointer(), 4);
        }

        EXPECT_EQ (stored[0], stored[1]);
        EXPECT_EQ (std::memcmp (scratch[0] + 4, scratch[1] + 4, 8), 0);
    }

    // And against the arithmetic itself for a few.
    EXPECT_EQ (evaluateInt ([] (KVScriptAssembler& a)
    {
        a.emit (KVOpcode::Enter, { 8 });
        a.emit (KVOpcode::PushLocalVariableAddress, { 4 });
        a.emit (KVOpcode::PushInt, { 10 });
        a.emit (KVOpcode::PushInt, { 7 });
        a.emit (KVOpcode::IntPlus);
        a.emit (KVOpcode::PushInt, { 4 });
        a.emit (KVOpcode::IntModulo);
        a.emit (KVOpcode::StoreIntValue);
        a.emit (KVOpcode::PushLocalVariableAddress, { 4 });
        a.emit (KVOpcode::DerefIntSizeValue);
    }), 1);
}

TEST (ValueOpcodes, DoubleSequencesRunInOneStepGiveTheResultsOfTheirInstructions)
{
    // Two local doubles, 2 and 8, and what the code generator emits for expressions on
    // them and on constants.
    auto withLocals = [] (const Emitter& body)
    {
        return [body] (KVScriptAssembler& a)
        {
            a.emit (KVOpcode::Enter, { 16 });
            for (auto [offset, value] : { std::pair { 0, 2.0 }, { 8, 8.0 } })
            {
                a.emit (KVOpcode::PushLocalVariableAddress, { offset });
                a.emitPushDouble (value);
                a.emit (KVOpcode::StoreDoubleValue);
            }
            body (a);
        };
    };
    auto local = [] (KVScriptAssembler& a, int offset)
    {
        a.emit (KVOpcode::PushLocalVariableAddress, { offset });
        a.emit (KVOpcode::DerefDoubleValue);
    };

    struct Case { KVOpcode operation; double onLocals, onConstant; };
    const Case operations[] = { { KVOpcode::DoublePlus, 10.0, 2.25 }, { KVOpcode::DoubleMinus, -6.0, 1.75 },
                                { KVOpcode::DoubleMultiply, 16.0, 0.5 }, { KVOpcode::DoubleDivide, 0.25, 8.0 } };

    for (auto& c : operations)
    {
        SCOPED_TRACE (KVOpcodes::getName ((int) c.operation));
        EXPECT_EQ (evaluateDouble (withLocals ([&] (KVScriptAssembler& a) { local (a, 0); local (a, 8); a.emit (c.operation); })),
                   c.onLocals);
        EXPECT_EQ (evaluateDouble (then (pushDoubles ({ 2.0, 0.25 }), c.operation)), c.onConstant);
    }

    // A division by a local or a constant zero gives the largest double, as alone.
    EXPECT_EQ (evaluateDouble (then (pushDoubles ({ 2.0, 0.0 }), KVOpcode::DoubleDivide)), DBL_MAX);
    EXPECT_EQ (evaluateDouble (withLocals ([local] (KVScriptAssembler& a)
    {
        a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
        a.emitPushDouble (0.0);
        a.emit (KVOpcode::StoreDoubleValue);
        local (a, 0);
        local (a, 8);
        a.emit (KVOpcode::DoubleDivide);
    })), DBL_MAX);

    // A product of two locals added to and taken from the value before it.
    for (auto [combine, expected] : { std::pair { KVOpcode::DoublePlus, 17.0 }, { KVOpcode::DoubleMinus, -15.0 } })
        EXPECT_EQ (evaluateDouble (withLocals ([combine = combine, local] (KVScriptAssembler& a)
        {
            a.emitPushDouble (1.0);
            local (a, 0);
            local (a, 8);
            a.emit (KVOpcode::DoubleMultiply);
            a.emit (combine);
        })), expected) << KVOpcodes::getName ((int) combine);
}

TEST (ValueOpcodes, DoubleStatementsRunInOneStepLeaveWhatTheirInstructionsLeave)
{
    // Local doubles 2, 8 and 0.5 at 0, 8 and 16; each statement stores to the local at
    // 24. The same statement with a NOP before its store runs instruction by instruction:
    // the value stored and the scratch left above the stack must be the same (the address
    // stored to the same in its frame).
    auto local = [] (KVScriptAssembler& a, int offset)
    {
        a.emit (KVOpcode::PushLocalVariableAddress, { offset });
        a.emit (KVOpcode::DerefDoubleValue);
    };
    auto product = [local] (KVScriptAssembler& a, int left, int right)
    {
        local (a, left);
        local (a, right);
        a.emit (KVOpcode::DoubleMultiply);
    };
    auto constant = [local] (KVOpcode op, double k)
    {
        return Emitter ([=] (KVScriptAssembler& a) { local (a, 0); a.emitPushDouble (k); a.emit (op); });
    };

    struct Case { const char* name; Emitter expression; double expected; };
    const Case cases[] =
    {
        { "y * z", [product] (KVScriptAssembler& a) { product (a, 0, 8); }, 16.0 },
        { "y + a * b", [local, product] (KVScriptAssembler& a) { local (a, 0); product (a, 8, 16); a.emit (KVOpcode::DoublePlus); }, 6.0 },
        { "y * z + a * b - c * d - e * f", [product] (KVScriptAssembler& a)
            {
                product (a, 0, 8);
                product (a, 16, 0);
                a.emit (KVOpcode::DoublePlus);
                product (a, 8, 8);
                a.emit (KVOpcode::DoubleMinus);
                product (a, 16, 16);
                a.emit (KVOpcode::DoubleMinus);
            }, 16.0 + 1.0 - 64.0 - 0.25 },
        { "y + k", constant (KVOpcode::DoublePlus, 0.25), 2.25 },
        { "y - k", constant (KVOpcode::DoubleMinus, 0.25), 1.75 },
        { "y * k", constant (KVOpcode::DoubleMultiply, 0.25), 0.5 },
        { "y / k", constant (KVOpcode::DoubleDivide, 0.25), 8.0 },
        { "y / 0", constant (KVOpcode::DoubleDivide, 0.0), DBL_MAX },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        double stored[2] = {};
        std::uint8_t scratch[2][28] = {};

        for (int alone = 0; alone < 2; ++alone)
        {
            ScriptHarness h;
            h.program.emit (KVOpcode::Enter, { 32 });

            for (auto [offset, value] : { std::pair { 0, 2.0 }, { 8, 8.0 }, { 16, 0.5 } })
            {
                h.program.emit (KVOpcode::PushLocalVariableAddress, { offset });
                h.program.emitPushDouble (value);
                h.program.emit (KVOpcode::StoreDoubleValue);
            }

            h.program.emit (KVOpcode::PushLocalVariableAddress, { 24 });
            c.expression (h.program);

            if (alone == 1)
                h.program.emit (KVOpcode::NOP);

            h.program.emit (KVOpcode::StoreDoubleValue);
            h.program.emit (KVOpcode::Stop);
            h.run();
            ASSERT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
            stored[alone] = h.doubleAt (h.engine.getFramePointer() + 24);
            EXPECT_TRUE (h.engine.readImage (h.engine.getStackPointer(), scratch[alone], 28));
            // The address stored to, as an offset in the frame (the NOP moves the frame).
            std::int32_t address;
            std::memcpy (&address, scratch[alone], 4);
            EXPECT_EQ (address - h.engine.getFramePointer(), 24);
        }

        EXPECT_EQ (stored[0], c.expected);
        EXPECT_EQ (stored[1], c.expected);
        EXPECT_EQ (std::memcmp (scratch[0] + 4, scratch[1] + 4, 24), 0);
    }
}

TEST (ValueOpcodes, BooleanOperationsBeforeAJumpBranchOnTheirResult)
{
    // And and Or of two conditions followed by a JumpFalse, as an If's test: 1 when the
    // branch falls through, 2 when it jumps.
    struct Case { KVOpcode operation; int left, right, expected; };
    const Case cases[] = { { KVOpcode::BooleanAnd, 1, 1, 1 }, { KVOpcode::BooleanAnd, 1, 0, 2 }, { KVOpcode::BooleanAnd, -1, 1, 2 },
                           { KVOpcode::BooleanOr, 0, 0, 2 }, { KVOpcode::BooleanOr, 0, 5, 1 }, { KVOpcode::BooleanOr, -3, 0, 2 } };

    for (auto& c : cases)
        EXPECT_EQ (evaluateInt ([&] (KVScriptAssembler& a)
        {
            auto otherwise = a.newLabel(), end = a.newLabel();
            a.emit (KVOpcode::PushInt, { c.left });
            a.emit (KVOpcode::PushInt, { c.right });
            a.emit (c.operation);
            a.emitJump (KVOpcode::JumpFalse, otherwise);
            a.emit (KVOpcode::PushInt, { 1 });
            a.emitJump (KVOpcode::Jump, end);
            a.place (otherwise);
            a.emit (KVOpcode::PushInt, { 2 });
            a.place (end);
        }), c.expected) << KVOpcodes::getName ((int) c.operation) << " " << c.left << " " << c.right;
}

TEST (ValueOpcodes, TwoComparisonsOfLocalsJoinedByAndBranchAsTheirInstructionsDo)
{
    // If x cmp k And y cmp2 k2 on two locals, as an If's test, run as one step and with a
    // NOP before the JumpFalse (which keeps each instruction to itself): the branch taken
    // (1 falls through, 2 jumps) and what the test leaves above the stack (its And, the
    // second comparison and k2) must agree. The last cases read y from above the stack
    // (the frame's room reserved past the stack pointer is left alone) or from no variable
    // of the data (the load's error), which run the instructions alone.
    using O = KVOpcode;
    struct Case { std::int32_t x; O first; std::int32_t k; std::int32_t y; O second; std::int32_t k2; int yOffset; int expected; };
    const Case cases[] =
    {
        { 60, O::CompareGE_Integer, 36, 60, O::CompareLE_Integer, 96, 4, 1 },
        { 36, O::CompareGE_Integer, 36, 36, O::CompareLE_Integer, 96, 4, 1 },
        { 35, O::CompareGE_Integer, 36, 35, O::CompareLE_Integer, 96, 4, 2 },
        { 97, O::CompareGE_Integer, 36, 97, O::CompareLE_Integer, 96, 4, 2 },
        { 5, O::CompareLT_Integer, 6, 7, O::CompareGT_Integer, 6, 4, 1 },
        { 6, O::CompareLT_Integer, 6, 7, O::CompareGT_Integer, 6, 4, 2 },
        { 5, O::CompareEQ_Integer, 5, 5, O::CompareNEQ_Integer, 5, 4, 2 },
        { INT_MIN, O::CompareNEQ_Integer, INT_MAX, INT_MAX, O::CompareEQ_Integer, INT_MAX, 4, 1 },
        { -1, O::CompareLE_Integer, -1, 0, O::CompareGE_Integer, INT_MIN, 4, 1 },
        { 1, O::CompareGE_Integer, 0, 0, O::CompareLE_Integer, 96, 40, 1 },
        { 1, O::CompareGE_Integer, 0, 0, O::CompareLE_Integer, 96, 1 << 20, -1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + " " + KVOpcodes::getName ((int) c.first) + " " + juce::String (c.k) + " And "
                      + juce::String (c.y) + " " + KVOpcodes::getName ((int) c.second) + " " + juce::String (c.k2)
                      + " (y at " + juce::String (c.yOffset) + ")");
        int taken[2] = {};
        std::uint8_t scratch[2][12] = {};
        juce::StringArray posted[2];

        for (int alone = 0; alone < 2; ++alone)
        {
            // Once with the branches storing what they are, once ending at once so that the
            // test's scratch stays as it left it.
            for (int stores = 0; stores < 2; ++stores)
            {
                ScriptHarness h;
                auto& a = h.program;
                auto otherwise = a.newLabel(), end = a.newLabel();
                a.emit (O::Enter, { 8 });
                a.emit (O::PushLocalVariableAddress, { 0 });
                a.emit (O::PushInt, { c.x });
                a.emit (O::StoreIntValue);
                a.emit (O::PushLocalVariableAddress, { 4 });
                a.emit (O::PushInt, { c.y });
                a.emit (O::StoreIntValue);
                a.emit (O::PushLocalVariableAddress, { 0 });
                a.emit (O::DerefIntSizeValue);
                a.emit (O::PushInt, { c.k });
                a.emit (c.first);
                a.emit (O::PushLocalVariableAddress, { c.yOffset });
                a.emit (O::DerefIntSizeValue);
                a.emit (O::PushInt, { c.k2 });
                a.emit (c.second);
                a.emit (O::BooleanAnd);

                if (alone == 1)
                    a.emit (O::NOP);

                a.emitJump (O::JumpFalse, otherwise);

                if (stores == 1)
                {
                    a.emit (O::PushGlobalVariableAddress, { 0 });
                    a.emit (O::PushInt, { 1 });
                    a.emit (O::StoreIntValue);
                }

                a.emitJump (O::Jump, end);
                a.place (otherwise);

                if (stores == 1)
                {
                    a.emit (O::PushGlobalVariableAddress, { 0 });
                    a.emit (O::PushInt, { 2 });
                    a.emit (O::StoreIntValue);
                }

                a.place (end);
                a.emit (O::Stop);

                // The same length of code either way, so that the frame lies at the same
                // address (a bad address is reported as it is).
                if (alone == 0)
                    a.emit (O::NOP);

                h.run();

                if (stores == 1)
                {
                    taken[alone] = h.globalInt (0);
                    posted[alone] = h.log.posted;
                }
                else if (h.log.posted.isEmpty())
                {
                    EXPECT_TRUE (h.engine.readImage (h.engine.getStackPointer(), scratch[alone], 12));
                }
            }
        }

        EXPECT_EQ (taken[0], c.expected);
        EXPECT_EQ (taken[1], taken[0]);
        EXPECT_EQ (posted[1], posted[0]);
        EXPECT_EQ (std::memcmp (scratch[0], scratch[1], 12), 0);

        if (c.expected < 0)
        {
            ASSERT_EQ (posted[0].size(), 1);
            EXPECT_TRUE (posted[0][0].contains ("KVScript Runtime Exception")) << posted[0][0];
        }
        else
        {
            EXPECT_TRUE (posted[0].isEmpty()) << posted[0].joinIntoString ("\n");
        }
    }
}

TEST (ValueOpcodes, PiecesAddedToANewStringKeepTheirText)
{
    // Constants and numbers appended to the string a sum has just made, and to one held
    // by a variable, which stays as it was.
    EXPECT_EQ (evaluateString ([] (KVScriptAssembler& a)
    {
        a.emitPushString ("n");
        a.emit (KVOpcode::PushInt, { -2147483647 - 1 });
        a.emit (KVOpcode::IntToString);
        a.emit (KVOpcode::StringConcat);
        a.emitPushString (":");
        a.emit (KVOpcode::StringConcat);
        a.emit (KVOpcode::PushInt, { 42 });
        a.emit (KVOpcode::IntToString);
        a.emit (KVOpcode::StringConcat);
        a.emitPushString (juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9"));
        a.emit (KVOpcode::StringConcat);
    }), juce::String::fromUTF8 ("n-2147483648:42\xc3\xa9t\xc3\xa9"));

    ScriptHarness h;
    h.program.emit (KVOpcode::AllocateString, { 2, 0 });
    h.program.emit (KVOpcode::AllocateString, { 2, 8 });
    h.program.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    h.program.emitPushString ("kept");
    h.program.emit (KVOpcode::StoreStringValue);
    h.program.emit (KVOpcode::PushGlobalVariableAddress, { 8 });
    h.program.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    h.program.emit (KVOpcode::DerefStringValue);
    h.program.emitPushString ("+1");
    h.program.emit (KVOpcode::StringConcat);
    h.program.emit (KVOpcode::PushInt, { 2 });
    h.program.emit (KVOpcode::IntToString);
    h.program.emit (KVOpcode::StringConcat);
    h.program.emit (KVOpcode::StoreStringValue);
    h.program.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    h.program.emit (KVOpcode::DerefStringValue);
    h.program.emit (KVOpcode::PushInt, { 3 });
    h.program.emit (KVOpcode::IntToString);
    h.program.emit (KVOpcode::StringConcat);
    h.program.emit (KVOpcode::IncrementSP, { -8 });
    h.program.emit (KVOpcode::Stop);
    h.run();
    EXPECT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
    EXPECT_EQ (h.globalString (0), "kept");
    EXPECT_EQ (h.globalString (8), "kept+12");
}

TEST (ValueOpcodes, TextsGrownInPlaceNeverChangeATextSharedWithAVariable)
{
    // A sum is stored (its text handed to the variable), the variable is copied into an
    // array element, and the element is read back and extended: the temporary that
    // holds it shares the variable's text, which must be copied, not written into.
    // Then a long sum, whose text outgrows every room it reserved on the way.
    ScriptHarness h;
    auto& a = h.program;
    a.emit (KVOpcode::AllocateString, { 2, 0 });
    a.emit (KVOpcode::AllocateString, { 2, 8 });
    a.emit (KVOpcode::AllocateDynamicArray, { ST_A_String, 0, 0, 2, 16 });
    a.emit (KVOpcode::AllocateString, { 2, 24 });

    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });        // g0 = "p" + 1
    a.emitPushString ("p");
    a.emit (KVOpcode::PushInt, { 1 });
    a.emit (KVOpcode::IntToString);
    a.emit (KVOpcode::StringConcat);
    a.emit (KVOpcode::StoreStringValue);

    a.emit (KVOpcode::PushGlobalVariableAddress, { 16 });       // a[0] = g0
    a.emit (KVOpcode::PushInt, { 0 });
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emit (KVOpcode::DerefStringValue);
    a.emit (KVOpcode::StoreStringArrayValue);

    a.emit (KVOpcode::PushGlobalVariableAddress, { 8 });        // g1 = a[0] + "x" + 2
    a.emit (KVOpcode::PushGlobalVariableAddress, { 16 });
    a.emit (KVOpcode::RecallObject);
    a.emit (KVOpcode::PushInt, { 0 });
    a.emit (KVOpcode::RecallStringArrayValue);
    a.emitPushString ("x");
    a.emit (KVOpcode::StringConcat);
    a.emit (KVOpcode::PushInt, { 2 });
    a.emit (KVOpcode::IntToString);
    a.emit (KVOpcode::StringConcat);
    a.emit (KVOpcode::StoreStringValue);

    a.emit (KVOpcode::PushGlobalVariableAddress, { 24 });       // g3 = g0 + "-0123456789" * 60 + "!"
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emit (KVOpcode::DerefStringValue);
    juce::String expected ("p1");

    for (int i = 0; i < 60; ++i)
    {
        a.emitPushString ("-0123456789");
        a.emit (KVOpcode::StringConcat);
        expected << "-0123456789";
    }

    a.emitPushString ("!");
    a.emit (KVOpcode::StringConcat);
    a.emit (KVOpcode::StoreStringValue);
    a.emit (KVOpcode::Stop);
    h.run();

    EXPECT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
    EXPECT_EQ (h.globalString (0), "p1");
    EXPECT_EQ (h.globalString (8), "p1x2");
    EXPECT_EQ (h.globalString (24), expected + "!");
    auto* array = dynamic_cast<KVSDynamicArrayInstance<juce::String>*> (KVSRTBaseObject::fromReference (h.globalReference (16)));
    ASSERT_NE (array, nullptr);
    EXPECT_EQ (array->elements[0], "p1");
    EXPECT_EQ (h.engine.getStringConstant (0), "p");
    EXPECT_EQ (h.engine.getNumTemporaryObjects(), 0);
}

TEST (ValueOpcodes, ArrayElementsAddedToAStringGiveTheSumOfTheirTexts)
{
    // s + a[1] + ";" with s held by a variable (the element goes straight into the sum),
    // and a[0] added to a sum just made and to itself (each step as it stands).
    ScriptHarness h;
    auto& a = h.program;
    a.emit (KVOpcode::AllocateString, { 2, 0 });
    a.emit (KVOpcode::AllocateString, { 2, 8 });
    a.emit (KVOpcode::AllocateString, { 2, 16 });
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emitPushString ("ab");
    a.emit (KVOpcode::StoreStringValue);
    a.emit (KVOpcode::PushGlobalVariableAddress, { 24 });
    a.emitPushString ("x");
    a.emitPushString (juce::String::fromUTF8 ("y\xc3\xa9"));
    a.emit (KVOpcode::AllocateAndPushStringArray, { 2 });
    a.emit (KVOpcode::StoreObject);

    a.emit (KVOpcode::PushGlobalVariableAddress, { 8 });        // g8 = g0 + a[1] + ";"
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emit (KVOpcode::DerefStringValue);
    a.emit (KVOpcode::PushGlobalVariableAddress, { 24 });
    a.emit (KVOpcode::RecallObject);
    a.emit (KVOpcode::PushInt, { 1 });
    a.emit (KVOpcode::RecallStringArrayValue);
    a.emit (KVOpcode::StringConcat);
    a.emitPushString (";");
    a.emit (KVOpcode::StringConcat);
    a.emit (KVOpcode::StoreStringValue);

    a.emit (KVOpcode::PushGlobalVariableAddress, { 16 });       // g16 = ("q" + 1) + a[0] + a[0]
    a.emitPushString ("q");
    a.emit (KVOpcode::PushInt, { 1 });
    a.emit (KVOpcode::IntToString);
    a.emit (KVOpcode::StringConcat);
    for (int i = 0; i < 2; ++i)
    {
        a.emit (KVOpcode::PushGlobalVariableAddress, { 24 });
        a.emit (KVOpcode::RecallObject);
        a.emit (KVOpcode::PushInt, { 0 });
        a.emit (KVOpcode::RecallStringArrayValue);
        a.emit (KVOpcode::StringConcat);
    }
    a.emit (KVOpcode::StoreStringValue);
    a.emit (KVOpcode::Stop);
    h.run();

    EXPECT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
    EXPECT_EQ (h.globalString (0), "ab");
    EXPECT_EQ (h.globalString (8), juce::String::fromUTF8 ("aby\xc3\xa9;"));
    EXPECT_EQ (h.globalString (16), "q1xx");
    EXPECT_EQ (h.engine.getStackPointer(), h.engine.getStackBase());
    EXPECT_EQ (h.engine.getNumTemporaryObjects(), 0);
}

TEST (ValueOpcodes, IncrementSPReservesAndDiscards)
{
    EXPECT_EQ (evaluateInt (then (then (pushInts ({ 7, 8, 9 }), KVOpcode::IncrementSP, { -8 }), KVOpcode::IncrementSP, { 0 })), 7);

    ScriptHarness h;
    h.program.emit (KVOpcode::IncrementSP, { 12 });
    h.program.emit (KVOpcode::Stop);
    h.run();
    EXPECT_EQ (h.engine.getStackPointer(), h.engine.getStackBase() + 12);
}

TEST (ValueOpcodes, OpcodeTableIsTheCompiledFormat)
{
    // The numbers and lengths are what compiled code holds: a few rows pinned, the
    // unused range, and the total over all 158 opcodes.
    const std::tuple<int, const char*, int> rows[] =
    {
        { 0, "Stop", 4 }, { 100, "NOP", 4 }, { 107, "PushDouble", 12 }, { 163, "CompareLE_Array", 8 },
        { 188, "CreateTimeline", 4 }, { 189, "AllocateDynamicArray", 24 }, { 245, "AssociatePluginAddress", 20 },
        { 248, "AssociateWidgetAddress", 24 }, { 250, "CreateScriptletPluginParameter", 32 }, { 256, "PushByteFromMidi", 8 },
    };

    for (auto& [number, name, length] : rows)
    {
        EXPECT_STREQ (KVOpcodes::getName (number), name);
        EXPECT_EQ (KVOpcodes::getLength (number), length) << name;
    }

    int total = 0, count = 0;

    for (int op = -1; op <= 257; ++op)
    {
        if (op >= 1 && op <= 99)
        {
            EXPECT_FALSE (KVOpcodes::isValid (op));
            EXPECT_STREQ (KVOpcodes::getName (op), "");
        }

        if (KVOpcodes::isValid (op))
        {
            ++count;
            total += KVOpcodes::getLength (op);
        }
    }

    EXPECT_EQ (count, 158);
    EXPECT_EQ (total, 952);
    EXPECT_FALSE (KVOpcodes::isValid (-1));
    EXPECT_FALSE (KVOpcodes::isValid (257));

    // The assembler refuses a wrong number of operand words.
    KVScriptAssembler a;
    EXPECT_THROW (a.emit (KVOpcode::PushInt), std::invalid_argument);
    EXPECT_THROW (a.emit (KVOpcode::Stop, { 1 }), std::invalid_argument);
    EXPECT_NO_THROW (a.emit (KVOpcode::CreateTimeline, { 0, 1, 4, 8 }));
}

TEST (ValueOpcodes, SumsReuseOnlyBuffersThatNothingElseHolds)
{
    // g0 = "n" + 1 + ":", g8 = g0 (the two share a text), then g0 is replaced by a new
    // sum: its old text goes with the released temporary but is still g8's, so the sums
    // after it (which take spare buffers) must leave it alone. A long text in a buffer
    // that is reused for short ones leaves nothing of itself behind.
    ScriptHarness h;
    auto& a = h.program;

    for (int offset : { 0, 8, 16, 24 })
        a.emit (KVOpcode::AllocateString, { 2, offset });

    // g[offset] = first + g32 + last
    auto sum = [&a] (int offset, const char* first, const char* last)
    {
        a.emit (KVOpcode::PushGlobalVariableAddress, { offset });
        a.emitPushString (first);
        a.emit (KVOpcode::PushGlobalVariableAddress, { 32 });
        a.emit (KVOpcode::DerefIntSizeValue);
        a.emit (KVOpcode::IntToString);
        a.emit (KVOpcode::StringConcat);
        a.emitPushString (last);
        a.emit (KVOpcode::StringConcat);
        a.emit (KVOpcode::StoreStringValue);
    };

    auto setNumber = [&a] (int number)
    {
        a.emit (KVOpcode::PushGlobalVariableAddress, { 32 });
        a.emit (KVOpcode::PushInt, { number });
        a.emit (KVOpcode::StoreIntValue);
    };

    setNumber (1);
    sum (0, "n", ":");
    a.emit (KVOpcode::PushGlobalVariableAddress, { 8 });        // g8 = g0
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emit (KVOpcode::DerefStringValue);
    a.emit (KVOpcode::StoreStringValue);

    const juce::String longText = juce::String::repeatedString ("0123456789", 30);

    for (int round = 0; round < 3; ++round)
    {
        setNumber (2 + round);
        sum (0, "m", ";");
        sum (16, "x", "!");
        sum (24, longText.toRawUTF8(), "?");
        sum (24, "y", "");
    }

    a.emit (KVOpcode::Stop);
    h.run();

    EXPECT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
    EXPECT_EQ (h.globalString (8), "n1:");
    EXPECT_EQ (h.globalString (0), "m4;");
    EXPECT_EQ (h.globalString (16), "x4!");
    EXPECT_EQ (h.globalString (24), "y4");
    EXPECT_EQ (h.engine.getStringConstant (0), "n");
    EXPECT_EQ (h.engine.getNumTemporaryObjects(), 0);
}

TEST (ValueOpcodes, APieceIsNeverWrittenIntoASumWhoseReferenceWasCopied)
{
    // "a" + 1 is kept by reference in g16 before "b" is added to it: the sum with "b" is
    // a new text, and the object g16 refers to still reads "a1" (copied into g8).
    ScriptHarness h;
    auto& a = h.program;
    a.emit (KVOpcode::AllocateString, { 2, 0 });
    a.emit (KVOpcode::AllocateString, { 2, 8 });
    a.emitPushString ("a");
    a.emit (KVOpcode::PushInt, { 1 });
    a.emit (KVOpcode::IntToString);
    a.emit (KVOpcode::StringConcat);
    a.emit (KVOpcode::PushGlobalVariableAddress, { 16 });
    a.emit (KVOpcode::StoreObjectReversed);

    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });         // g0 = g16 + "b" + 2
    a.emit (KVOpcode::PushGlobalVariableAddress, { 16 });
    a.emit (KVOpcode::RecallObject);
    a.emitPushString ("b");
    a.emit (KVOpcode::StringConcat);
    a.emit (KVOpcode::PushInt, { 2 });
    a.emit (KVOpcode::IntToString);
    a.emit (KVOpcode::StringConcat);
    a.emit (KVOpcode::StoreStringValue);

    a.emit (KVOpcode::PushGlobalVariableAddress, { 8 });         // g8 = g16
    a.emit (KVOpcode::PushGlobalVariableAddress, { 16 });
    a.emit (KVOpcode::RecallObject);
    a.emit (KVOpcode::StoreStringValue);
    a.emit (KVOpcode::Stop);
    h.run();

    EXPECT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
    EXPECT_EQ (h.globalString (0), "a1b2");
    EXPECT_EQ (h.globalString (8), "a1");
}

TEST (ValueOpcodes, LengthCountsCharactersAsTheStringClassDoes)
{
    // Plain ASCII of every length around the eight-byte steps, and texts whose first
    // byte above 127 sits at each place of a step.
    std::vector<juce::String> texts { {}, "a", "abcdefg", "abcdefgh", "abcdefghi", "0123456789abcdef", "0123456789abcdefg" };

    for (int prefix = 0; prefix <= 17; ++prefix)
    {
        const auto ascii = juce::String::repeatedString ("x", prefix);
        texts.push_back (ascii + juce::String::fromUTF8 ("\xc3\xa9"));
        texts.push_back (ascii + juce::String::fromUTF8 ("\xe2\x82\xac" "abc\xf0\x9f\x8e\xb9" "0123456789"));
    }

    for (auto& text : texts)
    {
        ScriptHarness h;
        h.addSystemFunction ("Len", [] (RuntimeEngine& e) { e.pushInt (e.popStringLength()); });
        const int len = h.program.externalFunction ("Len");
        h.program.emitPushString (text);
        h.program.emit (KVOpcode::CallExternalFunction, { len });
        h.program.emit (KVOpcode::Stop);
        h.run();

        EXPECT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
        EXPECT_EQ (h.topInt(), text.length()) << text;
    }
}
