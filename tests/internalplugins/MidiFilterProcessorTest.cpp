// The MIDI filter block: its rows and their names, the value each choice reads as and
// the choice a value stands for (kept exact through a read and a write back), every row
// kind against the messages it matches, its state, and its editor (with screenshots).
#include "internalplugins/MidiFilterEditor.h"
#include "internalplugins/MidiFilterProcessor.h"
#include "MessagePump.h"
#include "Screenshot.h"
#include "../ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace kvtest;

namespace
{
    using F = MidiFilterProcessor;

    /** The bytes of each event after one block through the filter. */
    std::vector<std::vector<int>> run (F& filter, std::initializer_list<juce::MidiMessage> messages)
    {
        juce::AudioBuffer<float> audio (0, 64);
        juce::MidiBuffer midi;
        int position = 0;

        // Positions rise from 0 in list order, so a list must stay within the 64 samples of the
        // block.
        for (auto& m : messages)
            midi.addEvent (m, position++);

        filter.processBlock (audio, midi);
        std::vector<std::vector<int>> out;

        // The metadata points into the local MIDI buffer, so the bytes are copied out. A blocked
        // event leaves no entry here.
        for (const auto metadata : midi)
            out.emplace_back (metadata.data, metadata.data + metadata.numBytes);

        return out;
    }

    std::vector<int> bytes (const juce::MidiMessage& m)
    {
        return std::vector<int> (m.getRawData(), m.getRawData() + m.getRawDataSize());
    }

    // The 128 controllers take rows 5 to 132 in order, so controller 64 is row 69.
    int ccRow (int controller)   { return F::firstControllerRow + controller; }
    // Choice 0 means pass, so target rows are shifted up by one: mapping to row 0 is choice 1 and
    // to row 135 choice 136. Blocking is 256, outside that range.
    int mapTo (int row)          { return row + 1; }

    // Keeps the index and value of each report in order of arrival. The processor holds a plain
    // pointer to it, so remove it before it goes out of scope.
    struct ReportedChanges : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override   { changes.push_back ({ index, value }); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::vector<std::pair<int, float>> changes;
    };
}

TEST (MidiFilter, HasItsRowsNamesDescriptionAndNoAudio)
{
    F filter;
    filter.prepareToPlay (48000.0, 256);
    EXPECT_EQ (filter.getName(), "MIDI Filter");
    EXPECT_EQ (filter.getParameters().size(), 136);
    EXPECT_EQ (filter.getTotalNumInputChannels(), 0);
    EXPECT_EQ (filter.getTotalNumOutputChannels(), 0);
    EXPECT_TRUE (filter.acceptsMidi());
    EXPECT_TRUE (filter.producesMidi());

    // A controller's number is its row less 5, so row 38 is CC# 33. A controller without a known
    // name shows its number alone, as row 8 does, and 136, one past the last row, gets a fallback
    // name.
    const std::pair<int, const char*> names[] = {
        { 0, "Pitchbend" }, { 1, "Aftertouch" }, { 2, "Polyphonic Key Aftertouch" }, { 3, "Program Change" }, { 4, "Notes" },
        { 5, "CC# 0 Bank Select" }, { 6, "CC# 1 Modulation Wheel" }, { 8, "CC# 3" }, { 38, "CC# 33 Modulation Wheel (fine)" },
        { 133, "Note On" }, { 134, "Note Off" }, { 135, "Active Sense" }, { 136, "Param 136" },
    };

    for (auto& [row, name] : names)
        EXPECT_EQ (F::getRowName (row), name) << row;

    EXPECT_EQ (filter.getParameters()[69]->getName (100), "CC# 64 " + juce::String (juce::MidiMessage::getControllerName (64)));

    juce::PluginDescription d;
    filter.fillInPluginDescription (d);
    EXPECT_EQ (d.name, "MIDI Filter");
    EXPECT_EQ (d.category, "MIDI Utility");
    EXPECT_EQ (d.fileOrIdentifier, "424261");
    EXPECT_EQ (d.uniqueId, 424251);
    EXPECT_EQ (d.numOutputChannels, 1);
}

