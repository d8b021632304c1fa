#pragma once

#include "script/vm/ScriptOwnerKind.h"
#include <juce_core/juce_core.h>

class RuntimeEngine;

/*
    The small prelude of the development owners (the developer tool and the tests of
    the compiler and the run time): the scope pragmas, three system functions (Print,
    Size, Length) with their implementations, the built-in object types, and "var this
    : ScriptBlock" for a scriptlet. It needs nothing beyond the script core, so that the
    compiler and the engine can be used together without any script host.

    Pure functions; any thread.
*/
namespace ScriptDevelopmentPrelude
{
    /** The text put before a script of an owner of the kind. */
    juce::String build (ScriptOwnerKind kind);

    /** The declarations of the three system functions, one per line. */
    juce::String getSystemFunctionDeclarations();

    /** Enters the three system functions into an engine's function map. */
    void registerSystemFunctions (RuntimeEngine& engine);
}
