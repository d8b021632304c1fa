// Run-time objects on their own: the block pools, script strings and their order,
// dynamic arrays and sysex objects.

#include "ScriptTestHarness.h"
#include "script/vm/AllocatorThreadSafe.h"
#include "script/vm/KVSDynamicArrayInstance.h"
#include "script/vm/SysexMessageManager.h"

#include <stdexcept>
#include <thread>

using namespace kvtest;

// The order of release matters here: the free blocks act as a stack, so the block released last is
// the next one handed out.
TEST (RuntimeObjects, PoolsRecycleBlocksLastInFirstOut)
{
    Allocator pool (48);
    auto* a = pool.allocate();
    pool.release (a);
    EXPECT_EQ (pool.allocate(), a);          // the same block again

    auto* b = pool.allocate();
    pool.release (a);
    pool.release (b);
    EXPECT_EQ (pool.allocate(), b);          // released A, B: handed out B, A
    EXPECT_EQ (pool.allocate(), a);
    pool.release (a);
    // Both blocks go back before the counting starts. If they stayed out, the count of blocks in
    // use checked further down would be 22 instead of 20.
    pool.release (b);

    // After N live objects are deleted, the next N creations do not touch the heap.
    std::vector<void*> blocks;
    for (int i = 0; i < 20; ++i)
        blocks.push_back (pool.allocate());
    for (auto* block : blocks)
        pool.release (block);

    const int heapBlocks = pool.getNumHeapBlocks();
    // Two of the 20 allocations were met by the blocks freed above, so the pool ends up owning 20
    // blocks, not 22.
    EXPECT_EQ (pool.getNumFree(), 20);

    for (int i = 0; i < 20; ++i)
        blocks[(size_t) i] = pool.allocate();

    // An unchanged count shows that the second round was served entirely from the free blocks.
    EXPECT_EQ (pool.getNumHeapBlocks(), heapBlocks);
    EXPECT_EQ (pool.getNumInUse(), 20);

    for (auto* block : blocks)
        pool.release (block);
}

TEST (RuntimeObjects, ChunkPoolsHandOutTheirChunkThenNothing)
{
    // This pool works from a fixed chunk of three blocks. A fourth request returns null instead of
    // growing onto the heap, so callers of such a pool have to handle null.
    Allocator pool (16, 3, 1);
    void* blocks[3];

    for (auto*& block : blocks)
        block = pool.allocate();

    EXPECT_NE (blocks[0], nullptr);
    // Neighbouring blocks lie exactly one block size apart. The distance is compared with what the
    // pool reports, not with the 16 requested, so the check still holds if the pool rounds sizes
    // up.
    EXPECT_EQ (static_cast<char*> (blocks[1]) - static_cast<char*> (blocks[0]), (std::ptrdiff_t) pool.getBlockSize());
    EXPECT_EQ (pool.allocate(), nullptr);
    EXPECT_EQ (pool.getNumHeapBlocks(), 0);

    for (auto* block : blocks)
        pool.release (block);
}

TEST (RuntimeObjects, ClassesTakeTheirStorageFromTheirOwnPool)
{
    auto& pool = KVSRTString::getPool();
    auto* first = new KVSRTString ("one");
    delete first;
    // The pool is shared by the whole class, so other code may already have grown it. The test
    // therefore compares counts before and after instead of expecting a fixed number. The count is
    // taken after the delete, when a free block is known to exist.
    const int heapBlocks = pool.getNumHeapBlocks();
    auto* second = new KVSRTString ("two");
    EXPECT_EQ (static_cast<void*> (second), static_cast<void*> (first));
    EXPECT_EQ (pool.getNumHeapBlocks(), heapBlocks);
    delete second;

    // Each element type checked here has its own pool, since the block size depends on the
    // element.
    EXPECT_NE (&KVSDynamicArrayInstance<int>::getPool(), &KVSDynamicArrayInstance<double>::getPool());
    // One block holds the whole array inline, with room for 256 elements. With a four-byte int
    // that is at least 1024 bytes.
    EXPECT_GE (KVSDynamicArrayInstance<int>::getPool().getBlockSize(), sizeof (int) * 256);
    EXPECT_GE (KVSDynamicArrayInstance<juce::MidiMessage>::getPool().getBlockSize(), 24u * 256);
}

