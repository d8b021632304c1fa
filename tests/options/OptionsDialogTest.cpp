/*
 * Drives the options window and its Scripting and Locations pages against the application's real
 * options store and checks what is shown, when it is written and in which order the window closes.
 * Pages write their values when they are destroyed, so tests put a dialog or page in an inner
 * block and look at the store after it. Hooks on shared service objects stand in for the rest of
 * the application and are set back to null after use. Clicks are delivered through the message
 * loop, so a pump() has to run between a click and its check.
 */
#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/RuntimeFlags.h"
#include "options/OptionsDialog.h"
#include "options/OptionsDialogServices.h"
#include "options/OptionsLocations.h"
#include "options/OptionsScripting.h"
#include "ui/UIToolkitServices.h"

#include "MessagePump.h"
#include "Screenshot.h"
#include "../ui/UiTestSupport.h"
#include "TestEngineContext.h"

#include <gtest/gtest.h>

using kvtest::pump;

namespace
{
// The one store that the pages read and write too, so every test that uses it has to start from an
// empty one.
juce::PropertySet& options()   { return *getAppProperties().getPropertiesFile(); }

/** The keys of the options with their values, as text. */
std::map<juce::String, juce::String> snapshotOptions()
{
    // A map compares by content, so two snapshots can be checked with one EXPECT_EQ whatever the
    // order in which the keys were stored.
    std::map<juce::String, juce::String> values;
    auto& all = options().getAllProperties();
    for (int i = 0; i < all.size(); ++i)
        values[all.getAllKeys()[i]] = all.getAllValues()[i];
    return values;
}

/** Clears every option while it lives, and again afterwards. */
struct FreshOptions
{
    // Declare this before the dialog or page. Locals are destroyed in reverse order, so what the
    // dialog writes while closing is then cleared as well.
    FreshOptions()    { options().clear(); }
    ~FreshOptions()   { options().clear(); }
};

/** Records the steps of the closing sequences of the windows it is handed to. */
struct ClosingSteps
{
    // The observer keeps a pointer to this object, which must therefore outlive every dialog it is
    // handed to.
    juce::StringArray steps;
    OptionsDialog::ClosingStepObserver observer()   { return [this] (const juce::String& s) { steps.add (s); }; }
};

// Index of the page button that is on, -1 when none is and -2 when several are, so that comparing
// with a page index also proves that the other buttons are off.
int onButtonIndex (OptionsDialog& d)
{
    int on = -1;
    for (int i = 0; i < OptionsDialog::numPages; ++i)
        if (d.getPageButton (i)->getToggleState())
        {
            if (on >= 0)
                return -2;   // more than one
            on = i;
        }
    return on;
}
} // namespace

TEST (OptionsDialog, EachIndexShowsItsTabAndTurnsOnItsButtonOnly)
{
    kvtest::TestEngineContext engine;
    FreshOptions fresh;
    OptionsDialog d (engine.context());
    d.setSize (680, OptionsDialog::openHeight);

    // In page order: entry i is the name of the button that showPage (i) turns on.
    const char* buttonNames[] { "btnGeneral", "btnDisplay", "btnAudioMidi", "btnGlobalMIDI", "btnSetlist", "btnRecording",
                                "btnMidiPorts", "btnOSC", "btnScripting", "btnExtensions", "btnLocations", "btnTapTempo" };

    EXPECT_EQ (d.getTabs().getNumTabs(), 12);
    EXPECT_EQ (d.getTabs().getTabbedButtonBar().getThickness(), 0) << "the tab bar is hidden";

    for (int i = 0; i < OptionsDialog::numPages; ++i)
    {
        SCOPED_TRACE (i);
        d.showPage (i);
        EXPECT_EQ (d.getTabs().getCurrentTabIndex(), i);
        EXPECT_EQ (d.getTabs().getCurrentTabName(), OptionsDialog::getTabNames()[i]);
        EXPECT_EQ (d.getPageButton (i)->getName(), buttonNames[i]);
        // The button of the previous page must have gone off again, or this gives -2.
        EXPECT_EQ (onButtonIndex (d), i);
    }

    // The Audio page is the one named "Audio", though it was added sixth.
    d.showPage (2);
    EXPECT_EQ (d.getTabs().getCurrentContentComponent()->getName(), "Audio");
    EXPECT_EQ (d.getPageButton (2)->getButtonText(), "Audio I/O");

    // Out of range: nothing changes.
    for (int bad : { -1, 12, 99 })
    {
        // Page 2 is still showing from the check above, so a bad index must leave both the tab and
        // the button at 2. 12 is the first index past the last page.
        d.showPage (bad);
        EXPECT_EQ (d.getTabs().getCurrentTabIndex(), 2);
        EXPECT_EQ (onButtonIndex (d), 2);
    }
    pump();
}

