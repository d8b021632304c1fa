#include "internalplugins/SubsystemRackspaceAttachments.h"

#include "midicontrol/PluginParamListenerManager.h"
#include "osc/OSCServer.h"
#include "osc/RackSpaceOSCManager.h"
#include "widgets/IOAudioProcessorEditor.h"
#include "widgets/RackView.h"

std::unique_ptr<RackPanelView> SubsystemRackspaceAttachments::createPanelView (RackSpace& rackspace)
{
    return std::make_unique<RackView> (&rackspace);
}

std::unique_ptr<RackSpaceOSCCommands> SubsystemRackspaceAttachments::createOSCCommands (RackSpace& rackspace)
{
    return std::make_unique<RackSpaceOSCManager> (rackspace);
}

std::unique_ptr<RackSpaceParameterListeners> SubsystemRackspaceAttachments::createParameterListeners (RackSpace& rackspace)
{
    return std::make_unique<PluginParamListenerManager> (&rackspace);
}

juce::AudioProcessorEditor* SubsystemRackspaceAttachments::createAudioBlockEditor (IOAudioProcessor& block)
{
    return new IOAudioProcessorEditor (block);
}

bool SubsystemRackspaceAttachments::sendParameterFeedback (const char* handle, int parameterIndex, float value) noexcept
{
    auto* server = OSCServer::getInstanceIfExists();
    return server != nullptr && server->pushParameterFeedback (handle, parameterIndex, value);
}
