#include "base/SafeFileWriter.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>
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

std::atomic<SafeFileWriter::WriteFunction> writeFunction { nullptr };

ssize_t writeSome (int fd, const void* data, size_t numBytes)
{
    if (auto* f = writeFunction.load())
        return f (fd, data, numBytes);

    return ::write (fd, data, numBytes);
}

bool writeAll (int fd, const char* data, size_t numBytes)
{
    while (numBytes > 0)
    {
        const auto n = writeSome (fd, data, numBytes);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
        {
            errno = EIO;
            return false;
        }
        data += n;
        numBytes -= (size_t) n;
    }
    return true;
}

bool readAllAt (int fd, char* data, size_t numBytes, off_t offset)
{
    while (numBytes > 0)
    {
        const auto n = ::pread (fd, data, numBytes, offset);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
        {
            errno = EIO;   // the file became shorter while it was read
            return false;
        }
        data += n;
        offset += n;
        numBytes -= (size_t) n;
    }
    return true;
}

/** The file a path finally names, following symbolic links (also one whose end does
    not exist yet); false when the links go round in circles or nest too deep. */
bool followLinks (const juce::File& start, juce::File& result, int& err)
{
    auto path = start.getFullPathName().toStdString();

    for (int level = 0; level < 40; ++level)
    {
        struct stat st {};

        if (::lstat (path.c_str(), &st) != 0 || ! S_ISLNK (st.st_mode))
        {
            result = juce::File (juce::String (path));
            return true;
        }

        std::vector<char> buffer (PATH_MAX + 1);
        const auto n = ::readlink (path.c_str(), buffer.data(), buffer.size() - 1);

        if (n < 0)
        {
            err = errno;
            return false;
        }

        const std::string link (buffer.data(), (size_t) n);
        path = (! link.empty() && link[0] == '/')
                   ? link
                   : juce::File (juce::String (path)).getParentDirectory().getChildFile (juce::String (link)).getFullPathName().toStdString();
    }

    err = ELOOP;
    return false;
}

/** Writes the bytes to the open file, flushes them to the disk (unless told not to)
    and closes it: 0, or the first error. */
int writeFlushAndClose (int fd, const void* data, size_t numBytes, bool flush)
{
    int err = 0;
    if (! writeAll (fd, static_cast<const char*> (data), numBytes))
        err = errno;
    else if (flush && ::fsync (fd) != 0)
        err = errno;

    if (::close (fd) != 0 && err == 0)
        err = errno;

    return err;
}

/** What an overwrite in place left in the target. */
enum class InPlace { written, untouched, restored, mayBeIncomplete };

struct InPlaceOutcome
{
    InPlace state = InPlace::written;
    int err = 0;
};

/** Copies the finished temporary file's bytes into the target itself, for a target
    with more than one hard link: every name keeps seeing the same, new, file.
    Nothing of the old file is overwritten before the room for the whole new version
    is reserved, so a full disk leaves it untouched. The old bytes are held meanwhile:
    should a write fail all the same (a failing device), they are put back. */
