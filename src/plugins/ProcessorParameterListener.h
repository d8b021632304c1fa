#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    Hears every parameter change of one processor, on whatever thread makes it (a
    plug-in's own audio thread, an OSC command, a widget), through the listener list of
    each parameter.

    Why not a juce::AudioProcessorListener: a processor walks its own listener list
    without a lock when a parameter changes, so adding or removing such a listener on the
    message thread while another thread changes a parameter can read the list while it
    is reallocated, or call a listener that was just removed and deleted. A parameter's
    list is walked under the parameter's lock, and adding and removing take the same
    lock: once stopListening returns, no call is running and none will come.

    A derived class calls startListening at the end of its constructor and stopListening
    at the start of its destructor (calls may arrive on another thread as soon as
    listening starts, and must not reach a half-built or half-destroyed object).

    Threads: start and stop on one thread at a time (the message thread); the
    notifications on any thread, concurrently for different parameters.
*/
class ProcessorParameterListener : private juce::AudioProcessorParameter::Listener
{
public:
    ~ProcessorParameterListener() override;

protected:
    ProcessorParameterListener() = default;

    /** Starts listening to every parameter the processor has now. */
    void startListening (juce::AudioProcessor& processor);

    /** Stops listening; safe when not listening. */
    void stopListening();

    /** A parameter changed: its index in the processor and its new normalised value. */
    virtual void processorParameterChanged (int parameterIndex, float newValue) = 0;

    /** The performer or the plug-in started or ended a gesture on a parameter. */
    virtual void processorParameterGestureChanged (int /*parameterIndex*/, bool /*gestureIsStarting*/) {}

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    juce::Array<juce::AudioProcessorParameter*> listenedTo;

    JUCE_DECLARE_NON_COPYABLE (ProcessorParameterListener)
};
