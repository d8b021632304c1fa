// The two pages that learn global actions (Global MIDI Mappings: kinds 0..9, Setlist
// Control: kinds 10..38) over the application's MIDI control listener: learning from
// the MIDI side, the duplicate rule across both pages, momentary flags, "Clear all",
// and that no learn outlives the page (the next MIDI event must never reassign an
// action once the page is gone). Also the program-change and setlist options.

#include "base/DialogService.h"
#include "base/MidiEventIdentity.h"
#include "base/RuntimeFlags.h"
#include "engine/EngineContext.h"
#include "midicontrol/MIDIControlListener.h"
#include "options/OptionsDialog.h"
#include "options/OptionsMIDIMappings.h"
#include "options/OptionsSetlist.h"

#include "OptionsPageTestSupport.h"
#include "Screenshot.h"
#include "../ui/UiTestSupport.h"
#include "TestEngineContext.h"

#include <gtest/gtest.h>

using namespace optionstest;

namespace
{
// Builds a controller message on channel 1. The tests tell events apart by the controller number
// and compare assignments with the identity text of the same message.
juce::MidiMessage cc (int number, int value = 127)   { return juce::MidiMessage::controllerEvent (1, number, value); }

/** A context whose MIDI control is a real listener. */
struct LearningEngine
{
    // The listener is declared before the engine because the engine's initialiser takes its
    // address. Members are destroyed in reverse order, so the listener also outlives the engine
    // that points to it.
    MIDIControlListener listener;
    kvtest::TestEngineContext engine { [this]
    {
        kvtest::TestEngineContext::Pieces p;
        p.midiControl = &listener;
        return p;
    }() };

    // The two refer to each other, so they are joined in a second step: the context is built with
    // the pointer first, then handed to the listener. The destructor body detaches while both
    // members are still alive.
    LearningEngine()    { listener.attachContext (engine.context()); }
    ~LearningEngine()   { listener.detachContext(); }

    EngineContext& context()   { return engine.context(); }
    // Gives an empty text for an action without an assignment, which the tests rely on to see that
    // a learn was refused or cleared.
    juce::String assignmentOf (int kind)   { return listener.getGlobalMIDIListener (kind)->getAssignmentText(); }

    // Clears the actions of both pages, unlike the button on a page. The learning tests call it
    // first, so that a leftover assignment cannot count as a duplicate, and last, so that none is
    // left behind.
    void clearAll()
    {
        for (int kind = 0; kind < MIDIControlListener::numGlobalActions; ++kind)
            MIDIControlListenerCallback::clearAssignment (*listener.getGlobalMIDIListener (kind));
    }
};

struct ActionMessages : juce::ActionListener
{
    // The destructor unregisters from the broadcaster, so this has to be declared after the engine
    // that owns it. Action messages are delivered through the message loop, so a test has to pump
    // before it reads the list.
    explicit ActionMessages (juce::ActionBroadcaster& b) : broadcaster (b)   { broadcaster.addActionListener (this); }
    ~ActionMessages() override                                               { broadcaster.removeActionListener (this); }
    void actionListenerCallback (const juce::String& m) override              { messages.add (m); }
    int count (const juce::String& m) const
    {
        int n = 0;
        for (auto& s : messages)
            n += s == m ? 1 : 0;
        return n;
    }
    juce::ActionBroadcaster& broadcaster;
    juce::StringArray messages;
};
} // namespace

