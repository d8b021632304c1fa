#include "internalplugins/CommentProcessor.h"

#include "engine/InternalPluginRegistry.h"
#include "internalplugins/CommentEditor.h"
#include "internalplugins/UtilityBlockHost.h"

CommentProcessor::CommentProcessor()
    : InternalPlugin (BusesProperties())
{
    bypassable = false;
    busLayoutEditable = false;
    setPlayConfigDetails (0, 0, UtilityBlockHost::sampleRate (*this), UtilityBlockHost::blockSize (*this));
}

CommentProcessor::~CommentProcessor() = default;

juce::AudioProcessorEditor* CommentProcessor::createEditor()
{
    return new CommentEditor (*this);
}

void CommentProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData.reset();
    destData.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void CommentProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
    {
        text = {};
        return;
    }

    text = juce::String::fromUTF8 (static_cast<const char*> (data), sizeInBytes);
}

void CommentProcessor::fillInPluginDescription (juce::PluginDescription& d) const
{
    d.name = "Comment";
    d.descriptiveName = "Comment";
    d.pluginFormatName = formatName;
    d.category = "System and Miscellaneous";
    d.manufacturerName = manufacturerName;
    d.version = "1.0";
    d.fileOrIdentifier = InternalPluginRegistry::commentIdentifier;
    d.uniqueId = d.deprecatedUid = 4249;
    d.isInstrument = false;
    d.numInputChannels = 0;
    d.numOutputChannels = 0;
    d.hasSharedContainer = false;
    d.lastFileModTime = {};
    d.lastInfoUpdateTime = {};
}
