#include "JackSocketRedirect.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <db.h>
#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kvtest
{

namespace
{
constexpr char socketPrefix[] = "/dev/shm/jack_";

// JACK's semaphores and metadata also live under this prefix but are not sockets: they
// are shared by name with the server, which keys them by its own name already.
bool isJackSocket (const char* path)
{
    if (path == nullptr || std::strncmp (path, socketPrefix, sizeof (socketPrefix) - 1) != 0)
        return false;
    const char* rest = path + sizeof (socketPrefix) - 1;
    return std::strncmp (rest, "sem.", 4) != 0 && std::strncmp (rest, "db-", 3) != 0;
}

template <typename Function>
Function next (const char* name)
{
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}

// A local socket address with its path moved; false when it stays as it is.
bool redirectAddress (const sockaddr* address, socklen_t length, sockaddr_un& moved, socklen_t& movedLength)
{
    if (address == nullptr || address->sa_family != AF_UNIX || length <= offsetof (sockaddr_un, sun_path)
         || length > sizeof (sockaddr_un))
        return false;

    char path[sizeof (moved.sun_path) + 1] {};
    std::memcpy (path, reinterpret_cast<const sockaddr_un*> (address)->sun_path, length - offsetof (sockaddr_un, sun_path));

    char buffer[sizeof (moved.sun_path)];
    const char* target = redirectedJackSocketPath (path, buffer, sizeof (buffer));
    if (target == path)
        return false;

    std::memset (&moved, 0, sizeof (moved));
    moved.sun_family = AF_UNIX;
    std::strncpy (moved.sun_path, target, sizeof (moved.sun_path) - 1);
    movedLength = (socklen_t) (offsetof (sockaddr_un, sun_path) + std::strlen (moved.sun_path) + 1);
    return true;
}
// The C library's (or Berkeley DB's) own definition of a function this file replaces. In
// the test process libjack and its database library are opened by JUCE without adding
// them to the global scope, where RTLD_NEXT does not look: the loaded library is asked.
template <typename Function>
Function nextIn (const char* library, const char* name)
{
    if (auto f = next<Function> (name))
        return f;
    if (void* handle = dlopen (library, RTLD_NOW | RTLD_NOLOAD))
        return reinterpret_cast<Function> (dlsym (handle, name));
    return nullptr;
}

using EnvironmentOpen = int (*) (DB_ENV*, const char*, u_int32_t, int);
EnvironmentOpen realEnvironmentOpen = nullptr;

// JACK keeps its metadata in one Berkeley DB environment per user ("/dev/shm/jack_db-<uid>"),
// opened by every server and client, and a server that stops deletes its files: the
// clients and servers of the other tests then fail to open it, or fault on its memory.
// Each test's environment goes to its server's folder instead.
int openEnvironmentInFolder (DB_ENV* environment, const char* home, u_int32_t flags, int mode)
{
    constexpr char databasePrefix[] = "/dev/shm/jack_db-";
    const char* folder = std::getenv (jackSocketFolderVariable);
    char moved[512];

    if (home != nullptr && folder != nullptr && folder[0] != 0
         && std::strncmp (home, databasePrefix, sizeof (databasePrefix) - 1) == 0)
    {
        const int written = std::snprintf (moved, sizeof (moved), "%s/%s", folder, home + sizeof ("/dev/shm/") - 1);
        if (written > 0 && (unsigned long) written < sizeof (moved))
        {
            if (mkdir (moved, S_IRWXU | S_IRWXG) == 0 || errno == EEXIST)
                home = moved;
        }
    }

    return realEnvironmentOpen (environment, home, flags, mode);
}

using DatabaseOpen = int (*) (DB*, DB_TXN*, const char*, const char*, DBTYPE, u_int32_t, int);
DatabaseOpen realDatabaseOpen = nullptr;

// JACK opens the database file itself by its full path in /dev/shm, which the
// environment's home does not move: it goes to the server's folder too.
int openDatabaseInFolder (DB* database, DB_TXN* transaction, const char* file, const char* name, DBTYPE type,
                          u_int32_t flags, int mode)
{
    constexpr char databasePrefix[] = "/dev/shm/jack_db-";
    const char* folder = std::getenv (jackSocketFolderVariable);
    char moved[512];

    if (file != nullptr && folder != nullptr && folder[0] != 0
         && std::strncmp (file, databasePrefix, sizeof (databasePrefix) - 1) == 0)
    {
        const int written = std::snprintf (moved, sizeof (moved), "%s/%s", folder, file + sizeof ("/dev/shm/") - 1);
        if (written > 0 && (unsigned long) written < sizeof (moved))
            file = moved;
    }

    return realDatabaseOpen (database, transaction, file, name, type, flags, mode);
}
} // namespace

const char* redirectedJackSocketPath (const char* path, char* buffer, unsigned long size)
{
    if (! isJackSocket (path))
        return path;

    const char* folder = std::getenv (jackSocketFolderVariable);
    if (folder == nullptr || folder[0] == 0)
        return path;

    const int written = std::snprintf (buffer, size, "%s/%s", folder, path + sizeof ("/dev/shm/") - 1);
    return written > 0 && (unsigned long) written < size ? buffer : path;
}

const char* redirectedJackSharedMemoryName (const char* name, char* buffer, unsigned long size)
{
    constexpr char prefix[] = "/jack-";
    if (name == nullptr || std::strncmp (name, prefix, sizeof (prefix) - 1) != 0)
        return name;

    const char* folder = std::getenv (jackSocketFolderVariable);
    if (folder == nullptr || folder[0] == 0)
        return name;

    const char* slash = std::strrchr (folder, '/');
    const char* folderName = slash != nullptr ? slash + 1 : folder;
    const int written = std::snprintf (buffer, size, "%s.%s", name, folderName);
    return written > 0 && (unsigned long) written < size ? buffer : name;
}

} // namespace kvtest

