// The main window without the application: titles, view modes, level texts, the
// 50 ms tick, the MIDI device poll through injected ports, the gating of commands,
// the close button, the views, the recorder and the MIDI clock actions.

#include "MainWindowTestHost.h"
#include "MessagePump.h"
#include "Screenshot.h"

#include "base/DialogService.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "midi/MIDIMessageReceiver.h"
#include "midi/MIDIMessageSender.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowCommandTargets.h"
#include "plugins/PluginManager.h"
#include "plugins/PluginManagerWindow.h"
#include "pluginwindows/LatencyTesterWindow.h"
#include "ui/ApplicationUndoManager.h"
#include "ui/UIToolkitServices.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using C = MainWindowCommands;
using kvtest::pump;
using kvtest::pumpUntil;

// Shared setup for the window tests. The window is not built with the fixture: a test first
// prepares the host, then calls open(), so that the constructor already meets the prepared names,
// devices and exclusions.
struct MainWindowFixture : public ::testing::Test
{
    // Handed to the window by reference, so it has to outlive it. Being declared first, it is
    // destroyed last.
    kvtest::MainWindowTestHost host;
    std::unique_ptr<MainWindow> window;

    // Until this has run, window is null, and panel(), count-free calls and invoke() have nothing
    // to work on. A second call would build the new window before the old one is destroyed, so
    // call it once per test.
    MainWindow& open()
    {
        window = std::make_unique<MainWindow> (host);
        return *window;
    }

    // Dereferences without a check, so it is only valid while the window holds its panel. The test
    // that goes past saveWindowState() asks the free function getMainPanel() instead, because that
    // can be compared with null.
    MainPanel& panel()   { return *window->getMainPanel(); }

    // Broadcast messages arrive through the message loop, hence the pump before counting. The
    // count runs on through the whole test: after one and then another list change a test expects
    // 1 and then 2, not 1 twice.
    int count (const char* message)   { pump (30); return host.env.messages.count (message); }

    // Calls perform() directly, without a command manager looking for a target. True means that
    // the window consumed the command, not that anything happened: a command swallowed behind a
    // modal box returns true as well.
    bool invoke (int id)
    {
        juce::ApplicationCommandTarget::InvocationInfo info (id);
        return window->perform (info);
    }

    // The window goes first, while the host it refers to still exists. The command targets are
    // static and outlive the fixture, and the handlers that tests install capture locals of the
    // test body, which are gone by now; left in place, they could be called by a later test.
    ~MainWindowFixture() override
    {
        window.reset();
        MainWindowCommandTargets::clear();
    }
};
} // namespace

//==============================================================================
TEST (MainWindowPieces, TitlesViewModesAndGreetings)
{
    // The custom name and the instance each add their own pair of brackets, in that order, and an
    // empty one adds nothing. The instance "settings" is a special case that leaves no trace in
    // the title.
    struct TitleCase { const char* base; const char* custom; const char* instance; const char* title; };
    const TitleCase titles[] = {
        { "Korvane4", "", "", "Korvane4" },
        { "Korvane4", "", "settings", "Korvane4" },
        { "Korvane4", "Stage Box", "", "Korvane4 (Stage Box)" },
        { "Korvane4", "Stage Box", "Backup", "Korvane4 (Stage Box) (Backup)" },
        { "Untitled", "", "Backup", "Untitled (Backup)" },
        { "Two Racks", "", "", "Two Racks" },
    };
    for (auto& t : titles)
        EXPECT_EQ (MainWindow::composeTitle (t.base, t.custom, t.instance), t.title);

    // "openMode": 1 or below takes "lastMode", above 4 counts as 4; the mode shown is
    // 2 panels, 3 wiring, 4 setlist (0: none of them).
    struct ModeCase { int open, last, mode; };
    // Only the open mode is limited, not the last one. 7 counts as 4 and ignores the last mode 2,
    // whereas 0 defers to the last mode 9, which is no known view and gives 0. With 1 and 1 the
    // deferral ends at 1, which is no view either.
    const ModeCase modes[] = { { 2, 3, 2 }, { 3, 2, 3 }, { 4, 2, 4 }, { 7, 2, 4 }, { 1, 3, 3 }, { 0, 4, 4 },
                               { -3, 3, 3 }, { 1, 1, 0 }, { 0, 9, 0 } };
    for (auto& m : modes)
        EXPECT_EQ (MainWindow::getStartupViewMode (m.open, m.last), m.mode) << m.open << " " << m.last;

    EXPECT_EQ (MainWindow::getGreetings(), juce::StringArray ({ "Break a leg!", "Gig with confidence!", "Own the stage!" }));
}

TEST (MainWindowPieces, MasterLevelTexts)
{
    // The sign picks the colours: below zero blue, above zero dark red with a plus sign, exactly
    // zero grey with dimmer text. -90 is still written as a number, -95 is not, so the change to
    // the fixed text lies between them.
    struct Case { float db; const char* text; juce::uint32 background, colour; };
    const Case cases[] = {
        { -3.5f,   "-3.5dB",  0xff325c80, 0xfff5f5f5 },
        { 2.0f,    "+2dB",    0xff8b0000, 0xfff5f5f5 },
        { 0.0f,    "0dB",     0xff333333, 0xff808080 },
        { -90.0f,  "-90dB",   0xff325c80, 0xfff5f5f5 },
        { -95.0f,  "-\xe2\x88\x9e", 0xff325c80, 0xfff5f5f5 },
        { -100.0f, "-\xe2\x88\x9e", 0xff325c80, 0xfff5f5f5 },
        { 6.0f,    "+6dB",    0xff8b0000, 0xfff5f5f5 },
        { -12.3f,  "-12.3dB", 0xff325c80, 0xfff5f5f5 },
    };

    for (auto& c : cases)
    {
        // The expected texts contain bytes above 127. A plain juce::String constructor expects
        // ASCII, so the pointer has to be marked as UTF-8 for the comparison to hold.
        EXPECT_EQ (MainPanel::formatMasterVolume (c.db), juce::String (juce::CharPointer_UTF8 (c.text))) << c.db;
        EXPECT_EQ (MainPanel::getMasterVolumeBackground (c.db), juce::Colour (c.background)) << c.db;
        EXPECT_EQ (MainPanel::getMasterVolumeTextColour (c.db), juce::Colour (c.colour)) << c.db;
    }
}

