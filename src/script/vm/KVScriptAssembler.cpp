/*
 * Appends opcodes and operand words to the program image and turns labels into addresses. A jump
 * to a label that is already placed gets its address at once, while a jump to a later label is
 * written with -1 and remembered in fixups. Callbacks at labels wait in pendingCallbacks. Both are
 * resolved by finish, which therefore has to run after the last label is placed.
 */
#include "script/vm/KVScriptAssembler.h"

#include <stdexcept>

int KVScriptAssembler::emit (KVOpcode opcode, std::initializer_list<std::int32_t> operands)
{
    // The explicit vector selects the other overload; passing the list itself would call this one
    // again.
    return emit (opcode, std::vector<std::int32_t> (operands));
}

int KVScriptAssembler::emit (KVOpcode opcode, const std::vector<std::int32_t>& operands)
{
    // The length is in bytes and includes the opcode word, so a length of 12 gives 12 / 4 - 1 = 2
    // operand words.
    const int fixedWords = KVOpcodes::getLength ((int) opcode) / 4 - 1;
    const bool variableLength = opcode == KVOpcode::CreateTimeline || opcode == KVOpcode::CreateScriptletPluginParameter;
    const int given = (int) operands.size();

    if (variableLength ? given < fixedWords : given != fixedWords)
        throw std::invalid_argument (std::string ("wrong number of operand words for ") + KVOpcodes::getName ((int) opcode));

    const int at = emitWord ((std::int32_t) opcode);

    for (auto word : operands)
        emitWord (word);

    return at;
}

int KVScriptAssembler::emitJump (KVOpcode opcode, Label target)
{
    if (opcode != KVOpcode::Jump && opcode != KVOpcode::JumpFalse && opcode != KVOpcode::CallInternalFunction)
        throw std::invalid_argument ("only jumps and calls take a label");

    const int at = emit (opcode, { addressOf (target) });

    // The operand follows the 4-byte opcode word, so a jump at address 20 is patched at 24. An
    // unknown label id also reads as -1 here and makes finish throw.
    if (addressOf (target) < 0)
        fixups.emplace_back (at + 4, target.id);

    return at;
}

int KVScriptAssembler::emitPushDouble (double value)
{
    const int at = emitWord ((std::int32_t) KVOpcode::PushDouble);
    emitDouble (value);
    return at;
}

int KVScriptAssembler::emitPushString (const juce::String& text)
{
    return emit (KVOpcode::PushStringConstant, { addStringConstant (text) });
}

KVScriptAssembler::Label KVScriptAssembler::newLabel()
{
    labelAddresses.push_back (-1);
    return { (int) labelAddresses.size() - 1 };
}

void KVScriptAssembler::place (Label label)
{
    if (label.id < 0 || label.id >= (int) labelAddresses.size())
        throw std::invalid_argument ("unknown label");

    // Placing a label again overwrites its address, but jumps already written with the earlier
    // address keep it.
    labelAddresses[(size_t) label.id] = here();
}

int KVScriptAssembler::addressOf (Label label) const
{
    if (label.id < 0 || label.id >= (int) labelAddresses.size())
        return -1;

    return labelAddresses[(size_t) label.id];
}

void KVScriptAssembler::setCallbackHere (const juce::String& name, int extraData)
{
    setCallback (name, here(), extraData);
}

void KVScriptAssembler::setCallbackAt (const juce::String& name, Label label, int extraData)
{
    pendingCallbacks.push_back ({ name, label.id, extraData });
}

int KVScriptAssembler::externalFunction (const juce::String& name)
{
    const int existing = externalFunctionNames.indexOf (name);

    if (existing >= 0)
        return existing;

    // Names are only appended, so indexes already written into the code stay valid.
    externalFunctionNames.add (name);
    return externalFunctionNames.size() - 1;
}

void KVScriptAssembler::finish()
{
    for (auto& [offset, labelId] : fixups)
    {
        const int address = addressOf ({ labelId });

        if (address < 0)
            throw std::logic_error ("a label is used but never placed");

        patchWord (offset, address);
    }

    // After a throw above, the list is still whole, so finish can patch it again once the label is
    // placed.
    fixups.clear();

    for (auto& callback : pendingCallbacks)
    {
        const int address = addressOf ({ callback.labelId });

        if (address < 0)
            throw std::logic_error ("a callback label is never placed");

        setCallback (callback.name, address, callback.extraData);
    }

    pendingCallbacks.clear();
}
