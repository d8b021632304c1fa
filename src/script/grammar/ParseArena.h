#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

/**
    The memory of one parse: the lexer's tokens and the parser's rule contexts are many
    small objects that all die together when the parse ends. Freed one by one, they cost
    a compile as much time as the parse itself (the allocator merges hundreds of
    thousands of small chunks when the tree goes), so while an arena is current on a
    thread, those objects take their memory from it by bumping a pointer and give
    nothing back on their own; the arena frees its blocks in one go.

    Every object allocated through allocate() carries a word before it naming the arena
    it came from, or none: allocated while no arena is current it comes from the heap
    and release() returns it there, so the classes that use the arena also work outside
    one. An arena must outlive every object allocated from it (declare it before the
    lexer, token stream and parser that use it).

    Blocks of a finished arena are kept for the next one (up to 32 MB, what a parse of
    some 7,000 lines takes), so that the next compile does not fault its memory in from
    the system again.

    One arena per parse, used on the parsing thread.
*/
class ParseArena
{
public:
    ParseArena();
    ~ParseArena();

    /** Makes an arena the current one of this thread for its lifetime, then the one
        before again. */
    class Scope
    {
    public:
        explicit Scope (ParseArena& arena) noexcept;
        ~Scope();

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        ParseArena* previous;
    };

    /** The current arena of this thread, or nullptr. */
    static ParseArena* current() noexcept    { return currentArena; }

    /** Memory for an object of the given size: from the current arena, or from the heap
        when there is none. */
    [[gnu::always_inline]] static void* allocate (std::size_t size)
    {
        const auto bytes = (size + headerSize - 1) / headerSize * headerSize + headerSize;
        auto* arena = currentArena;

        if (arena == nullptr || bytes > arena->left || bytes > blockSize / 4)
            return allocateElsewhere (bytes);

        auto* memory = arena->next;
        arena->next += bytes;
        arena->left -= bytes;
        arena->used += bytes;
        *reinterpret_cast<ParseArena**> (memory) = arena;
        return memory + headerSize;
    }

    /** Gives back what allocate() gave: to the heap if it came from there; memory of an
        arena stays with it until the arena ends. */
    static void release (void* memory) noexcept
    {
        if (memory == nullptr)
            return;

        auto* start = static_cast<std::byte*> (memory) - headerSize;

        if (*reinterpret_cast<ParseArena**> (start) == nullptr)
            ::operator delete (start);
    }

    /** Whether memory that allocate() gave came from an arena (not the heap). */
    static bool isArenaMemory (const void* memory) noexcept
    {
        return *reinterpret_cast<ParseArena* const*> (static_cast<const std::byte*> (memory) - headerSize) != nullptr;
    }

    /** Bytes handed out by this arena so far. */
    std::size_t bytesUsed() const noexcept    { return used; }

    ParseArena (const ParseArena&) = delete;
    ParseArena& operator= (const ParseArena&) = delete;

private:
    static constexpr std::size_t blockSize = 256 * 1024;

    // Every allocation begins with this header; the object follows it, aligned as
    // operator new aligns.
    static constexpr std::size_t headerSize = alignof (std::max_align_t);
    static_assert (headerSize >= sizeof (ParseArena*));

    // An allocation that starts a block, is large or finds no arena current.
    static void* allocateElsewhere (std::size_t bytes);
    void startBlock();

    static inline thread_local ParseArena* currentArena = nullptr;

    std::vector<std::unique_ptr<std::byte[]>> blocks;
    std::byte* next = nullptr;
    std::size_t left = 0;
    std::size_t used = 0;
};
