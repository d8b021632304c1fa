// The Rig Manager window on the (Xvfb) screen: rows and their colours, learning from
// MIDI that arrives on input threads, the row menu, the refusals, Apply, Save and
// Close, Export and Import through the file chooser, and the monitor line.
#include "midicontrol/MidiControlHost.h"
#include "midicontrol/RigManager.h"
#include "midicontrol/RigManagerComponent.h"
#include "midicontrol/RigManagerEntry.h"
#include "midicontrol/RigManagerWindow.h"

#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/FileChooserService.h"
#include "base/MidiEventIdentity.h"
#include "base/OptionKeys.h"

#include "Screenshot.h"
#include "TempFolder.h"
#include "../ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
/** The application as the window sees it: inputs, outputs, its rig setup, and what
    an apply hands over. */
struct Application : MidiControlHost
{
    // "Pads" is both an input and an output, which exercises the default by equal names; "Keys"
    // has no such output.
    juce::StringArray inputs { "Keys", "Pads", "Local KV Port" };
    juce::StringArray outputs { "Synth", "Pads" };
    // What the window copies from when it opens and hands back to on apply. Comparing it with
    // edited() shows whether a change has left the window yet.
    RigManager rigs;
    int applied = 0;

    juce::StringArray getMidiInputNames() override    { return inputs; }
    juce::StringArray getMidiOutputNames() override   { return outputs; }
    RigManager* getApplicationRigManager() override   { return &rigs; }
    // Takes over the edited setup by copying it, so the window can go on editing its own. The
    // count tells a test how often a setup was handed over.
    juce::Result applyRigSetup (const RigManager& edited) override
    {
        rigs.copyFrom (edited);
        ++applied;
        return juce::Result::ok();
    }
};

/** A click on a button, and the message loop run until it has acted. */
void press (juce::Button& button)
{
    // triggerClick posts the click and does not run it at once, hence the message loop afterwards.
    // The click may close the window and delete the button, so the button is not touched again.
    button.triggerClick();
    kvtest::pump (80);
}

// The value is part of the message but not of what is learned: tests send one value and build the
// expected identity with 0.
juce::MidiMessage cc (int channel, int number, int value)   { return juce::MidiMessage::controllerEvent (channel, number, value); }

/** Sends from an input's own thread, as the MIDI control listener does. */
void sendFromInputThread (const juce::String& device, const juce::MidiMessage& m)
{
    // The join keeps the references captured by the lambda valid and means that the message has
    // been handed in on return. Its effect shows later, when the message loop runs, so callers
    // pump before they check.
    std::thread t ([&] { RigManagerWindow::handleIncomingMidi (device, m); });
    t.join();
}

/** Answers every box with a function; records titles and messages. */
struct Boxes
{
    // The fixed button is the answer to every box. In the window's questions 0 is OK and 1 is
    // Cancel.
    explicit Boxes (int button) : Boxes ([button] (DialogService::Request&) { return button; }) {}

    // Without a function each box gets button 0. The handler captures this, so the object has to
    // stay where it was built while it is installed.
    explicit Boxes (std::function<int (DialogService::Request&)> answer = {})
        : handler ([this, answer] (DialogService::Request& r) {
              shown.add (r.title + ": " + r.message);
              return answer ? answer (r) : 0;
          })
    {
    }

    // Declared before the handler, so that it exists before the first box can arrive and is
    // destroyed after the handler.
    juce::StringArray shown;
    DialogService::ScopedHandler handler;
};

/** Answers text questions with the given texts in order (button 0), every other box with 0. */
std::function<int (DialogService::Request&)> typing (juce::StringArray answers)
{
    // Shared, because std::function may be copied and the copies have to use up the same list of
    // answers.
    auto remaining = std::make_shared<juce::StringArray> (answers);
    return [remaining] (DialogService::Request& r) {
        // A box without a text field uses up no answer. Once the texts run out, a text field keeps
        // what the dialog put there.
        if (auto* field = r.findField (DialogService::Field::Kind::text); field != nullptr && ! remaining->isEmpty())
        {
            field->text = (*remaining)[0];
            remaining->remove (0);
        }
        return 0;
    };
}

