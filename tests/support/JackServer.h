#pragma once

#include <juce_core/juce_core.h>

namespace kvtest
{

/**
    A private JACK server with the dummy backend, for tests that need a real
    audio device on a machine without a sound card.

    The server gets the user's test server name, and JACK_DEFAULT_SERVER is pointed at it for
    the lifetime of this object, so JUCE's "JACK" device type connects to it.
    The server is stopped by its process id when the object is destroyed.

    A suite that starts one must be listed in tests/CMakeLists.txt among the JACK
    suites of its executable, so that it never runs beside another such suite.
    Test runs of other build trees on the same machine are kept apart too: the server
    holds a machine-wide lock file (/tmp/kvtest-jack.lock) from before it starts until
    it has been stopped, since JACK names a client's socket after the client alone.
    One test process holds at most one server at a time.
*/
class JackServer
{
public:
    /** The dummy device has two capture ports and `playbackChannels` playback ports. */
    JackServer (int sampleRate = 48000, int blockSize = 256, int playbackChannels = 2);
    ~JackServer();

    /** True when jackd started and accepts clients. */
    bool isRunning() const noexcept   { return running; }

    /** The server's name (one per user: test servers run one at a time). */
    const juce::String& getName() const noexcept   { return name; }

    /** Why the server could not start, when it did not. */
    const juce::String& getError() const noexcept   { return error; }

private:
    juce::String name, error;
    juce::String previousDefaultServer;
    bool hadPreviousDefaultServer = false;
    int pid = -1;
    int lockFd = -1;
    bool running = false;

    JUCE_DECLARE_NON_COPYABLE (JackServer)
};

} // namespace kvtest
