// Loading a gig: each rackspace activated at most once and one switch at the end, no
// message loop outside the window's progress display, the Shift question asked once
// before anything is built, a rackspace script's error told after the load, and the
// model read from the element alone.

#include "EngineTestEnvironment.h"
#include "MessagePump.h"
#include "TempFolder.h"
#include "base/DialogService.h"
#include "base/OptionKeys.h"
#include "engine/GigLoadProgress.h"
#include "engine/GigLoader.h"
#include "engine/GlobalRackspace.h"
#include "engine/NewGigAndLoadErrors.h"
#include "engine/RackSpace.h"
#include "engine/RackSpacePlayback.h"
#include "engine/RackSpaceState.h"
#include "scripthost/GigScript.h"
#include "setlist/SetlistCollection.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    /** The engine with a gig script and setlists, as the application has them. */
    struct LoadStage
    {
        LoadStage()
        {
            env.attachGigParts (&setlists, &script);
            env.gig->recreateGlobalRackspace (2);
        }

        ~LoadStage()
        {
            env.gig->setLoadProgress (nullptr);
            env.gig->deleteAllRackspaces (true);
            env.gig->deleteGlobalRackspace();
            env.attachGigParts (nullptr, nullptr);
        }

        GigManager& gig()   { return *env.gig; }

        /** Saves a gig of rackspaces named A, B, C ... (a gain block wired from input to
            output in each) whose current rackspace is the one given. */
        juce::File saveGig (int numRackspaces, int current)
        {
            for (int i = 0; i < numRackspaces; ++i)
            {
                const int index = gig().addNewRackspace (juce::String::charToString ((juce::juce_wchar) ('A' + i)), true);
                auto* r = gig().getRackspace (index);
                const auto gain = (juce::uint32) r->addPlugin (kvtest::internalDescription ("Gain Control (mono)"));
                r->addConnection (r->getState().getAudioInputNodeId(), 0, gain, 0);
                r->addConnection (gain, 0, r->getState().getAudioOutputNodeId(), 0);
            }

            gig().switchToRackspace (current, -1, true, nullptr);
            const auto file = folder / "show.gig";
            EXPECT_EQ (gig().saveAs (file, false, false, false), juce::FileBasedDocument::savedOk);
            return file;
        }

        kvtest::EngineTestEnvironment env;
        GigScript script;
        SetlistCollection setlists { env.context(), "Song", "Setlist" };
        kvtest::TempFolder folder;
    };

    /** A progress display that records what it was told and, when asked to, lets the
        message loop run as the window's box does. */
    struct RecordingProgress : public GigLoadProgress
    {
        struct Report { double fraction; juce::String message; };

        void gigLoadStarted (const juce::String& title) override   { titles.add (title); }

        void gigLoadProgressed (double fraction, const juce::String& message) override
        {
            reports.push_back ({ fraction, message });

            if (runsMessageLoop)
                kvtest::pump (1);
        }

        void gigLoadFinished() override   { ++finished; }

        bool runsMessageLoop = false;
        juce::StringArray titles;
        std::vector<Report> reports;
        int finished = 0;
    };
}

