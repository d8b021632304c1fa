/*
 * Carries SIGTERM and SIGINT from a signal handler to the message thread through a pipe. The pipe
 * and the saved handlers are file-wide because a plain signal handler gets no object pointer.
 */
#include "app/QuitSignalWatch.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr int watchedSignals[] = { SIGTERM, SIGINT };
constexpr int numWatchedSignals = (int) (sizeof (watchedSignals) / sizeof (watchedSignals[0]));

struct sigaction previousActions[numWatchedSignals];
int signalPipe[2] = { -1, -1 };

void writeSignalNumber (int sig)
{
    // The handler may interrupt code that is about to read errno, so the value is put back after
    // the write.
    const int savedErrno = errno;
    const unsigned char byte = (unsigned char) sig;
    [[maybe_unused]] const auto written = ::write (signalPipe[1], &byte, 1);
    errno = savedErrno;
}
} // namespace

QuitSignalWatch::QuitSignalWatch (std::function<void (int)> callback) : onSignal (std::move (callback))
{
    // An open pipe means another watch is active; this one then stays idle, and its destructor
    // changes nothing.
    if (signalPipe[0] >= 0 || ::pipe2 (signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    juce::LinuxEventLoop::registerFdCallback (signalPipe[0], [this] (int fd)
    {
        unsigned char bytes[16];
        for (;;)
        {
            // The pipe does not block, so read returns -1 once it is empty and the loop ends.
            const auto n = ::read (fd, bytes, sizeof (bytes));
            if (n <= 0)
                break;
            for (ssize_t i = 0; i < n; ++i)
                if (onSignal != nullptr)
                    onSignal ((int) bytes[i]);
        }
    });

    struct sigaction action {};
    action.sa_handler = writeSignalNumber;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;

    for (int i = 0; i < numWatchedSignals; ++i)
        ::sigaction (watchedSignals[i], &action, &previousActions[i]);

    watching = true;
}

QuitSignalWatch::~QuitSignalWatch()
{
    if (! watching)
        return;

    // The old handlers return before the pipe closes; otherwise a late signal would write to a
    // closed descriptor.
    for (int i = 0; i < numWatchedSignals; ++i)
        ::sigaction (watchedSignals[i], &previousActions[i], nullptr);

    juce::LinuxEventLoop::unregisterFdCallback (signalPipe[0]);
    for (auto& fd : signalPipe)
    {
        ::close (fd);
        fd = -1;
    }
    watching = false;
}
