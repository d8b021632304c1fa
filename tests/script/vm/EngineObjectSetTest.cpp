// The engine's own table of its objects' addresses.

#include "script/vm/EngineObjectSet.h"

#include <gtest/gtest.h>
#include <vector>

TEST (EngineObjectSet, AddressesStayFoundThroughGrowthRemovalsAndReuse)
{
    // Addresses 16 bytes apart, as pooled objects lie; removals leave gaps in the
    // probe chains that later lookups and additions must see through.
    std::vector<char> block (16 * 20000);
    auto address = [&] (int i) { return static_cast<const void*> (block.data() + 16 * i); };

    EngineObjectSet set;
    EXPECT_FALSE (set.contains (address (0)));
    EXPECT_FALSE (set.contains (nullptr));

    for (int i = 0; i < 20000; ++i)
        set.add (address (i));

    set.add (address (7));   // already there
    EXPECT_EQ (set.size(), 20000u);

    for (int i = 0; i < 20000; i += 2)
        set.remove (address (i));

    set.remove (address (0));   // already gone
    EXPECT_EQ (set.size(), 10000u);

    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ (set.contains (address (i)), i % 2 == 1) << i;

    // Fill the gaps again many times over: removed slots are reused or swept.
    for (int round = 0; round < 5; ++round)
    {
        for (int i = 0; i < 20000; i += 2)
            set.add (address (i));

        for (int i = 0; i < 20000; i += 2)
            set.remove (address (i));
    }

    EXPECT_EQ (set.size(), 10000u);

    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ (set.contains (address (i)), i % 2 == 1) << i;

    set.clear();
    EXPECT_EQ (set.size(), 0u);
    EXPECT_FALSE (set.contains (address (1)));
}