TEST (OptionsDialog, TheButtonStripScrollsOnlyForTheLastTwoPages)
{
    kvtest::TestEngineContext engine;
    FreshOptions fresh;
    OptionsDialog d (engine.context());
    d.setSize (680, OptionsDialog::openHeight);

    auto& strip = *d.getViewport().getViewedComponent();
    // Each button takes 68 pixels, 64 for itself and 4 for the gap, so twelve need 816.
    EXPECT_EQ (strip.getWidth(), 12 * 68);
    EXPECT_EQ (strip.getHeight(), 56);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (d.getPageButton (i)->getBounds(), juce::Rectangle<int> (5 + 68 * i, 5, 64, 48));

    // The buttons end at 5 + 48 = 53, inside the strip's height of 56.
    EXPECT_FALSE (d.getViewport().isVerticalScrollBarShown());

    d.showPage (0);
    EXPECT_EQ (d.getViewport().getViewPositionX(), 0);

    d.showPage (11);
    // The largest offset the view can take: the width of the strip less the part that is visible
    // at once.
    const int fullyRight = strip.getWidth() - d.getViewport().getViewWidth();
    EXPECT_EQ (d.getViewport().getViewPositionX(), fullyRight);
    // The last button overhangs the strip by one pixel (5 + 68 x 11 + 64 = 817).
    EXPECT_TRUE (d.getViewport().getViewArea().contains (d.getPageButton (11)->getBounds().withTrimmedRight (1)));
    EXPECT_TRUE (d.getViewport().getViewArea().contains (d.getPageButton (10)->getBounds()));

    // Clicking a button shows its page (the strip stays where it is for other pages).
    d.getPageButton (8)->triggerClick();
    // triggerClick() only posts the click; the page changes once the message loop has run.
    pump();
    EXPECT_EQ (d.getTabs().getCurrentTabName(), "Scripting");
    EXPECT_EQ (onButtonIndex (d), 8);
}

// The destructor of the dialog runs the closing sequence and reports each step to the observer.
// The audio page goes first, its device state is stored next, then the other pages go, and the
// refresh messages are sent last.
TEST (OptionsDialog, ClosingTakesTheAudioPageFirstAndTellsTheSystemToRefresh)
{
    kvtest::TestEngineContext engine;
    FreshOptions fresh;

    for (bool globalShown : { false, true })
    {
        SCOPED_TRACE (globalShown);
        // Captured by value, so the hook does not depend on the loop variable. The dialog asks it
        // to decide on the second message.
        OptionsDialogServices::get().isGlobalRackspaceSelected = [globalShown] { return globalShown; };
        ClosingSteps closing;
        {
            OptionsDialog d (engine.context(), closing.observer());
            // Another page than the audio one is showing, so its place at the head of the steps
            // does not come from being the current page.
            d.showPage (5);
        }

        juce::StringArray expected { "audio page", "audioDeviceState", "pages", "MSG_RACK_SPACE_SWITCHED" };
        if (globalShown)
            expected.add ("MSG_SHOW_GLOBAL_RACK_SPACE");
        EXPECT_EQ (closing.steps, expected);
        EXPECT_TRUE (options().containsKey (OptionKeys::audioDeviceState));
    }

    // The services object is shared by the whole program, so the hook is taken out for the tests
    // that follow.
    OptionsDialogServices::get().isGlobalRackspaceSelected = nullptr;
    pump();
}

