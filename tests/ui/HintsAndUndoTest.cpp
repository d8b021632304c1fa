// Hints through the slide-in seam, the undo history, and the panel file choosers
// through the file-chooser seam.
#include "ui/ApplicationUndoManager.h"
#include "ui/DontShowAgain.h"
#include "ui/Hints.h"
#include "ui/PanelFileChoosers.h"
#include "ui/UIToolkitServices.h"

#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/FileChooserService.h"
#include "base/OptionKeys.h"

#include "MessagePump.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
// Hands out the application's real settings by reference, so what a test writes here is what the
// hint and chooser code reads, and it stays set until a test changes it back.
juce::PropertiesFile& options()     { return *getAppProperties().getPropertiesFile(); }

/** Records the slide-in messages the hints ask for. */
struct SlideInPanel
{
    SlideInPanel()
    {
        // The lambda captures this, so the object must stay where it was built for as long as the
        // hook is installed.
        UIToolkitServices::get().showSlideInMessage = [this] (UIToolkitServices::SlideInMessage& m)
        {
            // The slide-in time is sampled at the moment of the call, because showing the first
            // hint changes it: the record holds 1000 while the global already reads 300
            // afterwards.
            shown.push_back ({ m.title, m.message, m.nextButtonText, m.switchText, m.switchState, m.icon != nullptr,
                               UIToolkitServices::get().slideInTimeMs });
            // Only the callbacks of the latest message are kept, so a test that calls them acts on
            // the hint shown last.
            next = m.next;
            switchChanged = m.switchChanged;
        };
    }

    // Takes the hook out before the captured this dangles. It sets the hook to null and does not
    // restore an earlier one.
    ~SlideInPanel()   { UIToolkitServices::get().showSlideInMessage = nullptr; }

    // The member order must match the braced list in the constructor, which fills this aggregate
    // by position.
    struct Shown { juce::String title, message, nextText, switchText; bool switchState, hasIcon; int slideInTime; };
    std::vector<Shown> shown;
    std::function<void()> next;
    std::function<void (bool)> switchChanged;
};
} // namespace

TEST (Hints, TheTipsTable)
{
    // Pins the exact size of the table, so adding or removing a tip means changing this number
    // too.
    EXPECT_EQ (hintTexts.size(), 118);

    for (auto& text : hintTexts)
    {
        EXPECT_GE (text.length(), 27) << text;
        EXPECT_LE (text.length(), 333) << text;
        EXPECT_FALSE (text.contains ("---")) << "no signatures: " << text;
    }

    // StringArray::contains compares whole strings, so this checks one complete tip, punctuation
    // included.
    EXPECT_TRUE (hintTexts.contains ("Lock a widget if you don't want it to respond to mouse clicks."));
    EXPECT_NE (createHintIcon(), nullptr);
}

