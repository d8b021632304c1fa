/*
 * Holds the type-independent work of script arrays, where a failed index check or a removal from
 * an empty array ends in std::out_of_range, and orders two string arrays.
 */
#include "script/vm/KVSDynamicArray.h"
#include "script/vm/KVSDynamicArrayInstance.h"

#include <stdexcept>

int KVSDynamicArray::removeLast()
{
    if (length <= 0)
        throw std::out_of_range ("Array has no elements");

    return --length;
}

int KVSDynamicArray::checkIndex (const KVSDynamicArray& array, int index, bool appendAllowed)
{
    const int length = array.length;

    // With length 3, index 3 passes only when appendAllowed is true; with length 256, index 256
    // fails even then, because the capacity test keeps it inside the inline store.
    if (index >= 0 && index < capacity && (index < length || (appendAllowed && index == length)))
        return length;

    const auto text = "Array index out of bounds: index (zero-based) = " + juce::String (index)
                        + ": Current array length = " + juce::String (length);
    throw std::out_of_range (text.toStdString());
}

int compareStringArrays (const KVSDynamicArray& a, const KVSDynamicArray& b)
{
    const auto* sa = dynamic_cast<const KVSDynamicArrayInstance<juce::String>*> (&a);
    const auto* sb = dynamic_cast<const KVSDynamicArrayInstance<juce::String>*> (&b);
    jassert (sa != nullptr && sb != nullptr);

    if (sa == nullptr || sb == nullptr)
        return 0;

    // Length decides before any text is read, so ["z"] sorts before ["a", "b"].
    if (sa->getLength() != sb->getLength())
        return sa->getLength() < sb->getLength() ? -1 : 1;

    for (int i = 0; i < sa->getLength(); ++i)
        if (const int c = KVSRTString::compareText (sa->elements[i], sb->elements[i]); c != 0)
            return c < 0 ? -1 : 1;

    return 0;
}
