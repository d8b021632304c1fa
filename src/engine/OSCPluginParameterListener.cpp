#include "engine/OSCPluginParameterListener.h"
#include "engine/EngineServices.h"

#include <cstring>

OSCPluginParameterListener::OSCPluginParameterListener (juce::AudioProcessor& p, const juce::String& handleName)
    : processor (p)
{
    const auto utf8 = handleName.toStdString();
    if (! utf8.empty() && utf8.size() <= (size_t) maxHandleLength)
        std::memcpy (handle, utf8.data(), utf8.size());

    processor.addListener (this);
}

OSCPluginParameterListener::~OSCPluginParameterListener()
{
    // Once removeListener returns, the processor calls this listener no more.
    processor.removeListener (this);
}

void OSCPluginParameterListener::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    if (handle[0] == 0)
        return;

    if (auto* send = EngineServices::getInstance().sendParameterFeedback.load (std::memory_order_acquire))
        send (handle, parameterIndex, newValue);
}