TEST (Hints, SilencingAndForcing)
{
    // The flags live in the settings, so one left by an earlier run would suppress the unforced
    // hint this test starts with.
    removeOptionsWithPrefix (OptionKeys::DontShowHintAgain_);
    SlideInPanel panel;
    // Set explicitly because the value is global, and a hint shown earlier in the same process
    // would have left it at 300.
    UIToolkitServices::get().slideInTimeMs = 1000;

    // With false the call respects the silenced state, as at start-up; with true, further down, it
    // shows a hint regardless.
    showRandomHint (false);
    // An ASSERT rather than an EXPECT, since the lines below index the first element.
    ASSERT_EQ (panel.shown.size(), 1u);
    EXPECT_EQ (panel.shown[0].title, "KV Hint");
    EXPECT_TRUE (hintTexts.contains (panel.shown[0].message));
    EXPECT_EQ (panel.shown[0].nextText, "Next");
    EXPECT_EQ (panel.shown[0].switchText, "No more hints");
    EXPECT_FALSE (panel.shown[0].switchState);
    EXPECT_TRUE (panel.shown[0].hasIcon);
    EXPECT_EQ (panel.shown[0].slideInTime, 1000) << "the first hint slides in over 1000 ms";
    EXPECT_EQ (UIToolkitServices::get().slideInTimeMs, 300) << "every later one over 300 ms";

    // "No more hints" silences the start-up hint but not the menu command's.
    panel.switchChanged (true);
    // The key is the bare prefix with nothing appended.
    EXPECT_TRUE (options().getBoolValue ("DontShowHintAgain_"));
    showRandomHint (false);
    EXPECT_EQ (panel.shown.size(), 1u);
    showRandomHint (true);
    ASSERT_EQ (panel.shown.size(), 2u);
    EXPECT_TRUE (panel.shown[1].switchState) << "the switch shows the silenced state";
    EXPECT_EQ (panel.shown[1].slideInTime, 300);

    // "Next" on a forced hint keeps forcing.
    panel.next();
    // The silencing flag is still set here, so a "Next" that went through the unforced path would
    // have left the count at 2.
    EXPECT_EQ (panel.shown.size(), 3u);

    // Switching it off again re-enables every hint.
    setDontShowFlag (OptionKeys::DontShowHintAgain_, "other");
    panel.switchChanged (false);
    EXPECT_FALSE (options().containsKey ("DontShowHintAgain_"));
    EXPECT_FALSE (options().containsKey ("DontShowHintAgain_other"));
    showRandomHint (false);
    EXPECT_EQ (panel.shown.size(), 4u);

    options().setValue (OptionKeys::hippyMode, true);
    showHintMessage ("Radio", "KV Hint", "We've got Radio Buttons !!!", false);
    EXPECT_EQ (panel.shown.back().switchText, "Lose those hints");
    options().setValue (OptionKeys::hippyMode, false);

    // Without a slide-in panel nothing shows and nothing fails.
    UIToolkitServices::get().showSlideInMessage = nullptr;
    // Calling an empty std::function throws, so this passes only if the hint code tests the hook
    // first.
    showRandomHint (true);
}

namespace
{
/** A value that edits change, with a log of what ran. */
struct Edited : public KVUndoSharedState
{
    // The old value is copied when the state is built, which must therefore happen before the edit
    // runs; undoing then simply writes it back.
    Edited (int& v, int to, std::vector<juce::String>& l, int& deletions) : value (v), from (v), target (to), log (l), deleted (deletions) {}
    // The count shows from outside when the history lets go of a state.
    ~Edited() override { ++deleted; }

    int& value;
    int from, target;
    std::vector<juce::String>& log;
    int& deleted;
};

struct History
{
    History()
    {
        // The undo history is shared by the whole application, so edits of an earlier test would
        // otherwise still be there to undo.
        clearApplicationUndoHistory();
        UIToolkitServices::get().showStatusMessage = [this] (const juce::String& text, bool now)
        {
            status.add (text);
            EXPECT_TRUE (now);
        };
    }

    ~History()   { UIToolkitServices::get().showStatusMessage = nullptr; }

    void edit (int to)
    {
        // The undo function comes first, then the state, then the function that performs the edit.
        // Neither lambda captures anything, so all they need travels in the state.
        performUndoableAction ([] (KVUndoSharedState* s)
                               {
                                   // The cast is valid because the state passed along with these
                                   // functions is always an Edited.
                                   auto* e = static_cast<Edited*> (s);
                                   e->value = e->from;
                                   e->log.push_back ("undo " + juce::String (e->target));
                               },
                               new Edited (value, to, log, deleted),
                               [] (KVUndoSharedState* s)
                               {
                                   auto* e = static_cast<Edited*> (s);
                                   e->value = e->target;
                                   e->log.push_back ("do " + juce::String (e->target));
                               });
    }

    int value = 0, deleted = 0;
    std::vector<juce::String> log;
    juce::StringArray status;
};
} // namespace

TEST (Undo, EditsAreUndoneInReverseOrder)
{
    // Removes any manager an earlier test made, so that the undo below has to create one.
    deleteApplicationUndoManager();
    History h;

    undoLastAction();
    EXPECT_NE (getApplicationUndoManager(), nullptr) << "made on first use";
    EXPECT_EQ (h.status, juce::StringArray { "###ff600000Nothing to undo" });

    h.edit (1);
    EXPECT_EQ (h.value, 1) << "performed at once";
    h.edit (2);
    undoLastAction();
    EXPECT_EQ (h.value, 1);
    undoLastAction();
    EXPECT_EQ (h.value, 0);
    undoLastAction();
    // Successful undos report nothing, so the two entries are the undo before the first edit and
    // the one after the last.
    EXPECT_EQ (h.status.size(), 2);
    EXPECT_EQ (h.log, (std::vector<juce::String> { "do 1", "do 2", "undo 2", "undo 1" }));
}