// Each test gets its own application and a single window. Tests fill app first and then call
// open(), because the window works on a copy taken when it is shown.
struct RigManagerWindowTest : ::testing::Test
{
    Application app;
    uitest::SystemLook look;

    void TearDown() override
    {
        // Closes a window the test left open, while app, to which the window refers, still exists.
        // Tests that closed it themselves come through here too.
        closeRigManagerWindow();
    }

    // The reference is valid until the window closes. A test that closes the window has to call
    // this again and use the new reference.
    RigManagerComponent& open()
    {
        RigManagerWindow::show (app);
        auto* window = RigManagerWindow::getInstance();
        EXPECT_NE (window, nullptr);
        kvtest::pump (80);
        return *window->getContent();
    }

    // The window's working copy. It needs an open window, since getInstance() returns null
    // otherwise.
    RigManager& edited()   { return RigManagerWindow::getInstance()->getEditedSetup(); }

    /** The application's setup: Keys and an input that is gone as device aliases, one spare,
        two control aliases (one learned on Keys), Keys associated with Synth. */
    void prepareStageRigs()
    {
        auto xml = juce::parseXML (R"(<RIG_SETUP currentRig="0">
            <DEVICE uid="101" data="Main"/><DEVICE uid="102" data="Old"/><DEVICE uid="103" data="Spare"/>
            <CONTROL uid="201" data="Knob 1"/><CONTROL uid="202" data="Pedal"/>
            <RIG name="Stage"><DEVICE>
              <RIG_ITEM type="1" nameUid="101" midiDevice="Keys"/><RIG_ITEM type="1" nameUid="102" midiDevice="Gone"/>
              <RIG_ITEM type="1" nameUid="103"/></DEVICE>
            <CONTROL><RIG_ITEM type="2" nameUid="201" midiDevice="Keys" midiMessage="Keys : Controller 1, Channel 1" midiData="433"/>
              <RIG_ITEM type="2" nameUid="202"/></CONTROL>
            <MIDIOUTLIST><MIDIOUT in="Keys" out="Synth"/></MIDIOUTLIST></RIG></RIG_SETUP>)");
        // Reading leaves the modified flag alone, so the prepared setup does not count as an edit.
        app.rigs.restoreFromXml (*xml);
    }

    // Finds the first row whose text starts this way, so a test can name an alias without its
    // current mapping. The result is null if there is none, and tests look rows up again after
    // changes that may rebuild the panel.
    static RigManagerEntry* row (RigManagerComponent::EntryHolderPanel& panel, const juce::String& startOfText)
    {
        for (int i = 0; i < panel.getNumEntries(); ++i)
            if (panel.getEntry (i)->getNameText().startsWith (startOfText))
                return panel.getEntry (i);
        return nullptr;
    }

    static void doubleClick (RigManagerEntry& entry)
    {
        const auto centre = entry.getLocalBounds().getCentre().toFloat();
        // Calls the handler directly with a click count of 2, so no real pointer is involved. On
        // an aliased row this starts learning.
        entry.mouseDown (uitest::mouseAt (entry, centre, juce::ModifierKeys::leftButtonModifier, centre, false, 2));
    }
};
} // namespace

TEST_F (RigManagerWindowTest, AnEmptySetupShowsTheHelpAndClosesWithoutAsking)
{
    // An input without an alias gets a row of its own, and the help shows only while there are
    // none.
    app.inputs.clear();
    auto& content = open();
    auto* window = RigManagerWindow::getInstance();
    EXPECT_EQ (window->getName(), "Rig Manager");
    EXPECT_EQ (content.cbRigs.getText(), "Default");
    EXPECT_TRUE (content.lblInstructions.isVisible());
    EXPECT_TRUE (content.lblInstructions2.isVisible());
    kvtest::saveScreenshot (*window, "RigManager_Empty");

    Boxes boxes;
    press (content.btnClose);
    EXPECT_TRUE (boxes.shown.isEmpty()) << "nothing changed: no question";
    // The content is gone with the window, so the reference taken above must not be used after
    // this point.
    EXPECT_EQ (RigManagerWindow::getInstance(), nullptr);
}

