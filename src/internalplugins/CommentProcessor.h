#pragma once

#include "internalplugins/InternalBlockProcessor.h"

/**
    The Comment block: a text note in a rackspace's graph, typed in its editor. It has
    no audio or MIDI connections, processes nothing, cannot be bypassed and has no
    parameters. Its state is the note's UTF-8 bytes, nothing else (none for an empty note).

    Threads: message thread; the audio thread only calls the empty processBlock.
*/
class CommentProcessor : public InternalBlockProcessor
{
public:
    /** What the editor shows, greyed, while the note is empty. A new block's note is
        empty; a block stored with this very text (as blocks were once made) keeps it. */
    static constexpr const char* promptText = "Write your own reminder, comment or a note here.";

    CommentProcessor();
    ~CommentProcessor() override;

    const juce::String& getText() const noexcept   { return text; }
    void setText (const juce::String& newText)     { text = newText; }

    const juce::String getName() const override   { return "Comment"; }
    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using InternalPlugin::processBlock;
    juce::AudioProcessorEditor* createEditor() override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool mayRestWhenFaded() const noexcept override   { return true; }
    bool isBusesLayoutSupported (const BusesLayout&) const override   { return false; }
    const juce::String getInputChannelName (int channelIndex) const override    { return juce::String (channelIndex + 1); }
    const juce::String getOutputChannelName (int channelIndex) const override   { return juce::String (channelIndex + 1); }
    bool isInputChannelStereoPair (int) const override    { return false; }
    bool isOutputChannelStereoPair (int) const override   { return false; }

private:
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommentProcessor)
};
