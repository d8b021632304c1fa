// The callback jobs of the engine: callables queued on the script callback thread that
// run one callback of the program they were made for, with its arguments.
#include "script/vm/RuntimeEngine.h"
#include "script/vm/OSCMessageContainer.h"
#include "script/vm/ScriptCallbackScheduler.h"

RuntimeEngine::Job RuntimeEngine::makeCallbackJob (int address, std::vector<CallbackArgument> arguments,
                                                   std::function<void()> completion,
                                                   std::shared_ptr<KVSRTBaseObject> ownedObject)
{
    // The arguments live in the job itself: one allocation per job, not two.
    return [gate = gate, expected = generation.load(), address, arguments = std::move (arguments),
            completion = std::move (completion), ownedObject = std::move (ownedObject)]
    {
        runCallbackJob (gate, expected, address, arguments);

        if (completion)
            completion();
    };
}

RuntimeEngine::Job RuntimeEngine::makeMidiMessageJob (int address, const juce::MidiMessage& message)
{
    return makeMidiEventJob (address, message);
}

// The records of messages other than the usual three bytes (makeMidiEventJob makes those).
RuntimeEngine::MidiEventJob RuntimeEngine::makeOtherMidiEventJob (int address, const juce::uint8* data, int numBytes,
                                                                  double timeStamp) const
{
    // Made in place: the bytes past the message's stay zero, nothing else is written twice.
    MidiEventJob job (gate.get(), generation.load (std::memory_order_acquire), address, timeStamp);

    if (numBytes > (int) sizeof (job.value.data) && data != nullptr)
    {
        job.longMessage = std::make_shared<const juce::MidiMessage> (data, numBytes, timeStamp);
        job.value.size = numBytes;
    }
    else if (numBytes > 0 && data != nullptr)
    {
        for (int i = 0; i < numBytes; ++i)
            job.value.data[i] = data[i];

        job.value.size = numBytes;
    }

    return job;
}

RuntimeEngine::MidiEventJob RuntimeEngine::makeMidiEventJob (int address, const juce::MidiMessage& message) const
{
    return makeMidiEventJob (address, message.getRawData(), message.getRawDataSize(), message.getTimeStamp());
}

RuntimeEngine::Job RuntimeEngine::makeOSCMessageJob (int address, int addressIndex, const juce::OSCMessage& message)
{
    std::shared_ptr<KVSRTBaseObject> container (new OSCMessageContainer (message));
    const void* reference = static_cast<const KVSRTBaseObject*> (container.get());
    return makeCallbackJob (address, { CallbackArgument::integer (addressIndex), CallbackArgument::object (reference) },
                            {}, std::move (container));
}

void RuntimeEngine::executeAsync (int address, std::function<void()> completion)
{
    scheduleScriptCallback (makeCallbackJob (address, {}, std::move (completion)));
}

void RuntimeEngine::executeAsyncWithArgs (int address, int first, int second, std::function<void()> completion)
{
    scheduleScriptCallback (makeCallbackJob (address, { CallbackArgument::integer (first), CallbackArgument::integer (second) },
                                             std::move (completion)));
}

void RuntimeEngine::executeAsyncWithMidiMessage (int address, const juce::MidiMessage& message)
{
    scheduleScriptCallback (makeMidiEventJob (address, message));
}

void RuntimeEngine::executeAsyncWithSysex (int address, const juce::MidiMessage& message)
{
    scheduleScriptCallback (makeCallbackJob (address, { CallbackArgument::sysex (message) }));
}

