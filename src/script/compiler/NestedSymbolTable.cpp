/*
 * Keeps open scopes as a stack in which each new scope takes the current top as its parent.
 * Lookups follow those parent pointers, not the vector, so a scope must not outlive its parent
 * while it is still searched.
 */
#include "script/compiler/NestedSymbolTable.h"

NestedSymbolTable::~NestedSymbolTable()
{
    clear();
}

SymbolTable& NestedSymbolTable::pushScope()
{
    auto table = std::make_unique<SymbolTable> (getCurrentScope());
    table->ownerScope = this;
    // Popping does not lower the counter, so push, pop, push gives Table_1 and then Table_2.
    table->name = "Table_" + juce::String (++scopeCounter);
    scopes.push_back (std::move (table));
    return *scopes.back();
}

std::unique_ptr<SymbolTable> NestedSymbolTable::popScope()
{
    jassert (! scopes.empty());

    if (scopes.empty())
        return {};

    auto top = std::move (scopes.back());
    scopes.pop_back();
    return top;
}

void NestedSymbolTable::clear()
{
    while (! scopes.empty())
        scopes.pop_back();

    scopeCounter = 0;
}

SymbolTable* NestedSymbolTable::getCurrentScope() const noexcept
{
    return scopes.empty() ? nullptr : scopes.back().get();
}

SymbolInfo* NestedSymbolTable::addSymbol (const juce::String& name, SymbolKind kind, SymbolType type, int arraySize)
{
    auto* top = getCurrentScope();
    jassert (top != nullptr);

    // Only the top scope is checked, so an inner scope may reuse an outer name and hide it until
    // popped.
    if (top == nullptr || top->lookup (name) != nullptr)
        return nullptr;

    return top->add (std::make_unique<SymbolInfo> (name, kind, type, arraySize));
}

SymbolInfo* NestedSymbolTable::lookup (const juce::String& name) const
{
    for (auto* scope = getCurrentScope(); scope != nullptr; scope = scope->parent)
        if (auto* s = scope->lookup (name))
            return s;

    return nullptr;
}
