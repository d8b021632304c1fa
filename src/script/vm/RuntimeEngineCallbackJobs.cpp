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

RuntimeEngine::MidiEventJob RuntimeEngine::makeMidiEventJob (int address, const juce::uint8* data, int numBytes,
                                                             double timeStamp) const
{
    MidiEventJob job;
    job.gate = gate;
    job.generation = generation.load();
    job.address = address;
    job.timeStamp = timeStamp;

    if (numBytes > (int) sizeof (job.bytes))
    {
        job.longMessage = std::make_shared<const juce::MidiMessage> (data, numBytes, timeStamp);
        job.numBytes = numBytes;
    }
    else if (numBytes > 0 && data != nullptr)
    {
        // Byte by byte: the usual message has three, and a call to copy them costs more.
        for (int i = 0; i < numBytes; ++i)
            job.bytes[i] = data[i];

        job.numBytes = numBytes;
    }

    return job;
}

RuntimeEngine::MidiEventJob RuntimeEngine::makeMidiEventJob (int address, const juce::MidiMessage& message) const
{
    return makeMidiEventJob (address, message.getRawData(), message.getRawDataSize(), message.getTimeStamp());
}

void RuntimeEngine::MidiEventJob::operator()() const
{
    if (gate != nullptr)
        runMidiEventJob (*this);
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

