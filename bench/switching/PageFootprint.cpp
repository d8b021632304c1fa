/*
 * Counts the distinct memory pages each piece of work touches, by taking away access to nearly all
 * of the process's memory and letting the page faults report themselves. measure() forks, and the
 * child alone is protected. For each piece of work it calls protectAll(), restartCount() and then
 * the work, while onFault() records each faulting page and opens it again. The static state
 * carries the region list and the counts between these functions and the signal handler. Results
 * return to the parent through a pipe, and writePageList() can also write the pages to a text
 * file.
 */
#include "PageFootprint.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

namespace
{
    constexpr uintptr_t pageSize = 4096;

    // A mapping as a half-open range [start, end), with the protection it had when it was read, so
    // that the handler can give exactly that back.
    struct Region
    {
        uintptr_t start, end;
        int prot;
    };

    // Everything the fault handler reads or writes lives here, in pages left accessible.
    struct alignas (4096) State
    {
        Region regions[8192];
        int numRegions;
        uintptr_t excludedStart[4], excludedEnd[4];
        int numExcluded;
        // 65536 entries of 4 KiB pages cover 256 MiB for one piece of work. The size is fixed
        // because the handler cannot allocate: the heap itself is protected.
        uintptr_t touched[65536];
        uintptr_t touchedBy[65536];   // the instruction that touched each page first
        int numTouched;
        bool overflow;
        char message[160];
        int messageLength, firstDigit;
    };

    // The alignment also rounds the size up to whole pages, so keeping the state accessible does
    // not leave a neighbouring variable's page out of the count.
    State state;

    // The handler and the functions the child runs while pages are protected are kept in
    // a section of their own, left accessible, and call nothing but the kernel.
#define KV_FOOTPRINT_CODE __attribute__ ((section ("kvfootprint_text"), noinline, no_stack_protector))

    // The syscall instruction overwrites rcx and r11, hence the clobbers. "memory" makes the
    // compiler finish its pending stores before the kernel call and reload afterwards. Errors come
    // back as negative numbers, and errno is not touched.
    KV_FOOTPRINT_CODE long rawSyscall3 (long number, long a, long b, long c)
    {
#if defined (__x86_64__)
        long result;
        asm volatile ("syscall" : "=a"(result) : "a"(number), "D"(a), "S"(b), "d"(c) : "rcx", "r11", "memory");
        return result;
#else
        (void) number; (void) a; (void) b; (void) c;
        return -1;
#endif
    }

    KV_FOOTPRINT_CODE void onFault (int, siginfo_t* info, void* context)
    {
        // Rounds the address down to its page: 0x7f12345 becomes 0x7f12000.
        const auto page = reinterpret_cast<uintptr_t> (info->si_addr) & ~(pageSize - 1);

        for (int i = 0; i < state.numRegions; ++i)
        {
            if (page >= state.regions[i].start && page < state.regions[i].end)
            {
                // Opens this one page only. The interrupted instruction runs again when the
                // handler returns, and later permitted accesses raise no fault, so the page is
                // counted once per piece of work.
                rawSyscall3 (SYS_mprotect, (long) page, (long) pageSize, state.regions[i].prot);

                // The page is already open at this point, so with a full table the work still
                // carries on and only the record is lost; overflow tells measure() so.
                if (state.numTouched < (int) (sizeof (state.touched) / sizeof (state.touched[0])))
                {
                   #if defined (__x86_64__)
                    state.touchedBy[state.numTouched] = (uintptr_t) static_cast<ucontext_t*> (context)->uc_mcontext.gregs[REG_RIP];
                   #else
                    state.touchedBy[state.numTouched] = 0;
                   #endif
                    state.touched[state.numTouched++] = page;
                }
                else
                    state.overflow = true;

                return;
            }
        }

        // Not a page we protected: a real fault. Say where on standard error (address,
        // instruction, stack, kind), and leave with a code the parent recognises. The
        // message waits in the state: constants would lie in protected pages.
       #if defined (__x86_64__)
        const auto* registers = static_cast<ucontext_t*> (context)->uc_mcontext.gregs;
        const uintptr_t values[4] { reinterpret_cast<uintptr_t> (info->si_addr), (uintptr_t) registers[REG_RIP],
                                    (uintptr_t) registers[REG_RSP], (uintptr_t) info->si_code };
       #else
        (void) context;
        const uintptr_t values[4] { reinterpret_cast<uintptr_t> (info->si_addr), 0, 0, (uintptr_t) info->si_code };
       #endif

        for (int v = 0; v < 4; ++v)
        {
            auto value = values[v];

            for (int digit = 0; digit < 16; ++digit, value >>= 4)
            {
                // Digits come out lowest first and are placed from the right end of the
                // 16-character field. For 0x2a, digit 0 puts 'a' at offset 15 and digit 1 puts '2'
                // at offset 14; the rest become zeros.
                const int d = (int) (value & 15);
                state.message[state.firstDigit + v * 17 + 15 - digit] = (char) (d < 10 ? '0' + d : 'a' + d - 10);
            }
        }

        rawSyscall3 (SYS_write, 2, (long) state.message, state.messageLength);
        // Returning instead would run the faulting instruction again, with the same fault, without
        // end.
        rawSyscall3 (SYS_exit_group, 97, 0, 0);
    }