TEST (GigLoader, ActivatesEachRackspaceAtMostOnceAndSwitchesOnce)
{
    struct Case { const char* what; bool predictive; };
    const Case cases[] = { { "every rackspace loaded", false }, { "predictive loading", true } };

    for (auto& c : cases)
    {
        LoadStage stage;
        DialogService::ScopedHandler boxes;
        stage.env.options.setValue (OptionKeys::switchToLastRackspace, true);
        stage.env.options.setValue (OptionKeys::dynamicLoading, c.predictive);
        stage.env.options.setValue (OptionKeys::dynamicMaxRackspaces, 2);
        const auto file = stage.saveGig (5, 2);

        ASSERT_TRUE (stage.gig().openGigFile (file).wasOk()) << c.what;
        ASSERT_EQ (stage.gig().getNumRackspaces(), 5) << c.what;
        EXPECT_EQ (stage.gig().getCurrentRackspaceIndex(), 2) << c.what;

        for (int i = 0; i < 5; ++i)
        {
            auto* r = stage.gig().getRackspace (i);
            EXPECT_EQ (r->getActivationCount(), i == 2 ? 1 : 0) << c.what << ": rackspace " << i;
            EXPECT_EQ (r->getPlayback().getSwitchesTo().load(), i == 2 ? 1 : 0) << c.what << ": rackspace " << i;
            EXPECT_EQ (r->isActive(), i == 2) << c.what << ": rackspace " << i;
        }

        ASSERT_NE (stage.gig().getGlobalRackspace(), nullptr);
        EXPECT_EQ (stage.gig().getGlobalRackspace()->getActivationCount(), 1) << c.what;
        EXPECT_TRUE (stage.gig().getGlobalRackspace()->isActive()) << c.what;
        EXPECT_TRUE (boxes.getRequests().empty()) << c.what;
    }
}

TEST (GigLoader, RunsTheMessageLoopOnlyInsideItsProgressDisplay)
{
    LoadStage stage;
    DialogService::ScopedHandler boxes;
    const auto file = stage.saveGig (3, 1);

    // A message posted before the load: delivered during it only by the display.
    struct Posted { bool delivered = false, duringLoad = false; };

    auto post = [&stage] (std::shared_ptr<Posted> posted)
    {
        juce::WeakReference<GigManager> gig (&stage.gig());
        juce::MessageManager::callAsync ([posted, gig]
        {
            posted->delivered = true;
            posted->duringLoad = gig != nullptr && gig->isLoadInProgress();
        });
    };

    {
        // Without a display the load runs no loop at all.
        auto posted = std::make_shared<Posted>();
        post (posted);
        ASSERT_TRUE (stage.gig().openGigFile (file).wasOk());
        EXPECT_FALSE (posted->delivered);
        EXPECT_TRUE (kvtest::pumpUntil ([&] { return posted->delivered; }));
        EXPECT_FALSE (posted->duringLoad);
    }
    {
        RecordingProgress progress;
        progress.runsMessageLoop = true;
        stage.gig().setLoadProgress (&progress);
        auto posted = std::make_shared<Posted>();
        post (posted);
        ASSERT_TRUE (stage.gig().openGigFile (file).wasOk());
        EXPECT_TRUE (posted->delivered);
        EXPECT_TRUE (posted->duringLoad);

        EXPECT_EQ (progress.titles, juce::StringArray ("Opening Gig..."));
        EXPECT_EQ (progress.finished, 1);
        ASSERT_FALSE (progress.reports.empty());

        juce::StringArray messages;
        double last = 0.0;

        for (auto& r : progress.reports)
        {
            EXPECT_GE (r.fraction, last);
            EXPECT_LE (r.fraction, 1.0);
            last = r.fraction;

            if (r.message.isNotEmpty())
                messages.addIfNotAlreadyThere (r.message);
        }

        for (auto* expected : { "Loading A...", "Loaded B", "Loaded C", "Loading songs and setlists..." })
            EXPECT_TRUE (messages.contains (expected)) << expected << " in " << messages.joinIntoString (" | ");

        stage.gig().setLoadProgress (nullptr);
    }
    {
        // A reload after an audio change shows its own title and no texts.
        RecordingProgress progress;
        stage.gig().setLoadProgress (&progress);
        const auto element = stage.gig().createXml (false);
        ASSERT_TRUE (stage.gig().loadFromXml (*element, true));
        EXPECT_EQ (progress.titles, juce::StringArray ("Applying changes..."));
        EXPECT_EQ (progress.finished, 1);

        for (auto& r : progress.reports)
            EXPECT_TRUE (r.message.isEmpty()) << r.message;

        stage.gig().setLoadProgress (nullptr);
    }
}

