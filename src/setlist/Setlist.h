#pragma once

#include <juce_core/juce_core.h>

/**
    A setlist: an ordered list of songs.

    This is the minimal form that the setlists subsystem will replace: a name.
*/
class Setlist
{
public:
    /** The "All Songs" setlist is built with flag 1. */
    Setlist (const juce::String& name, int flags);
    ~Setlist();

    const juce::String& getName() const noexcept   { return name; }
    int getFlags() const noexcept                  { return flags; }

private:
    juce::String name;
    int flags;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Setlist)
};
