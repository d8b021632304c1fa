#pragma once

#include "engine/RackSpaceOSCCommands.h"

#include <juce_core/juce_core.h>

class RackSpace;

/**
    The OSC command manager of one rackspace: the addresses of its widgets and blocks.

    This is the minimal form that the OSC subsystem will replace: it records which
    block handles have their commands registered, so the rackspace's handle and OSC
    switches can be followed.

    Threads: message thread.
*/
class RackSpaceOSCManager : public RackSpaceOSCCommands
{
public:
    explicit RackSpaceOSCManager (RackSpace& owner) : owner (owner) {}

    /** Makes every new rackspace build its OSC commands as a RackSpaceOSCManager
        (EngineServices::createOSCCommands). */
    static void attachToEngine();

    /** Registers the generic block commands under a handle. */
    void registerBlockHandle (const juce::String& handle) override   { registeredHandles.addIfNotAlreadyThere (handle); }

    /** Removes every OSC address under the handle (nothing for an empty handle). */
    void removeWidgetHandle (const juce::String& handle) override    { if (handle.isNotEmpty()) registeredHandles.removeString (handle); }

    /** True while commands are registered under the handle. */
    bool isHandleRegistered (const juce::String& handle) const override   { return registeredHandles.contains (handle); }

    /** The handles with registered commands. */
    const juce::StringArray& getRegisteredHandles() const noexcept   { return registeredHandles; }

    RackSpace& getOwner() const noexcept   { return owner; }

private:
    RackSpace& owner;
    juce::StringArray registeredHandles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackSpaceOSCManager)
};
