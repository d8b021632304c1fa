#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/**
    Keeps the default instance single: a second start hands its command line to the
    running instance and ends.

    The running default instance listens on a local (Unix domain) socket that only its
    user can reach: the socket lies in a folder of mode 0700 ($XDG_RUNTIME_DIR when
    usable, else a private folder in the options folder), the socket itself has mode
    0600, and every connection's peer is checked (SO_PEERCRED) to be the same user;
    others are dropped unread. A start of the default instance first tries to connect:
    when an instance answers, the command line is sent and acknowledged and the new
    process ends; otherwise the new process becomes the listener. A lock file makes
    "try, then listen" one step, so two starts at the same moment cannot both listen.

    Named instances neither listen nor forward.

    Wire format, one command line per connection: the line "KORVANE-COMMANDLINE 1",
    then the command line's length in bytes as a decimal line, then its UTF-8 bytes;
    the listener answers "OK\n". Command lines over 64 KB are refused.

    Threads: start() and the destructor on the message thread; received command lines
    are delivered on the message thread; the listener runs on its own thread.
*/
class SingleInstanceChannel : private juce::Thread
{
public:
    /** What start() did. */
    enum class Outcome
    {
        listening,    ///< no instance was running; this one now receives command lines
        handedOver,   ///< a running instance took the command line; this process should end
        failed        ///< neither worked (see the error); run without the single-instance check
    };

    SingleInstanceChannel();

    /** Stops listening and removes the socket. */
    ~SingleInstanceChannel() override;

    /** Hands the command line to a running instance, or starts listening for others.
        onCommandLine is called on the message thread for every command line received. */
    Outcome start (const juce::String& commandLine, std::function<void (const juce::String&)> onCommandLine,
                   juce::String& error);

    /** The socket of the default instance. */
    static juce::File getSocketFile();

    /** Sends a command line to the instance listening on the socket; false with a
        reason when nobody listens or it did not acknowledge. */
    static bool send (const juce::File& socketFile, const juce::String& commandLine, juce::String& error);

private:
    void run() override;
    void serve (int connection);

    int listenFd = -1;
    int wakePipe[2] = { -1, -1 };
    juce::File socketFile;
    std::function<void (const juce::String&)> receiver;
    std::shared_ptr<std::atomic<bool>> alive;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleInstanceChannel)
};
