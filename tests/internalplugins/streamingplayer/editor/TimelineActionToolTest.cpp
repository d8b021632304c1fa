// The timeline action tool: rows of every kind built from their layout texts, filled
// from and read back into an action's values, offering what the gig holds (rackspaces,
// variations, songs, parts, widget handles, MIDI targets) and saying which stored names
// it no longer has; rows inserted, moved, duplicated, removed and switched off, then
// saved to the marker (the gig marked changed) or cancelled (asked first when edits
// would be dropped); the window keeps its place.

#include "../StreamingPlayerFixture.h"
#include "../../../engine/EngineTestEnvironment.h"
#include "ReadabilityCheck.h"
#include "Screenshot.h"
#include "WidgetLookDoubles.h"
#include "base/DialogService.h"
#include "engine/GlobalRackspace.h"
#include "internalplugins/streamingplayer/editor/MarkerActionRows.h"
#include "internalplugins/streamingplayer/editor/TimelineActionToolEditorComponent.h"
#include "mididevice/KVAudioDeviceManager.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"

#include <gtest/gtest.h>

namespace
{
    using Values = MarkerActionRegistry::Values;

    // Builds a left-button event whose target and originator are both the given component, so the
    // position needs no conversion. The mouse-down position and time equal the event's own, with a
    // click count of 1 and no drag, which makes the event read as a plain single click.
    juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys::leftButtonModifier,
                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p, now, 1, false };
    }

    // Sends a press and then a release at the button's centre, so the button's own click handling
    // runs and a toggle button flips as it would under the mouse. The calls go through a Component
    // reference because juce::Button narrows the access of its mouse overrides.
    void click (juce::Button& b)
    {
        const auto centre = b.getLocalBounds().getCentre().toFloat();
        juce::Component& c = b;    // as the desktop delivers them
        c.mouseDown (mouseAt (b, centre));
        c.mouseUp (mouseAt (b, centre));
    }

    /** Chooses the item of that text in a list, as the performer picks it from the menu. */
    bool choose (juce::ComboBox* box, const juce::String& text)
    {
        // A control that was not found gives false, so a test wrapping the call in ASSERT_TRUE
        // fails with a message instead of crashing on a null pointer.
        if (box == nullptr)
            return false;

        for (int i = 0; i < box->getNumItems(); ++i)
            if (box->getItemText (i) == text)
            {
                // The item is selected by its id, since ids and indexes need not agree. The
                // synchronous notification means the lists and labels that depend on this choice
                // are already refilled when the function returns, so callers can check them at
                // once.
                box->setSelectedId (box->getItemId (i), juce::sendNotificationSync);
                return true;
            }

        return false;
    }

    // Collects the texts in menu order, so tests can compare order as well as content. A null box
    // gives an empty list, the same answer as a box without items.
    juce::StringArray itemsOf (const juce::ComboBox* box)
    {
        juce::StringArray items;

        if (box != nullptr)
            for (int i = 0; i < box->getNumItems(); ++i)
                items.add (box->getItemText (i));

        return items;
    }

    /** Chooses a kind in "(Insert a new action)" as the performer would. */
    TimelineActionContainer* insert (TimelineActionToolEditorComponent& tool, const juce::String& kind)
    {
        // The row count before the choice is what tells success from failure: if the kind is not
        // in the list, nothing is added, the count stays the same and the caller gets null instead
        // of somebody else's last row.
        const int before = tool.listPanel.containers.size();
        // A ComboBox sends no change for an id that is already selected. Without this reset,
        // inserting the same kind twice in a row would add one row only. The reset itself is
        // silent so that it does not count as a choice.
        tool.cbActionList.setSelectedId (0, juce::dontSendNotification);    // the list shows the last kind chosen
        choose (&tool.cbActionList, kind);
        return tool.listPanel.containers.size() > before ? tool.listPanel.containers.getLast() : nullptr;
    }

    /** What a row saves, without its warnings. */
    Values saved (TimelineActionContainer* row)
    {
        // The guard is a named local, so it stays in force until the values have been read. Rows
        // left incomplete on purpose can then be examined without a dialog being asked for.
        const MarkerActionRows::QuietSaves quiet;
        Values values;
        TimelineActionToolListPanel::readActionValues (row, values);
        return values;
    }

    // Gives a value as text, which lets a test compare an int, a bool and a stored string alike:
    // true and "1" both read as "1". A key that was never written reads as "(absent)", so it
    // cannot be mistaken for one stored with an empty value.
    juce::String text (const Values& values, const char* key)
    {
        const auto found = values.find (key);
        return found != values.end() ? found->second.toString() : juce::String ("(absent)");
    }

    /** A marker of a track, without a gig. */
    struct ToolRig
    {
        ToolRig()
        {
            // The track's name is taken from the end of this path, which is why the tool's label
            // is expected to show "song.wav". The constructor itself writes no such file.
            track = rig.player.getTrackList().addTrackEntry (folder.get().getChildFile ("song.wav").getFullPathName());
            marker = track->addMarker (2.0f, Marker::cueMarker, 0xffa8a8a8, "Intro");
            // Hooked up after the track and marker exist, so building the rig cannot be counted as
            // an edit. The lambda keeps a pointer to this rig, so a ToolRig must stay where it was
            // constructed.
            rig.player.getTrackList().onEdited = [this] { ++edits; };
        }

        // Members are destroyed in reverse order, so the recorder and the folder outlive the
        // player declared after them. The track and marker pointers are borrowed from the player's
        // track list and are not deleted here.
        kvtest::RecordingActions actions;
        kvtest::TempFolder folder;
        kvtest::StreamRig rig;
        Track* track = nullptr;
        Marker* marker = nullptr;
        int edits = 0;
    };

    /** A marker of a player whose rows see a gig: rackspaces "Intro" (current, with a
        knob "lead" and a MIDI Out block "keys") and "Verse" (variations "Soft" and
        "Loud"), a global rackspace with a knob "master", and a setlist "Friday" (current)
        of two songs, "Ballad" with the parts "Verse" and "Chorus". */
    struct GigRig : ToolRig
    {
        GigRig()
        {
            // The engine receives plain pointers to members declared after it. They are fully
            // constructed by the time this body runs, but they also go first at the end, so the
            // destructor has to take them back.
            env.attachGigParts (&setlists, &script);
            // A new OSC row is expected to offer this number as its default port, and an OSC row
            // saved without touching the port is expected to hold it too.
            env.engine.options.setValue ("OSCRackspaceListeningPort", 54999);
            gig().recreateGlobalRackspace (2);
            gig().addNewRackspace ("Intro", true);
            gig().addNewRackspace ("Verse", true);
            // Makes "Intro" the current rackspace whatever the two additions left selected. The
            // tests rely on this: "lead" is offered as a handle of the current rackspace, and a
            // missing widget is reported against it.
            gig().switchToRackspace (0, -1, true, nullptr);
            auto* verse = gig().getRackspace (1);
            // A new rackspace already has one variation, so the first is renamed and only the
            // second is added. The list is then exactly "Soft", "Loud"; adding both would leave an
            // extra one in front.
            verse->variations().renameVariation (0, "Soft");
            verse->variations().addVariation ("Loud");

            knob (*gig().getRackspace (0), "lead");
            knob (*gig().getGlobalRackspace(), "master");

            auto description = kvtest::internalDescription ("MIDI Out");
            // The node id is kept because it is needed twice: to give the block its handle name
            // just below, and to remove the block again in the destructor.
            keys = (juce::uint32) gig().getRackspace (0)->addPlugin (description);
            // This handle name is what the target lists show and what a row stores under "output"
            // or "Output". The node id does not appear in the saved values.
            gig().getRackspace (0)->blockNames().setNodeHandleName (keys, "keys");

            auto* friday = setlists.addSetlist ("Friday");
            friday->addNewSong ("Opener");
            auto* ballad = friday->addNewSong ("Ballad");
            ballad->addPart ("Verse");
            ballad->addPart ("Chorus");
            // "Encore" goes into the list of all songs but not into "Friday", so a test can tell
            // which of the two lists a song row is showing.
            setlists.getAllSongsList()->addNewSong ("Encore");
            // "Friday" was added last, so its index is the count minus one. It must be the
            // selected setlist, since song rows offer the current setlist's songs and name it in
            // their error text.
            setlists.selectSetlist (setlists.getNumSetlists() - 1);

            // This is how the rows reach the gig; the plain ToolRig leaves it unset. The context
            // is fetched again on each call, not stored.
            rig.player.getTrackList().contextSource = [this] { return &env.context(); };
        }

        ~GigRig()
        {
            // The block must be removed while rackspace 0 still exists, so this comes before the
            // rackspaces are deleted.
            gig().getRackspace (0)->removePlugin (keys, true);
            gig().deleteAllRackspaces (true);
            gig().deleteGlobalRackspace();
            // The setlists and the script are declared after the environment and so are destroyed
            // before it. Clearing the pointers here keeps the environment from holding addresses
            // of dead members during its own teardown.
            env.attachGigParts (nullptr, nullptr);
        }

        GigManager& gig()   { return *env.gig; }

        // Adds a knob with the given handle to the rackspace's first panel, creating that panel
        // only when there is none, so several knobs can share it. The panel takes ownership of the
        // widget; the pointer returned is used only to set the handle.
        void knob (RackSpace& rackspace, const juce::String& handle)
        {
            auto& panels = kvtest::panelsOf (rackspace);
            if (panels.getPanel (0) == nullptr)
                panels.addPanel (10, 0);
            auto* w = panels.getPanel (0)->addWidget (std::make_unique<VantorWidget> (&rackspace, VantorWidget::knob, 0));
            w->binding().setHandle (handle);
        }

        kvtest::EngineTestEnvironment env;
        GigScript script;
        // Built from the environment's context, so the environment has to stay declared above it.
        SetlistCollection setlists { env.context(), "Song", "Setlist" };
        juce::uint32 keys = 0;
    };
}