TEST (MainWindowPieces, RecorderTimesAndSchedules)
{
    // Seconds are rounded to the nearest, not cut off: 59.6 becomes 60 and carries into the
    // minutes. 3725 is 1 x 3600 + 2 x 60 + 5. Negative values count down behind "T-", and the
    // hours grow beyond two digits, 360000 / 3600 being 100.
    struct Case { double seconds; const char* text; };
    const Case cases[] = { { 0.0, "00:00:00" }, { 0.4, "00:00:00" }, { 59.6, "00:01:00" }, { 3725.0, "01:02:05" },
                           { -90.0, "T-00:01:30" }, { 360000.0, "100:00:00" } };
    for (auto& c : cases)
        EXPECT_EQ (MainPanel::formatRecorderTime (c.seconds), c.text) << c.seconds;

    // The current time is passed in, so the result does not depend on when the test runs.
    // juce::Time counts months from 0, so 5 is June; the last argument asks for local time.
    const juce::Time evening (2026, 5, 14, 23, 59, 30, 0, true);
    // The schedule has no seconds: 23:59 means 23:59:00, which is 30 seconds before the given time
    // and therefore belongs to the 15th.
    const auto past = MainPanel::getScheduledStart (23, 59, evening);
    EXPECT_EQ (past.getDayOfMonth(), 15) << "23:59 seen at 23:59:30 moves to the next day";
    EXPECT_EQ (past.getHours(), 23);
    EXPECT_EQ (past.getMinutes(), 59);
    EXPECT_EQ (past.getSeconds(), 0);

    const auto later = MainPanel::getScheduledStart (23, 59, juce::Time (2026, 5, 14, 20, 0, 0, 0, true));
    EXPECT_EQ (later.getDayOfMonth(), 14);
    // From 20:00 to 23:59 are 3 x 60 + 59 = 239 minutes, or 14340000 ms. Comparing milliseconds
    // also shows that no stray seconds are left in the result.
    EXPECT_EQ (later.toMilliseconds() - juce::Time (2026, 5, 14, 20, 0, 0, 0, true).toMilliseconds(), (3 * 60 + 59) * 60000LL);
}

//==============================================================================
TEST_F (MainWindowFixture, TheWindowStartsWithItsNameAndTheInstance)
{
    // Has to be set before open(), since the title is checked right after construction, before any
    // message has been delivered.
    host.instanceName = "Backup";
    open();
    EXPECT_EQ (window->getName(), "Korvane4 (Backup)");
    EXPECT_FALSE (window->isStartupComplete());
    EXPECT_FALSE (window->isMainTimerRunning()) << "the timer runs once start-up has completed";
    EXPECT_EQ (MainWindow::getCurrent(), window.get());
    EXPECT_EQ (getMainPanel(), &panel());

    // The title follows the gig through this message, which is delivered later by the message
    // loop, hence the pump. Only the base name changes from the application's to the gig's; the
    // instance suffix is added again.
    host.env.broadcaster.sendActionMessage ("MSG_GIG_NAME_CHANGED");
    pump (30);
    EXPECT_EQ (window->getName(), "Untitled (Backup)") << "a gig without a file is untitled";
}

// The ticks are called by hand. After open() the main timer is not running, so no other ticks mix
// in and the counts of nine and ten are exact.
TEST_F (MainWindowFixture, TheTickAveragesTheCpuAndFlashesTheLevelWarning)
{
    open();
    auto& label = panel().getMasterTrimLabel();
    const auto before = label.findColour (juce::Label::backgroundColourId);

    // A reading above 100 % counts as 100; the label changes every tenth tick.
    host.cpu = 1.7;
    // Nine ticks only collect readings and leave the initial text. The tenth shows the mean of ten
    // readings capped at 1.0, which is 100%; without the cap it would be 170%.
    for (int i = 0; i < 9; ++i)
        window->timerCallback();
    EXPECT_EQ (panel().getCpuText(), "0%");
    window->timerCallback();
    EXPECT_EQ (panel().getCpuText(), "100%");
    EXPECT_EQ (label.findColour (juce::Label::backgroundColourId), before) << "unity gain: no warning";

    // Ten readings of 25.4 % show as 25%. The average has to start afresh after each display: with
    // the previous ten readings still in it, the result would lie near 63%.
    host.cpu = 0.254;
    for (int i = 0; i < 10; ++i)
        window->timerCallback();
    EXPECT_EQ (panel().getCpuText(), "25%");

    // At or below 0.0631 the label flashes, dark red first, one step per ten ticks.
    host.masterGain = 0.0631f;
    // The same blue as 0xff325c80, since 0x32, 0x5c and 0x80 are 50, 92 and 128. It is the
    // background that a level below 0 dB gets in the level text test.
    const juce::Colour calm (50, 92, 128);
    // Each round of ten ticks is one step of the flashing, so three rounds show it going on, off
    // and on again.
    for (auto expected : { juce::Colour (0xff8b0000), calm, juce::Colour (0xff8b0000) })
    {
        for (int i = 0; i < 10; ++i)
            window->timerCallback();
        EXPECT_EQ (label.findColour (juce::Label::backgroundColourId), expected);
    }

    // Not while a gig loads: the flashing stops where it was.
    host.env.gig->loadingGig = true;
    for (int i = 0; i < 20; ++i)
        window->timerCallback();
    EXPECT_EQ (label.findColour (juce::Label::backgroundColourId), juce::Colour (0xff8b0000));
    host.env.gig->loadingGig = false;

    kvtest::saveScreenshot (*window, "mainwindow-level-warning");
}

