#pragma once

#include "engine/RackspaceAttachments.h"

/**
    What every rackspace carries of the layers above the engine, as the application
    builds it: the widgets' panel view (RackView), the OSC commands (RackSpaceOSCManager),
    the parameter listeners of MIDI control (PluginParamListenerManager) and the editor of
    the audio input and output blocks (IOAudioProcessorEditor). The application hands one
    to the engine context at start-up; the engine tests use it too. Message thread.
*/
class SubsystemRackspaceAttachments : public RackspaceAttachments
{
public:
    std::unique_ptr<RackPanelView> createPanelView (RackSpace&) override;
    std::unique_ptr<RackSpaceOSCCommands> createOSCCommands (RackSpace&) override;
    std::unique_ptr<RackSpaceParameterListeners> createParameterListeners (RackSpace&) override;
    juce::AudioProcessorEditor* createAudioBlockEditor (IOAudioProcessor&) override;

    /** Sends a block's parameter change to the OSC remote client through the OSC
        server's queue (EngineContext::ParameterFeedbackSender); false without a server. */
    static bool sendParameterFeedback (const char* handle, int parameterIndex, float value) noexcept;
};
