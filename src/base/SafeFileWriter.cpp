#include "base/SafeFileWriter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::Result failure (const juce::File& target, const juce::String& what, int err)
{
    return juce::Result::fail ("Could not write " + target.getFullPathName() + ": " + what + " ("
                               + juce::String (std::strerror (err)) + ")");
}

bool writeAll (int fd, const char* data, size_t numBytes)
{
    while (numBytes > 0)
    {
        const auto n = ::write (fd, data, numBytes);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        numBytes -= (size_t) n;
    }
    return true;
}
} // namespace

juce::Result SafeFileWriter::write (const juce::File& target, const void* data, size_t numBytes)
{
    if (target.getFullPathName().isEmpty())
        return juce::Result::fail ("Could not write a file without a name");

    if (target.isDirectory())
        return juce::Result::fail ("Could not write " + target.getFullPathName() + ": it is a folder");

    const auto folder = target.getParentDirectory();
    auto pattern = folder.getChildFile ("." + target.getFileName() + ".tmp-XXXXXX").getFullPathName().toStdString();

    const int fd = ::mkstemp (pattern.data());
    if (fd < 0)
        return failure (target, "cannot create a temporary file", errno);

    // Keep the permissions of a file that is being replaced; new files get the usual mode.
    struct stat st {};
    if (::stat (target.getFullPathName().toRawUTF8(), &st) == 0)
        ::fchmod (fd, st.st_mode & 07777);
    else
    {
        const mode_t mask = ::umask (0);
        ::umask (mask);
        ::fchmod (fd, 0666 & ~mask);
    }

    int err = 0;
    if (! writeAll (fd, static_cast<const char*> (data), numBytes))
        err = errno;
    else if (::fsync (fd) != 0)
        err = errno;

    if (::close (fd) != 0 && err == 0)
        err = errno;

    if (err != 0)
    {
        ::unlink (pattern.c_str());
        return failure (target, "writing failed", err);
    }

    if (::rename (pattern.c_str(), target.getFullPathName().toRawUTF8()) != 0)
    {
        err = errno;
        ::unlink (pattern.c_str());
        return failure (target, "cannot replace the file", err);
    }

    const int dirFd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0)
    {
        ::fsync (dirFd);
        ::close (dirFd);
    }

    return juce::Result::ok();
}

juce::Result SafeFileWriter::write (const juce::File& target, const juce::String& text)
{
    return write (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::Result SafeFileWriter::write (const juce::File& target, const juce::MemoryBlock& block)
{
    return write (target, block.getData(), block.getSize());
}
