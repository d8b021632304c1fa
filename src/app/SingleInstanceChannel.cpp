/*
 * Passes a command line from a new process to the one already running, over a Unix domain socket.
 * start() takes a lock file, tries send(), and only when that fails binds the socket and starts
 * the thread. run() then waits on the socket and on a pipe that the destructor writes to, and
 * serve() reads one command line per connection and posts it to the message thread. The shared
 * alive flag lets a posted call outlive the channel without touching it.
 */
#include "app/SingleInstanceChannel.h"

#include "base/PlatformFolders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
constexpr const char* magicLine = "KORVANE-COMMANDLINE 1";
constexpr size_t maxCommandLineBytes = 64 * 1024;
constexpr int ioTimeoutMs = 5000;

juce::String errnoText()
{
    return juce::String (std::strerror (errno));
}

// sun_path must also hold the terminating zero. On Linux it has 108 bytes, so a path of 107 UTF-8
// bytes passes and one of 108 is refused.
bool makeAddress (const juce::File& file, sockaddr_un& address)
{
    std::memset (&address, 0, sizeof (address));
    address.sun_family = AF_UNIX;
    const auto path = file.getFullPathName();
    if ((size_t) path.getNumBytesAsUTF8() >= sizeof (address.sun_path))
        return false;
    std::strncpy (address.sun_path, path.toRawUTF8(), sizeof (address.sun_path) - 1);
    return true;
}

bool waitFor (int fd, short events, int timeoutMs)
{
    pollfd p { fd, events, 0 };
    for (;;)
    {
        const int r = ::poll (&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        return r > 0 && (p.revents & events) != 0;
    }
}

bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        if (! waitFor (fd, POLLOUT, ioTimeoutMs))
            return false;
        // send may take only part: of 100 bytes with 60 accepted, data moves on by 60 and 40
        // remain. MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that
        // would by default end the process.
        const auto n = ::send (fd, data, size, MSG_NOSIGNAL);
        if (n < 0)
        {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        data += n;
        size -= (size_t) n;
    }
    return true;
}

// Reads up to and including a newline; false on timeout, error or an overlong line.
bool readLine (int fd, std::string& line, size_t maxLength)
{
    line.clear();
    for (;;)
    {
        if (! waitFor (fd, POLLIN, ioTimeoutMs))
            return false;
        char c = 0;
        // One byte at a time, so that nothing after the newline is taken from the socket; the
        // bytes that follow belong to the next readLine or readExactly.
        const auto n = ::recv (fd, &c, 1, 0);
        if (n <= 0)
        {
            if (n < 0 && errno == EINTR)
                continue;
            return false;
        }
        if (c == '\n')
            return true;
        // Tested after the newline, so with a limit of 16 a line of 16 characters passes and a
        // 17th character fails.
        if (line.size() >= maxLength)
            return false;
        line.push_back (c);
    }
}

