#pragma once

#include <juce_core/juce_core.h>

/**
    Reads of the options file with the default of the OptionKeys catalogue, so that a
    default is written once, in the catalogue. A key without a default there reads as
    false, 0, 0.0 or the empty text; read the few keys whose default is computed with
    their own code.

    Threads: any (juce::PropertySet locks its reads).
*/
namespace OptionKeys
{
bool readBool (const juce::PropertySet& options, const char* key);
int readInt (const juce::PropertySet& options, const char* key);
double readReal (const juce::PropertySet& options, const char* key);
juce::String readText (const juce::PropertySet& options, const char* key);

/** The catalogue's default of a key as stored text (empty for a key without one). */
juce::String getDefaultText (const char* key);
} // namespace OptionKeys
