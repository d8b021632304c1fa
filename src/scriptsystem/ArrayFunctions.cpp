#include "scriptsystem/SystemFunctionFamilies.h"
#include "script/vm/KVSDynamicArrayInstance.h"
#include "script/vm/ScriptRuntimeLog.h"
#include <cmath>

/*
    The array functions. Arrays are passed by reference; these functions use their
    element counts, elements and the array objects' own operations. Run on the thread
    that runs the script.
*/
namespace
{
    using Table = SystemFunctionCatalogue::ImplementationTable;
    using G = SystemFunctionCatalogue::Group;

    template <typename T>
    using ArrayOf = KVSDynamicArrayInstance<T>;

    template <typename T>
    const T& extremeElement (const ArrayOf<T>& array, bool largest)
    {
        if (array.getLength() <= 0)
            throw std::out_of_range ("Array has no elements");

        int best = 0;

        // A candidate is replaced only by an element that compares strictly smaller
        // (larger); a NaN never compares, so it never replaces one and a NaN first
        // element stays the result.
        for (int i = 1; i < array.getLength(); ++i)
            if (largest ? (array.elements[i] > array.elements[best]) : (array.elements[i] < array.elements[best]))
                best = i;

        return array.elements[best];
    }
}

void SystemFunctionFamilies::addArrayFunctions (Table& t)
{
    // The engine's own, whose calls the interpreter runs in its loop.
    t[{ G::arrays, "Size" }] = &RuntimeEngine::pushArraySize;

    t[{ G::arrays, "ClearArray" }] = [] (RuntimeEngine& e)
    {
        e.popObject<KVSDynamicArray>()->setLength (0);
    };

    t[{ G::arrays, "iMin" }] = [] (RuntimeEngine& e)
    {
        e.pushInt (e.popObject<KVSDynamicArray>()->indexOfMinimum());
    };

    t[{ G::arrays, "iMax" }] = [] (RuntimeEngine& e)
    {
        e.pushInt (e.popObject<KVSDynamicArray>()->indexOfMaximum());
    };

    t[{ G::arrays, "Sort" }] = [] (RuntimeEngine& e)
    {
        const bool ascending = e.popInt() > 0;
        auto* array = e.popObject<KVSDynamicArray>();

        try
        {
            if (ascending)
                array->sortAscending();
            else
                array->sortDescending();
        }
        catch (...)
        {
            // A failing sort never stops the script.
            ScriptRuntimeLog::postScriptLogLine ("Cannot sort this kind of array", true);
        }
    };

    t[{ G::arrays, "Reverse" }] = [] (RuntimeEngine& e)
    {
        e.popObject<KVSDynamicArray>()->reverse();
    };

    t[{ G::arrays, "RemoveLast" }] = [] (RuntimeEngine& e)
    {
        e.popObject<KVSDynamicArray>()->removeLast();
    };

    // The append functions ignore a value once the array holds 255 elements.
    t[{ G::arrays, "AppendInteger" }] = [] (RuntimeEngine& e)
    {
        const auto value = e.popInt();
        e.popObject<ArrayOf<int>>()->append (value);
    };

    t[{ G::arrays, "AppendBoolean" }] = [] (RuntimeEngine& e)
    {
        const bool value = e.popInt() > 0;
        e.popObject<ArrayOf<bool>>()->append (value);
    };

    t[{ G::arrays, "AppendDouble" }] = [] (RuntimeEngine& e)
    {
        const auto value = e.popDouble();
        e.popObject<ArrayOf<double>>()->append (value);
    };

    t[{ G::arrays, "AppendString" }] = [] (RuntimeEngine& e)
    {
        const auto value = e.popString();
        e.popObject<ArrayOf<juce::String>>()->append (value);
    };

    t[{ G::arrays, "SmallestInt" }] = [] (RuntimeEngine& e)
    {
        e.pushInt (extremeElement (*e.popObject<ArrayOf<int>>(), false));
    };

    t[{ G::arrays, "LargestInt" }] = [] (RuntimeEngine& e)
    {
        e.pushInt (extremeElement (*e.popObject<ArrayOf<int>>(), true));
    };

    t[{ G::arrays, "SmallestDouble" }] = [] (RuntimeEngine& e)
    {
        e.pushDouble (extremeElement (*e.popObject<ArrayOf<double>>(), false));
    };

    t[{ G::arrays, "LargestDouble" }] = [] (RuntimeEngine& e)
    {
        e.pushDouble (extremeElement (*e.popObject<ArrayOf<double>>(), true));
    };

    t[{ G::arrays, "IndexOf" }] = [] (RuntimeEngine& e)
    {
        const auto value = e.popInt();
        auto* array = e.popObject<ArrayOf<int>>();
        int found = -1;

        for (int i = 0; i < array->getLength(); ++i)
        {
            if (array->elements[i] == value)
            {
                found = i;
                break;
            }
        }

        e.pushInt (found);
    };
}
