#pragma once

#include "script/vm/KVSDynamicArray.h"
#include "script/vm/KVSRTBaseObject.h"
#include "script/vm/KVSRTString.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <stdexcept>

class FunctionGenerator;
class VantorWidget;

/** A block of a rackspace as script arrays of MIDI In and plug-in blocks refer to it:
    the same address as the block's graph node, kept as an opaque type. */
class KVNode;

/** The element order and the initial values of one element type of script arrays. */
template <typename T>
struct KVSDynamicArrayElementTraits
{
    static constexpr KVSRTTypeTag typeTag = KVSRTTypeTag::other;

    static bool isLess (const T& a, const T& b) noexcept           { return a < b; }
    static void clear (T*, int) noexcept                            {}
};

/** The numbers' order and initial values: the elements in use are 0, the rest of the
    capacity -1. */
template <typename Number>
struct KVSDynamicArrayNumberTraits
{
    static bool isLess (Number a, Number b) noexcept   { return a < b; }

    static void clear (Number* elements, int length) noexcept
    {
        for (int i = 0; i < KVSDynamicArray::capacity; ++i)
            elements[i] = i < length ? Number (0) : Number (-1);
    }
};

template <>
struct KVSDynamicArrayElementTraits<int> : KVSDynamicArrayNumberTraits<int>
{
    static constexpr KVSRTTypeTag typeTag = KVSRTTypeTag::integerArray;
};

template <>
struct KVSDynamicArrayElementTraits<double> : KVSDynamicArrayNumberTraits<double>
{
    static constexpr KVSRTTypeTag typeTag = KVSRTTypeTag::doubleArray;
};

template <>
struct KVSDynamicArrayElementTraits<bool>
{
    static constexpr KVSRTTypeTag typeTag = KVSRTTypeTag::booleanArray;

    static bool isLess (bool a, bool b) noexcept                    { return ! a && b; }

    static void clear (bool* elements, int length) noexcept
    {
        for (int i = 0; i < length; ++i)
            elements[i] = false;
    }
};

template <>
struct KVSDynamicArrayElementTraits<juce::String>
{
    static constexpr KVSRTTypeTag typeTag = KVSRTTypeTag::stringArray;

    static bool isLess (const juce::String& a, const juce::String& b) noexcept   { return KVSRTString::isLessThan (a, b); }
    static void clear (juce::String*, int) noexcept {}
};

template <>
struct KVSDynamicArrayElementTraits<juce::MidiMessage>
{
    static constexpr KVSRTTypeTag typeTag = KVSRTTypeTag::midiMessageArray;

    static bool isLess (const juce::MidiMessage& a, const juce::MidiMessage& b) noexcept
    {
        return a.getTimeStamp() < b.getTimeStamp();
    }

    static void clear (juce::MidiMessage*, int) noexcept {}
};

template <typename T>
struct KVSDynamicArrayElementTraits<T*>
{
    static constexpr KVSRTTypeTag typeTag = KVSRTTypeTag::other;

    static bool isLess (const T* a, const T* b) noexcept
    {
        return reinterpret_cast<std::uintptr_t> (a) < reinterpret_cast<std::uintptr_t> (b);
    }

    static void clear (T** elements, int length) noexcept
    {
        for (int i = 0; i < length; ++i)
            elements[i] = nullptr;
    }
};

/** The element operations that do not depend on the element type's storage. */
template <typename Derived, typename T>
class KVSDynamicArrayOperations : public KVSDynamicArray
{
public:
    int indexOfMinimum() const override     { return findExtreme (false); }
    int indexOfMaximum() const override     { return findExtreme (true); }
    void sortAscending() override           { insertionSort (false); }
    void sortDescending() override          { insertionSort (true); }

    void reverse() override
    {
        auto* e = self().elements;

        for (int i = 0; i < length / 2; ++i)
            std::swap (e[i], e[length - 1 - i]);
    }

    void clearElements() override
    {
        KVSDynamicArrayElementTraits<T>::clear (self().elements, length);
    }