TEST_F (MainWindowFixture, TheDevicePollOpensAnnouncesAndForgetsDevices)
{
    // Set before open(), because the window polls the devices for the first time on its own; the
    // test does not call refreshMidiDevices() until later.
    host.midi->setInputDevices ({ "Keys", "Pads", "Pedal" });
    host.midi->setOutputDevices ({ "Synth" });
    host.excludedInputs = { "Pedal" };

    open();
    pump (30);

    // The first poll opens every input that is not excluded and announces nothing.
    EXPECT_EQ (host.midi->getOpenInputs(), juce::StringArray ({ "Keys", "Pads" }));
    EXPECT_TRUE (panel().getDisplayedMessage().isEmpty());
    // Silence on the panel does not mean silence for listeners: the first poll still broadcasts
    // the change, once.
    EXPECT_EQ (host.env.messages.count ("MSG_MIDI_DEVICE_LIST_CHANGED"), 1);
    // The device layer lists its own "Local KV Port" as the last input.
    EXPECT_EQ (host.inputListUpdates, juce::StringArray ({ "Keys|Pads|Pedal|Local KV Port" })) << host.inputListUpdates.joinIntoString (",");
    // Each update is recorded as one joined string, so a single entry also shows that the list was
    // rebuilt only once. The input list above still contains the excluded "Pedal": exclusion
    // affects opening and announcing, not the listing.
    EXPECT_EQ (host.outputListUpdates, juce::StringArray ({ "Synth" }));
    EXPECT_EQ (host.internalTypeRefreshes, 1);
    EXPECT_EQ (window->getMidiPollPeriod(), 40);

    // Nothing changed: nothing happens.
    window->refreshMidiDevices (true);
    EXPECT_EQ (count ("MSG_MIDI_DEVICE_LIST_CHANGED"), 1);

    // A device comes and another goes; an output of the same name as a new input is
    // announced once. Two inputs of one name are told apart as "Drums" and "Drums-2".
    host.midi->setInputDevices ({ "Keys", "Drums", "Drums", "Pedal" });
    // Seen by name, "Drums" is now new both as an input and as an output, "Drums-2" is new as an
    // input, and "Pads" has gone. That makes three announcements, not four, because the two
    // "Drums" are merged.
    host.midi->setOutputDevices ({ "Synth", "Drums" });
    window->refreshMidiDevices (true);
    EXPECT_EQ (host.midi->getOpenInputs(), juce::StringArray ({ "Keys", "Drums", "Drums-2" })) << host.midi->getOpenInputs().joinIntoString (",");
    // The panel displays one message at a time and queues the others, so the full set is the
    // displayed message followed by the waiting ones.
    auto shown = juce::StringArray (panel().getDisplayedMessage());
    shown.addArray (panel().getWaitingMessages());
    EXPECT_EQ (shown, juce::StringArray ({ "Connected: Drums", "Connected: Drums-2", "Disconnected: Pads" }))
        << shown.joinIntoString (",") << ": each name once per poll; the excluded pedal is neither opened nor announced";
    EXPECT_EQ (count ("MSG_MIDI_DEVICE_LIST_CHANGED"), 2);

    // The same names in another order: a change, but nobody new.
    host.midi->setInputDevices ({ "Pedal", "Drums", "Drums", "Keys" });
    host.midi->setOutputDevices ({ "Drums", "Synth" });
    window->refreshMidiDevices (true);
    // Three announcements were made, one is on display and two wait, so two is the unchanged
    // state. The order of the names matters to the list comparison but not to the announcements.
    EXPECT_EQ (panel().getWaitingMessages().size(), 2) << "no new announcement";
    EXPECT_EQ (count ("MSG_MIDI_DEVICE_LIST_CHANGED"), 3);

    // After a port is excluded or included, the next poll compares the lists again.
    host.refreshNeeded = true;
    window->refreshMidiDevices (true);
    EXPECT_FALSE (host.refreshNeeded);
    EXPECT_EQ (count ("MSG_MIDI_DEVICE_LIST_CHANGED"), 4);
    EXPECT_EQ (panel().getWaitingMessages().size(), 2);

    // The timer polls every 40 ticks.
    host.midi->setInputDevices ({ "Pedal", "Drums", "Keys", "Pads" });
    // No tick has been counted in this test so far, since the earlier polls were called directly.
    // 39 ticks therefore stay one short of the period of 40, and the next one opens "Pads".
    for (int i = 0; i < 39; ++i)
        window->timerCallback();
    EXPECT_FALSE (host.midi->getOpenInputs().contains ("Pads"));
    window->timerCallback();
    EXPECT_TRUE (host.midi->getOpenInputs().contains ("Pads"));
}

TEST_F (MainWindowFixture, CommandsAreUndescribedWithoutAMainPanelOrWhileShuttingDown)
{
    open();
    juce::ApplicationCommandInfo info (C::saveGig);
    window->getCommandInfo (C::saveGig, info);
    EXPECT_EQ (info.shortName, "Save");

    host.shuttingDown = true;
    // A fresh info object for each query. When the window declines to describe a command it leaves
    // the object untouched, so a reused one would still carry "Save" from the call before.
    juce::ApplicationCommandInfo during (C::saveGig);
    window->getCommandInfo (C::saveGig, during);
    EXPECT_TRUE (during.shortName.isEmpty());
    host.shuttingDown = false;

    // Saving the state also gives up the main panel. From here on the window describes and
    // performs no commands, although it still exists, so this part has to come last.
    window->saveWindowState();
    juce::ApplicationCommandInfo after (C::saveGig);
    window->getCommandInfo (C::saveGig, after);
    EXPECT_TRUE (after.shortName.isEmpty());
    EXPECT_EQ (getMainPanel(), nullptr);
    EXPECT_FALSE (window->perform (juce::ApplicationCommandTarget::InvocationInfo (0x1001)));
}

TEST_F (MainWindowFixture, EditUndoRevertsTheLastEditThenSaysThereIsNothingToUndo)
{
    open();
    juce::StringArray status;
    auto& toolkit = UIToolkitServices::get();
    // The toolkit services are shared by the whole process, and the replacement refers to a local
    // list. The previous function is kept here and put back at the end of the test.
    const auto previous = toolkit.showStatusMessage;
    toolkit.showStatusMessage = [&] (const juce::String& text, bool) { status.add (text); };
    // The undo history belongs to the application, not to the window. Entries left by earlier
    // tests would give the second undo something to revert, and the message expected there would
    // not come.
    clearApplicationUndoHistory();

    int value = 0;
    // The first function undoes, the last one performs and runs at once, which is why value is 2
    // right after the call. Undo sets 1 and not the initial 0, so the result shows that the undo
    // function itself ran.
    performUndoableAction ([&] (KVUndoSharedState*) { value = 1; }, new KVUndoSharedState(),
                           [&] (KVUndoSharedState*) { value = 2; });
    ASSERT_EQ (value, 2);

    EXPECT_TRUE (invoke (C::undo));
    EXPECT_EQ (value, 1);
    EXPECT_TRUE (status.isEmpty());

    EXPECT_TRUE (invoke (C::undo));
    EXPECT_EQ (value, 1);
    EXPECT_EQ (status, juce::StringArray { "###ff600000Nothing to undo" });

    toolkit.showStatusMessage = previous;
}