TEST_F (RigManagerWindowTest, RowsShowTheirMappingOutputAndState)
{
    prepareStageRigs();
    auto& content = open();
    auto& devices = content.getDevicePanel();
    auto& controls = content.getControlPanel();
    const juce::Colour green (0xff228b22);

    struct Case { RigManagerComponent::EntryHolderPanel* panel; const char* text; const char* output; juce::Colour background; };
    // "Knob 1" is stored as "Keys : Controller 1, Channel 1" but shown with "Main", the alias that
    // maps Keys. "Old" counts as missing because "Gone" is not among the inputs. The output line
    // appears for Keys since its output was recorded in the rig. Rows without a mapping are red,
    // mapped ones green, missing ones grey, and unaliased inputs have no colour.
    const Case cases[] = {
        { &devices, "(no alias) --> Local KV Port", "", juce::Colours::transparentBlack },
        { &devices, "(no alias) --> Pads", "", juce::Colours::transparentBlack },   // its own output: no line
        { &devices, "Main --> Keys", "out --> Synth", green.withAlpha ((juce::uint8) 191) },
        { &devices, "Old --> Gone (MISSING)", "", juce::Colour (0xff808080).withAlpha ((juce::uint8) 191) },
        { &devices, "Spare --> (not associated with a MIDI device)", "", juce::Colour (0xffff0000).withAlpha ((juce::uint8) 127) },
        { &controls, "Knob 1 --> Main : Controller 1, Channel 1", "", green.withAlpha ((juce::uint8) 191) },
        { &controls, "Pedal --> (not associated with a MIDI control)", "", juce::Colour (0xffff0000).withAlpha ((juce::uint8) 127) },
    };

    // Two unaliased inputs and three aliases make five. Keys has no row of its own because the
    // alias Main covers it.
    ASSERT_EQ (devices.getNumEntries(), 5) << "unaliased inputs first (sorted ignoring case), then the rig's devices";
    ASSERT_EQ (controls.getNumEntries(), 2);
    for (auto& c : cases)
    {
        auto* entry = row (*c.panel, c.text);
        ASSERT_NE (entry, nullptr) << c.text;
        EXPECT_EQ (entry->getNameText(), c.text);
        EXPECT_EQ (entry->getOutputText(), c.output) << c.text;
        EXPECT_EQ (entry->getBackgroundColour(), c.background) << c.text;
    }
    EXPECT_EQ (devices.getEntry (0)->getNameText(), "(no alias) --> Local KV Port");
    EXPECT_FALSE (content.lblInstructions.isVisible());
    kvtest::saveScreenshot (*RigManagerWindow::getInstance(), "RigManager_Rows");
}

TEST_F (RigManagerWindowTest, LearningAControlFromAnInputThread)
{
    prepareStageRigs();
    auto& content = open();

    auto* pedal = row (content.getControlPanel(), "Pedal");
    ASSERT_NE (pedal, nullptr);
    // Learning begins with the double click; messages that arrive earlier would reach the monitor
    // line only.
    doubleClick (*pedal);
    EXPECT_EQ (pedal->getNameText(), "Pedal --> Learning...click to cancel");
    kvtest::saveScreenshot (*RigManagerWindow::getInstance(), "RigManager_Learning");

    // A controller the rig already knows as a control is ignored; the row keeps learning.
    sendFromInputThread ("Keys", cc (1, 1, 64));
    // A fixed wait, because that nothing happens can't be polled for. It has to be long enough for
    // a wrong result to show up.
    kvtest::pump (250);
    EXPECT_TRUE (pedal->isLearning());

    sendFromInputThread ("Pads", cc (2, 64, 127));
    // The modified flag serves as the signal that learning is complete; it is clear until the new
    // mapping is stored.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return edited().isModified(); }));
    kvtest::pump (50);

    auto* item = edited().getCurrentRig()->findControlItem (202);
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->midiDevice, "Pads");
    // Sent with value 127, expected with 0: the identity and the key leave the value out, so any
    // position of the pedal matches later. The monitor line does show the real value.
    EXPECT_EQ (item->midiMessage, getMidiEventIdentity ("Pads", cc (2, 64, 0)));
    EXPECT_EQ (item->midiData, getMidiMessageKey (cc (2, 64, 0)));
    EXPECT_EQ (content.lblMIDIData.getText(), "Pads --> " + getMidiMessageText (cc (2, 64, 127)));
    // The application's setup changes on Apply or Save and not while learning.
    EXPECT_EQ (app.rigs.getCurrentRig()->findControlItem (202)->midiMessage, "") << "only the window's copy changes";
}

