#pragma once

#include <juce_core/juce_core.h>

class KorvaneNotificationSystem;

/**
    A rackspace: a plug-in graph with its widget panel and variations, and a
    notification bus of its own ("Rackspace:" + its name) that hears the Globals
    broadcaster only while the rackspace is active.

    This is the minimal form that the gig and rackspace engine will replace: a name,
    the bus and the active state.

    Threads: message thread.
*/
class RackSpace
{
public:
    explicit RackSpace (const juce::String& name);
    virtual ~RackSpace();

    /** Joins the audio callback; the rackspace's bus starts hearing notifications. */
    virtual void activate (bool immediately);

    /** Leaves the audio callback; the rackspace's bus stops hearing notifications. */
    virtual void deactivate (bool immediately, bool stopScript);

    bool isActive() const noexcept   { return active; }
    const juce::String& getName() const noexcept   { return name; }

    /** The rackspace's own notification bus. */
    KorvaneNotificationSystem& getNotificationSystem() noexcept   { return *bus; }

private:
    juce::String name;
    std::unique_ptr<KorvaneNotificationSystem> bus;
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackSpace)
};
