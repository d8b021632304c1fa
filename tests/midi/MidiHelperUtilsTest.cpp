// The MIDI helper utilities: the target chooser, the event-kind chooser and the value
// fields of one message (shown per kind, filled from a message, built into one).
#include "midi/MidiHelperUtils.h"

#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "midi/MidiEventKind.h"

#include "../engine/EngineTestEnvironment.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

namespace
{
/** The box's entries as the menu lists them: "# heading" for a heading, "id:text" for an item. */
juce::StringArray entriesOf (juce::ComboBox& box)
{
    // Walks the root menu because ComboBox's own item access leaves headings out. Entries keep
    // menu order, so a comparison also checks which heading an item falls under.
    juce::StringArray entries;
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
    {
        auto& item = it.getItem();
        entries.add (item.isSectionHeader ? "# " + item.text : juce::String (item.itemID) + ":" + item.text);
    }
    return entries;
}

/** The fields of one editor row and their layout. */
struct Fields
{
    Fields()
    {
        // "Synth" is passed as the fixed target, which is why built() expects that name, and the
        // null context lets these tests run without an engine.
        MidiHelperUtils::fillCombos (targets, kinds, "Synth", nullptr);
        layout.setUpFields();
    }

    // Sets the kind silently and then makes the two layout updates itself, so the result does not
    // hang on a combo box listener. The info text is refreshed from slider1's current value.
    void choose (int kindId)
    {
        kinds.setSelectedId (kindId, juce::dontSendNotification);
        layout.updateForEventKind();
        layout.updateInfoText (slider1.getText().getIntValue());
    }

    // Returns the message as hex without spaces, or "refused", which no hex string can equal. The
    // target is checked just when a message was built.
    juce::String built()
    {
        juce::String target;
        juce::MidiMessage m;
        if (! layout.buildMessage (target, m))
            return "refused";
        EXPECT_EQ (target, "Synth");
        return juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0);
    }

    juce::StringArray visible()
    {
        juce::StringArray names;
        // The order matches the field lists in the cases below. The casts give the list one
        // element type, and isVisible() reads the component's own flag, so nothing has to be on
        // screen.
        for (juce::Component* c : { (juce::Component*) &label1, (juce::Component*) &slider1, (juce::Component*) &label2,
                                    (juce::Component*) &slider2, (juce::Component*) &label3, (juce::Component*) &slider3,
                                    (juce::Component*) &labelSysexStart, (juce::Component*) &teSysex,
                                    (juce::Component*) &labelSysexEnd })
            if (c->isVisible())
                names.add (c->getName());
        return names;
    }

    juce::Label info { "labelInfo" }, label1 { "label1" }, label2 { "label2" }, label3 { "label3" },
        labelSysexStart { "labelSysexStart" }, labelSysexEnd { "labelSysexEnd" };
    // slider3 holds the channel, counted from 1 to 16, so it starts at 1 while the two value
    // fields start at 0.
    KVTouchKeypad::IntLabelWithDialpad slider1 { "slider1", "0" }, slider2 { "slider2", "0" }, slider3 { "slider3", "1" };
    juce::TextEditor teSysex { "teSysex" };
    juce::ComboBox targets, kinds;
    // Members are built in declaration order and destroyed in reverse, so the layout must stay
    // last: it works on the fields declared above it.
    MidiHelperUtils::Layout layout { info, label1, label2, label3, slider1, slider2, slider3,
                                     labelSysexStart, labelSysexEnd, teSysex, targets, kinds };
};
} // namespace

