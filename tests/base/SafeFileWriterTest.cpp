#include "base/SafeFileWriter.h"

#include "TempFolder.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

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
    ASSERT_EQ (::symlink ("link.gig", chain.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("shows/new.gig", dangling.getFullPathName().toRawUTF8()), 0);

    ASSERT_TRUE (SafeFileWriter::write (chain, juce::String ("through the chain")).wasOk());
    EXPECT_TRUE (chain.isSymbolicLink());
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (real.loadFileAsString(), "through the chain");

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

    ASSERT_TRUE (SafeFileWriter::write (gig, juce::String ("new version")).wasOk());
    EXPECT_EQ (other.loadFileAsString(), "new version") << "both names still lead to one file";

    struct stat st {};
    ::stat (gig.getFullPathName().toRawUTF8(), &st);
    EXPECT_EQ (st.st_nlink, 2u);
    EXPECT_EQ (temp.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"), 0);
}