TEST (Undo, AnEditAfterAnUndoDiscardsTheUndoneOne)
{
    History h;
    h.edit (1);
    h.edit (2);
    undoLastAction();            // back to 1; "2" is undone
    EXPECT_EQ (h.deleted, 0) << "undoing keeps the action";
    h.edit (3);                  // discards "2": it can no longer be undone
    // Allows 0 or 1, so the test does not depend on whether the discarded state is freed at once
    // or later.
    EXPECT_LE (h.deleted, 1);
    undoLastAction();
    // Edit 3 was made when the value was 1, so undoing it returns to 1 and not to the discarded 2.
    EXPECT_EQ (h.value, 1) << "the new edit is undone first";
    undoLastAction();
    EXPECT_EQ (h.value, 0) << "then the one before the undone one";
    undoLastAction();
    // The single message comes from the third undo, which proves that only edits 1 and 3 were
    // left.
    EXPECT_EQ (h.status.size(), 1);

    clearApplicationUndoHistory();
    EXPECT_EQ (h.deleted, 3) << "clearing deletes every state";
}

TEST (Undo, TheHistoryKeepsTheNewest3000Edits)
{
    History h;
    for (int i = 1; i <= 3005; ++i)
        h.edit (i);

    // 3005 edits against a limit of 3000 drop the five oldest, those with targets 1 to 5.
    EXPECT_EQ (h.deleted, 5) << "the oldest transactions are dropped";

    int undone = 0;
    while (getApplicationUndoManager()->canUndo())
    {
        undoLastAction();
        ++undone;
    }

    EXPECT_EQ (undone, 3000);
    // The oldest edit kept is the sixth, which went from 5 to 6, so undoing everything that is
    // left stops at 5 instead of 0.
    EXPECT_EQ (h.value, 5);
    clearApplicationUndoHistory();
}

TEST (Undo, UnsupportedChangesClearTheHistoryAtOnce)
{
    History h;
    juce::ActionBroadcaster broadcaster;

    struct Listener : juce::ActionListener
    {
        void actionListenerCallback (const juce::String& message) override { received.add (message); }
        juce::StringArray received;
    } listener;
    broadcaster.addActionListener (&listener);

    h.edit (1);

    // An undo that was queued before the broadcast finds nothing to undo.
    juce::MessageManager::callAsync ([] { undoLastAction(); });
    // The undo queued above runs before any message posted from here on. If the history were
    // cleared only on delivery, that undo would find the edit and set the value back to 0.
    sendUndoUnsupported (&broadcaster);
    EXPECT_FALSE (getApplicationUndoManager()->canUndo()) << "cleared before the message is delivered";
    kvtest::pump (30);
    EXPECT_EQ (h.value, 1) << "the queued undo did not touch the edit";
    EXPECT_EQ (h.status, juce::StringArray { "###ff600000Nothing to undo" });
    // Clearing early does not replace the broadcast: the listener still gets the message, exactly
    // once.
    EXPECT_EQ (listener.received, juce::StringArray { "MSG_UNDO_UNSUPPORTED" });

    // From another thread only the delivery clears it.
    h.edit (2);
    std::thread other ([] { clearUndoHistoryNow(); });
    // Joining first makes the next check meaningful: the call has finished, and the history is
    // still there.
    other.join();
    EXPECT_TRUE (getApplicationUndoManager()->canUndo());

    // The listener is declared after the broadcaster and so is destroyed before it; removing it
    // leaves no dangling pointer behind.
    broadcaster.removeActionListener (&listener);
    clearApplicationUndoHistory();
}

