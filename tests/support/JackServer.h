#pragma once

#include <juce_core/juce_core.h>

namespace kvtest
{

/**
    A private JACK server with the dummy backend, for tests that need a real
    audio device on a machine without a sound card.

    The server gets a name of its own among the test servers running on the machine
    (from a pool of a few, each held with a lock file while its server runs), and
    JACK_DEFAULT_SERVER is pointed at it for the lifetime of this object, so JUCE's "JACK"
    device type connects to it. The sockets of the server and of every client of this
    process and of the processes it starts go to a folder of that name's own (see
    JackSocketRedirect), so tests with servers run side by side.
    The server is stopped by its process id when the object is destroyed.

    A suite that starts one is listed in tests/CMakeLists.txt among the JACK suites of
    its executable (which get the helper programs and an X server of their own).
    One test process holds at most one server at a time.
*/
class JackServer
{
public:
    /** How the server and its clients' process threads are scheduled. Ordinary
        scheduling suits most tests: a machine busy with parallel tests then makes the
        server run late cycles and its clients miss some, which those tests do not mind.
        A test that measures timing across the server's cycles asks for real-time
        scheduling, as a stage machine runs JACK; where the system does not grant it
        the server runs at ordinary priority (isRealtime tells). */
    enum class Scheduling { ordinary, realtimeWhereAllowed };

    /** Whether a cycle waits for every client. By default (as JACK runs unless told
        otherwise) a client late in a cycle has that cycle's output dropped, MIDI included:
        on a loaded machine an outside peer can miss a message that was sent. A test that
        counts every message a peer receives asks the server to wait for its clients. */
    enum class Cycles { asynchronous, waitForEveryClient };

    /** The dummy device has two capture ports and `playbackChannels` playback ports. */
    JackServer (int sampleRate = 48000, int blockSize = 256, int playbackChannels = 2,
                Scheduling scheduling = Scheduling::ordinary, Cycles cycles = Cycles::asynchronous);
    ~JackServer();

    /** True when jackd started and accepts clients. */
    bool isRunning() const noexcept   { return running; }

    /** The server's name (no other test server running on the machine has it). */
    const juce::String& getName() const noexcept   { return name; }

    /** True when the server runs with real-time scheduling (its clients' process
        threads get it from the server). */
    bool isRealtime() const noexcept   { return realtime; }

    /** What the server has written to its standard output and error so far (its
        errors among it: a client that misses cycles shows there). */
    juce::String getLog() const   { return logFile.loadFileAsString(); }

    /** Why the server could not start, when it did not. */
    const juce::String& getError() const noexcept   { return error; }

private:
    // Test servers running at once on the machine, at most. Each name keeps a registry of
    // its own (JackSocketRedirect), so JACK's limit of eight per registry does not bind;
    // the test command runs no more JACK tests at once than this (tests/CMakeLists.txt).
    static constexpr int serverSlots = 16;

    juce::String name, error;
    juce::File socketFolder, logFile;
    juce::StringPairArray previousEnvironment;
    juce::String previousDefaultServer;
    bool hadPreviousDefaultServer = false;
    int pid = -1;
    int lockFd = -1;
    bool running = false;
    bool realtime = false;

    JUCE_DECLARE_NON_COPYABLE (JackServer)
};

} // namespace kvtest
