/*
 * Registers the object with each parameter of a processor, remembers them in listenedTo and
 * forwards their callbacks to the derived class.
 */
#include "plugins/ProcessorParameterListener.h"

ProcessorParameterListener::~ProcessorParameterListener()
{
    // The derived class has stopped already; this only covers a class that forgot.
    stopListening();
}

void ProcessorParameterListener::startListening (juce::AudioProcessor& processor)
{
    // Drops earlier registrations first, so that a second start cannot list a parameter twice.
    stopListening();

    for (auto* parameter : processor.getParameters())
    {
        if (parameter == nullptr)
            continue;

        listenedTo.add (parameter);
        parameter->addListener (this);
    }
}

void ProcessorParameterListener::stopListening()
{
    // Uses the stored pointers, so the parameters must still exist: stop before the processor is
    // deleted.
    for (auto* parameter : listenedTo)
        parameter->removeListener (this);

    listenedTo.clear();
}

void ProcessorParameterListener::parameterValueChanged (int parameterIndex, float newValue)
{
    processorParameterChanged (parameterIndex, newValue);
}

void ProcessorParameterListener::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    processorParameterGestureChanged (parameterIndex, gestureIsStarting);
}
