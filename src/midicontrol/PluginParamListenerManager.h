#pragma once

#include "engine/RackSpaceParameterListeners.h"
#include "midicontrol/PluginParamListener.h"

#include <map>
#include <memory>

class RackSpace;

/**
    A rackspace's parameter listeners: one PluginParamListener per block that has bound
    callbacks, made on the first binding and deleted with the last.

    Threads: message thread.
*/
class PluginParamListenerManager : public RackSpaceParameterListeners
{
public:
    explicit PluginParamListenerManager (RackSpace* owner);
    ~PluginParamListenerManager() override;

    /** A rackspace's parameter listeners (what the application's
        RackspaceAttachments::createParameterListeners builds). */
    static std::unique_ptr<RackSpaceParameterListeners> createFor (RackSpace& rackspace);

    /** Binds a callback to a parameter of the block (nothing for the widgets' special
        bindings above 0x3FFFFFFF, or for a node the rackspace does not have). */
    void addListener (PluginParamListenerCallback* callback, int nodeId, int parameterIndex);

    /** Unbinds it; the block's listener goes with its last binding. */
    void removeListener (PluginParamListenerCallback* callback, int nodeId, int parameterIndex);

    /** The listener of a block, or null. */
    PluginParamListener* getListener (int nodeId) const;

    RackSpace* getOwner() const noexcept   { return owner; }

private:
    RackSpace* owner;
    std::map<int, std::unique_ptr<PluginParamListener>> nodeListeners;

    juce::AudioProcessor* findProcessor (int nodeId) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginParamListenerManager)
};
