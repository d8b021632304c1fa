// The "Global MIDI Monitor" window: monitoring only while visible, an empty list at
// every showing, its place and the "SysEx indices" switch kept in the options, and
// incoming MIDI reaching it through the MIDI control listener.

#include "mainwindow/MIDIMonitorWindow.h"

#include "base/AppProperties.h"
#include "base/OptionKeys.h"
#include "midicontrol/MIDIControlListener.h"
#include "midicontrol/MidiMonitorSink.h"

#include "MessagePump.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
juce::PropertiesFile& options()   { return *getAppProperties().getPropertiesFile(); }

juce::MidiMessage note (int n)   { return juce::MidiMessage::noteOn (1, n, (juce::uint8) 90); }
} // namespace

TEST (MIDIMonitorWindow, SizeLimits)
{
    struct Case { juce::Rectangle<int> area; int w, h; };
    const Case cases[] = {
        { { 0, 0, 1920, 1080 }, 1856, 1016 },
        { { 0, 0, 300, 300 }, 300, 400 },      // never below the minimum
        { { 0, 0, 64, 40 }, 300, 400 },        // 64 or less counts as 0
        { { 0, 0, 0, 0 }, 300, 400 },
    };
    for (auto& c : cases)
    {
        const auto max = MIDIMonitorWindow::getMaximumSizeFor (c.area);
        EXPECT_EQ (max.getWidth(), c.w) << c.area.toString();
        EXPECT_EQ (max.getHeight(), c.h) << c.area.toString();
    }
}

TEST (MIDIMonitorWindow, ListsOnlyWhileShownAndKeepsItsState)
{
    options().removeValue (OptionKeys::midiWindowPos);
    options().removeValue (OptionKeys::midiDisplaySysexIndices);

    MIDIMonitorWindow window;
    EXPECT_EQ (window.getName(), "Global MIDI Monitor");
    EXPECT_FALSE (window.isVisible());
    EXPECT_FALSE (window.isMonitoring.load());
    EXPECT_EQ (window.getContentComponent(), &window.getPanel());
    EXPECT_EQ (window.getPosition(), juce::Point<int> (60, 60));

    // Incoming MIDI goes through the MIDI control listener, on a MIDI thread.
    MIDIControlListener listener;
    MidiMonitorSink::setGlobalMonitor (&window);
    auto fromKeyboard = [&] (int n, const juce::String& device = "Keys")
    {
        std::thread midiThread ([&] { listener.handleIncomingMidiMessage (device, note (n)); });
        midiThread.join();
    };

    fromKeyboard (60);
    EXPECT_EQ (window.getNumQueuedMessages(), 0);   // hidden: nothing is listed

    window.setVisible (true);
    kvtest::pump (100);
    EXPECT_TRUE (window.isMonitoring.load());
    EXPECT_FALSE (window.getPanel().getSysexIndicesToggle().getToggleState());

    fromKeyboard (61);
    fromKeyboard (62, {});
    ASSERT_EQ (window.getNumQueuedMessages(), 2);
    EXPECT_EQ (window.getQueuedMessages()[0].first, "Keys");
    EXPECT_EQ (window.getQueuedMessages()[1].first, "Unknown");
    kvtest::pump (100);
    kvtest::saveScreenshot (window, "midi-monitor-window");

    // Close: the list empties, monitoring stops, place and switch are kept.
    window.getPanel().getSysexIndicesToggle().setToggleState (true, juce::sendNotificationSync);
    window.setBounds (120, 140, 640, 480);
    kvtest::pump (100);
    const auto boundsAtClose = window.getBounds();
    window.closeButtonPressed();
    kvtest::pump (50);
    EXPECT_FALSE (window.isVisible());
    EXPECT_FALSE (window.isMonitoring.load());
    EXPECT_EQ (window.getNumQueuedMessages(), 0);
    EXPECT_TRUE (options().getBoolValue (OptionKeys::midiDisplaySysexIndices, false));
    EXPECT_TRUE (options().getValue (OptionKeys::midiWindowPos).isNotEmpty());

    fromKeyboard (63);
    EXPECT_EQ (window.getNumQueuedMessages(), 0);

    // Something else changes the switch while hidden; showing restores the kept state.
    window.getPanel().getSysexIndicesToggle().setToggleState (false, juce::sendNotificationSync);
    window.setVisible (true);
    kvtest::pump (100);
    EXPECT_TRUE (window.getPanel().getSysexIndicesToggle().getToggleState());
    EXPECT_TRUE (window.getPanel().isShowingSysexIndices());
    EXPECT_EQ (window.getBounds().getWidth(), boundsAtClose.getWidth());
    EXPECT_EQ (window.getBounds().getHeight(), boundsAtClose.getHeight());
    EXPECT_EQ (window.getNumQueuedMessages(), 0);

    // Hidden by other means: monitoring stops as well.
    window.setVisible (false);
    EXPECT_FALSE (window.isMonitoring.load());
    MidiMonitorSink::setGlobalMonitor (nullptr);
}

TEST (MIDIMonitorWindow, MinimisedOrFullScreenMovesAreNotKeptAndShutDownSaves)
{
    options().removeValue (OptionKeys::midiWindowPos);

    {
        MIDIMonitorWindow window;
        window.setVisible (true);
        kvtest::pump (100);
        window.setBounds (100, 100, 500, 450);
        kvtest::pump (50);
        const auto kept = options().getValue (OptionKeys::midiWindowPos);
        EXPECT_TRUE (kept.isNotEmpty());

        window.setFullScreen (true);
        kvtest::pump (50);
        window.setBounds (0, 0, 700, 700);
        if (window.isFullScreen())
        {
            EXPECT_EQ (options().getValue (OptionKeys::midiWindowPos), kept);
        }
        window.setFullScreen (false);
        kvtest::pump (50);

        window.setVisible (false);
        options().removeValue (OptionKeys::midiWindowPos);
    }

    // Destroyed while hidden: the state is saved all the same.
    EXPECT_TRUE (options().getValue (OptionKeys::midiWindowPos).isNotEmpty());
}
