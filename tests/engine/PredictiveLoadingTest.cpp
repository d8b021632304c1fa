// Predictive loading on the manual audio device: the window of rackspaces kept loaded
// around the current one (rackspace mode, setlist mode), one rackspace per step, the
// waits between steps, turning the option off, and the instance cache handing a
// removed plug-in to the next rackspace that asks for it.

#include "EngineTestEnvironment.h"
#include "MessagePump.h"
#include "VstDescription.h"
#include "base/OptionKeys.h"
#include "engine/ChameleonAudioProcessor.h"
#include "engine/RackSpace.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"

#include <gtest/gtest.h>

namespace
{
    // The tests need a real plug-in installed at this path; the last one checks that it was found
    // before going on.
    const char* eqFile = "/usr/lib/vst/3BandEQ-vst.so";

    /** A gig of rackspaces that each hold an equaliser, with predictive loading on;
        it notes the loaded count at every progress report. */
    struct Stage
    {
        // Sets the options before it builds the rackspaces and hooks up the progress callback
        // last, so that building the gig adds no reports. Declare a Stage after its environment,
        // so that it is destroyed first.
        Stage (kvtest::EngineTestEnvironment& e, int numRackspaces, int maxLoaded) : env (e)
        {
            env.options.setValue (OptionKeys::dynamicLoading, true);
            env.options.setValue (OptionKeys::dynamicMaxRackspaces, maxLoaded);
            const auto eq = kvtest::vstDescription (eqFile);

            for (int i = 0; i < numRackspaces; ++i)
            {
                const int index = env.gig->addNewRackspace ("R" + juce::String (i), true);
                env.gig->getRackspace (index)->addPlugin (eq);
            }

            env.gig->predictiveLoadingProgress = [this] (bool on, double fraction)
            {
                // Counts the loaded rackspaces at the moment of the report, which is what lets
                // oneRackspacePerStep compare one step with the next.
                reports.push_back ({ on, fraction, loaded().size() });
            };
        }

        ~Stage()
        {
            // The callback captures this object, so it is cleared before the rackspaces are
            // deleted; a report after that would reach a Stage that no longer exists.
            env.gig->predictiveLoadingProgress = nullptr;
            env.gig->deleteAllRackspaces (true);
        }

        // The indexes come out in ascending order, so the result can be compared directly with
        // range(). A rackspace in any state other than loaded is left out.
        juce::Array<int> loaded() const
        {
            juce::Array<int> result;

            for (int i = 0; i < env.gig->getNumRackspaces(); ++i)
                if (env.gig->getRackspace (i)->loading().getLoadState() == RackSpaceLoading::loaded)
                    result.add (i);

            return result;
        }

        /** Lets the timer run the steps (the device playing) until none is left. */
        bool settle()
        {
            // An interval of 0 means that no further step is scheduled. The device is run inside
            // the condition, so blocks go on playing while the steps are waited for.
            return kvtest::pumpUntil ([this]
            {
                env.process (512);
                return env.gig->getPredictiveLoadingInterval() == 0;
            }, 30000);
        }

        /** True when no two reports in a row differ by more than one loaded rackspace. */
        bool oneRackspacePerStep() const
        {
            // Compares how many are loaded, not which ones: counts of 9, 8, 8, 7 pass, 9 followed
            // by 7 fails. With fewer than two reports the answer is true, so a test should also
            // check that there were reports.
            for (size_t i = 1; i < reports.size(); ++i)
                if (std::abs (reports[i].loaded - reports[i - 1].loaded) > 1)
                    return false;

            return true;
        }

        // Here loaded is a number of rackspaces, while the method of that name returns their
        // indexes.
        struct Report { bool on; double fraction; int loaded; };

        kvtest::EngineTestEnvironment& env;
        std::vector<Report> reports;
    };

    // Both ends are included: range (0, 3) gives 0, 1, 2 and 3. If to is below from, the result is
    // empty.
    juce::Array<int> range (int from, int to)
    {
        juce::Array<int> r;

        for (int i = from; i <= to; ++i)
            r.add (i);

        return r;
    }
}