TEST (TimelineActionTool, OffersEveryKindAndBuildsItsRowFromTheLayout)
{
    ToolRig rig;
    TimelineActionToolEditorComponent tool (*rig.marker, *rig.track);
    EXPECT_EQ (tool.getWidth(), 696);
    EXPECT_EQ (tool.getHeight(), 400);
    EXPECT_EQ (tool.labelMarkerName.getText(), "Intro");
    EXPECT_EQ (tool.labelTrackName.getText(), "song.wav");

    const auto& names = MarkerActionRegistry::getKindNames();
    ASSERT_EQ (tool.cbActionList.getNumItems(), names.size());

    // The comparison is strict and case-sensitive, so it also fails if a name is listed twice.
    // This sorted order belongs to the insert list only; the view list checked further down
    // follows the order of the rows.
    for (int i = 1; i < tool.cbActionList.getNumItems(); ++i)    // code-point order of the names
        EXPECT_LT (tool.cbActionList.getItemText (i - 1).compare (tool.cbActionList.getItemText (i)), 0);

    for (auto& name : names)
    {
        auto* row = insert (tool, name);
        ASSERT_NE (row, nullptr) << name;
        EXPECT_TRUE (row->toggleEnable.getToggleState());
        // The component name counts from 0 and the visible position from 1, padded to two digits:
        // the first row is "Action0" and shows "01", the tenth is "Action9" and shows "10".
        EXPECT_EQ (row->getName(), "Action" + juce::String (tool.listPanel.containers.size() - 1));
        EXPECT_EQ (row->lblPosition.getText(), juce::String (tool.listPanel.containers.size()).paddedLeft ('0', 2));

        // The title in green, and every control inside the row's item area.
        auto* title = row->findLabel ("labelTitle");
        ASSERT_NE (title, nullptr) << name;
        EXPECT_EQ (title->getText(), name);
        EXPECT_EQ (title->findColour (juce::Label::textColourId), juce::Colour (0xff00ff00));
        // The title is one of these children, so more than two means that the layout text produced
        // at least two further components for the kind.
        EXPECT_GT (row->itemHolder.getNumChildComponents(), 2) << name;

        for (auto* c : row->itemHolder.getChildren())
            EXPECT_TRUE (row->itemHolder.getLocalBounds().contains (c->getBounds())) << name << ": " << c->getName();
    }

    // The view list has one entry per row, numbered from 1 in row order. Rows were inserted in the
    // order of the registry's names, so the entry at index 2 is the third name, prefixed "3: ".
    EXPECT_EQ (tool.cbViewActions.getNumItems(), names.size());
    EXPECT_EQ (tool.cbViewActions.getItemText (2), "3: " + names[2]);
    EXPECT_EQ (tool.listPanel.insertAction ("No Such Kind"), nullptr);
    EXPECT_TRUE (rig.marker->actions.actions.isEmpty());    // nothing saved yet
}

