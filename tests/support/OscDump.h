#pragma once

#include "WaitLimit.h"

#include <juce_core/juce_core.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace kvtest
{

/** liblo's oscdump listening on a port of its own, its lines captured to a file. */
class OscDump
{
public:
    OscDump()
    {
        port = freeUdpPort();
        out = juce::File::createTempFile (".oscdump");
        const auto path = out.getFullPathName().toStdString();
        const auto portText = std::to_string (port);
        const pid_t parent = getpid();

        pid = fork();
        if (pid == 0)
        {
            prctl (PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit (126);
            const int o = open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2 (o, 1);
            dup2 (o, 2);
            execlp ("oscdump", "oscdump", "-L", portText.c_str(), (char*) nullptr);
            _exit (127);
        }
        waitUntilBound();   // before anything is sent to it
    }

    ~OscDump()
    {
        if (pid > 0)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
        out.deleteFile();
    }

    int getPort() const noexcept   { return port; }

    /** How the reader waits between looks at the output: a sleep, or (in a test whose
        own message loop sends) a function that runs the message loop meanwhile. */
    std::function<void (int milliseconds)> wait = [] (int milliseconds) { juce::Thread::sleep (milliseconds); };

    /** The datagrams that arrived since the last call, each as its messages
        ("/Rackspace is 0 \"One\""): oscdump stamps the messages of one bundle with the
        bundle's one time, single messages each with their own. Waits up to waitMs for a
        first line, then until nothing more came for quietMs, but (when longestMs > 0) no
        longer than longestMs after the first line: a peer that never falls quiet, such
        as a block reporting its position while it plays, still gets an answer. */
    std::vector<juce::StringArray> next (int waitMs = 3000, int quietMs = 400, int longestMs = 0)
    {
        auto lines = newLines();
        for (auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) waitMs;
             lines.isEmpty() && juce::Time::getMillisecondCounter() < deadline;)
        {
            wait (20);
            lines = newLines();
        }
        const auto stopAt = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, longestMs);
        for (int quietFor = 0; quietFor < quietMs && ! lines.isEmpty()
                               && (longestMs <= 0 || juce::Time::getMillisecondCounter() < stopAt);)
        {
            wait (50);
            const auto more = newLines();
            quietFor = more.isEmpty() ? quietFor + 50 : 0;
            lines.addArray (more);
        }

        std::vector<juce::StringArray> datagrams;
        juce::String lastStamp;
        for (auto& line : lines)
        {
            const auto stamp = line.upToFirstOccurrenceOf (" ", false, false);
            if (datagrams.empty() || stamp != lastStamp)
                datagrams.emplace_back();
            datagrams.back().add (line.fromFirstOccurrenceOf (" ", false, false).trim());
            lastStamp = stamp;
        }
        return datagrams;
    }

    /** Waits (up to the one limit of the tests' waits) for a message the predicate
        accepts and returns it ("/eq/GetParam 0 0.5"); the messages before it are passed
        over, those after it stay for the next read. Empty when none came: the caller's
        failure then says so with recent(). */
    juce::String waitFor (const std::function<bool (const juce::String& message)>& accepts,
                          int limitMs = failureLimitMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
        for (;;)
        {
            auto lines = newLines();
            for (int i = 0; i < lines.size(); ++i)
            {
                const auto message = lines[i].fromFirstOccurrenceOf (" ", false, false).trim();
                if (accepts (message))
                {
                    lines.removeRange (0, i + 1);
                    pending = lines;
                    return message;
                }
            }
            if (juce::Time::getMillisecondCounter() > deadline)
                return {};
            wait (20);
        }
    }

    /** Waits (as waitFor) for a message to the address ("/eq/GetParam"). */
    juce::String waitForAddress (const juce::String& address, int limitMs = failureLimitMs)
    {
        return waitFor ([&] (const juce::String& m) { return m == address || m.startsWith (address + " "); }, limitMs);
    }

    /** Waits (as waitFor) for a message to the first address and then for the messages
        up to one to the last address ("/RackspaceListStart" ... "/RackspaceListEnd"), and
        returns them, both ends included; empty when either end did not come. */
    juce::StringArray waitForRun (const juce::String& firstAddress, const juce::String& lastAddress,
                                  int limitMs = failureLimitMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
        auto left = [deadline] { return (int) juce::jmax ((juce::int64) 0, (juce::int64) deadline - (juce::int64) juce::Time::getMillisecondCounter()); };
        juce::StringArray run;
        const auto first = waitForAddress (firstAddress, left());
        if (first.isEmpty())
            return {};
        run.add (first);
        for (;;)
        {
            const auto next = waitFor ([] (const juce::String&) { return true; }, left());
            if (next.isEmpty())
                return {};
            run.add (next);
            if (next == lastAddress || next.startsWith (lastAddress + " "))
                return run;
        }
    }

    /** Passes over what has arrived so far, without waiting. */
    void skipWhatCame()   { newLines(); }

    /** The last messages that arrived (read or not), one a line: for a failure message. */
    juce::String recent()
    {
        const auto text = out.loadFileAsString();
        auto lines = juce::StringArray::fromLines (text);
        lines.removeEmptyStrings (false);
        lines.removeRange (0, lines.size() - 30);
        return lines.isEmpty() ? juce::String ("(nothing arrived on port " + juce::String (port) + ")")
                               : lines.joinIntoString ("\n");
    }

    /** All messages of the next datagrams, in order (longestMs as for next()). */
    juce::StringArray nextMessages (int waitMs = 3000, int longestMs = 0)
    {
        juce::StringArray all;
        for (auto& d : next (waitMs, 400, longestMs))
            all.addArray (d);
        return all;
    }

private:
    /** Waits (up to the one limit) until a UDP socket on the machine is bound to the
        port, or oscdump has ended (its output, in recent(), then says why). */
    void waitUntilBound()
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) failureLimitMs;
        while (pid > 0 && juce::Time::getMillisecondCounter() < deadline)
        {
            if (waitpid (pid, nullptr, WNOHANG) == pid)
            {
                pid = -1;
                return;
            }
            for (auto* table : { "/proc/net/udp", "/proc/net/udp6" })
                if (listsPort (juce::File (table).loadFileAsString(), port))
                    return;
            juce::Thread::sleep (10);
        }
    }

