/*
 * Runs a child program and exchanges text lines with it over a socket pair. start() sets pid and
 * fd together, send() and readLines() use the stream, and stop() ends and reaps the child. The two
 * can part: when the child closes its end, readLines() drops fd but keeps pid, so stop() is still
 * needed to collect the process.
 */
#include "chordpro/PageHostProcess.h"

#include "base/ProcessLauncher.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

PageHostProcess::~PageHostProcess()
{
    stop();
}

bool PageHostProcess::start (const juce::File& program, const juce::StringArray& arguments, juce::String& error)
{
    stop();

    if (! program.existsAsFile())
    {
        error = "the program " + program.getFullPathName() + " is missing";
        return false;
    }

    int ends[2];
    // Close-on-exec keeps this process's end out of programs it launches; a child holding a copy
    // of that end would not see the stream close.
    if (::socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    {
        error = "no socket: " + juce::String (std::strerror (errno));
        return false;
    }

    juce::StringArray args (program.getFullPathName());
    args.addArray (arguments);
    // The child's end is closed here straight after the launch, otherwise recv() would never
    // report that the child has gone.
    const auto child = ProcessLauncher::spawnInOwnSession (args, ends[1], &error);
    ::close (ends[1]);

    if (child < 0)
    {
        ::close (ends[0]);
        return false;
    }

    pid = child;
    fd = ends[0];
    ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) | O_NONBLOCK);
    // An unfinished line of an earlier child would otherwise be joined to the first report of this
    // one.
    partial.clear();
    return true;
}

bool PageHostProcess::send (const juce::String& line)
{
    if (fd < 0)
        return false;

    // Line breaks inside the text are removed, so one call gives exactly one command.
    const auto text = (line.removeCharacters ("\r\n") + "\n").toStdString();
    size_t done = 0;
    while (done < text.size())
    {
        // A send may take only part of the text, so the loop goes on from done. MSG_NOSIGNAL turns
        // a closed peer into an error instead of a SIGPIPE, which by default ends this process.
        const auto n = ::send (fd, text.data() + done, text.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += (size_t) n;
    }
    return true;
}

bool PageHostProcess::readLines (juce::StringArray& lines)
{
    if (fd < 0)
        return false;

    char buffer[4096];
    for (;;)
    {
        const auto n = ::recv (fd, buffer, sizeof (buffer), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (n <= 0)
        {
            // Complete lines read before the end are already in the list, so they are worth
            // handling even when the result is false.
            closeStream();
            return false;
        }

        partial.append (buffer, (size_t) n);
        // One read can hold several lines or part of one: "a\nb" adds "a" and keeps "b" for the
        // next read.
        for (auto end = partial.find ('\n'); end != std::string::npos; end = partial.find ('\n'))
        {
            lines.add (juce::String::fromUTF8 (partial.data(), (int) end).trimCharactersAtEnd ("\r"));
            partial.erase (0, end + 1);
        }

        // A line without end is not a report of the page host: dropped.
        if (partial.size() > maxLineBytes)
            partial.clear();
    }
}

void PageHostProcess::closeStream()
{
    if (fd >= 0)
    {
        ::shutdown (fd, SHUT_RDWR);
        ::close (fd);
        fd = -1;
    }
}

void PageHostProcess::stop()
{
    closeStream();

    // Also shields kill() below, where a pid of 0 or -1 would address other processes.
    if (pid <= 0)
        return;

    const auto child = pid;
    pid = -1;

    // The closed stream alone ends it; the signal ends it even if it does not read. It
    // leads a process group of its own (its session), which holds the web engine's
    // processes too: the whole group is signalled.
    if (::kill (-child, SIGTERM) != 0)
        ::kill (child, SIGTERM);

    int status = 0;
    bool reaped = false;
    for (int waited = 0; waited < stopGraceMs && ! reaped; waited += 5)
    {
        const auto r = ::waitpid (child, &status, WNOHANG);
        // ECHILD means there is no such child left to wait for, so it counts as reaped.
        reaped = r == child || (r < 0 && errno == ECHILD);
        if (! reaped)
            ::usleep (5000);
    }

    // Whatever of the group is left is killed.
    ::kill (-child, SIGKILL);
    if (! reaped)
    {
        ::kill (child, SIGKILL);
        // SIGKILL cannot be ignored, so this wait is for the exit only; without it the child would
        // stay a zombie.
        while (::waitpid (child, &status, 0) < 0 && errno == EINTR) {}
    }
}
