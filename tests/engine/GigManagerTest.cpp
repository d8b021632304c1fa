// The gig's rackspace list: unique names, adding, deleting and moving with the
// program-change assignments following, and the program-change numbering itself; the
// blocks whose plug-ins are missing, listed with their files and rackspaces.

#include "EngineTestEnvironment.h"
#include "engine/RackSpacePlayback.h"
#include "base/OptionKeys.h"
#include "engine/BackgroundRackspace.h"
#include "engine/ChameleonAudioProcessor.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"

#include <gtest/gtest.h>

namespace
{
    juce::StringArray names (GigManager& gig)
    {
        juce::StringArray result;

        for (int i = 0; i < gig.getNumRackspaces(); ++i)
            result.add (gig.getRackspace (i)->getName());

        return result;
    }

    /** A gig with the background and global rackspaces and named rackspaces. */
    struct Gig
    {
        Gig (kvtest::EngineTestEnvironment& e, juce::StringArray rackspaceNames) : env (e)
        {
            env.gig->recreateBackgroundRackspace();
            env.gig->recreateGlobalRackspace (-1);

            for (auto& n : rackspaceNames)
                env.gig->addNewRackspace (n, true);
        }

        ~Gig()
        {
            env.gig->deleteAllRackspaces (true);
            env.gig->deleteGlobalRackspace();
            env.gig->deleteBackgroundRackspace();
        }

        kvtest::EngineTestEnvironment& env;
    };
}

TEST (RackspaceList, UniqueNamesFollowTheirRules)
{
    kvtest::EngineTestEnvironment env;
    auto& gig = *env.gig;
    EXPECT_EQ (gig.makeUniqueRackspaceName ({}), "Rackspace");

    Gig g (env, { "Rackspace", "Pad_0", "Pad_7", "Piano" });

    struct Case { const char* proposed; const char* expected; };

    for (auto c : { Case { "", "Rackspace_1" },
                    Case { "Pad_0", "Pad_0_1" },        // 0 is no count: it stays in the base
                    Case { "Pad_7", "Pad_1" },          // a taken count restarts from 1
                    Case { "piano", "piano_1" },        // case is ignored
                    Case { "Organ", "Organ" } })
        EXPECT_EQ (gig.makeUniqueRackspaceName (c.proposed), c.expected) << c.proposed;

    // A name taken only by the excepted rackspace stays as proposed.
    EXPECT_EQ (gig.makeUniqueRackspaceName ("Piano", gig.getRackspace (3)), "Piano");

    // Adding takes the unique name.
    const int added = gig.addNewRackspace ("piano", true);
    EXPECT_EQ (gig.getRackspace (added)->getName(), "piano_1");
    EXPECT_EQ (gig.getRackspaceIndexByName ("PIANO_1"), added);
}

TEST (RackspaceList, AddingAssignsTheNextFreeProgramChangeWhenAskedAndSwitchesToIt)
{
    kvtest::EngineTestEnvironment env;
    Gig g (env, { "A" });
    auto& gig = *env.gig;
    env.options.setValue (OptionKeys::autoAssignPC, true);
    gig.assignProgramChange (0, 0, 127, 0, true);

    const int index = gig.addNewRackspace ({}, false);
    EXPECT_EQ (gig.getProgramChangeForVariation (index, 0), 256);   // bank 1, program 0
    EXPECT_EQ (gig.getCurrentRackspaceIndex(), index);
    EXPECT_TRUE (gig.getRackspace (index)->isActive());
}

TEST (RackspaceList, DeletingKeepsTheRightRackspaceCurrentAndRenumbersProgramChanges)
{
    kvtest::EngineTestEnvironment env;
    Gig g (env, { "A", "B", "C", "D" });
    auto& gig = *env.gig;
    auto* c = gig.getRackspace (2);
    auto* d = gig.getRackspace (3);
    gig.assignProgramChange (2, 0, 10, 0, true);
    gig.assignProgramChange (3, 0, 11, 0, true);
    gig.assignProgramChange (1, 0, 12, 0, true);

    ASSERT_TRUE (gig.switchToRackspace (2, -1, true, nullptr));

    // A rackspace below the current one: the same rackspace stays current, one lower.
    EXPECT_TRUE (gig.deleteRackspace (1));
    EXPECT_EQ (gig.getCurrentRackspace(), c);
    EXPECT_EQ (gig.getCurrentRackspaceIndex(), 1);
    EXPECT_EQ (gig.getProgramChangeForVariation (1, 0), 10);
    EXPECT_EQ (gig.getProgramChangeForVariation (2, 0), 11);
    int r = -1, v = -1;
    bool found = false;
    EXPECT_FALSE (gig.findProgramChange (12, 0, r, v, found));

    // The current rackspace when it is the last: the new last one becomes current.
    ASSERT_TRUE (gig.switchToRackspace (2, -1, true, nullptr));
    EXPECT_TRUE (gig.deleteRackspace (2));
    EXPECT_EQ (gig.getCurrentRackspace(), c);
    EXPECT_TRUE (c->isActive());
    EXPECT_EQ (names (gig), (juce::StringArray { "A", "C" }));
    juce::ignoreUnused (d);

    // Invalid indexes report false; deleting everything leaves no current rackspace.
    EXPECT_FALSE (gig.deleteRackspace (5));
    EXPECT_TRUE (gig.deleteRackspace (1));
    EXPECT_TRUE (gig.deleteRackspace (0));
    EXPECT_EQ (gig.getNumRackspaces(), 0);
    EXPECT_EQ (gig.getCurrentRackspace (false), nullptr);

    // Asking with createIfNone makes "Rackspace" and makes it current.
    auto* created = gig.getCurrentRackspace (true);
    ASSERT_NE (created, nullptr);
    EXPECT_EQ (created->getName(), "Rackspace");
    EXPECT_EQ (gig.getCurrentRackspaceIndex(), 0);
}