TEST (TimelineActionTool, EveryKindShowsWhatItStoredAndStoresWhatItShows)
{
    GigRig rig;

    // Each kind's values as saved, read back into a fresh row and saved again.
    const std::vector<std::pair<juce::String, Values>> stored {
        { "Display Message", { { "Display", "Chorus!" } } },
        { "Send Program Change", { { "PC", 5 }, { "Channel", 2 }, { "MSB", 1 }, { "LSB", 3 }, { "SendBank", true },
                                   { "External", true }, { "Global", false }, { "Output", "keys" } } },
        { "Set Global Transpose", { { "transpose", -3 } } },
        { "Switch to Rackspace", { { "r", "Verse" }, { "v", "Loud" } } },
        { "Set Global BPM", { { "bpm", 96.5 } } },
        { "Set Widget Value", { { "value", 42.0 }, { "handle", "lead" }, { "global", false } } },
        { "Set Widget Caption", { { "caption", " Solo " }, { "handle", "master" }, { "global", true } } },
        { "Switch to Song", { { "master", false }, { "s", "Ballad" }, { "p", "Chorus" } } },
        { "Metronome On/Off", { { "metronome", true } } },
        { "Playhead On/Off", { { "playhead", true } } },
        { "Go to ChordPro Marker", { { "marker", "Chorus 1" } } },
        { "Send OSC Message", { { "edtOSCMessage", "/lights/go 1" }, { "validAddress", true }, { "edtIPAddress", "192.168.1.20" },
                                { "edtPort", "8000" } } },
        { "Previous or Next", { { "option", 1 } } },
        { "Send MIDI Message", { { "output", "keys" }, { "global", false }, { "isSysex", false }, { "short", 0x643c91 } } },
    };

    for (auto [kind, values] : stored)
    {
        // Switched off is the opposite of what a fresh row shows, so a row that ignored the stored
        // flag would be caught. The loop variable is a copy, so the table keeps its values without
        // this key and it has to be added again to the expected set below.
        values["actionEnabled"] = false;
        rig.marker->actions.addAction (kind, values);
    }

    TimelineActionToolEditorComponent tool (*rig.marker, *rig.track);
    // This has to stop the test on a mismatch, because the loop below uses one index for both the
    // table and the rows.
    ASSERT_EQ (tool.listPanel.containers.size(), (int) stored.size());

    for (size_t i = 0; i < stored.size(); ++i)
    {
        auto* row = tool.listPanel.containers[(int) i];
        const auto again = saved (row);
        auto expected = stored[i].second;
        expected["actionEnabled"] = false;
        EXPECT_FALSE (row->toggleEnable.getToggleState()) << stored[i].first;

        // Both sides are compared as text, because a control may give back a different type from
        // the one stored. For 96.5 the text must match exactly, so a row that rounded the tempo to
        // a whole number would fail.
        for (auto& [key, value] : expected)
            EXPECT_EQ (text (again, key.toRawUTF8()), value.toString()) << stored[i].first << " " << key;

        // The loop above only looks up expected keys. Equal sizes make sure the row writes nothing
        // more: "Switch to Rackspace", for instance, must save exactly "r", "v" and
        // "actionEnabled".
        EXPECT_EQ (again.size(), expected.size()) << stored[i].first;

        // Not every kind has this label, so its absence is accepted here.
        if (auto* error = row->findLabel ("errorMessage"))
        {
            EXPECT_EQ (error->getText(), "") << stored[i].first << ": every name is the gig's";
        }
    }

    // Nothing was edited: Cancel closes without a question.
    const DialogService::ScopedHandler boxes (1);
    // Filling rows from stored values must not count as editing them. The handler above would
    // answer Cancel, so if a question did come up the tool would stay open and the check on
    // closing would fail as well.
    EXPECT_FALSE (tool.hasUnsavedEdits());
    bool closed = false;
    tool.onClose = [&] (bool) { closed = true; };
    click (tool.btnCancel);
    EXPECT_TRUE (closed);
    EXPECT_TRUE (boxes.getRequests().empty());
}

TEST (TimelineActionTool, NewRowsStartWithTheirKindsDefaults)
{
    GigRig rig;
    // Set before any row is created, since a BPM row takes its starting value from the tempo in
    // effect when it is inserted.
    rig.gig().setTempo (133.0f, false);
    TimelineActionToolEditorComponent tool (*rig.marker, *rig.track);

    // The expected value is text, so the number of decimals matters: "133.0" and "0.0" come from
    // fields with one decimal place, "0" from a whole number or a false flag. An empty string
    // demands that the key is there, as a missing one would read "(absent)".
    struct Case { const char* kind; const char* key; juce::String expected; };
    const Case cases[] {
        { "Previous or Next", "option", "2" },                      // Next Variation/Song Part
        { "Send OSC Message", "edtIPAddress", "127.0.0.1" },
        { "Send OSC Message", "edtPort", "54999" },                 // the system's own listening port
        { "Send OSC Message", "validAddress", "0" },
        { "Set Global BPM", "bpm", "133.0" },                       // the tempo in effect
        { "Set Global Transpose", "transpose", "0" },
        { "Switch to Rackspace", "r", "[none]" },
        { "Set Widget Value", "value", "0.0" },
        { "Send MIDI Message", "output", "" },                      // no message chosen yet
        { "Display Message", "Display", "" },
    };

    for (auto& c : cases)
    {
        // Each case gets a row of its own, even when the kind repeats, so no case can see a value
        // left by an earlier one.
        auto* row = insert (tool, c.kind);
        ASSERT_NE (row, nullptr) << c.kind;
        EXPECT_EQ (text (saved (row), c.key), c.expected) << c.kind << " " << c.key;
    }

    // The number fields take their kind's range.
    auto* widget = insert (tool, "Set Widget Value");
    auto* value = widget->findDblLabelWithDialpad ("sliderValue");
    ASSERT_NE (value, nullptr);
    EXPECT_EQ (value->minimum, 0.0);
    EXPECT_EQ (value->maximum, 100.0);
    EXPECT_EQ (widget->findLabel ("labelRange")->getText(), "% (0 to 100)");
    auto* bpm = insert (tool, "Set Global BPM")->findDblLabelWithDialpad ("sliderBPM");
    EXPECT_EQ (bpm->minimum, 20.0);
    EXPECT_EQ (bpm->maximum, 640.0);
    auto* port = insert (tool, "Send OSC Message")->findIntLabelWithDialpad ("edtPort");
    // The largest number a 16-bit port can hold.
    EXPECT_EQ (port->maximum, 65535.0);
}

