/*
 * Picks the check that fits the plug-in's format and accepts a state at once for a block that is
 * neither hosted VST2 nor VST3.
 */
#include "engine/HostedStateCheck.h"

#include "base/XmlFileReader.h"
#include "engine/InternalBlockMark.h"
#include "engine/Vst2StateCheck.h"

bool isAcceptableHostedState (juce::AudioProcessor& processor, const void* data, size_t numBytes, juce::String& problem)
{
    if (isHostedVst2 (processor))
        return isAcceptableVst2State (data, numBytes, processor.getCurrentProgram(), problem);

    auto* instance = dynamic_cast<const juce::AudioPluginInstance*> (&processor);

    // VST2 has returned by now. A processor that is no plug-in instance has no description to ask
    // for its format.
    if (instance == nullptr || InternalBlockMark::isInternalBlock (processor)
         || instance->getPluginDescription().pluginFormatName != "VST3")
        return true;

    if (parseXmlStateBlock (data, numBytes) == nullptr)
    {
        problem = "the state is not a well-formed XML state within the nesting limit";
        return false;
    }

    return true;
}
