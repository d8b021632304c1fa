#pragma once

#include <juce_core/juce_core.h>

class PanelWidget;

/**
    The OSC commands of one rackspace, as the engine reaches them: the rackspace
    registers the generic commands of a block under its handle, a widget its own
    commands under its handle, and removes what a handle had when the handle changes or goes. The OSC layer implements it and hands
    the engine a factory for it (RackspaceAttachments::createOSCCommands); a null one: the
    rackspace has no OSC commands.

    Threads: message thread.
*/
class RackSpaceOSCCommands
{
public:
    virtual ~RackSpaceOSCCommands() = default;

    /** Registers the generic block commands under a handle. */
    virtual void registerBlockHandle (const juce::String& handle) = 0;

    /** Registers the widget commands under a handle ("/SetValue" and the rest, behind the
        rackspace's prefix); false when the handle cannot be part of an OSC address. The
        widget removes them (removeWidgetHandle) before it goes. */
    virtual bool registerWidgetHandle (PanelWidget& widget, const juce::String& handle) = 0;

    /** Removes every OSC address under the handle (nothing for an empty handle). */
    virtual void removeWidgetHandle (const juce::String& handle) = 0;

    /** True while commands are registered under the handle. */
    virtual bool isHandleRegistered (const juce::String& handle) const = 0;
};