    void copyFrom (const KVSDynamicArray& other) override
    {
        if (auto* source = dynamic_cast<const Derived*> (&other))
        {
            for (int i = 0; i < source->length; ++i)
                self().elements[i] = source->elements[i];

            length = source->length;
        }
    }

    /** Appends while the length is below the append limit; otherwise drops the value
        silently. Returns true when the value was appended. */
    bool append (const T& value)
    {
        if (length >= appendLimit)
            return false;

        self().elements[length++] = value;
        return true;
    }

private:
    Derived& self() noexcept                { return static_cast<Derived&> (*this); }
    const Derived& self() const noexcept    { return static_cast<const Derived&> (*this); }

    int findExtreme (bool largest) const
    {
        if (length <= 0)
            throw std::out_of_range ("Array has no elements");

        const auto* e = self().elements;
        int best = 0;

        for (int i = 1; i < length; ++i)
        {
            const bool better = largest ? KVSDynamicArrayElementTraits<T>::isLess (e[best], e[i])
                                        : KVSDynamicArrayElementTraits<T>::isLess (e[i], e[best]);
            if (better)
                best = i;
        }

        return best;
    }

    void insertionSort (bool descending)
    {
        auto* e = self().elements;

        for (int i = 1; i < length; ++i)
        {
            T value = std::move (e[i]);
            int j = i;

            while (j > 0 && (descending ? KVSDynamicArrayElementTraits<T>::isLess (e[j - 1], value)
                                        : KVSDynamicArrayElementTraits<T>::isLess (value, e[j - 1])))
            {
                e[j] = std::move (e[j - 1]);
                --j;
            }

            e[j] = std::move (value);
        }
    }
};

/*
    A script array of one element type T: int, bool, double, juce::String,
    juce::MidiMessage, or a reference to a function generator, a rackspace block, a
    graph node or a widget (the reference arrays never own what they point to).

    The 256 elements live inside the object, which comes from the pool of its
    instance. The string and MIDI message instances construct all their elements
    (empty strings, the empty message F0 F7); the others leave them as the block
    holds them until clearElements.

    Used by the thread that runs the script.
*/
template <typename T>
class KVSDynamicArrayInstance : public KVSDynamicArrayOperations<KVSDynamicArrayInstance<T>, T>,
                                public KVSRTBaseObject
{
public:
    static constexpr KVSRTTypeTag runtimeTypeTag = KVSDynamicArrayElementTraits<T>::typeTag;

    KVSDynamicArrayInstance() noexcept              { typeTag = runtimeTypeTag; }

    /** The element store; elements at the length and above have no meaning. */
    T elements[KVSDynamicArray::capacity];

    KV_DECLARE_POOLED_ALLOCATION (KVSDynamicArrayInstance)

private:
    JUCE_DECLARE_NON_COPYABLE (KVSDynamicArrayInstance)
};

/** The array classes that hold references, which the object-array opcodes treat
    alike: read and write their elements as untyped addresses. */
class KVSDynamicReferenceArray
{
public:
    virtual ~KVSDynamicReferenceArray() = default;

    /** The element at the index as an untyped address; the index must be checked. */
    virtual void* getReference (int index) const noexcept = 0;

    /** Writes the element at the index; the index must be checked. */
    virtual void setReference (int index, void* reference) noexcept = 0;
};

template <typename T>
class KVSDynamicArrayInstance<T*> : public KVSDynamicArrayOperations<KVSDynamicArrayInstance<T*>, T*>,
                                    public KVSDynamicReferenceArray,
                                    public KVSRTBaseObject
{
public:
    KVSDynamicArrayInstance() noexcept = default;

    void* getReference (int index) const noexcept override                  { return elements[index]; }
    void setReference (int index, void* reference) noexcept override        { elements[index] = static_cast<T*> (reference); }

    T* elements[KVSDynamicArray::capacity];

    KV_DECLARE_POOLED_ALLOCATION (KVSDynamicArrayInstance)

private:
    JUCE_DECLARE_NON_COPYABLE (KVSDynamicArrayInstance)
};
