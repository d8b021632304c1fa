#pragma once

#include <juce_core/juce_core.h>

/**
    Update checks on this platform: Korvane comes with the distribution's packages, so
    the package manager brings new versions. This object keeps the performer's choice
    of automatic checks and the address of the update feed, as the options and the
    start-up expect, but it never downloads, runs or fetches anything.

    Start-up sets the automatic-check choice (option "autoUpdate") and the feed address
    and calls init(); the options' "Check Now" calls checkNow(), which tells the
    performer where updates come from.

    Threads: message thread.
*/
class UpdateChecker
{
public:
    static UpdateChecker& getInstance();

    void setAutomaticCheckForUpdates (bool shouldCheck)   { automaticChecks = shouldCheck; }
    bool getAutomaticCheckForUpdates() const noexcept     { return automaticChecks; }

    void setAppcastUrl (const juce::String& url)          { appcastUrl = url; }
    const juce::String& getAppcastUrl() const noexcept    { return appcastUrl; }

    /** Marks the checker as started; no check is made. */
    void init()                                          { initialised = true; }
    bool isInitialised() const noexcept                  { return initialised; }

    /** What "Check Now" says: updates come with the distribution's packages. */
    static juce::String getCheckNowMessage();

    /** Shows getCheckNowMessage() in an information box. */
    void checkNow();

    /** The secure address of the update feed: the update server and the path
        "/cgibin/appcasts/kv/4/win/appcast.xml". */
    static juce::String getDefaultAppcastUrl();

    static constexpr const char* updateServer = "https://updates.korvane.invalid";
    static constexpr const char* appcastPath = "/cgibin/appcasts/kv/4/win/appcast.xml";

private:
    UpdateChecker() = default;

    bool automaticChecks = true;
    bool initialised = false;
    juce::String appcastUrl;
};