TEST_F (MainWindowFixture, NewGigCommandsReachTheTemplateChooserOnlyFromTemplate)
{
    // Stands in for the template dialog: it counts how often it is asked and gives a prepared
    // answer, leaving the XML pointer alone. The test thus sees which command asks and what the
    // window does with each answer.
    struct TemplateHost : kvtest::MainWindowTestHost
    {
        TemplateChoice chooseGigTemplate (std::unique_ptr<juce::XmlElement>&) override
        {
            ++asked;
            return choice;
        }

        TemplateChoice choice = TemplateChoice::emptyGig;
        int asked = 0;
    };

    TemplateHost templates;
    window = std::make_unique<MainWindow> (templates);
    auto& gig = *templates.env.gig;
    DialogService::ScopedHandler boxes (1);   // "don't save" to any save question

    // asked is a running total over the cases. It goes 1, 2, 2: the last case adds nothing because
    // the empty gig command does not consult the chooser.
    struct Case { int command; MainWindowHost::TemplateChoice choice; int asked; bool emptied; };
    const Case cases[] = {
        { C::newGigFromTemplate, MainWindowHost::TemplateChoice::nothing, 1, false },
        { C::newGigFromTemplate, MainWindowHost::TemplateChoice::emptyGig, 2, true },
        { C::newEmptyGig, MainWindowHost::TemplateChoice::nothing, 2, true },
    };

    for (auto& c : cases)
    {
        // Two rackspaces are added before each command, so a gig that was left alone holds at
        // least two and one that was emptied holds fewer. The changed flag is cleared afterwards
        // so that these additions do not count as unsaved edits.
        gig.addNewRackspace ("Current", true);
        gig.addNewRackspace ("Other", true);
        gig.setChangedFlag (false);
        templates.choice = c.choice;

        juce::ApplicationCommandTarget::InvocationInfo info (c.command);
        EXPECT_TRUE (window->perform (info));
        pump (700);   // plug-in windows get half a second to close first
        EXPECT_EQ (templates.asked, c.asked) << MainWindowCommands::getName (c.command, {});
        EXPECT_EQ (gig.getNumRackspaces() < 2, c.emptied) << MainWindowCommands::getName (c.command, {});
    }
    // This window refers to the local host above, which dies at the end of the test body, before
    // the fixture's destructor runs. Leaving the reset to the destructor would let the window
    // outlive its host.
    window.reset();
}

TEST_F (MainWindowFixture, CommandsWaitForBoxesLoadingAndEachOther)
{
    open();
    int ran = 0;
    // Replaces the command's target with a counter, so the test sees whether the command got
    // through the gate without opening the real window.
    MainWindowCommandTargets::set (C::pluginManager, [&] { ++ran; });

    EXPECT_TRUE (invoke (C::pluginManager));
    EXPECT_EQ (ran, 1);

    // A modal box open: the command is consumed without effect.
    {
        juce::Component box;
        box.setSize (100, 100);
        box.addToDesktop (0);
        box.enterModalState (false);
        EXPECT_TRUE (invoke (C::pluginManager));
        EXPECT_EQ (ran, 1);
        box.exitModalState (0);
    }
    // JUCE clears up a finished modal state through the message loop. The pump lets that happen,
    // so that the next check is decided by the loading gig and not by a leftover of the box.
    pump (20);

    // A gig loading.
    host.env.gig->loadingGig = true;
    invoke (C::pluginManager);
    host.env.gig->loadingGig = false;
    EXPECT_EQ (ran, 1);

    // A command that runs the message loop lets no other command in meanwhile.
    int inner = 0;
    MainWindowCommandTargets::set (C::midiAssignments, [&] { ++inner; });
    // The handler posts the second command and then pumps, so it arrives while pluginsInUse is
    // still on the call stack. It is refused there: inner is still 0 after the return, and a
    // direct call afterwards works, which shows that the gate has opened again.
    MainWindowCommandTargets::set (C::pluginsInUse, [&]
    {
        juce::MessageManager::callAsync ([&] { invoke (C::midiAssignments); });
        pump (50);
    });
    invoke (C::pluginsInUse);
    EXPECT_EQ (inner, 0);
    invoke (C::midiAssignments);
    EXPECT_EQ (inner, 1);

    // Unwired commands do nothing (the rackspace list wires the rackspace commands, so
    // one that nothing wires yet stands for them); identifiers outside the table are
    // not ours.
    EXPECT_TRUE (invoke (C::globalRackspaceScriptEditor));
    EXPECT_FALSE (invoke (0x3006f));
}