TEST (MidiHelperUtils, TheTargetChooserListsOutputsTheLocalPortAndBlocksUnderTheirHeadings)
{
    // One box is refilled throughout, so each comparison also shows that old entries are gone and
    // ids start again at 1.
    juce::ComboBox box;

    MidiHelperUtils::Targets two;
    two.outputs = { "A", "B" };
    MidiHelperUtils::fillMidiTargetComboBox (box, {}, two);
    EXPECT_EQ (entriesOf (box), juce::StringArray ({ "# Physical MIDI Out Devices", "1:A", "2:B",
                                                     "# Virtual MIDI In Devices", "3:Local KV Port" }));
    EXPECT_EQ (box.getText(), "B") << "the second item is chosen";
    EXPECT_TRUE (box.isEnabled());

    MidiHelperUtils::fillMidiTargetComboBox (box, "MIDI Out", two);
    EXPECT_EQ (entriesOf (box), juce::StringArray ({ "1:MIDI Out" }));
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_FALSE (box.isEnabled());

    MidiHelperUtils::fillMidiTargetComboBox (box, {}, {});
    EXPECT_EQ (entriesOf (box), juce::StringArray ({ "# Virtual MIDI In Devices", "1:Local KV Port" }));
    // With a single entry there is no second item to preselect; id 0 is ComboBox's value for no
    // selection.
    EXPECT_EQ (box.getSelectedId(), 0) << "the local port alone is not chosen for the performer";
    EXPECT_TRUE (box.isEnabled()) << "a box refilled without a fixed target can be used again";

    // The loaded gig's blocks with handles, the current rackspace's first, each in the
    // order of its rackspace's handle table; a handle of blanks (as a gig file may hold)
    // names no block.
    kvtest::EngineTestEnvironment env (48000.0, 64);
    auto& gig = *env.gig;
    auto* rack = gig.getRackspace (gig.addNewRackspace ("Stage", true));
    gig.switchToRackspace (0, -1, true, nullptr);
    if (gig.getGlobalRackspace() == nullptr)
        gig.recreateGlobalRackspace (1);
    ASSERT_NE (gig.getGlobalRackspace(), nullptr);

    // A handle with text goes through setNodeHandleName. One of blanks is written straight into
    // the node's property, and an empty one leaves the block without a handle.
    auto add = [] (RackSpace& r, const char* kind, const juce::String& handle)
    {
        const auto id = (juce::uint32) r.addPlugin (kvtest::internalDescription (kind));
        if (handle.trim().isEmpty())
        {
            if (auto* node = r.getNodeForId (id); node != nullptr && handle.isNotEmpty())
                node->properties.set ("nodeHandleName", handle);
        }
        else
        {
            EXPECT_TRUE (r.blockNames().setNodeHandleName (id, handle));
        }
    };
    add (*rack, "MIDI Out", "Synth2");
    add (*rack, "MIDI In", "Keys");
    add (*rack, "MIDI Out", "");
    add (*rack, "MIDI Out", "   ");
    add (*rack, "MIDI Out", "Synth1");
    add (*gig.getGlobalRackspace(), "MIDI In", "Pedals");

    juce::HashMap<juce::String, juce::AudioProcessor*> table;
    // Five blocks were added to this rackspace, but just "Synth2", "Keys" and "Synth1" count.
    // "Pedals" is in the global rackspace and so not in this table.
    EXPECT_EQ (rack->blockNames().getBlocksByHandle (table), 3) << "the blank handle is left out";
    EXPECT_FALSE (table.contains ("   "));
    // A HashMap iterates by hash slot, not by insertion, so the expected order is read from the
    // table. The "Synth" prefix picks out the MIDI Out blocks.
    juce::StringArray tableOrder;
    for (juce::HashMap<juce::String, juce::AudioProcessor*>::Iterator i (table); i.next();)
        if (i.getKey().startsWith ("Synth"))
            tableOrder.add (i.getKey());

    auto found = MidiHelperUtils::Targets::gather (env.context());
    EXPECT_EQ (found.outBlocks, tableOrder);
    EXPECT_EQ (found.inBlocks, juce::StringArray ({ "Keys" }));
    EXPECT_TRUE (found.globalOutBlocks.isEmpty());
    EXPECT_EQ (found.globalInBlocks, juce::StringArray ({ "Pedals" }));

    // tableOrder comes from the same table as the result, so comparing the two could not reveal a
    // handle missing from both. The sorted copy pins the names down.
    auto sorted = found.outBlocks;
    sorted.sort (false);
    EXPECT_EQ (sorted, juce::StringArray ({ "Synth1", "Synth2" }));

    MidiHelperUtils::fillMidiTargetComboBox (box, {}, env.context());
    // Ids run on across the sections, and headings take none. A section without entries has no
    // heading: here the physical outputs and the global MIDI Out blocks.
    juce::StringArray expected ({ "# Virtual MIDI In Devices", "1:Local KV Port", "# MIDI Out Blocks with Handles" });
    expected.add ("2:" + tableOrder[0]);
    expected.add ("3:" + tableOrder[1]);
    expected.addArray (juce::StringArray ({ "# MIDI In Blocks with Handles", "4:Keys", "# Global MIDI In Blocks with Handles", "5:Pedals" }));
    EXPECT_EQ (entriesOf (box), expected);
    EXPECT_EQ (box.getText(), tableOrder[0]);
}