    KV_FOOTPRINT_CODE void protectAll()
    {
        // The excluded stretches are in ascending order and do not overlap: each region is
        // protected in the pieces between them, never over them, not even for a moment.
        for (int i = 0; i < state.numRegions; ++i)
        {
            // For a region 0x1000-0x9000 with 0x3000-0x5000 excluded, the loop protects
            // 0x1000-0x3000 and moves on to 0x5000; the last step then protects 0x5000-0x9000.
            auto from = state.regions[i].start;
            const auto end = state.regions[i].end;

            for (int e = 0; e < state.numExcluded && from < end; ++e)
            {
                if (state.excludedEnd[e] <= from || state.excludedStart[e] >= end)
                    continue;

                if (state.excludedStart[e] > from)
                    rawSyscall3 (SYS_mprotect, (long) from, (long) (state.excludedStart[e] - from), PROT_NONE);

                from = state.excludedEnd[e];
            }

            // An excluded stretch that reaches the region's end or beyond leaves nothing to
            // protect here.
            if (from < end)
                rawSyscall3 (SYS_mprotect, (long) from, (long) (end - from), PROT_NONE);
        }
    }

    // Has to run after protectAll(). The return from protectAll() into measure() already faults,
    // since that code lies in a protected page, and the handler records it. Resetting the count
    // here drops that entry while the page stays open, so the measuring code's own page is not
    // charged to the work.
    KV_FOOTPRINT_CODE void restartCount()
    {
        state.numTouched = 0;
    }

    // Fills the region list from the kernel's map of this process. It runs once, before any
    // protection, so memory the work maps later at new addresses is not counted. Returns false if
    // nothing was found or the list is full.
    bool readRegions()
    {
        std::ifstream maps ("/proc/self/maps");
        std::string line;
        state.numRegions = 0;

        while (std::getline (maps, line))
        {
            unsigned long start = 0, end = 0;
            char perms[5] = {};

            if (std::sscanf (line.c_str(), "%lx-%lx %4s", &start, &end, perms) != 3)
                continue;

            // The kernel's own mappings ([stack], [vdso], [vvar], [vvar_vclock], [vsyscall]) and
            // the C library stay as they are; the heap does not.
            const auto bracket = line.find ('[');
            const bool special = (bracket != std::string::npos && line.compare (bracket, 6, "[heap]") != 0)
                              || line.find ("/libc.so") != std::string::npos;
            const int prot = (perms[0] == 'r' ? PROT_READ : 0) | (perms[1] == 'w' ? PROT_WRITE : 0) | (perms[2] == 'x' ? PROT_EXEC : 0);

            // Mappings without any access stay off the list, so a fault in one of them is reported
            // as a real fault rather than counted.
            if (special || prot == 0)
                continue;

            if (state.numRegions == (int) (sizeof (state.regions) / sizeof (state.regions[0])))
                return false;

            state.regions[state.numRegions++] = { start, end, prot };
        }

        return state.numRegions > 0;
    }
}

