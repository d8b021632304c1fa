#include "ui/DontShowAgain.h"

#include "base/AppProperties.h"
#include "base/DialogService.h"

bool isDontShowFlagSet (const juce::String& prefix, const juce::String& key)
{
    return getAppProperties().getPropertiesFile()->getBoolValue (prefix + key, false);
}

void setDontShowFlag (const juce::String& prefix, const juce::String& key)
{
    getAppProperties().getPropertiesFile()->setValue (prefix + key, true);
    saveSettingsIfNeeded();
}

void warnWithDontShowAgain (const juce::String& key, const juce::String& title, const juce::String& message)
{
    if (isDontShowFlagSet (OptionKeys::DontShowWarningAgain_, key))
        return;

    if (DialogService::show ({ DialogService::Icon::warning, title, message, { "OK", "Don't show this again" } }) == 1)
        setDontShowFlag (OptionKeys::DontShowWarningAgain_, key);
}
