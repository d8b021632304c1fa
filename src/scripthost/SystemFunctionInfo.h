#pragma once

#include "script/vm/RuntimeEngine.h"
#include <juce_core/juce_core.h>

/**
    One entry of the system-function catalogue: a built-in function of KVScript.

    The declaration is the line the compiler reads in the owner's prelude ("function
    Size(a : array) autotype returns integer system"); the parameter hint is what the
    script editor's helper panel inserts after the name; the implementation is what
    the run-time engine calls, with the arguments and the result on the engine's
    stack. Entries are copied by value into the owners' declaration tables.

    Immutable once the catalogue is built; any thread may read it.
*/
struct SystemFunctionInfo
{
    juce::String name;
    juce::String declaration;
    juce::String parameterHint;
    juce::String description;
    RuntimeEngine::SystemFunction implementation;
    juce::String category;
};
