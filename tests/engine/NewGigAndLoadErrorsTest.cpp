/*
 * Drives newGigFromTemplate and reportGigLoadError with scripted dialog answers and a recording
 * main window, then checks which boxes were requested and which new gigs reached the window.
 * DialogService::ScopedHandler stands in for the user: its number is the answer given to each
 * question while it is in scope. Both calls may finish their work later from the message loop, so
 * the tests pump messages before they judge the outcome. The last test swaps the scripted answers
 * for the real dialog presenter and takes a screenshot of the box.
 */
#include "EngineTestEnvironment.h"
#include "base/DialogService.h"
#include "engine/NewGigAndLoadErrors.h"
#include "pluginwindows/PluginWindow.h"
#include "ui/MultiFieldQueryDialog.h"
#include "ui/NestedMessageLoop.h"

#include "MessagePump.h"
#include "QuietProcessor.h"
#include "RecordingMainWindow.h"
#include "Screenshot.h"
#include "../ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** A block with an editor, to open a plug-in window for. */
struct BlockWithEditor : public kvtest::QuietProcessor<juce::AudioProcessor>
{
    BlockWithEditor() : QuietProcessor (BusesProperties()) {}
    const juce::String getName() const override { return "Block"; }
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    bool hasEditor() const override { return true; }
    // The caller owns the returned editor, as createEditor requires, so the block keeps no pointer
    // to it.
    juce::AudioProcessorEditor* createEditor() override { return new juce::GenericAudioProcessorEditor (*this); }
};
} // namespace

TEST (NewGig, CancellingTheSaveQuestionKeepsTheGigButClosesThePluginWindows)
{
    kvtest::EngineTestEnvironment env;
    kvtest::RecordingMainWindow window;

    juce::AudioProcessorGraph graph;
    auto node = graph.addNode (std::make_unique<BlockWithEditor>());
    // Asking for the window also opens it. The count of one checked next gives the later count of
    // zero its meaning.
    ASSERT_NE (PluginWindow::getWindowFor (nullptr, node.get(), PluginWindow::normal), nullptr);
    ASSERT_EQ (PluginWindow::getNumOpenWindows(), 1);

    // Marks the gig as unsaved. Without this there would be nothing to ask about, and the first
    // two calls below rely on it, since a cancelled question leaves the gig changed.
    env.gig->changed();

    {
        DialogService::ScopedHandler boxes (2);   // "Cancel"
        newGigFromTemplate (env.context(), true, false);
        ASSERT_EQ (boxes.getRequests().size(), 1u);
        EXPECT_EQ (boxes.getRequests()[0].title, "Closing...");
    }

    EXPECT_EQ (PluginWindow::getNumOpenWindows(), 0);
    EXPECT_TRUE (window.newGigs.isEmpty());
    EXPECT_TRUE (env.gig->hasChangedSinceSaved());

    {
        // The gig is still unsaved after the cancel, so the question comes up again; this time the
        // answer lets the new gig through.
        DialogService::ScopedHandler boxes (1);   // "No": don't save, go on
        newGigFromTemplate (env.context(), true, false);
        EXPECT_EQ (window.newGigs, juce::Array<bool> ({ true }));
    }

    {
        // The scripted answer is still "Cancel", so a question asked by mistake would show up
        // twice: as a request, and as a missing second entry in newGigs.
        DialogService::ScopedHandler boxes (2);
        newGigFromTemplate (env.context(), false, true);          // no question at all
        EXPECT_TRUE (boxes.getRequests().empty());
        EXPECT_EQ (window.newGigs, juce::Array<bool> ({ true, false }));
    }
}

