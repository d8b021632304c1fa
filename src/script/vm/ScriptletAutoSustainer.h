#pragma once

#include "script/vm/AutoSustainer.h"

class KVScriptletBlock;

/*
    The auto-sustainer of scriptlet scripts, bound to the scriptlet block that owns the
    script. Minimal form; see AutoSustainer.
*/
class ScriptletAutoSustainer : public AutoSustainer
{
public:
    explicit ScriptletAutoSustainer (KVScriptletBlock* block) : scriptlet (block) {}

    KVScriptletBlock* const scriptlet;

    KV_DECLARE_POOLED_ALLOCATION (ScriptletAutoSustainer)

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptletAutoSustainer)
};