bool readExactly (int fd, char* data, size_t size)
{
    while (size > 0)
    {
        if (! waitFor (fd, POLLIN, ioTimeoutMs))
            return false;
        const auto n = ::recv (fd, data, size, 0);
        if (n <= 0)
        {
            if (n < 0 && errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= (size_t) n;
    }
    return true;
}

// Serialises "find a running instance, else listen" between starts of the same user.
class ScopedStartLock
{
public:
    explicit ScopedStartLock (const juce::File& lockFile)
    {
        fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // Waits for as long as another start holds the lock. The kernel drops the lock when its
        // holder dies, so a crashed start does not block later ones.
        if (fd >= 0)
            while (::flock (fd, LOCK_EX) != 0 && errno == EINTR) {}
    }

    ~ScopedStartLock()
    {
        if (fd >= 0)
        {
            ::flock (fd, LOCK_UN);
            ::close (fd);
        }
    }

private:
    int fd = -1;
};
} // namespace

//==============================================================================
SingleInstanceChannel::SingleInstanceChannel()
    : juce::Thread ("KVInstanceListener"),
      alive (std::make_shared<std::atomic<bool>> (true))
{
}

SingleInstanceChannel::~SingleInstanceChannel()
{
    // Set first, so that command lines already posted to the message thread find false and leave
    // the deleted object alone.
    alive->store (false);

    // run() polls without a timeout, so the request to stop would not wake it; a byte in the pipe
    // does.
    if (wakePipe[1] >= 0)
    {
        const char c = 'x';
        [[maybe_unused]] auto ignored = ::write (wakePipe[1], &c, 1);
    }

    // The thread has to end before the descriptors it polls are closed.
    stopThread (2000);

    // Only a listener removes the socket file. After a hand-over listenFd is still -1, and the
    // running instance's socket stays.
    if (listenFd >= 0)
    {
        ::close (listenFd);
        ::unlink (socketFile.getFullPathName().toRawUTF8());
    }

    for (int fd : wakePipe)
        if (fd >= 0)
            ::close (fd);
}

juce::File SingleInstanceChannel::getSocketFile()
{
    auto folder = PlatformFolders::getRuntimeFolder();

    // Without a private run-time folder, use a folder of our own that only the user can enter.
    if (folder == PlatformFolders::getOptionsFolder())
        folder = folder.getChildFile ("run");

    return folder.getChildFile ("Korvane.settings.socket");
}

bool SingleInstanceChannel::send (const juce::File& file, const juce::String& commandLine, juce::String& error)
{
    sockaddr_un address;
    if (! makeAddress (file, address))
    {
        error = "The socket path is too long: " + file.getFullPathName();
        return false;
    }

    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
    {
        error = "Cannot create a socket: " + errnoText();
        return false;
    }

    bool ok = false;
    if (::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
    {
        error = "No running instance answers (" + errnoText() + ")";
    }
    else
    {
        // The length counts UTF-8 bytes, not characters: "é.gig" has 5 characters and is announced
        // as 6.
        const auto bytes = commandLine.toStdString();
        const auto head = std::string (magicLine) + "\n" + std::to_string (bytes.size()) + "\n";

        std::string answer;
        if (bytes.size() > maxCommandLineBytes)
            error = "The command line is too long to hand over";
        else if (! writeAll (fd, head.data(), head.size()) || ! writeAll (fd, bytes.data(), bytes.size()))
            error = "The running instance did not take the command line";
        else if (! readLine (fd, answer, 16) || answer != "OK")
            error = "The running instance did not acknowledge the command line";
        else
            ok = true;
    }

    ::close (fd);
    return ok;
}

SingleInstanceChannel::Outcome SingleInstanceChannel::start (const juce::String& commandLine,
                                                             std::function<void (const juce::String&)> onCommandLine,
                                                             juce::String& error)
{
    socketFile = getSocketFile();
    const auto folder = socketFile.getParentDirectory();

    if (! folder.isDirectory())
    {
        if (auto r = folder.createDirectory(); r.failed())
        {
            error = "Cannot create " + folder.getFullPathName() + ": " + r.getErrorMessage();
            return Outcome::failed;
        }
        ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
    }

    struct stat st {};
    // Checked for a new and an existing folder alike. A permission bit for group or others fails
    // the start: 0755 & 077 leaves 055, while 0700 leaves 0.
    if (::stat (folder.getFullPathName().toRawUTF8(), &st) != 0 || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
    {
        error = "The folder " + folder.getFullPathName() + " is not private to this user";
        return Outcome::failed;
    }

    // Held until start() returns, so a second start waits here and then finds this one's socket
    // already listening.
    ScopedStartLock startLock (folder.getChildFile ("Korvane.settings.lock"));

    juce::String sendError;
    if (socketFile.exists() && send (socketFile, commandLine, sendError))
        return Outcome::handedOver;

    sockaddr_un address;
    if (! makeAddress (socketFile, address))
    {
        error = "The socket path is too long: " + socketFile.getFullPathName();
        return Outcome::failed;
    }

    // Nobody answers on a socket left behind by an instance that crashed.
    ::unlink (socketFile.getFullPathName().toRawUTF8());

    listenFd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd < 0)
    {
        error = "Cannot create a socket: " + errnoText();
        return Outcome::failed;
    }

    // The order matters: bind creates the socket file, chmod needs it to exist, and listen comes
    // after that, so no connection is taken before the mode is 0600.
    if (::bind (listenFd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || ::chmod (socketFile.getFullPathName().toRawUTF8(), 0600) != 0
        || ::listen (listenFd, 8) != 0
        || ::pipe2 (wakePipe, O_CLOEXEC) != 0)
    {
        error = "Cannot listen on " + socketFile.getFullPathName() + ": " + errnoText();
        ::close (listenFd);
        listenFd = -1;
        return Outcome::failed;
    }

    receiver = std::move (onCommandLine);
    startThread();
    return Outcome::listening;
}

void SingleInstanceChannel::run()
{
    while (! threadShouldExit())
    {
        pollfd fds[2] = { { listenFd, POLLIN, 0 }, { wakePipe[0], POLLIN, 0 } };
        const int r = ::poll (fds, 2, -1);

        if (r < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }

        if ((fds[1].revents & POLLIN) != 0 || ! alive->load())
            return;

        if ((fds[0].revents & POLLIN) != 0)
        {
            const int connection = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0)
            {
                serve (connection);
                ::close (connection);
            }
        }
    }
}

// A return before the answer drops the connection without "OK", and the sender's send() then
// reports failure.
void SingleInstanceChannel::serve (int connection)
{
    ucred peer {};
    socklen_t length = sizeof (peer);
    if (::getsockopt (connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid())
        return;

    std::string line;
    if (! readLine (connection, line, 64) || line != magicLine)
        return;
    // stoull would throw on an empty line or on plain text; at most 16 digits, up to
    // 9999999999999999, also fit in 64 bits.
    if (! readLine (connection, line, 16) || line.empty() || line.find_first_not_of ("0123456789") != std::string::npos)
        return;

    const auto size = (size_t) std::stoull (line);
    if (size > maxCommandLineBytes)
        return;

    std::string bytes (size, '\0');
    if (size > 0 && ! readExactly (connection, bytes.data(), size))
        return;

    // Answered once all bytes are in, without waiting for the message thread, so the sender can
    // end while the command line is still queued.
    writeAll (connection, "OK\n", 3);

    const auto commandLine = juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
    auto stillAlive = alive;
    auto* self = this;
    // The destructor runs on the message thread too, so the object cannot go away between the
    // check and the call.
    juce::MessageManager::callAsync ([stillAlive, self, commandLine]
                                     {
                                         if (stillAlive->load() && self->receiver)
                                             self->receiver (commandLine);
                                     });
}
