// Scopes, symbols, addresses and the type vocabulary of the compiler.
#include "script/compiler/NestedSymbolTable.h"
#include "script/compiler/ParameterDeclarationTable.h"

#include <gtest/gtest.h>

namespace
{
// Declares a variable in the innermost open scope and returns the table's own symbol, not a copy,
// so a test can compare its address with what lookup finds and set its fields. The name must be
// new in that scope, because addSymbol returns null for a second one.
SymbolInfo& declare (NestedSymbolTable& scopes, const char* name, SymbolType type, int arraySize = 0)
{
    auto* s = scopes.addSymbol (name, SK_Variable, type, arraySize);
    EXPECT_NE (s, nullptr) << name;
    return *s;
}
}

TEST (SymbolTable, InnerScopeHidesOuterNameOnlyWhileOpen)
{
    NestedSymbolTable scopes;
    scopes.pushScope();
    auto& outer = declare (scopes, "x", ST_Integer);
    scopes.pushScope();
    auto& inner = declare (scopes, "x", ST_String);

    EXPECT_EQ (scopes.lookup ("x"), &inner);
    // The popped scope is handed to the caller, and its symbols can still be looked up in it after
    // it has left the stack.
    auto popped = scopes.popScope();
    EXPECT_EQ (scopes.lookup ("x"), &outer);
    EXPECT_EQ (popped->lookup ("x"), &inner);
    EXPECT_EQ (scopes.lookup ("X"), nullptr) << "names are case-sensitive";
}

// The second declaration differs in kind and type as well, so the name alone decides. The refusal
// is a null result, and the first symbol keeps its place and type.
TEST (SymbolTable, SecondDeclarationInOneScopeIsRefusedAndChangesNothing)
{
    NestedSymbolTable scopes;
    scopes.pushScope();
    auto& first = declare (scopes, "x", ST_Integer);
    EXPECT_EQ (scopes.addSymbol ("x", SK_Constant, ST_Double, 0), nullptr);
    EXPECT_EQ (scopes.lookup ("x"), &first);
    EXPECT_EQ (first.type, ST_Integer);
}

TEST (SymbolTable, ScopesAreNumberedFromOneAfterEachClear)
{
    NestedSymbolTable scopes;
    EXPECT_EQ (scopes.pushScope().name, "Table_1");
    EXPECT_EQ (scopes.pushScope().name, "Table_2");
    // Clearing closes all scopes and also restarts the numbering.
    scopes.clear();
    EXPECT_EQ (scopes.getDepth(), 0);
    EXPECT_EQ (scopes.pushScope().name, "Table_1");
}

TEST (SymbolTable, AnonymousNamesCountFromZeroPerCompile)
{
    // The counter is shared by the makers of all constant types and outlives a test, so it is
    // reset before the first name is checked.
    SymbolInfo::resetAnonymousCounter();
    auto a = SymbolInfo::makeIntegerConstant ({}, 1);
    auto b = SymbolInfo::makeStringConstant ({}, "s");
    EXPECT_EQ (a->name, "@0");
    EXPECT_EQ (b->name, "@1");
    SymbolInfo::resetAnonymousCounter();
    EXPECT_EQ (SymbolInfo::makeDoubleConstant ({}, 1.0)->name, "@0");
}

// Each address is the sum of the sizes before it, without padding: the Integer takes 4, so the
// Double lies at 4 and the Note at 4 + 8 = 12. The last array takes 8 from 48, which makes the
// total 56.
TEST (SymbolTable, VariablesAreAddressedUpwardsByTheirSize)
{
    NestedSymbolTable scopes;
    auto& scope = scopes.pushScope();
    const std::pair<SymbolType, int> cases[] = {
        { ST_Integer, 0 }, { ST_Double, 4 }, { ST_Note, 12 }, { ST_String, 36 }, { ST_Boolean, 44 }, { ST_A_Integer, 48 }
    };

    int n = 0;
    for (auto [type, address] : cases)
    {
        // The running number keeps the names apart, since a repeated name would be refused.
        auto& s = declare (scopes, ("v" + juce::String (n++)).toRawUTF8(), type);
        scope.allocate (s);
        EXPECT_EQ (s.getAddress(), address) << getSymbolTypeName (type);
    }
    EXPECT_EQ (scope.allocatedSize, 56);
}