TEST (PanelFiles, ChoosersAndTheLoaderOrSaver)
{
    const auto folder = getPanelsFolder();
    EXPECT_TRUE (folder.endsWith (juce::File::getSeparatorString()));
    EXPECT_TRUE (folder.contains ("Korvane"));
    EXPECT_TRUE (juce::File (folder).isDirectory());
    // juce::File drops the trailing separator that the returned string carries, so the last part
    // of the path is the folder's name.
    EXPECT_EQ (juce::File (folder).getFileName(), "Panels");
    EXPECT_EQ (getPanelFilePattern(), "*.kvpanel");

    // The Panels folder does not follow the option for the documents folder.
    kvtest::TempFolder elsewhere;
    options().setValue (OptionKeys::DefaultDocumentsFolder, elsewhere.get().getFullPathName());
    EXPECT_EQ (getPanelsFolder(), folder);
    // Removed again so that later code does not see an option pointing into the temporary folder.
    options().removeValue (OptionKeys::DefaultDocumentsFolder);

    const auto chosen = juce::File (folder).getChildFile ("Strings.kvpanel");
    bool flagWhileChoosing = false;

    {
        FileChooserService::ScopedHandler user ([&] (const FileChooserService::Request&) -> std::optional<juce::File>
        {
            // Samples the flag from inside the chooser, the one moment it should be set. Each
            // choice overwrites it, so after the save below it holds the save chooser's value.
            flagWhileChoosing = fileChooserShowing.load();
            return chosen;
        });
        DialogService::ScopedHandler boxes (0);

        juce::File loaded;
        // The loader notes the file and then fails on purpose, which drives the error report
        // checked below.
        loadPanelFileWithChooser ("Load panel", [&] (const juce::File& f) { loaded = f; return juce::Result::fail ("Not a valid KV Panel file"); });
        EXPECT_EQ (loaded, chosen);
        EXPECT_TRUE (flagWhileChoosing) << "dragged files are ignored while the load chooser is up";
        EXPECT_FALSE (fileChooserShowing.load());

        const auto& request = user.getRequests().at (0);
        EXPECT_EQ (request.title, "Load panel");
        EXPECT_EQ (request.mode, FileChooserService::Mode::openFile);
        EXPECT_EQ (request.patterns, "*.kvpanel");
        // The folder string ends in a separator and a juce::File path does not, so one is added
        // before comparing.
        EXPECT_EQ (request.initialLocation.getFullPathName() + juce::File::getSeparatorString(), folder);

        // The failure is reported without blocking.
        EXPECT_TRUE (boxes.getRequests().empty());
        // The error box is only queued by the load call; running the message loop is what brings
        // it up.
        kvtest::pump (30);
        ASSERT_EQ (boxes.getRequests().size(), 1u);
        EXPECT_EQ (boxes.getRequests()[0].title, "File open error");
        EXPECT_EQ (boxes.getRequests()[0].message, "There was an error while trying to load the file: \n"
                                                   + chosen.getFullPathName() + "\n\nNot a valid KV Panel file");

        juce::File saved;
        savePanelFileWithChooser ("Save as panel template", [&] (const juce::File& f) { saved = f; });
        EXPECT_EQ (saved, chosen);
        EXPECT_FALSE (flagWhileChoosing) << "the save chooser does not set the flag";
        EXPECT_EQ (user.getRequests().at (1).mode, FileChooserService::Mode::saveFile);
        EXPECT_TRUE (user.getRequests().at (1).warnAboutOverwriting);
    }

    // Cancelling calls nothing.
    FileChooserService::ScopedHandler cancel ([] (const FileChooserService::Request&) -> std::optional<juce::File> { return std::nullopt; });
    bool called = false;
    loadPanelFileWithChooser ("Load panel", [&] (const juce::File&) { called = true; return juce::Result::ok(); });
    savePanelFileWithChooser ("Save", [&] (const juce::File&) { called = true; });
    EXPECT_FALSE (called);
}

TEST (PanelFiles, TheEnvironmentVariableAnswersChoosers)
{
    const auto file = juce::File (getPanelsFolder()).getChildFile ("Pads.kvpanel");

    ::setenv ("KV_FILE_CHOOSER_ANSWER", file.getFullPathName().toRawUTF8(), 1);
    juce::File saved;
    // No handler is installed in this test, so the file can only come from the environment
    // variable.
    savePanelFileWithChooser ("Save as panel template", [&] (const juce::File& f) { saved = f; });
    EXPECT_EQ (saved, file);

    ::setenv ("KV_FILE_CHOOSER_ANSWER", "", 1);
    // Reset first, because the file left over from the save above would hide whether the callback
    // ran again.
    saved = juce::File();
    savePanelFileWithChooser ("Save as panel template", [&] (const juce::File& f) { saved = f; });
    EXPECT_EQ (saved, juce::File()) << "an empty answer cancels";
    ::unsetenv ("KV_FILE_CHOOSER_ANSWER");
}