TEST (GlobalMidiPages, LearningFromMidiAssignsAndADuplicateAcrossPagesIsRefused)
{
    LearningEngine e;
    FreshOptions fresh;
    uitest::SystemLook look;
    DialogService::ScopedHandler boxes (0);
    e.clearAll();

    OptionsDialog d (e.context());
    d.setSize (680, OptionsDialog::openHeight);
    d.showPage (3);
    // The cast to a reference throws if page 3 is of another type, so a change in the page order
    // fails here at once.
    auto& mappings = dynamic_cast<OptionsMIDIMappings&> (*d.getPage (3)).getAssignments();
    EXPECT_EQ (mappings.getSelectedRow(), 0) << "a row is always selected";
    EXPECT_EQ (mappings.getRowText (9), "Next Rackspace/Song --> (not assigned yet)");

    // Row 9 learns controller 20: each event shows at once, the last one is kept.
    mappings.selectRow (9);
    mappings.getLearnButton().triggerClick();
    // A triggered click is delivered through the message loop, so the learn has started only after
    // the pump.
    kvtest::pump (5);
    EXPECT_TRUE (mappings.isLearning());
    EXPECT_TRUE (mappings.getLearnButton().getToggleState());
    e.listener.handleIncomingMidiMessage ("Keys", cc (20));
    // The assignment is readable while the learn is still running, before anything has ended it.
    EXPECT_EQ (e.assignmentOf (9), getMidiEventIdentity ("Keys", cc (20)));
    kvtest::saveScreenshot (d, "options-03-GlobalMIDIMappings-learning");

    // Showing another page ends the learn; the assignment stays.
    d.showPage (4);
    EXPECT_FALSE (e.listener.isLearning());
    EXPECT_FALSE (mappings.getLearnButton().getToggleState());
    // No other action uses controller 20 yet, so ending the learn by leaving the page opens no
    // box.
    EXPECT_TRUE (boxes.getRequests().empty());

    // The setlist page learns the same controller for "Next Song": refused with the
    // duplicate box when the learn ends; the first action keeps it.
    auto& setlist = dynamic_cast<OptionsSetlist&> (*d.getPage (4)).getAssignments();
    EXPECT_EQ (setlist.getRowText (0), "Next Song --> Using global Next assignment");
    // This page's rows start at kind 10, so the kind is the row plus 10: row 0 is kind 10, row 5
    // is kind 15 and row 28 is kind 38, the last one.
    EXPECT_EQ (setlist.getRowText (28), "Song Part 24 --> (not assigned yet)");
    setlist.doubleClickRow (0, false);
    EXPECT_TRUE (e.listener.isLearning());
    e.listener.handleIncomingMidiMessage ("Keys", cc (20));
    // A second click on the button ends the learn, and only then is the duplicate looked for. The
    // refused action ends up with no assignment at all.
    setlist.getLearnButton().triggerClick();
    kvtest::pump (5);
    ASSERT_EQ (boxes.getRequests().size(), 1u);
    EXPECT_EQ (boxes.getRequests()[0].title, "Duplicate MIDI assignment");
    EXPECT_EQ (e.assignmentOf (10), "");
    EXPECT_EQ (e.assignmentOf (9), getMidiEventIdentity ("Keys", cc (20)));

    // A click on another row while learning moves the learn there, after committing.
    setlist.doubleClickRow (0, false);
    e.listener.handleIncomingMidiMessage ("Keys", cc (30));
    // An x of 20 is outside the MOMENTARY column, so the click picks the row. Controller 30 is
    // committed to row 0 as kind 10, and the next event goes to row 5 as kind 15.
    setlist.clickRow (5, 20);
    EXPECT_EQ (e.assignmentOf (10), getMidiEventIdentity ("Keys", cc (30)));
    EXPECT_TRUE (e.listener.isLearning());
    e.listener.handleIncomingMidiMessage ("Keys", cc (31));
    // Ends the learn directly and not through the button, so the result can be checked without
    // pumping.
    setlist.endLearning (true);
    EXPECT_EQ (e.assignmentOf (15), getMidiEventIdentity ("Keys", cc (31)));

    // MOMENTARY flips on a click in its column, not while learning.
    const int momentaryX = setlist.getList().getVisibleRowWidth() - 10;
    // Ten pixels in from the right edge of the row falls inside the MOMENTARY column.
    setlist.clickRow (5, momentaryX);
    EXPECT_TRUE (e.listener.getGlobalMIDIListener (15)->momentary);
    // This learn receives no MIDI event. When it is ended below, the assignment made earlier has
    // to survive, which the check after the cancelled "Clear all" confirms.
    setlist.doubleClickRow (5, false);
    setlist.clickRow (5, momentaryX);
    EXPECT_TRUE (e.listener.getGlobalMIDIListener (15)->momentary) << "unchanged while learning";
    setlist.endLearning (true);
    kvtest::saveScreenshot (d, "options-04-SetlistControl-assigned");

    // "Clear all" asks; Cancel keeps everything, OK clears this page's actions only.
    {
        // The inner handler answers Cancel while it lives. After the block the outer one answers
        // again, with OK, so the second call goes through.
        DialogService::ScopedHandler cancel (1);
        setlist.clearAll();
    }
    EXPECT_NE (e.assignmentOf (15), "");
    setlist.clearAll();
    EXPECT_EQ (e.assignmentOf (10), "");
    EXPECT_EQ (e.assignmentOf (15), "");
    EXPECT_NE (e.assignmentOf (9), "") << "the Global MIDI page's actions stay";
    e.clearAll();
}

