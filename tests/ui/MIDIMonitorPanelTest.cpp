// The MIDI monitor list: producers on other threads, its capacity, its time origin,
// the row texts, copying rows and the two switches, and a flood from an audio-thread
// producer and two MIDI threads while the monitor shows.

#include "ui/MIDIMonitorPanel.h"

#include "base/AppProperties.h"
#include "base/AudioThreadMark.h"
#include "base/OptionKeys.h"
#include "base/RuntimeFlags.h"
#include "ui/UIToolkitServices.h"

#include "CountingAllocator.h"
#include "MessagePump.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>
#include <vector>

namespace
{
// The remainder keeps the note number within 0 to 127, so callers can pass a running counter: 1000
// becomes note 104. n must not be negative.
juce::MidiMessage note (int n)   { return juce::MidiMessage::noteOn (1, n % 128, (juce::uint8) 100); }
} // namespace

TEST (MIDIMonitorPanel, ProducersOnSeveralThreadsAndTheCapacity)
{
    MIDIMonitorPanel panel;
    EXPECT_EQ (panel.getNumItems(), 0);

    std::vector<std::thread> producers;
    // t is captured by value, since the loop changes it while the threads run. The panel is shared
    // by reference and outlives them because they are joined below.
    for (int t = 0; t < 4; ++t)
        producers.emplace_back ([&panel, t] { for (int i = 0; i < 100; ++i) panel.addMidiMessage ("In " + juce::String (t), note (i)); });
    for (auto& p : producers)
        p.join();

    // Checked before the message loop has run, so a message must count as soon as addMidiMessage
    // has returned, whichever thread it came from.
    EXPECT_EQ (panel.getNumItems(), 400);
    kvtest::pump (50);

    // The 1001st message drops the oldest 500.
    for (int i = 400; i < 1000; ++i)
        panel.addMidiMessage ("Keys", note (i));
    // The 400 from the threads and these 600 fill the list exactly, and nothing may be dropped
    // yet. One more leaves 1000 - 500 + 1 = 501.
    EXPECT_EQ (panel.getNumItems(), 1000);
    panel.addMidiMessage ("Keys", note (1000));
    EXPECT_EQ (panel.getNumItems(), 501);
    EXPECT_EQ (panel.getItems().getLast().message.getNoteNumber(), 1000 % 128);

    // Times count from the first message and never go backwards.
    const auto items = panel.getItems();
    for (int i = 1; i < items.size(); ++i)
        EXPECT_GE (items[i].message.getTimeStamp(), items[i - 1].message.getTimeStamp());

    panel.clear();
    EXPECT_EQ (panel.getNumItems(), 0);
    // Makes the two origins tell apart: counted from the old one, the next time would be 30 or
    // more, while a new origin puts it near 0 and below the limit of 20.
    juce::Thread::sleep (30);
    panel.addMidiMessage ("Keys", note (60));
    EXPECT_LT (panel.getItems()[0].message.getTimeStamp(), 20.0);   // a new origin after clear
    kvtest::pump (50);
}

TEST (MIDIMonitorPanel, RowTextsAndCopiedLines)
{
    const juce::uint8 sysexData[] = { 0x43, 0x10, 0x4c };
    const auto sysex = juce::MidiMessage::createSysExMessage (sysexData, 3);

    // createSysExMessage puts F0 and F7 around the three data bytes, and both are numbered too, so
    // the indices run from 0 to 4.
    EXPECT_EQ (MIDIMonitorPanel::formatHexWithIndices (sysex), "F0,0    43,1    10,2    4C,3    F7,4");
    EXPECT_EQ (MIDIMonitorPanel::getRowText (sysex, true), "F0,0    43,1    10,2    4C,3    F7,4");
    EXPECT_NE (MIDIMonitorPanel::getRowText (sysex, false), MIDIMonitorPanel::getRowText (sysex, true));
    // The switch changes system exclusive rows only; a note reads the same either way.
    EXPECT_EQ (MIDIMonitorPanel::getRowText (note (60), true), MIDIMonitorPanel::getRowText (note (60), false));

    MIDIMonitorPanel panel;
    panel.addMidiMessage ("Keys", note (60));
    panel.addMidiMessage ("Pads", note (36));

    // The arguments are the row, whether to take all rows, and whether to put the source name
    // first. With all rows asked for, the row number doesn't matter; otherwise a row past the end,
    // like 7 below, gives no lines.
    EXPECT_EQ (panel.getCopyLines (1, false, false), juce::StringArray (note (36).getDescription()));
    EXPECT_EQ (panel.getCopyLines (0, true, true),
               juce::StringArray (juce::String ("Keys ") + note (60).getDescription(), juce::String ("Pads ") + note (36).getDescription()));
    EXPECT_TRUE (panel.getCopyLines (7, false, false).isEmpty());
    kvtest::pump (30);
}

