/*
 * Holds the number-based facts about symbol types (name, storage size, array counterpart) and the
 * set-up of symbol records. All of it leans on the numeric order of SymbolType: the name table is
 * indexed by it, range tests pick out groups, and an array type lies 33 above its element type. A
 * change to that enum therefore has to be carried through the table, the literal 70s and the
 * offset. Constructors and factories go through init, which gives each field a known start.
 */
#include "script/compiler/SymbolInfo.h"
#include "script/compiler/SymbolTable.h"

#include <atomic>

namespace
{
    // Entry n must name the type numbered n; ST_Integer, for instance, is 3 and ST_A_Integer is
    // 36.
    const char* const symbolTypeNames[] = {
        "ST_Void", "ST_Boolean", "ST_String", "ST_Integer", "ST_Double", "ST_Note", "ST_PitchBend",
        "ST_ControlChange", "ST_AfterTouch", "ST_PolyTouch", "ST_ProgramChange", "ST_MidiMessage",
        "ST_SysexMessage", "ST_OSCAddress", "ST_MidiInBlock", "ST_MidiOutBlock", "ST_PluginBlock",
        "ST_Block", "ST_AudioMixerBlock", "ST_StreamingFilePlayerBlock", "ST_MidiInDevice", "ST_Widget",
        "ST_RampGenerator", "ST_SquareWaveGenerator", "ST_ADSR", "ST_LFO", "ST_Generator",
        "ST_PluginParameterContinuous", "ST_PluginParameterIntegerRange", "ST_PluginParameterDiscreteStrings",
        "ST_GenericPluginParameter", "ST_Dynamic", "ST_ScriptBlock", "ST_ArrayTypeStart",
        "ST_A_Boolean", "ST_A_String", "ST_A_Integer", "ST_A_Double", "ST_A_Note", "ST_A_PitchBend",
        "ST_A_ControlChange", "ST_A_AfterTouch", "ST_A_PolyTouch", "ST_A_ProgramChange", "ST_A_MidiMessage",
        "ST_A_SysexMessage", "ST_A_OSCAddress", "ST_A_MidiInBlock", "ST_A_MidiOutBlock", "ST_A_PluginBlock",
        "ST_A_Block", "ST_A_AudioMixerBlock", "ST_A_StreamingFilePlayerBlock", "ST_A_MidiInDevice",
        "ST_A_Widget", "ST_A_RampGenerator", "ST_A_SquareWaveGenerator", "ST_A_ADSR", "ST_A_LFO",
        "ST_A_Generator", "ST_A_PluginParameterContinuous", "ST_A_PluginParameterIntegerRange",
        "ST_A_PluginParameterDiscreteStrings", "ST_A_GenericPluginParameter", "ST_A_Dynamic",
        "ST_A_ScriptBlock", "ST_ArrayTypeEnd", "ST_AnyArray", "ST_EmptyArray", "ST_Undefined"
    };

    // Catches a missing or extra entry, but not two entries in the wrong order.
    static_assert (sizeof (symbolTypeNames) / sizeof (symbolTypeNames[0]) == 70, "70 symbol types");

    const char* const symbolKindNames[] = {
        "SK_Constant", "SK_Variable", "SK_Function", "SK_Method", "SK_Type", "SK_Undefined"
    };

    // Names made for unnamed symbols count up within a compile; compiles run one at a time.
    std::atomic<int> anonymousCounter { 0 };
}

juce::String getSymbolTypeName (int type)
{
    // The range test also turns away negative numbers, so a bad type yields an empty text and no
    // read outside the table.
    return juce::isPositiveAndBelow (type, 70) ? juce::String (symbolTypeNames[type]) : juce::String();
}

juce::String getSymbolKindName (int kind)
{
    return juce::isPositiveAndBelow (kind, 6) ? juce::String (symbolKindNames[kind]) : juce::String();
}

// The result feeds SymbolTable's address arithmetic, so changing a size moves the addresses of the
// symbols allocated after it.
int getSymbolTypeSize (int type) noexcept
{
    if (type == (int) ST_Boolean || type == (int) ST_Integer || isPluginParameterType (type))
        return 4;

    if (isMidiMessageType (type))
        return 24;

    switch (type)
    {
        case ST_Void:
        // Lies just past the three parameter types that take 4 bytes, so the range test above does
        // not catch it.
        case ST_GenericPluginParameter:
        case ST_ArrayTypeStart:
        case ST_ArrayTypeEnd:
        case ST_EmptyArray:
            return 0;

        default:
            // Strings, doubles, object types and arrays all take 8 bytes, as does ST_Undefined;
            // numbers outside the table take 0.
            return juce::isPositiveAndBelow (type, 70) ? 8 : 0;
    }
}

