#pragma once

#include "script/compiler/ArgTypeList.h"
#include <memory>

class NestedSymbolTable;

/**
    One scope of a KVScript compile: the symbols declared in it, by name and in
    declaration order, and the bytes of storage handed out to its variables.

    The table owns its symbols. Names are compared exactly (case-sensitive). Addresses:
    ordinary variables get 0, 4, 8 ... upwards; formal parameters and a function's
    result get negative addresses below the frame (see allocate and
    assignParameterAddresses).

    Used on the compiling thread only.
*/
class SymbolTable
{
public:
    /** A scope inside the given one (none for an outermost or free-standing table). */
    explicit SymbolTable (SymbolTable* parentTable = nullptr);
    virtual ~SymbolTable();

    /** The symbol of that name in this table only, or nullptr. */
    SymbolInfo* lookup (const juce::String& symbolName) const;

    /** Takes ownership of a symbol: enters it under its name and appends it to the
        declaration order. The name must not be in the table yet. */
    SymbolInfo* add (std::unique_ptr<SymbolInfo> symbol);

    /** Gives the symbol its address and returns the bytes it takes. A parameter variable
        (27, 28, 29) also gets a fresh record of the parameter-declaration table. */
    int allocate (SymbolInfo& symbol);

    /** Recomputes the addresses of every symbol as formal parameters: the last declared
        lies directly below the 8 bytes under the frame pointer, the first one lowest. */
    void assignParameterAddresses();

    /** The formal parameters (every symbol that is not the result), for checking a call. */
    std::unique_ptr<ArgTypeList> getArgTypeList() const;

    /** Deletes every symbol and sets the size to 0 and the name to "(Unnamed)". Clearing
        the global scope of a compile also empties the parameter-declaration table. */
    void clear();

    /** The symbols in declaration order. */
    const juce::Array<SymbolInfo*>& getSymbols() const noexcept     { return order; }

    juce::String name { "(Unnamed)" };
    SymbolTable* parent = nullptr;
    NestedSymbolTable* ownerScope = nullptr;
    int allocatedSize = 0;

private:
    juce::HashMap<juce::String, SymbolInfo*> symbolsByName { 101 };
    juce::OwnedArray<SymbolInfo> owned;
    juce::Array<SymbolInfo*> order;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SymbolTable)
};
