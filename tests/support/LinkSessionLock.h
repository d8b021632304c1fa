#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kvtest
{

/**
    Held by a test for as long as it has a tempo-sync session switched on. Sessions find
    each other across processes on this machine, so a test running beside another one
    would meet its session as a peer: its tempo or its bar would reach the other test.
    The lock is a file lock shared by every test process of the machine (released by the
    kernel if a test dies), so such tests wait for one another instead.
*/
class LinkSessionLock
{
public:
    LinkSessionLock()
    {
        fd = ::open ("/tmp/kvtest-link-session.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);

        if (fd >= 0)
            while (::flock (fd, LOCK_EX) != 0) {}
    }

    ~LinkSessionLock()
    {
        if (fd >= 0)
        {
            ::flock (fd, LOCK_UN);
            ::close (fd);
        }
    }

    LinkSessionLock (const LinkSessionLock&) = delete;
    LinkSessionLock& operator= (const LinkSessionLock&) = delete;

private:
    int fd = -1;
};

} // namespace kvtest
