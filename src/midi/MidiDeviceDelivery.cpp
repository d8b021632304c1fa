/*
 * Looks for the destination in a fixed order: the loop-back for the local port name, then an open
 * output, then a block found by its handle. The first output or block that takes the message ends
 * the search. The loop-back does not end it, so a message for the local port goes on to the output
 * lookup as well.
 */
#include "midi/MidiDeviceDelivery.h"

#include "engine/EngineContext.h"
#include "engine/RackSpace.h"
#include "midi/MIDIMessageReceiver.h"
#include "midi/MIDIMessageSender.h"
#include "mididevice/KVAudioDeviceManager.h"

bool MidiDeviceDelivery::sendMidiMessageToDevice (EngineContext& context, RackSpace* rackspace, const juce::String& target,
                                                  const juce::MidiMessage& message)
{
    if (target == KVAudioDeviceManager::localPortName)
        if (auto* devices = dynamic_cast<KVAudioDeviceManager*> (&context.getDeviceManager()))
            devices->loopBackToLocalPort (message);

    // An open output of that name comes first, before a block that has the name as
    // its handle.
    if (auto output = MIDIMessageSender::findOutput (target))
    {
        output->sendMessageNow (message);
        return true;
    }

    if (rackspace == nullptr)
        return false;

    const auto nodeId = rackspace->getNodeIdByHandleName (target);

    if (nodeId == 0)
        return false;

    // A null processor, or one of another type, fails both casts below and the call returns false.
    auto* processor = rackspace->getProcessorForNode (nodeId);

    if (auto* in = dynamic_cast<MIDIMessageReceiver*> (processor))
    {
        in->receiveMidiMessage (message, true);
        return true;
    }

    if (auto* out = dynamic_cast<MIDIMessageSender*> (processor))
    {
        out->sendMidiMessage (message);
        return true;
    }

    return false;
}