namespace
{
    /** Each page as its mapping and offset in it, with the instruction that touched it
        first in the same form, one line per page: "work file+offset file+offset". */
    void writePageList (const char* path, const std::vector<std::array<uintptr_t, 3>>& listed)
    {
        struct Mapping { uintptr_t start, end, offset; std::string file; };
        std::vector<Mapping> mappings;
        std::ifstream maps ("/proc/self/maps");
        std::string line;

        while (std::getline (maps, line))
        {
            unsigned long start = 0, end = 0, offset = 0;
            char perms[5] = {};
            int consumed = 0;

            // The starred fields (device and inode) are skipped and, like %n, do not add to the
            // result, so a good line gives 4. consumed ends up just after the inode, where the
            // padding before the file name begins.
            if (std::sscanf (line.c_str(), "%lx-%lx %4s %lx %*s %*s%n", &start, &end, perms, &offset, &consumed) < 4)
                continue;

            auto file = line.substr ((size_t) consumed);
            file.erase (0, file.find_first_not_of (' '));
            mappings.push_back ({ start, end, offset, file.empty() ? std::string ("[anon]") : file });
        }

        auto describe = [&mappings] (uintptr_t a)
        {
            char text[64];

            for (const auto& m : mappings)
            {
                if (a >= m.start && a < m.end)
                {
                    // Adding the mapping's file offset gives a position in the file, which does
                    // not depend on the load address: with a mapping at 0x5000 of file offset
                    // 0x2000, address 0x5040 is written as +0x2040.
                    std::snprintf (text, sizeof (text), "+0x%lx", (unsigned long) (a - m.start + m.offset));
                    return m.file + text;
                }
            }

            std::snprintf (text, sizeof (text), "0x%lx", (unsigned long) a);
            return std::string (text);
        };

        if (auto* f = std::fopen (path, "w"))
        {
            for (const auto& [work, page, by] : listed)
                std::fprintf (f, "%lu %s %s\n", (unsigned long) work, describe (page).c_str(), describe (by).c_str());

            std::fclose (f);
        }
    }
}

// The linker defines these two symbols around a section whose name is a valid C identifier. Only
// their addresses matter.
extern "C" char __start_kvfootprint_text[], __stop_kvfootprint_text[];