// Two reasons to refuse: a blocking modal component and a window that is already open. In both
// cases the call returns without building a dialog, which the recorded steps prove.
TEST (OptionsDialog, OpeningIsRefusedWhileTheWindowIsOpenOrAModalBoxBlocks)
{
    kvtest::TestEngineContext engine;
    FreshOptions fresh;
    ClosingSteps closing;

    // A blocking modal component: nothing opens, nothing is stored.
    UIToolkitServices::get().isBlockingModalComponentActive = [] { return true; };
    showOptionsDialog (engine.context(), nullptr, 0, closing.observer());
    UIToolkitServices::get().isBlockingModalComponentActive = nullptr;
    EXPECT_TRUE (closing.steps.isEmpty());
    // Closing a dialog would have stored this key, so its absence shows that none was built.
    EXPECT_FALSE (options().containsKey (OptionKeys::audioDeviceState));

    // While open, a second request returns at once; the first window is then closed.
    bool sawOpen = false, secondReturned = false;
    int pageShown = -1;
    // The call further down runs a modal loop and returns only when its window is closed. The
    // checks on the open window, and the closing itself, must therefore be posted beforehand and
    // run inside that loop. The captured locals outlive it.
    juce::MessageManager::callAsync ([&]
    {
        sawOpen = isOptionsWindowOpen();
        // Asks for page 3 while the open window was asked for page 10, so the page found below
        // tells which request took effect.
        showOptionsDialog (engine.context(), nullptr, 3, closing.observer());
        secondReturned = true;

        // Searches the modal components for the dialog window whose content is the options dialog,
        // passing over anything else that is modal.
        for (int i = juce::ModalComponentManager::getInstance()->getNumModalComponents(); --i >= 0;)
            if (auto* w = dynamic_cast<juce::DialogWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (i)))
                if (auto* d = dynamic_cast<OptionsDialog*> (w->getContentComponent()))
                {
                    pageShown = d->getTabs().getCurrentTabIndex();
                    EXPECT_EQ (d->getHeight(), OptionsDialog::openHeight);
                    EXPECT_EQ (w->getName(), "Options");
                    // Ends the modal loop in which the first call is waiting; without this the
                    // test would hang.
                    w->exitModalState (0);
                }
    });

    showOptionsDialog (engine.context(), nullptr, 10, closing.observer());

    EXPECT_TRUE (sawOpen);
    EXPECT_TRUE (secondReturned);
    EXPECT_EQ (pageShown, 10);
    EXPECT_FALSE (isOptionsWindowOpen());
    // Closing one window without the global rackspace gives four steps, so a second window would
    // have made eight.
    EXPECT_EQ (closing.steps.size(), 4) << "one window was built and closed";
    pump();
}

// Guards against a page that writes something merely because it was shown. A new option stored at
// every close has to be added to the expected keys here.
TEST (OptionsDialog, OpeningAndClosingUntouchedWritesOnlyTheKeysAlwaysStoredAtClose)
{
    kvtest::TestEngineContext engine;
    FreshOptions fresh;
    // An option that no page owns; it must come through with its value unchanged.
    options().setValue ("someOtherOption", 7);
    const auto before = snapshotOptions();

    {
        // Every page is shown once, so anything written on first display would be caught as well.
        OptionsDialog d (engine.context());
        for (int i = 0; i < 12; ++i)
            d.showPage (i);
    }
    pump();

    const auto after = snapshotOptions();
    std::set<juce::String> added;
    for (auto& [key, value] : after)
    {
        // A key counts when it is new or when its text differs from the earlier snapshot.
        auto old = before.find (key);
        if (old == before.end() || old->second != value)
            added.insert (key);
    }

    std::set<juce::String> expected { OptionKeys::audioDeviceState,
                                      OptionKeys::DefaultDocumentsFolder, OptionKeys::chordFolder, OptionKeys::cachedAudioFolder };
    // Taken from the page's own table, so a line added there needs no change here.
    for (auto& line : OptionsScripting::getLines())
        expected.insert (line.key);
    // The General and Display pages store their switches and fields at close.
    for (auto* key : { "scanPluginsOnStart", "openTemplateDialog", "autoLoadLastGIG", "switchToLastRackspace", "autoUpdate",
                       "startupVol", "openMode", "metronomeActive", "metronomeVolume", "syncStartStopLink",
                       "dynamicMaxRackspaces", "dynamicLoading", "autoAssignPC", "noPrompts", "noCrashRep",
                       "showPluginInfoOnMouseOver", "keepPluginWinOnTop", "closePluginsAutomatically", "autoOpenPluginUI",
                       "alwaysShowWidgetGroup", "alwaysShowRadioGroup", "allowNonSystemFonts", "alwaysShowLockedWidgets",
                       "excludeLabelWidgetsFromLockIndication", "showParameterNumbers", "disableAllTooktips", "tooltipDelay",
                       "hippyMode", "UseDialpadEditor", "fullScreen" })
        expected.insert (key);
    // The OSC page stores its connection at close; the Setlist page its default parts.
    for (auto* key : { "OSCEnabled", "OSCEnableTxRackspacesAndSongs", "OSCEnableRxRackspacesAndSongs",
                       "MidiInOSCPatchbayAllowed", "WidgetDirectOSCAllowed", "OSCRemoteClientIPAddress",
                       "OSCRemoteClientListeningPort", "OSCRemoteTargetName", "OSCRackspaceListeningPort",
                       "OSCRemoteClientIsLemur", "defaultParts" })
        expected.insert (key);

    // Compared as whole sets: an unexpected key fails just as a missing one does.
    EXPECT_EQ (added, expected);
    EXPECT_EQ (after.at ("someOtherOption"), "7");

    // Once they are stored, opening and closing again changes nothing at all.
    {
        OptionsDialog d (engine.context());
        for (int i = 0; i < 12; ++i)
            d.showPage (i);
    }
    pump();
    // Values read back from the store must be written as the same text. This compares all keys and
    // values, not just the names.
    EXPECT_EQ (snapshotOptions(), after);
}

