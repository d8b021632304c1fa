#pragma once

#include <juce_core/juce_core.h>

/**
    Writes a crash report when the process dies of a fatal signal.

    install() sets handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT. When one
    of them arrives, the handler writes a plain-text report (application and version,
    the signal, the process id, a stack trace) to a new file in the report folder,
    "Korvane-crash-<time>-<pid>.txt", then lets the signal end the process as it would
    have. The application installs it at start-up unless the option "noCrashRep" is
    set, with the options folder as the report folder, and removes it at quit.

    The handler only uses async-signal-safe calls; everything it needs (paths, texts)
    is prepared by install().

    Threads: install and uninstall on the message thread; the handler runs on whichever
    thread crashed.
*/
class CrashReporter
{
public:
    /** Installs the handlers; false (with a reason) when that failed. */
    static bool install (const juce::File& reportFolder, const juce::String& applicationName,
                         const juce::String& applicationVersion, juce::String& error);

    /** Restores the handlers that were there before install(). */
    static void uninstall();

    /** True while installed. */
    static bool isInstalled() noexcept;
};