TEST (PredictiveLoading, KeepsTheRackspacesAroundTheCurrentOneLoadedOneStepAtATime)
{
    // The current rackspace takes one place and the rest is split evenly over both sides. With 7
    // that is (7 - 1) / 2 = 3 a side: 0 to 3 around the first, 6 to 9 around the last. With 6 it
    // is 5 / 2 = 2 in whole numbers, so rackspace 5 keeps 3 to 7, which is five and not six. At
    // either end the window is cut short, not shifted.
    struct Case { int maxLoaded, target; juce::Array<int> aroundFirst, aroundTarget; };

    for (const auto& c : { Case { 7, 9, range (0, 3), range (6, 9) },
                           Case { 6, 5, range (0, 2), range (3, 7) } })
    {
        kvtest::EngineTestEnvironment env;
        Stage stage (env, 10, c.maxLoaded);
        auto& gig = *env.gig;

        ASSERT_TRUE (gig.switchToRackspace (0, -1, true, nullptr));
        // The switch itself only schedules the first step, so all ten rackspaces are still loaded
        // here.
        EXPECT_EQ (gig.getPredictiveLoadingInterval(), GigManager::predictiveLoadingStartDelay);

        // The first step unloads the first rackspace outside the window, then waits 100 ms.
        gig.updatePredictiveLoading();
        // The direct call above runs one step without waiting for the timer: ten loaded rackspaces
        // become nine.
        EXPECT_EQ (stage.loaded().size(), 9);
        EXPECT_EQ (gig.getPredictiveLoadingInterval(), GigManager::predictiveLoadingUnloadInterval);

        ASSERT_TRUE (stage.settle());
        EXPECT_EQ (stage.loaded(), c.aroundFirst) << "max " << c.maxLoaded;

        ASSERT_TRUE (gig.switchToRackspace (c.target, -1, true, nullptr));
        ASSERT_TRUE (stage.settle());
        EXPECT_EQ (stage.loaded(), c.aroundTarget) << "max " << c.maxLoaded;

        // The reports were never cleared, so this covers the unloading after the first switch and
        // the mixed steps after the second.
        EXPECT_TRUE (stage.oneRackspacePerStep());
        ASSERT_FALSE (stage.reports.empty());
        EXPECT_TRUE (stage.reports.back().on);
        EXPECT_DOUBLE_EQ (stage.reports.back().fraction, 1.0);
        EXPECT_DOUBLE_EQ (gig.getPredictiveLoadingFraction(), 1.0);

        // Unloaded rackspaces show placeholders, loaded ones their plug-ins.
        for (int i = 0; i < gig.getNumRackspaces(); ++i)
        {
            auto* r = gig.getRackspace (i);
            bool placeholders = false;
            r->forEachPlugin ([&] (juce::AudioProcessor* p, juce::uint32)
            {
                // One placeholder is enough to set the flag, so a loaded rackspace passes only if
                // it holds none at all.
                placeholders = placeholders || dynamic_cast<ChameleonAudioProcessor*> (p) != nullptr;
            });
            EXPECT_EQ (placeholders, ! c.aroundTarget.contains (i)) << "rackspace " << i;
        }
    }
}

TEST (PredictiveLoading, TurnedOffBringsEveryUnloadedRackspaceBackOneStepAtATime)
{
    kvtest::EngineTestEnvironment env;
    // With a maximum of 1 the window is the current rackspace alone, which leaves three of the
    // four to bring back later.
    Stage stage (env, 4, 1);
    auto& gig = *env.gig;

    ASSERT_TRUE (gig.switchToRackspace (0, -1, true, nullptr));
    ASSERT_TRUE (stage.settle());
    ASSERT_EQ (stage.loaded(), juce::Array<int> { 0 });

    env.options.setValue (OptionKeys::dynamicLoading, false);
    // Drops the reports of the unloading, so the count below covers only the steps after the
    // option went off.
    stage.reports.clear();

    // One step by hand loads rackspace 1, the first that is missing; settle() then lets the timer
    // do the rest.
    gig.updatePredictiveLoading();
    EXPECT_EQ (stage.loaded(), range (0, 1));
    EXPECT_EQ (gig.getPredictiveLoadingInterval(), GigManager::predictiveLoadingLoadInterval);

    ASSERT_TRUE (stage.settle());
    EXPECT_EQ (stage.loaded(), range (0, 3));
    EXPECT_EQ (stage.reports.size(), 4u) << "three loads and the step that finds nothing left";

    for (auto& report : stage.reports)
    {
        // With the option off the fraction stays at 1.0 even while rackspaces are still being
        // loaded, so it does not show how far that has come.
        EXPECT_FALSE (report.on);
        EXPECT_DOUBLE_EQ (report.fraction, 1.0);
    }

    // A switch with the option off schedules nothing.
    ASSERT_TRUE (gig.switchToRackspace (2, -1, true, nullptr));
    EXPECT_EQ (gig.getPredictiveLoadingInterval(), 0);
}

