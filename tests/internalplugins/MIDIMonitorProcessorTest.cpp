// The MIDI monitor block: everything passes unchanged, the open editor lists what
// passes in order, the "SysEx indices" setting lives in the block's state, and the
// editor (with a screenshot).
#include "internalplugins/MIDIMonitorProcessor.h"
#include "internalplugins/MIDIMonitorProcessorEditor.h"
#include "ui/MIDIMonitorPanel.h"
#include "MessagePump.h"
#include "ReadabilityCheck.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

using namespace kvtest;

namespace
{
    // A whole message, from the 0xf0 that starts it to the 0xf7 that ends it, so its size (9) can
    // be compared directly with the raw size of a listed item.
    const juce::uint8 sysexBytes[] = { 0xf0, 0x43, 0x10, 0x4c, 0x00, 0x00, 0x7e, 0x00, 0xf7 };

    // The sample positions 0, 5 and 9 differ and rise, so the order in the buffer is fixed and all
    // three lie inside the 64-sample blocks used below.
    juce::MidiBuffer threeMessages()
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 90), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (2, 7, 100), 5);
        // createSysExMessage adds 0xf0 and 0xf7 itself, so only the 7 bytes between them are
        // handed over; passing all 9 would double the frame.
        midi.addEvent (juce::MidiMessage::createSysExMessage (sysexBytes + 1, (int) sizeof (sysexBytes) - 2), 9);
        return midi;
    }

    // Turns a buffer into vectors that EXPECT_EQ can compare and print. The sample position goes
    // last in each entry, so an event that keeps its bytes but moves in time also fails: the
    // note-on becomes { 0x91, 64, 90, 0 }.
    std::vector<std::vector<int>> bytesOf (const juce::MidiBuffer& midi)
    {
        std::vector<std::vector<int>> out;
        for (const auto metadata : midi)
        {
            std::vector<int> e (metadata.data, metadata.data + metadata.numBytes);
            e.push_back (metadata.samplePosition);
            out.push_back (e);
        }
        return out;
    }

    // Wraps the text in the binary form that setStateInformation receives from a host. The text
    // must be well-formed XML, because the parse result is dereferenced at once.
    juce::MemoryBlock stateOf (const juce::String& xmlText)
    {
        juce::MemoryBlock data;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), data);
        return data;
    }
}

TEST (MIDIMonitorBlock, PassesEverythingAndListsItInOrderOnlyWhileItsEditorIsOpen)
{
    MIDIMonitorProcessor block;
    block.prepareToPlay (48000.0, 64);
    EXPECT_EQ (block.getName(), "MIDI Monitor");
    EXPECT_EQ (block.getNumParameters(), 0);
    EXPECT_EQ (block.getTotalNumOutputChannels(), 0);

    // No channels but 64 samples: the block has no audio outputs, yet the buffer still gives the
    // length of the block.
    juce::AudioBuffer<float> audio (0, 64);
    const auto expected = bytesOf (threeMessages());

    // Closed: passes, lists nothing.
    auto midi = threeMessages();
    block.processBlock (audio, midi);
    EXPECT_EQ (bytesOf (midi), expected);

    // The caller owns the editor that createEditorIfNeeded returns. Declared after the block, it
    // is also destroyed before the block if an assertion leaves the test early.
    std::unique_ptr<juce::AudioProcessorEditor> editor (block.createEditorIfNeeded());
    auto* e = dynamic_cast<MIDIMonitorProcessorEditor*> (editor.get());
    ASSERT_NE (e, nullptr);
    // Still empty although a block went through before: messages processed while closed are not
    // saved up for the next editor.
    EXPECT_EQ (e->getPanel().getNumItems(), 0);
    EXPECT_FALSE (e->getPanel().getIncludeMidiOutToggle().isVisible());
    EXPECT_EQ (e->getWidth(), 600);
    EXPECT_EQ (e->getHeight(), 400);

    midi = threeMessages();
    block.processBlock (audio, midi);
    EXPECT_EQ (bytesOf (midi), expected) << "the buffer is left as it was";

    // The items reach the panel while the message loop runs, not inside processBlock, so the test
    // pumps until all three are there or 2000 ms have passed. The size assertion then guards the
    // indexing.
    pumpUntil ([&] { return e->getPanel().getNumItems() == 3; }, 2000);
    const auto items = e->getPanel().getItems();
    ASSERT_EQ (items.size(), 3);
    EXPECT_TRUE (items[0].message.isNoteOn());
    EXPECT_TRUE (items[1].message.isController());
    EXPECT_TRUE (items[2].message.isSysEx());
    EXPECT_EQ (items[2].message.getRawDataSize(), (int) sizeof (sysexBytes));
    EXPECT_EQ (items[0].source, "MIDI Monitor");
    pump (200);   // the list shows its new rows on its timer
    saveScreenshot (*e, "midi-monitor-block-editor");

    // With the panel gone, the next block must pass its MIDI without reaching for it.
    editor.reset();
    midi = threeMessages();
    block.processBlock (audio, midi);
    EXPECT_EQ (bytesOf (midi), expected);
}

