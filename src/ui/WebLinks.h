#pragma once

#include <juce_core/juce_core.h>

/*
    Links from the program to the web. Every link goes through one redirector page on
    Korvane's web site, which decides where the browser ends up: the program only names
    a command and its parameters ("cmd=goto" with "location=userguide", or
    "cmd=plugindev" with the plug-in's "manufacturer" and "plugin").

    The browser is the desktop's default, started with xdg-open and the address as its
    one argument (never through a shell). The environment variable KV_BROWSER_COMMAND
    names another program to start in its place (tests record the address with it).

    Threads: message thread.
*/
namespace WebLinks
{
/** The web site that holds the redirector. */
constexpr const char* redirectorHost = "www.korvane.com";

/** The redirector page's path. */
constexpr const char* redirectorPath = "/RU4Vadidor";

/** The tag by which the redirector knows this program, sent as "ed" with every link. */
constexpr const char* editionTag = "kv4-linux";

/** What is shown on the status line when the browser cannot be started. */
constexpr const char* browserFailedMessage = "Could not open your default browser";

/** The redirector address for the items ("key=value"): a key given twice keeps its
    first place and its last value (keys compared ignoring case), items without a key
    are skipped, and "ed" is set last unless an item named it. */
juce::URL makeRedirectorUrl (const juce::StringArray& items);

/** The program that opens addresses: KV_BROWSER_COMMAND when set, else "xdg-open". */
juce::String getBrowserCommand();
} // namespace WebLinks

/** Opens the redirector address for the items in the default browser. When the
    browser cannot be started, or xdg-open reports a failure, the status line shows
    "Could not open your default browser" in red at once. */
void openWebLink (const juce::StringArray& items);