TEST_F (RigManagerWindowTest, TwoDevicesWhileLearningAskWhichOne)
{
    prepareStageRigs();
    auto& content = open();
    auto* pedal = row (content.getControlPanel(), "Pedal");
    ASSERT_NE (pedal, nullptr);
    doubleClick (*pedal);

    juce::StringArray offered;
    // Runs inside the message loop when the window asks. Setting the text of the combo box picks
    // the device, and 0 presses OK.
    Boxes boxes ([&] (DialogService::Request& r) {
        if (auto* list = r.findField (DialogService::Field::Kind::comboBox))
        {
            offered = list->items;
            list->text = "Pads";
        }
        return 0;
    });

    // Both messages are in before the message loop runs again, because the thread is joined first.
    // The window thus finds two devices in the same learning round and has to ask.
    std::thread both ([] {
        RigManagerWindow::handleIncomingMidi ("Keys", cc (1, 20, 1));
        RigManagerWindow::handleIncomingMidi ("Pads", cc (1, 21, 1));
    });
    both.join();

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return edited().isModified(); }));
    EXPECT_EQ (boxes.shown[0], "Multiple devices detected: Please select a device from which you want to learn this event.");
    EXPECT_EQ (offered, juce::StringArray ({ "Keys", "Pads" }));
    // Controller 21 was sent by Pads and 20 by Keys, so the identity shows that the chosen
    // device's message was taken and not merely its name.
    EXPECT_EQ (edited().getCurrentRig()->findControlItem (202)->midiMessage, getMidiEventIdentity ("Pads", cc (1, 21, 0)));
}

// The chooser as the performer sees it: both devices offered, the first one taken by OK.
TEST_F (RigManagerWindowTest, TheDeviceChooserOnScreen)
{
    prepareStageRigs();
    auto& content = open();
    auto* pedal = row (content.getControlPanel(), "Pedal");
    ASSERT_NE (pedal, nullptr);
    doubleClick (*pedal);

    bool shown = false;
    // Registered before the messages are sent, because the dialog opens while the loop below is
    // pumped. Without a Boxes object here, the real dialog appears.
    uitest::whenModalShows ([&] (juce::Component& modal)
    {
        auto* ok = uitest::findButton (modal, "OK");
        // A modal component without an OK button is not the chooser; false passes it over.
        if (ok == nullptr)
            return false;

        // Gives the dialog time to paint before the picture is taken.
        kvtest::pump (30);
        kvtest::saveScreenshot (modal, "rig-manager-device-chooser");
        shown = true;
        ok->triggerClick();
        return true;
    });

    std::thread both ([] {
        RigManagerWindow::handleIncomingMidi ("Keys", cc (1, 20, 1));
        RigManagerWindow::handleIncomingMidi ("Pads", cc (1, 21, 1));
    });
    both.join();

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return edited().isModified(); }));
    EXPECT_TRUE (shown);
    // The selection was not touched, so OK takes the first device offered, Keys, along with its
    // controller 20.
    EXPECT_EQ (edited().getCurrentRig()->findControlItem (202)->midiMessage, getMidiEventIdentity ("Keys", cc (1, 20, 0)));
}

