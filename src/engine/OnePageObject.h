#pragma once

#include <cstddef>
#include <new>

/**
    A base for the objects the audio thread reads in every block (a rackspace's player,
    its audio blocks): each is allocated aligned to the smallest power of two not below
    its size, up to a page, so that an object of up to a page never straddles a page
    boundary and reading it costs the device callback one page, not two. Each page
    the audio thread touches can cost a miss of the page tables' cache once other
    programs have run. The memory this costs is at most the object's size again.

    Threads: whoever creates and deletes the object (never the audio thread).
*/
class OnePageObject
{
public:
    static void* operator new (std::size_t size)                  { return ::operator new (size, alignmentFor (size)); }
    static void operator delete (void* p, std::size_t size) noexcept   { ::operator delete (p, alignmentFor (size)); }

    static constexpr std::size_t pageSize = 4096;

    /** The alignment an object of the size gets. */
    static constexpr std::align_val_t alignmentFor (std::size_t size) noexcept
    {
        std::size_t alignment = alignof (std::max_align_t);

        while (alignment < size && alignment < pageSize)
            alignment *= 2;

        return std::align_val_t (alignment);
    }
};
