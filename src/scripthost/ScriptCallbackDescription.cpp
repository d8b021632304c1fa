/*
 * Formats each argument by its kind and appends it to the callback's name.
 */
#include "scripthost/ScriptCallbackDescription.h"

juce::String ScriptCallbackDescription::Argument::toString() const
{
    switch (kind)
    {
        case Kind::integer:     return juce::String (integer);
        case Kind::real:        return juce::String (real);
        case Kind::text:        return text;
        case Kind::none:        break;
    }

    return {};
}

juce::String ScriptCallbackDescription::toString() const
{
    auto text = name != nullptr ? juce::String (name) : nameString;

    // Only unset arguments are skipped; an empty text still adds its space.
    for (auto& argument : arguments)
        if (! argument.isEmpty())
            text << " " << argument.toString();

    return text;
}
