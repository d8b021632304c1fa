#pragma once

#include <juce_core/juce_core.h>
#include <vector>

/**
    The descriptions of the scriptlet parameters that the script being compiled declares,
    one record per scalar parameter variable in declaration order. Allocating a parameter
    variable appends a record (SymbolTable::allocate); the parameter declaration fills it,
    the parameter's change callback adds its code address, and the creation instruction
    copies it into the compiled code.

    There is one table for the process, describing the latest compile; clearing the
    global scope empties it. Compiles run one at a time (see KVScriptCompiler), so it
    needs no lock.
*/
class ParameterDeclarationTable
{
public:
    /** Kind values of a record. */
    enum Kind
    {
        noValues = 0,
        integerRange = 2,
        choices = 3
    };

    /** One parameter's description. */
    struct Record
    {
        juce::String alias;
        juce::String tooltip;
        int callbackAddress = -1;
        int kind = noValues;
        int minimum = 0;
        int maximum = 0;
        juce::StringArray choiceTexts;
    };

    /** The process's table. */
    static ParameterDeclarationTable& getInstance();

    /** Appends a fresh record and returns its index. */
    int append();

    /** The record at an index; the index must be valid. */
    Record& operator[] (int index);

    int size() const noexcept                   { return (int) records.size(); }
    void clear()                                { records.clear(); }

private:
    ParameterDeclarationTable() = default;
    std::vector<Record> records;

    JUCE_DECLARE_NON_COPYABLE (ParameterDeclarationTable)
};
