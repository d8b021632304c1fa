/*
 * Exercises replacing a file's contents so that a reader finds either the old bytes or the new
 * ones, also through symbolic links and for files with several hard links. Failures are provoked
 * in two ways: withSmallDisk() gives a test a real disk that runs full, and FailingDisk stands in
 * for the write call and breaks off part way. After a failure the tests read the old bytes under
 * each name and use keptVersion() to find the file in which the new version was kept. Several
 * tests also look for hidden names, since a leftover temporary file would be one.
 */
#include "base/SafeFileWriter.h"

#include "TempFolder.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

namespace
{
    // The struct starts zeroed, so a file that cannot be examined counts as 0 links and fails the
    // comparisons with 2.
    nlink_t linkCount (const juce::File& f)
    {
        struct stat st {};
        ::stat (f.getFullPathName().toRawUTF8(), &st);
        return st.st_nlink;
    }

    /** The file a failure names as holding the new version ("... kept as <path> (reason)"). */
    juce::File keptVersion (const juce::Result& r)
    {
        // The path ends at the last " (" because the reason follows it in brackets; a folder name
        // that itself contains " (" therefore stays whole. A message without "kept as " gives an
        // empty path and so an empty File.
        const auto path = r.getErrorMessage().fromFirstOccurrenceOf ("kept as ", false, false).upToLastOccurrenceOf (" (", false, false);
        return path.isEmpty() ? juce::File() : juce::File (path);
    }

    juce::MemoryBlock bytes (size_t size, char fill)
    {
        juce::MemoryBlock b (size);
        std::memset (b.getData(), fill, size);
        return b;
    }

    juce::MemoryBlock contentOf (const juce::File& f)
    {
        juce::MemoryBlock b;
        f.loadFileAsData (b);
        return b;
    }

