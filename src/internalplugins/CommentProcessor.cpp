/*
 * Keeps a text note as a block with no channels, and stores it as raw UTF-8 without a header or
 * terminator. What getStateInformation writes is read back whole by setStateInformation.
 */
#include "internalplugins/CommentProcessor.h"

#include "engine/InternalPluginRegistry.h"
#include "internalplugins/CommentEditor.h"
#include "internalplugins/UtilityBlockHost.h"

namespace
{
    const InternalBlockProcessor::BlockDescription description { "Comment", "System and Miscellaneous", InternalPluginRegistry::commentIdentifier, 4249, 0, 0, false, false };
}

CommentProcessor::CommentProcessor()
    : InternalBlockProcessor (BusesProperties(), description)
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
    // Emptied first because append adds to whatever the caller's block already holds.
    destData.reset();
    destData.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void CommentProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // An empty note is saved as zero bytes, so this case clears the text and does not keep the old
    // note.
    if (data == nullptr || sizeInBytes <= 0)
    {
        text = {};
        return;
    }

    text = juce::String::fromUTF8 (static_cast<const char*> (data), sizeInBytes);
}