TEST (GigLoader, WhileShiftIsDownEachRackspaceAsksAndAStoppedLoadKeepsTheOnesBefore)
{
    // Shift: down from the rackspace with that number on (0: never). Answers: one per
    // question (0 "Yes, cancel", 1 "No, continue"), the last one repeating.
    struct Case { const char* what; int shiftFrom; std::vector<int> answers; bool loads; int kept; size_t questions; };
    const Case cases[] = {
        { "no Shift",                          0, { 0 },       true,  3, 0 },
        { "Shift throughout, stop at once",    1, { 0 },       false, 0, 1 },
        { "Shift throughout, stop at the 3rd", 1, { 1, 1, 0 }, false, 2, 3 },
        { "Shift throughout, always continue", 1, { 1 },       true,  3, 3 },
        { "Shift from the 2nd on, stop",       2, { 0 },       false, 1, 1 },
    };

    for (auto& c : cases)
    {
        LoadStage stage;
        const auto file = stage.saveGig (3, 2);

        int asked = 0;
        stage.gig().isShiftKeyDown = [&] { return c.shiftFrom > 0 && stage.gig().getNumRackspaces() + 1 >= c.shiftFrom; };
        DialogService::ScopedHandler boxes ([&] (const DialogService::Request&)
        {
            return c.answers[(size_t) juce::jmin (asked++, (int) c.answers.size() - 1)];
        });

        const auto result = stage.gig().openGigFile (file);
        EXPECT_EQ (result.wasOk(), c.loads) << c.what;
        EXPECT_EQ (stage.gig().getNumRackspaces(), c.kept) << c.what;
        ASSERT_EQ (boxes.getRequests().size(), c.questions) << c.what;

        // A stopped load's part of a gig is no file's: a save asks for a name.
        if (! c.loads)
        {
            EXPECT_EQ (result.getErrorMessage(), juce::String (gigLoadCancelledError)) << c.what;
            stage.env.deliverMessages();
            EXPECT_EQ (stage.gig().getFile(), juce::File()) << c.what;
            EXPECT_TRUE (stage.gig().hasChangedSinceSaved()) << c.what;
        }
        else
        {
            EXPECT_EQ (stage.gig().getFile(), file) << c.what;
        }

        // The gig plays on what it kept: its rackspace 2 when it got there, else the last.
        if (c.kept > 0)
            EXPECT_EQ (stage.gig().getCurrentRackspaceIndex(), juce::jmin (2, c.kept - 1)) << c.what;

        for (auto& box : boxes.getRequests())
        {
            EXPECT_EQ (box.title, "Cancel Gig File Loading?") << c.what;
            EXPECT_EQ (box.message, "Are you sure you want to stop loading the current gig file?") << c.what;
            EXPECT_EQ (box.buttons, juce::StringArray ("Yes, cancel", "No, continue")) << c.what;
        }

        EXPECT_FALSE (stage.gig().isLoadInProgress()) << c.what;
        EXPECT_FALSE (stage.gig().loadingGig.load()) << c.what;
    }

    // A gig reloaded after an audio change exists nowhere else: it is rebuilt whole,
    // Shift or not, and nothing is asked.
    LoadStage stage;
    stage.saveGig (3, 0);
    stage.gig().isShiftKeyDown = [] { return true; };
    DialogService::ScopedHandler boxes (0);
    const auto element = stage.gig().createXml (false);
    EXPECT_TRUE (stage.gig().loadFromXml (*element, true));
    EXPECT_EQ (stage.gig().getNumRackspaces(), 3);
    EXPECT_TRUE (boxes.getRequests().empty());
}