TEST_F (RigManagerWindowTest, LearningADeviceMovesTheControlsLearnedOnIt)
{
    prepareStageRigs();
    auto& content = open();
    auto* main = row (content.getDevicePanel(), "Main");
    ASSERT_NE (main, nullptr);
    doubleClick (*main);
    // For a device alias only the input that sent the message counts. Controller 7 on channel 5
    // leaves no trace in the mapping checked below.
    sendFromInputThread ("Pads", cc (5, 7, 1));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return edited().getCurrentRig()->getMidiDeviceForAlias (101) == "Pads"; }));

    auto* knob = edited().getCurrentRig()->findControlItem (201);
    EXPECT_EQ (knob->midiDevice, "Pads");
    // The message text started with "Keys" and had to be rewritten together with the device.
    EXPECT_EQ (knob->midiMessage, "Pads : Controller 1, Channel 1");
    kvtest::pump (50);
    // Main now maps Pads, so the row reads as before although the stored text has changed.
    EXPECT_NE (row (content.getControlPanel(), "Knob 1 --> Main : Controller 1, Channel 1"), nullptr) << "the row shows the alias";
}

TEST_F (RigManagerWindowTest, TheRowMenuFollowsTheItem)
{
    prepareStageRigs();
    auto* keyItem = app.rigs.getCurrentRig()->findControlItem (202);
    (void) keyItem;
    auto& content = open();

    // Flattens a menu into comparable texts. The iterator goes into submenus, so their entries
    // follow their title; separators are left out, and the disabled and ticked states are added as
    // suffixes.
    auto itemTexts = [] (const juce::PopupMenu& menu) {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            auto& i = it.getItem();
            if (! i.isSeparator)
                texts.add (i.text + (i.isEnabled ? "" : " (off)") + (i.isTicked ? " (ticked)" : ""));
        }
        return texts;
    };

    auto* knob = row (content.getControlPanel(), "Knob 1");
    auto knobMenu = itemTexts (knob->buildMenu());
    EXPECT_EQ (knobMenu.joinIntoString ("|"),
               "Rename...|Remove this MIDI control alias...|Control Mode|Absolute (ticked)|Relative Offset|Signed 1 Bit|Signed 2 Bit|"
               "Two's Complement|Polarity|Normal (ticked)|Reversed|Learn MIDI control|Remove MIDI control association");

    auto* pedal = row (content.getControlPanel(), "Pedal");
    // Pedal has no learned message yet, so the modes are disabled, but the default mode is still
    // ticked.
    EXPECT_TRUE (itemTexts (pedal->buildMenu()).contains ("Absolute (off) (ticked)")) << "modes only for controllers";

    auto* main = row (content.getDevicePanel(), "Main");
    // "Keys" and "Synth" are disabled because they are the present choices. "Pads" appears twice,
    // first as an input and then as an output.
    EXPECT_EQ (itemTexts (main->buildMenu()).joinIntoString ("|"),
               "Rename...|Remove this MIDI device alias...|Associate MIDI Device|Keys (off)|Pads|Local KV Port|Learn MIDI device|"
               "Remove MIDI device association|Responds to MIDI Clock|Associate MIDI output device|Synth (off)|Pads|Clear Association");

    auto* unaliased = row (content.getDevicePanel(), "(no alias) --> Local KV Port");
    // Without an alias there is nothing to rename, remove or learn. An output can still be chosen,
    // and as none is recorded the entry to clear it is absent.
    EXPECT_EQ (itemTexts (unaliased->buildMenu()).joinIntoString ("|"),
               "Define alias for this MIDI device...|Rename... (off)|Remove this MIDI device alias... (off)|Learn MIDI device (off)|"
               "Remove MIDI device association (off)|Associate MIDI output device|Synth|Pads");

    // Mode, polarity, clock and outputs act at once and mark the edit.
    edited().setModified (false);
    // The results are passed in as menu ids: 2002 gives mode 2, 3001 gives polarity 1, 4000
    // switches the clock response and 11000 clears the output. A change in the numbering of the
    // menu has to be made here too.
    knob->handleMenuResult (2002);
    EXPECT_EQ (edited().getCurrentRig()->findControlItem (201)->controlMode, 2);
    EXPECT_TRUE (edited().isModified()) << "so that Close asks before dropping it";
    knob->handleMenuResult (3001);
    EXPECT_EQ (edited().getCurrentRig()->findControlItem (201)->rigItemPolarityOption, 1);
    main->handleMenuResult (4000);
    EXPECT_TRUE (edited().getCurrentRig()->devices[0]->respondsToMidiClock);
    main->handleMenuResult (11000);
    kvtest::pump (50);
    // The row is looked up again instead of reusing main, as the panel may have rebuilt its rows
    // in the meantime.
    EXPECT_EQ (row (content.getDevicePanel(), "Main")->getOutputText(), "") << "the association was cleared";

    // The menu on screen.
    auto* shown = row (content.getControlPanel(), "Knob 1");
    kvtest::saveScreenshotOfNextWindow ([shown] { shown->showMenu (nullptr); }, "RigManager_RowMenu");
    // The menu would otherwise stay open over the window; the pump after it lets the dismissal
    // take effect.
    juce::PopupMenu::dismissAllActiveMenus();
    kvtest::pump (50);
}