TEST (TimelineActionTool, SendMidiMessageIsEnteredAsItsKindAndValues)
{
    GigRig rig;
    TimelineActionToolEditorComponent tool (*rig.marker, *rig.track);
    auto* row = insert (tool, "Send MIDI Message");
    ASSERT_NE (row, nullptr);

    // The targets: the local port and the blocks with handles, under their headings.
    const auto targets = itemsOf (row->findComboBox ("comboMidiOutSelector"));
    EXPECT_TRUE (targets.contains (KVAudioDeviceManager::localPortName)) << targets.joinIntoString (", ");
    EXPECT_TRUE (targets.contains ("keys")) << targets.joinIntoString (", ");

    // Nothing but the choosers shows until a kind is chosen.
    for (auto* name : { "slider1", "slider2", "slider3", "labelSysexStart" })
        EXPECT_FALSE (row->findLabel (name)->isVisible()) << name;
    // The SysEx text field is hidden separately, since it is a text editor and not one of the
    // labels checked in the loop above.
    EXPECT_FALSE (row->findTextEditor ("teSysex")->isVisible());

    ASSERT_TRUE (choose (row->findComboBox ("comboMidiOutSelector"), "keys"));
    ASSERT_TRUE (choose (row->findComboBox ("comboMidiEventKind"), "Note On"));
    // A note needs three numbers, so all three fields appear: note, velocity and channel, in that
    // order. The number fields are labels too, which is why findLabel and findIntLabelWithDialpad
    // reach the same control.
    EXPECT_TRUE (row->findLabel ("slider1")->isVisible());
    EXPECT_TRUE (row->findLabel ("slider3")->isVisible());
    EXPECT_FALSE (row->findTextEditor ("teSysex")->isVisible());
    row->findIntLabelWithDialpad ("slider1")->setValue (60, juce::sendNotificationSync);
    row->findIntLabelWithDialpad ("slider2")->setValue (100, juce::sendNotificationSync);
    row->findIntLabelWithDialpad ("slider3")->setValue (2, juce::sendNotificationSync);
    // The note name follows the first field. Note 60 is called C3 here, the naming in which middle
    // C lies in octave 3.
    EXPECT_EQ (row->findLabel ("labelInfo")->getText(), "C3");

    auto values = saved (row);
    EXPECT_EQ (text (values, "output"), "keys");
    EXPECT_EQ (text (values, "isSysex"), "0");
    // The status byte carries the channel counted from 0: Note On is 0x90, and channel 2 adds 1,
    // giving 0x91. Note 60 is 0x3c, shifted up by 8 bits, and velocity 100 is 0x64, shifted up by
    // 16, which together make 0x643c91.
    EXPECT_EQ ((int) values["short"], 0x643c91);    // status lowest, then note 60, then velocity 100

    // A SysEx message keeps its text between F0 and F7.
    auto* sysex = insert (tool, "Send MIDI Message");
    ASSERT_TRUE (choose (sysex->findComboBox ("comboMidiEventKind"), "Sysex"));
    EXPECT_TRUE (sysex->findTextEditor ("teSysex")->isVisible());
    EXPECT_FALSE (sysex->findLabel ("slider1")->isVisible());
    // Passing true sends the change message, as typing would. The text is stored just as entered,
    // spaces included, with F0 and F7 joined on directly, so "43 10 4C" becomes "F043 10 4CF7".
    sysex->findTextEditor ("teSysex")->setText ("43 10 4C", true);
    values = saved (sysex);
    EXPECT_EQ (text (values, "isSysex"), "1");
    EXPECT_EQ (text (values, "long"), "F043 10 4CF7");

    // Read back, the note shows as its kind and values.
    rig.marker->actions.addAction ("Send MIDI Message", saved (row));
    // The values were put straight on the marker, so a second tool has to be opened to see them.
    // The first tool keeps its own rows and is not refreshed.
    TimelineActionToolEditorComponent again (*rig.marker, *rig.track);
    auto* loaded = again.listPanel.containers[0];
    EXPECT_EQ (loaded->findComboBox ("comboMidiEventKind")->getText(), "Note On");
    EXPECT_EQ (loaded->findLabel ("slider1")->getText(), "60");
    EXPECT_EQ (loaded->findLabel ("slider2")->getText(), "100");
    // The channel is shown counting from 1 again: 0x91 has 1 in its low four bits, which reads as
    // channel 2.
    EXPECT_EQ (loaded->findLabel ("slider3")->getText(), "2");
    EXPECT_EQ (loaded->findComboBox ("comboMidiOutSelector")->getText(), "keys");
}

