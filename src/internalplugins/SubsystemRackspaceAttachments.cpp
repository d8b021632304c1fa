/*
 * Connects the engine's attachment interface to the concrete classes of the upper layers. Each
 * function only forwards to a static function of the class that does the work, so callers that use
 * the base interface need none of the headers included here.
 */
#include "internalplugins/SubsystemRackspaceAttachments.h"

#include "midicontrol/PluginParamListenerManager.h"
#include "osc/RackSpaceOSCManager.h"
#include "widgets/IOAudioProcessorEditor.h"
#include "widgets/RackView.h"

std::unique_ptr<RackPanelView> SubsystemRackspaceAttachments::createPanelView (RackSpace& rackspace)
{
    return RackView::createFor (rackspace);
}

std::unique_ptr<RackSpaceOSCCommands> SubsystemRackspaceAttachments::createOSCCommands (RackSpace& rackspace)
{
    return RackSpaceOSCManager::createFor (rackspace);
}

std::unique_ptr<RackSpaceParameterListeners> SubsystemRackspaceAttachments::createParameterListeners (RackSpace& rackspace)
{
    return PluginParamListenerManager::createFor (rackspace);
}

juce::AudioProcessorEditor* SubsystemRackspaceAttachments::createAudioBlockEditor (IOAudioProcessor& block)
{
    return IOAudioProcessorEditor::createFor (block);
}

// Static, so it needs no attachments object and can be passed as a plain function pointer.
bool SubsystemRackspaceAttachments::sendParameterFeedback (const char* handle, int parameterIndex, float value) noexcept
{
    return RackSpaceOSCManager::sendParameterFeedback (handle, parameterIndex, value);
}
