#include "base/OptionReads.h"

#include "base/OptionKeys.h"

namespace OptionKeys
{
juce::String getDefaultText (const char* key)
{
    auto* info = findInfo (key);

    // Every key read through here is in the catalogue.
    jassert (info != nullptr);

    return info != nullptr && info->defaultValue != nullptr ? juce::String::fromUTF8 (info->defaultValue) : juce::String();
}

bool readBool (const juce::PropertySet& options, const char* key)
{
    return options.getBoolValue (key, getDefaultText (key).getIntValue() != 0);
}

int readInt (const juce::PropertySet& options, const char* key)
{
    return options.getIntValue (key, getDefaultText (key).getIntValue());
}

double readReal (const juce::PropertySet& options, const char* key)
{
    return options.getDoubleValue (key, getDefaultText (key).getDoubleValue());
}

juce::String readText (const juce::PropertySet& options, const char* key)
{
    return options.getValue (key, getDefaultText (key));
}
} // namespace OptionKeys