    /** Runs the body with a small tmpfs mounted on the folder, on a thread of its own in
        a mount namespace of its own, so that nothing else ever sees the mount (it goes
        with the thread). False when this system does not let us mount one. */
    bool withSmallDisk (const juce::File& folder, const char* size, const std::function<void()>& body)
    {
        // Written by the thread and read after join(), so it needs no lock.
        bool mounted = false;

        // A separate thread is needed because unshare changes the calling thread's namespace and
        // there is no way back here. Joining at once also keeps the captured references valid.
        std::thread ([&]
        {
            const auto* path = folder.getFullPathName().toRawUTF8();

            // A new namespace starts with copies of the mounts, which may still pass changes on to
            // the old one. Making the whole tree private first keeps the tmpfs from appearing
            // outside.
            if (::unshare (CLONE_NEWNS) != 0 || ::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return;

            const auto options = juce::String ("size=") + size;
            if (::mount ("kvtest", path, "tmpfs", 0, options.toRawUTF8()) != 0)
                return;

            // Set before the body runs, so a body that leaves early through a failed ASSERT still
            // counts as having had its disk.
            mounted = true;
            body();
            ::umount2 (path, MNT_DETACH);
        }).join();

        return mounted;
    }

    /** A write function that, for the file with the given inode, writes the first few
        bytes it is handed and then fails with the given error, once. */
    struct FailingDisk
    {
        // The state is static because the writer takes a plain function pointer, which cannot
        // carry an object. A test sets these three values before installing write().
        static inline ino_t inode = 0;
        static inline int callsToFail = 0;
        static inline int error = 0;

        static ssize_t write (int fd, const void* data, size_t numBytes)
        {
            struct stat st {};

            // The file is recognised by inode, since a descriptor carries no name. Writes to other
            // files, such as the one that keeps the new version, go straight through.
            if (callsToFail > 0 && ::fstat (fd, &st) == 0 && st.st_ino == inode)
            {
                // Starting from 2, the first matching call compares 2, leaves 1 and writes at most
                // 5 bytes. The next compares 1, leaves 0 and fails with the chosen error. From
                // then on writes work again, which lets the old bytes be put back.
                if (callsToFail-- == 2)
                    return ::write (fd, data, std::min<size_t> (numBytes, 5));

                errno = error;
                return -1;
            }

            return ::write (fd, data, numBytes);
        }
    };
}

TEST (SafeFileWriter, ReplacesWholeFilesAndLeavesNoTemporaryFiles)
{
    kvtest::TempFolder temp;
    const auto target = temp / "gig.gig";

    ASSERT_TRUE (SafeFileWriter::write (target, juce::String ("first version")).wasOk());
    ::chmod (target.getFullPathName().toRawUTF8(), 0640);
    ASSERT_TRUE (SafeFileWriter::write (target, juce::String ("second")).wasOk());

    EXPECT_EQ (target.loadFileAsString(), "second");
    struct stat st {};
    ::stat (target.getFullPathName().toRawUTF8(), &st);
    EXPECT_EQ (st.st_mode & 0777, 0640u) << "the replaced file keeps its permissions";
    // One visible entry, the target itself; the next check covers hidden names, which this one
    // leaves out.
    EXPECT_EQ (temp.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (temp.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"), 0);
}

TEST (SafeFileWriter, FailuresNameTheFileAndKeepTheOldVersion)
{
    kvtest::TempFolder temp;
    const auto target = temp / "kept.txt";
    target.replaceWithText ("old");

    const auto missingFolder = SafeFileWriter::write (temp / "no/such/folder/x.txt", juce::String ("x"));
    EXPECT_TRUE (missingFolder.failed());
    EXPECT_TRUE (missingFolder.getErrorMessage().contains ("x.txt"));

    // The target is an existing folder, which must be refused rather than replaced.
    const auto folder = SafeFileWriter::write (temp.get(), juce::String ("x"));
    EXPECT_TRUE (folder.failed());

    EXPECT_EQ (target.loadFileAsString(), "old");
}

TEST (SafeFileWriter, SymbolicLinksStayLinksAndTheirTargetIsReplaced)
{
    kvtest::TempFolder temp;
    const auto real = temp / "shows/real.gig";
    real.getParentDirectory().createDirectory();
    real.replaceWithText ("old");

    // A link to the file, a link to that link (relative), and a link whose end is missing.
    const auto link = temp / "link.gig";
    const auto chain = temp / "chain.gig";
    const auto dangling = temp / "dangling.gig";
    ASSERT_EQ (::symlink (real.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    // A relative link is resolved from the folder that holds the link, not from the working
    // directory, so "link.gig" means the one beside it.
    ASSERT_EQ (::symlink ("link.gig", chain.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("shows/new.gig", dangling.getFullPathName().toRawUTF8()), 0);

    ASSERT_TRUE (SafeFileWriter::write (chain, juce::String ("through the chain")).wasOk());
    EXPECT_TRUE (chain.isSymbolicLink());
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (real.loadFileAsString(), "through the chain");

    // The link's end does not exist yet, so the file has to be created where the link points, in
    // shows, and not in place of the link.
    ASSERT_TRUE (SafeFileWriter::write (dangling, juce::String ("made")).wasOk());
    EXPECT_TRUE (dangling.isSymbolicLink());
    EXPECT_EQ ((temp / "shows/new.gig").loadFileAsString(), "made");
    EXPECT_EQ ((temp / "shows").getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"), 0) << "no temporary file is left";

    // Links that go round in circles are refused with the system's reason.
    const auto loopA = temp / "a.gig";
    ASSERT_EQ (::symlink ("b.gig", loopA.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("a.gig", (temp / "b.gig").getFullPathName().toRawUTF8()), 0);
    const auto loop = SafeFileWriter::write (loopA, juce::String ("x"));
    ASSERT_TRUE (loop.failed());
    EXPECT_TRUE (loop.getErrorMessage().contains (std::strerror (ELOOP))) << loop.getErrorMessage();
}

TEST (SafeFileWriter, AHardLinkedFileKeepsItsOtherNames)
{
    kvtest::TempFolder temp;
    const auto gig = temp / "gig.gig";
    const auto other = temp / "backup-name.gig";
    gig.replaceWithText ("old");
    ASSERT_EQ (::link (gig.getFullPathName().toRawUTF8(), other.getFullPathName().toRawUTF8()), 0);

    // Renaming a new file over this name would part it from the other one, so reading through the
    // other name shows whether the inode was kept.
    ASSERT_TRUE (SafeFileWriter::write (gig, juce::String ("new version")).wasOk());
    EXPECT_EQ (other.loadFileAsString(), "new version") << "both names still lead to one file";

    ASSERT_TRUE (SafeFileWriter::write (gig, juce::String ("short")).wasOk());
    EXPECT_EQ (other.loadFileAsString(), "short") << "a shorter version leaves nothing of the longer one";
    EXPECT_EQ (gig.loadFileAsString(), "short");

    EXPECT_EQ (linkCount (gig), 2u);
    EXPECT_EQ (temp.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"), 0);
}

TEST (SafeFileWriter, AHardLinkedGigSavedOnAFullDiskKeepsItsOldBytes)
{
    kvtest::TempFolder temp;
    const auto disk = temp / "disk";
    ASSERT_TRUE (disk.createDirectory().wasOk());

    const auto gig = disk.getChildFile ("show.gig");
    const auto other = disk.getChildFile ("show-backup.gig");
    const auto oldBytes = bytes (3000, 'o');
    // Six pages of 4096 bytes, out of the sixteen that a 64k disk holds. With eight free, one copy
    // beside the old file leaves two, too few for the five more that the one-page old file needs
    // to grow to six.
    const auto newBytes = bytes (6 * 4096, 'n');
    // Results are collected out here because the files vanish with the mount; the checks run after
    // the thread has ended.
    juce::Result full = juce::Result::ok(), later = juce::Result::ok();
    juce::MemoryBlock underGig, underOther, inKept, afterRoom;
    nlink_t linksAfterRoom = 0;
    juce::File kept;

    const bool mounted = withSmallDisk (disk, "64k", [&]
    {
        ASSERT_TRUE (gig.replaceWithData (oldBytes.getData(), oldBytes.getSize()));
        ASSERT_EQ (::link (gig.getFullPathName().toRawUTF8(), other.getFullPathName().toRawUTF8()), 0);

        // Fill the disk up to 8 free pages: room for the new version once beside the old
        // file, but not for a second copy of it.
        struct statvfs fs {};
        // A failed ASSERT inside the lambda leaves just the lambda, not the test.
        ASSERT_EQ (::statvfs (disk.getFullPathName().toRawUTF8(), &fs), 0);
        ASSERT_GT (fs.f_bavail, 8u);
        const auto filler = disk.getChildFile ("filler");
        // The assertion above keeps this unsigned subtraction from wrapping round to a huge size.
        const auto fill = bytes ((fs.f_bavail - 8) * fs.f_bsize, 'f');
        ASSERT_TRUE (filler.replaceWithData (fill.getData(), fill.getSize()));

        full = SafeFileWriter::write (gig, newBytes);
        underGig = contentOf (gig);
        underOther = contentOf (other);
        kept = keptVersion (full);
        inKept = contentOf (kept);

        // Once there is room again the save goes through under both names.
        filler.deleteFile();
        // The kept copy takes up space too, and its contents were already read into inKept.
        kept.deleteFile();
        later = SafeFileWriter::write (gig, newBytes);
        afterRoom = contentOf (other);
        linksAfterRoom = linkCount (gig);
    });

    // Must come before the checks: without the mount the body did not run and the results still
    // hold their starting values.
    if (! mounted)
        GTEST_SKIP() << "cannot mount a small tmpfs in a mount namespace of our own here";

    ASSERT_TRUE (full.failed());
    EXPECT_TRUE (full.getErrorMessage().contains (std::strerror (ENOSPC))) << full.getErrorMessage();
    EXPECT_TRUE (full.getErrorMessage().contains ("left as it was")) << full.getErrorMessage();
    EXPECT_EQ (underGig.getSize(), oldBytes.getSize()) << "the file was cut";
    EXPECT_TRUE (underGig == oldBytes) << "the old bytes are kept";
    EXPECT_TRUE (underOther == oldBytes) << "under the other name too";
    EXPECT_EQ (kept.getParentDirectory(), disk) << full.getErrorMessage();
    EXPECT_TRUE (inKept == newBytes) << "the failure names the file that holds the new version: " << full.getErrorMessage();

    EXPECT_TRUE (later.wasOk()) << later.getErrorMessage();
    EXPECT_TRUE (afterRoom == newBytes);
    EXPECT_EQ (linksAfterRoom, 2u);
}

TEST (SafeFileWriter, AWriteFailingPartWayPutsTheOldBytesBackUnderEveryName)
{
    struct Case { int error; bool scratch; };
    // ENOSPC and EIO go through write(), and the last case sends the same failure through
    // writeScratch(), which must restore the file in the same way.
    const Case cases[] = { { ENOSPC, false }, { EIO, false }, { ENOSPC, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (std::strerror (c.error)) + (c.scratch ? ", scratch" : ""));
        kvtest::TempFolder temp;
        const auto gig = temp / "show.gig";
        const auto other = temp / "other-name.gig";
        gig.replaceWithText ("the old version of the gig");
        ASSERT_EQ (::link (gig.getFullPathName().toRawUTF8(), other.getFullPathName().toRawUTF8()), 0);

        struct stat st {};
        ASSERT_EQ (::stat (gig.getFullPathName().toRawUTF8(), &st), 0);
        // Taken once the file has its final inode, which both names share; a write through either
        // name would be caught.
        FailingDisk::inode = st.st_ino;
        FailingDisk::callsToFail = 2;
        FailingDisk::error = c.error;
        SafeFileWriter::setWriteFunction (&FailingDisk::write);

        const juce::String newVersion ("the new version, longer than the old one");
        const auto r = c.scratch ? SafeFileWriter::writeScratch (gig, newVersion.toRawUTF8(), newVersion.getNumBytesAsUTF8())
                                 : SafeFileWriter::write (gig, newVersion);
        // Taken out before the first ASSERT below, which could leave the test and hand the failing
        // function on to later ones.
        SafeFileWriter::setWriteFunction (nullptr);

        ASSERT_TRUE (r.failed());
        // Zero shows that both prepared calls reached this inode; otherwise the old text could be
        // intact simply because the file was not touched.
        EXPECT_EQ (FailingDisk::callsToFail, 0) << "the write to the file itself failed";
        EXPECT_TRUE (r.getErrorMessage().contains (std::strerror (c.error))) << r.getErrorMessage();
        EXPECT_EQ (gig.loadFileAsString(), "the old version of the gig");
        EXPECT_EQ (other.loadFileAsString(), "the old version of the gig");
        EXPECT_EQ (linkCount (gig), 2u);
        EXPECT_EQ (keptVersion (r).loadFileAsString(), newVersion) << r.getErrorMessage();
    }
}