// Results are in the order of the work. If the pipe, the fork or the child fails, the
// default-constructed results are returned. The work runs in the child, so its changes to memory
// are not seen by the caller.
std::vector<PageFootprint::Result> PageFootprint::measure (const std::vector<std::function<void()>>& work, const char* listPath)
{
    std::vector<Result> results (work.size());
    int fds[2];

   #if ! defined (__x86_64__)
    return results;   // the fault handler speaks to the kernel in x86-64's own words
   #endif

    if (work.empty() || pipe (fds) != 0)
        return results;

    // The child has its own copy of the address space, so protecting it leaves the parent's memory
    // as it was. Only the calling thread exists in the child.
    const pid_t child = fork();

    if (child == 0)
    {
        close (fds[0]);
        const auto down = [] (uintptr_t a) { return a & ~(pageSize - 1); };
        const auto up = [] (uintptr_t a) { return (a + pageSize - 1) & ~(pageSize - 1); };
        const auto stateStart = reinterpret_cast<uintptr_t> (&state);
        // Left accessible: the state, the code above, and the thread's control block, where
        // the kernel updates the thread's restartable-sequence area on every signal.
        const auto threadBlock = reinterpret_cast<uintptr_t> (__builtin_thread_pointer());
        std::vector<std::pair<uintptr_t, uintptr_t>> excluded {
            { down (stateStart), up (stateStart + sizeof (state)) },
            { down (reinterpret_cast<uintptr_t> (__start_kvfootprint_text)), up (reinterpret_cast<uintptr_t> (__stop_kvfootprint_text)) },
            { down (threadBlock), up (threadBlock + 4 * pageSize) } };
        // protectAll() walks the stretches in ascending order, and the merge below compares each
        // one with its predecessor only.
        std::sort (excluded.begin(), excluded.end());
        state.numExcluded = 0;

        for (const auto& [from, to] : excluded)
        {
            // Stretches that overlap or just touch become one: 0x1000-0x3000 and 0x3000-0x4000 are
            // kept as 0x1000-0x4000.
            if (state.numExcluded > 0 && from <= state.excludedEnd[state.numExcluded - 1])
            {
                state.excludedEnd[state.numExcluded - 1] = std::max (state.excludedEnd[state.numExcluded - 1], to);
                continue;
            }

            state.excludedStart[state.numExcluded] = from;
            state.excludedEnd[state.numExcluded] = to;
            ++state.numExcluded;
        }

        const char text[] = "page count: a fault outside the protected pages (address, instruction, stack, code): "
                            "0000000000000000 0000000000000000 0000000000000000 0000000000000000\n";
        static_assert (sizeof (text) <= sizeof (state.message));
        std::memcpy (state.message, text, sizeof (text));
        state.messageLength = (int) sizeof (text) - 1;
        // The message ends in four groups of 17 characters, 16 digits and a space or newline, so
        // the first digit lies 68 characters before its end.
        state.firstDigit = state.messageLength - 4 * 17;

        struct sigaction action {};
        action.sa_sigaction = onFault;
        action.sa_flags = SA_SIGINFO;
        sigemptyset (&action.sa_mask);

        // The handler must be in place before the first protectAll(), or the first touched page
        // would end the child.
        if (! readRegions() || sigaction (SIGSEGV, &action, nullptr) != 0)
            _exit (2);

        std::vector<Result> found (work.size());
        std::vector<uintptr_t> pages, touchedBy;
        std::vector<std::array<uintptr_t, 3>> listed;

        for (size_t i = 0; i < work.size(); ++i)
        {
            protectAll();
            restartCount();
            work[i]();
            // Taken before anything else: the bookkeeping below touches pages too, and the handler
            // goes on adding entries after the first n.
            const int n = state.numTouched;
            const bool overflow = state.overflow;

            // Everything below runs after the count was taken.
            pages.assign (state.touched, state.touched + n);
            touchedBy.assign (state.touchedBy, state.touchedBy + n);
            Result r;
            r.pages = overflow ? -1 : n;

            std::vector<uintptr_t> stretches;

            for (auto p : pages)
            {
                for (int k = 0; k < state.numRegions; ++k)
                    if (p >= state.regions[k].start && p < state.regions[k].end && (state.regions[k].prot & PROT_EXEC) != 0)
                        ++r.codePages;

                // On x86-64 one last-level page table maps 512 pages of 4 KiB, which is 2 MiB or
                // 21 address bits. Pages with the same p >> 21 therefore share a table, and the
                // distinct values are the tables needed.
                if (std::find (stretches.begin(), stretches.end(), p >> 21) == stretches.end())
                    stretches.push_back (p >> 21);
            }

            r.pageTables = (int) stretches.size();
            found[i] = r;

            if (listPath != nullptr)
                for (size_t k = 0; k < pages.size(); ++k)
                    listed.push_back ({ (uintptr_t) i, pages[k], touchedBy[k] });
        }

        // Written after every count: the kernel refuses buffers in pages still protected,
        // so every page is given its protection back first.
        if (listPath != nullptr)
        {
            for (int k = 0; k < state.numRegions; ++k)
                rawSyscall3 (SYS_mprotect, (long) state.regions[k].start, (long) (state.regions[k].end - state.regions[k].start), state.regions[k].prot);

            writePageList (listPath, listed);
        }

        const auto bytes = (ssize_t) (found.size() * sizeof (Result));
        // The results travel as raw bytes, so Result must stay a plain type that owns no memory.
        // _exit skips the exit handlers and the stdio buffers copied from the parent, which would
        // otherwise run or be printed twice.
        _exit (write (fds[1], found.data(), (size_t) bytes) == bytes ? 0 : 3);
    }

    // While the parent held its own write end, read() would wait forever for a child that ended
    // without writing.
    close (fds[1]);

    if (child > 0)
    {
        std::vector<Result> found (work.size());
        const auto bytes = (ssize_t) (found.size() * sizeof (Result));
        const bool complete = read (fds[0], found.data(), (size_t) bytes) == bytes;
        int status = 0;
        waitpid (child, &status, 0);

        // The status printed is the raw wait status, with the exit code in the upper byte: the
        // handler's 97 shows as 24832 and a failed setup's 2 as 512.
        if (complete && WIFEXITED (status) && WEXITSTATUS (status) == 0)
            results = found;
        else
            std::printf ("The page count's child process ended with status %d\n", status);
    }

    close (fds[0]);
    return results;
}