TEST (MidiHelperUtils, EachKindShowsItsFieldsAndBuildsItsBytes)
{
    juce::ComboBox kinds;
    MidiHelperUtils::fillMidiEventKindComboBox (kinds);
    // Ids are the index plus one, 1 to 16, and nothing is preselected.
    ASSERT_EQ (kinds.getNumItems(), 16);
    EXPECT_EQ (kinds.getItemText (0), "Note On");
    EXPECT_EQ (kinds.getItemId (15), 16);
    EXPECT_EQ (kinds.getSelectedId(), 0);

    // first, second and channel go into slider1, slider2 and slider3, whether or not the kind uses
    // them.
    struct Case
    {
        int kind, first, second, channel;
        const char* fields;   // what is shown
        const char* bytes;
    };
    // Unused values must not leak into the bytes: program 5 on channel 10 gives c9 05 and ignores
    // the 99. Two-part values go low byte first, so 0 and 64 for kind 6 give e0 00 40, which is 64
    // * 128 = 8192, the pitch wheel's centre.
    const Case cases[] = {
        { 4, 5, 99, 10, "label1,slider1,label3,slider3", "c905" },
        { 10, 3, 99, 10, "label1,slider1", "f303" },
        { 9, 0, 4, 7, "label1,slider1,label2,slider2", "f20004" },
        { 13, 9, 9, 9, "", "fa" },
        { 1, 60, 100, 16, "label1,slider1,label2,slider2,label3,slider3", "9f3c64" },
        { 6, 0, 64, 1, "label1,slider1,label2,slider2,label3,slider3", "e00040" },
        { 8, 0, 0, 1, "labelSysexStart,teSysex,labelSysexEnd", "f0f7" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (MidiEventKind::forId (c.kind).name);
        // Fresh fields for each case, so no visibility is carried over from the kind before. The
        // values are set before the kind is chosen, so choosing must not reset them.
        Fields f;
        f.slider1.setValue (c.first, juce::dontSendNotification);
        f.slider2.setValue (c.second, juce::dontSendNotification);
        f.slider3.setValue (c.channel, juce::dontSendNotification);
        f.choose (c.kind);
        EXPECT_EQ (f.visible().joinIntoString (","), c.fields);
        EXPECT_EQ (f.built(), c.bytes);
    }

    Fields none;
    EXPECT_EQ (none.built(), "refused") << "no kind chosen";
    // A JUCE component starts out hidden, so until a kind is chosen no value field shows.
    EXPECT_TRUE (none.visible().isEmpty());

    Fields pc;
    pc.choose (4);
    EXPECT_EQ (pc.label1.getText(), "Program #");
}

TEST (MidiHelperUtils, SysexTextIsCheckedAsItIsTypedAndMessagesFillTheFields)
{
    Fields f;
    f.choose (MidiEventKind::sysexId);
    f.teSysex.setText ("43 10 4C", juce::sendNotification);
    // The editor's change message arrives through the message loop, so the colour is read after a
    // pump.
    kvtest::pump (20);
    EXPECT_EQ (f.teSysex.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff008000));
    EXPECT_EQ (f.built(), "f043104cf7");
    // 80 exceeds the 7-bit limit for SysEx data: the field turns red and building is refused until
    // the text is valid again.
    f.teSysex.setText ("80", juce::sendNotification);
    kvtest::pump (20);
    EXPECT_EQ (f.teSysex.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xffff0000));
    EXPECT_EQ (f.built(), "refused");

    const juce::uint8 identity[] { 0xf0, 0x7e, 0x7f, 0x09, 0x01, 0xf7 };
    // The six bytes include the F0 and F7 frame, so the text shows the four between them. Building
    // works again, so the earlier refusal does not stick.
    f.layout.setMessage ("Synth", juce::MidiMessage (identity, 6));
    EXPECT_EQ (f.kinds.getText(), "Sysex");
    EXPECT_EQ (f.teSysex.getText(), "7E 7F 09 01");
    EXPECT_EQ (f.built(), "f07e7f0901f7");

    // A note-off read back keeps its release; a new note typed resets it.
    Fields off;
    off.layout.setMessage ("Elsewhere", juce::MidiMessage::noteOff (3, 60, (juce::uint8) 64));
    EXPECT_EQ (off.targets.getText(), "Elsewhere") << "a target not listed still shows";
    EXPECT_EQ (off.kinds.getSelectedId(), 2);
    EXPECT_EQ (off.visible().joinIntoString (","), "label1,slider1,label2,slider2,label3,slider3");
    EXPECT_EQ (off.info.getText(), "C3");
    // Loading sets the note as well, so the reset checked below must not happen while a message is
    // being filled in.
    EXPECT_EQ (off.slider2.getText(), "64");
    EXPECT_EQ (off.slider3.getText(), "3");
    // The checks follow without a pump, so the info text and the release must be updated within
    // this call. Note 62 is two semitones above C3, hence D3.
    off.slider1.setValue (62, juce::sendNotification);
    EXPECT_EQ (off.info.getText(), "D3");
    EXPECT_EQ (off.slider2.getText(), "0") << "changing the note of a Note Off resets its release";

    Fields cc;
    cc.layout.setMessage ("Synth", juce::MidiMessage::controllerEvent (1, 7, 100));
    EXPECT_EQ (cc.info.getText(), juce::String (juce::MidiMessage::getControllerName (7)));
    // Channel 1 gives b0, then controller 7 and value 100 (0x64).
    EXPECT_EQ (cc.built(), "b00764");

    // A status of no kind leaves the kind and the values as they were.
    const juce::uint8 quarterFrame[] { 0xf1, 0x10 };
    cc.layout.setMessage ("Synth", juce::MidiMessage (quarterFrame, 2));
    EXPECT_EQ (cc.kinds.getSelectedId(), 3);
    EXPECT_EQ (cc.built(), "b00764");

    // Octaves are numbered from -2, so 60 is C3 and 127 = 10 * 12 + 7 is G in octave 10 - 2 = 8.
    // 128 is past the last MIDI note and gives an empty name.
    EXPECT_EQ (MidiHelperUtils::noteNameForValue (0), "C-2");
    EXPECT_EQ (MidiHelperUtils::noteNameForValue (127), "G8");
    EXPECT_EQ (MidiHelperUtils::noteNameForValue (128), "");
}