TEST (MidiFilter, ValuesAndChoicesConvertBothWaysWithoutDrift)
{
    // What a choice reads as.
    EXPECT_NEAR (F::choiceToValue (0), 0.0941176f, 1e-6f);
    // Mappings fit 0.1 + (choice - 1) / 170, so choice 136 reads as 0.1 + 135 / 170 = 0.894. Pass
    // lies one step lower at 0.094, just under the mappings. Blocked, 256, stands outside this sum
    // and reads as 1.
    EXPECT_FLOAT_EQ (F::choiceToValue (1), 0.1f);
    EXPECT_NEAR (F::choiceToValue (136), 0.8941177f, 1e-6f);
    EXPECT_FLOAT_EQ (F::choiceToValue (256), 1.0f);

    // What a value stands for.
    struct Case { int row; float value; int choice; };
    // On row 10, 0.5 gives (0.5 - 0.1) * 170 + 1 = 69. The same sum gives 137 at 0.9, which is
    // held at the last mapping, 136, while 0.95 already blocks. Values outside 0 ... 1 act like
    // the nearest end. Row 133 has two states and switches at exactly 0.5.
    const Case cases[] = {
        { 10, 0.05f, 0 }, { 10, 0.0f, 0 }, { 10, 0.1f, 1 }, { 10, 0.5f, 69 }, { 10, 0.9f, 136 }, { 10, 0.95f, 256 },
        { 10, 1.0f, 256 }, { 10, -3.0f, 0 }, { 10, 7.0f, 256 },
        { 133, 0.49f, 0 }, { 133, 0.5f, 256 }, { 135, 0.2f, 0 }, { 135, 1.0f, 256 },
    };

    for (auto& c : cases)
        EXPECT_EQ (F::valueToChoice (c.row, c.value), c.choice) << c.row << " " << c.value;

    // Every choice read and written back is the same choice: a variation captured and
    // applied, or a widget echoing the value, keeps every mapping.
    F filter;
    // A two-state row such as 133 turns a value into pass or blocked, so just these two choices
    // are tried on each row. Mappings follow on row 10.
    for (int choice : { 0, 256 })
        for (int row = 0; row < F::numRows; ++row)
        {
            filter.setRowChoice (row, choice);
            filter.setParameterValue (row, filter.getParameterValue (row));
            ASSERT_EQ (filter.getRowChoice (row), choice) << row;
        }

    for (int choice = 1; choice <= 136; ++choice)
    {
        filter.setRowChoice (10, choice);
        // Neighbouring mappings lie only about 0.0059 apart, so a float that falls slightly below
        // its step must still come back as the same choice and not as the one before it.
        const float read = filter.getParameters()[10]->getValue();
        filter.getParameters()[10]->setValueNotifyingHost (read);
        ASSERT_EQ (filter.getRowChoice (10), choice);
    }

    // The text of each kind of choice.
    filter.setParameterValue (10, 0.5f);
    // 0.5 is choice 69, which maps to row 68, and that is controller 63. The text names the
    // target, not the row itself.
    EXPECT_EQ (filter.getParameters()[10]->getCurrentValueAsText(), "Mapped to " + F::getRowName (68));
    EXPECT_TRUE (F::getRowName (68).startsWith ("CC# 63"));
    filter.setRowChoice (10, mapTo (0));
    EXPECT_EQ (filter.getParameters()[10]->getCurrentValueAsText(), "Mapped to Pitchbend");
    filter.setParameterValue (10, 1.0f);
    EXPECT_EQ (filter.getParameters()[10]->getCurrentValueAsText(), "Blocked");
    filter.setParameterValue (10, 0.0f);
    EXPECT_EQ (filter.getParameters()[10]->getCurrentValueAsText(), "Passthru");

    // A value that is not a number changes nothing.
    filter.setRowChoice (12, 40);
    // NaN fails each ordered comparison, so range limits need not catch it. The 40 is neither pass
    // nor blocked, so falling back to either would show.
    filter.setParameterValue (12, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (filter.getRowChoice (12), 40);
}

TEST (MidiFilter, WithEveryRowPassingEveryMessageLeavesUnchangedAndInOrder)
{
    F filter;
    const juce::MidiMessage in[] = {
        juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), juce::MidiMessage::controllerEvent (2, 7, 90),
        juce::MidiMessage::pitchWheel (3, 1234), juce::MidiMessage::channelPressureChange (4, 33),
        juce::MidiMessage::aftertouchChange (5, 61, 44), juce::MidiMessage::programChange (6, 12),
        juce::MidiMessage::noteOff (1, 60), juce::MidiMessage (0xfe), juce::MidiMessage (0xf8),
    };

    const auto out = run (filter, { in[0], in[1], in[2], in[3], in[4], in[5], in[6], in[7], in[8] });
    ASSERT_EQ (out.size(), 9u);

    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ (out[i], bytes (in[i])) << i;
}

