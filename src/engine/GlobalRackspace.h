#pragma once

#include "engine/RackSpace.h"

/**
    The global rackspace, which runs beside whichever rackspace is active.

    This is the minimal form that the gig and rackspace engine will replace.
*/
class GlobalRackspace : public RackSpace
{
public:
    /** Globals constructs it with index -1. */
    explicit GlobalRackspace (int index);
    ~GlobalRackspace() override;

    int getIndex() const noexcept   { return index; }

private:
    int index;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalRackspace)
};