TEST (RuntimeObjects, PoolsStayConsistentUnderConcurrentUse)
{
    // Objects of one class created on some threads and deleted on others, as OSC
    // message containers are, and plain concurrent use of an unlocked-class pool.
    AllocatorThreadSafe lockedPool (56);
    std::atomic<int> handedOver { 0 };
    std::vector<std::thread> threads;
    juce::AbstractFifo fifo (4096);
    std::vector<void*> slots (4096);
    // AbstractFifo supports one reader and one writer at a time. Two threads write here and two
    // read, so both sides take this lock.
    std::mutex fifoLock;

    for (int t = 0; t < 4; ++t)
    {
        // Even-numbered threads allocate and queue blocks, while odd-numbered threads take them
        // out and release them, so a block is usually freed on a different thread from the one
        // that allocated it.
        threads.emplace_back ([&, t]
        {
            for (int i = 0; i < 5000; ++i)
            {
                if (t % 2 == 0)
                {
                    // Allocation happens before the lock is taken, so the pool sees real
                    // contention and is not serialised by fifoLock.
                    auto* block = lockedPool.allocate();
                    std::lock_guard<std::mutex> l (fifoLock);
                    // The scope object commits the write when it is destroyed. Being declared
                    // after the lock guard, it is destroyed first, so the slot is filled and
                    // committed while the lock is still held.
                    const auto scope = fifo.write (1);
                    if (scope.blockSize1 == 1) { slots[(size_t) scope.startIndex1] = block; ++handedOver; }
                    else lockedPool.release (block);
                }
                else
                {
                    // Stays null when the queue is empty, so release is also called with null. The
                    // totals compared at the end match only if such calls are not counted as
                    // releases.
                    void* block = nullptr;
                    {
                        std::lock_guard<std::mutex> l (fifoLock);
                        const auto scope = fifo.read (1);
                        if (scope.blockSize1 == 1) block = slots[(size_t) scope.startIndex1];
                    }
                    lockedPool.release (block);
                }

                delete new KVSRTString ("concurrent");
            }
        });
    }

    // The threads use the locals above by reference, and the counters are only meaningful once
    // nobody is allocating, so the joins come before the draining and the checks.
    for (auto& t : threads)
        t.join();

    std::lock_guard<std::mutex> l (fifoLock);
    // Readers may finish while blocks are still queued. These are still in use as far as the pool
    // knows and must be released before the counts can balance.
    while (fifo.getNumReady() > 0)
    {
        const auto scope = fifo.read (1);
        lockedPool.release (slots[(size_t) scope.startIndex1]);
    }

    EXPECT_EQ (lockedPool.getNumInUse(), 0);
    EXPECT_EQ (lockedPool.getNumAllocations(), lockedPool.getNumReleases());
    EXPECT_EQ (lockedPool.getNumFree(), lockedPool.getNumHeapBlocks());
}

TEST (RuntimeObjects, BaseObjectsAreUnequalUnlessTheyAreTheSame)
{
    KVSRTString a ("same"), b ("same");
    // Equal text does not make two objects equal here: compare goes by identity. Text is compared
    // with compareText instead.
    EXPECT_NE (a.compare (b), 0);
    EXPECT_EQ (a.describe(), "same");

    KVSDynamicArrayInstance<int> arrayA, arrayB;
    EXPECT_NE (static_cast<KVSRTBaseObject&> (arrayA).compare (arrayB), 0);
    EXPECT_EQ (static_cast<KVSRTBaseObject&> (arrayA).describe(), "KVSRTBaseObject");
}

TEST (RuntimeObjects, SharedBooleanStringsAreProcessWideConstants)
{
    EXPECT_EQ (&KVSRTString::getSharedTrue(), &KVSRTString::getSharedTrue());
    EXPECT_EQ (KVSRTString::getSharedTrue().value, "true");
    EXPECT_EQ (KVSRTString::getSharedFalse().value, "false");
    EXPECT_NE (KVSRTBaseObject::fromReference (&KVSRTString::getSharedTrue()), nullptr);
}

TEST (RuntimeObjects, StringsFromStandardStringsAreConsumed)
{
    std::string source ("caf\xc3\xa9");
    KVSRTString s (std::move (source));
    EXPECT_EQ (s.value, juce::String::fromUTF8 ("caf\xc3\xa9"));
    // The standard leaves the content of a moved-from string unspecified, so this pins down that
    // the constructor leaves its source empty.
    EXPECT_TRUE (source.empty());
}

