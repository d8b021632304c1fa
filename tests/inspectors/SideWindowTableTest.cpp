// The side windows (the plug-ins in use, the MIDI assignments) open the same way: their
// content owned by a dialog window that Escape closes, resizable from its corner.

#include "inspectors/SideWindowTable.h"

#include "MessagePump.h"

#include <gtest/gtest.h>

namespace
{
juce::DialogWindow* findWindow (const juce::String& title)
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* w = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (w->getName() == title)
                return w;
    return nullptr;
}
}

TEST (SideWindowTable, OpensItsContentInAWindowThatEscapeCloses)
{
    juce::Component::SafePointer<juce::Component> content (new juce::Component ("side window content"));
    content->setSize (300, 200);
    SideWindowTable::launch (content.getComponent(), "Side Window Test", nullptr);

    auto* window = findWindow ("Side Window Test");
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getContentComponent(), content.getComponent());
    EXPECT_TRUE (window->isResizable());
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_EQ (window->getBackgroundColour(), juce::Colours::lightgrey);

    // Escape closes the window, and the content goes with it.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return window->isCurrentlyModal(); }));
    static_cast<juce::Component*> (window)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return findWindow ("Side Window Test") == nullptr && content == nullptr; }));
}