InPlaceOutcome overwriteInPlace (const juce::File& target, const void* data, size_t numBytes, bool flush)
{
    const auto* path = target.getFullPathName().toRawUTF8();
    bool canRestore = true;
    int fd = ::open (path, O_RDWR | O_CLOEXEC);

    if (fd < 0 && errno == EACCES)
    {
        // A file we may write but not read: overwritten without a way back.
        canRestore = false;
        fd = ::open (path, O_WRONLY | O_CLOEXEC);
    }

    if (fd < 0)
        return { InPlace::untouched, errno };

    const auto giveUp = [fd] (InPlace state, int err) -> InPlaceOutcome
    {
        ::close (fd);
        return { state, err };
    };

    struct stat st {};
    if (::fstat (fd, &st) != 0)
        return giveUp (InPlace::untouched, errno);

    const auto oldSize = st.st_size;
    std::vector<char> old;

    if (canRestore)
    {
        old.resize ((size_t) oldSize);
        if (! readAllAt (fd, old.data(), old.size(), 0))
            return giveUp (InPlace::untouched, errno);
    }

    if (numBytes > 0)
    {
        if (const int err = ::posix_fallocate (fd, 0, (off_t) numBytes); err != 0)
        {
            // A reservation that failed part-way may have made the file longer.
            ::ftruncate (fd, oldSize);
            return giveUp (InPlace::untouched, err);
        }
    }

    int err = 0;

    if (::lseek (fd, 0, SEEK_SET) != 0 || ! writeAll (fd, static_cast<const char*> (data), numBytes))
        err = errno;
    else if ((off_t) numBytes < oldSize && ::ftruncate (fd, (off_t) numBytes) != 0)
        err = errno;
    else if (flush && ::fsync (fd) != 0)
        err = errno;

    if (err == 0)
    {
        if (::close (fd) != 0)
            return { InPlace::mayBeIncomplete, errno };

        return { InPlace::written, 0 };
    }

    const bool restored = canRestore
                          && ::lseek (fd, 0, SEEK_SET) == 0
                          && writeAll (fd, old.data(), old.size())
                          && ::ftruncate (fd, oldSize) == 0
                          && (! flush || ::fsync (fd) == 0);

    return giveUp (restored ? InPlace::restored : InPlace::mayBeIncomplete, err);
}

juce::Result writeWhole (const juce::File& requested, const void* data, size_t numBytes, bool flush)
{
    if (requested.getFullPathName().isEmpty())
        return juce::Result::fail ("Could not write a file without a name");

    // A symbolic link stays a link: the file it leads to is the one replaced.
    juce::File target;
    int linkError = 0;

    if (! followLinks (requested, target, linkError))
        return failure (requested, "cannot follow the symbolic link", linkError);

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

    int err = writeFlushAndClose (fd, data, numBytes, flush);

    if (err != 0)
    {
        ::unlink (pattern.c_str());
        return failure (target, "writing failed", err);
    }

    // A file with other hard links is overwritten in place once the complete new
    // version is safely on disk (a rename would leave the other names on the old file).
    // Should that fail, the old file stays as it was (or is put back) and the complete
    // new version stays beside it.
    if (st.st_nlink > 1 && S_ISREG (st.st_mode))
    {
        const auto outcome = overwriteInPlace (target, data, numBytes, flush);

        if (outcome.state != InPlace::written)
        {
            const auto kept = juce::String (pattern);
            const auto what = outcome.state == InPlace::untouched ? "cannot overwrite the hard-linked file, which is left as it was; the new version is kept as "
                            : outcome.state == InPlace::restored  ? "cannot overwrite the hard-linked file; its old contents were put back and the new version is kept as "
                                                                  : "cannot overwrite the hard-linked file, which may now be incomplete; the new version is kept as ";
            return failure (target, what + kept, outcome.err);
        }

        ::unlink (pattern.c_str());
        return juce::Result::ok();
    }

    if (::rename (pattern.c_str(), target.getFullPathName().toRawUTF8()) != 0)
    {
        err = errno;
        ::unlink (pattern.c_str());
        return failure (target, "cannot replace the file", err);
    }

    if (flush)
    {
        const int dirFd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
        if (dirFd >= 0)
        {
            ::fsync (dirFd);
            ::close (dirFd);
        }
    }

    return juce::Result::ok();
}
} // namespace

juce::Result SafeFileWriter::write (const juce::File& target, const void* data, size_t numBytes)
{
    return writeWhole (target, data, numBytes, true);
}

juce::Result SafeFileWriter::writeScratch (const juce::File& target, const void* data, size_t numBytes)
{
    return writeWhole (target, data, numBytes, false);
}

void SafeFileWriter::setWriteFunction (WriteFunction f)
{
    writeFunction = f;
}

juce::Result SafeFileWriter::write (const juce::File& target, const juce::String& text)
{
    return write (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::Result SafeFileWriter::write (const juce::File& target, const juce::MemoryBlock& block)
{
    return write (target, block.getData(), block.getSize());
}