TEST (RuntimeObjects, TextOrderIsCodePointOrder)
{
    struct Case { const char* a; const char* b; int expected; };

    // Expected values are signs only. "a" (97) follows "Z" (90), so case is not folded. "10"
    // precedes "9" because digits compare as characters, 49 against 57. The accented letter is
    // U+00E9 (233) and so follows "z" (122).
    const Case cases[] =
    {
        { "abc", "abd", -1 }, { "ab", "abc", -1 }, { "a", "Z", 1 }, { "Z", "a", -1 },
        { "10", "9", -1 }, { "", "", 0 }, { "", "a", -1 },
        { "ab\xc3\xa9", "abz", 1 }, { "ab\xc3\xa9", "ab\xc3\xa9", 0 },
    };

    for (auto& c : cases)
    {
        const auto a = juce::String::fromUTF8 (c.a), b = juce::String::fromUTF8 (c.b);
        const int result = KVSRTString::compareText (a, b);
        // Only the sign of the result is part of the contract, so it is reduced to -1, 0 or 1
        // before comparing.
        EXPECT_EQ (result < 0 ? -1 : (result > 0 ? 1 : 0), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ (KVSRTString::isLessThan (a, b), c.expected < 0);
        EXPECT_EQ (KVSRTString::isGreaterThan (a, b), c.expected > 0);
    }
}

TEST (RuntimeObjects, ArrayIndexCheckAndItsText)
{
    KVSDynamicArrayInstance<int> array;
    EXPECT_EQ (KVSDynamicArray::checkIndex (array, 0, true), 0);   // store at 0 of an empty array appends

    array.setLength (1);

    // Turns the outcome into text, so valid and rejected indexes can be checked alike. Other
    // exception types are not caught and would fail the test.
    auto message = [&] (int index, bool append)
    {
        try { KVSDynamicArray::checkIndex (array, index, append); }
        catch (const std::out_of_range& e) { return std::string (e.what()); }
        return std::string ("valid");
    };

    // Appending allows an index equal to the length and no further: with length 1, index 1 is
    // accepted but 2 would leave a gap.
    EXPECT_EQ (message (2, true), "Array index out of bounds: index (zero-based) = 2: Current array length = 1");
    EXPECT_EQ (message (-1, false), "Array index out of bounds: index (zero-based) = -1: Current array length = 1");
    EXPECT_EQ (message (1, false), "Array index out of bounds: index (zero-based) = 1: Current array length = 1");
    EXPECT_EQ (message (1, true), "valid");

    array.setLength (256);
    // Index 256 equals the length, yet it is refused even for appending because the array is full.
    EXPECT_EQ (message (256, true), "Array index out of bounds: index (zero-based) = 256: Current array length = 256");
}

TEST (RuntimeObjects, ArrayOperations)
{
    KVSDynamicArrayInstance<int> ints;
    for (int v : { 3, 1, 1 })
        ints.append (v);
    // Ties go to the lowest index: the value 1 sits at 1 and 2, and 1 is returned.
    EXPECT_EQ (ints.indexOfMinimum(), 1);
    ints.setLength (0);
    for (int v : { 5, 5 })
        ints.append (v);
    EXPECT_EQ (ints.indexOfMaximum(), 0);

    // After clearElements on length 3, elements 0-2 are 0 and the rest -1.
    ints.setLength (3);
    ints.clearElements();
    EXPECT_EQ (ints.elements[2], 0);
    EXPECT_EQ (ints.elements[3], -1);
    EXPECT_EQ (ints.elements[255], -1);

    KVSDynamicArrayInstance<double> doubles;
    doubles.setLength (2);
    doubles.clearElements();
    EXPECT_EQ (doubles.elements[1], 0.0);
    EXPECT_EQ (doubles.elements[2], -1.0);
    doubles.elements[0] = std::nan ("");
    doubles.elements[1] = -5.0;
    // Comparisons with NaN are false, so -5.0 never counts as smaller.
    EXPECT_EQ (doubles.indexOfMinimum(), 0);     // a NaN at index 0 is never replaced

    KVSDynamicArrayInstance<juce::String> strings;
    for (auto* s : { "b", "B", "a" })
        strings.append (s);
    strings.sortAscending();
    EXPECT_EQ (juce::StringArray (strings.elements, 3), juce::StringArray ({ "B", "a", "b" }));
    strings.sortDescending();
    EXPECT_EQ (juce::StringArray (strings.elements, 3), juce::StringArray ({ "b", "a", "B" }));
    // Only the three elements in use are reversed; swapping across the full storage would bring
    // unused elements to the front.
    strings.reverse();
    EXPECT_EQ (juce::StringArray (strings.elements, 3), juce::StringArray ({ "B", "a", "b" }));

    // MIDI messages sort by time stamp only, and stably.
    KVSDynamicArrayInstance<juce::MidiMessage> messages;
    messages.append (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1).withTimeStamp (2.0));
    messages.append (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 1).withTimeStamp (1.0));
    messages.append (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 1).withTimeStamp (2.0));
    messages.append (juce::MidiMessage::noteOn (1, 63, (juce::uint8) 1).withTimeStamp (1.0));
    messages.sortAscending();
    // Notes 61 and 63 share time 1.0, and 60 and 62 share 2.0. Each pair keeps the order in which
    // it was appended.
    const int expectedNotes[] = { 61, 63, 60, 62 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (messages.elements[i].getNoteNumber(), expectedNotes[i]);

    // removeLast and the minimum of an empty array.
    KVSDynamicArrayInstance<bool> flags;
    EXPECT_THROW (flags.removeLast(), std::out_of_range);
    EXPECT_THROW (flags.indexOfMinimum(), std::out_of_range);
    flags.append (true);
    // The result is not the removed element, which was true.
    EXPECT_EQ (flags.removeLast(), 0);
}