TEST (TimelineActionTool, RowsOfferWhatTheGigHolds)
{
    GigRig rig;
    TimelineActionToolEditorComponent tool (*rig.marker, *rig.track);

    // Rackspaces, then the variations of the one chosen.
    auto* rackspace = insert (tool, "Switch to Rackspace");
    EXPECT_EQ (itemsOf (rackspace->findComboBox ("cbRackspaces")), juce::StringArray ({ "Intro", "Verse" }));
    // A new row stores no rackspace yet, so there is nothing whose variations could be listed.
    EXPECT_TRUE (itemsOf (rackspace->findComboBox ("cbVariations")).isEmpty());
    ASSERT_TRUE (choose (rackspace->findComboBox ("cbRackspaces"), "Verse"));
    EXPECT_EQ (itemsOf (rackspace->findComboBox ("cbVariations")), juce::StringArray ({ "Soft", "Loud" }));
    EXPECT_EQ (rackspace->findLabel ("selectedRS")->getText(), "Verse");
    // Choosing a rackspace fills the list of variations but picks none of them. Songs behave
    // differently: there the first part is selected along with the song.
    EXPECT_EQ (rackspace->findLabel ("selectedVar")->getText(), "");
    ASSERT_TRUE (choose (rackspace->findComboBox ("cbVariations"), "Loud"));
    auto values = saved (rackspace);
    EXPECT_EQ (text (values, "r"), "Verse");
    EXPECT_EQ (text (values, "v"), "Loud");

    // Songs of the current setlist, or of All Songs; then the parts of the song chosen.
    auto* song = insert (tool, "Switch to Song");
    // "Encore" is missing here because it is not in "Friday". Exact equality would catch it.
    EXPECT_EQ (itemsOf (song->findComboBox ("cbSong")), juce::StringArray ({ "Opener", "Ballad" }));
    ASSERT_TRUE (choose (song->findComboBox ("cbSong"), "Ballad"));
    const auto parts = itemsOf (song->findComboBox ("cbPart"));
    // Checked by containment, so the list may hold further parts besides the two the rig added.
    EXPECT_TRUE (parts.contains ("Verse") && parts.contains ("Chorus")) << parts.joinIntoString (", ");
    EXPECT_EQ (song->findLabel ("selectedPart")->getText(), parts[0]);    // the first part comes with the song
    ASSERT_TRUE (choose (song->findComboBox ("cbPart"), "Chorus"));
    values = saved (song);
    EXPECT_EQ (text (values, "s"), "Ballad");
    EXPECT_EQ (text (values, "p"), "Chorus");
    click (*song->findToggleButton ("cbUseMasterList"));
    // Switching the toggle refills the song list from All Songs before the click returns, so it
    // can be read at once.
    EXPECT_TRUE (itemsOf (song->findComboBox ("cbSong")).contains ("Encore"));
    EXPECT_EQ (song->findLabel ("selectedSong")->getText(), "") << "the list that held the choice was emptied";

    // Widget handles of the current rackspace, or of the global one.
    auto* widget = insert (tool, "Set Widget Value");
    // Only the handle of the current rackspace is listed. "master" belongs to the global rackspace
    // and appears once the toggle is switched.
    EXPECT_EQ (itemsOf (widget->findComboBox ("cbWidgetHandles")), juce::StringArray ({ "lead" }));
    ASSERT_TRUE (choose (widget->findComboBox ("cbWidgetHandles"), "lead"));
    EXPECT_EQ (widget->findTextEditor ("edtHandle")->getText(), "lead");
    click (*widget->findToggleButton ("toggleGlobal"));
    // The toggle exchanges the list but leaves the handle already entered. "lead" is now looked up
    // in the global rackspace, which has only "master", and so the row reports it as missing until
    // a handle from the new list is chosen.
    EXPECT_EQ (itemsOf (widget->findComboBox ("cbWidgetHandles")), juce::StringArray ({ "master" }));
    EXPECT_EQ (widget->findLabel ("errorMessage")->getText(), "Missing: widget \"lead\" in the global rackspace");
    ASSERT_TRUE (choose (widget->findComboBox ("cbWidgetHandles"), "master"));
    EXPECT_EQ (widget->findLabel ("errorMessage")->getText(), "");
}

TEST (TimelineActionTool, AStoredNameTheGigNoLongerHasIsShownAsMissing)
{
    GigRig rig;
    // The values are stored as text here, "1" and "0" included, so the rows must also read flags
    // from strings. A key left out counts as off: the widget case has no "global" and is looked up
    // in the current rackspace.
    struct Case { const char* kind; Values values; juce::String error; };
    // An empty name is not reported: the first case has an empty variation and the third an empty
    // part, and only the rackspace or song is named in the error. When the outer name is found,
    // the inner one is checked, as with "Wild" of "Verse".
    const Case cases[] {
        { "Switch to Rackspace", { { "r", "Outro" }, { "v", "" } }, "Missing: rackspace \"Outro\"" },
        { "Switch to Rackspace", { { "r", "Verse" }, { "v", "Wild" } }, "Missing: variation \"Wild\" of \"Verse\"" },
        { "Switch to Song", { { "s", "Finale" }, { "p", "" } }, "Missing: song \"Finale\" in \"Friday\"" },
        { "Switch to Song", { { "s", "Ballad" }, { "p", "Bridge" } }, "Missing: part \"Bridge\" of \"Ballad\"" },
        { "Set Widget Caption", { { "handle", "gone" }, { "caption", "x" } }, "Missing: widget \"gone\" in the current rackspace" },
        { "Send MIDI Message", { { "output", "Gone Synth" }, { "isSysex", "0" }, { "short", "9452" } }, "Missing: MIDI target \"Gone Synth\"" },
        { "Send Program Change", { { "External", "1" }, { "Output", "Gone Synth" } }, "Missing: MIDI target \"Gone Synth\"" },
        { "Send Program Change", { { "External", "0" }, { "Output", "Gone Synth" } }, "" },    // not sent to a target
    };

    for (auto& c : cases)
        rig.marker->actions.addAction (c.kind, c.values);

    TimelineActionToolEditorComponent tool (*rig.marker, *rig.track);

    // Rows are built in the order the actions were added, so one index serves for both the case
    // and its row.
    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        auto* error = tool.listPanel.containers[i]->findLabel ("errorMessage");
        ASSERT_NE (error, nullptr) << cases[i].kind;
        EXPECT_EQ (error->getText(), cases[i].error) << i << " " << cases[i].kind;
    }

    // The stored name itself is kept as it was.
    EXPECT_EQ (text (saved (tool.listPanel.containers[0]), "r"), "Outro");
    // Row 5 is the MIDI message from the table. Saving a marker whose gig has lost a block must
    // not blank its target, so the name works again once the block is back.
    EXPECT_EQ (text (saved (tool.listPanel.containers[5]), "output"), "Gone Synth");
}