// Asks only which rackspaces are wanted; no loading step has to run for that. In the cases, each
// inner list holds the rackspace index of each part of one song.
TEST (PredictiveLoading, InSetlistModeTheSongsAroundTheCurrentOneAreWanted)
{
    struct Case
    {
        const char* what;
        int maxLoaded;
        std::vector<std::vector<int>> songs;
        int current;
        juce::Array<int> wanted;
    };

    // The second case, step by step with room for 5: the current song gives 3 and 4, the next one
    // 5, the previous one 2, then the later song 6. That makes five, so songs 0 and 1 are left
    // out. In the third, nothing follows the last song: 4 is joined by 2 and 3 from the song
    // before and then by 1.
    const Case cases[] = {
        { "a song larger than the window is wanted whole and alone", 7,
          { { 0, 1, 2, 3, 4, 5, 6, 7 }, { 8 }, { 9 } }, 0, range (0, 7) },
        { "the next song, the previous one, then later and earlier songs", 5,
          { { 0 }, { 1 }, { 2 }, { 3, 4 }, { 5 }, { 6 } }, 3, range (2, 6) },
        { "on the last song the earlier songs fill the window", 4,
          { { 0 }, { 1 }, { 2, 3 }, { 4 } }, 3, range (1, 4) },
        { "parts without a rackspace add nothing, a rackspace counts once", 7,
          { { -1, 2, 2 }, { 3 } }, 0, juce::Array<int> { 2, 3 } },
    };

    for (const auto& c : cases)
    {
        kvtest::EngineTestEnvironment env;
        Stage stage (env, 10, c.maxLoaded);
        SetlistCollection setlists (env.context(), "Song", "Setlist");
        env.attachGigParts (&setlists, nullptr);
        env.context().setSetlistMode (true);

        auto* list = setlists.getCurrentSetlist();
        ASSERT_NE (list, nullptr);

        for (size_t i = 0; i < c.songs.size(); ++i)
        {
            auto* song = list->addNewSong ("S" + juce::String ((int) i));

            // A new song may already have parts, so only the missing ones are added.
            while (song->getNumParts() < (int) c.songs[i].size())
                song->addPart ("P" + juce::String (song->getNumParts()));

            // Parts beyond the case's (a new song's default parts) have no rackspace.
            for (int p = 0; p < song->getNumParts(); ++p)
                song->getPart (p)->rackspaceIndex = p < (int) c.songs[i].size() ? c.songs[i][(size_t) p] : -1;
        }

        list->selectSong (c.current, 0);
        auto wanted = env.gig->getPredictedRackspaces();
        // Sorted because the case lists name the rackspaces in ascending order and say nothing
        // about the order of the prediction.
        wanted.sort();
        EXPECT_EQ (wanted, c.wanted) << c.what;

        // Setlist mode ends and the collection is detached while it still exists; it is destroyed
        // at the end of this round, before the environment.
        env.context().setSetlistMode (false);
        env.attachGigParts (nullptr, nullptr);
    }
}

TEST (PredictiveLoading, InSetlistModeWithoutSetlistsNothingIsLoadedOrUnloaded)
{
    kvtest::EngineTestEnvironment env;
    // A maximum of 1 would unload two of the three in rackspace mode, so finding all three loaded
    // shows that the step left them alone.
    Stage stage (env, 3, 1);
    env.context().setSetlistMode (true);

    env.gig->updatePredictiveLoading();
    EXPECT_EQ (stage.loaded(), range (0, 2));
    ASSERT_EQ (stage.reports.size(), 1u);
    EXPECT_TRUE (stage.reports[0].on);
    EXPECT_DOUBLE_EQ (stage.reports[0].fraction, 1.0);
    EXPECT_EQ (env.gig->getPredictiveLoadingInterval(), 0);

    env.context().setSetlistMode (false);
}

TEST (PredictiveLoading, ARemovedPlugInGoesToTheNextRackspaceThatAsksForItInItsFirstState)
{
    kvtest::EngineTestEnvironment env;
    env.options.setValue (OptionKeys::dynamicLoading, true);
    const auto eq = kvtest::vstDescription (eqFile);
    ASSERT_TRUE (eq.name.isNotEmpty()) << "needs " << eqFile;
    auto& gig = *env.gig;

    auto& first = *gig.getRackspace (gig.addNewRackspace ("First", false));
    auto& second = *gig.getRackspace (gig.addNewRackspace ("Second", true));

    const auto id = (juce::uint32) first.addPlugin (eq);
    auto* instance = first.getProcessorForNode (id);
    ASSERT_NE (instance, nullptr);
    const float initial = instance->getParameters()[0]->getValue();
    // Picks the value on the far side: from 0.8 it goes to 0.1, from 0.3 to 0.9. The change is at
    // least 0.4, so the reset checked below cannot be mistaken for rounding.
    instance->getParameters()[0]->setValueNotifyingHost (initial > 0.5f ? 0.1f : 0.9f);

    ASSERT_TRUE (first.removePlugin (id, true));
    // The removed plug-in is kept and not destroyed, which is why the pointer may still be used
    // below.
    EXPECT_EQ (gig.getNumParkedInstances(), 1);

    // Once the playing graph has moved on to a sequence without it (the next device
    // block, then JUCE's release of the old sequence), it is handed out.
    env.process (512);
    kvtest::pump (700);

    const auto reused = (juce::uint32) second.addPlugin (eq);
    // Compares addresses: it has to be the very same object, not an equal one.
    EXPECT_EQ (second.getProcessorForNode (reused), instance);
    EXPECT_EQ (gig.getNumParkedInstances(), 0);
    EXPECT_NEAR (instance->getParameters()[0]->getValue(), initial, 1.0e-4f) << "reset to the first state";

    // Another of the same plug-in is made anew while none is parked.
    const auto fresh = (juce::uint32) second.addPlugin (eq);
    // The first instance is still in use in this rackspace, so its address cannot have been given
    // to a new object.
    EXPECT_NE (second.getProcessorForNode (fresh), instance);
}