//==============================================================================
TEST (OptionsScripting, EachKeyReadsItsDefaultAndIsWrittenOnlyAtClose)
{
    FreshOptions fresh;

    // Stored values win over defaults; with nothing stored only "recompile" shows on.
    for (bool stored : { false, true })
    {
        SCOPED_TRACE (stored);
        // The second pass stores the opposite of every default, so a switch that ignored the store
        // would show the wrong state.
        options().clear();
        if (stored)
            for (auto& line : OptionsScripting::getLines())
                options().setValue (line.key, ! line.defaultValue);

        OptionsScripting page;
        // With nothing stored the switch shows its default. With the opposite stored, a default of
        // true shows off and one of false shows on, which is what the inequality gives.
        for (auto& line : OptionsScripting::getLines())
            EXPECT_EQ (page.getSwitch (line.key)->getToggleState(), stored != line.defaultValue) << line.key;
    }

    options().clear();
    // The flags belong to the whole program and may hold values from elsewhere, so they start from
    // a known state.
    RuntimeFlags::kvscriptRuntimeChecking = false;
    RuntimeFlags::kvscriptWarnDoubleUninitialized = false;
    RuntimeFlags::kvscriptKeepLineInfoAtRuntime = false;
    {
        OptionsScripting page;
        // One click on each switch turns it to the opposite of its default, since the store is
        // empty.
        for (auto& line : OptionsScripting::getLines())
            page.getSwitch (line.key)->triggerClick();
        pump();

        for (auto& line : OptionsScripting::getLines())
            EXPECT_FALSE (options().containsKey (line.key)) << "nothing is written while open: " << line.key;
        // The runtime flags wait for the close as well, not only the stored values.
        EXPECT_FALSE (RuntimeFlags::kvscriptRuntimeChecking.load());
    }

    // The page is gone by now, so its values have been written.
    for (auto& line : OptionsScripting::getLines())
    {
        ASSERT_TRUE (options().containsKey (line.key)) << line.key;
        EXPECT_EQ (options().getBoolValue (line.key), ! line.defaultValue) << line.key;
    }
    EXPECT_TRUE (RuntimeFlags::kvscriptRuntimeChecking.load());
    EXPECT_TRUE (RuntimeFlags::kvscriptWarnDoubleUninitialized.load());
    EXPECT_TRUE (RuntimeFlags::kvscriptKeepLineInfoAtRuntime.load());

    // Clearing the store does not reset these flags, so they are turned off by hand for later
    // tests.
    RuntimeFlags::kvscriptRuntimeChecking = false;
    RuntimeFlags::kvscriptWarnDoubleUninitialized = false;
    RuntimeFlags::kvscriptKeepLineInfoAtRuntime = false;
    RuntimeFlags::kvscriptAutoloadWarningsDisabled = false;
}