TEST (TimelineActionTool, IncompleteRowsAreWarnedAboutAndSavedAnyway)
{
    GigRig rig;
    TimelineActionToolEditorComponent tool (*rig.marker, *rig.track);
    insert (tool, "Display Message");                              // complete as it is
    insert (tool, "Send MIDI Message");                            // no message chosen
    auto* osc = insert (tool, "Send OSC Message");
    osc->findTextEditor ("edtOSCMessage")->setText ("Widget/SetValue 0.5", true);    // no leading slash
    insert (tool, "Set Widget Value");                             // no handle
    auto* caption = insert (tool, "Set Widget Caption");
    caption->findTextEditor ("edtHandle")->setText ("  ", true);
    auto* valid = insert (tool, "Send OSC Message");
    valid->findTextEditor ("edtOSCMessage")->setText ("/Widget SetValue", true);     // valid, whatever follows
    valid->findLabel ("edtIPAddress")->setText ("not an address", juce::dontSendNotification);

    const DialogService::ScopedHandler boxes (0);
    // In this tool btnClose is the button that saves and closes; btnCancel is the one that may
    // drop edits.
    click (tool.btnClose);

    juce::StringArray shown;
    for (auto& box : boxes.getRequests())
        shown.add (box.title + ": " + box.message);

    // One box per incomplete row, in row order and numbered by position. Actions 1 and 6 are
    // absent: an empty display text counts as complete, and the second OSC row has a valid
    // address. The whole list is compared, so an extra warning would fail too.
    EXPECT_EQ (shown, juce::StringArray ({
        "Action 2 : Missing values: This action won't work until both a MIDI message and an output device are specified",
        "Action 3 : Invalid OSC address: This action won't work until a valid OSC address is specified",
        "Action 4 : Missing handle: This action won't work until a handle is provided for for the widget",
        "Action 5 : Missing handle: This action won't work until a handle is provided for for the widget" }))
        << shown.joinIntoString ("\n");

    auto& actions = rig.marker->actions.actions;
    // All six rows are written, the four that were warned about included: a warning does not hold
    // back the save.
    ASSERT_EQ (actions.size(), 6);
    // The flag is worked out from the message when saving. "Widget/SetValue 0.5" lacks the leading
    // slash and gives 0, while "/Widget SetValue" gives 1.
    EXPECT_EQ (actions[2]->values["validAddress"].toString(), "0");
    EXPECT_EQ (actions[5]->values["validAddress"].toString(), "1");
    EXPECT_EQ (actions[5]->values["edtIPAddress"].toString(), "127.0.0.1");
    EXPECT_EQ (actions[5]->values["edtPort"].toString(), "54999");
}

TEST (TimelineActionTool, CancelAsksBeforeItDropsEdits)
{
    ToolRig rig;
    rig.marker->actions.addAction ("Set Global BPM", { { "bpm", "96" }, { "actionEnabled", "1" } });

    // Each case edits a newly opened tool and says whether Cancel must then ask. "nothing" is the
    // counterpart which shows that merely loading a row does not make the tool ask.
    struct Case { const char* edit; std::function<void (TimelineActionToolEditorComponent&)> make; bool asks; };
    const Case cases[] {
        { "nothing", [] (auto&) {}, false },
        { "a row inserted", [] (auto& tool) { insert (tool, "Display Message"); }, true },
        { "a value typed", [] (auto& tool) { tool.listPanel.containers[0]->findDblLabelWithDialpad ("sliderBPM")->setValue (120.0, juce::sendNotificationSync); }, true },
        { "switched off", [] (auto& tool) { click (tool.listPanel.containers[0]->toggleEnable); }, true },
        { "the row removed", [] (auto& tool) { click (tool.listPanel.containers[0]->btnRemove); }, true },
    };

    for (auto& c : cases)
    {
        for (const int answer : { 1, 0 })     // Cancel keeps the tool open; OK drops the edits
        {
            // A new tool for each answer, so the edits made in the previous round cannot be what
            // triggers the question.
            TimelineActionToolEditorComponent tool (*rig.marker, *rig.track);
            c.make (tool);
            // Installed after the edit has been made, so the recorded requests can only come from
            // the click on Cancel.
            const DialogService::ScopedHandler boxes (answer);
            // "saved" starts as true on purpose: the later check that the tool did not close as
            // saved can pass only if onClose really delivered false.
            bool closed = false, saved = true;
            tool.onClose = [&] (bool s) { closed = true; saved = s; };
            click (tool.btnCancel);

            if (! c.asks)
            {
                EXPECT_TRUE (boxes.getRequests().empty()) << c.edit;
                EXPECT_TRUE (closed) << c.edit;
                continue;
            }

            ASSERT_EQ (boxes.getRequests().size(), 1u) << c.edit;
            EXPECT_EQ (boxes.getRequests()[0].title, "Are you sure?");
            EXPECT_EQ (boxes.getRequests()[0].message, "All changes will be lost.");
            EXPECT_EQ (boxes.getRequests()[0].buttons, juce::StringArray ({ "OK", "Cancel" }));
            // The answer is the index of the button: 0 is OK and closes the tool, 1 is Cancel and
            // keeps it open.
            EXPECT_EQ (closed, answer == 0) << c.edit;
            EXPECT_FALSE (closed && saved) << c.edit;
        }
    }

    // Ten tools have been opened on this marker by now, five cases with two answers each, and none
    // may have written to it or reported an edit.
    ASSERT_EQ (rig.marker->actions.actions.size(), 1);
    EXPECT_EQ (rig.marker->actions.actions[0]->values["bpm"].toString(), "96");
    EXPECT_EQ (rig.edits, 0);
}

