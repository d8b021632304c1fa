#include "base/SafeFileWriter.h"

#include "TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