extern "C"
{

int shm_open (const char* name, int flags, mode_t mode)
{
    static const auto real = kvtest::next<int (*) (const char*, int, mode_t)> ("shm_open");
    char buffer[256];
    return real (kvtest::redirectedJackSharedMemoryName (name, buffer, sizeof (buffer)), flags, mode);
}

int shm_unlink (const char* name)
{
    static const auto real = kvtest::next<int (*) (const char*)> ("shm_unlink");
    char buffer[256];
    return real (kvtest::redirectedJackSharedMemoryName (name, buffer, sizeof (buffer)));
}

int bind (int socket, const sockaddr* address, socklen_t length)
{
    static const auto real = kvtest::next<int (*) (int, const sockaddr*, socklen_t)> ("bind");
    sockaddr_un moved;
    socklen_t movedLength = 0;
    if (kvtest::redirectAddress (address, length, moved, movedLength))
        return real (socket, reinterpret_cast<const sockaddr*> (&moved), movedLength);
    return real (socket, address, length);
}

int connect (int socket, const sockaddr* address, socklen_t length)
{
    static const auto real = kvtest::next<int (*) (int, const sockaddr*, socklen_t)> ("connect");
    sockaddr_un moved;
    socklen_t movedLength = 0;
    if (kvtest::redirectAddress (address, length, moved, movedLength))
        return real (socket, reinterpret_cast<const sockaddr*> (&moved), movedLength);
    return real (socket, address, length);
}

int db_env_create (DB_ENV** environment, u_int32_t flags)
{
    static const auto real = kvtest::nextIn<int (*) (DB_ENV**, u_int32_t)> ("libdb-5.3.so", "db_env_create");
    if (real == nullptr)
        return ENOSYS;

    const int result = real (environment, flags);
    if (result == 0 && environment != nullptr && *environment != nullptr && (*environment)->open != nullptr)
    {
        // Every environment shares the library's one open function.
        if (kvtest::realEnvironmentOpen == nullptr)
            kvtest::realEnvironmentOpen = (*environment)->open;
        if ((*environment)->open == kvtest::realEnvironmentOpen)
            (*environment)->open = kvtest::openEnvironmentInFolder;
    }
    return result;
}

int db_create (DB** database, DB_ENV* environment, u_int32_t flags)
{
    static const auto real = kvtest::nextIn<int (*) (DB**, DB_ENV*, u_int32_t)> ("libdb-5.3.so", "db_create");
    if (real == nullptr)
        return ENOSYS;

    const int result = real (database, environment, flags);
    if (result == 0 && database != nullptr && *database != nullptr && (*database)->open != nullptr)
    {
        if (kvtest::realDatabaseOpen == nullptr)
            kvtest::realDatabaseOpen = (*database)->open;
        if ((*database)->open == kvtest::realDatabaseOpen)
            (*database)->open = kvtest::openDatabaseInFolder;
    }
    return result;
}

int unlink (const char* path)
{
    static const auto real = kvtest::next<int (*) (const char*)> ("unlink");
    char buffer[sizeof (sockaddr_un::sun_path)];
    return real (kvtest::redirectedJackSocketPath (path, buffer, sizeof (buffer)));
}

} // extern "C"
