#pragma once

#include <juce_core/juce_core.h>

/*
    The interface of every array value of a running script. An array holds a length
    (0 to 256) and a fixed inline store of 256 elements of one element type
    (KVSDynamicArrayInstance<T>); it never grows beyond that capacity and never
    touches the heap once its pool is warm.

    Element access goes through checkIndex, whose out-of-range error the interpreter
    reports as a script run-time error.

    Used by the thread that runs the script.
*/
class KVSDynamicArray
{
public:
    /** Every array has room for this many elements. */
    static constexpr int capacity = 256;

    /** Appending (the <-- operator and the Append functions) stops at this length. */
    static constexpr int appendLimit = 255;

    virtual ~KVSDynamicArray() = default;

    /** Called by the clear opcode before it sets the length to 0; does nothing. */
    virtual void onClear() {}

    /** Copies the other array's elements 0 to its length - 1 and its length; elements
        above the new length stay as they were. Does nothing when the other array holds
        another element type. */
    virtual void copyFrom (const KVSDynamicArray& other) = 0;

    /** The index of the smallest (largest) element, the lowest index on ties; throws
        std::out_of_range "Array has no elements" for an empty array. */
    virtual int indexOfMinimum() const = 0;
    virtual int indexOfMaximum() const = 0;

    /** Stable insertion sorts of the elements in use. */
    virtual void sortAscending() = 0;
    virtual void sortDescending() = 0;

    /** Reverses the elements in use. */
    virtual void reverse() = 0;

    /** Drops the last element and returns the new length; throws std::out_of_range
        "Array has no elements" for an empty array. */
    virtual int removeLast();

    /** Sets the elements of a newly allocated array to their initial values. */
    virtual void clearElements() = 0;

    /** The number of elements in use. */
    int getLength() const noexcept                  { return length; }

    /** Sets the number of elements in use, clamped to 0..capacity. */
    void setLength (int newLength) noexcept         { length = juce::jlimit (0, capacity, newLength); }

    /** Checks an element index: valid when 0 <= index < capacity and either
        index < length, or appendAllowed and index == length. Returns the length;
        throws std::out_of_range "Array index out of bounds: index (zero-based) = " ...
        otherwise. */
    static int checkIndex (const KVSDynamicArray& array, int index, bool appendAllowed);

protected:
    int length = 0;
};

/** Compares two string arrays: the shorter is the smaller; equal lengths compare
    element by element in code point order. Returns -1, 0 or 1. */
int compareStringArrays (const KVSDynamicArray& a, const KVSDynamicArray& b);
