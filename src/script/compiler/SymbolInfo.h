#pragma once

#include "script/vm/SymbolType.h"
#include <juce_core/juce_core.h>
#include <memory>

class SymbolTable;

/** What a name stands for. The numbers are fixed: 0 to 5. */
enum SymbolKind : std::uint32_t
{
    SK_Constant = 0,
    SK_Variable = 1,
    SK_Function = 2,
    SK_Method = 3,
    SK_Type = 4,
    SK_Undefined = 5
};

/** The name of a symbol type ("ST_Integer" ...), as messages show it; empty outside 0-69. */
juce::String getSymbolTypeName (int type);

/** The name of a symbol kind ("SK_Constant" ...); empty outside 0-5. */
juce::String getSymbolKindName (int kind);

/** The bytes a variable (or a function result) of the type occupies: 4, 8, 24 or 0. */
int getSymbolTypeSize (int type) noexcept;

/** The array type of an element type: element types 1-31 give the element number plus 33;
    every other number (ST_Void and ST_ScriptBlock included) gives ST_A_Boolean. */
SymbolType getArrayTypeOf (int elementType) noexcept;

/** The element type of an array type (the array number minus 33). */
SymbolType getElementTypeOf (int arrayType) noexcept;

/** True when the type number lies between the two types (both included). */
constexpr bool isTypeBetween (int type, SymbolType first, SymbolType last) noexcept
{
    return type >= (int) first && type <= (int) last;
}

/** True for ST_A_Boolean to ST_A_ScriptBlock. */
constexpr bool isArrayType (int type) noexcept                { return type > (int) ST_ArrayTypeStart && type < (int) ST_ArrayTypeEnd; }

/** True for the seven MIDI message types ST_Note to ST_MidiMessage. */
constexpr bool isMidiMessageType (int type) noexcept          { return type >= (int) ST_Note && type <= (int) ST_MidiMessage; }

/** True for the three scriptlet parameter types (continuous, integer range, discrete). */
constexpr bool isPluginParameterType (int type) noexcept      { return type >= (int) ST_PluginParameterContinuous && type <= (int) ST_PluginParameterDiscreteStrings; }

//==============================================================================
/**
    One symbol of a KVScript compile: a variable, constant, function, callback or type
    name, or a temporary value descriptor that an expression's code leaves on the stack.

    A symbol with an empty name gets an anonymous one, "@" followed by a number that
    counts up within one compile (see resetAnonymousCounter).

    The record is plain data read and written by the code generator; it is used on the
    compiling thread only.
*/
class SymbolInfo
{
public:
    /** The value of a constant, or a variable's address in intValue. */
    struct Value
    {
        std::int32_t intValue = -1;
        double doubleValue = 0.0;
        juce::String stringValue;
    };

    /** A symbol set up by init(). */
    SymbolInfo (const juce::String& name, SymbolKind kind, SymbolType type, int arraySize);

    /** Free-standing constants: a boolean, integer, double or string constant. */
    static std::unique_ptr<SymbolInfo> makeBooleanConstant (const juce::String& name, bool value);
    static std::unique_ptr<SymbolInfo> makeIntegerConstant (const juce::String& name, std::int32_t value);
    static std::unique_ptr<SymbolInfo> makeDoubleConstant (const juce::String& name, double value);
    static std::unique_ptr<SymbolInfo> makeStringConstant (const juce::String& name, const juce::String& value);

    virtual ~SymbolInfo();

    /** Sets the name, kind, type and array size and every other field to its default. */
    void init (const juce::String& newName, SymbolKind newKind, SymbolType newType, int newArraySize);

    /** Stores the name; an empty one becomes "@" and the next anonymous number. */
    void setName (const juce::String& newName);

    /** The storage size of a variable or function result; 0 for other kinds. */
    int getSize() const noexcept;

    /** The name of the symbol's type. */
    juce::String getTypeName() const                    { return getSymbolTypeName ((int) type); }

    /** The address of a variable (its byte offset), kept in the value record. */
    int getAddress() const noexcept                     { return value.intValue; }

    /** Starts the anonymous numbers of a new compile at 0. */
    static void resetAnonymousCounter() noexcept;

    juce::String name;
    SymbolType type = ST_Void;
    SymbolKind kind = SK_Undefined;
    bool isAutotype = false;
    bool isVarParameter = false;
    bool isParameter = false;
    bool isDeprecated = false;
    juce::String deprecationMessage;
    bool isResult = false;
    bool isExternal = false;
    std::uint32_t entryPoint = 0;
    bool initialised = false;
    int parameterTableIndex = -1;
    int arraySize = 0;
    Value value;
    SymbolInfo* typeSymbol = nullptr;
    int auxIndex = -1;
    std::unique_ptr<SymbolTable> localScope;
    SymbolTable* ownerScope = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SymbolInfo)
};