TEST (TimelineActionTool, SaveWritesTheRowsAndMarksTheGigChanged)
{
    ToolRig rig;
    rig.marker->actions.addAction ("Set Global BPM", { { "bpm", "96" }, { "actionEnabled", "1" } });

    {
        TimelineActionToolEditorComponent tool (*rig.marker, *rig.track);
        auto* display = insert (tool, "Display Message");
        display->findTextEditor ("edtMessage")->setText ("Go!", false);
        auto* program = insert (tool, "Send Program Change");
        ASSERT_NE (program, nullptr);
        // Set without a notification, like the display text above, so these values can be saved
        // only if they are read from the controls when the save button is clicked.
        program->findIntLabelWithDialpad ("sliderPC")->setValue (12, juce::dontSendNotification);
        click (program->toggleEnable);                  // switched off
        EXPECT_FALSE (program->toggleEnable.getToggleState());

        // The rows were BPM, Display Message, Program Change. Moving the second up swaps it with
        // the first, and both position labels must be renumbered, not just the moved one.
        click (display->btnUp);                          // Display Message first now
        EXPECT_EQ (tool.listPanel.indexOf (display), 0);
        EXPECT_EQ (display->lblPosition.getText(), "01");
        EXPECT_EQ (tool.listPanel.containers[1]->lblPosition.getText(), "02");

        auto* extra = insert (tool, "Metronome On/Off");
        click (extra->btnRemove);
        EXPECT_EQ (tool.listPanel.containers.size(), 3);
        // The removed row must leave the view list too, taking it from four entries back to three.
        EXPECT_EQ (tool.cbViewActions.getNumItems(), 3);

        const DialogService::ScopedHandler boxes (0);   // the program change names no device
        click (tool.btnClose);
    }

    // One save of three rows reports a single edit, not one for each row.
    EXPECT_EQ (rig.edits, 1);
    auto& saved = rig.marker->actions.actions;
    ASSERT_EQ (saved.size(), 3);
    EXPECT_EQ (saved[0]->actionName, "Display Message");
    EXPECT_EQ (saved[0]->values["Display"].toString(), "Go!");
    EXPECT_EQ (saved[1]->actionName, "Set Global BPM");
    // Compared as a number, since the row may write the tempo with a decimal although it was
    // stored as "96".
    EXPECT_EQ ((double) saved[1]->values["bpm"], 96.0);
    EXPECT_EQ (saved[2]->actionName, "Send Program Change");
    EXPECT_EQ ((int) saved[2]->values["PC"], 12);
    EXPECT_FALSE ((bool) saved[2]->values["actionEnabled"]);
    EXPECT_TRUE ((bool) saved[0]->values["actionEnabled"]);

    // The saved actions run as they were saved: the switched-off one does nothing.
    rig.marker->actions.triggerAll (nullptr);
    const auto taken = rig.actions.taken();
    // The size is not the number of enabled actions: "Set Global BPM" is enabled as well but
    // leaves nothing in this recorder. The program change must be missing because it is switched
    // off.
    ASSERT_EQ (taken.size(), 1u);
    EXPECT_EQ (taken[0], "Display Message:Go!");

    // Save without a change still writes the rows and marks the gig changed.
    TimelineActionToolEditorComponent tool (*rig.marker, *rig.track);
    const DialogService::ScopedHandler boxes (0);
    click (tool.btnClose);
    EXPECT_EQ (rig.edits, 2);
    // Still three: a save replaces the marker's actions with the rows. Appending them would give
    // six.
    EXPECT_EQ (rig.marker->actions.actions.size(), 3);
}

TEST (TimelineActionTool, DuplicateAddsAFreshRowOfTheSameKindAtTheEnd)
{
    ToolRig rig;
    TimelineActionToolEditorComponent tool (*rig.marker, *rig.track);
    auto* first = insert (tool, "Set Global Transpose");
    insert (tool, "Playhead On/Off");
    first->findIntLabelWithDialpad ("sliderTranspose")->setValue (3, juce::dontSendNotification);
    // The new row goes to the end of the list, not next to its source: it lands at index 2, behind
    // "Playhead On/Off".
    click (first->btnDuplicate);
    ASSERT_EQ (tool.listPanel.containers.size(), 3);
    auto* copy = tool.listPanel.containers[2];
    EXPECT_EQ (copy->actionName, "Set Global Transpose");
    EXPECT_EQ (copy->findLabel ("sliderTranspose")->getText(), "0");     // the kind's fresh controls, no copy of the values

    // The inserts and the duplicate have already marked the panel as changed. Clearing the flag
    // lets the check below show that a move with nowhere to go does not mark it again.
    tool.listPanel.hasChanges = false;
    click (tool.listPanel.containers[0]->btnUp);                         // the first row stays where it is
    click (copy->btnDown);                                               // so does the last
    EXPECT_EQ (tool.listPanel.indexOf (first), 0);
    EXPECT_EQ (tool.listPanel.indexOf (copy), 2);
    EXPECT_FALSE (tool.listPanel.hasChanges);

    click (tool.listPanel.containers[1]->btnRemove);
    // Removing the middle row closes the gap, so the copy goes from "03" to "02".
    EXPECT_EQ (copy->lblPosition.getText(), "02");
}

TEST (TimelineActionTool, TheWindowKeepsItsPlaceAndSizeAndItsCloseButtonCancels)
{
    GigRig rig;

    struct Open
    {
        juce::DialogWindow* window = nullptr;
        TimelineActionToolEditorComponent* tool = nullptr;
    };

    // Looks through the desktop's components for a dialog window whose content is the tool. Both
    // pointers stay null when there is none, which is how the test notices that the tool has
    // closed.
    auto findTool = []
    {
        Open open;

        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* window = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
                if (auto* tool = dynamic_cast<TimelineActionToolEditorComponent*> (window->getContentComponent()))
                    return Open { window, tool };

        return open;
    };

    // First opening: the performer moves and enlarges the window, then saves.
    juce::Rectangle<int> placed;
    juce::String title;
    // EditActions returns only once its window has closed, so the steps are posted beforehand and
    // run from the message loop while the window is open. They may use the locals by reference
    // because the test function is still waiting in that call.
    juce::MessageManager::callAsync ([&]
    {
        auto open = findTool();
        ASSERT_NE (open.tool, nullptr);
        title = open.window->getName();
        // The window moves by 40 and 30 and then grows by 60 and 80 around its centre, so its left
        // edge ends 10 to the right and its top edge 10 higher. Place and size both differ from
        // the default, so restoring only one of them would be noticed.
        open.window->setBounds (open.window->getBounds().translated (40, 30).withSizeKeepingCentre (open.window->getWidth() + 60,
                                                                                                    open.window->getHeight() + 80));
        // Read back from the window, so any limits the window applies to its bounds are already
        // included in the value compared later.
        placed = open.window->getBounds();
        click (open.tool->btnClose);
    });
    TimelineActionToolEditorComponent::EditActions (rig.marker, rig.track);
    EXPECT_EQ (title, "Timeline Actions Tool - Marker Intro");
    EXPECT_TRUE (rig.env.engine.options.getValue ("timelineActionsWindowState").isNotEmpty());

    // Second opening: the same place and size. Escape does nothing; with a row inserted
    // the close button asks as Cancel does: answered Cancel the tool stays, OK closes it.
    auto boxes = std::make_unique<DialogService::ScopedHandler> (1);
    // The handler above is held by a pointer because the posted steps replace it halfway, while
    // the window is still open.
    juce::Rectangle<int> reopened;
    bool stayedOpen = false, escapeIgnored = false;
    juce::MessageManager::callAsync ([&]
    {
        auto open = findTool();
        ASSERT_NE (open.tool, nullptr);
        // Taken before anything else happens, so it is the place the window was opened at.
        reopened = open.window->getBounds();
        static_cast<juce::Component*> (open.window)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        // The window must still be modal, not just findable, as otherwise EditActions would
        // already be on its way out.
        escapeIgnored = findTool().tool == open.tool && open.window->isCurrentlyModal();
        insert (*open.tool, "Display Message");
        open.window->userTriedToCloseWindow();

        // The check is posted once more so that it runs after the close request has been dealt
        // with. "open" is a local of the outer lambda and is therefore captured by value; the rest
        // belongs to the test function.
        juce::MessageManager::callAsync ([&, open]
        {
            stayedOpen = findTool().tool == open.tool && boxes->getRequests().size() == 1;
            boxes.reset();     // the handler it replaced is put back first
            // Creating the new handler by plain assignment would build it before the old one is
            // destroyed, and the old one would then restore its predecessor over it. Replacing it
            // also starts a new list of requests.
            boxes = std::make_unique<DialogService::ScopedHandler> (0);
            open.window->userTriedToCloseWindow();
        });
    });
    TimelineActionToolEditorComponent::EditActions (rig.marker, rig.track);
    EXPECT_EQ (reopened, placed);
    EXPECT_TRUE (escapeIgnored);
    EXPECT_TRUE (stayedOpen);
    // Counts only the question answered OK; the earlier one was recorded by the handler that has
    // been replaced.
    EXPECT_EQ (boxes->getRequests().size(), 1u);
    // The first opening saved no rows and the second dropped its only one.
    EXPECT_TRUE (rig.marker->actions.actions.isEmpty()) << "cancelled";
}

