#pragma once

#include <functional>

/**
    Turns the system's requests to end the program (SIGTERM, as a session manager or
    `kill` sends it, and SIGINT, Ctrl+C in the terminal it was started from) into a call
    on the message thread, so that the program ends in order: it leaves the JACK graph
    first and then shuts down as a quit from the menu does. Without it SIGTERM ended the
    process on the spot, and the JACK server kept waiting on a client that no longer
    answered, a process error on every cycle until its client time-out ran out.

    The handler only writes the signal's number to a pipe (which is all a signal handler
    may do); the message loop reads it and calls onSignal with that number. A second
    request while the first is being handled arrives again, as often as it is sent.

    One watch exists at a time. Threads: constructed, called and destroyed on the
    message thread.
*/
class QuitSignalWatch
{
public:
    explicit QuitSignalWatch (std::function<void (int signalNumber)> onSignal);

    /** Puts back the handlers that were there before. */
    ~QuitSignalWatch();

    /** True when the handlers are installed. */
    bool isWatching() const noexcept   { return watching; }

private:
    std::function<void (int)> onSignal;
    bool watching = false;

    QuitSignalWatch (const QuitSignalWatch&) = delete;
    QuitSignalWatch& operator= (const QuitSignalWatch&) = delete;
};