TEST (MidiFilter, EachRowKindConvertsBlocksOrPassesAsItsChoiceSays)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, int>> rows;   // row, choice
        juce::MidiMessage in;
        std::vector<std::vector<int>> out;
    };

    const auto cc = [] (int ch, int n, int v) { return bytes (juce::MidiMessage::controllerEvent (ch, n, v)); };
    // A 7-bit value fills both halves of a bend, so 127 reaches the top, 16383. The other way the
    // centre 8192 gives 63, in keeping with 8192 * 127 / 16383 = 63.5 cut to a whole number. A
    // bend mapped to itself must keep all 14 bits of 12345. A note hands on its number, not its
    // velocity, and poly pressure its pressure. A controller has no note to give, so its poly
    // pressure target comes out as channel pressure, 0xd0.
    const Case cases[] = {
        { "CC64 to pitch bend", { { ccRow (64), mapTo (0) } }, juce::MidiMessage::controllerEvent (3, 64, 64), { { 0xe2, 0x40, 0x40 } } },
        { "CC64 127 to pitch bend top", { { ccRow (64), mapTo (0) } }, juce::MidiMessage::controllerEvent (3, 64, 127), { { 0xe2, 0x7f, 0x7f } } },
        { "centred bend to CC1", { { 0, mapTo (ccRow (1)) } }, juce::MidiMessage::pitchWheel (1, 8192), { cc (1, 1, 63) } },
        { "bend to itself", { { 0, mapTo (0) } }, juce::MidiMessage::pitchWheel (5, 12345), { bytes (juce::MidiMessage::pitchWheel (5, 12345)) } },
        { "CC7 to itself", { { ccRow (7), mapTo (ccRow (7)) } }, juce::MidiMessage::controllerEvent (2, 7, 77), { cc (2, 7, 77) } },
        { "note-on to CC7", { { 4, mapTo (ccRow (7)) } }, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), { cc (1, 7, 60) } },
        { "note-off to CC7", { { 4, mapTo (ccRow (7)) } }, juce::MidiMessage::noteOff (1, 60), { cc (1, 7, 60) } },
        { "aftertouch to program", { { 1, mapTo (3) } }, juce::MidiMessage::channelPressureChange (9, 20), { { 0xc8, 20 } } },
        { "poly pressure to aftertouch", { { 2, mapTo (1) } }, juce::MidiMessage::aftertouchChange (2, 61, 44), { { 0xd1, 44 } } },
        { "program to CC10", { { 3, mapTo (ccRow (10)) } }, juce::MidiMessage::programChange (4, 5), { cc (4, 10, 5) } },
        { "CC to poly pressure gives pressure", { { ccRow (11), mapTo (2) } }, juce::MidiMessage::controllerEvent (1, 11, 50), { { 0xd0, 50 } } },
        { "CC mapped to notes is dropped", { { ccRow (2), mapTo (4) } }, juce::MidiMessage::controllerEvent (1, 2, 50), {} },
        { "CC mapped to note-on is dropped", { { ccRow (2), mapTo (133) } }, juce::MidiMessage::controllerEvent (1, 2, 50), {} },
        { "CC mapped to active sense passes", { { ccRow (2), mapTo (135) } }, juce::MidiMessage::controllerEvent (1, 2, 50), { cc (1, 2, 50) } },
        { "blocked CC", { { ccRow (64), 256 } }, juce::MidiMessage::controllerEvent (1, 64, 127), {} },
        { "passing CC beside blocked bend and notes", { { 0, 256 }, { 4, 256 } }, juce::MidiMessage::controllerEvent (1, 64, 127), { cc (1, 64, 127) } },
        { "blocked bend", { { 0, 256 } }, juce::MidiMessage::pitchWheel (1, 100), {} },
        { "Note Off blocks velocity-0 note-on", { { 134, 256 } }, juce::MidiMessage (0x90, 60, 0), {} },
        { "Note Off lets velocity-1 through", { { 134, 256 } }, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1), { bytes (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1)) } },
        { "Note On beats Notes", { { 133, 256 }, { 4, mapTo (ccRow (7)) } }, juce::MidiMessage::noteOn (1, 61, (juce::uint8) 90), {} },
        { "note-off follows Notes", { { 133, 256 }, { 4, mapTo (ccRow (7)) } }, juce::MidiMessage::noteOff (1, 61), { cc (1, 7, 61) } },
        { "note-off follows Note Off before Notes", { { 134, 256 }, { 4, mapTo (ccRow (7)) } }, juce::MidiMessage::noteOff (1, 61), {} },
        { "active sense blocked", { { 135, 256 } }, juce::MidiMessage (0xfe), {} },
        { "active sense passes otherwise", { { 135, 0 } }, juce::MidiMessage (0xfe), { { 0xfe } } },
        { "clock always passes", { { 135, 256 } }, juce::MidiMessage (0xf8), { { 0xf8 } } },
    };

    // In these cases the Note On and Note Off rows come before Notes: with row 133 blocked a
    // note-on is dropped although row 4 maps it, while a note-off still follows row 4 until row
    // 134 blocks it. A note-on of velocity 0 counts as a note-off. Clock has no row, so blocking
    // row 135 leaves it alone.
    for (auto& c : cases)
    {
        F filter;
        for (auto& [row, choice] : c.rows)
            filter.setRowChoice (row, choice);

        EXPECT_EQ (run (filter, { c.in }), c.out) << c.what;
    }

    // The sample position of a converted message is kept.
    F filter;
    // run() returns no positions, so this part drives the block by hand. The event sits at 37
    // because a lost position could also read as 0.
    filter.setRowChoice (ccRow (64), mapTo (0));
    juce::AudioBuffer<float> audio (0, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 37);
    filter.processBlock (audio, midi);
    ASSERT_EQ (midi.getNumEvents(), 1);
    EXPECT_EQ ((*midi.begin()).samplePosition, 37);
}

