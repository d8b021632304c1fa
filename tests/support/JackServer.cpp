#include "JackServer.h"

#include "JackSocketRedirect.h"
#include "TestPaths.h"

#include <jack/jack.h>

#include <csignal>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <cstring>
#include <fcntl.h>
#include <cstdlib>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>


namespace kvtest
{

namespace
{
bool clientCanConnect (const std::string& serverName)
{
    jack_status_t status {};
    auto* client = jack_client_open ("kvtest_probe", (jack_options_t) (JackNoStartServer | JackServerName), &status, serverName.c_str());
    if (client == nullptr)
        return false;

    const char** ports = jack_get_ports (client, "system:playback_", nullptr, JackPortIsInput);
    const bool hasPlayback = ports != nullptr && ports[0] != nullptr;
    if (ports != nullptr)
        jack_free (ports);
    jack_client_close (client);
    return hasPlayback;
}

// True when this process may give a thread real-time scheduling (so may the server it
// starts, and its clients): a thread of its own asks for the lowest FIFO priority.
bool realtimeSchedulingAllowed()
{
    bool allowed = false;
    std::thread probe ([&allowed]
    {
        sched_param param {};
        param.sched_priority = sched_get_priority_min (SCHED_FIFO);
        allowed = pthread_setschedparam (pthread_self(), SCHED_FIFO, &param) == 0;
    });
    probe.join();
    return allowed;
}

// True when a jackd process runs on the machine.
bool anotherJackdIsRunning()
{
    for (auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto comm = entry.getFile().getChildFile ("comm").loadFileAsString().trim();
        if (comm == "jackd" || comm == "jackdbus")
            return true;
    }
    return false;
}
} // namespace

JackServer::JackServer (int sampleRate, int blockSize, int playbackChannels, Scheduling scheduling, Cycles cycles)
{
    if (const char* old = std::getenv ("JACK_DEFAULT_SERVER"))
    {
        hadPreviousDefaultServer = true;
        previousDefaultServer = old;
    }

    // A server name from a small pool, held with a lock file while the server runs: tests
    // of this and other build trees on the machine run side by side, each with a server
    // of its own name. An entry of a server that was killed is only reclaimed by a server
    // of the same name in JACK's registry (one per name here, see JackSocketRedirect), so
    // the names are reused rather than made anew for every test.
    const auto uid = juce::String ((int) getuid());
    while (lockFd < 0)
    {
        for (int slot = 0; slot < serverSlots && lockFd < 0; ++slot)
        {
            const auto lockPath = "/tmp/kvtest-jack-" + uid + "-" + juce::String (slot) + ".lock";
            const int fd = open (lockPath.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (fd < 0)
                continue;
            if (flock (fd, LOCK_EX | LOCK_NB) == 0)
            {
                lockFd = fd;
                name = "kvtest" + uid + "s" + juce::String (slot);
                socketFolder = juce::File ("/tmp/kvtest-jack-" + uid + "-" + juce::String (slot));
            }
            else
            {
                close (fd);
            }
        }
        if (lockFd < 0)
            juce::Thread::sleep (100);   // every name is taken: wait for a neighbour to finish
    }

    // The sockets of this server and its clients go to a folder of the name's own (see
    // JackSocketRedirect), in this process and in every process it starts.
    socketFolder.createDirectory();
    // JACK's metadata database of this folder (see JackSocketRedirect) starts empty: one a
    // killed server left could hold its locks.
    socketFolder.getChildFile ("jack_db-" + uid).deleteRecursively();
    for (auto* variable : { jackSocketFolderVariable, "LD_PRELOAD", "ASAN_OPTIONS" })
        if (const char* old = std::getenv (variable))
            previousEnvironment.set (variable, old);
    setenv (jackSocketFolderVariable, socketFolder.getFullPathName().toRawUTF8(), 1);
    const auto library = juce::File (kvtest::toolsDir()).getChildFile ("libkvjacksockets.so");
    if (library.existsAsFile())
    {
        auto preload = library.getFullPathName();
        if (previousEnvironment.containsKey ("LD_PRELOAD") && previousEnvironment["LD_PRELOAD"].isNotEmpty())
            preload << " " << previousEnvironment["LD_PRELOAD"];
        setenv ("LD_PRELOAD", preload.toRawUTF8(), 1);
        // A program built with the address sanitizer (KV_SANITIZE) would refuse to start
        // with a library loaded ahead of the sanitizer's.
        auto asan = previousEnvironment["ASAN_OPTIONS"];
        asan << (asan.isEmpty() ? "" : ":") << "verify_asan_link_order=0";
        setenv ("ASAN_OPTIONS", asan.toRawUTF8(), 1);
    }
    else
    {
        error = "the JACK socket library was not built: " + library.getFullPathName();
        return;
    }

    const std::string serverName = name.toStdString();
    const std::string rate = std::to_string (sampleRate);
    const std::string period = std::to_string (blockSize);
    const std::string playback = std::to_string (playbackChannels);
    // Clients get a long time-out: on a machine loaded by parallel builds and tests a
    // client that answers late would otherwise be dropped, and its device fail to open.
    // Every client maps and locks the server's shared memory, whose size follows the
    // number of ports the server allows: 2048 by default make it about 107 MB, locked
    // page by page at each client's start (the program opens several while it picks its
    // device); 512 ports, far more than any test registers, make it about half.
    realtime = scheduling == Scheduling::realtimeWhereAllowed && realtimeSchedulingAllowed();
    std::vector<std::string> args { "jackd", realtime ? "--realtime" : "--no-realtime", "-t", "5000", "--port-max", "512" };
    if (cycles == Cycles::waitForEveryClient)
        args.push_back ("--sync");
    for (const auto& a : { std::string ("-n"), serverName, std::string ("-d"), std::string ("dummy"), std::string ("-r"), rate,
                           std::string ("-p"), period, std::string ("-C"), std::string ("2"), std::string ("-P"), playback })
        args.push_back (a);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    // Resolved before forking: the child only calls what is safe after fork.
    std::string program = "jackd";
    if (const char* path = std::getenv ("PATH"))
        for (auto& dir : juce::StringArray::fromTokens (path, ":", ""))
            if (juce::File (dir).getChildFile ("jackd").existsAsFile())
            {
                program = juce::File (dir).getChildFile ("jackd").getFullPathName().toStdString();
                break;
            }

    // The server's own words go to a file, so that a server that will not start says why.
    logFile = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("kvtest-jackd-" + juce::Uuid().toString() + ".log");
    const std::string logPath = logFile.getFullPathName().toStdString();

    const pid_t parent = getpid();
    // A server that exits during start-up is tried again a few times (a neighbour's
    // server may still be leaving); one that keeps exiting has a reason that waiting
    // will not mend, and the test is told at once rather than after minutes.
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    int earlyExits = 0;

    for (int attempt = 0; ! running && earlyExits < 5 && juce::Time::getMillisecondCounter() < deadline; ++attempt)
    {
        if (attempt > 0)
            juce::Thread::sleep (200 + 100 * juce::jmin (attempt, 10));

        const pid_t child = fork();
        if (child < 0)
        {
            error = "could not start jackd: " + juce::String (strerror (errno));
            return;
        }

        if (child == 0)
        {
            // The server goes when the test process goes, however it ends.
            prctl (PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit (1);
            const int log = open (logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int out = log >= 0 ? log : open ("/dev/null", O_WRONLY);
            dup2 (out, 1);
            dup2 (out, 2);
            execv (program.c_str(), argv.data());
            _exit (127);
        }

        pid = (int) child;

        while (juce::Time::getMillisecondCounter() < deadline)
        {
            int status = 0;
            if (waitpid (child, &status, WNOHANG) == child)
            {
                pid = -1;
                ++earlyExits;
                error = "jackd exited during start-up";
                const auto said = juce::StringArray::fromLines (logFile.loadFileAsString());
                for (auto& line : said)
                    if (line.containsIgnoreCase ("fail") || line.containsIgnoreCase ("too many") || line.containsIgnoreCase ("cannot"))
                    {
                        error = "jackd exited during start-up: " + line.trim();
                        break;
                    }
                // Servers of other names that were killed leave their entries in JACK's
                // registry, which holds eight; when it is full of them and no server runs
                // on the machine, nothing is lost by starting the registry afresh.
                if (said.joinIntoString ("\n").contains ("Too many servers already active") && ! anotherJackdIsRunning())
                    shm_unlink ("/jack-shm-registry");
                break;
            }

            // jackd creates its server socket "jack_<name>_<uid>_0" once it accepts clients;
            // it is ready when a client can connect and see its playback ports.
            const juce::String socketPath = "/dev/shm/jack_" + name + "_" + juce::String ((int) getuid()) + "_0";
            char moved[256];
            const bool socketExists = juce::File (redirectedJackSocketPath (socketPath.toRawUTF8(), moved, sizeof (moved))).exists();

            if (socketExists)
                running = clientCanConnect (serverName);

            if (running)
                break;
            juce::Thread::sleep (50);
        }
    }

    if (running)
    {
        error = {};
        setenv ("JACK_DEFAULT_SERVER", serverName.c_str(), 1);
    }
    else if (error.isEmpty())
    {
        error = "jackd did not become ready";
    }
}

JackServer::~JackServer()
{
    if (pid > 0)
    {
        kill ((pid_t) pid, SIGTERM);
        int status = 0;
        // A server asked to stop is gone in a tenth of a second, unless a client of it was
        // killed (a test that left the program running ends it so): then every change of
        // its graph waits out the client time-out, and the server would take ten seconds
        // and more to go. It gets a second and a half, then is killed outright; the
        // registry entry it leaves behind is its name's own (see JackSocketRedirect) and
        // is reclaimed by the next server of that name.
        for (int i = 0; i < 75; ++i)
        {
            if (waitpid ((pid_t) pid, &status, WNOHANG) == (pid_t) pid)
            {
                pid = -1;
                break;
            }
            juce::Thread::sleep (20);
        }
        if (pid > 0)
        {
            kill ((pid_t) pid, SIGKILL);
            waitpid ((pid_t) pid, &status, 0);
        }
    }

    logFile.deleteFile();

    if (hadPreviousDefaultServer)
        setenv ("JACK_DEFAULT_SERVER", previousDefaultServer.toRawUTF8(), 1);
    else
        unsetenv ("JACK_DEFAULT_SERVER");

    for (auto* variable : { jackSocketFolderVariable, "LD_PRELOAD", "ASAN_OPTIONS" })
    {
        if (previousEnvironment.containsKey (variable))
            setenv (variable, previousEnvironment[variable].toRawUTF8(), 1);
        else
            unsetenv (variable);
    }

    if (lockFd >= 0)
        close (lockFd);   // gives the name back
}

} // namespace kvtest