TEST (RackspaceList, DuplicatingCopiesTheRackspaceWithItsOwnIdentityAndMakesItCurrent)
{
    kvtest::EngineTestEnvironment env;
    Gig g (env, { "Pad", "Lead" });
    auto& gig = *env.gig;
    env.options.setValue (OptionKeys::autoAssignPC, true);

    auto* source = gig.getRackspace (0);
    ASSERT_GT (source->addPlugin (kvtest::internalDescription ("Gain and Balance Control")), 0);
    source->variations().addVariation ("Soft");
    source->getSettings().bpm = 90.0f;
    gig.assignProgramChange (0, 0, 5, 0, true);
    gig.assignProgramChange (1, 0, 6, 0, true);
    ASSERT_TRUE (gig.switchToRackspace (1, -1, true, nullptr));

    EXPECT_EQ (gig.duplicateRackspace (7), -1);
    EXPECT_EQ (gig.duplicateRackspace (-1), -1);

    const int copyIndex = gig.duplicateRackspace (0);
    ASSERT_EQ (copyIndex, 2);
    auto* copy = gig.getRackspace (copyIndex);

    EXPECT_EQ (copy->getName(), "Pad_1");
    EXPECT_NE (copy->getUid(), source->getUid());
    EXPECT_EQ (copy->getGraph()->getNumNodes(), source->getGraph()->getNumNodes());
    EXPECT_EQ (copy->variations().getNumVariations(), 2);
    EXPECT_EQ (copy->variations().getVariationName (1), "Soft");
    EXPECT_FLOAT_EQ (copy->getSettings().bpm, 90.0f);

    // The source keeps its program change; the copy gets the next free one.
    EXPECT_EQ (gig.getProgramChangeForVariation (0, 0), 5);
    EXPECT_EQ (gig.getProgramChangeForVariation (copyIndex, 0), 7);

    // The copy is current and sounding, the rackspace it replaced is not.
    EXPECT_EQ (gig.getCurrentRackspaceIndex(), copyIndex);
    EXPECT_TRUE (copy->isActive());
    EXPECT_TRUE (copy->getPlayback().isPlayerRegistered());
    EXPECT_FALSE (gig.getRackspace (1)->isActive());
    EXPECT_EQ (names (gig), (juce::StringArray { "Pad", "Lead", "Pad_1" }));
}

TEST (RackspaceList, MovingKeepsTheCurrentRackspaceAndMovesProgramChanges)
{
    kvtest::EngineTestEnvironment env;
    Gig g (env, { "R0", "R1", "R2", "R3" });
    auto& gig = *env.gig;
    gig.assignProgramChange (0, 0, 1, 0, true);
    gig.assignProgramChange (1, 0, 2, 0, true);
    gig.assignProgramChange (2, 0, 3, 0, true);
    ASSERT_TRUE (gig.switchToRackspace (1, -1, true, nullptr));
    auto* current = gig.getCurrentRackspace();

    gig.moveRackspace (0, 2, false);
    EXPECT_EQ (names (gig), (juce::StringArray { "R1", "R2", "R0", "R3" }));
    EXPECT_EQ (gig.getCurrentRackspace(), current);
    EXPECT_EQ (gig.getCurrentRackspaceIndex(), 0);

    // Each number still selects the rackspace it was given to.
    for (int program = 1; program <= 3; ++program)
    {
        int r = -1, v = -1;
        bool found = false;
        ASSERT_TRUE (gig.findProgramChange (program, 0, r, v, found));
        EXPECT_EQ (gig.getRackspace (r)->getName(), "R" + juce::String (program - 1));
    }

    // A destination beyond the list puts the rackspace last.
    gig.moveRackspace (0, 99, true);
    EXPECT_EQ (names (gig), (juce::StringArray { "R2", "R0", "R3", "R1" }));
}

