#pragma once

#include "scripthost/SystemFunctionInfo.h"
#include "script/vm/ScriptOwnerKind.h"
#include <vector>

class RuntimeEngine;

/**
    The preludes of the script hosts: the text the compiler reads before a script,
    declaring the built-in object types the owner's scripts may create, the constant
    LocalKVPort and every system function the owner offers; building it also fills the
    owner's engine with those functions' implementations and the declaration table of
    the owner's class (what the script editor's helper panel lists).

    Each owner class has one declaration table shared by all its objects (rackspaces of
    every kind share one); a build empties and refills it, so it reflects the most
    recent build of any object of that class.

    Threads: builds run on the message thread (compiling, opening an editor); the
    declaration tables may be read from any thread.
*/
class HostPreludes
{
public:
    /** Builds the prelude of the kind (an owner without a kind gets a rackspace's),
        registering the system functions that the installed sources give
        (SystemFunctionSources) in the engine's system-function map (emptied first) and
        in the class's declaration table. */
    static juce::String build (ScriptOwnerKind kind, RuntimeEngine& engine);

    /** The "Builtin" lines and the constant line of the kind, in order. */
    static juce::StringArray getBuiltinTypeLines (ScriptOwnerKind kind);

    /** A copy of the class's declaration table. */
    static std::vector<SystemFunctionInfo> getDeclarations (ScriptOwnerKind kind);

    /** The number of entries of the class's declaration table. */
    static int getNumDeclarations (ScriptOwnerKind kind);

    /** Entry i of the class's declaration table; an empty entry outside the table. */
    static SystemFunctionInfo getDeclaration (ScriptOwnerKind kind, int index);

    /** The pragma line of the script language: Pragma! "text" and a line feed. */
    static juce::String makePragmaLine (const juce::String& text);
};