TEST (MidiFilter, StateKeepsEveryChoiceAndAMissingOrBrokenRowPasses)
{
    F filter;
    // Controller 1 is row 6, so this choice is 7, the text expected in param_0 below.
    filter.setRowChoice (0, mapTo (ccRow (1)));
    filter.setRowChoice (ccRow (64), mapTo (0));
    filter.setRowChoice (135, 256);

    juce::MemoryBlock state;
    filter.getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PLUGINSTATE");
    EXPECT_EQ (xml->getNumAttributes(), 136);
    EXPECT_EQ (xml->getStringAttribute ("param_0"), "7");
    EXPECT_EQ (xml->getStringAttribute ("param_69"), "1");
    EXPECT_EQ (xml->getStringAttribute ("param_135"), "256");

    F copy;
    ReportedChanges reported;
    copy.addListener (&reported);
    copy.setStateInformation (state.getData(), (int) state.getSize());
    for (int row = 0; row < F::numRows; ++row)
        EXPECT_EQ (copy.getRowChoice (row), filter.getRowChoice (row)) << row;
    // Three rows differ from those of a fresh filter, yet the load reports all 136.
    EXPECT_EQ (reported.changes.size(), 136u) << "widgets bound to the rows hear the loaded choices";
    copy.removeListener (&reported);

    // Only row 7 given (lower-case root): every other row passes; foreign text passes.
    auto only = juce::parseXML ("<pluginstate param_7=\"256\" param_9=\"oops\" param_10=\"300\" param_11=\"-4\"/>");
    juce::MemoryBlock data;
    juce::AudioProcessor::copyXmlToBinary (*only, data);
    // The filter still holds the first state, so rows without an attribute must be reset: row 0
    // goes from 7 to 0 and row 135 from 256 to 0. Numbers out of range end at the nearest limit,
    // 300 at 256 and -4 at 0.
    copy.setStateInformation (data.getData(), (int) data.getSize());
    EXPECT_EQ (copy.getRowChoice (7), 256);
    EXPECT_EQ (copy.getRowChoice (0), 0);
    EXPECT_EQ (copy.getRowChoice (9), 0);
    EXPECT_EQ (copy.getRowChoice (10), 256);
    EXPECT_EQ (copy.getRowChoice (11), 0);
    EXPECT_EQ (copy.getRowChoice (135), 0);

    // Another root, or bytes that are no state, change nothing.
    auto other = juce::parseXML ("<OTHER param_7=\"0\"/>");
    juce::AudioProcessor::copyXmlToBinary (*other, data);
    // Row 7 is blocked by now, so taking param_7 from this root would turn it to 0.
    copy.setStateInformation (data.getData(), (int) data.getSize());
    // The bytes start with the mark of JUCE's binary XML, so they get past that check and fail
    // later. The letter after \x7f must not be a hex digit, or it would join the escape.
    const char junk[] = "VC2!\xff\xff\xff\x7fgarbage";
    copy.setStateInformation (junk, (int) sizeof (junk));
    copy.setStateInformation (nullptr, 0);
    EXPECT_EQ (copy.getRowChoice (7), 256);
}