//==============================================================================
TEST (OptionsLocations, FoldersAreStoredExplicitlyAtCloseAndChangesAskFirst)
{
    FreshOptions fresh;
    auto& store = getAppProperties();

    // The folder the store gives while no location is saved. It may end in a separator, which the
    // stored value must not have.
    const auto contentFallback = store.getDefaultDocumentsFolder();
    {
        // Opened and closed without a click: that alone must write the folders.
        OptionsLocations page;
        EXPECT_EQ (page.getRow (OptionsLocations::contentRow).getFolder(), contentFallback);
    }
    // The fallbacks became explicit, without a trailing separator.
    EXPECT_EQ (options().getValue (OptionKeys::DefaultDocumentsFolder), contentFallback.trimCharactersAtEnd ("/"));
    EXPECT_TRUE (options().getValue (OptionKeys::chordFolder).isNotEmpty());
    EXPECT_FALSE (options().getValue (OptionKeys::chordFolder).endsWith ("/"));
    EXPECT_TRUE (options().getValue (OptionKeys::cachedAudioFolder).isNotEmpty());

    auto chosen = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kv-locations-choice");
    // A real folder, so that the choice below names one that exists; it is deleted at the end.
    chosen.createDirectory();

    {
        OptionsLocations page;
        auto& row = page.getRow (OptionsLocations::chordProRow);
        juce::File offeredStart;
        // Takes the place of the system's folder chooser, which would wait for a user, and notes
        // the folder it was told to start in.
        row.chooseFolder = [&] (const juce::String& title, const juce::File& start)
        {
            EXPECT_EQ (title, "Select new location for ChordPro:");
            offeredStart = start;
            return chosen;
        };

        int asked = 0;
        {
            // Cancel: the row stays as it was and the chooser never opens.
            DialogService::ScopedHandler cancel ([&] (DialogService::Request& r) { ++asked; EXPECT_EQ (r.title, "Are you sure you want to change the location"); return 1; });
            row.getSelectButton().triggerClick();
            pump();
            EXPECT_EQ (asked, 1);
            EXPECT_EQ (offeredStart, juce::File());
        }
        {
            // OK with "Don't show this again": the choice is made, and no row asks again.
            DialogService::ScopedHandler okSilenced ([&] (DialogService::Request& r)
            {
                ++asked;
                // Ticks every field of the question, here the box that silences it.
                for (auto& f : r.fields)
                    f.state = true;
                // 0 is the OK button; the handler above returned 1 to cancel.
                return 0;
            });
            row.getSelectButton().triggerClick();
            pump();
            EXPECT_EQ (asked, 2);
            EXPECT_EQ (row.getFolder(), chosen.getFullPathName());
            // The key already exists from the first page's close, so its value is what counts: it
            // must not be the new folder yet.
            EXPECT_FALSE (options().containsKey (OptionKeys::chordFolder) && options().getValue (OptionKeys::chordFolder) == chosen.getFullPathName())
                << "nothing is written while open";

            // A different row and a different button. The handler is still in place and would
            // count a further question.
            page.getRow (OptionsLocations::audioCacheRow).getResetButton().triggerClick();
            pump();
            EXPECT_EQ (asked, 2) << "the confirmation is silenced for every row";
        }
    }
    // Written when the page was destroyed at the end of the block.
    EXPECT_EQ (options().getValue (OptionKeys::chordFolder), chosen.getFullPathName());
    chosen.deleteRecursively();
}

//==============================================================================
TEST (OptionsDialog, ScreenshotsOfEveryPage)
{
    kvtest::TestEngineContext engine;
    FreshOptions fresh;
    // Declared before the dialog, so it is in place when the dialog is built and is still there
    // when it is destroyed.
    uitest::SystemLook look;
    OptionsDialog d (engine.context());
    d.setSize (680, OptionsDialog::openHeight);

    for (int i = 0; i < OptionsDialog::numPages; ++i)
    {
        d.showPage (i);
        pump (5);
        // The number keeps the files in page order, and spaces are taken out of the tab name: page
        // 8 gives "options-08-Scripting".
        EXPECT_TRUE (kvtest::saveScreenshot (d, juce::String::formatted ("options-%02d-", i)
                                                    + OptionsDialog::getTabNames()[i].removeCharacters (" ")).existsAsFile());
    }

    // This mode is an application-wide setting, so it is switched off again after the picture.
    getAppProperties().setHippyMode (true);
    d.showPage (8);
    kvtest::saveScreenshot (d, "options-scripting-hippy");
    getAppProperties().setHippyMode (false);
}

TEST (OptionsDialog, TheOSCPagesTargetButtonRunsTheApplicationsTargetList)
{
    kvtest::TestEngineContext engine;
    FreshOptions fresh;
    uitest::SystemLook look;

    int runs = 0;
    // Counts its calls through a reference to a local, so the hook is removed before the test
    // returns.
    OptionsDialogServices::get().manageOSCTargets = [&runs] { ++runs; return false; };
    {
        OptionsDialog d (engine.context());
        d.setSize (680, OptionsDialog::openHeight);
        // Page 7 is the OSC page, as in the list of button names above.
        d.showPage (7);
        pump (5);
        auto* button = uitest::findButton (d, "Manage OSC Targets...");
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getTooltip(), "Edit the list of OSC targets");
        // isVisible() tells only a component's own flag, so the parent is asked as well.
        EXPECT_TRUE (button->isVisible() && button->getParentComponent()->isVisible());
        button->triggerClick();
        pump (20);
        EXPECT_EQ (runs, 1);
    }
    OptionsDialogServices::get().manageOSCTargets = nullptr;
}