TEST_F (MainWindowFixture, ViewsSwitchAndRecordTheMode)
{
    open();
    auto& p = panel();

    // The right pane's tabs are 0 for the panels, 1 for the wiring and 2 for the log. The cycle
    // command only alternates between the first two.
    invoke (C::wiringView);
    EXPECT_EQ (p.getRightPaneTabIndex(), 1);
    EXPECT_TRUE (p.getWiringView().isVisible());
    EXPECT_EQ (count ("MSG_UNDO_UNSUPPORTED"), 1);

    invoke (C::cycleViews);
    EXPECT_EQ (p.getRightPaneTabIndex(), 0);
    invoke (C::cycleViews);
    EXPECT_EQ (p.getRightPaneTabIndex(), 1);

    // The setlist view: entered once however often asked; the cycle leads to the panels.
    invoke (C::setlistView);
    p.setSetlistMode (true);
    EXPECT_TRUE (p.isSetlistModeOn());
    EXPECT_TRUE (host.env.context().isSetlistMode());
    EXPECT_EQ (count ("MSG_SWITCH_TO_SETLIST_VIEW"), 1);
    EXPECT_EQ (p.getRightPaneTabIndex(), 0);
    kvtest::saveScreenshot (*window, "mainwindow-view-setlist");

    invoke (C::cycleViews);
    EXPECT_FALSE (p.isSetlistModeOn());
    EXPECT_EQ (p.getRightPaneTabIndex(), 0);
    EXPECT_EQ (count ("MSG_SWITCH_TO_RACKSPACE_VIEW"), 1);

    // The log tab changes neither view button.
    auto* front = dynamic_cast<juce::Button*> (p.findControl ("btnFrontView"));
    auto* back = dynamic_cast<juce::Button*> (p.findControl ("btnBackView"));
    ASSERT_TRUE (front != nullptr && back != nullptr);
    // The panels were the last view chosen, so their button has to stay on although neither of the
    // two views is showing now.
    p.showRightPaneTab (2);
    EXPECT_EQ (p.getRightPaneTabIndex(), 2);
    EXPECT_TRUE (front->getToggleState());
    EXPECT_FALSE (back->getToggleState());

    // Edit mode: only outside the setlist view, leaving the wiring for the panels, and
    // only with a rackspace to edit.
    invoke (C::wiringView);
    invoke (C::toggleWidgetEditMode);
    EXPECT_FALSE (p.isPanelEditMode()) << "no rackspace";
    // The wiring is shown again after this so that edit mode starts from tab 1; only then does
    // ending up on tab 0 prove that the toggle changed the view.
    host.env.gig->switchToRackspace (host.env.gig->addNewRackspace ("Piano", true), -1, true, nullptr);
    invoke (C::wiringView);
    invoke (C::toggleWidgetEditMode);
    EXPECT_TRUE (p.isPanelEditMode());
    EXPECT_EQ (p.getRightPaneTabIndex(), 0);
    invoke (C::wiringView);
    EXPECT_FALSE (p.isPanelEditMode()) << "showing a tab ends edit mode";

    // The tuner covers everything below the top bar until a view is chosen.
    invoke (C::tunerView);
    EXPECT_TRUE (p.isTunerModeOn());
    ASSERT_NE (host.tuner, nullptr);
    EXPECT_TRUE (host.tuner->isVisible());
    invoke (C::panelsView);
    EXPECT_FALSE (p.isTunerModeOn());
}

TEST_F (MainWindowFixture, TheCloseButtonRefusesWhileABoxIsOpenAndAsksToSave)
{
    open();
    // An unsaved change is what makes the close button ask. The flag stays set through the refused
    // and the cancelled attempts, so the same state serves all of them.
    host.env.gig->setChangedFlag (true);

    {
        juce::Component box;
        box.setSize (100, 100);
        box.addToDesktop (0);
        box.enterModalState (false);
        window->closeButtonPressed();
        box.exitModalState (0);
    }
    EXPECT_EQ (host.quitRequests, 0) << "refused while a box is open";

    {
        // Each handler answers boxes only within its own block: 2 stands for Cancel here and 1
        // below for closing without saving. It also records the requests, so the test can read the
        // question.
        DialogService::ScopedHandler cancel (2);
        window->closeButtonPressed();
        ASSERT_EQ (cancel.getRequests().size(), 1u);
        EXPECT_TRUE (cancel.getRequests()[0].message.contains ("Save changes"));
    }
    EXPECT_EQ (host.quitRequests, 0) << "Cancel keeps the window and the gig";

    {
        DialogService::ScopedHandler discard (1);
        // The host merely counts quit requests. The window stays alive after this one, which is
        // why the button can be pressed again below.
        window->closeButtonPressed();
    }
    EXPECT_EQ (host.quitRequests, 1);

    host.noSave = true;
    {
        // The prepared answer is Cancel, so a question asked by mistake would show twice: in the
        // recorded requests and in a quit count that stays at 1.
        DialogService::ScopedHandler none (2);
        window->closeButtonPressed();
        EXPECT_TRUE (none.getRequests().empty()) << "-nosave asks nothing";
    }
    EXPECT_EQ (host.quitRequests, 2);
}

TEST_F (MainWindowFixture, TheCloseButtonWaitsForACommandThatRunsTheMessageLoop)
{
    // A command that works on the gig while it runs the message loop (as a song import
    // does): a click on the close button meanwhile must not quit under it.
    open();
    // Switches off the save question, so that only the running command can hold back the quit.
    host.noSave = true;
    // Starts at -1 so that a handler that did not run at all cannot be mistaken for one that saw
    // no quit request.
    int quitsInside = -1, ranAfter = 0;
    MainWindowCommandTargets::set (C::pluginsInUse, [&]
    {
        // Posted rather than called, so that the clicks come out of the message loop that the
        // command itself runs, as real ones would.
        juce::MessageManager::callAsync ([&]
        {
            window->closeButtonPressed();
            window->closeButtonPressed();   // asked twice: still one quit afterwards
            window->runWhenCommandFinished ([&] { ++ranAfter; });
        });
        pump (50);
        quitsInside = host.quitRequests;
    });

    invoke (C::pluginsInUse);
    // Both are still 0 immediately after the command returns: the postponed quit and callback are
    // not run inside invoke() but need the message loop, hence the wait that follows.
    EXPECT_EQ (quitsInside, 0);
    EXPECT_EQ (ranAfter, 0);
    EXPECT_TRUE (pumpUntil ([&] { return host.quitRequests == 1 && ranAfter == 1; }));
    // Leaves time for a second quit request to arrive, in case the two clicks had been stored
    // separately.
    pump (20);
    EXPECT_EQ (host.quitRequests, 1);

    // With no command running it runs at once.
    window->runWhenCommandFinished ([&] { ++ranAfter; });
    EXPECT_EQ (ranAfter, 2);
}

