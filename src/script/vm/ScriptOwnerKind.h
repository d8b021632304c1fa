#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>

/*
    The kinds of object that own a KVScript program. The compiler, the run time, the
    hosts' preludes, the system-function catalogue, the extensions and the developer
    tool all speak of an owner's kind with this one type; every other form of it (the
    compiler's owner bits, the word in messages, the compiled document's compilation
    unit, the extensions' scope code, the developer tool's option) comes from the one
    table below.

    none is "no owner": a compile without an owner (every owner-restricted declaration
    and callback is refused) or a name the developer tool does not know.

    Pure functions; any thread.
*/
enum class ScriptOwnerKind
{
    none,
    rackspace,          ///< a rackspace (the background and tuner rackspaces too)
    globalRackspace,
    song,
    scriptlet,          ///< a scriptlet block
    gigScript
};

namespace ScriptOwnerKinds
{
    /** One row of the conversion table. */
    struct Row
    {
        ScriptOwnerKind kind;
        std::uint32_t bit;              ///< the compiler's bit; sets of kinds are these bits or'ed
        const char* word;               ///< the word in messages
        const char* compilationUnit;    ///< the compiled document's "CompilationUnit"
        int scopeCode;                  ///< the extensions' scope code
        const char* optionName;         ///< the developer tool's name of the kind
    };

    /** The one conversion table of the owner kinds. */
    constexpr Row table[] =
    {
        { ScriptOwnerKind::none,            0,  "Script",          "",            0, "" },
        { ScriptOwnerKind::rackspace,       1,  "Rackspace",       "Rackspace",   0, "rackspace" },
        { ScriptOwnerKind::globalRackspace, 2,  "GlobalRackspace", "Rackspace",   1, "globalrackspace" },
        { ScriptOwnerKind::song,            4,  "Song",            "Song",        3, "song" },
        { ScriptOwnerKind::scriptlet,       8,  "Scriptlet",       "ScriptBlock", 4, "scriptlet" },
        { ScriptOwnerKind::gigScript,       16, "GigScript",       "GigScript",   2, "gig" }
    };

    constexpr const Row& rowOf (ScriptOwnerKind kind) noexcept
    {
        for (auto& row : table)
            if (row.kind == kind)
                return row;

        return table[0];
    }

    /** The compiler's bit of the kind: rackspace 1, global rackspace 2, song 4,
        scriptlet 8, gig script 16, none 0. */
    constexpr std::uint32_t toBit (ScriptOwnerKind kind) noexcept       { return rowOf (kind).bit; }

    /** The word for the kind in messages: "Rackspace", "GlobalRackspace", "Song",
        "Scriptlet", "GigScript"; "Script" for none. */
    constexpr const char* getKindWord (ScriptOwnerKind kind) noexcept   { return rowOf (kind).word; }

    /** The compiled document's "CompilationUnit": "Rackspace" (the global rackspace
        too), "Song", "ScriptBlock", "GigScript"; empty for none. */
    constexpr const char* getCompilationUnit (ScriptOwnerKind kind) noexcept    { return rowOf (kind).compilationUnit; }

    /** The scope code under which the extensions are asked for script functions:
        rackspace 0, global rackspace 1, gig script 2, song 3, scriptlet 4 (none 0). */
    constexpr int getScopeCode (ScriptOwnerKind kind) noexcept         { return rowOf (kind).scopeCode; }

    /** The kind named (any case) "rackspace", "globalrackspace", "song", "scriptlet"
        or "gig"; none for any other name. */
    ScriptOwnerKind parse (const juce::String& name);

    /** The kinds that own scripts, in the table's order (none left out). */
    constexpr ScriptOwnerKind all[] = { ScriptOwnerKind::rackspace, ScriptOwnerKind::globalRackspace, ScriptOwnerKind::song,
                                        ScriptOwnerKind::scriptlet, ScriptOwnerKind::gigScript };
}
