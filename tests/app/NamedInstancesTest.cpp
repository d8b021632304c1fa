/*
 * Checks how named instances, each an options file called Korvane.<name>, are listed, seeded and
 * deleted, using real files in a temporary folder. Listing and deletion take no path, so those
 * tests first put a RunningInstance in scope, which points the process-wide options store at a
 * file in that folder. Seeding is given its source file directly and needs none.
 */
#include "app/NamedInstances.h"
#include "base/AppProperties.h"
#include "base/KVApplicationProperties.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{
// Makes the process's options store use an options file in a folder of the test's own.
struct RunningInstance
{
    RunningInstance (const juce::File& folder, const juce::String& suffix)
        : file (folder.getChildFile ("Korvane." + suffix), KVApplicationProperties::createStorageParameters (suffix))
    {
        getAppProperties().setPropertiesFile (&file);
    }

    // The destructor body runs before members are destroyed, so the store lets go of the file
    // while it still exists.
    ~RunningInstance()   { getAppProperties().detachFrom (&file); }

    KVOptionsFile file;
};

// A failed ASSERT returns from this helper only; the calling test carries on.
void touch (const juce::File& f)   { ASSERT_TRUE (f.replaceWithText ("<PROPERTIES/>")); }
} // namespace

TEST (NamedInstances, EachInstanceListsTheOthers)
{
    kvtest::TempFolder temp;
    // Only Live and Rehearsal should be listed: the .corrupt file, the other prefix and the folder
    // below are decoys.
    for (auto* name : { "Korvane.settings", "Korvane.Live", "Korvane.Rehearsal", "Korvane.Live.corrupt", "Other.Gig" })
        touch (temp / name);
    (temp / "Korvane.Folder").createDirectory();

    {
        RunningInstance running (temp.get(), "settings");
        auto names = listNamedInstances();
        names.sort (false);
        EXPECT_EQ (names.joinIntoString (","), "Live,Rehearsal");
    }
    {
        // With Live running, Live drops out, yet settings is still not listed.
        RunningInstance running (temp.get(), "Live");
        EXPECT_EQ (listNamedInstances().joinIntoString (","), "Rehearsal");
    }
}

TEST (NamedInstances, SeedingCopiesTheRunningOptionsButNeverOverwrites)
{
    kvtest::TempFolder temp;
    const auto running = temp / "Korvane.settings";
    ASSERT_TRUE (running.replaceWithText ("<PROPERTIES><VALUE name=\"hippyMode\" val=\"1\"/></PROPERTIES>"));

    EXPECT_TRUE (seedNewInstanceOptions (running, "Stage"));
    EXPECT_EQ ((temp / "Korvane.Stage").loadFileAsString(), running.loadFileAsString());

    // Content unlike the source's, so an overwrite would show.
    ASSERT_TRUE ((temp / "Korvane.Existing").replaceWithText ("mine"));
    EXPECT_FALSE (seedNewInstanceOptions (running, "Existing"));
    EXPECT_EQ ((temp / "Korvane.Existing").loadFileAsString(), "mine");

    EXPECT_FALSE (seedNewInstanceOptions (running, "settings")) << "the same file";
    EXPECT_FALSE (seedNewInstanceOptions (temp / "Korvane.none", "Other")) << "nothing to copy";
    EXPECT_FALSE ((temp / "Korvane.Other").exists());
}

TEST (NamedInstances, Deleting)
{
    kvtest::TempFolder temp;
    touch (temp / "Korvane.settings");
    touch (temp / "Korvane.Live");
    (temp / "Korvane.Full").createDirectory();
    // This file is the only difference between Full, which must stay, and Empty, which may go.
    touch (temp / "Korvane.Full/x");
    (temp / "Korvane.Empty").createDirectory();

    RunningInstance running (temp.get(), "settings");
    EXPECT_TRUE (deleteNamedInstance ("Live"));
    EXPECT_FALSE ((temp / "Korvane.Live").exists());
    EXPECT_FALSE (deleteNamedInstance ("Live")) << "already gone";
    EXPECT_FALSE (deleteNamedInstance ("Full")) << "a folder goes only when empty";
    EXPECT_TRUE (deleteNamedInstance ("Empty"));
}
