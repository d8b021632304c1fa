// The script log window: lines from any thread, splitting, clearing, copying, the
// bound on rows, and showing and hiding.
#include "scripthost/ScriptLogger.h"
#include "script/vm/ScriptRuntimeLog.h"
#include <gtest/gtest.h>
#include <thread>

namespace
{
    // Runs the message loop for a fixed 30 ms, so work posted to the message thread must be
    // delivered within that time to be seen by the checks that follow.
    void pump()     { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }
}

TEST (ScriptLogger, LinesAreSplitAtLineFeeds)
{
    StringVLBGUI list;
    // An empty string adds no row at all, yet the line feed that ends "d\n" below leaves an empty
    // row after "d".
    list.addLine ("");
    EXPECT_EQ (list.getNumLines(), 0);

    list.addLine ("a\nb\nc");
    list.addLine ("d\n");
    EXPECT_EQ (list.getLines(), (juce::StringArray { "a", "b", "c", "d", "" }));

    list.addLine ("###ff600000red");
    EXPECT_EQ (list.getLines()[5], "###ff600000red");   // shown as it is

    // Rows are joined by single line feeds with none after the last, so the empty fifth row shows
    // up as two feeds in a row.
    EXPECT_EQ (list.getAllText(), "a\nb\nc\nd\n\n###ff600000red");
    list.clear();
    EXPECT_EQ (list.getNumLines(), 0);
    EXPECT_EQ (list.getAllText(), "");
}

TEST (ScriptLogger, KeepsABoundedNumberOfRows)
{
    StringVLBGUI list (5);

    // Rows drop off at the old end: twelve lines into five rows lose "0" to "6".
    for (int i = 0; i < 12; ++i)
        list.addLine (juce::String (i));

    EXPECT_EQ (list.getLines(), (juce::StringArray { "7", "8", "9", "10", "11" }));

    StringVLBGUI defaultList;
    EXPECT_EQ (defaultList.getMaximumRows(), StringVLBGUI::defaultMaximumRows);
}

TEST (ScriptLogger, WindowReceivesLinesFromAnyThread)
{
    ScriptLogger logger;
    EXPECT_EQ (ScriptLogger::getCurrent(), &logger);
    EXPECT_EQ (logger.getName(), "Log");
    EXPECT_FALSE (logger.isVisible());

    std::thread writer ([&] { for (int i = 0; i < 100; ++i) logger.addMessage ("w" + juce::String (i)); });
    // Joining first means the count cannot race with the writer. Nothing is pumped in between, so
    // each row must be in the list by the time addMessage returns.
    writer.join();
    EXPECT_EQ (logger.getLogView().getList().getNumLines(), 100);

    // Posted lines arrive on the message thread; asking to show brings the window up.
    ScriptRuntimeLog::postScriptLogLine ("posted", false);
    pump();
    // Index 100 is the row straight after "w0" to "w99".
    EXPECT_EQ (logger.getLogView().getList().getLines()[100], "posted");
    EXPECT_FALSE (logger.isVisible());

    ScriptRuntimeLog::postScriptLogLine ("error", true);
    pump();
    EXPECT_TRUE (logger.isVisible());

    // Closing hides; the next line written shows it again with every row kept.
    logger.closeButtonPressed();
    EXPECT_FALSE (logger.isVisible());
    ScriptRuntimeLog::writeToScriptLog ("written");
    pump();
    EXPECT_TRUE (logger.isVisible());
    // The 100 threaded rows plus "posted", "error" and "written".
    EXPECT_EQ (logger.getLogView().getList().getNumLines(), 103);

    logger.clearLog();
    pump();
    EXPECT_EQ (logger.getLogView().getList().getNumLines(), 0);
}

TEST (ScriptLogger, ButtonsAndPlaceholder)
{
    ScriptLogger logger;
    auto& view = logger.getLogView();


    juce::Button* clear = nullptr;
    juce::Button* copyButton = nullptr;
    juce::Button* autoScroll = nullptr;

    for (auto* child : view.getChildren())
    {
        if (child->getName() == "btnClearLog")          clear = dynamic_cast<juce::Button*> (child);
        if (child->getName() == "btnCopyToClipboard")   copyButton = dynamic_cast<juce::Button*> (child);
        if (child->getName() == "tglAutoScroll")        autoScroll = dynamic_cast<juce::Button*> (child);
    }

    // A missing child, or one that is not a button, leaves its pointer null, and the assertion
    // ends the test before it is dereferenced.
    ASSERT_TRUE (clear != nullptr && copyButton != nullptr && autoScroll != nullptr);
    EXPECT_EQ (clear->getButtonText(), "Clear");
    EXPECT_EQ (copyButton->getButtonText(), "Copy");
    EXPECT_TRUE (autoScroll->getToggleState());
    EXPECT_EQ (view.getList().emptyText, "Waiting for messages...");

    // Copy of an empty log is an empty text.
    juce::SystemClipboard::copyTextToClipboard ("something");
    // triggerClick only posts the click, so the clipboard is unchanged until the loop has run. The
    // text put there beforehand shows that copying an empty log really overwrites it.
    copyButton->triggerClick();
    pump();
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "");

    logger.addMessage ("one\ntwo");
    copyButton->triggerClick();
    pump();
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "one\ntwo");

    autoScroll->triggerClick();
    pump();
    EXPECT_FALSE (view.getList().getAutoScroll());

    clear->triggerClick();
    pump();
    EXPECT_EQ (view.getList().getNumLines(), 0);
}