SymbolType getArrayTypeOf (int elementType) noexcept
{
    // ST_Integer (3) gives 36, ST_A_Integer. The fallback cannot be told from a true boolean
    // array, so a caller that cares must check the element type first.
    if (elementType >= (int) ST_Boolean && elementType <= (int) ST_Dynamic)
        return (SymbolType) (elementType + 33);

    return ST_A_Boolean;
}

SymbolType getElementTypeOf (int arrayType) noexcept
{
    // Not a full mirror of getArrayTypeOf: ST_A_ScriptBlock does lead back to ST_ScriptBlock.
    // ST_AnyArray and ST_EmptyArray lie outside the range and give ST_Undefined.
    return isArrayType (arrayType) ? (SymbolType) (arrayType - 33) : ST_Undefined;
}

//==============================================================================
SymbolInfo::SymbolInfo (const juce::String& newName, SymbolKind newKind, SymbolType newType, int newArraySize)
{
    init (newName, newKind, newType, newArraySize);
}

// Defined here because destroying localScope needs the complete SymbolTable, which the header only
// declares.
SymbolInfo::~SymbolInfo() = default;

std::unique_ptr<SymbolInfo> SymbolInfo::makeBooleanConstant (const juce::String& n, bool v)
{
    auto s = std::make_unique<SymbolInfo> (n, SK_Constant, ST_Boolean, 0);
    // Booleans share intValue with integers, as 1 or 0. The value is written after construction
    // because init resets it.
    s->value.intValue = v ? 1 : 0;
    return s;
}

std::unique_ptr<SymbolInfo> SymbolInfo::makeIntegerConstant (const juce::String& n, std::int32_t v)
{
    auto s = std::make_unique<SymbolInfo> (n, SK_Constant, ST_Integer, 0);
    s->value.intValue = v;
    return s;
}

std::unique_ptr<SymbolInfo> SymbolInfo::makeDoubleConstant (const juce::String& n, double v)
{
    auto s = std::make_unique<SymbolInfo> (n, SK_Constant, ST_Double, 0);
    s->value.doubleValue = v;
    return s;
}

std::unique_ptr<SymbolInfo> SymbolInfo::makeStringConstant (const juce::String& n, const juce::String& v)
{
    auto s = std::make_unique<SymbolInfo> (n, SK_Constant, ST_String, 0);
    s->value.stringValue = v;
    return s;
}

void SymbolInfo::init (const juce::String& newName, SymbolKind newKind, SymbolType newType, int newArraySize)
{
    setName (newName);
    type = newType;
    kind = newKind;
    arraySize = newArraySize;
    isAutotype = isVarParameter = isParameter = isDeprecated = isResult = isExternal = initialised = false;
    deprecationMessage = {};
    entryPoint = 0;
    parameterTableIndex = -1;
    // Back to the defaults, where intValue is -1, so an address not yet assigned reads as -1.
    value = {};
    typeSymbol = nullptr;
    auxIndex = -1;
    localScope.reset();
    // This also cuts the link that SymbolTable::add makes, so init belongs before the symbol
    // enters a table.
    ownerScope = nullptr;
}

// A table's name index is not updated from here; renaming a symbol after SymbolTable::add would
// leave it filed under the old name.
void SymbolInfo::setName (const juce::String& newName)
{
    if (newName.isEmpty())
        name = "@" + juce::String (anonymousCounter++);
    else
        name = newName;
}

// The arraySize plays no part: an ST_A_Integer variable of 100 elements still takes 8 bytes, and a
// constant takes 0.
int SymbolInfo::getSize() const noexcept
{
    if (kind == SK_Variable || kind == SK_Function)
        return getSymbolTypeSize ((int) type);

    return 0;
}

void SymbolInfo::resetAnonymousCounter() noexcept
{
    // Meant for the start of a compile; midway it would hand out "@0" twice, and SymbolTable::add
    // expects unique names.
    anonymousCounter = 0;
}