TEST_F (MainWindowFixture, TheRecorderArmsCountsDownAndRecords)
{
    open();
    auto& p = panel();
    EXPECT_EQ (p.getRecordTimeText(), "Recorder");
    EXPECT_FALSE (p.isRecordButtonOn());

    // Scheduled just under an hour ahead (a full hour shows "T-01:00:00" when the test
    // starts in the first second of a minute): the timer counts down, the lamp and
    // texts are yellow.
    const auto inAnHour = juce::Time::getCurrentTime() + juce::RelativeTime::minutes (59);
    p.scheduleRecording (inAnHour.getHours(), inAnHour.getMinutes());
    EXPECT_TRUE (p.isRecordButtonOn());
    EXPECT_TRUE (p.isRecordingScheduled());
    // Ticked by hand, so the text is up to date without waiting for a timer.
    p.recorderTick();
    EXPECT_TRUE (p.getRecordTimeText().startsWith ("T-00:")) << p.getRecordTimeText();
    EXPECT_EQ (p.getRecordInfoText(), "4ch / 16bit");
    p.setBottomCollapsed (false);
    kvtest::saveScreenshot (*window, "mainwindow-recorder-scheduled");

    // Pressing the button while armed disarms.
    p.recordButtonPressed();
    EXPECT_FALSE (p.isRecordingScheduled());
    EXPECT_EQ (p.getRecordTimeText(), "Recorder");
    EXPECT_EQ (host.recordingStarts, 0);

    // A recording that runs (started here by the engine): the timer counts up in red.
    host.startRecording();
    pump (30);
    EXPECT_TRUE (p.isRecordButtonOn());
    EXPECT_EQ (p.getRecordTimeText(), "00:00:00");
    kvtest::saveScreenshot (*window, "mainwindow-recorder-running");

    // Pressing it while recording stops.
    p.recordButtonPressed();
    pump (30);
    EXPECT_FALSE (host.recording);
    EXPECT_EQ (p.getRecordTimeText(), "Recorder");
}

TEST_F (MainWindowFixture, TheDisconnectedNoticeCoversThePanel)
{
    open();
    // The message carries no state of its own and is the same for both directions, so the host's
    // flag has to be changed before it is sent.
    host.connected = false;
    host.env.broadcaster.sendActionMessage ("MSG_AUDIO_DEVICE_CONNECTION_CHANGED");
    pump (30);
    EXPECT_TRUE (panel().isDisconnectedNoticeShowing());
    kvtest::saveScreenshot (*window, "mainwindow-disconnected");

    host.connected = true;
    host.env.broadcaster.sendActionMessage ("MSG_AUDIO_DEVICE_CONNECTION_CHANGED");
    pump (30);
    EXPECT_FALSE (panel().isDisconnectedNoticeShowing());
}

TEST_F (MainWindowFixture, MidiClockActionsFollowTheRackspaceAndLightTheLamp)
{
    open();
    auto& gig = *host.env.gig;
    gig.switchToRackspace (gig.addNewRackspace ("Clocked", true), -1, false, nullptr);
    auto* rackspace = gig.getCurrentRackspace (false);
    ASSERT_NE (rackspace, nullptr);
    rackspace->getSettings().syncClock = true;
    // The starting tempo differs from each tempo sent later, so that a change, or the lack of one,
    // can be told from the initial value.
    rackspace->getSettings().bpm = 100.0f;
    window->installMidiClockActions();

    // Ticks count only while the play head follows MIDI clock.
    std::thread ([&] { for (int i = 0; i < 24; ++i) host.devices.callMidiClockTick(); }).join();
    EXPECT_EQ (gig.playHead.getMidiClockTicks(), 0u);
    pump (50);
    EXPECT_FALSE (host.lamps[0]->isLit());

    gig.playHead.midiClockSync = true;
    // MIDI clock sends 24 ticks per quarter note. 23 stop just short of a beat, and the single
    // tick below completes it.
    std::thread ([&] { for (int i = 0; i < 23; ++i) host.devices.callMidiClockTick(); }).join();
    pump (50);
    EXPECT_FALSE (host.lamps[0]->isLit()) << "not before the 24th tick";
    // The lamp goes dark by itself, so isLit() could miss a short flash. The number of times it
    // was lit only grows, which makes it reliable to wait for.
    const int litBefore = host.lamps[0]->getTimesLit();
    std::thread ([&] { host.devices.callMidiClockTick(); }).join();
    EXPECT_TRUE (pumpUntil ([&] { return host.lamps[0]->getTimesLit() > litBefore; })) << "once per beat";
    std::thread ([&] { for (int i = 0; i < 72; ++i) host.devices.callMidiClockTick(); }).join();
    // 23 + 1 + 72 = 96. The 24 ticks sent before the play head followed the clock are not
    // included.
    EXPECT_EQ (gig.playHead.getMidiClockTicks(), 96u);

    // Tempo and transport arrive on the message thread.
    std::thread ([&] { host.devices.callMidiClockTempo (130.0f); host.devices.callMidiTransport (true); }).join();
    // The message thread has been blocked in join() and has not run its loop yet, so a tempo
    // already changed here could only have been set on the wrong thread.
    EXPECT_NE (gig.getCurrentTempo(), 130.0) << "nothing happens on the MIDI thread";
    EXPECT_TRUE (pumpUntil ([&] { return gig.getCurrentTempo() == 130.0; }));
    EXPECT_EQ (rackspace->getSettings().bpm, 130.0f);
    // Either state will do: this test processes no audio blocks, so a start may remain pending.
    EXPECT_TRUE (pumpUntil ([&] { return gig.playHead.isPlaying() || gig.playHead.isStartPending(); }));

    // A tempo out of 20..640 goes to the gig (which keeps its own limits), not to the rackspace.
    std::thread ([&] { host.devices.callMidiClockTempo (700.0f); }).join();
    pump (50);
    EXPECT_EQ (rackspace->getSettings().bpm, 130.0f);

    // A rackspace that does not follow clock ignores the tempo.
    rackspace->getSettings().syncClock = false;
    std::thread ([&] { host.devices.callMidiClockTempo (90.0f); }).join();
    pump (50);
    EXPECT_NE (gig.getCurrentTempo(), 90.0);
    EXPECT_EQ (rackspace->getSettings().bpm, 130.0f);

    // Clock and Stop from a MIDI input the rig follows reach the same actions.
    rackspace->getSettings().syncClock = true;
    host.midi->setInputDevices ({ "Drum Machine" });
    // The input has to be both listed as followed for clock and enabled before its messages can
    // reach the clock actions.
    host.devices.setMidiInputsRespondingToClock ({ "Drum Machine" });
    host.devices.setMidiInputEnabled ("Drum Machine", true);
    std::thread ([&]
    {
        for (int i = 0; i < 48; ++i)
        {
            juce::MidiMessage clock (0xf8);
            // The tempo is worked out from the time stamps, not from how fast this loop runs. At
            // 150 bpm the ticks are 60 / 150 / 24 = 0.0167 seconds apart, so the result does not
            // depend on the speed of the machine.
            clock.setTimeStamp (1.0 + i * 60.0 / 150.0 / 24.0);
            host.midi->sendFromInput ("Drum Machine", clock);
        }
        // A Stop message is the single byte 0xfc, passed by pointer and length. It is sent last,
        // so that the 48 ticks are counted while the transport is still running.
        const juce::uint8 stop = 0xfc;
        host.midi->sendFromInput ("Drum Machine", juce::MidiMessage (&stop, 1));
    }).join();
    EXPECT_EQ (gig.playHead.getMidiClockTicks(), 48u) << "counted since the transport started";
    EXPECT_TRUE (pumpUntil ([&] { return gig.getCurrentTempo() == 150.0; })) << gig.getCurrentTempo();
    EXPECT_EQ (rackspace->getSettings().bpm, 150.0f);
    EXPECT_TRUE (pumpUntil ([&] { return ! gig.playHead.isPlaying() && ! gig.playHead.isStartPending(); }));
}