TEST (GigLoader, ARackspaceScriptErrorIsToldOnceTheLoadHasEnded)
{
    LoadStage stage;
    DialogService::ScopedHandler boxes;
    const int index = stage.gig().addNewRackspace ("Broken", false);
    stage.gig().getRackspace (index)->getScriptOwner().setSource ("var x : nonsense type\n");
    const auto file = stage.folder / "broken.gig";
    ASSERT_EQ (stage.gig().saveAs (file, false, false, false), juce::FileBasedDocument::savedOk);

    ASSERT_TRUE (stage.gig().openGigFile (file).wasOk());
    EXPECT_TRUE (boxes.getRequests().empty());

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! boxes.getRequests().empty(); }));
    const auto& box = boxes.getRequests()[0];
    EXPECT_EQ (box.title, "Script error in rackspace: Broken");
    EXPECT_TRUE (box.message.startsWith ("The script associated with this rackspace has errors and cannot be compiled.\n\n"
                                         "After the gigfile has finished loading, please review the script for this rackspace.\n\n"))
        << box.message;
}

TEST (GigLoader, TheModelIsReadFromTheElementAlone)
{
    // The fourth connection's attributes are wrapped over two lines, as a deeply
    // indented element is written: it counts all the same.
    const auto root = juce::parseXML (
        "<VANTOR gbpm=\"96\" gtimeNum=\"3\" gtimeDen=\"8\" gTranspose=\"-2\" globalStereoCount=\"99\" activeRackSpace=\"1\" globalPanelVisible=\"1\">\n"
        "  <SCRIPT_CONTENT>var g : integer</SCRIPT_CONTENT>\n"
        "  <GLOBALRACKSPACE name=\"Global\"><CONNECTION srcID=\"1\" srcChannel=\"5\" dstID=\"7\" dstChannel=\"0\"/></GLOBALRACKSPACE>\n"
        "  <RACKSPACE name=\"One\"><CONNECTION srcID=\"4\" srcChannel=\"0\" dstID=\"2\" dstChannel=\"3\"/></RACKSPACE>\n"
        "  <RACKSPACE name=\"Two\">\n"
        "    <CONNECTION srcID=\"4\" srcChannel=\"0\"\n"
        "                dstID=\"2\" dstChannel=\"9\"/>\n"
        "  </RACKSPACE>\n"
        "  <SETLISTS activeSetlist=\"0\"/>\n"
        "</VANTOR>\n");
    ASSERT_NE (root, nullptr);

    const auto m = GigLoader::read (*root);
    EXPECT_DOUBLE_EQ (m.tempo, 96.0);
    EXPECT_EQ (m.timeSigNumerator, 3);
    EXPECT_EQ (m.timeSigDenominator, 8);
    EXPECT_EQ (m.transpose, -2);
    EXPECT_EQ (m.globalStereoCount, 32);
    EXPECT_EQ (m.activeRackspace, 1);
    EXPECT_TRUE (m.globalPanelVisible);
    EXPECT_EQ (m.usedInputs, 6);
    EXPECT_EQ (m.usedOutputs, 10);
    ASSERT_EQ (m.globalRackspaces.size(), 1u);
    ASSERT_EQ (m.rackspaces.size(), 2u);
    EXPECT_EQ (m.rackspaces[0]->getStringAttribute ("name"), "One");
    EXPECT_EQ (m.rackspaces[1]->getStringAttribute ("name"), "Two");
    ASSERT_NE (m.script, nullptr);
    EXPECT_EQ (m.script->getAllSubText(), "var g : integer");
    EXPECT_NE (m.setlists, nullptr);
    EXPECT_EQ (m.numChildren, 5);

    // Defaults of a bare element.
    const auto bare = GigLoader::read (juce::XmlElement ("VANTOR"));
    EXPECT_DOUBLE_EQ (bare.tempo, 120.0);
    EXPECT_EQ (bare.globalStereoCount, 2);
    EXPECT_EQ (bare.usedInputs, 0);
    EXPECT_EQ (bare.usedOutputs, 0);
    EXPECT_TRUE (bare.rackspaces.empty());
    EXPECT_EQ (bare.setlists, nullptr);
}
