#pragma once

#include "script/compiler/SymbolTable.h"
#include <memory>
#include <vector>

/**
    The stack of open scopes of one KVScript compile. The prelude's pragmas open the
    system scope and, inside it, the global scope; functions and callbacks open scopes
    for their parameters and bodies on top.

    Names resolve from the top scope outward through each scope's parent. The stack owns
    the scopes on it; a scope popped without deleting it is handed to the caller (a
    function or callback symbol keeps it as its local scope).

    Used on the compiling thread only.
*/
class NestedSymbolTable
{
public:
    NestedSymbolTable() = default;
    virtual ~NestedSymbolTable();

    /** Opens a scope inside the current top, named "Table_" and the number of scopes
        opened since the last clear. */
    SymbolTable& pushScope();

    /** Removes the top scope and returns it; the caller deletes it or keeps it. */
    std::unique_ptr<SymbolTable> popScope();

    /** Deletes every scope, top first, and restarts the scope numbers. The system and
        global scope pointers keep their values until the next pragmas replace them. */
    void clear();

    /** The top scope, or nullptr when none is open. */
    SymbolTable* getCurrentScope() const noexcept;

    /** The number of open scopes. */
    int getDepth() const noexcept                       { return (int) scopes.size(); }

    /** Adds a symbol to the top scope; nullptr (and nothing changed) when the top scope
        already holds the name. Assigns no address. A scope must be open. */
    SymbolInfo* addSymbol (const juce::String& name, SymbolKind kind, SymbolType type, int arraySize);

    /** Resolves a name from the top scope outward; nullptr when no open scope has it. */
    SymbolInfo* lookup (const juce::String& name) const;

    SymbolTable* systemScope = nullptr;
    SymbolTable* globalScope = nullptr;
    int scopeCounter = 0;

private:
    std::vector<std::unique_ptr<SymbolTable>> scopes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NestedSymbolTable)
};
