#pragma once

#include "script/vm/Allocator.h"
#include "script/vm/KVSRTObjectRegistry.h"
#include <juce_core/juce_core.h>
#include <cstddef>
#include <type_traits>

/*
    The base of every object that a running script creates outside the VM stack:
    strings, dynamic arrays, sysex and OSC messages and the objects that scripts
    declare with a built-in type name. The VM stack and variables hold them as 8-byte
    references; they are deleted through the virtual destructor, and each concrete
    class takes its storage from a pool of its own (KV_DECLARE_POOLED_ALLOCATION).

    Every object is in KVSRTObjectRegistry from construction to destruction, so that
    the run time can check a reference before it uses it.

    An object is used by the thread that runs its script; construction and deletion
    may happen on any thread.
*/

/** The exact classes the interpreter tells apart by a tag instead of a dynamic_cast:
    an object carries the tag of the class that set it, or `other`. */
enum class KVSRTTypeTag : std::uint8_t
{
    other = 0,
    string,
    integerArray,
    doubleArray,
    booleanArray,
    stringArray,
    midiMessageArray
};

class KVSRTBaseObject
{
public:
    KVSRTBaseObject() noexcept                      { KVSRTObjectRegistry::add (this, KVSRTObjectRegistry::Kind::runtimeObject); }
    KVSRTBaseObject (const KVSRTBaseObject& other) noexcept : KVSRTBaseObject()   { typeTag = other.typeTag; }
    KVSRTBaseObject& operator= (const KVSRTBaseObject&) noexcept   { return *this; }
    virtual ~KVSRTBaseObject()                      { KVSRTObjectRegistry::remove (this); }

    /** The text of the object for the script's conversion of an object to a string. */
    virtual juce::String describe() const           { return "KVSRTBaseObject"; }

    /** 0 when the two objects are equal in value, anything else otherwise. The base
        calls any two different objects unequal. */
    virtual int compare (const KVSRTBaseObject& other) const   { juce::ignoreUnused (other); return -1; }

    /** The live run-time object at the address, or nullptr when the address is not
        one (a null, stale or invented reference). Any thread. */
    static KVSRTBaseObject* fromReference (const void* reference) noexcept
    {
        return KVSRTObjectRegistry::contains (reference, KVSRTObjectRegistry::Kind::runtimeObject)
                   ? static_cast<KVSRTBaseObject*> (const_cast<void*> (reference))
                   : nullptr;
    }

    /** The tag of the object's class (see KVSRTTypeTag). */
    KVSRTTypeTag getTypeTag() const noexcept        { return typeTag; }

protected:
    /** Set by the constructors of the tagged classes. */
    KVSRTTypeTag typeTag = KVSRTTypeTag::other;

private:
    friend class RuntimeEngine;
    friend class KVFusedSteps;

    // The engine's book-keeping of a temporary: its place in the engine's list of the
    // run's objects, what it was charged against the run's limit, and whether its
    // reference was copied (read from a variable or an argument), after which it lives
    // until the run ends.
    int temporarySlot = -1;
    bool referenceCopied = false;
    std::size_t chargedBytes = 0;
};

/** The tag of class T when T sets one (a static member runtimeTypeTag), else `other`. */
template <typename T, typename = void>
struct KVSRTTypeTagOf                                                   { static constexpr KVSRTTypeTag value = KVSRTTypeTag::other; };

template <typename T>
struct KVSRTTypeTagOf<T, std::void_t<decltype (T::runtimeTypeTag)>>     { static constexpr KVSRTTypeTag value = T::runtimeTypeTag; };
