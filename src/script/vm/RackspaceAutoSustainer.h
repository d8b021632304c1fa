#pragma once

#include "script/vm/AutoSustainer.h"

/*
    The auto-sustainer of rackspace scripts (the global rackspace included), which
    plays into a MIDI In block of the rackspace. Minimal form; see AutoSustainer.
*/
class RackspaceAutoSustainer : public AutoSustainer
{
public:
    RackspaceAutoSustainer() = default;

    bool respectParameters = false;

    KV_DECLARE_POOLED_ALLOCATION (RackspaceAutoSustainer)

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackspaceAutoSustainer)
};
