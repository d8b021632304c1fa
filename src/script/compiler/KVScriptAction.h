#pragma once

#include "script/compiler/KVAction.h"

/** A timeline action that runs script code from a code address. */
class KVScriptAction : public KVAction
{
public:
    /** The action's text followed by "   KVScript Address: " + the address + a line end. */
    juce::String describe() const override;

    int codeAddress = 0;
};