TEST (MIDIMonitorPanel, SwitchesAndClearButton)
{
    auto& options = *getAppProperties().getPropertiesFile();
    // Has to be set before the panel is built, because the toggle takes its first state from the
    // option.
    options.setValue (OptionKeys::includeMidiOutMessagesInGlobalMidiMonitor, true);

    MIDIMonitorPanel panel;
    EXPECT_TRUE (panel.getIncludeMidiOutToggle().getToggleState());   // from the option

    // A synchronous notification runs the panel's handler before the call returns, so the checks
    // can follow without pumping messages.
    panel.getIncludeMidiOutToggle().setToggleState (false, juce::sendNotificationSync);
    // The fallback is true, so this passes only if false was really written; a missing entry would
    // fail. The runtime flag below must follow in the same click.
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
    clear->triggerClick();
    // triggerClick only posts the click, so the list is cleared when the message loop runs, not
    // before.
    kvtest::pump (50);
    EXPECT_EQ (panel.getNumItems(), 0);

    // The layout of the children in a 600 x 400 panel.
    struct Place { const char* name; juce::Rectangle<int> bounds; };
    // The test never sets a size, so these places also hold the panel's constructor to 600 x 400.
    // The list, for example, keeps 4 pixels on both sides: 4 + 592 + 4 = 600.
    const Place places[] = { { "btnClear", { 510, 361, 78, 24 } }, { "listItems", { 4, 4, 592, 334 } },
                             { "tglShowSysexIndices", { 8, 350, 24, 16 } }, { "labelIncludeMidiOut", { 40, 371, 80, 24 } } };
    for (auto& p : places)
        for (auto* child : panel.getChildren())
        {
            if (child->getName() == p.name)
            {
                EXPECT_EQ (child->getBounds(), p.bounds) << p.name;
            }
        }

    for (int i = 0; i < 6; ++i)
        panel.addMidiMessage (i % 2 == 0 ? "Keys" : "Pads", note (60 + i));
    panel.addMidiMessage ("Pads", juce::MidiMessage::controllerEvent (1, 7, 100));
    panel.addMidiMessage ("Pads", juce::MidiMessage::controllerEvent (2, 64, 127));
    panel.addMidiMessage ("Keys", juce::MidiMessage::createSysExMessage ((const juce::uint8*) "\x43\x10\x4c", 3));
    kvtest::pump (100);
    kvtest::saveScreenshot (panel, "midi-monitor-panel");

    panel.getSysexIndicesToggle().setToggleState (false, juce::sendNotificationSync);
    kvtest::pump (100);
    kvtest::saveScreenshot (panel, "midi-monitor-panel-no-indices");
}

