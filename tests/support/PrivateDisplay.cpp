/*
 * Starts Xvfb as a child process and points DISPLAY at it, putting the old value back on
 * destruction. The child reports its display number through a pipe, and the constructor blocks
 * until that line is complete or the wait fails. Only then is pid set, so after a failed start
 * isRunning() is false, error holds the reason and the destructor leaves DISPLAY alone.
 */
#include "PrivateDisplay.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kvtest
{

PrivateDisplay::PrivateDisplay()
{
    int fds[2];
    if (pipe (fds) != 0)
    {
        error = std::string ("no pipe for Xvfb: ") + std::strerror (errno);
        return;
    }

    // Xvfb picks a free display number itself and writes it to the descriptor given.
    const std::string fdText = std::to_string (fds[1]);
    // KV_PRIVATE_DISPLAY_SIZE ("1280x800") gives the screen another size.
    std::string screen = "1920x1080";
    if (const char* size = std::getenv ("KV_PRIVATE_DISPLAY_SIZE"); size != nullptr && *size != 0)
        screen = size;
    std::vector<std::string> args { "Xvfb", "-displayfd", fdText, "-screen", "0", screen + "x24", "-nolisten", "tcp" };
    std::vector<char*> argv;
    // The pointers refer into the strings of args, which must stay unchanged until execvp().
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    const pid_t parent = getpid();
    const pid_t child = fork();

    if (child < 0)
    {
        error = std::string ("could not start Xvfb: ") + std::strerror (errno);
        close (fds[0]);
        close (fds[1]);
        return;
    }

    if (child == 0)
    {
        prctl (PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl() took effect, no signal would follow, so the child
        // checks for a new parent itself.
        if (getppid() != parent)
            _exit (1);
        close (fds[0]);
        const int devNull = open ("/dev/null", O_WRONLY);
        dup2 (devNull, 1);
        dup2 (devNull, 2);
        execvp ("Xvfb", argv.data());
        _exit (127);
    }

    // With the parent's copy closed, read() returns 0 once the child has exited, so a failed
    // execvp() ends the loop without the full wait.
    close (fds[1]);

    std::string number;
    pollfd p { fds[0], POLLIN, 0 };

    // The number arrives, ended by a line feed, once the server accepts clients.
    while (number.empty() || number.back() != '\n')
    {
        if (poll (&p, 1, 30000) <= 0)
            break;

        char buffer[32];
        const auto n = read (fds[0], buffer, sizeof (buffer));
        if (n <= 0)
            break;
        number.append (buffer, (size_t) n);
    }

    close (fds[0]);

    if (number.empty() || number.back() != '\n')
    {
        error = "Xvfb did not start";
        kill (child, SIGKILL);
        waitpid (child, nullptr, 0);
        return;
    }

    // Removes the line feed: "99\n" becomes "99" and DISPLAY ":99".
    number.pop_back();
    pid = (int) child;

    if (const char* old = std::getenv ("DISPLAY"))
    {
        hadPreviousDisplay = true;
        previousDisplay = old;
    }

    setenv ("DISPLAY", (":" + number).c_str(), 1);
}

PrivateDisplay::~PrivateDisplay()
{
    if (pid <= 0)
        return;

    kill ((pid_t) pid, SIGTERM);
    waitpid ((pid_t) pid, nullptr, 0);

    if (hadPreviousDisplay)
        setenv ("DISPLAY", previousDisplay.c_str(), 1);
    else
        unsetenv ("DISPLAY");
}

} // namespace kvtest
