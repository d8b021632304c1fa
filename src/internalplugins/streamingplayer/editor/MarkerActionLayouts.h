#pragma once

class MarkerActionRegistry;

/**
    The editor rows of the fourteen marker action kinds: for each kind a layout text of
    labelled controls (one per value the kind keeps, named after the value's key) and the
    functions that fill the controls from an action's values and read them back.

    Threads: message thread.
*/
class MarkerActionLayouts
{
public:
    /** Registers the rows of the fourteen kinds. */
    static void registerAll (MarkerActionRegistry& registry);
};
