#pragma once

#include "script/compiler/CompileTimeException.h"
#include "script/compiler/SymbolTable.h"
#include "script/vm/VirtualMachine.h"
#include <initializer_list>
#include <vector>

/**
    The program image that the code generator writes: a VirtualMachine (code, callback
    table, string constants) with the emitters the code generator shares, and the table
    that owns every temporary value descriptor made during a compile.

    Code is at most maxCodeSize bytes; an instruction that would pass the limit is not
    written and CodeTooLargeException is thrown instead, which the code generator
    reports as a compile error.

    Used on the compiling thread only.
*/
class Compiler : public VirtualMachine
{
public:
    /** The largest code image a compile may produce, in bytes. */
    static constexpr int maxCodeSize = 1000000;

    /** Thrown when an instruction would pass maxCodeSize. */
    class CodeTooLargeException : public CompileTimeException
    {
    public:
        const char* what() const noexcept override      { return "The compiled code is too large"; }
    };

    Compiler();
    ~Compiler() override;

    /** Empties the image, the callback table and the string constants, and prepares an
        image of maxCodeSize bytes. */
    void resetProgram();

    //==============================================================================
    // Emitting code.

    /** Writes an instruction (opcode word and operand words); returns its address. */
    int emit (KVOpcode opcode, std::initializer_list<std::int32_t> operands = {});

    /** The same with the operands in a vector. */
    int emit (KVOpcode opcode, const std::vector<std::int32_t>& operands);

    /** PushDouble with the value as two words, low word first. */
    int emitPushDouble (double value);

    /** PushStringConstant of a new pool entry holding the text. */
    int emitPushString (const juce::String& text);

    /** The offset of the operand word n (0-based) of the instruction at an address. */
    static int operandOffset (int instructionAddress, int n = 0) noexcept    { return instructionAddress + 4 + 4 * n; }

    //==============================================================================
    // Temporary value descriptors.

    /** Takes ownership of a temporary descriptor; returns it. */
    SymbolInfo* registerTemporary (std::unique_ptr<SymbolInfo> descriptor);

    /** A new registered temporary variable descriptor of the type (anonymous name). */
    SymbolInfo* makeTemporary (SymbolType type, int arraySize = 0);

    /** Deletes every temporary descriptor. */
    void clearTemporaries();

    //==============================================================================
    // Shared emission rules.

    /** Emits the load instruction of the descriptor's type, which replaces the
        variable's address on the stack by its value; returns the descriptor. */
    SymbolInfo* emitLoad (SymbolInfo* descriptor);

    /** True when the type has a load instruction. */
    static bool hasLoadInstruction (int type) noexcept;

    /** Before a call of an internal function: creates the result slot. False when the
        function's return type cannot be returned. */
    bool emitResultSlot (const SymbolInfo& function);

    /** Emits the comparison (operator 10-15) for the type; false when there is none. */
    bool emitComparison (const SymbolInfo& left, int operatorNumber);

    /** The scope operand of a variable's storage instructions: 2 for a global, 1 for any
        other. */
    int getScopeOperand (const SymbolInfo& variable) const noexcept;

    /** Emits the instruction that creates or binds the variable's storage (once). */
    void emitAllocation (SymbolInfo& symbol);

    /** emitAllocation for every symbol of the scope, in declaration order. */
    void emitScopeAllocation (SymbolTable& scope);

    /** The release code of the scope's variables (MIDI messages and user objects). */
    void emitScopeRelease (SymbolTable& scope);

    /** CreateScriptletPluginParameter for a parameter variable. */
    void emitScriptletParameter (SymbolInfo& parameter, int scopeOperand);

    /** The global scope of the compile, which decides the scope operands. */
    const SymbolTable* globalScope = nullptr;

private:
    void checkRoom (int numBytes) const;

    SymbolTable temporaries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Compiler)
};
