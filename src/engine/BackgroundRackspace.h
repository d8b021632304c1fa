#pragma once

#include "engine/RackSpace.h"

/**
    The background rackspace: always active, first in every device callback; its
    graph advances the global play head.

    This is the minimal form that the engine's background rackspace will complete
    (metronome, recording).

    Threads: message thread, like every rackspace.
*/
class BackgroundRackspace : public RackSpace
{
public:
    BackgroundRackspace();
    ~BackgroundRackspace() override;

    bool isGlobalOrBackgroundRackspace() const override   { return true; }
    bool isBackgroundRackspace() const override           { return true; }
    void changed() override {}
    void applyActivationSetting (bool) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundRackspace)
};
