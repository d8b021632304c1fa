/*
 * Hands out records by index, because a reference from operator[] may dangle after the next
 * append, when the vector can reallocate its storage.
 */
#include "script/compiler/ParameterDeclarationTable.h"

ParameterDeclarationTable& ParameterDeclarationTable::getInstance()
{
    static ParameterDeclarationTable table;
    return table;
}

int ParameterDeclarationTable::append()
{
    records.emplace_back();
    return (int) records.size() - 1;
}

ParameterDeclarationTable::Record& ParameterDeclarationTable::operator[] (int index)
{
    jassert (juce::isPositiveAndBelow (index, size()));
    return records[(size_t) index];
}