TEST (MIDIMonitorPanel, HexAndCopyTexts)
{
    const juce::uint8 body[] = { 0x7e, 0x7f, 0x06, 0x01 };
    const auto identity = juce::MidiMessage::createSysExMessage (body, 4);
    EXPECT_EQ (MIDIMonitorPanel::getRowText (identity, true), "F0,0    7E,1    7F,2    06,3    01,4    F7,5");

    struct Case { int lines; bool withSources; const char* text; };
    // Only a count of 1 takes the singular; 0 is a plural like 12.
    const Case cases[] = {
        { 1, false, "1 MIDI message copied to clipboard" },
        { 0, false, "0 MIDI messages copied to clipboard" },
        { 12, true, "12 MIDI messages with source device names copied to clipboard" },
        { 1, true, "1 MIDI message with source device names copied to clipboard" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (MIDIMonitorPanel::describeCopy (c.lines, c.withSources), c.text);

    MIDIMonitorPanel empty;
    EXPECT_TRUE (empty.getCopyLines (0, true, false).isEmpty()) << "Shift on an empty list copies nothing";
}

// A double click copies with the keys held at the click, also when they are released
// before the message thread comes to it: here no key is down any more at all.
TEST (MIDIMonitorPanel, ADoubleClickCopiesWithTheKeysHeldAtTheClick)
{
    auto& toolkit = UIToolkitServices::get();
    const auto previous = toolkit.showStatusMessage;
    juce::StringArray status;
    // The hook belongs to the toolkit shared by the whole program and refers to the local status
    // array, so the previous one is put back at the end of the test.
    toolkit.showStatusMessage = [&status] (const juce::String& text, bool) { status.add (text); };

    MIDIMonitorPanel panel;
    panel.addMidiMessage ("Keys", note (60));
    panel.addMidiMessage ("Pads", juce::MidiMessage::controllerEvent (1, 7, 64));
    panel.addMidiMessage ("Keys", note (62));
    kvtest::pump (50);

    juce::ListBox* list = nullptr;
    for (auto* child : panel.getChildren())
        if (child->getName() == "listItems")
            list = dynamic_cast<juce::ListBox*> (child);
    ASSERT_NE (list, nullptr);
    ASSERT_NE (list->getModel(), nullptr);

    // Shift asks for all three rows, Alt for the source names, and the two combine. Without
    // either, only the double-clicked row 0 is copied.
    struct Case { juce::ModifierKeys mods; const char* status; };
    const Case cases[] = {
        { juce::ModifierKeys::shiftModifier, "3 MIDI messages copied to clipboard" },
        { juce::ModifierKeys::altModifier, "1 MIDI message with source device names copied to clipboard" },
        { juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier,
          "3 MIDI messages with source device names copied to clipboard" },
        { {}, "1 MIDI message copied to clipboard" },
    };

    for (const auto& c : cases)
    {
        status.clear();
        const auto now = juce::Time::getCurrentTime();
        // The keys exist in this event only. A handler that asked for the keyboard's current state
        // would find none and fail the first three cases.
        const auto mods = c.mods.withFlags (juce::ModifierKeys::leftButtonModifier);
        const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), { 20.0f, 5.0f }, mods,
                                      juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                      list, list, now, { 20.0f, 5.0f }, now, 2, false);
        list->getModel()->listBoxItemDoubleClicked (0, click);
        // Joining the texts also catches a click that reports more than once, since status is
        // emptied before each case.
        EXPECT_EQ (status.joinIntoString (" | ").toStdString(), std::string (c.status));
    }

    toolkit.showStatusMessage = previous;
}