// A performer reads the editor's columns by their headings: "Time" over the times,
// "Message" over the messages (the block has one source, so no "Source"), whole and
// readable, each over the texts of its column.
TEST (MIDIMonitorBlock, TheEditorsColumnsHaveHeadingsOverWhatTheRowsShow)
{
    MIDIMonitorProcessor block;
    block.prepareToPlay (48000.0, 64);
    std::unique_ptr<juce::AudioProcessorEditor> editor (block.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setSize (720, 400);
    editor->setVisible (true);   // (read as it shows in its window)

    juce::AudioBuffer<float> audio (0, 64);
    for (int i = 0; i < 3; ++i)
    {
        // A fresh buffer each round; three rounds of three messages give the 9 items waited for
        // below.
        auto midi = threeMessages();
        block.processBlock (audio, midi);
        pump (40);   // (later buffers, later times)
    }
    auto& panel = dynamic_cast<MIDIMonitorProcessorEditor&> (*editor).getPanel();
    pumpUntil ([&] { return panel.getNumItems() == 9; }, 2000);
    pump (200);   // the list shows its new rows on its timer
    saveScreenshot (*editor, "midi-monitor-block-editor-with-headings");

    // The headings, found as a performer's eye finds them: above the list's rows.
    juce::TableHeaderComponent* headings = nullptr;
    juce::ListBox* list = nullptr;
    // A std::function rather than a plain lambda, because the search calls itself for each child.
    // It walks the whole tree, so the last match of each kind is the one kept.
    std::function<void (juce::Component&)> find = [&] (juce::Component& c)
    {
        if (auto* h = dynamic_cast<juce::TableHeaderComponent*> (&c); h != nullptr && h->isVisible())
            headings = h;
        if (auto* l = dynamic_cast<juce::ListBox*> (&c))
            list = l;
        for (auto* child : c.getChildren())
            find (*child);
    };
    find (*editor);
    ASSERT_NE (list, nullptr);
    ASSERT_NE (headings, nullptr) << "no headings over the list's columns";

    juce::StringArray shown;
    // Both calls pass true and so count visible columns only; mixing the two numberings would read
    // the wrong heading once a column is hidden.
    for (int i = 0; i < headings->getNumColumns (true); ++i)
        shown.add (headings->getColumnName (headings->getColumnIdOfIndex (i, true)));
    EXPECT_EQ (shown.joinIntoString (", "), "Time, Message");

    // Each heading stands over its column: the time at 2 (70 wide), the message from 74
    // (the source column has no width here), in the list's coordinates.
    const auto headingsInList = list->getLocalArea (headings, headings->getLocalBounds());
    EXPECT_LE (headingsInList.getBottom(), list->getRowPosition (0, true).getY()) << "the headings cover the first row";
    const auto column = [&] (int index)
    {
        // The header gives column positions in its own coordinates, so they are converted before
        // being compared with the list's.
        return list->getLocalArea (headings, headings->getColumnPosition (index).withHeight (headings->getHeight()));
    };
    EXPECT_EQ (column (0).getX(), 1);
    EXPECT_EQ (column (0).getRight(), 75);
    EXPECT_EQ (column (1).getX(), 75);
    EXPECT_GE (column (1).getRight(), list->getWidth() - 2);

    // Whole and readable in the look's colours.
    juce::String findings;
    for (auto& f : kvtest::checkReadability (*editor, "MIDI Monitor", true))
        findings << f.toString() << "\n";
    EXPECT_TRUE (findings.isEmpty()) << findings;
}

TEST (MIDIMonitorBlock, TheSysExSettingIsKeptWhenTheEditorClosesAndInTheState)
{
    MIDIMonitorProcessor block;

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (block.createEditorIfNeeded());
        auto* e = dynamic_cast<MIDIMonitorProcessorEditor*> (editor.get());
        ASSERT_NE (e, nullptr);
        EXPECT_FALSE (e->getPanel().getSysexIndicesToggle().getToggleState());
        // The synchronous notification runs the toggle's listeners before the call returns, so the
        // next check sees their full effect.
        e->getPanel().getSysexIndicesToggle().setToggleState (true, juce::sendNotificationSync);
        EXPECT_FALSE (block.isShowingSysexIndices()) << "reaches the block when the editor closes";
    }

    EXPECT_TRUE (block.isShowingSysexIndices());

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (block.createEditorIfNeeded());
        auto* e = dynamic_cast<MIDIMonitorProcessorEditor*> (editor.get());
        EXPECT_TRUE (e->getPanel().getSysexIndicesToggle().getToggleState());
        EXPECT_TRUE (e->getPanel().isShowingSysexIndices());
    }

    juce::MemoryBlock state;
    block.getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PLUGINSTATE");
    EXPECT_EQ (xml->getStringAttribute ("SHOWSYSEXINDICES"), "1");

    MIDIMonitorProcessor other;
    // The tag in lower case and "true" instead of "1" must be accepted as well.
    auto lower = stateOf ("<pluginstate SHOWSYSEXINDICES=\"true\"/>");
    other.setStateInformation (lower.getData(), (int) lower.getSize());
    EXPECT_TRUE (other.isShowingSysexIndices());

    // The setting is on at this point and this state says off, so staying on proves that a foreign
    // tag is refused.
    auto foreign = stateOf ("<OTHER SHOWSYSEXINDICES=\"0\"/>");
    other.setStateInformation (foreign.getData(), (int) foreign.getSize());
    // Starts with the marker of JUCE's binary XML, so it is the content after the marker that has
    // to be rejected.
    const char junk[] = "VC2!junk";
    other.setStateInformation (junk, (int) sizeof (junk));
    EXPECT_TRUE (other.isShowingSysexIndices());

    // A valid state without the attribute means off; it does not leave the previous setting in
    // place.
    auto off = stateOf ("<PLUGINSTATE/>");
    other.setStateInformation (off.getData(), (int) off.getSize());
    EXPECT_FALSE (other.isShowingSysexIndices());
}
