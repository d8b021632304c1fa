/*
 * Turns "key=value" items into one redirector address and starts a separate browser process with
 * it. Failure to start and a non-zero exit code both end in the same status message.
 */
#include "ui/WebLinks.h"

#include "base/ProcessLauncher.h"
#include "ui/UIToolkitServices.h"

#include <vector>

namespace
{
void showBrowserFailure()
{
    // Deferring to the message loop lets the exit callback report a failure without itself being
    // on the message thread.
    juce::MessageManager::callAsync ([]
    {
        if (auto& show = UIToolkitServices::get().showStatusMessage)
            show (juce::String ("###ff600000") + WebLinks::browserFailedMessage, true);
    });
}
} // namespace

juce::URL WebLinks::makeRedirectorUrl (const juce::StringArray& items)
{
    std::vector<std::pair<juce::String, juce::String>> pairs;

    // Replaces in place or appends: "cmd=a", "x=1", "CMD=b" gives cmd=b followed by x=1.
    const auto set = [&pairs] (const juce::String& key, const juce::String& value)
    {
        for (auto& p : pairs)
        {
            if (p.first.equalsIgnoreCase (key))
            {
                p.second = value;
                return;
            }
        }
        pairs.emplace_back (key, value);
    };

    for (auto& item : items)
    {
        // Only the first equals sign splits, so "a=b=c" has the value "b=c", and "flag" alone is a
        // key with an empty value.
        const int equals = item.indexOfChar ('=');
        const auto key = equals < 0 ? item : item.substring (0, equals);
        const auto value = equals < 0 ? juce::String() : item.substring (equals + 1);

        if (key.isNotEmpty())
            set (key, value);
    }

    // Goes through the same replacement, so an "ed" item keeps its place but takes this value.
    set ("ed", editionTag);

    juce::URL url (juce::String ("https://") + redirectorHost + redirectorPath);

    for (auto& [key, value] : pairs)
        url = url.withParameter (key, value);

    return url;
}

juce::String WebLinks::getBrowserCommand()
{
    const auto command = juce::SystemStats::getEnvironmentVariable ("KV_BROWSER_COMMAND", {});
    return command.isNotEmpty() ? command : juce::String ("xdg-open");
}

void openWebLink (const juce::StringArray& items)
{
    // Passing true includes the parameters, escaped for use in an address.
    const auto address = WebLinks::makeRedirectorUrl (items).toString (true);

    // The address is one argument of its own: nothing in a plug-in's name can reach a shell.
    const bool started = ProcessLauncher::launchDetached ({ WebLinks::getBrowserCommand(), address }, nullptr,
                                                          [] (int exitCode)
                                                          {
                                                              if (exitCode != 0)
                                                                  showBrowserFailure();
                                                          });
    if (! started)
        showBrowserFailure();
}