TEST (MIDIMonitorPanel, AFloodFromTheAudioThreadAndTwoInputsKeepsEachOrderAndAllocatesNothing)
{
    if (! kvtest::allocationsCanBeCounted)
        GTEST_SKIP() << "allocation counting does not work under a sanitizer";

    MIDIMonitorPanel panel;
    panel.addToDesktop (0);
    panel.setVisible (true);

    // Each message carries its producer's running number in a short system exclusive body.
    auto numbered = [] (int n)
    {
        // MIDI data bytes hold 7 bits, so the number is spread over three of them: 300 becomes 0,
        // 2, 44, as 2 * 128 + 44 = 300. That is enough for numbers below 2097152.
        const juce::uint8 body[] = { 0x7d, (juce::uint8) ((n >> 14) & 0x7f), (juce::uint8) ((n >> 7) & 0x7f), (juce::uint8) (n & 0x7f) };
        return juce::MidiMessage::createSysExMessage (body, 4);
    };
    auto numberOf = [] (const juce::MidiMessage& m)
    {
        // The data starts after F0 and leaves out F7, so d[0] is the fixed first byte and d[1] to
        // d[3] carry the number. A body of another length gives -1.
        const auto* d = m.getSysExData();
        return m.getSysExDataSize() == 4 ? (d[1] << 14) | (d[2] << 7) | d[3] : -1;
    };

    std::atomic<bool> running { true };
    std::atomic<int> audioSent { 0 };

    // The audio thread's messages are made before it starts: it only hands them over.
    std::vector<juce::MidiMessage> audioMessages;
    for (int i = 0; i < 20000; ++i)
        audioMessages.push_back (numbered (i));

    std::thread audio ([&]
    {
        const AudioThreadMark::Scope mark;
        // Built before counting starts, because making the string may allocate and is not part of
        // what is measured.
        const juce::String source ("Monitor block");
        kvtest::countAllocationsOnThisThread = true;

        // Sends blocks of 8 with a pause of at least 1 ms, so the 2500 blocks take 2.5 seconds or
        // more. The inner loop doesn't check the end of the vector, so its size must stay a
        // multiple of 8.
        for (int i = 0; i < (int) audioMessages.size() && running; i += 8)
        {
            for (int k = i; k < i + 8; ++k)
                panel.addMidiMessage (source, audioMessages[(size_t) k]);
            audioSent += 8;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        kvtest::countAllocationsOnThisThread = false;
    });

    std::vector<std::thread> inputs;
    for (int t = 0; t < 2; ++t)
        inputs.emplace_back ([&, t]
        {
            const juce::String source ("In " + juce::String (t + 1));
            for (int i = 0; running; ++i)
            {
                panel.addMidiMessage (source, numbered (i));
                if (i % 8 == 0)
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });

    const auto before = kvtest::countedAllocations.load();
    std::set<juce::String> sourcesSeen;
    bool orderKept = true, messageThreadAnswered = true;
    const auto deadline = juce::Time::getMillisecondCounter() + 8000;

    while (juce::Time::getMillisecondCounter() < deadline && audioSent < (int) audioMessages.size())
    {
        // The message thread answers a posted call while the flood lasts.
        bool answered = false;
        juce::MessageManager::callAsync ([&answered] { answered = true; });
        messageThreadAnswered = messageThreadAnswered && kvtest::pumpUntil ([&] { return answered; }, 5000);

        // Within one pass each source's rows are in order.
        std::map<juce::String, int> inPass;
        for (auto& item : panel.getItems())
        {
            const int n = numberOf (item.message);
            auto found = inPass.find (item.source);
            if (found != inPass.end() && n <= found->second)
                orderKept = false;
            inPass[item.source] = n;
            sourcesSeen.insert (item.source);
        }
        kvtest::pump (20);
    }

    // Must come before the joins: the input threads end only on this flag, and joining them first
    // would wait for ever.
    running = false;
    audio.join();
    for (auto& t : inputs)
        t.join();

    EXPECT_TRUE (orderKept) << "each source's rows in the order sent";
    EXPECT_TRUE (messageThreadAnswered);
    EXPECT_EQ (kvtest::countedAllocations.load() - before, 0) << "the audio thread allocated";
    // Makes sure that a real flood took place; with hardly any messages sent, the checks above
    // would prove little.
    EXPECT_GT (audioSent.load(), 1000);
    // (each pass lists fewer rows than the cap: every source shows in it)
    EXPECT_EQ (sourcesSeen.count ("Monitor block"), 1u);
    EXPECT_EQ (sourcesSeen.count ("In 1"), 1u);
    EXPECT_EQ (sourcesSeen.count ("In 2"), 1u);
    EXPECT_LE (panel.getNumItems(), MIDIMonitorPanel::maxItems);

    panel.removeFromDesktop();
}