TEST_F (MainWindowFixture, AMidiOutBlockThatSendsLightsTheMidiOutLamp)
{
    open();
    // Start-up does not complete in this fixture, so the timer is off until this call. Unlike the
    // tick tests, this one needs it to run by itself while the test waits for the lamp.
    window->restartMainTimer();   // as at the end of start-up

    host.midi->setOutputDevices ({ "Synth" });
    std::shared_ptr<KVMidiOutput> synth = host.devices.openMidiOutput (0);
    ASSERT_NE (synth, nullptr);
    // The lookup is static and holds its own reference to the output through the captured pointer.
    // It has to be in place before the block is added, and it is removed at the end so that
    // neither the output nor the lookup lingers into later tests.
    MIDIMessageSender::setOutputLookup ([synth] (const juce::String& name) { return name == "Synth" ? synth : std::shared_ptr<KVMidiOutput>(); });

    // The keyboard's notes through a MIDI Out block of "Synth".
    auto& gig = *host.env.gig;
    gig.switchToRackspace (gig.addNewRackspace ("Keys", true), -1, false, nullptr);
    auto* rackspace = gig.getCurrentRackspace (false);
    ASSERT_NE (rackspace, nullptr);
    auto description = kvtest::internalDescription ("MIDI Out");
    description.name = "MIDI Out (Synth)";
    // Carries the device name that the lookup above answers to. The canSend() check below confirms
    // that the block has found its output.
    description.descriptiveName = "Synth";
    const auto out = (juce::uint32) rackspace->addPlugin (description);
    ASSERT_GT (out, 0u);
    const auto omniId = rackspace->getState().getOmniMidiInNodeId();
    ASSERT_TRUE (rackspace->addConnection (omniId, RackSpace::midiChannelIndex, out, RackSpace::midiChannelIndex));
    auto* sender = dynamic_cast<MIDIMessageSender*> (rackspace->getProcessorForNode (out));
    auto* omni = dynamic_cast<MIDIMessageReceiver*> (rackspace->getProcessorForNode (omniId));
    ASSERT_NE (sender, nullptr);
    ASSERT_NE (omni, nullptr);
    ASSERT_TRUE (sender->canSend());

    auto* lamp = host.lamps[2].get();
    // Drives the audio engine by hand, eight blocks of 256 frames, since no audio device is
    // running.
    auto playBlocks = [&] { for (int i = 0; i < 8; ++i) host.env.process (256); };

    // Blocks without MIDI leave the lamp dark.
    playBlocks();
    pump (200);
    EXPECT_FALSE (lamp->isLit());

    // A note played through the block lights it for a moment; it goes dark again.
    int litBefore = lamp->getTimesLit();
    omni->getCollector().addMessageToQueue (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    playBlocks();
    EXPECT_TRUE (pumpUntil ([&] { return lamp->getTimesLit() > litBefore; })) << "the MIDI-out lamp shows the note sent";
    // Blocks hand their messages to a queue that sends them separately. Without this wait the list
    // of sent messages could be read before the note has left.
    EXPECT_TRUE (sender->getSendQueue().waitUntilSent (5000));
    EXPECT_EQ (host.midi->getSentMessages ("Synth").size(), 1u);
    EXPECT_TRUE (pumpUntil ([&] { return ! lamp->isLit(); })) << "and goes dark again";

    // A note from the message thread (the block's editor keyboard sends so) lights it too.
    litBefore = lamp->getTimesLit();
    sender->sendMidiMessage (juce::MidiMessage::noteOff (1, 60));
    EXPECT_TRUE (pumpUntil ([&] { return lamp->getTimesLit() > litBefore; })) << "the lamp shows the note sent from the editor";

    // Has to come after the last send, since the block looks its output up by name.
    MIDIMessageSender::setOutputLookup (nullptr);
}

TEST_F (MainWindowFixture, PicturesOfTheWindowItsViewsAndItsMenus)
{
    open();
    window->setSize (1280, 800);
    pump (50);
    EXPECT_TRUE (kvtest::saveScreenshot (*window, "mainwindow-without-gig").existsAsFile());
    // Snapshots a single pixel at 420, 30 of the panel, a spot of the top bar without a control;
    // its own coordinates within the picture are 0, 0.
    EXPECT_EQ (panel().createComponentSnapshot ({ 420, 30, 1, 1 }).getPixelAt (0, 0), juce::Colour (0xff2a2a2a))
        << "the top bar shows its own background (no lamp paints over the panel)";

    auto& gig = *host.env.gig;
    gig.switchToRackspace (gig.addNewRackspace ("Grand Piano", true), -1, false, nullptr);
    // The texts are set directly on the window and panel, so the picture shows a filled display
    // without a loaded gig file or running audio.
    panel().setRackspaceNameText ("Grand Piano");
    window->setName ("Friday Set");
    panel().updateMasterVolumeDisplay (-3.5f);
    panel().setCpuText ("12%");
    pump (50);
    kvtest::saveScreenshot (*window, "mainwindow-with-gig");

    // The panels come last, which also ends the tuner mode so that it does not cover the log tab
    // pictured next.
    for (auto id : { C::wiringView, C::tunerView, C::panelsView })
    {
        invoke (id);
        pump (30);
        // The file name uses only the first word of the command's name in lower case, so the views
        // need distinct first words or their pictures would overwrite each other.
        kvtest::saveScreenshot (*window, "mainwindow-view-" + MainWindowCommands::getName (id, {}).upToFirstOccurrenceOf (" ", false, false).toLowerCase());
    }
    panel().showRightPaneTab (2);
    kvtest::saveScreenshot (*window, "mainwindow-view-log");
    panel().showRightPaneTab (0);

    // Every menu, as it opens below its name.
    const auto names = window->getMenuBarNames();
    EXPECT_EQ (names, juce::StringArray ({ "File", "Edit", "View", "Options", "Window", "Help" }));
    for (int i = 0; i < names.size(); ++i)
    {
        auto menu = window->getMenuForIndex (i, names[i]);
        EXPECT_TRUE (kvtest::saveScreenshotOfNextWindow ([&]
        {
            // The menu is anchored to a one-pixel area that moves right by 60 for each name: the
            // third menu opens at 10 + 60 x 2 = 130 from the window's left edge, 24 below its top.
            menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (window->getScreenBounds().withSize (1, 1).translated (10 + 60 * i, 24)));
        }, "mainwindow-menu-" + names[i].toLowerCase()).existsAsFile()) << names[i];
        // The menu was opened asynchronously and would stay open. It is dismissed and given time
        // to close, so that the next picture shows the next menu only.
        juce::PopupMenu::dismissAllActiveMenus();
        pump (50);
    }
}

