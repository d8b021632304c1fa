#pragma once

namespace kvtest
{

/**
    Keeps the JACK sockets of one test apart from every other test's.

    JACK names a client's socket after the client alone ("/dev/shm/jack_<client>_<uid>_0"),
    whatever server it opens on: two clients of the same name ("Korvane") opening on two
    servers at once bind one path, and one of them is answered by the other's server. So
    while JACK_SOCKET_FOLDER_VARIABLE names a folder, the paths of JACK's sockets are moved
    into it (and so is JACK's metadata database, see db_env_create in the .cpp): in the
    test process by the bind, connect, unlink, shm_open, shm_unlink and db_env_create
    defined next to this function (they take the place of the C library's), and in the processes it starts
    (jackd, the program, the helper programs) by the same code loaded as a preload
    library (libkvjacksockets.so, built from this file). Every other path goes through as it is.
*/
constexpr const char* jackSocketFolderVariable = "KVTEST_JACK_SOCKET_FOLDER";

/** The name a shared-memory object of JACK's ("/jack-shm-registry", "/jack-<uid>-<n>")
    is given while JACK_SOCKET_FOLDER_VARIABLE names a folder: the name with the folder's
    own name after it. JACK keeps one registry of servers for the machine, with room for
    eight, and names each server's segments by their place in it: with a registry per
    folder, the servers of tests that run side by side neither fill one registry nor
    share a segment name. `buffer` receives a moved name. */
const char* redirectedJackSharedMemoryName (const char* name, char* buffer, unsigned long size);

/** The path `path` is moved to, or `path` itself when it is not one of JACK's sockets or
    no folder is set. `buffer` receives a moved path. */
const char* redirectedJackSocketPath (const char* path, char* buffer, unsigned long size);

} // namespace kvtest
