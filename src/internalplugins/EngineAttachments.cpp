#include "internalplugins/EngineAttachments.h"

#include "internalplugins/InternalPluginKinds.h"
#include "midi/MIDIMessageReceiver.h"
#include "midi/MIDIMessageSender.h"
#include "midi/MidiBlockKinds.h"
#include "osc/OSCUtils.h"
#include "osc/RackSpaceOSCManager.h"

void attachSubsystemsToEngine()
{
    // How the internal blocks are made.
    registerMidiBlockKinds();
    registerInternalPluginKinds();

    // What every rackspace carries of the layers above the engine is made by
    // SubsystemRackspaceAttachments, which the engine context holds. Widgets send
    // their values through the OSC connection.
    RackSpaceOSCManager::attachToWidgets();

    // MIDI Out (OSC) blocks send through the OSC server's queue and its kept socket.
    MIDIMessageSender::setOSCMidiSender (&OSCUtils::sendMidiMessage);
    // A MIDI In block's OSC patchbay sends the same way, also from the audio thread.
    MIDIMessageReceiver::setOSCMidiSender (&OSCUtils::sendMidiMessage);
}
