// The MIDI monitor list: producers on other threads, its capacity, its time origin,
// the row texts, copying rows and the two switches.

#include "inspectors/MIDIMonitorPanel.h"

#include "base/AppProperties.h"
#include "base/OptionKeys.h"
#include "base/RuntimeFlags.h"

#include "MessagePump.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
// The remainder keeps any running count a valid note number: 1000 becomes 104.
juce::MidiMessage note (int n)   { return juce::MidiMessage::noteOn (1, n % 128, (juce::uint8) 100); }
} // namespace

TEST (MIDIMonitorPanel, ProducersOnSeveralThreadsAndTheCapacity)
{
    MIDIMonitorPanel panel;
    EXPECT_EQ (panel.getNumItems(), 0);

    std::vector<std::thread> producers;
    // Each thread gets its own copy of t, since the loop goes on changing it while the threads
    // run. The panel is shared by reference and outlives them because they are joined below.
    for (int t = 0; t < 4; ++t)
        producers.emplace_back ([&panel, t] { for (int i = 0; i < 100; ++i) panel.addMidiMessage ("In " + juce::String (t), note (i)); });
    for (auto& p : producers)
        p.join();

    // 4 * 100 messages are counted before the message loop has run, so adding must store them on
    // the producer's own thread.
    EXPECT_EQ (panel.getNumItems(), 400);
    kvtest::pump (50);

    // The 1001st message drops the oldest 500.
    for (int i = 400; i < 1000; ++i)
        panel.addMidiMessage ("Keys", note (i));
    EXPECT_EQ (panel.getNumItems(), 1000);
    panel.addMidiMessage ("Keys", note (1000));
    // 1001 - 500 = 501, and the newest message is among those kept.
    EXPECT_EQ (panel.getNumItems(), 501);
    EXPECT_EQ (panel.getItems().getLast().message.getNoteNumber(), 1000 % 128);

    // Times count from the first message and never go backwards.
    const auto items = panel.getItems();
    for (int i = 1; i < items.size(); ++i)
        EXPECT_GE (items[i].message.getTimeStamp(), items[i - 1].message.getTimeStamp());

    panel.clear();
    EXPECT_EQ (panel.getNumItems(), 0);
    // The pause is longer than the limit of 20 below, so a time still counted from before clear()
    // would fail the check.
    juce::Thread::sleep (30);
    panel.addMidiMessage ("Keys", note (60));
    EXPECT_LT (panel.getItems()[0].message.getTimeStamp(), 20.0);   // a new origin after clear
    kvtest::pump (50);
}

TEST (MIDIMonitorPanel, RowTextsAndCopiedLines)
{
    const juce::uint8 sysexData[] = { 0x43, 0x10, 0x4c };
    const auto sysex = juce::MidiMessage::createSysExMessage (sysexData, 3);

    // createSysExMessage puts F0 and F7 around the three data bytes, so five bytes are shown, each
    // followed by its index from 0 to 4.
    EXPECT_EQ (MIDIMonitorPanel::formatHexWithIndices (sysex), "F0,0    43,1    10,2    4C,3    F7,4");
    EXPECT_EQ (MIDIMonitorPanel::getRowText (sysex, true), "F0,0    43,1    10,2    4C,3    F7,4");
    // The switch changes the text of sysex messages; a note reads the same either way.
    EXPECT_NE (MIDIMonitorPanel::getRowText (sysex, false), MIDIMonitorPanel::getRowText (sysex, true));
    EXPECT_EQ (MIDIMonitorPanel::getRowText (note (60), true), MIDIMonitorPanel::getRowText (note (60), false));

    MIDIMonitorPanel panel;
    panel.addMidiMessage ("Keys", note (60));
    panel.addMidiMessage ("Pads", note (36));

    EXPECT_EQ (panel.getCopyLines (1, false, false), juce::StringArray (note (36).getDescription()));
    // With both switches on, the row given no longer limits the result: both rows come back, each
    // with its input's name in front.
    EXPECT_EQ (panel.getCopyLines (0, true, true),
               juce::StringArray (juce::String ("Keys ") + note (60).getDescription(), juce::String ("Pads ") + note (36).getDescription()));
    // A row that does not exist gives no lines.
    EXPECT_TRUE (panel.getCopyLines (7, false, false).isEmpty());
    kvtest::pump (30);
}

TEST (MIDIMonitorPanel, SwitchesAndClearButton)
{
    auto& options = *getAppProperties().getPropertiesFile();
    // Set before the panel is built, because the toggle takes its first state from the option.
    options.setValue (OptionKeys::includeMidiOutMessagesInGlobalMidiMonitor, true);

    MIDIMonitorPanel panel;
    EXPECT_TRUE (panel.getIncludeMidiOutToggle().getToggleState());   // from the option

    // The synchronous notification runs the panel's handler before this call returns, so the
    // checks need no pump.
    panel.getIncludeMidiOutToggle().setToggleState (false, juce::sendNotificationSync);
    // The fallback is true, so a missing entry would fail too; only a stored false passes.
    EXPECT_FALSE (options.getBoolValue (OptionKeys::includeMidiOutMessagesInGlobalMidiMonitor, true));
    EXPECT_FALSE (RuntimeFlags::includeMidiOutMessagesInGlobalMidiMonitor.load());

    panel.getSysexIndicesToggle().setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (panel.isShowingSysexIndices());

    panel.addMidiMessage ("Keys", note (60));
    juce::Button* clear = nullptr;
    for (auto* child : panel.getChildren())
        if (child->getName() == "btnClear")
            clear = dynamic_cast<juce::Button*> (child);
    ASSERT_NE (clear, nullptr);
    // triggerClick posts the click, so the list is cleared only once messages are pumped.
    clear->triggerClick();
    kvtest::pump (50);
    EXPECT_EQ (panel.getNumItems(), 0);

    // The layout of the children in a 600 x 400 panel.
    struct Place { const char* name; juce::Rectangle<int> bounds; };
    // The panel has not been resized since it was built, so these are the bounds at the size it
    // opens with.
    const Place places[] = { { "btnClear", { 510, 361, 78, 24 } }, { "listItems", { 4, 4, 592, 334 } },
                             { "tglShowSysexIndices", { 8, 350, 24, 16 } }, { "labelIncludeMidiOut", { 40, 371, 80, 24 } } };
    for (auto& p : places)
        for (auto* child : panel.getChildren())
            if (child->getName() == p.name)
                EXPECT_EQ (child->getBounds(), p.bounds) << p.name;

    for (int i = 0; i < 6; ++i)
        panel.addMidiMessage (i % 2 == 0 ? "Keys" : "Pads", note (60 + i));
    panel.addMidiMessage ("Keys", juce::MidiMessage::createSysExMessage ((const juce::uint8*) "\x43\x10\x4c", 3));
    kvtest::pump (100);
    kvtest::saveScreenshot (panel, "midi-monitor-panel");
}
