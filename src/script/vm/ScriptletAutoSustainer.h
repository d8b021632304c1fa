#pragma once

#include "script/vm/AutoSustainer.h"

class KVScriptletBlock;

/*
    The auto-sustainer of scriptlet scripts: it plays into the output of the scriptlet
    block that owns the script and releases what it still sustains when it goes (a new
    script replaces the program). A block that is itself going is sent nothing. See
    AutoSustainer.
*/
class ScriptletAutoSustainer : public AutoSustainer
{
public:
    explicit ScriptletAutoSustainer (KVScriptletBlock* block) : scriptlet (block) {}
    ~ScriptletAutoSustainer() override;

    void releaseSustained() override;
    void play (const juce::MidiMessage& message) override;
    juce::String describe() const override      { return "ScriptletAutoSustainer"; }

    KVScriptletBlock* const scriptlet;

    KV_DECLARE_POOLED_ALLOCATION (ScriptletAutoSustainer)

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptletAutoSustainer)
};
