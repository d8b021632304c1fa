#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvtest
{

/**
    Named pipes (FIFOs) that a test hands to the program as files, watched so that a
    reader that opens one never hangs the test: while it exists, a thread keeps trying
    to open each pipe's writing end without blocking. That only succeeds while some
    reader holds the pipe open (or waits in open()); the writing end is closed at once,
    so the reader sees the end of the file and goes on. Each such release is counted:
    a program that opens only regular files leaves the count at zero.
*/
class PipeReleaser
{
public:
    PipeReleaser() = default;

    ~PipeReleaser()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    /** Makes a FIFO at the path (false when that fails) and watches it. */
    bool make (const juce::File& file)
    {
        if (::mkfifo (file.getFullPathName().toRawUTF8(), 0600) != 0)
            return false;
        watch (file);
        return true;
    }

    /** Watches an existing FIFO. Call before the program may open it. */
    void watch (const juce::File& file)
    {
        const bool first = paths.empty();
        {
            const juce::ScopedLock sl (lock);
            paths.push_back (file.getFullPathName().toStdString());
        }
        if (first)
            thread = std::thread ([this] { run(); });
    }

    /** How many times a reader was found holding or waiting on a watched pipe. */
    int getReleases() const noexcept   { return releases.load(); }

private:
    void run()
    {
        while (running)
        {
            std::vector<std::string> copy;
            {
                const juce::ScopedLock sl (lock);
                copy = paths;
            }

            for (auto& path : copy)
            {
                const int fd = ::open (path.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                {
                    ::close (fd);
                    ++releases;
                }
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    }

    juce::CriticalSection lock;
    std::vector<std::string> paths;
    std::atomic<bool> running { true };
    std::atomic<int> releases { 0 };
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (PipeReleaser)
};

} // namespace kvtest