TEST (TimelineActionTool, ScreenshotsOfEveryKindsRow)
{
    kvtest::catalogueLookAndFeel();    // drawn as the application draws it
    GigRig rig;
    const std::vector<std::pair<juce::String, Values>> rows {
        { "Send MIDI Message", { { "output", "keys" }, { "isSysex", "0" }, { "short", juce::String (0x643c91) } } },
        { "Send MIDI Message", { { "output", "keys" }, { "global", "1" }, { "isSysex", "1" }, { "long", "F043 10 4CF7" } } },
        { "Send Program Change", { { "PC", "5" }, { "Channel", "2" }, { "MSB", "1" }, { "LSB", "3" }, { "SendBank", "1" },
                                   { "External", "1" }, { "Output", "keys" } } },
        { "Send OSC Message", { { "edtOSCMessage", "/lights/go 1 \"warm white\"" }, { "validAddress", "1" },
                                { "edtIPAddress", "192.168.100.200" }, { "edtPort", "54344" } } },
        { "Display Message", { { "Display", "Chorus! Everybody sing along" } } },
        { "Switch to Rackspace", { { "r", "Verse" }, { "v", "Loud" } } },
        { "Switch to Song", { { "s", "Ballad" }, { "p", "Chorus" } } },
        { "Previous or Next", { { "option", "1" } } },
        { "Set Widget Value", { { "handle", "lead" }, { "value", "75" } } },
        { "Set Widget Caption", { { "handle", "master" }, { "global", "1" }, { "caption", "Solo guitar" } } },
        { "Set Global BPM", { { "bpm", "128.5" } } },
        { "Set Global Transpose", { { "transpose", "-12" } } },
        { "Metronome On/Off", { { "metronome", "1" } } },
        { "Playhead On/Off", { { "playhead", "1" } } },
        { "Go to ChordPro Marker", { { "marker", "Chorus 1" } } },
        // Names the gig does not have (any more).
        { "Switch to Rackspace", { { "r", "Outro" }, { "v", "Default" } } },
        { "Set Widget Value", { { "handle", "gone" }, { "value", "10" } } },
        { "Send MIDI Message", { { "output", "Gone Synth" }, { "isSysex", "0" }, { "short", juce::String (0x7f07b0) } } },
    };

    for (auto& [kind, values] : rows)
        rig.marker->actions.addAction (kind, values);

    TimelineActionToolEditorComponent tool (*rig.marker, *rig.track);
    ASSERT_EQ (tool.listPanel.containers.size(), (int) rows.size());
    const int perPicture = 6;
    // Works out to a height of 136 + 6 * 120 + 8 = 864, chosen to go with the number of rows per
    // picture; a change to perPicture carries over to it.
    tool.setSize (720, 136 + perPicture * 120 + 8);

    for (int first = 0, picture = 1; first < (int) rows.size(); first += perPicture, ++picture)
    {
        // Scrolls so that the picture's first row is at the top. With 18 rows the pictures begin
        // at indexes 0, 6 and 12, and every row falls into one of them.
        tool.vpActions.setViewPosition (tool.listPanel.containers[first]->getPosition());
        // Lets the message loop run for a moment, so layout and repaints posted by the scrolling
        // are done before the picture is taken.
        kvtest::pump (50);
        const auto image = kvtest::snapshotOf (tool);
        EXPECT_TRUE (kvtest::showsDetail (image, tool.vpActions.getBounds()));
        EXPECT_TRUE (kvtest::saveScreenshot (tool, "TimelineActionToolRows" + juce::String (picture)).existsAsFile());

        // Only findings about cut-off text or contrast fail the test; other findings are passed
        // over. Failures are added without stopping, so one run reports all three pictures, with
        // rows counted from 1.
        for (auto& finding : kvtest::checkReadability (tool, "Timeline Actions Tool"))
            if (finding.fault.contains ("cut") || finding.fault.contains ("contrast"))
                ADD_FAILURE() << "rows " << first + 1 << "..: " << finding.toString();
    }

    // The empty tool shows how to begin.
    rig.marker->actions.actions.clear();
    // A new tool is needed, because the one above built its rows when it was opened and does not
    // follow the marker being cleared.
    TimelineActionToolEditorComponent empty (*rig.marker, *rig.track);
    kvtest::pump (50);
    EXPECT_TRUE (kvtest::saveScreenshot (empty, "TimelineActionToolEmpty").existsAsFile());
}
