#pragma once

#include "engine/EngineContext.h"
#include "plugins/ProcessorParameterListener.h"

/**
    Echoes every parameter change of a block that has an OSC handle to the remote
    client, as "/" + handle + "/SetParam" with the index (int32) and the value
    (float32).

    Plug-ins report on the thread that changes the parameter, mostly the audio thread,
    so the report only hands the handle, index and value to the OSC sender through
    the engine context's parameter feedback sender (which queues a fixed record without
    allocating or locking); nothing is sent while OSC is off or suspended. The handle is kept as a fixed character array for that reason.

    Threads: made and deleted on the message thread (the rackspace owns it; it listens
    to the processor from construction to destruction); parameter reports on any.
*/
class OSCPluginParameterListener : private ProcessorParameterListener
{
public:
    /** Starts listening to the processor, which must outlive the listener. A handle
        longer than maxHandleLength is not echoed. */
    OSCPluginParameterListener (juce::AudioProcessor& processor, const juce::String& handle,
                                EngineContext::ParameterFeedbackSender send);
    ~OSCPluginParameterListener() override;

    juce::AudioProcessor& getProcessor() const noexcept   { return processor; }
    juce::String getHandle() const                        { return juce::String::fromUTF8 (handle); }

    static constexpr int maxHandleLength = 100;

    /** Hands one change to the OSC sender (what a parameter report runs). */
    void processorParameterChanged (int parameterIndex, float newValue) override;

private:
    juce::AudioProcessor& processor;
    const EngineContext::ParameterFeedbackSender send;
    char handle[maxHandleLength + 1] = {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCPluginParameterListener)
};
