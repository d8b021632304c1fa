/*
 * Writes a text report when a fatal signal hits the process, then lets the signal take its former
 * effect. install() prepares what the handler needs: the folder, the path and header text in
 * static buffers, and the handlers that were there before. handleFatalSignal() builds the report
 * from those buffers with helpers that work on fixed arrays, puts the former handlers back and
 * raises the signal again.
 */
#include "base/CrashReporter.h"

#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr int fatalSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT };
constexpr size_t numFatalSignals = sizeof (fatalSignals) / sizeof (fatalSignals[0]);

// Entry i belongs to fatalSignals[i]; filled by install().
struct sigaction previousActions[numFatalSignals];
std::atomic<bool> installed { false };

// Prepared by install(); the handler only reads them.
char reportFolder[1024];
char header[512];
char alternateStack[65536];

// Returns the index of the terminating zero, so that calls can be chained. Text that does not fit
// is cut, with one byte kept for the zero.
size_t copyString (char* dest, size_t pos, size_t capacity, const char* text)
{
    while (*text != 0 && pos + 1 < capacity)
        dest[pos++] = *text++;
    dest[pos] = 0;
    return pos;
}

size_t appendNumber (char* dest, size_t pos, size_t capacity, unsigned long value)
{
    char digits[24];
    int n = 0;
    // Digits come out lowest first: 407 is stored as 7, 0, 4 and copied backwards below. The body
    // runs once even for 0, which gives "0".
    do
    {
        digits[n++] = (char) ('0' + (value % 10));
        value /= 10;
    } while (value != 0 && n < (int) sizeof (digits));

    while (n > 0 && pos + 1 < capacity)
        dest[pos++] = digits[--n];
    dest[pos] = 0;
    return pos;
}

const char* signalName (int sig)
{
    switch (sig)
    {
        case SIGSEGV: return "SIGSEGV (invalid memory access)";
        case SIGBUS:  return "SIGBUS (bus error)";
        case SIGILL:  return "SIGILL (illegal instruction)";
        case SIGFPE:  return "SIGFPE (arithmetic error)";
        case SIGABRT: return "SIGABRT (aborted)";
        default:      return "fatal signal";
    }
}

void writeText (int fd, const char* text)
{
    auto length = std::strlen (text);
    while (length > 0)
    {
        // write() may take only part of the text, so the loop goes on from where it stopped; an
        // error ends it and the rest is dropped.
        const auto n = ::write (fd, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= (size_t) n;
    }
}

void restorePreviousHandlers()
{
    for (size_t i = 0; i < numFatalSignals; ++i)
        ::sigaction (fatalSignals[i], &previousActions[i], nullptr);
}

void handleFatalSignal (int sig)
{
    char path[1200];
    size_t pos = copyString (path, 0, sizeof (path), reportFolder);
    pos = copyString (path, pos, sizeof (path), "/Korvane-crash-");
    pos = appendNumber (path, pos, sizeof (path), (unsigned long) ::time (nullptr));
    pos = copyString (path, pos, sizeof (path), "-");
    pos = appendNumber (path, pos, sizeof (path), (unsigned long) ::getpid());
    copyString (path, pos, sizeof (path), ".txt");

    // O_EXCL makes this fail rather than overwrite an existing file. Without a file the report is
    // skipped, but the signal is still raised again below.
    const int fd = ::open (path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
    {
        char line[128];
        writeText (fd, header);
        writeText (fd, "Signal: ");
        writeText (fd, signalName (sig));
        writeText (fd, "\nProcess id: ");
        size_t p = appendNumber (line, 0, sizeof (line), (unsigned long) ::getpid());
        copyString (line, p, sizeof (line), "\n\nStack:\n");
        writeText (fd, line);

        void* frames[64];
        const int numFrames = ::backtrace (frames, 64);
        ::backtrace_symbols_fd (frames, numFrames, fd);
        ::fsync (fd);
        ::close (fd);
    }

    // Let the signal do what it would have done without us.
    restorePreviousHandlers();
    installed = false;
    ::raise (sig);
}
} // namespace

bool CrashReporter::install (const juce::File& folder, const juce::String& applicationName,
                             const juce::String& applicationVersion, juce::String& error)
{
    // A second call keeps the first folder and header.
    if (installed)
        return true;

    if (auto result = folder.createDirectory(); result.failed())
    {
        error = "Cannot create the crash report folder " + folder.getFullPathName() + ": " + result.getErrorMessage();
        return false;
    }

    const auto folderPath = folder.getFullPathName();
    // Leaves the handler room for the file name: at most 959 bytes of folder plus some 60 for
    // name, time and process id fit its 1200-byte path.
    if ((size_t) folderPath.getNumBytesAsUTF8() >= sizeof (reportFolder) - 64)
    {
        error = "The crash report folder's path is too long";
        return false;
    }

    // Must be done before the first sigaction() below, since a signal may arrive right after it.
    std::strncpy (reportFolder, folderPath.toRawUTF8(), sizeof (reportFolder) - 1);
    const auto headerText = "Crash report of " + applicationName + " " + applicationVersion + "\n";
    std::strncpy (header, headerText.toRawUTF8(), sizeof (header) - 1);

    // Stack overflows need a stack of their own for the handler.
    // (backtrace() is primed here so that it does not load its library in the handler.)
    void* dummy[1];
    ::backtrace (dummy, 1);

    stack_t stack {};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof (alternateStack);
    ::sigaltstack (&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = handleFatalSignal;
    sigemptyset (&action.sa_mask);
    // Without SA_NODEFER the signal stays blocked while its handler runs, so the one raised at the
    // handler's end is delivered after it returns, to the former action.
    action.sa_flags = SA_ONSTACK;

    for (size_t i = 0; i < numFatalSignals; ++i)
    {
        if (::sigaction (fatalSignals[i], &action, &previousActions[i]) != 0)
        {
            error = "Cannot install the crash handler: " + juce::String (std::strerror (errno));
            // All or nothing: if the third signal fails (i = 2), the first two get their former
            // handlers back.
            for (size_t j = 0; j < i; ++j)
                ::sigaction (fatalSignals[j], &previousActions[j], nullptr);
            return false;
        }
    }

    installed = true;
    return true;
}

void CrashReporter::uninstall()
{
    // The exchange lets one caller through per install(), so former handlers are not put back
    // twice.
    if (! installed.exchange (false))
        return;
    restorePreviousHandlers();
}

bool CrashReporter::isInstalled() noexcept
{
    return installed;
}
