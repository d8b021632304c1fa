/*
 * Copies the handle into a fixed array, then passes each parameter report to the sender with it.
 */
#include "engine/OSCPluginParameterListener.h"

#include <cstring>

OSCPluginParameterListener::OSCPluginParameterListener (juce::AudioProcessor& p, const juce::String& handleName,
                                                        EngineContext::ParameterFeedbackSender sender)
    : processor (p), send (sender)
{
    const auto utf8 = handleName.toStdString();
    // The limit counts UTF-8 bytes; an empty or longer handle leaves the array zeroed, which mutes
    // the reports.
    if (! utf8.empty() && utf8.size() <= (size_t) maxHandleLength)
        std::memcpy (handle, utf8.data(), utf8.size());

    // Comes last, since reports may arrive at once.
    startListening (processor);
}

OSCPluginParameterListener::~OSCPluginParameterListener()
{
    // Once this returns no report is running and none will come.
    stopListening();
}

void OSCPluginParameterListener::processorParameterChanged (int parameterIndex, float newValue)
{
    if (handle[0] == 0)
        return;

    send (handle, parameterIndex, newValue);
}
