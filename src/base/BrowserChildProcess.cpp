#include "base/BrowserChildProcess.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace
{
void endNormally (int)
{
    ::_exit (0);
}
} // namespace

bool isBrowserChildProcess (int argc, const char* const* argv)
{
    return argc >= 2 && std::strcmp (argv[1], "--juce-gtkwebkitfork-child") == 0;
}

int runBrowserChildProcess (int argc, const char** argv)
{
    struct sigaction onTerm {};
    onTerm.sa_handler = endNormally;
    sigemptyset (&onTerm.sa_mask);
    sigaction (SIGTERM, &onTerm, nullptr);

    // JUCE's own start-up sees the argument and runs the browser loop, not an application.
    return juce::JUCEApplicationBase::main (argc, argv);
}
