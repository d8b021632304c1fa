#pragma once

#include <cstdint>

/*
    The process-wide register of every object that a script may hold a reference to:
    run-time objects (strings, arrays, sysex and OSC messages, factory objects),
    function generators, widgets and scriptlet blocks.

    Script variables and the VM stack hold references as raw 8-byte values that the
    script's code can copy anywhere, and a damaged program can make up any value.
    Before the run time uses a reference it checks it here, so that a stale or
    invented reference becomes a run-time error instead of a crash: an object is in
    the register from its construction to its destruction.

    Every function may be called from any thread; lookups and changes take a short
    lock on one of several shards, and no memory is allocated once the tables have
    grown to the number of live objects.
*/
class KVSRTObjectRegistry
{
public:
    /** What a registered address is. */
    enum class Kind : std::uint8_t
    {
        none = 0,
        runtimeObject,      ///< a KVSRTBaseObject
        functionGenerator,  ///< a FunctionGenerator
        widget,             ///< a VantorWidget
        scriptlet           ///< a ScriptletProcessor
    };

    /** Registers a live object. */
    static void add (const void* object, Kind kind) noexcept;

    /** Removes an object; nothing happens for an address that is not registered. */
    static void remove (const void* object) noexcept;

    /** The kind under which the address is registered, or Kind::none. */
    static Kind find (const void* object) noexcept;

    /** True when the address is registered under that kind. */
    static bool contains (const void* object, Kind kind) noexcept   { return object != nullptr && find (object) == kind; }

    /** The number of registered objects (for tests and statistics). */
    static int size() noexcept;
};