TEST (GlobalMidiPages, ClosingTheWindowDuringALearnEndsItAndStoresTheAssignments)
{
    for (int page : { 3, 4 })
    {
        // Names the page number in a failure message, since both passes run the same checks.
        SCOPED_TRACE (page);
        LearningEngine e;
        FreshOptions fresh;
        uitest::SystemLook look;
        e.clearAll();
        // Both passes use row 2. On page 3 that is kind 2; on page 4, whose rows start at kind 10,
        // it is kind 12.
        const int kind = page == 3 ? 2 : 12;

        {
            OptionsDialog d (e.context());
            d.showPage (page);
            auto& list = page == 3 ? dynamic_cast<OptionsMIDIMappings&> (*d.getPage (3)).getAssignments()
                                   : dynamic_cast<OptionsSetlist&> (*d.getPage (4)).getAssignments();
            list.selectRow (2);
            // Takes the kind and not the row, unlike the selection just above.
            list.toggleLearn (kind);
            e.listener.handleIncomingMidiMessage ("Keys", cc (40));
            // A learn has to be running when the window closes, or the checks after the block
            // would prove nothing.
            ASSERT_TRUE (e.listener.isLearning());
        }

        // The window is gone: no learn runs, and the next event reassigns nothing.
        EXPECT_FALSE (e.listener.isLearning());
        // A different controller is sent on purpose: if the learn were still alive, the assignment
        // would change from 40 to 41.
        e.listener.handleIncomingMidiMessage ("Keys", cc (41));
        EXPECT_EQ (e.assignmentOf (kind), getMidiEventIdentity ("Keys", cc (40)));
        // The assignment also has to be in the stored options under the action's own key, not just
        // in the listener.
        EXPECT_EQ (options().getValue (getGlobalActionKey (kind)), getMidiEventIdentity ("Keys", cc (40)));
        e.clearAll();
    }
}

TEST (GlobalMidiPages, ProgramChangeOptionsTakeEffectAtOnce)
{
    LearningEngine e;
    FreshOptions fresh;
    uitest::SystemLook look;
    ActionMessages messages (e.engine.broadcaster);
    // The bank number is split into two parts of seven bits: 200 = 1 * 128 + 72, so the fields
    // show 1 and 72.
    options().setValue ("ProgramBankNumber", 200);

    OptionsMIDIMappings page (e.context());
    EXPECT_EQ (find<juce::Label> (page, "sbProgramBankNumberMSB")->getText(), "1");
    EXPECT_EQ (find<juce::Label> (page, "sbProgramBankNumberLSB")->getText(), "72");
    EXPECT_TRUE (find<juce::Component> (page, "sbProgramBankNumberMSB")->isVisible()) << "the bank remap is on by default";
    EXPECT_EQ (find<juce::Label> (page, "sbSpecificPCMIDIChannelNumber")->getText(), "0");
    EXPECT_FALSE (find<juce::Component> (page, "sbSpecificPCMIDIChannelNumber")->isVisible());

    // The switch is on by default, so this click turns it off. That hides the bank fields, stores
    // "0" and clears the runtime flag together.
    find<juce::Button> (page, "cbIgnoreBankSwitching")->triggerClick();
    kvtest::pump (5);
    EXPECT_FALSE (find<juce::Component> (page, "sbProgramBankNumberMSB")->isVisible());
    EXPECT_EQ (options().getValue ("IgnoreBankSwitchMessages"), "0");
    EXPECT_FALSE (RuntimeFlags::ignoreBankSwitchMessages.load());

    find<juce::Button> (page, "tglStartPCAtZero")->triggerClick();
    kvtest::pump (5);
    EXPECT_EQ (options().getValue ("zeroBasedPC"), "1");
    // The joined text holds a single message, so the bank switch clicked before sent none.
    EXPECT_EQ (messages.messages.joinIntoString (","), "MSG_RACKSPACE_LOAD_STATE_CHANGED");

    find<juce::Button> (page, "cbSpecificPCChannel")->triggerClick();
    kvtest::pump (5);
    EXPECT_TRUE (find<juce::Component> (page, "sbSpecificPCMIDIChannelNumber")->isVisible());
    find<KVTouchKeypad::IntLabelWithDialpad> (page, "sbSpecificPCMIDIChannelNumber")->applyKeypadEntry ("5", true);
    EXPECT_EQ (options().getValue ("SpecificPCMIDIChannelNumber"), "5");
    // The entry reaches both the stored option and the runtime flag without a pump in between.
    EXPECT_EQ (RuntimeFlags::specificPCMidiChannelNumber.load(), 5);

    find<juce::Button> (page, "tglSongSelectToPC")->triggerClick();
    kvtest::pump (5);
    EXPECT_EQ (options().getValue ("songSelectToProgramChange"), "1");
    EXPECT_TRUE (find<juce::Component> (page, "sbSongSelectMidiChannel")->isVisible());
    kvtest::saveScreenshot (page, "options-globalmidi-page-all-shown");

    // The accept-any mode: the device list is disabled and ticks everything.
    auto& mode = *find<juce::ComboBox> (page, "cbProgramChangeDeviceMode");
    EXPECT_EQ (mode.getSelectedId(), 1);
    EXPECT_FALSE (find<juce::Component> (page, "lbMidiInputDeviceSelector")->isEnabled());
    EXPECT_TRUE (page.isMidiDeviceEnabled ("Keys", true));
    // These flags are global and are not tied to the page, so they are set by hand to known values
    // for the tests that follow.
    RuntimeFlags::ignoreBankSwitchMessages = true;
    RuntimeFlags::useSpecificMidiChannelForPCMessages = false;
    RuntimeFlags::specificPCMidiChannelNumber = 0;
}

