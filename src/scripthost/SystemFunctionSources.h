#pragma once

#include "scripthost/SystemFunctionInfo.h"
#include "script/vm/ScriptOwnerKind.h"
#include <functional>
#include <vector>

/*
    Where the preludes of the script owners get their system functions from. The
    layers above the script hosts install their sources: the catalogue of built-in
    functions (the system functions layer) and the functions of the native extensions.
    Every prelude build asks the sources, built-in functions first, for what an owner
    of its kind offers.

    Without an installed source an owner's prelude declares no system function.

    Threads: installing on the message thread (start-up, shut-down, tests); collect on
    the thread that builds a prelude (the message thread). One lock; a source is called
    outside it.
*/
class SystemFunctionSources
{
public:
    /** Adds, in order, the system functions that an owner of the kind offers. */
    using Source = std::function<void (ScriptOwnerKind kind, std::vector<SystemFunctionInfo>& functions)>;

    /** The sources, in the order they are asked. */
    enum class Slot { builtIn, extensions, numSlots };

    /** Installs the source of a slot, replacing the one installed there. */
    static void install (Slot slot, Source source);

    /** Empties a slot. */
    static void uninstall (Slot slot);

    /** What every installed source gives for the kind, slot by slot. */
    static std::vector<SystemFunctionInfo> collect (ScriptOwnerKind kind);
};
