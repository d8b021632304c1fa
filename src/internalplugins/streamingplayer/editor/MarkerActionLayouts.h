#pragma once

#include <juce_core/juce_core.h>

/**
    The layout texts of the fourteen marker action kinds' rows in the action tool: one
    component-layout document (root JUCER_COMPONENT) per kind, built into live controls
    by XMLToComponentGenerator. Each starts with the kind's title in green at the top
    left; its controls stand in one or two lines below, each field after a caption. The
    kinds' row functions (MarkerActionRows) find the controls again by name.

    Threads: any (the texts are constants).
*/
class MarkerActionLayouts
{
public:
    /** The layout text of a kind by its display name; empty for a name that is no kind. */
    static juce::String getLayout (const juce::String& displayName);
};