TEST (NewGig, AskedForInsideAnotherCommandsLoopItRunsAfterIt)
{
    kvtest::EngineTestEnvironment env;
    kvtest::RecordingMainWindow window;
    DialogService::ScopedHandler boxes (0);

    bool firstEnded = false;
    juce::MessageManager::callAsync ([&]
    {
        // Queued from inside the outer message, so the nested loop below is what delivers it. The
        // request therefore arrives while another command is still on the stack.
        juce::MessageManager::callAsync ([&env] { newGigFromTemplate (env.context(), false, true); });
        NestedMessageLoop::run (50);
        // The request has to be held back here: a gig replaced now would change under the command
        // that is running the nested loop.
        EXPECT_TRUE (window.newGigs.isEmpty());
        firstEnded = true;
    });

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! window.newGigs.isEmpty(); }));
    EXPECT_TRUE (firstEnded);
}

TEST (GigLoadErrors, AreShownWithoutWaitingAndACancelledLoadKeepsTheGig)
{
    kvtest::EngineTestEnvironment env;
    kvtest::RecordingMainWindow window;
    DialogService::ScopedHandler boxes (0);

    // Nothing for a load that went well or that the performer cancelled at its file chooser.
    reportGigLoadError (env.context(), "/shows/a.gig", {});
    reportGigLoadError (env.context(), "/shows/a.gig", "User cancelled");
    // The boxes are shown asynchronously, so an empty list means something only after the loop has
    // had time to deliver one.
    kvtest::pump (50);
    EXPECT_TRUE (boxes.getRequests().empty());
    EXPECT_TRUE (window.newGigs.isEmpty());

    struct Case { const char* file; const char* error; const char* message; };
    const Case cases[] = {
        { "/shows/Friday.gig", "Not a valid Gig file",
          "There was an error while trying to load the file: \n/shows/Friday.gig\n\nNot a valid Gig file" },
        { "", "Unknown error.", "There was an error while trying to load the selected file\n\nUnknown error." },
    };

    for (auto& c : cases)
    {
        // Requests pile up in one handler, so each pass counts from what is there: the first waits
        // for 0 + 1, the second for 1 + 1.
        const auto shownBefore = boxes.getRequests().size();
        reportGigLoadError (env.context(), c.file, c.error);
        EXPECT_EQ (boxes.getRequests().size(), shownBefore) << "shown without waiting, after the call";
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return boxes.getRequests().size() == shownBefore + 1; }));

        const auto& box = boxes.getRequests().back();
        EXPECT_EQ (box.icon, DialogService::Icon::warning);
        EXPECT_EQ (box.title, "Loading failed");
        EXPECT_EQ (box.message, c.message);
    }

    EXPECT_TRUE (window.newGigs.isEmpty());

    // A load the performer stopped keeps what it built: the box tells, no new gig
    // replaces it (one came half a second after the box).
    reportGigLoadError (env.context(), "/shows/a.gig", gigLoadCancelledError);
    // Two boxes came from the table above, so this one is the third.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return boxes.getRequests().size() == 3; }));
    EXPECT_EQ (boxes.getRequests().back().title, "File loading canceled");
    EXPECT_EQ (boxes.getRequests().back().message, "The gig file will not be loaded.");
    kvtest::pump (1500);
    EXPECT_TRUE (window.newGigs.isEmpty()) << "a stopped load's rackspaces were replaced by a new gig";
}

TEST (GigLoadErrors, OnScreen)
{
    kvtest::EngineTestEnvironment env;
    uitest::SystemLook look;
    MultiFieldQueryDialog::installAsDialogPresenter();

    bool shown = false;
    // Registered before the error is reported, because the box appears later from the message loop
    // and the callback must already be waiting for it.
    uitest::whenModalShows ([&] (juce::Component& modal)
    {
        kvtest::pump (50);
        kvtest::saveScreenshot (modal, "gig-load-error");
        uitest::findButton (modal, "OK")->triggerClick();
        shown = true;
        return true;
    });

    reportGigLoadError (env.context(), "/home/performer/Documents/Korvane/Friday night.gig", "Not a valid Gig file");
    // An expectation rather than an assertion, so that a timeout still reaches the line that
    // removes the presenter, which would otherwise stay installed for later tests.
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return shown; }));
    DialogService::setPresenter (nullptr);
}
