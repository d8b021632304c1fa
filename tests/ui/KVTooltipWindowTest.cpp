#include "base/RuntimeFlags.h"
#include "ui/KVTooltipWindow.h"

#include "MessagePump.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
struct TooltipSwitch
{
    explicit TooltipSwitch (bool disabled)   { RuntimeFlags::tooltipsDisabled = disabled; }
    ~TooltipSwitch()                         { RuntimeFlags::tooltipsDisabled = false; }
};
} // namespace

TEST (KVTooltipWindow, GivesNoTipWhileTooltipsAreSwitchedOff)
{
    // Tips are given to the process that has the focus.
    juce::DocumentWindow window ("Tips", juce::Colours::darkgrey, 0);
    auto* buttonInWindow = new juce::TextButton ("Panic");
    window.setContentOwned (buttonInWindow, false);
    window.setBounds (100, 100, 300, 200);
    window.setVisible (true);
    kvtest::pump (200);
    window.toFront (true);
    kvtest::pump (200);

    auto& button = *buttonInWindow;
    button.setTooltip ("Resets MIDI");
    KVTooltipWindow tooltips (nullptr, 50);

    // JUCE gives tips only to the process in front; when other test processes share the
    // display, another window may hold the focus, and then only the switched-off half
    // below can be checked.
    if (juce::Process::isForegroundProcess())
        EXPECT_EQ (tooltips.getTipFor (button), "Resets MIDI");

    TooltipSwitch off (true);
    EXPECT_EQ (tooltips.getTipFor (button), "");
}

// A window with a button under the mouse, as a performer would hover it.
TEST (KVTooltipWindow, NoTooltipAppearsOnScreenWhileSwitchedOff)
{
    for (const bool disabled : { false, true })
    {
        TooltipSwitch tooltipSwitch (disabled);

        juce::DocumentWindow window ("Tooltips", juce::Colours::darkgrey, 0);
        auto* button = new juce::TextButton ("Panic");
        button->setTooltip ("Resets MIDI");
        window.setContentOwned (button, false);
        window.setBounds (100, 100, 300, 200);
        window.setVisible (true);
        kvtest::pump (200);
        window.toFront (true);   // tooltips show for the foreground process

        KVTooltipWindow tooltips (nullptr, 50);
        kvtest::pump (100);

        // Into the window from outside, then a little further, as a hand would move it.
        const auto centre = button->getScreenBounds().getCentre();
        for (auto p : { juce::Point<int> (20, 20), centre, centre + juce::Point<int> (3, 2) })
        {
            std::system (("xdotool mousemove " + juce::String (p.x) + " " + juce::String (p.y)).toRawUTF8());
            kvtest::pump (100);
        }
        const bool shown = kvtest::pumpUntil ([&] { return tooltips.isVisible(); }, 1500);

        // JUCE shows tips only to the process in front; when another test's window holds
        // the focus, only the switched-off half can be checked.
        if (! disabled && ! juce::Process::isForegroundProcess())
            continue;

        EXPECT_EQ (shown, ! disabled) << (disabled ? "switched off" : "switched on");
        tooltips.hideTip();
    }
}

// A tip may hold an alternative after a back-quote: the first part normally, the second
// with "hippyMode" set, each trimmed; a missing part reads as nothing.
TEST (KVTooltipWindow, BackQuoteAlternativeFollowsHippyMode)
{
    struct Case { const char* tip; const char* normal; const char* hippy; };
    const Case cases[] = {
        { "Set the default Master Trim value on KV startup`Watch your volume levels up there",
          "Set the default Master Trim value on KV startup", "Watch your volume levels up there" },
        { "Resets MIDI", "Resets MIDI", "Resets MIDI" },
        { "  padded stays padded  ", "  padded stays padded  ", "  padded stays padded  " },
        { "Ends with a quote`", "Ends with a quote", "" },
        { "`Only the alternative", "", "Only the alternative" },
        { " first ` second ` third", "first", "second" },
        { "`", "", "" },
        { "", "", "" },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (KVTooltipWindow::chooseTipText (c.tip, false), c.normal) << c.tip;
        EXPECT_EQ (KVTooltipWindow::chooseTipText (c.tip, true), c.hippy) << c.tip;
    }
}
