#pragma once

#include "engine/RackSpace.h"

/**
    The background rackspace: always active; it advances the global play head and
    plays the metronome.

    This is the minimal form that the gig and rackspace engine will replace.
*/
class BackgroundRackspace : public RackSpace
{
public:
    BackgroundRackspace();
    ~BackgroundRackspace() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundRackspace)
};
