#include "internalplugins/EngineAttachments.h"

#include "engine/EngineServices.h"

#include "internalplugins/InternalPluginKinds.h"
#include "midi/MIDIMessageReceiver.h"
#include "midi/MIDIMessageSender.h"
#include "midi/MidiBlockKinds.h"
#include "midicontrol/PluginParamListenerManager.h"
#include "osc/OSCServer.h"
#include "osc/OSCUtils.h"
#include "osc/RackSpaceOSCManager.h"
#include "widgets/IOAudioProcessorEditor.h"
#include "widgets/RackView.h"

void attachSubsystemsToEngine()
{
    // How the internal blocks are made.
    registerMidiBlockKinds();
    registerInternalPluginKinds();

    // What every rackspace carries of the layers above the engine.
    auto& services = EngineServices::getInstance();
    services.createPanelView = &RackView::createFor;
    services.createAudioBlockEditor = &IOAudioProcessorEditor::createFor;
    services.createOSCCommands = &RackSpaceOSCManager::createFor;
    services.setOSCSuspended = &RackSpaceOSCManager::setSuspended;
    RackSpaceOSCManager::attachToWidgets();
    services.sendParameterFeedback = &RackSpaceOSCManager::sendParameterFeedback;
    services.createParameterListeners = &PluginParamListenerManager::createFor;

    // MIDI Out (OSC) blocks send through the OSC server's queue and its kept socket.
    MIDIMessageSender::setOSCMidiSender (&OSCUtils::sendMidiMessage);
    // A MIDI In block's OSC patchbay sends the same way, also from the audio thread.
    MIDIMessageReceiver::setOSCMidiSender (&OSCUtils::sendMidiMessage);
}