TEST_F (MainWindowFixture, MeasureDeviceLatencyOpensOneLatencyToolThatItsCloseButtonDeletes)
{
    open();
    EXPECT_EQ (window->getLatencyTesterWindow(), nullptr);

    EXPECT_TRUE (invoke (C::measureDeviceLatency));
    auto* tool = window->getLatencyTesterWindow();
    ASSERT_NE (tool, nullptr);
    EXPECT_EQ (tool->getName(), "Latency Tool");
    EXPECT_TRUE (tool->isVisible());
    EXPECT_EQ (tool->getContentComponent()->getWidth(), 500);
    EXPECT_EQ (tool->getContentComponent()->getHeight(), 400);

    // Asked again: the same window.
    invoke (C::measureDeviceLatency);
    EXPECT_EQ (window->getLatencyTesterWindow(), tool);

    // The window is deleted through the message loop rather than inside this call. After the wait
    // the pointer tool is dangling, so only the main window is asked.
    tool->closeButtonPressed();
    EXPECT_TRUE (pumpUntil ([this] { return window->getLatencyTesterWindow() == nullptr; }));
}

TEST_F (MainWindowFixture, TheWiringViewsZoomCommandsSayOnTheStatusLineWhatTheyDid)
{
    open();
    // Asserted rather than expected, because the zoom commands are tried on the wiring view and
    // the cases below mean nothing without it.
    ASSERT_TRUE (invoke (C::wiringView));
    ASSERT_EQ (panel().getRightPaneTabIndex(), 1);

    struct Case { int command; const char* status; };
    const Case cases[] = { { C::zoomIn, "Zoom In" }, { C::zoomOut, "Zoom Out" },
                           { C::zoomToFit, "Zoom To Fit" }, { C::fitBlocksToView, "Fit To Screen" } };

    for (auto& c : cases)
    {
        EXPECT_TRUE (invoke (c.command));
        // Status texts replace the one on display immediately, unlike the device announcements,
        // which wait their turn. No pumping is needed between the cases.
        EXPECT_EQ (panel().getDisplayedMessage(), c.status) << "shown at once";
    }
}

//==============================================================================
// On a display of their own: these tests need a window of theirs to hold the focus.
struct MainWindowFocus : public MainWindowFixture {};

TEST_F (MainWindowFocus, CopyInThePluginManagerWindowCopiesItsSelectedPlugins)
{
    open();

    juce::AudioPluginFormatManager formats;
    juce::KnownPluginList list;
    // The entry is filled in by hand, so the table has a row to copy without any plug-in being
    // installed.
    juce::PluginDescription kars;
    kars.name = "Kars";
    kars.pluginFormatName = "VST";
    kars.category = "Synth";
    kars.manufacturerName = "falkTX";
    kars.fileOrIdentifier = "/usr/lib/vst/Kars-vst.so";
    kars.uniqueId = kars.deprecatedUid = 1;
    list.addType (kars);

    const auto crashFile = juce::File::createTempFile (".crashed");
    PluginManager manager (formats, list, crashFile, nullptr);
    manager.showWindow();
    auto* managerWindow = manager.getWindow();
    ASSERT_NE (managerWindow, nullptr);
    auto& table = managerWindow->getContent();
    pump (50);
    table.getTable().selectRow (0);

    managerWindow->toFront (true);
    // The window system activates windows in its own time, and Copy is directed by which window is
    // active. The test stops here if that does not happen, as the clipboard checks would then say
    // nothing.
    ASSERT_TRUE (pumpUntil ([&] { return juce::TopLevelWindow::getActiveTopLevelWindow() == managerWindow; }))
        << "the plug-in manager's window never became the active window";

    DialogService::ScopedHandler notice (0);
    // A marker text: if it is gone after the command, Copy wrote something; if it is still there,
    // as in the second half, Copy left the clipboard alone.
    juce::SystemClipboard::copyTextToClipboard ("before");
    // Goes through the command manager, unlike invoke(), so that its choice of target is tested
    // too. The false asks for a synchronous call, so the clipboard can be read on the next line.
    EXPECT_TRUE (host.commands.invokeDirectly (C::copy, false));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), table.createTabDelimitedText());
    EXPECT_TRUE (juce::SystemClipboard::getTextFromClipboard().contains ("\"Kars\"\t\"VST\""));

    // With the main window in front, Copy goes on to the views (nothing is selected there).
    window->setVisible (true);
    // The row in the plug-in manager stays selected, so an untouched clipboard shows that the
    // active window decides what is copied, not the selection that exists elsewhere.
    window->toFront (true);
    ASSERT_TRUE (pumpUntil ([&] { return juce::TopLevelWindow::getActiveTopLevelWindow() == window.get(); }));
    juce::SystemClipboard::copyTextToClipboard ("before");
    host.commands.invokeDirectly (C::copy, false);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "before");

    crashFile.deleteFile();
}
