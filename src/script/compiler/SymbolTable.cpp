/*
 * Keeps the symbols of one scope and hands out their byte addresses. One array owns the symbols,
 * while the name index and the declaration order hold plain pointers to them, so these stay valid
 * only until clear.
 */
#include "script/compiler/SymbolTable.h"
#include "script/compiler/NestedSymbolTable.h"
#include "script/compiler/ParameterDeclarationTable.h"

SymbolTable::SymbolTable (SymbolTable* parentTable)
    : parent (parentTable)
{
}

SymbolTable::~SymbolTable()
{
    clear();
}

SymbolInfo* SymbolTable::lookup (const juce::String& symbolName) const
{
    // Looks in this table only; the parent is not searched.
    return symbolsByName[symbolName];
}

SymbolInfo* SymbolTable::add (std::unique_ptr<SymbolInfo> symbol)
{
    jassert (symbol != nullptr && ! symbolsByName.contains (symbol->name));

    auto* s = owned.add (symbol.release());
    s->ownerScope = this;
    symbolsByName.set (s->name, s);
    order.add (s);
    return s;
}

int SymbolTable::allocate (SymbolInfo& symbol)
{
    const int before = allocatedSize;
    const int size = symbol.getSize();

    if (symbol.isParameter)
    {
        // Parameters lie at negative addresses, variables count up from 0 without padding: an
        // integer and then a double get 0 and 4, leaving allocatedSize at 12.
        symbol.value.intValue = symbol.isResult ? -before - size - 8 : -before - 12;
    }
    else
    {
        symbol.value.intValue = before;

        if (isPluginParameterType ((int) symbol.type))
            symbol.parameterTableIndex = ParameterDeclarationTable::getInstance().append();
    }

    allocatedSize = before + size;
    return size;
}

void SymbolTable::assignParameterAddresses()
{
    int total = 0;

    // Walks backwards, so the last parameter ends nearest to 0: for (Integer, Double) the double
    // gets -16 and the integer -20.
    for (int i = order.size(); --i >= 0;)
    {
        auto* s = order.getUnchecked (i);
        const int size = s->getSize();
        s->value.intValue = -total - size - 8;
        total += size;
    }
}

std::unique_ptr<ArgTypeList> SymbolTable::getArgTypeList() const
{
    auto list = std::make_unique<ArgTypeList>();

    for (auto* s : order)
        if (! s->isResult)
            list->parameters.add (s);

    return list;
}

void SymbolTable::clear()
{
    // The pointer lists go first, since owned.clear deletes what they point to.
    order.clear();
    symbolsByName.clear();
    owned.clear();
    allocatedSize = 0;
    name = "(Unnamed)";

    if (ownerScope != nullptr && ownerScope->globalScope == this)
        ParameterDeclarationTable::getInstance().clear();
}
