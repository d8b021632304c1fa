#pragma once

#include <functional>
#include <vector>

/**
    Counts the memory pages a piece of work touches once: how much memory one audio
    callback reaches, which this machine's hypervisor does not tell (it sets no
    accessed bits and has no performance counters).

    In a child process (forked, so the benchmark itself is left alone) every mapping
    but the stack, the C library, the kernel's own mappings and the thread's control
    block (the kernel writes there on every signal) is made inaccessible; each first touch
    of a page raises a fault, which is noted and lets the page through with its old
    protection. The child runs each piece of work once, after protecting again.

    Threads: call it from the thread whose stack the work uses, with no other thread
    of ours inside the work's data (the child has only the calling thread). Code of
    the C library and the pages of the std::function itself are not counted, and one
    or two pages of the caller's code may be; the work must make no system call that
    reads or writes memory of its own (the kernel would refuse it instead of faulting).
    x86-64 only; elsewhere every result says it could not be measured.
*/
class PageFootprint
{
public:
    struct Result
    {
        int pages = -1;          // -1: could not be measured
        int codePages = 0;       // of them, pages of code
        int pageTables = 0;      // distinct 2 MB stretches, each needing a page table of its own
    };

    /** Runs each piece of work once in a child process and returns what each touched.
        With a list path, the child also writes each page touched there, one a line: the
        work's index, the page and the instruction that touched it first, each as its
        mapping's file and the offset in it (for addr2line). */
    static std::vector<Result> measure (const std::vector<std::function<void()>>& work, const char* listPath = nullptr);
};