TEST_F (RigManagerWindowTest, RefusalsChangeNothing)
{
    // Opened without the stage setup, so there is exactly one rig and removing it has to be
    // refused.
    auto& content = open();

    {
        Boxes boxes;
        press (content.btnRemoveRig);
        EXPECT_TRUE (boxes.shown[0].startsWith ("Remove Rig: Korvane requires at least one Rig"));
        EXPECT_EQ (edited().getNumRigs(), 1);
    }

    // One action, the texts typed into it and the box it must lead to. An empty box marks a step
    // that succeeds and prepares the next one.
    struct Case { std::function<void()> act; juce::StringArray typed; juce::String box; };
    // The order matters: the first "Knob" is accepted so that the second is a duplicate, and
    // "Main" likewise. " Main " collides after trimming, though the message quotes it as typed.
    // "default" collides with "Default" because rig names ignore letter case.
    const Case cases[] = {
        { [&] { content.addRigInteractively (false); }, { "  " }, "Error: Rig name cannot be empty." },
        { [&] { content.addRigInteractively (false); }, { "default" }, "Error: Rig with a name 'default' already exists. Rig names must be unique." },
        { [&] { content.addAliasInteractively (true); }, { " " }, "Empty alias: Aliases cannot be empty." },
        { [&] { content.addAliasInteractively (false); }, { "Knob" }, "" },
        { [&] { content.addAliasInteractively (false); }, { "Knob" }, "Duplicate name: 'Knob' already exists as a name. Alias names must be unique." },
        { [&] { content.addAliasInteractively (true); }, { "Main" }, "" },
        { [&] { content.addAliasInteractively (true); }, { " Main " }, "Duplicate name: ' Main ' already exists as a name. Global names must be unique." },
        { [&] { content.renameRigInteractively(); }, { "" }, "Error: Rig name cannot be empty." },
        { [&] { row (content.getControlPanel(), "Knob")->defineOrRenameAlias(); }, { "Knob" },
          "Duplicate alias name: 'Knob' already exists as a name. Alias names must be unique." },
    };

    for (auto& c : cases)
    {
        Boxes boxes (typing (c.typed));
        const auto before = edited().createXml()->toString();
        c.act();
        kvtest::pump (30);
        if (c.box.isEmpty())
            continue;
        // Searches the whole list, because the question for the name is recorded ahead of the
        // refusal.
        EXPECT_TRUE (boxes.shown.contains (c.box)) << c.box << "\n" << boxes.shown.joinIntoString ("\n");
        // Compares the full XML, so a partial change, such as an item without its alias, would
        // show as well.
        EXPECT_EQ (edited().createXml()->toString(), before) << c.box;
    }
}

