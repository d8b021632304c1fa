#pragma once

#include "script/vm/VirtualMachine.h"
#include <initializer_list>
#include <vector>

/*
    Writes KVScript program images instruction by instruction: opcodes with their
    operand words (checked against the instruction set's lengths), forward and
    backward labels for jump and call targets, string constants, named callbacks and
    the list of system functions that CallExternalFunction refers to by index.

    Tests assemble programs by hand with it, and it is the reference for what the
    code generator emits. A finished program loads into a RuntimeEngine with
    RuntimeEngine::loadProgram (program, program.getExternalFunctionNames()).

    Example:
        KVScriptAssembler a;
        auto loop = a.newLabel();
        a.setCallbackHere ("$sysinit");
        a.emit (KVOpcode::PushInt, { 1 });
        a.emitJump (KVOpcode::JumpFalse, loop);
        ...
        a.place (loop);
        a.emit (KVOpcode::Stop);
        a.finish();

    Not thread-safe.
*/
class KVScriptAssembler : public VirtualMachine
{
public:
    /** A code address that may be placed later. */
    struct Label
    {
        int id = -1;
    };

    KVScriptAssembler() = default;

    /** Writes an instruction. The number of operand words must match the opcode's
        length (CreateTimeline and CreateScriptletPluginParameter take at least their
        fixed words); throws std::invalid_argument otherwise. Returns the
        instruction's address. */
    int emit (KVOpcode opcode, std::initializer_list<std::int32_t> operands = {});

    /** The same with the operand words in a vector. */
    int emit (KVOpcode opcode, const std::vector<std::int32_t>& operands);

    /** Writes Jump, JumpFalse or CallInternalFunction to a label. */
    int emitJump (KVOpcode opcode, Label target);

    /** PushDouble with the value as its two operand words. */
    int emitPushDouble (double value);

    /** PushStringConstant of a new string constant with the text. */
    int emitPushString (const juce::String& text);

    /** Writes one raw word (for deliberately malformed code). */
    int emitRaw (std::int32_t word)                             { return emitWord (word); }

    /** A new, unplaced label. */
    Label newLabel();

    /** Places a label at the current code position. */
    void place (Label label);

    /** The current code position. */
    int here() const noexcept                                   { return getCodePosition(); }

    /** The address of a placed label, -1 before it is placed. */
    int addressOf (Label label) const;

    /** Enters a callback at the current code position. */
    void setCallbackHere (const juce::String& name, int extraData = 0);

    /** Enters a callback at a label, resolved by finish. */
    void setCallbackAt (const juce::String& name, Label label, int extraData = 0);

    /** The index that CallExternalFunction uses for a system function, adding the
        name to the list the first time. */
    int externalFunction (const juce::String& name);

    /** The system functions the code calls, by index. */
    const juce::StringArray& getExternalFunctionNames() const noexcept    { return externalFunctionNames; }

    /** Patches every jump to a label and enters the callbacks at labels; throws
        std::logic_error when a used label was never placed. */
    void finish();

private:
    std::vector<int> labelAddresses;
    std::vector<std::pair<int, int>> fixups;   // (operand offset, label id)

    struct PendingCallback
    {
        juce::String name;
        int labelId;
        int extraData;
    };

    std::vector<PendingCallback> pendingCallbacks;
    juce::StringArray externalFunctionNames;
};