TEST (OptionsSetlist, LayoutOptionsBroadcastOnlyRealChangesAndDefaultPartsAreStoredAtClose)
{
    LearningEngine e;
    FreshOptions fresh;
    uitest::SystemLook look;
    ActionMessages messages (e.engine.broadcaster);
    options().setValue ("songPartsPerRow", 12);   // out of range: shown as 5

    {
        OptionsSetlist page (e.context());
        // Pumping first gives a broadcast queued by the constructor the chance to arrive, so the
        // empty list really means that none was sent.
        kvtest::pump (5);
        EXPECT_TRUE (messages.messages.isEmpty()) << "opening broadcasts nothing";
        auto& perRow = *find<juce::ComboBox> (page, "cbSongPartsPerRow");
        EXPECT_EQ (perRow.getText(), "5");

        // The ids are two below the number shown: id 3 is "5" and id 4 is "6". Choosing the entry
        // already shown is no change, so the stored 12 stays even though it is out of range.
        perRow.setSelectedId (3, juce::sendNotificationSync);   // "5": what is shown
        kvtest::pump (5);
        EXPECT_EQ (options().getValue ("songPartsPerRow"), "12");
        EXPECT_TRUE (messages.messages.isEmpty());
        perRow.setSelectedId (4, juce::sendNotificationSync);   // "6"
        kvtest::pump (5);
        EXPECT_EQ (options().getValue ("songPartsPerRow"), "6");
        EXPECT_EQ (messages.count ("MSG_REBUILD_SONG_PART_PANELS"), 1);

        find<juce::Button> (page, "tglInvertRows")->triggerClick();
        kvtest::pump (5);
        // The count runs on from the earlier edit, so 2 means that inverting the rows added one
        // message.
        EXPECT_EQ (messages.count ("MSG_REBUILD_SONG_PART_PANELS"), 2);

        find<juce::Button> (page, "tglPCMessagesAlwaysControlSetlist")->triggerClick();
        kvtest::pump (5);
        EXPECT_TRUE (RuntimeFlags::setlistAlwaysMidi.load());

        find<juce::ComboBox> (page, "cbMIDIOutChannel")->setSelectedId (10, juce::sendNotificationSync);
        EXPECT_EQ (options().getValue ("songMidiOutCh"), "10");
        find<juce::ComboBox> (page, "cbMIDIOutDevice")->setSelectedItemIndex (0, juce::sendNotificationSync);
        EXPECT_EQ (options().getValue ("songMidiOutDev"), "");

        // Commas and semicolons both separate names, spaces around a name are trimmed and empty
        // pieces dropped, so this text becomes "Intro,Verse,Chorus".
        find<juce::TextEditor> (page, "edtDefaultSongParts")->setText ("Intro; Verse,,  Chorus ;");
        // The fallback text tells a key that was never written from one stored as empty.
        EXPECT_EQ (options().getValue ("defaultParts", "<none>"), "<none>") << "stored only at closing";
    }
    EXPECT_EQ (options().getValue ("defaultParts"), "Intro,Verse,Chorus");
    RuntimeFlags::setlistAlwaysMidi = false;

    juce::StringArray many;
    for (int i = 1; i <= 30; ++i)
        many.add ("P" + juce::String (i));
    // Of the 30 names only the first 24 are kept, in their order, and the semicolons become
    // commas.
    EXPECT_EQ (OptionsSetlist::normaliseDefaultParts (many.joinIntoString (";")),
               many.joinIntoString (",", 0, 24));
    // A text of nothing but separators and spaces gives an empty result, not a list of empty
    // names.
    EXPECT_EQ (OptionsSetlist::normaliseDefaultParts (" ,; ;"), "");

    // A stored output that is gone is shown as missing and stays stored.
    options().setValue ("songMidiOutDev", "Old Synth");
    OptionsSetlist page (e.context());
    // The suffix belongs to the display only: the stored name must stay without it, and building
    // the page must not overwrite it.
    EXPECT_EQ (find<juce::ComboBox> (page, "cbMIDIOutDevice")->getText(), "Old Synth (MISSING)");
    EXPECT_EQ (options().getValue ("songMidiOutDev"), "Old Synth");
}