TEST_F (RigManagerWindowTest, RigsAreAddedRemovedAndChosen)
{
    prepareStageRigs();
    auto& content = open();

    {
        Boxes boxes (typing ({ "Studio" }));
        // With true the current rig is duplicated; the refusal test passes false for a blank one.
        content.addRigInteractively (true);
    }
    EXPECT_EQ (edited().getNumRigs(), 2);
    EXPECT_EQ (content.cbRigs.getText(), "Studio");
    EXPECT_EQ (edited().getCurrentRig()->getMidiDeviceForAlias (101), "Keys") << "a duplicate keeps the mappings";

    // Notifies synchronously, as if the user had chosen from the box, so the window's handler
    // runs.
    content.cbRigs.setSelectedItemIndex (0, juce::sendNotificationSync);
    kvtest::pump (30);
    EXPECT_EQ (edited().getCurrentRigIndex(), 0);

    {
        Boxes boxes (typing ({ "Club" }));
        content.renameRigInteractively();
        EXPECT_EQ (edited().getRig (0)->name, "Club");
    }

    {
        Boxes boxes (1);   // Cancel
        content.removeRigInteractively();
        EXPECT_EQ (edited().getNumRigs(), 2);
    }

    Boxes boxes (0);   // OK
    content.removeRigInteractively();
    EXPECT_EQ (edited().getNumRigs(), 1);
    // Rig 0, renamed to "Club", was current. Studio moves up to index 0.
    EXPECT_EQ (edited().getCurrentRig()->name, "Studio") << "the following rig becomes current";
}

TEST_F (RigManagerWindowTest, CloseAsksOnlyAfterChangesApplyAndSaveHandTheEditOver)
{
    prepareStageRigs();
    // Adding makes Studio current in the application's setup, so choosing index 0 below is a real
    // change.
    app.rigs.addRig ("Studio");
    auto& content = open();
    // The addRig call above was made on the application's setup; the window's copy still has to
    // start unmarked.
    EXPECT_FALSE (edited().isModified());

    content.cbRigs.setSelectedItemIndex (0, juce::sendNotificationSync);
    kvtest::pump (50);
    EXPECT_TRUE (edited().isModified()) << "choosing a rig is an edit";

    {
        Boxes boxes (1);   // Cancel: the window stays
        press (content.btnClose);
        ASSERT_EQ (boxes.shown.size(), 1);
        EXPECT_EQ (boxes.shown[0], "Are you sure?: You made changes to your Rig setup.\n\nAre you sure you want to close without saving changes?");
        EXPECT_NE (RigManagerWindow::getInstance(), nullptr);
    }

    {
        Boxes boxes (typing ({ "Fader" }));
        content.addAliasInteractively (false);
    }
    press (content.btnApply);
    EXPECT_EQ (app.applied, 1);
    // Two control aliases from the prepared setup plus "Fader".
    EXPECT_EQ (app.rigs.getControlAliases().size(), 3u);
    // The choice of rig travels with the setup, so Apply also switches the application from Studio
    // to Stage.
    EXPECT_EQ (app.rigs.getCurrentRig()->name, "Stage");
    EXPECT_FALSE (edited().isModified());

    {
        Boxes boxes;
        press (content.btnClose);
        EXPECT_TRUE (boxes.shown.isEmpty()) << "after Apply Close does not ask";
        EXPECT_EQ (RigManagerWindow::getInstance(), nullptr);
    }

    // The first window is closed and its content gone, hence a new reference. The new window
    // starts from the applied setup.
    auto& again = open();
    {
        Boxes boxes (typing ({ "Expression" }));
        again.addAliasInteractively (false);
    }
    press (again.btnSave);
    // Save hands the edit over like Apply and then closes without a question.
    EXPECT_EQ (app.applied, 2);
    EXPECT_EQ (app.rigs.getControlAliases().size(), 4u);
    EXPECT_EQ (RigManagerWindow::getInstance(), nullptr) << "Save closes";

    // Close with changes, confirmed: the edit is dropped.
    auto& third = open();
    {
        Boxes boxes (typing ({ "Dropped" }));
        third.addAliasInteractively (false);
    }
    Boxes boxes (0);
    press (third.btnClose);
    EXPECT_EQ (RigManagerWindow::getInstance(), nullptr);
    // Still four: "Dropped" went away with the window's copy and was never handed over.
    EXPECT_EQ (app.rigs.getControlAliases().size(), 4u);
}

