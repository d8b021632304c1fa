/*
 * Allocates objects derived from OnePageObject in several sizes and checks by their addresses that
 * one no larger than a page lies within a single page, and that a larger one begins on a page
 * boundary.
 */
#include "engine/OnePageObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace
{
    template <std::size_t size>
    struct Sized : OnePageObject
    {
        // The virtual destructor adds a vtable pointer, so the object is larger than its byte
        // array. That is why the checks use sizeof and not the template argument.
        virtual ~Sized() = default;
        unsigned char bytes[size] {};
    };

    // A derived object deleted through its base gets back the alignment it was made with.
    struct Base : OnePageObject
    {
        virtual ~Base() = default;
    };

    struct Derived : Base
    {
        unsigned char bytes[1300] {};
    };

    template <std::size_t size>
    void expectEachInOnePage()
    {
        SCOPED_TRACE (testing::Message() << "size " << sizeof (Sized<size>));
        // Keeps all 200 objects alive together, so the allocator cannot hand back the same well
        // placed address each time.
        std::vector<std::unique_ptr<Sized<size>>> made;

        for (int i = 0; i < 200; ++i)
        {
            made.push_back (std::make_unique<Sized<size>>());
            const auto start = reinterpret_cast<std::uintptr_t> (made.back().get());
            // The address of the last byte, not one past it: an object that ends exactly at a
            // page's end still lies in that page.
            const auto last = start + sizeof (Sized<size>) - 1;

            if (sizeof (Sized<size>) <= OnePageObject::pageSize)
                EXPECT_EQ (start / OnePageObject::pageSize, last / OnePageObject::pageSize) << "object " << i;
            else
                EXPECT_EQ (start % OnePageObject::pageSize, 0u) << "object " << i;
        }
    }
}

TEST (OnePageObject, AnObjectUpToAPageNeverStraddlesAPageBoundaryAndALargerOneStartsAPage)
{
    expectEachInOnePage<8>();
    expectEachInOnePage<100>();
    expectEachInOnePage<680>();
    expectEachInOnePage<1320>();
    expectEachInOnePage<2100>();
    expectEachInOnePage<4088>();
    expectEachInOnePage<5000>();

    std::vector<std::unique_ptr<Base>> derived;

    for (int i = 0; i < 50; ++i)
    {
        derived.push_back (std::make_unique<Derived>());
        const auto start = reinterpret_cast<std::uintptr_t> (derived.back().get());
        EXPECT_EQ (start / OnePageObject::pageSize, (start + sizeof (Derived) - 1) / OnePageObject::pageSize);
    }

    derived.clear();   // deleted through the base with the derived size (a sanitizer run checks the pairing)
}