TEST (MidiFilterEditor, ShowsEveryRowAndTheButtonsAndTheMenuSetRows)
{
    F filter;
    std::unique_ptr<juce::AudioProcessorEditor> editor (filter.createEditorIfNeeded());
    auto* e = dynamic_cast<MidiFilterEditor*> (editor.get());
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getWidth(), 450);
    EXPECT_EQ (e->getHeight(), 450);
    EXPECT_EQ (e->getList().getModel()->getNumRows(), 136);
    EXPECT_EQ (e->getList().getBounds(), juce::Rectangle<int> (8, 56, 432, 352));
    EXPECT_EQ (e->getAllowAllButton().getBounds(), juce::Rectangle<int> (360, 416, 80, 24));
    EXPECT_EQ (e->getBlockAllButton().getBounds(), juce::Rectangle<int> (272, 416, 80, 24));
    // The list has its own labels for these two rows, where getRowName gives "Note On" and "Note
    // Off".
    EXPECT_EQ (MidiFilterEditor::getRowLabel (133), "NoteOn");
    EXPECT_EQ (MidiFilterEditor::getRowLabel (134), "NoteOff");

    for (int row = 0; row < F::numRows; ++row)
    {
        ASSERT_TRUE (e->getRowText (row).endsWith (" - Passthru")) << row;
        ASSERT_EQ (e->getRowColour (row), juce::Colour (0xff006400));
    }

    saveScreenshot (*e, "midi-filter-editor-passing");

    // triggerClick posts the click instead of running it, so the rows change once pump lets the
    // message loop run.
    e->getBlockAllButton().triggerClick();
    pump (50);
    for (int row = 0; row < F::numRows; ++row)
    {
        ASSERT_EQ (filter.getRowChoice (row), 256) << row;
        ASSERT_TRUE (e->getRowText (row).endsWith (" - Blocked"));
        ASSERT_EQ (e->getRowColour (row), juce::Colour (0xff8b0000));
    }

    e->getAllowAllButton().triggerClick();
    pump (50);
    for (int row = 0; row < F::numRows; ++row)
        ASSERT_EQ (filter.getRowChoice (row), 0) << row;

    // The menu: the note and active sensing rows offer only pass, block and cancel.
    auto countItems = [] (const juce::PopupMenu& menu)
    {
        // By default the iterator stays on the top level, so a submenu counts once and its
        // contents are left out.
        int items = 0, subMenus = 0;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            if (it.getItem().subMenu != nullptr) ++subMenus;
            else if (! it.getItem().isSeparator && ! it.getItem().isSectionHeader) ++items;
        }
        return std::make_pair (items, subMenus);
    };

    for (int row : { 4, 133, 134, 135 })
        EXPECT_EQ (countItems (e->createRowMenu (row)), std::make_pair (3, 0)) << row;

    EXPECT_EQ (countItems (e->createRowMenu (6)), std::make_pair (3, 1));

    int enabled = 0, disabled = 0;
    // The iterator refers to the menu throughout the loop, so the menu needs a variable; a
    // temporary would be gone too early.
    const auto rowMenu = e->createRowMenu (6);
    for (juce::PopupMenu::MenuItemIterator it (rowMenu); it.next();)
        if (auto* sub = it.getItem().subMenu.get())
            for (juce::PopupMenu::MenuItemIterator t (*sub); t.next();)
                (t.getItem().isEnabled ? enabled : disabled)++;
    EXPECT_EQ (enabled, 132);
    EXPECT_EQ (disabled, 4);

    // Mapping CC# 1 to pitch bend from the menu; listeners hear what the row now reads.
    ReportedChanges reported;
    filter.addListener (&reported);
    // Result 1 is the mapping choice for row 0, so the listener hears 0.1. Further down, 1001
    // blocks a row and -1 is cancel.
    e->applyMenuResult (6, 1);
    EXPECT_EQ (e->getRowText (6), "CC# 1 Modulation Wheel -> Pitchbend");
    EXPECT_EQ (e->getRowColour (6), juce::Colour (0xff7bb621));
    EXPECT_EQ (filter.getParameters()[6]->getCurrentValueAsText(), "Mapped to Pitchbend");
    ASSERT_EQ (reported.changes.size(), 1u);
    EXPECT_EQ (reported.changes[0].first, 6);
    EXPECT_FLOAT_EQ (reported.changes[0].second, 0.1f);

    e->applyMenuResult (ccRow (64), 1001);
    e->applyMenuResult (ccRow (65), 1001);
    e->applyMenuResult (ccRow (65), -1);
    EXPECT_EQ (filter.getRowChoice (ccRow (65)), 256) << "Cancel changes nothing";
    filter.removeListener (&reported);
    e->getList().selectRow (6);
    saveScreenshot (*e, "midi-filter-editor-mapped-and-blocked");

    // A widget moving a row, and a state load, repaint the open editor.
    filter.getParameters()[7]->setValueNotifyingHost (1.0f);
    pump (50);
    EXPECT_TRUE (e->getRowText (7).endsWith (" - Blocked"));

    // From here on e points to a deleted editor, so only the filter may be asked. The pump would
    // bring out an update still aimed at the editor.
    editor.reset();
    filter.getParameters()[8]->setValueNotifyingHost (1.0f);
    pump (20);
    EXPECT_EQ (filter.getRowChoice (8), 256) << "with the editor closed a write posts nothing";
}