TEST_F (RigManagerWindowTest, ExportAndImportThroughTheFileChooser)
{
    prepareStageRigs();
    kvtest::TempFolder folder;
    auto& content = open();

    juce::StringArray titles;
    // The chooser's reply, shared with the handler, so assigning a new file here changes what the
    // next chooser returns.
    auto answer = std::make_shared<juce::File>();
    FileChooserService::ScopedHandler chooser ([&titles, answer] (const FileChooserService::Request& r) -> std::optional<juce::File> {
        titles.add (r.title + " " + r.patterns);
        return *answer;
    });

    *answer = folder / "stage";
    content.exportSetup();
    EXPECT_TRUE ((folder / "stage.rigsetup").existsAsFile()) << "the extension is added";

    *answer = folder / "upper.RIGSETUP";
    content.exportSetup();
    EXPECT_TRUE ((folder / "upper.RIGSETUP").existsAsFile()) << "an extension in capitals is kept";

    // Import into a changed edit: the file's setup comes back, not marked as an edit.
    {
        Boxes boxes (typing ({ "Temporary" }));
        content.addAliasInteractively (true);
    }
    // Clears the mark left by adding the alias, so that a set flag after the import could only
    // come from the import. The question is still asked, so it does not depend on this flag.
    edited().setModified (false);

    Boxes boxes (0);
    *answer = folder / "stage";
    // The chosen name has no extension and no such file exists. Import therefore has to add the
    // extension as export did, and finds stage.rigsetup.
    content.importSetup();
    EXPECT_EQ (boxes.shown[0].upToFirstOccurrenceOf (":", false, false), "Are you sure?");
    // Back to the three aliases of the file: "Temporary" is gone, since an import replaces the
    // edit.
    EXPECT_EQ (edited().getDeviceAliases().size(), 3u);
    EXPECT_FALSE (edited().isModified());
    EXPECT_EQ (titles, juce::StringArray ({ "Export Rig Manager settings *.rigsetup", "Export Rig Manager settings *.rigsetup",
                                            "Import Rig Manager settings *.rigsetup" }));

    // A file that is no rig setup is reported and changes nothing.
    ASSERT_TRUE ((folder / "bad.rigsetup").replaceWithText ("<GIG/>"));
    *answer = folder / "bad.rigsetup";
    content.importSetup();
    EXPECT_TRUE (boxes.shown.contains ("Import Rigs: Not a valid Rig Manager file"));
    // The failed import came after the confirmation, so the edit has to survive even though the
    // user agreed to replace it.
    EXPECT_EQ (edited().getDeviceAliases().size(), 3u);
}

TEST_F (RigManagerWindowTest, TheMonitorLineShowsTheLastMessageAndClears)
{
    auto& content = open();
    // Sends values 0 to 19 before the message loop runs again. The line need not show each of
    // them, but it has to end on the last, 19.
    std::thread burst ([] {
        for (int i = 0; i < 20; ++i)
            RigManagerWindow::handleIncomingMidi ("Keys", cc (1, 7, i));
    });
    burst.join();

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return content.lblMIDIData.getText().isNotEmpty(); }));
    kvtest::pump (50);
    EXPECT_EQ (content.lblMIDIData.getText(), "Keys --> " + getMidiMessageText (cc (1, 7, 19)));
    // The line empties by itself after a while, with no further input.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return content.lblMIDIData.getText().isEmpty(); }));

    // A window that is not shown takes nothing.
    RigManagerWindow::getInstance()->setVisible (false);
    RigManagerWindow::handleIncomingMidi ("Keys", cc (1, 7, 1));
    // Shown again before the loop runs, so a message that had been kept while the window was
    // hidden would now reach the line.
    RigManagerWindow::getInstance()->setVisible (true);
    kvtest::pump (100);
    EXPECT_EQ (content.lblMIDIData.getText(), "");
}
