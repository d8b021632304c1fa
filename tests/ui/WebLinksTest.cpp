/*
 * Checks how a list of "name=value" items becomes a redirector address and how that address
 * reaches the browser. The first two tests only compare address strings. The last one starts real
 * programs: BrowserCommand picks the program through an environment variable, StatusLine collects
 * the messages, and the message pump runs until a file or a message appears. Both helpers change
 * state of the whole process and undo it in their destructors.
 */
#include "ui/UIToolkitServices.h"
#include "ui/WebLinks.h"

#include "MessagePump.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{
const juce::String base = "https://www.korvane.com/RU4Vadidor?";

/** Points KV_BROWSER_COMMAND at a program for the object's lifetime. */
struct BrowserCommand
{
    explicit BrowserCommand (const juce::String& command)   { setenv ("KV_BROWSER_COMMAND", command.toRawUTF8(), 1); }
    // Removes the variable instead of restoring an earlier value, so two of these objects must not
    // overlap.
    ~BrowserCommand()                                       { unsetenv ("KV_BROWSER_COMMAND"); }
};

/** The status line while it exists: what reaches it, with "now:" for texts shown at once. */
struct StatusLine
{
    StatusLine()
    {
        // The callback captures this, so the destructor has to clear it before messages goes away.
        UIToolkitServices::get().showStatusMessage = [this] (const juce::String& text, bool showNow)
        {
            messages.add ((showNow ? "now:" : "later:") + text);
        };
    }

    ~StatusLine()   { UIToolkitServices::get().showStatusMessage = nullptr; }

    juce::StringArray messages;
};
} // namespace

TEST (WebLinks, QueriesKeepOrderReplaceInPlaceAndCarryOneEdition)
{
    struct Case { juce::StringArray items; const char* query; };
    // Names match without regard to case. The first item keeps its place and spelling, the last
    // value wins: "LOCATION=support" followed by "location=userguide" gives "LOCATION=userguide".
    // Only the first "=" splits an item, so "location=a=b" has the value "a=b", written "a%3Db".
    // Items without a name are dropped, and an "ed" item keeps its place but not its value.
    const Case cases[] = {
        { { "cmd=goto", "location=support", "location=userguide" }, "cmd=goto&location=userguide&ed=kv4-linux" },
        { { "cmd=goto", "LOCATION=support", "location=userguide" }, "cmd=goto&LOCATION=userguide&ed=kv4-linux" },
        { { "cmd=plugindev", "plugin=" }, "cmd=plugindev&plugin&ed=kv4-linux" },
        { { "=x", "cmd=goto", "" }, "cmd=goto&ed=kv4-linux" },
        { { "cmd", "location=a=b" }, "cmd&location=a%3Db&ed=kv4-linux" },
        { { "ed=mine", "cmd=goto" }, "ed=kv4-linux&cmd=goto" },
        { {}, "ed=kv4-linux" },
    };

    for (auto& c : cases)
        EXPECT_EQ (WebLinks::makeRedirectorUrl (c.items).toString (true), base + c.query) << c.items.joinIntoString (" ");
}

TEST (WebLinks, PluginNamesFromOutsideAreEscaped)
{
    // Names as third-party binaries report them.
    const auto url = WebLinks::makeRedirectorUrl ({ "cmd=plugindev", "manufacturer=A&B; rm -rf ~ #1",
                                                    "plugin=\"Lead\" <x> ed=evil?" + juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")) }).toString (true);

    // "%231" is the escaped "#" followed by the plain digit 1 of "#1".
    EXPECT_TRUE (url.startsWith (base + "cmd=plugindev&manufacturer=A%26B%3B%20rm%20-rf%20~%20%231&plugin=")) << url;
    EXPECT_TRUE (url.contains ("%3F%C3%A9&")) << url;
    EXPECT_TRUE (url.endsWith ("&ed=kv4-linux")) << url;
    // The "=" inside the plugin name is escaped too, so the name cannot add an item of its own.
    EXPECT_EQ (url.indexOf ("ed=evil"), -1) << url;
    EXPECT_FALSE (url.containsAnyOf ("\"<> #;")) << url;
    EXPECT_EQ (url.fromFirstOccurrenceOf ("?", false, false).indexOf ("?"), -1) << url;
}

TEST (WebLinks, TheBrowserGetsTheAddressAsOneArgumentAndFailuresTurnTheStatusLineRed)
{
    kvtest::TempFolder folder;
    StatusLine status;

    // A browser that writes each argument on a line of its own.
    const auto record = folder / "arguments.txt";
    const auto browser = folder / "browser.sh";
    // The quoted "$@" keeps each argument whole. The explicit "\n" matters, since JUCE writes
    // "\r\n" by default and the carriage return would become part of the interpreter's name.
    browser.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + record.getFullPathName() + "'; done\n",
                             false, false, "\n");
    browser.setExecutePermission (true);

    {
        BrowserCommand command (browser.getFullPathName());
        EXPECT_EQ (WebLinks::getBrowserCommand(), browser.getFullPathName());
        openWebLink ({ "cmd=plugindev", "manufacturer=A B", "plugin=$(touch pwned) `x`" });
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return record.existsAsFile(); })) << status.messages.joinIntoString ("|");
        // The file exists as soon as the script opens it, so the text may still be on its way.
        kvtest::pump (100);
    }

    juce::StringArray lines;
    lines.addLines (record.loadFileAsString().trimEnd());
    ASSERT_EQ (lines.size(), 1) << record.loadFileAsString();
    EXPECT_EQ (lines[0], WebLinks::makeRedirectorUrl ({ "cmd=plugindev", "manufacturer=A B", "plugin=$(touch pwned) `x`" }).toString (true));
    EXPECT_FALSE (folder.get().getChildFile ("pwned").exists());
    EXPECT_TRUE (status.messages.isEmpty()) << status.messages.joinIntoString ("|");

    // A browser that cannot start, and one that fails.
    for (auto* failing : { "/no/such/browser", "false" })
    {
        // Without this the message of the first pass would end the wait of the second at once.
        status.messages.clear();
        BrowserCommand command (failing);
        openWebLink ({ "cmd=goto", "location=support" });
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! status.messages.isEmpty(); })) << failing;
        EXPECT_EQ (status.messages, juce::StringArray ({ "now:###ff600000Could not open your default browser" })) << failing;
    }

    EXPECT_EQ (WebLinks::getBrowserCommand(), "xdg-open");
}