public:
    /** Whether a socket table of /proc/net/udp or udp6 has a socket bound to the port:
        each socket a line "<slot>: <address hex>:<port hex> ...", the slot number
        right-aligned (the spaces before it, and runs of them between the columns, are
        no fields). */
    static bool listsPort (const juce::String& table, int port)
    {
        const auto local = ":" + juce::String::toHexString (port).toUpperCase().paddedLeft ('0', 4);
        for (auto& line : juce::StringArray::fromLines (table))
        {
            auto fields = juce::StringArray::fromTokens (line, " ", {});
            fields.removeEmptyStrings();
            if (fields.size() > 1 && fields[0].endsWith (":") && fields[1].endsWith (local))
                return true;
        }
        return false;
    }

private:
    /** A UDP port nobody holds at this moment. */
    static int freeUdpPort()
    {
        const int fd = socket (AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        bind (fd, reinterpret_cast<sockaddr*> (&a), sizeof (a));
        socklen_t length = sizeof (a);
        getsockname (fd, reinterpret_cast<sockaddr*> (&a), &length);
        close (fd);
        return ntohs (a.sin_port);
    }

    juce::StringArray newLines()
    {
        const auto text = out.loadFileAsString();
        const auto complete = text.substring (0, text.lastIndexOfChar ('\n') + 1);
        auto lines = pending;
        pending.clear();
        auto more = juce::StringArray::fromLines (complete.substring (consumed));
        more.removeEmptyStrings (false);
        lines.addArray (more);
        consumed = complete.length();
        return lines;
    }

    int port = 0;
    pid_t pid = -1;
    juce::File out;
    int consumed = 0;
    juce::StringArray pending;   // lines read past a message waitFor() returned
};

} // namespace kvtest