TEST (ProgramChanges, AssignFindAndNumberAsTheMenuCommandsDo)
{
    kvtest::EngineTestEnvironment env;
    Gig g (env, { "Zero", "One", "Two" });
    auto& gig = *env.gig;

    for (int i = 0; i < 4; ++i)
        gig.getRackspace (2)->variations().addVariation ("V");

    // Without numbers a rackspace answers to its position, in bank 0 only.
    int r = -1, v = -1;
    bool found = true;
    EXPECT_TRUE (gig.findProgramChange (1, 0, r, v, found));
    EXPECT_EQ (r, 1);
    EXPECT_FALSE (found);
    EXPECT_FALSE (gig.findProgramChange (1, 1, r, v, found));
    EXPECT_FALSE (gig.findProgramChange (5, 0, r, v, found));

    // A rackspace that owns numbers no longer answers to its position.
    gig.assignProgramChange (2, 3, 10, 0, true);
    EXPECT_FALSE (gig.findProgramChange (2, 0, r, v, found));
    EXPECT_TRUE (gig.findProgramChange (10, 0, r, v, found));
    EXPECT_TRUE (found);
    EXPECT_EQ (r, 2);
    EXPECT_EQ (v, 3);

    // Assigning a taken number moves it.
    gig.assignProgramChange (0, 0, 10, 0, true);
    EXPECT_EQ (gig.getProgramChangeForVariation (0, 0), 10);
    EXPECT_EQ (gig.getProgramChangeForVariation (2, 3), -1);
    EXPECT_TRUE (gig.findProgramChange (2, 0, r, v, found));   // rackspace 2 owns none again

    // Every variation from 126 on crosses into bank 1.
    gig.resetProgramChangesEveryVariation (126, 0);
    EXPECT_EQ (gig.getProgramChangeForVariation (0, 0), 126);
    EXPECT_EQ (gig.getProgramChangeForVariation (1, 0), 127);
    EXPECT_EQ (gig.getProgramChangeForVariation (2, 0), 256);
    EXPECT_EQ (gig.getProgramChangeForVariation (2, 4), 260);
    EXPECT_EQ (gig.getNextFreeProgramChange(), 261);

    // One bank per rackspace.
    gig.resetProgramChangesWithBanks (5);
    EXPECT_EQ (gig.getProgramChangeForVariation (0, 0), 5 * 256);
    EXPECT_EQ (gig.getProgramChangeForVariation (2, 2), 7 * 256 + 2);

    // Moving variation 0 to 2 keeps the numbers with their variations.
    gig.removeAllProgramChanges();
    gig.assignProgramChange (2, 0, 1, 0, true);
    gig.assignProgramChange (2, 1, 2, 0, true);
    gig.assignProgramChange (2, 2, 3, 0, true);
    gig.moveVariationProgramChanges (gig.getRackspace (2), 0, 2);
    EXPECT_EQ (gig.getProgramChangeForVariation (2, 0), 2);
    EXPECT_EQ (gig.getProgramChangeForVariation (2, 1), 3);
    EXPECT_EQ (gig.getProgramChangeForVariation (2, 2), 1);
}

TEST (ProgramChanges, SortingByNameAndByNumber)
{
    kvtest::EngineTestEnvironment env;
    Gig g (env, { "Bass", "alpha", "Apple" });
    auto& gig = *env.gig;
    gig.assignProgramChange (0, 0, 9, 0, true);   // Bass
    gig.sortRackspacesByName();                   // character codes: capitals first
    EXPECT_EQ (names (gig).joinIntoString (","), "Apple,Bass,alpha");
    EXPECT_EQ (gig.getProgramChangeForVariation (1, 0), 9);

    gig.assignProgramChange (2, 0, 3, 0, true);   // alpha
    gig.sortRackspacesByProgramChange();
    EXPECT_EQ (names (gig).joinIntoString (","), "alpha,Bass,Apple");
}

TEST (GigManagerMissingPlugins, ListsMissingBlocksInRackspaceOrderButNotThoseWaitingToLoad)
{
    kvtest::EngineTestEnvironment env;
    Gig gig (env, { "Intro", "Strings" });
    EXPECT_TRUE (env.gig->describeMissingPlugins().isEmpty());

    auto description = [] (const char* name, const char* file)
    {
        juce::PluginDescription d;
        d.name = name;
        d.fileOrIdentifier = file;
        d.pluginFormatName = "VST";
        return d;
    };

    auto* strings = env.gig->getRackspace (1);
    strings->addProcessorNode (std::make_unique<ChameleonAudioProcessor> (description ("Lush Pad", "/opt/vst/LushPad.so"), false));
    // Waiting to be loaded (predictive loading): not missing.
    strings->addProcessorNode (std::make_unique<ChameleonAudioProcessor> (description ("Organ", "/opt/vst/Organ.so"), true));
    env.gig->getGlobalRackspace()->addProcessorNode (std::make_unique<ChameleonAudioProcessor> (description ("Hall", "/opt/vst/Hall.so"), false));
    env.gig->getRackspace (0)->addProcessorNode (std::make_unique<ChameleonAudioProcessor> (description ("Piano", "/opt/vst/Piano.so"), false));

    EXPECT_EQ (env.gig->describeMissingPlugins().joinIntoString ("\n"),
               "Piano (/opt/vst/Piano.so) in rackspace \"Intro\"\n"
               "Lush Pad (/opt/vst/LushPad.so) in rackspace \"Strings\"\n"
               "Hall (/opt/vst/Hall.so) in the global rackspace");
}