TEST (RuntimeObjects, AppendingFillsAtMost255Elements)
{
    KVSDynamicArrayInstance<int> array;
    for (int i = 0; i < 300; ++i)
        array.append (i);

    // The 45 surplus appends are dropped without an exception, so a caller has to look at the
    // length to notice.
    EXPECT_EQ (array.getLength(), 255);
    // The last slot, 255, can still be reached by an indexed store, so the two ways of adding an
    // element have different limits.
    EXPECT_EQ (KVSDynamicArray::checkIndex (array, 255, true), 255);
}

TEST (RuntimeObjects, StringArrayComparison)
{
    KVSDynamicArrayInstance<juce::String> a, b;
    a.append ("b");
    b.append ("a");
    b.append ("a");
    // Length decides before content: one element against two gives -1, although "b" sorts after
    // "a".
    EXPECT_EQ (compareStringArrays (a, b), -1);
    a.append ("a");
    // With both lengths at 2, the first differing element decides, "b" against "a".
    EXPECT_EQ (compareStringArrays (a, b), 1);
    a.elements[0] = "a";
    EXPECT_EQ (compareStringArrays (a, b), 0);

    // copyFrom copies elements and length, leaving elements above it alone.
    KVSDynamicArrayInstance<juce::String> c;
    for (auto* s : { "1", "2", "3" })
        c.append (s);
    c.copyFrom (b);
    EXPECT_EQ (c.getLength(), 2);
    // The old third element is still in storage but lies beyond the new length of 2.
    EXPECT_EQ (c.elements[2], "3");
}

TEST (RuntimeObjects, SysexObjects)
{
    SysexMessageManager empty;
    EXPECT_EQ (empty.message.getRawDataSize(), 2);

    SysexMessageManager a, b, shorter;
    a.initFromText ("F0 43 10 F7");
    // Lower case and an 0x prefix are accepted, and both texts give the same four bytes.
    b.initFromText ("f0 0x43 0x10 f7");
    shorter.initFromText ("F0 43 F7");
    EXPECT_EQ (a.compare (b), 0);
    // Length is compared first here too. Byte by byte, F7 against 10 at index 2 would have made
    // the shorter message the greater one.
    EXPECT_LT (shorter.compare (a), 0);
    EXPECT_GT (a.compare (shorter), 0);

    RuntimeLogCapture log;
    EXPECT_EQ (a.getByte (0), 240);
    EXPECT_EQ (a.getByte (1), 0x43);
    EXPECT_EQ (a.getByte (3), 247);
    EXPECT_TRUE (log.written.isEmpty());
    // An index outside the message gives 0 and a log entry instead of an exception. Since 0 is
    // also a legal data byte, the log is what tells the two apart.
    EXPECT_EQ (a.getByte (4), 0);
    EXPECT_EQ (a.getByte (-1), 0);
    EXPECT_EQ (log.written, juce::StringArray ({ "Sysex index out of bounds", "Sysex index out of bounds" }));

    EXPECT_FALSE (a.describe().containsChar (' '));
    EXPECT_EQ (a.describe(), a.describe().toUpperCase());
}