// Addresses run downwards from the last parameter. c takes 8 and starts at -16, which leaves 8
// free below the frame; b follows at -24 and a at -28.
TEST (SymbolTable, FormalParametersAndResultLieBelowTheFrame)
{
    NestedSymbolTable scopes;
    auto& scope = scopes.pushScope();

    for (auto [name, type] : { std::pair<const char*, SymbolType> { "a", ST_Integer }, { "b", ST_Double }, { "c", ST_String } })
    {
        auto& p = declare (scopes, name, type);
        p.isParameter = true;
        scope.allocate (p);
    }
    // Parameters get their addresses only when all are known, as the last one lies nearest the
    // frame. The result is allocated afterwards and goes below them, at -28 - 4 = -32.
    scope.assignParameterAddresses();

    auto& result = declare (scopes, "result", ST_Integer);
    result.isParameter = result.isResult = true;
    scope.allocate (result);

    EXPECT_EQ (scope.lookup ("c")->getAddress(), -16);
    EXPECT_EQ (scope.lookup ("b")->getAddress(), -24);
    EXPECT_EQ (scope.lookup ("a")->getAddress(), -28);
    EXPECT_EQ (result.getAddress(), -32);

    // The argument list keeps the order of declaration and leaves out the result, although that is
    // flagged as a parameter too.
    auto args = scope.getArgTypeList();
    ASSERT_EQ (args->parameters.size(), 3);
    EXPECT_EQ (args->parameters[0]->name, "a");
    EXPECT_EQ (args->parameters[2]->name, "c");
}

TEST (SymbolTable, ParameterVariablesGetRecordsThatClearingTheGlobalScopeEmpties)
{
    auto& records = ParameterDeclarationTable::getInstance();
    NestedSymbolTable scopes;
    // The table must know its global scope before anything is allocated or cleared here, since the
    // records are tied to that scope.
    scopes.globalScope = &scopes.pushScope();

    auto& p = declare (scopes, "p", ST_PluginParameterIntegerRange);
    scopes.globalScope->allocate (p);
    auto& q = declare (scopes, "q", ST_A_PluginParameterContinuous, -2);
    scopes.globalScope->allocate (q);

    // The record table is a single shared instance that may already hold entries, so the index is
    // checked against its end and not against 0.
    EXPECT_EQ (p.parameterTableIndex, records.size() - 1);
    EXPECT_EQ (q.parameterTableIndex, -1) << "array parameters have no record";
    EXPECT_EQ (p.getSize(), 4);

    auto& local = scopes.pushScope();
    local.clear();
    EXPECT_GT (records.size(), 0) << "clearing another scope keeps the records";

    scopes.clear();
    EXPECT_EQ (records.size(), 0);
}

TEST (SymbolTable, TypeVocabulary)
{
    EXPECT_EQ (getArrayTypeOf (ST_ScriptBlock), ST_A_Boolean);
    EXPECT_EQ (getArrayTypeOf (ST_Widget), ST_A_Widget);
    EXPECT_EQ (getArrayTypeOf (ST_Dynamic), ST_A_Dynamic);
    // Void, like ScriptBlock above, has no array type of its own and falls back to the Boolean
    // array.
    EXPECT_EQ (getArrayTypeOf (ST_Void), ST_A_Boolean);
    EXPECT_EQ (getSymbolTypeName (ST_PluginParameterContinuous), "ST_PluginParameterContinuous");
    EXPECT_EQ (getSymbolTypeName (69), "ST_Undefined");
    // A number past the last type gives an empty name, not an error.
    EXPECT_EQ (getSymbolTypeName (70), "");

    SymbolInfo constant ("k", SK_Constant, ST_Note, 0), note ("n", SK_Variable, ST_Note, 0),
               generic ("g", SK_Variable, ST_GenericPluginParameter, 0), type ("T", SK_Type, ST_Dynamic, 0);
    // Only a variable takes room: a Note needs 24 as a variable and 0 as a constant. A generic
    // plugin parameter takes none even as a variable.
    EXPECT_EQ (constant.getSize(), 0);
    EXPECT_EQ (note.getSize(), 24);
    EXPECT_EQ (generic.getSize(), 0);
    EXPECT_EQ (type.getSize(), 0);
}
