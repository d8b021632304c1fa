/*
 * Answers drawing options from the properties file, with the option's catalogue default as the
 * fallback.
 */
#include "ui/LookAndFeelSettings.h"

#include "base/AppProperties.h"
#include "base/OptionKeys.h"

bool LookAndFeelSettings::getBoolOption (const char* key) const
{
    const auto* info = OptionKeys::findInfo (key);
    // The default is stored as text: "1" reads as true, while "0" or an unknown key reads as
    // false.
    const bool defaultValue = info != nullptr && info->defaultValue != nullptr
                              && juce::String (info->defaultValue).getIntValue() != 0;

    if (auto* file = getAppProperties().getPropertiesFile())
        return file->getBoolValue (key, defaultValue);
    return defaultValue;
}

bool LookAndFeelSettings::isPanelEditMode() const
{
    return false;
}
